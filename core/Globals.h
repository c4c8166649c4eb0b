// The program-wide variables: the records of the known servers and of the connection's groups,
// the facts of the connected server, the item client-handle counter, and the shared state that
// the windows hand to each other. Each starts with the value the program relies on at start-up,
// and resetGlobals() (below) puts it back: a variable added here is added there too.
#pragma once

#include "core/CGroup.h"
#include "core/CServers.h"
#include "core/RecordList.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace opc {
class OPCItem;
class OPCBrowser;
}  // namespace opc

namespace ui {
class Node;
class Frame;
class ProgressBar;
}  // namespace ui

// ---- Servers -------------------------------------------------------------------------------

// The program's one list of known servers; nothing until the server tree is built, released by
// the disconnect and the main window's unload.
inline std::shared_ptr<CServers> ServerList;
// The server record in hand: set by every search over ServerList and before CServers::IsKorvaneServer.
inline std::shared_ptr<CServer> CurrentServer;

// The connected server's record fields, copied when connecting.
inline QString ConnectedProgID;
inline QString ConnectedServerName;
inline QString ConnectedServerNode;
inline bool ConnectedKorvaneServer = false;
// 2 when the connected server answered QueryAvailableLocaleIDs, else 1.
inline int32_t ServerOPCVersion = 0;

// ---- Groups and items ------------------------------------------------------------------------

// The group records of the connected server; a new empty list when connecting, nothing after
// the disconnect.
inline std::shared_ptr<RecordList<CGroup>> GroupList;
// The group that the grid shows, and its name.
inline std::shared_ptr<CGroup> CurrentGroup;
inline QString CurrentGroupName;

// The first record of GroupList with that name (exact, case counts), or nothing; error 91 when
// there is no list of groups.
std::shared_ptr<CGroup> groupNamed(const QString& name);

// The client handle of the next item added; only grows during a run, so client handles are
// unique across groups and connections.
inline int32_t NextItemClientHandle = 1;
// The client handle of the group added last.
inline int32_t LastGroupClientHandle = 1;

// The OPC item being worked on.
inline std::shared_ptr<opc::OPCItem> CurrentOPCItem;

// ---- Trees ---------------------------------------------------------------------------------

// The tree node added last by a tree-building procedure.
inline std::shared_ptr<ui::Node> LastAddedNode;
// The text of the new-group node of the connected server.
inline QString NewGroupNodeText;
// The text of the navigator's new-definition node.
inline QString NewDefinitionNodeText;

// ---- Navigator -------------------------------------------------------------------------------

// The navigator's browser.
inline std::shared_ptr<opc::OPCBrowser> CurrentOPCBrowser;
// The item ID of the alias branch, noted while browsing.
inline QString AliasBranchItemID;
// Set when a mouse button goes down over a list that offers its rows for dragging (the
// navigator's leaf list, the network browser's server list); a move with the left button then
// starts the drag.
inline bool ListViewItemSelected = false;

// ---- Writing and generating ------------------------------------------------------------------

// The generator writes nothing while this is set.
inline bool GeneratorWriteHold = false;
// The write dialog writes synchronously while this is set, asynchronously otherwise.
inline bool WriteSyncMode = true;
// The state of the write dialog's check box ServerAsyncEventBlockadeCheckbox.
inline bool ServerAsyncEventBlockade = false;

// ---- Windows -------------------------------------------------------------------------------

// Set when the main window closes; until then the navigator hides instead of unloading.
inline bool MainWindowClosing = false;

// The progress-bar controls in use: the main window's while it connects and adds items, the
// navigator's while it browses.
inline ui::Frame* CurrentProgressBarFrameFrame = nullptr;
inline ui::Frame* CurrentProgressBarFrame = nullptr;
inline ui::ProgressBar* CurrentProgressBar = nullptr;

// ---- Reset ---------------------------------------------------------------------------------

// Releases the variables above that belong to a connection: the server list and its current
// record, the groups and the current group, the current item and browser, the node last added and
// the progress bar in use. The main window's release of a connection and resetGlobals() both use
// it, so that the two cannot list different variables.
void releaseConnectionGlobals();

// Puts the core's program-wide state back as a run starts with it: the variables above, the item
// batch (core/Global.h), MainWindowUnloaded (core/Main.h) and the main window's hooks
// (core/MainWindowHooks.h). The main window's shared state has its own reset, which calls this
// one (mainwindow/SharedState.h).
void resetGlobals();
