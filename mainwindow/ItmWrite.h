// The main window `Form1`: the tree of computers, servers and groups on the left, the item grid on
// the right, the menu bar, the toolbar and the status bar, and every procedure of the window.
//
// The window's procedures live in several files, one per job, and several of them in the folders
// of the subsystems they belong to (grid/, dialogs/, files/); each group below names its file.
// The constructor (ItmWrite.cpp) is the window's design: controls, captions ("mls_" + number),
// menus with their shortcut keys, and the wiring of the events.
//
// Other windows reach the connected OPC objects only through ReturnMyOPCServer, ReturnMyOPCGroups,
// ReturnMyOPCGroup and SetMyOPCGroup. They may read the window's controls, but change them only
// through the operations of "What other windows change" below, each named for what it does.
#pragma once

#include "mainwindow/OpenProject.h"
#include "mainwindow/ServerLossRecovery.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeView.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CGroup;
class CItem;

namespace rt {
class Procedure;
}  // namespace rt

namespace opc {
class OPCServer;
class OPCGroups;
class OPCGroup;
}  // namespace opc

namespace grid {
struct WriteAnswer;
}

namespace ini {
class Snapshot;
}

class Form1 : public ui::Form {
 public:
  Form1();
  ~Form1() override;

  // ==== Controls ==================================================================================

  // Image lists: the tree's pictures (26 images) and the toolbar's (10 images).
  ui::ImageList DadOdeTreeViewImageList{this, "DadOdeTreeViewImageList"};
  ui::ImageList DadOdeToolbarImageList{this, "DadOdeToolbarImageList"};

  // Toolbar along the top edge: sixteen buttons, 1-based; 2 "ItemsLoad", 4 "ItemsSaveAs",
  // 6 "ItemsPrint", 9 "ServerConnect", 10 "ServerDisconnect", 12 "GroupActivate",
  // 13 "GroupDeactivate", 15 "ItemAdd", 16 "ItemRemove"; the others are separators.
  ui::Toolbar DadOdeToolbar{this, "DadOdeToolbar"};

  // Strip below the toolbar with the titles above the tree (0) and above the grid (1).
  ui::PictureBox picTitles{this, "picTitles"};
  ui::ControlArray<ui::Label> lblTitle{this, "lblTitle"};

  // The tree of computers, servers and groups; the kind of a node is its Tag.
  ui::TreeView DadOdeTreeView{this, "DadOdeTreeView"};

  // The splitter: the grip between tree and grid, and the bar shown while it is dragged.
  ui::Image imgSplitter{this, "imgSplitter"};
  ui::PictureBox picSplitter{this, "picSplitter"};

  // The item grid: one row per item of the current group, twelve columns.
  ui::Grid DadOdeGrid{this, "DadOdeGrid"};

  // Status bar: panel 1 status text, panel 2 item number, panel 3 item count.
  ui::StatusBar DadOdeStatusBar{this, "DadOdeStatusBar"};

  // Progress display while connecting and adding items: an outer frame holding an inner frame
  // (whose caption names the work) holding the bar.
  ui::Frame DizIzaProgressBarFrameFrame{this, "DizIzaProgressBarFrameFrame"};
  ui::Frame DizIzaProgressBarFrame{this, "DizIzaProgressBarFrame"};
  ui::ProgressBar DizIzaProgressBar{this, "DizIzaProgressBar"};

  // The file dialog of every file command.
  ui::CommonDialog DadOdeCommonDialog{this, "DadOdeCommonDialog"};

  // Timers. Timer1: the value generator's cycle; Timer2: no use; Timer3: progress while
  // connecting; Timer4: keeps the splash window in front during start-up; ServerWatchdog:
  // reads the server's time while connected; MyAsyncRefresh: one-shot refresh after an
  // asynchronous write; TimerMyMessageBox: one-shot start of the server-loss recovery.
  ui::Timer Timer1{this, "Timer1"};
  ui::Timer Timer2{this, "Timer2"};
  ui::Timer Timer3{this, "Timer3"};
  ui::Timer Timer4{this, "Timer4"};
  ui::Timer ServerWatchdog{this, "ServerWatchdog"};
  ui::Timer MyAsyncRefresh{this, "MyAsyncRefresh"};
  ui::Timer TimerMyMessageBox{this, "TimerMyMessageBox"};

  // ==== Menus (design order) =====================================================================

