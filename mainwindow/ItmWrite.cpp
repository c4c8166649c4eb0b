// The main window's design: controls, menus, toolbar, status bar, and the wiring of the events.
#include "mainwindow/ItmWrite.h"

#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

// The application's handle to the main window, registered under the name Form1.
ui::FormRef<::Form1> forms::Form1{"Form1"};

namespace {

using lang::LanguageResources;

// Key code 117 is F6, the shortcut of View > Options in the menu table.
constexpr int vbKeyF6 = 117;

// One row of the menu table below: the entry it configures, its caption tag and an optional
// shortcut.
struct MenuDesign {
  ui::Menu* entry;
  const char* caption;  // "mls_" + number, or "-" for a separator
  int key = 0;          // shortcut key code, 0 for none
  // Modifier mask sent with key; 0 gives a bare key, as for the F1 to F6 entries.
  int shift = 0;
};

}  // namespace

Form1::Form1() : Form(QStringLiteral("Form1")) {
  // ---- Window ---------------------------------------------------------------------------------
  setCaption(ui::App().Title);
  // Left, top, width and height; the control positions below use the same units.
  Move(1000, 1000, 12400, 7170);

  // ---- Image lists ----------------------------------------------------------------------------
  DadOdeTreeViewImageList.addIcons({"folder",
                                    "folder-open",
                                    "network",
                                    "computer",
                                    "domain",
                                    "server-ok",
                                    "computer-pending",
                                    "tree-root",
                                    "group-active",
                                    "server-connected",
                                    "add",
                                    "item",
                                    "error",
                                    "group-active-selected",
                                    "server",
                                    "server-error",
                                    "server-korvane",
                                    "server-ok",
                                    "server-selected",
                                    "group-new",
                                    "group-new-selected",
                                    "folder-empty",
                                    "folder-unbrowsed",
                                    "error",
                                    "group-inactive",
                                    "group-inactive-selected"});
  // Positions in these image lists count from 1, and their order is relied on. The toolbar table's
  // image numbers index this list: 4 is items-load and 10 is group-deactivate. Item commands set
  // tree node images 9 and 14 for an active group and 25 and 26 for an inactive one, which are
  // group-active, group-active-selected, group-inactive and group-inactive-selected in the tree
  // list above. Inserting an icon shifts every later number.
  DadOdeToolbarImageList.addIcons({"add", "item-add", "item-remove", "items-load", "items-save", "print", "connect",
                                   "disconnect", "group-activate", "group-deactivate"});

  // ---- Toolbar --------------------------------------------------------------------------------
  DadOdeToolbar.Move(0, 0, 12280, 420);
  DadOdeToolbar.setImageList(&DadOdeToolbarImageList);
  {
    // One toolbar position: a key naming the button, its 1-based image in the toolbar list, and
    // the text number of its tooltip.
    struct ButtonDesign {
      const char* key;  // nullptr: a separator
      int image;
      int tip;
    };
    using lang::TextNo;
    // Separators take positions too, so the sixteen entries are buttons 1 to 16. Item commands
    // disable Buttons().Item(16), which is ItemRemove here, so reordering this table changes which
    // button they reach.
    const ButtonDesign buttons[16] = {
        {nullptr, 0, 0},
        {"ItemsLoad", 4, TextNo(40)},
        {nullptr, 0, 0},
        {"ItemsSaveAs", 5, TextNo(41)},
        {nullptr, 0, 0},
        {"ItemsPrint", 6, TextNo(42)},
        {nullptr, 0, 0},
        {nullptr, 0, 0},
        {"ServerConnect", 7, TextNo(45)},
        {"ServerDisconnect", 8, TextNo(46)},
        {nullptr, 0, 0},
        {"GroupActivate", 9, TextNo(47)},
        {"GroupDeactivate", 10, TextNo(48)},
        {nullptr, 0, 0},
        {"ItemAdd", 2, TextNo(49)},
        {"ItemRemove", 3, TextNo(39)},
    };
    auto& bs = DadOdeToolbar.Buttons();
    for (const ButtonDesign& b : buttons) {
      if (!b.key) {
        bs.Add(0, {}, {}, ui::tbrSeparator);
        continue;
      }
      // Each button is appended in table order with its key and image, and its tooltip text is
      // fetched from the language resources at this point.
      ui::ButtonRef button = bs.Add(0, QString::fromLatin1(b.key), {}, ui::tbrDefault, b.image);
      button->setToolTipText(LanguageResources::Text(b.tip));
    }
  }

  // ---- Titles, tree, splitter, grid -----------------------------------------------------------
  picTitles.Move(0, 420, 12280, 300);
  picTitles.setBorderStyle(0);
  // lblTitle is indexed: element 0 titles the tree pane, and element 1, starting at 1825, titles
  // the grid pane.
  ui::Label& title0 = lblTitle.add(0);
  title0.setContainer(&picTitles);
  title0.setCaption(QStringLiteral("mls_400"));
  title0.Move(0, 30, 1725, 240);
  ui::Label& title1 = lblTitle.add(1);
  title1.setContainer(&picTitles);
  title1.setCaption(QStringLiteral("mls_401"));
  title1.Move(1825, 30, 10300, 240);

  // Horizontal layout: the tree runs from 0 to 1750, the splitter handle from 1750 to 1825 (width
  // 75), and the grid from 1825. All panes start at 720, under the toolbar (420) and the title
  // strip (300).
  DadOdeTreeView.Move(0, 720, 1750, 5400);
  DadOdeTreeView.setImageList(&DadOdeTreeViewImageList);
  DadOdeTreeView.setHideSelection(false);
  DadOdeTreeView.setLabelEdit(1);  // manual: the user does not rename nodes
  DadOdeTreeView.setTabIndex(0);

  imgSplitter.Move(1750, 720, 75, 5400);
  // The splitter handle shows the west-east sizing cursor; its dragging is routed through the
  // three imgSplitter mouse events wired below.
  imgSplitter.setMousePointer(ui::vbSizeWE);
  picSplitter.Move(1750, 720, 37, 5380);
  picSplitter.setBackColor(0x808080);
  picSplitter.setBorderStyle(0);
  // picSplitter is a thin grey bar that starts hidden; nothing in this constructor shows it.
  picSplitter.setVisible(false);

  // 1825 + 10415 = 12240, so the grid ends just inside the 12280 width of the toolbar and the
  // status bar.
  DadOdeGrid.Move(1825, 720, 10415, 5400);
  DadOdeGrid.setTabIndex(1);

  // ---- Progress display -----------------------------------------------------------------------
  DizIzaProgressBarFrameFrame.Move(3600, 2400, 5400, 1150);
  // The progress display is nested: the bar sits inside the frame, which sits inside the outer
  // frame, and both frames start hidden with empty captions. AddItem points
  // CurrentProgressBarFrame and CurrentProgressBarFrameFrame at these two frames and writes the
  // inner caption.
  DizIzaProgressBarFrameFrame.setCaption(QString());
  DizIzaProgressBarFrameFrame.setVisible(false);
  DizIzaProgressBarFrame.setContainer(&DizIzaProgressBarFrameFrame);
  DizIzaProgressBarFrame.Move(120, 120, 5160, 900);
  DizIzaProgressBarFrame.setCaption(QString());
  DizIzaProgressBarFrame.setVisible(false);
  DizIzaProgressBar.setContainer(&DizIzaProgressBarFrame);
  DizIzaProgressBar.Move(120, 360, 4920, 375);

  // ---- Status bar -----------------------------------------------------------------------------
  DadOdeStatusBar.Move(0, 6225, 12280, 315);
  {
    auto& ps = DadOdeStatusBar.Panels();
    // Panel 1 already exists and springs to fill the width; item commands write their status text
    // into it. The two panels added after it size to their contents but keep a width of at least
    // 1200.
    ui::PanelRef status = ps.Item(1);
    status->setAutoSize(ui::sbrSpring);
    ui::PanelRef number = ps.Add();
    number->setAutoSize(ui::sbrContents);
    number->setMinWidth(1200);
    ui::PanelRef count = ps.Add();
    count->setAutoSize(ui::sbrContents);
    count->setMinWidth(1200);
  }

  // ---- Timers: all stopped except the splash timer ----------------------------------------------
  for (ui::Timer* t : {&Timer1, &Timer2, &Timer3, &ServerWatchdog, &MyAsyncRefresh, &TimerMyMessageBox}) {
    t->setEnabled(false);
    t->setInterval(0);
  }
  // Timer4 ticks at interval 250 and is the only timer enabled when the window is built; its tick
  // goes to Timer4_Timer.
  Timer4.setInterval(250);
  Timer4.setEnabled(true);

  // ---- Menus ----------------------------------------------------------------------------------
  const int ctrl = ui::vbCtrlMask;
  // Every entry's caption and shortcut come from this table, one row per menu entry or separator.
  // A letter key combined with ctrl gives a shortcut such as Ctrl+O. The Item and Group menus
  // share the tags mls_75 to mls_77 for their Activate, Deactivate and Properties entries.
  const MenuDesign menus[] = {
      {&mnuFile, "mls_10"},
      {&mnuFileLoadProject, "mls_1", 'O', ctrl},
      {&mnuFileSaveProject, "mls_11", 'S', ctrl},
      {&mnuFileSaveProjectAs, "mls_2", 'A', ctrl},
      {&mnuFile33, "-"},
      {&mnuFileLoadItems, "mls_3", 'I', ctrl},
      {&mnuFileLoadItemsAppend, "mls_4"},
      {&mnuFileSaveItemsAs, "mls_5"},
      {&MnSpace12, "-"},
      {&mnuFilePrintItems, "mls_6", 'P', ctrl},
      {&mnuFilePrintItemsToFile, "mls_7", 'R', ctrl},
      {&mnuFilePrintProjectToFile, "mls_8"},
      {&MnSpace13, "-"},
      {&mnuFileExit, "mls_9", 'Q', ctrl},
      {&mnuView, "mls_20"},
      {&mnuViewToolbar, "mls_21"},
      {&mnuViewStatusBar, "mls_22"},
      {&mnspace001, "-"},
      {&mnuViewRefresh, "mls_23", ui::vbKeyF5},
      {&mnuViewOptions, "mls_24", vbKeyF6},
      {&mnuViewWebBrowser, "mls_25"},
      {&mnuServer, "mls_50"},
      {&mnuServerConnect, "mls_51", 'C', ctrl},
      {&mnuServerDisconnect, "mls_52", 'D', ctrl},
      {&MnSpace21, "-"},
      {&mnuServerProperties, "mls_53"},
      {&mnuServerSpaceDeleteServer, "-"},
      {&mnuServerDeleteServer, "mls_54"},
      {&mnuConnection, "mls_80"},
      {&mnuConnectionSearch, "mls_81"},
      {&mnuConnection1, "-"},
      {&mnuConnectionDP, "mls_82"},
      {&mnuConnectionZQ, "mls_83"},
      {&mnuConnectionTF, "mls_84"},
      {&mnuGroup, "mls_64"},
      {&mnuGroupAddGroup, "mls_61"},
      {&mnuGroupRemoveGroup, "mls_62"},
      {&Group2, "-"},
      {&mnuGroupAddItem, "mls_63"},
      {&Group4, "-"},
      {&mnuGroupActivate, "mls_75"},
      {&mnuGroupDeactivate, "mls_76"},
      {&Group3, "-"},
      {&mnuGroupProperties, "mls_77"},
      {&mnuItem, "mls_70"},
      {&mnuItemAddItem, "mls_71"},
      {&mnuItemRemoveItem, "mls_72"},
      {&Item1, "-"},
      {&mnuItemWriteValue, "mls_73"},
      {&mnuItemGenerateValue, "mls_74"},
      {&Item2, "-"},
      {&mnuItemActivate, "mls_75"},
      {&mnuItemDeactivate, "mls_76"},
      {&Item3, "-"},
      {&mnuItemProperties, "mls_77"},
      {&mnuHelp, "mls_30"},
      {&mnuSPRACHE, "mls_3000"},
      {&MnHelp3, "-"},
      {&mnuHelpOPCServerInfo, "mls_31", 'J', ctrl},
      {&MnHelp2, "-"},
      {&mnuHelpAboutOPCVindle, "mls_32", ui::vbKeyF1},
      {&MnHelp1, "-"},
      {&mnuHelpQueryRegistry, "mls_33", ui::vbKeyF2},
      {&MnHelp11, "-"},
      {&mnuHelpChangeUser, "mls_34", ui::vbKeyF3},
      {&MnHelp12, "-"},
      {&mnuHelpChangeTraceLevel, "mls_35", ui::vbKeyF4},
      {&mnuFormat, "mls_90"},
      {&mnuFormatOriginal, "mls_91"},
      {&mnuFormatSpace01, "-"},
      {&mnuFormatHex, "mls_92"},
      {&mnuFormatBinaer, "mls_93"},
      {&mnuServerAddRemove, "mls_94"},
      {&mnuServerAddRemoveAddRemoteServer, "mls_95"},
      {&mnuSpace61, "-"},
      {&mnuServerAddRemoveBrowseforServers, "mls_96"},
  };
  for (const MenuDesign& m : menus) {
    m.entry->setCaption(QString::fromLatin1(m.caption));
    // Entries with key 0 get no shortcut; the F-key entries pass shift 0, which makes them bare
    // keys.
    if (m.key) m.entry->setShortcut(m.key, m.shift);
  }
  // Design states; every other entry starts visible, enabled and unchecked.
  mnuFileSaveProject.setEnabled(false);
  mnuFileSaveProjectAs.setEnabled(false);
  mnuViewToolbar.setChecked(true);
  mnuViewStatusBar.setChecked(true);
  mnuViewWebBrowser.setEnabled(false);
  // Hidden from the start: the Connection menu, the registry query, change-user and trace-level
  // Help entries with their separators, the Format menu and the server add/remove menu. Change
  // User is also disabled.
  mnuConnection.setVisible(false);
  MnHelp1.setVisible(false);
  mnuHelpQueryRegistry.setVisible(false);
  MnHelp11.setVisible(false);
  mnuHelpChangeUser.setVisible(false);
  mnuHelpChangeUser.setEnabled(false);
  MnHelp12.setVisible(false);
  mnuHelpChangeTraceLevel.setVisible(false);
  mnuFormat.setVisible(false);
  mnuServerAddRemove.setVisible(false);

  // ---- Events of the window ---------------------------------------------------------------------
  Load = [this] { Form_Load(); };
  // Cancel is passed by reference, so whatever the handler sets reaches the caller of QueryUnload
  // and Unload.
  QueryUnload = [this](int& Cancel, int UnloadMode) { Form_QueryUnload(Cancel, UnloadMode); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Resize = [this] { Form_Resize(); };

  // Layout.
  imgSplitter.MouseDown = [this](int b, int s, float x, float y) { imgSplitter_MouseDown(b, s, x, y); };
  imgSplitter.MouseMove = [this](int b, int s, float x, float y) { imgSplitter_MouseMove(b, s, x, y); };
  imgSplitter.MouseUp = [this](int b, int s, float x, float y) { imgSplitter_MouseUp(b, s, x, y); };
  Timer4.Timer = [this] { Timer4_Timer(); };
  mnuViewToolbar.Click = [this] { mnuViewToolbar_Click(); };
  mnuViewStatusBar.Click = [this] { mnuViewStatusBar_Click(); };

  // Server tree and node selection.
  DadOdeTreeView.NodeClick = [this](ui::NodeRef Node) { DadOdeTreeView_NodeClick(std::move(Node)); };
  DadOdeTreeView.DblClick = [this] { DadOdeTreeView_DblClick(); };
  DadOdeTreeView.Collapse = [this](ui::NodeRef Node) { DadOdeTreeView_Collapse(std::move(Node)); };
  DadOdeTreeView.MouseDown = [this](int b, int s, float x, float y) { DadOdeTreeView_MouseDown(b, s, x, y); };
  DadOdeTreeView.MouseMove = [this](int b, int s, float x, float y) { DadOdeTreeView_MouseMove(b, s, x, y); };
  mnuServerDeleteServer.Click = [this] { mnuServerDeleteServer_Click(); };
  mnuServerAddRemoveBrowseforServers.Click = [this] { mnuServerAddRemoveBrowseforServers_Click(); };
  mnuServerAddRemoveAddRemoteServer.Click = [this] { mnuServerAddRemoveAddRemoteServer_Click(); };

  // File and Help commands.
  mnuFileExit.Click = [this] { mnuFileExit_Click(); };
  mnuFileLoadProject.Click = [this] { mnuFileLoadProject_Click(); };
  mnuFileSaveProject.Click = [this] { mnuFileSaveProject_Click(); };
  mnuFileSaveProjectAs.Click = [this] { mnuFileSaveProjectAs_Click(); };
  mnuFileLoadItems.Click = [this] { mnuFileLoadItems_Click(); };
  mnuFileLoadItemsAppend.Click = [this] { mnuFileLoadItemsAppend_Click(); };
  mnuFileSaveItemsAs.Click = [this] { mnuFileSaveItemsAs_Click(); };
  mnuFilePrintItems.Click = [this] { mnuFilePrintItems_Click(); };
  mnuFilePrintItemsToFile.Click = [this] { mnuFilePrintItemsToFile_Click(); };
  mnuFilePrintProjectToFile.Click = [this] { mnuFilePrintProjectToFile_Click(); };
  mnuViewRefresh.Click = [this] { mnuViewRefresh_Click(); };
  mnuSPRACHE.Click = [this] { mnuSPRACHE_Click(); };
  mnuHelpAboutOPCVindle.Click = [this] { mnuHelpAboutOPCVindle_Click(); };
  // The Help entries hidden above are still wired; their clicks run HelpCommands through these
  // handlers.
  mnuHelpChangeUser.Click = [this] { mnuHelpChangeUser_Click(); };
  mnuHelpChangeTraceLevel.Click = [this] { mnuHelpChangeTraceLevel_Click(); };

  // What a server is: its status, its information, its class registration.
  mnuServerProperties.Click = [this] { mnuServerProperties_Click(); };
  mnuHelpOPCServerInfo.Click = [this] { mnuHelpOPCServerInfo_Click(); };
  mnuHelpQueryRegistry.Click = [this] { mnuHelpQueryRegistry_Click(); };

  // Connection and group commands, and the toolbar.
  Timer3.Timer = [this] { Timer3_Timer(); };
  mnuServerConnect.Click = [this] { mnuServerConnect_Click(); };
  mnuServerDisconnect.Click = [this] { mnuServerDisconnect_Click(); };

  // Supervision of the connected server and the recovery after its loss.
  ServerWatchdog.Timer = [this] { ServerWatchdog_Timer(); };
  TimerMyMessageBox.Timer = [this] { TimerMyMessageBox_Timer(); };
  mnuGroupAddGroup.Click = [this] { mnuGroupAddGroup_Click(); };
  mnuGroupRemoveGroup.Click = [this] { mnuGroupRemoveGroup_Click(); };
  mnuGroupAddItem.Click = [this] { mnuGroupAddItem_Click(); };
  mnuGroupActivate.Click = [this] { mnuGroupActivate_Click(); };
  mnuGroupDeactivate.Click = [this] { mnuGroupDeactivate_Click(); };
  mnuGroupProperties.Click = [this] { mnuGroupProperties_Click(); };
  // Clicks on every toolbar button go through this one handler, which receives the clicked
  // ButtonRef.
  DadOdeToolbar.ButtonClick = [this](ui::ButtonRef Button) { DadOdeToolbar_ButtonClick(std::move(Button)); };

  // The grid's column options and the value generator's cycle.
  mnuViewOptions.Click = [this] { mnuViewOptions_Click(); };
  Timer1.Timer = [this] { Timer1_Timer(); };

  // Item and Format commands.
  mnuItemAddItem.Click = [this] { mnuItemAddItem_Click(); };
  mnuItemRemoveItem.Click = [this] { mnuItemRemoveItem_Click(); };
  mnuItemWriteValue.Click = [this] { mnuItemWriteValue_Click(); };
  mnuItemGenerateValue.Click = [this] { mnuItemGenerateValue_Click(); };
  mnuItemActivate.Click = [this] { mnuItemActivate_Click(); };
  mnuItemDeactivate.Click = [this] { mnuItemDeactivate_Click(); };
  mnuItemProperties.Click = [this] { mnuItemProperties_Click(); };
  mnuFormatOriginal.Click = [this] { mnuFormatOriginal_Click(); };
  mnuFormatHex.Click = [this] { mnuFormatHex_Click(); };
  mnuFormatBinaer.Click = [this] { mnuFormatBinaer_Click(); };

  // The item grid's mouse events and the refresh after an asynchronous write.
  DadOdeGrid.Click = [this](int nRow, int nCol) { DadOdeGrid_Click(nRow, nCol); };
  DadOdeGrid.RClick = [this](int nRow, int nCol) { DadOdeGrid_RClick(nRow, nCol); };
  DadOdeGrid.DblClick = [this](int nRow, int nCol) { DadOdeGrid_DblClick(nRow, nCol); };
  DadOdeGrid.RDblClick = [this](int nRow, int nCol) { DadOdeGrid_RDblClick(nRow, nCol); };
  DadOdeGrid.MouseMove = [this](int b, int s, float x, float y) { DadOdeGrid_MouseMove(b, s, x, y); };
  MyAsyncRefresh.Timer = [this] { MyAsyncRefresh_Timer(); };
}

// Defaulted; the lambdas wired above capture this and belong to member controls, so they are
// destroyed together with the form.
Form1::~Form1() = default;
