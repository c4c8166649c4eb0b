// How a remote server named "\\COMPUTER\ProgID" joins the program, the same way from the network
// browser and from the remote-server dialog: a record in ServerList and, under the remote-servers
// node of the main tree, a node for its computer (shared by that computer's servers) with the
// server's node below it. Each is a keyed look-up and an insertion.
#pragma once

#include <QString>

namespace RemoteServerNodes {

enum class Added { New, Known, NoList };

// CurrentServer becomes the new record of the entry (name and key); Known when ServerList has the
// key already (without regard to letter case), NoList when the program has no server list yet.
Added addServerRecord(const QString& entry);

// Fills ProgID and ServerNode of CurrentServer from its name and adds its computer node (when
// missing) and its server node to the main tree (Form1::addRemoteServerNodes); a name without a
// "\" after its computer stays a record without nodes. Then the tree's selected node sorts its
// children. A failing tree operation is skipped.
void addServerNodes();

}  // namespace RemoteServerNodes