  ui::Menu mnuFile{this, "mnuFile"};
  ui::Menu mnuFileLoadProject{this, "mnuFileLoadProject", &mnuFile};
  ui::Menu mnuFileSaveProject{this, "mnuFileSaveProject", &mnuFile};
  ui::Menu mnuFileSaveProjectAs{this, "mnuFileSaveProjectAs", &mnuFile};
  ui::Menu mnuFile33{this, "mnuFile33", &mnuFile};
  ui::Menu mnuFileLoadItems{this, "mnuFileLoadItems", &mnuFile};
  ui::Menu mnuFileLoadItemsAppend{this, "mnuFileLoadItemsAppend", &mnuFile};
  ui::Menu mnuFileSaveItemsAs{this, "mnuFileSaveItemsAs", &mnuFile};
  ui::Menu MnSpace12{this, "MnSpace12", &mnuFile};
  ui::Menu mnuFilePrintItems{this, "mnuFilePrintItems", &mnuFile};
  ui::Menu mnuFilePrintItemsToFile{this, "mnuFilePrintItemsToFile", &mnuFile};
  ui::Menu mnuFilePrintProjectToFile{this, "mnuFilePrintProjectToFile", &mnuFile};
  ui::Menu MnSpace13{this, "MnSpace13", &mnuFile};
  ui::Menu mnuFileExit{this, "mnuFileExit", &mnuFile};

  ui::Menu mnuView{this, "mnuView"};
  ui::Menu mnuViewToolbar{this, "mnuViewToolbar", &mnuView};
  ui::Menu mnuViewStatusBar{this, "mnuViewStatusBar", &mnuView};
  ui::Menu mnspace001{this, "mnspace001", &mnuView};
  ui::Menu mnuViewRefresh{this, "mnuViewRefresh", &mnuView};
  ui::Menu mnuViewOptions{this, "mnuViewOptions", &mnuView};
  ui::Menu mnuViewWebBrowser{this, "mnuViewWebBrowser", &mnuView};

  // Server: menu-bar menu and context menu of a server node. The Tag of mnuServerConnect holds
  // ConnectedServerName while a server is connected, else the empty text.
  ui::Menu mnuServer{this, "mnuServer"};
  ui::Menu mnuServerConnect{this, "mnuServerConnect", &mnuServer};
  ui::Menu mnuServerDisconnect{this, "mnuServerDisconnect", &mnuServer};
  ui::Menu MnSpace21{this, "MnSpace21", &mnuServer};
  ui::Menu mnuServerProperties{this, "mnuServerProperties", &mnuServer};
  ui::Menu mnuServerSpaceDeleteServer{this, "mnuServerSpaceDeleteServer", &mnuServer};
  ui::Menu mnuServerDeleteServer{this, "mnuServerDeleteServer", &mnuServer};

  // Connection: hidden; its entries run nothing.
  ui::Menu mnuConnection{this, "mnuConnection"};
  ui::Menu mnuConnectionSearch{this, "mnuConnectionSearch", &mnuConnection};
  ui::Menu mnuConnection1{this, "mnuConnection1", &mnuConnection};
  ui::Menu mnuConnectionDP{this, "mnuConnectionDP", &mnuConnection};
  ui::Menu mnuConnectionZQ{this, "mnuConnectionZQ", &mnuConnection};
  ui::Menu mnuConnectionTF{this, "mnuConnectionTF", &mnuConnection};

  // Group: menu-bar menu and context menu of group and new-group nodes.
  ui::Menu mnuGroup{this, "mnuGroup"};
  ui::Menu mnuGroupAddGroup{this, "mnuGroupAddGroup", &mnuGroup};
  ui::Menu mnuGroupRemoveGroup{this, "mnuGroupRemoveGroup", &mnuGroup};
  ui::Menu Group2{this, "Group2", &mnuGroup};
  ui::Menu mnuGroupAddItem{this, "mnuGroupAddItem", &mnuGroup};
  ui::Menu Group4{this, "Group4", &mnuGroup};
  ui::Menu mnuGroupActivate{this, "mnuGroupActivate", &mnuGroup};
  ui::Menu mnuGroupDeactivate{this, "mnuGroupDeactivate", &mnuGroup};
  ui::Menu Group3{this, "Group3", &mnuGroup};
  ui::Menu mnuGroupProperties{this, "mnuGroupProperties", &mnuGroup};

