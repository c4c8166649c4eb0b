// The Tags of the main tree's nodes (the navigator's are in navigator/NavigatorTags.h): a node's Tag says what kind of
// node it is, and the commands and menus choose by it. Compared and set as these names, never as literal texts.
#pragma once

#include <QLatin1String>
#include <QString>

namespace NodeTags {

// The main tree: its root, the local and remote computers' branches, the node that adds a remote
// server, the servers and the groups of the connected server.
inline constexpr QLatin1String Root("Is__Root");
inline constexpr QLatin1String LocalRoot("Is__Local__Root");
inline constexpr QLatin1String RemoteRoot("Is__Remote__Root");
inline constexpr QLatin1String RemoteRootAdd("Is__Remote__Root__Add");
inline constexpr QLatin1String Server("Is__Server");
inline constexpr QLatin1String Group("Is__Group");

// The new-group node of the connected server is tagged with this prefix and its text.
inline constexpr QLatin1String Prefix("Is__");
inline QString newGroup(const QString& nodeText) { return Prefix + nodeText; }

}  // namespace NodeTags
