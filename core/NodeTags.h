// The Tags of the main tree's nodes (the navigator's are in navigator/NavigatorTags.h): a node's Tag says what kind of
// node it is, and the commands and menus choose by it. Compared and set as these names, never as literal texts.
#pragma once

#include <QString>

namespace NodeTags {

// The main tree: its root, the local and remote computers' branches, the node that adds a remote
// server, the servers and the groups of the connected server. (The navigator tags its first-level
// branches with the root's text, as navigator::TagFirstLevelBranch: another kind of node.)
inline const QString Root = QStringLiteral("Is__Root");
inline const QString LocalRoot = QStringLiteral("Is__Local__Root");
inline const QString RemoteRoot = QStringLiteral("Is__Remote__Root");
inline const QString RemoteRootAdd = QStringLiteral("Is__Remote__Root__Add");
inline const QString Server = QStringLiteral("Is__Server");
inline const QString Group = QStringLiteral("Is__Group");

// The key and text of the navigator's browse-tree root (navigator/NavigatorTags.h), which the
// split of a navigator path checks for and the available-properties list takes for no item.
inline const QString NavigatorRoot = QStringLiteral("Connections");

// The new-group node of the connected server is tagged with this prefix and its text.
inline const QString Prefix = QStringLiteral("Is__");
inline QString newGroup(const QString& nodeText) { return Prefix + nodeText; }

}  // namespace NodeTags