  // Item: menu-bar menu and context menu of the grid.
  ui::Menu mnuItem{this, "mnuItem"};
  ui::Menu mnuItemAddItem{this, "mnuItemAddItem", &mnuItem};
  ui::Menu mnuItemRemoveItem{this, "mnuItemRemoveItem", &mnuItem};
  ui::Menu Item1{this, "Item1", &mnuItem};
  ui::Menu mnuItemWriteValue{this, "mnuItemWriteValue", &mnuItem};
  ui::Menu mnuItemGenerateValue{this, "mnuItemGenerateValue", &mnuItem};
  ui::Menu Item2{this, "Item2", &mnuItem};
  ui::Menu mnuItemActivate{this, "mnuItemActivate", &mnuItem};
  ui::Menu mnuItemDeactivate{this, "mnuItemDeactivate", &mnuItem};
  ui::Menu Item3{this, "Item3", &mnuItem};
  ui::Menu mnuItemProperties{this, "mnuItemProperties", &mnuItem};

  // Help; the entries behind F2, F3 and F4 are hidden and reached only by their shortcut keys.
  ui::Menu mnuHelp{this, "mnuHelp"};
  ui::Menu mnuSPRACHE{this, "mnuSPRACHE", &mnuHelp};
  ui::Menu MnHelp3{this, "MnHelp3", &mnuHelp};
  ui::Menu mnuHelpOPCServerInfo{this, "mnuHelpOPCServerInfo", &mnuHelp};
  ui::Menu MnHelp2{this, "MnHelp2", &mnuHelp};
  ui::Menu mnuHelpAboutOPCVindle{this, "mnuHelpAboutOPCVindle", &mnuHelp};
  ui::Menu MnHelp1{this, "MnHelp1", &mnuHelp};
  ui::Menu mnuHelpQueryRegistry{this, "mnuHelpQueryRegistry", &mnuHelp};
  ui::Menu MnHelp11{this, "MnHelp11", &mnuHelp};
  ui::Menu mnuHelpChangeUser{this, "mnuHelpChangeUser", &mnuHelp};
  ui::Menu MnHelp12{this, "MnHelp12", &mnuHelp};
  ui::Menu mnuHelpChangeTraceLevel{this, "mnuHelpChangeTraceLevel", &mnuHelp};

  // Format: hidden; only the grid's context menu over the display-format column.
  ui::Menu mnuFormat{this, "mnuFormat"};
  ui::Menu mnuFormatOriginal{this, "mnuFormatOriginal", &mnuFormat};
  ui::Menu mnuFormatSpace01{this, "mnuFormatSpace01", &mnuFormat};
  ui::Menu mnuFormatHex{this, "mnuFormatHex", &mnuFormat};
  ui::Menu mnuFormatBinaer{this, "mnuFormatBinaer", &mnuFormat};

  // Add remote server: hidden; only the context menu of the add-remote node.
  ui::Menu mnuServerAddRemove{this, "mnuServerAddRemove"};
  ui::Menu mnuServerAddRemoveAddRemoteServer{this, "mnuServerAddRemoveAddRemoteServer", &mnuServerAddRemove};
  ui::Menu mnuSpace61{this, "mnuSpace61", &mnuServerAddRemove};
  ui::Menu mnuServerAddRemoveBrowseforServers{this, "mnuServerAddRemoveBrowseforServers", &mnuServerAddRemove};

  // ==== Public variables ==========================================================================

  // The window's registration with the language component (LanguageIndex: 0 German, 1 English).
  lang::LanguageFormHandleRef LanguageFormHandle;

  // Choice variables of the context menus: -1 while the menu is open, else the last code.
  int32_t mnuItemSelected = 0;
  int32_t mnuFormatSelected = 0;
  int32_t mnuGroupSelected = 0;
  int32_t mnuServerAddRemoveSelected = 0;

  // Set by the reason box's button; the server-loss recovery stops waiting when it is set.
  bool AutoReloadCanceled = false;

  // The value generator's state.
  int32_t currValue = 0;
  int32_t diffValue = 0;
  int32_t fromValue = 0;
  int32_t toValue = 0;
  bool increase = false;
  bool Random = false;
  bool upDown = false;

  // The tree node of the first group that a project load created with a remembered active
  // state; the project reader sets it only while it is empty, the server-loss recovery clicks it
  // after reloading. FirstActiveGroupNode is the project reader's name for the same node.
  ui::NodeRef ReloadGroupNode;
  ui::NodeRef& FirstActiveGroupNode = ReloadGroupNode;

  // The open project: the file that File > Save project writes without asking, or none; the one
  // owner of the caption.
  mainwindow::OpenProject& openProject() { return openProject_; }

  // ==== Lifecycle, settings and the connected objects (mainwindow/Lifecycle.cpp) ================

  std::shared_ptr<opc::OPCServer> ReturnMyOPCServer();
  std::shared_ptr<opc::OPCGroups> ReturnMyOPCGroups();
  std::shared_ptr<opc::OPCGroup> ReturnMyOPCGroup();
  // Makes the group the one whose events the main window receives; nothing changes nothing.
  void SetMyOPCGroup(const std::shared_ptr<opc::OPCGroup>& PrivateOPCGroup);
  // The connected server's text for the run-time error the caller is handling (its number).
  void ServerMessageBox(int32_t ErrorNumber);
  void MousePointerHourglass();
  void MousePointerDefault();
  void mnuFileExit_Click();

  // ==== What other windows change (each in the file of its subject) ==============================

  // mainwindow/ServerTree.cpp. The node of a group just created on the connected server, tagged as
  // a group: inserted just before the server's new-group node, keyed by the server's key and the
  // group's name. Raises the tree's error when there is no new-group node or the key is taken.
  ui::NodeRef addGroupNode(const QString& name);
  // The nodes of CurrentServer, a server of another computer ("\\" + computer + "\" + ProgID):
  // the record takes its ProgID and computer from its Name; the computer's node is inserted under
  // the remote servers' node unless the tree has it, and the server's node below it (returned). A
  // Name without a computer makes no node (nothing is returned). The tree's errors go to the
  // caller.
  ui::NodeRef addRemoteServerNodes();
  // The node selected in the tree sorts its children.
  void sortSelectedNode();
  // mainwindow/GroupCommands.cpp. The selected group node and the grid's group-name cells show the
  // group's new name; the node's key follows when it was the old name's.
  void showGroupRenamed(const QString& oldName, const QString& newName);
  // mainwindow/CommandStates.cpp. Group > Activate and Deactivate and toolbar buttons 12 and 13
  // show the current group as active or not; every value is written, changed or not.
  void showGroupActive(bool active);
  // grid/GridSetup.cpp. Shows or hides grid column n; a column shown again that is narrower than
  // 10 twips gets 1000. And the width of column n, in twips.
  void showGridColumn(int n, bool shown);
  void setGridColumnWidth(int n, int twips);
  // grid/GridSelection.cpp. Selects the whole of grid row `row`.
  void selectItemRow(int row);
  // grid/WriteCompletion.cpp. What the write dialog's write answered for one item, shown in the
  // item's row (an item without a row yet is left as it is); a cell that cannot be written is
  // skipped.
  void showWriteAnswer(const CItem& item, const grid::WriteAnswer& answer);
  // grid/WriteCompletion.cpp. The status text after the write dialog's write of `rows` rows, of
  // which the server refused `refused`: "Value written." when it took every row, else how many
  // rows it refused. An asynchronous write (`pending`) is counted on by its completion, which
  // adds the rows the server refuses then.
  void showWriteStatus(int32_t refused, int32_t rows, bool pending);
  // mainwindow/Layout.cpp. Shows the status text (status panel 1).
  void showStatus(const QString& text);
  // dialogs/GeneratorStep.cpp. Starts the generator's cycle (Timer1) at `interval` ms with the
  // generator dialog's choice: the values from `from` to `to`, counting up from `from`, by `step`
  // (0 keeps the step of the run before), turning at the limits (`upDown`) or at random. Or stops
  // it (interval 0, then disabled).
  struct GeneratorRun {
    int32_t from = 0;
    int32_t to = 0;
    int32_t step = 0;
    bool upDown = false;
    bool random = false;
  };
  void startGeneratorCycle(const GeneratorRun& run, int32_t interval);
  void stopGeneratorCycle();

  // ==== Layout (mainwindow/Layout.cpp) ===========================================================

  // Clamps the splitter position x (written back) and places every control from it.
  void SizeControls(int32_t& x);

  // ==== Server tree (mainwindow/ServerTree.cpp) ==================================================

  void GetAllServers();
  void mnuServerAddRemoveCase(int32_t ServerAddRemoveSelected);

  // ==== Tree node selection (mainwindow/NodeSelection.cpp) =======================================

  void DadOdeTreeView_NodeClick(ui::NodeRef Node);
  void DadOdeTreeView_DblClick();

  // ==== Connection (mainwindow/ServerConnection.cpp) =============================================

  // Without offerNewGroup (a project being opened makes its own groups) the new-group dialog is
  // not shown once connected.
  void ServerConnect(bool offerNewGroup = true);
  void ServerDisconnect();
  // The disconnect of a command whose call failed: a connected server that is lost (it answers the
  // watchdog's read with a loss) is not let go but handed to the recovery, which notices the loss
  // at once if it has not already, and nothing is said; any other server is disconnected after the
  // message `text` (titled `title`, none without a text) has said that its connection closes.
  void disconnectAfterError(const QString& text = QString(), const QString& title = QString());
  // True when the connected server is lost and now the recovery's (noticed at once if it was not).
  bool handLostServerToRecovery();
  // The one check of a loss, which the run-time asks of every failed server call (rt::setLossCheck),
  // so that a command meets a lost server as a loss before any of its handlers speaks: true when
  // the connected server is lost. It is handed to the recovery, except while the main window
  // closes: then it is only found, so that the close lets it go quietly.
  bool connectedServerLost();
  // The watchdog's read of the server's time: the reason and the code when the server is lost (it
  // answers with any error but &H80010005).
  static std::optional<std::pair<QString, int32_t>> serverLoss(const std::shared_ptr<opc::OPCServer>& server);

  // ==== Command states (mainwindow/CommandStates.cpp) ============================================

  void ListCountIsNull();

  // ==== Group commands (mainwindow/GroupCommands.cpp) ============================================

  void GroupStatus(bool State);
  void GroupStatusMemory(bool Memory);
  void RemoveGroup();
  void mnuGroupCase(int32_t GroupSelected);

  // ==== Item commands (mainwindow/ItemCommands.cpp) ==============================================

  void mnuItemCase(int32_t ItemSelected);
  void AddItem();
  void RemoveItem();
  void AktivateItems();
  void DeaktivateItems();
  void mnuFormatCase(int32_t FormatSelected);
  void mnuItemAddItem_Click();
  void mnuItemRemoveItem_Click();
  void mnuItemWriteValue_Click();
  void mnuItemGenerateValue_Click();
  void mnuItemActivate_Click();
  void mnuItemDeactivate_Click();
  void mnuItemProperties_Click();
  void mnuFormatOriginal_Click();
  void mnuFormatHex_Click();
  void mnuFormatBinaer_Click();

  // ==== Menu and toolbar dispatch (mainwindow/MenuDispatch.cpp) ==================================

  // File > Load project; a path given (the command line's) is opened without the dialog.
  void mnuFileLoadProject_Click(const QString& path = QString());
  // The project save commands: true when the project was written.
  bool mnuFileSaveProject_Click();
  bool mnuFileSaveProjectAs_Click();
  bool SaveProjectAsCommand();
  // Runs a file command with the busy pointer and the current group suspended; one that calls the
  // server (callsServer) does not run when the suspension met the lost server.
  void RunSuspended(const std::function<void()>& command, bool callsServer = false);
  void mnuFileLoadItems_Click();
  void mnuFileLoadItemsAppend_Click();
  void mnuFileSaveItemsAs_Click();
  void mnuFilePrintItems_Click();
  void mnuFilePrintItemsToFile_Click();
  void mnuFilePrintProjectToFile_Click();
  void mnuViewRefresh_Click();

  // ==== Server loss (mainwindow/ServerLoss.cpp) ==================================================

  // The save question before a lost connection is given up; `path` is the temporary project, or
  // the empty text when there is none; `workFile` the project file its work came from, if any.
  void SaveBeforeDisconnect(const QString& path, const QString& workFile = QString());

  // ==== Column options and the value generator (mainwindow/DialogCommands.cpp, dialogs/GeneratorStep.cpp)

  void mnuViewOptions_Click();
  void Timer1_Timer();
  QString AdvancedSyncInt(std::shared_ptr<opc::OPCGroup>& MySyncOPCGroup, int32_t& NumItems,
                          opc::Array<int32_t>& RowItem, opc::Array<int32_t>& ServHdl, int32_t& i, bool& All,
                          int32_t& iIndex, opc::Array<std::shared_ptr<CItem>>& itItem);

  // ==== Item grid (grid/) ========================================================================

  // grid/GridSetup.cpp
  void DadOdeGridInit();
  // grid/GridFill.cpp
  void AddItemToListBox();
  // grid/GroupRead.cpp
  void ReadAsync();
  void ReadSync();
  // grid/GridSelection.cpp
  void SelectedItemValid(int32_t nRow, int32_t nCol);
  void SelectedItemInValid();
  // grid/DisplayFormat.cpp
  void ConvertToOriginal();
  void ConvertToHex();
  void ConvertToBinaer();

  // ==== Files, printing and exports (files/) =====================================================

  // How opening a project file ended: every group of the file made with every item; every group
  // made, but the server refused items (listed to the user); every group tried, but groups were
  // refused because another node of the tree holds their node's key (each named to the user); the
  // server connected, and the file has no groups; not loaded (a message has said why, or the user
  // cancelled); cut short by the connected server's loss.
  enum class ProjectOpened { Loaded, ItemsRefused, GroupsRefused, WithoutGroups, NotLoaded, CutByLoss };
  // The one rule for the user's load and the recovery's reopen alike: a load is complete only when
  // every group and every item of the file was made (a file without groups: the server connected).
  // Only a complete load makes the file the open project.
  static bool loadComplete(ProjectOpened result) {
    return result == ProjectOpened::Loaded || result == ProjectOpened::WithoutGroups;
  }
  // mainwindow/MenuDispatch.cpp. Opens the project file `path` into a fresh connection, with the
  // tree hidden and the busy pointer meanwhile (the server must be disconnected first). The caller
  // makes it the open project.
  ProjectOpened LoadProject(const QString& path);
  // files/ProjectOpen.cpp. The open dialog for a project file: the file chosen (the dialog's state
  // remembered), or nothing when the user cancelled.
  std::optional<QString> ChooseProjectFile();
  // files/ProjectOpen.cpp. The file is opened once and read whole through that open: everything
  // of the project comes from that one file, whatever is put at its path meanwhile.
  ProjectOpened OpenProjectFile(const QString& path);
  // files/ProjectOpen.cpp. The status once a load has ended without completing (a question or the
  // file dialog answered No or Cancel, a failure, refused groups or items, the server's loss): no
  // longer that it loads, but the connection it leaves, as the load named it once connected, or
  // none (a lost one counts as none). A complete load's caller names the project.
  void showLoadEnded(bool lost = false);
  // files/ProjectFile.cpp
  bool FunctionSaveGroups(rt::Variant& FileName);
  // files/ProjectFile.cpp. The whole work in the temporary project `path` that a lost server's
  // recovery keeps: as FunctionSaveGroups writes it, but items whose IDs the file cannot hold are
  // left out and named in one message. False when the file could not be written (a message has
  // said why).
  bool saveTemporaryProject(const QString& path);
  // files/SaveCommands.cpp. Each is true when the project was written: SaveGroups to the open
  // project (asking for a file when there is none), SaveGroupsAs to the file chosen; either makes
  // that file the open project. SaveTempFileAs copies the temporary project `path` to the file
  // chosen and is true when the copy is there; the copy is kept aside, not opened. The dialog
  // proposes the project file the work came from (`workFile`), if any.
  bool SaveGroups();
  bool SaveGroupsAs();
  bool SaveTempFileAs(const QString& path, const QString& workFile = QString());
  // files/ItemListFile.cpp
  bool FunctionSaveItems(QString& FileName);
  void LoadItems(bool AppendList);
  void SaveItemsAs();
  void SaveItems();
  // files/GridPrint.cpp
  void PrintItems();
  // files/DelimitedExports.cpp
  void PrintItemsToFile();
  void PrintProjectToFile();
  bool FunctionSaveItemPrint(QString& FileName, const QString& Auswahl);
  bool FunctionSaveProjectPrint(QString& FileName, const QString& Auswahl);
  static QString StringCompare(const QString& StringToCompare);
  // mainwindow/Settings.cpp: the grid's column layout, as the column options store it.
  void writeColumnSettings();

 private:
  friend class Form1Probe;  // the tests' and benchmarks' access (tests/support/Form1Probe.h)

  // ==== Private state ============================================================================

  // The connected server (its ServerShutDown handled by the server-loss recovery), its group
  // collection, and the one group whose events reach the grid.
  std::shared_ptr<opc::OPCServer> MyOpcServer;
  std::shared_ptr<opc::OPCGroups> MyOPCGroups;
  std::shared_ptr<opc::OPCGroup> MyOPCGroup;
  // Scratch references of single commands, released at their end.
  std::shared_ptr<opc::OPCGroup> WorkOPCGroup;
  std::shared_ptr<opc::OPCServer> WorkOPCServer;
  // The Tag of the tree node under the mouse pointer (the double-click acts on it).
  QString MouseNodeTag;
  // Set while the splitter is dragged.
  bool moving_ = false;
  // The write dialog's last asynchronous write: its rows, and how many of them the server has
  // refused so far (in its answers to the request, then in the completion).
  int32_t asyncWriteRows_ = 0;
  int32_t asyncWriteRefused_ = 0;
  // The open project.
  mainwindow::OpenProject openProject_{*this};
  // The recovery after the connected server's loss, with all its state.
  mainwindow::ServerLossRecovery lossRecovery_{*this};

  // ==== A command's suspended group (mainwindow/GroupCommands.cpp) ===============================

  // A group that a command suspends while it runs (its subscription, its activity at the server or
  // both switched off), to be brought back on each of the command's ways out that does not bring
  // it back itself.
  struct SuspendedGroup {
    std::shared_ptr<CGroup> group;           // none: nothing suspended, or brought back already
    std::shared_ptr<opc::OPCServer> server;  // the connection it was suspended on
    bool subscribed = false;                 // whether it was subscribed before
  };
  // Brings the group back, once: subscribed again when it was, and active at the server as it is
  // remembered; errors are passed over. A group no longer of the connection it was suspended on,
  // or of a connection the recovery knows lost, is left alone: its connection took it along (the
  // recovery brings back a lost one's work).
  void resumeSuspendedGroup(SuspendedGroup& suspended);
  // Adding items to a group its caller suspended already (File > Load items unsubscribes it first):
  // the group, when it is the one items are added to, is taken over from `suspendedBefore` and
  // brought back as it was before the caller suspended it; `suspendedBefore` is then empty.
  void AddItem(SuspendedGroup& suspendedBefore);

  // ==== Lifecycle (mainwindow/Lifecycle.cpp) =====================================================

  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Form_Unload(int& Cancel);
  void writeRemoteServers(bool deleteKeyFirst);
  void applyCommandLine(const QString& commandLine);

  // ==== Registry settings (mainwindow/Settings.cpp) ==============================================

  void readSettings();
  void writeWindowSettings();
  void writeFileDialogSettings();

  // ==== Layout (mainwindow/Layout.cpp) ===========================================================

  void Form_Resize();
  void imgSplitter_MouseDown(int Button, int Shift, float x, float y);
  void imgSplitter_MouseMove(int Button, int Shift, float x, float y);
  void imgSplitter_MouseUp(int Button, int Shift, float x, float y);
  void Timer4_Timer();
  void mnuViewToolbar_Click();
  void mnuViewStatusBar_Click();
  // The splash window to the front while the program starts.
  void splashStep();
  // The bars that keep to the window's edges: the toolbar and the title strip at the top, the
  // status bar at the bottom, each as wide as the window's client area.
  void placeBars();

  // ==== Server tree (mainwindow/ServerTree.cpp) ==================================================

  void DadOdeTreeView_Collapse(ui::NodeRef Node);
  void DadOdeTreeView_MouseDown(int Button, int Shift, float x, float y);
  void DadOdeTreeView_MouseMove(int Button, int Shift, float x, float y);
  void mnuServerDeleteServer_Click();
  void mnuServerAddRemoveBrowseforServers_Click();
  void mnuServerAddRemoveAddRemoteServer_Click();

  // ==== Connection (mainwindow/ServerConnection.cpp) =============================================

  void Timer3_Timer();
  void mnuServerConnect_Click();
  void mnuServerDisconnect_Click();
  // Lets go of the connection: its groups removed and the server disconnected (a lost server's
  // errors passed over), then every object of the connection released; a recovery still pending
  // for a lost connection is told.
  void releaseConnection(rt::Procedure& proc);

  // ==== Server loss (mainwindow/ServerLoss.cpp) ==================================================

  void MyOPCServer_ServerShutDown(const QString& Reason);
  void ServerWatchdog_Timer();
  // The loss noticed, with the reason and the code the lost server answers with (0: none given).
  void lossNoticed(const QString& reason, int32_t code);
  void TimerMyMessageBox_Timer();

  // ==== Command states (mainwindow/CommandStates.cpp) ============================================

  void SetAllToFalse();
  void IsRoot();
  void IsServerToConnect();
  void IsConnectedServer();
  void IsNotConnectedServer();
  void IsNewGroup();
  void IsActivatedGroup();
  void IsDeactivatedGroup();

  // ==== Item commands (mainwindow/ItemCommands.cpp) ==============================================

  void AddItemSub();

  // ==== Connection and group commands, the toolbar (mainwindow/ConnectionDispatch.cpp) ===========

  void DadOdeToolbar_ButtonClick(ui::ButtonRef Button);
  void mnuGroupAddGroup_Click();
  void mnuGroupRemoveGroup_Click();
  void mnuGroupAddItem_Click();
  void mnuGroupActivate_Click();
  void mnuGroupDeactivate_Click();
  void mnuGroupProperties_Click();

  // ==== Menu dispatch (mainwindow/MenuDispatch.cpp) ==============================================

  void mnuSPRACHE_Click();
  void mnuHelpAboutOPCVindle_Click();

  // ==== Server status, server information, registry view (mainwindow/ServerInfoCommands.cpp) ====

  void mnuServerProperties_Click();
  void mnuHelpOPCServerInfo_Click();
  void mnuHelpQueryRegistry_Click();

  // ==== Small shared dialogs: change user (F3), trace level (F4) (mainwindow/HelpDialogs.cpp) ====

  void mnuHelpChangeUser_Click();
  void mnuHelpChangeTraceLevel_Click();

  // ==== Item grid (grid/) ========================================================================

  // grid/GridSetup.cpp
  void DadOdeGridRemoveItems();
  // grid/LiveUpdates.cpp
  void MyOPCGroup_DataChange(int32_t TransactionID, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                             const opc::Array<rt::Variant>& ItemValues, const opc::Array<int32_t>& Qualities,
                             const opc::Array<double>& TimeStamps);
  void MyOPCGroup_AsyncReadComplete(int32_t TransactionID, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                                    const opc::Array<rt::Variant>& ItemValues, const opc::Array<int32_t>& Qualities,
                                    const opc::Array<double>& TimeStamps, const opc::Array<int32_t>& Errors);
  void MyOPCGroup_AsyncCancelComplete(int32_t CancelID);
  // Connects the events of MyOPCGroup to the handlers and disconnects those of `previous`.
  void connectMyOPCGroupEvents(const std::shared_ptr<opc::OPCGroup>& previous);
  // grid/GroupRead.cpp
  void CmdReadSync_Click();
  // grid/WriteCompletion.cpp
  void MyOPCGroup_AsyncWriteComplete(int32_t TransactionID, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                                     const opc::Array<int32_t>& Errors);
  void MyAsyncRefresh_Timer();
  // grid/GridSelection.cpp and grid/GridMenus.cpp
  void DadOdeGrid_Click(int32_t nRow, int32_t nCol);
  void DadOdeGrid_RClick(int32_t nRow, int32_t nCol);
  void DadOdeGrid_DblClick(int32_t nRow, int32_t nCol);
  void DadOdeGrid_RDblClick(int32_t nRow, int32_t nCol);
  void DadOdeGrid_MouseMove(int Button, int Shift, float x, float y);

  // ==== Files (files/) ===========================================================================

  // files/ProjectOpen.cpp: the layout and items of one group of the project being opened, read
  // from the file as the open read it (the messages name it by its path).
  bool RestoreGroup(const ini::Snapshot& file, const QString& path, const QString& section, const QString& name,
                    int32_t n);
  // files/ProjectFile.cpp: the project file writer; `keepWhatFits` leaves out (and names) the items
  // whose IDs the file cannot hold instead of refusing the save.
  bool saveProjectFile(rt::Variant& FileName, bool keepWhatFits);
  // files/SaveCommands.cpp: the project written to `path`, which then is the open project; a save
  // that fails leaves none.
  bool saveProjectTo(const QString& path);
};

namespace forms {
extern ui::FormRef<::Form1> Form1;
}
