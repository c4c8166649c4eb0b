/*
 * Browses the network in a tree and lists a clicked node's children beside it. Picked servers
 * collect in a pick list, and OK turns each pick into a server record. The tree fills lazily.
 * RefreshTree enumerates providers, domains and computers through EnumNetResources. Each domain,
 * computer and server node gets one placeholder child, whose tag selects the work done when the
 * node is expanded or clicked: enumerating the domain, listing the computer's ProgIDs, or
 * connecting to the server. The flags busy_, activating_ and working_ turn handlers away while the
 * tree is rebuilt, the window activates, or a slow call runs. Server details from expansion are
 * kept by node path and shown when that leaf is clicked.
 */
#include "discovery/NetBrowser.h"

#include "core/Globals.h"
#include "core/WindowPlacement.h"
#include "discovery/API_Declarations.h"
#include "discovery/NetBrowserAbout.h"
#include "discovery/RemoteServerNodes.h"
#include "mainwindow/SharedState.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Splitter.h"

#include <cmath>

ui::FormRef<::NetBrowser> forms::NetBrowser{"NetBrowser"};

using lang::LanguageResources;

namespace {

// The prefixes read with these in Form_Load also serve as node keys and tags, so keys and tag
// checks follow the current language.
QString text(int32_t number) { return LanguageResources::Text(number); }
QString message(int32_t number) { return LanguageResources::MessageText(number); }

// The window's placement and both splitters.
WindowPlacement placement() { return WindowPlacement(u"NetBrowserSettings"); }

// Rounds to the nearest whole number; halves follow the current rounding mode, which is to even by
// default.
int32_t whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Image indexes of the tree's image list.
constexpr int ImgProvider = 1;
// Each index is the 1-based place of its icon in the addIcons call of the constructor, so the two
// lists must change together.
constexpr int ImgNetwork = 2;
constexpr int ImgComputerListed = 3;
constexpr int ImgRoot = 4;
constexpr int ImgDomainListed = 5;
constexpr int ImgServerAnswered = 6;
// Domain, computer and server nodes keep this image until their expansion sets the outcome.
constexpr int ImgPending = 7;
constexpr int ImgServerFailed = 8;
constexpr int ImgComputerFailed = 9;
constexpr int ImgFailed = 10;

// Passed as the buffer size on each WNetEnumResourceA call of EnumNetResources.
constexpr int EnumBufferSize = 650000;
// The longest name AnsiPtrToStr keeps.
constexpr int LongestEntryText = 256;

// A failed fetch of an enumeration batch is tried once more; then the container counts as done.
constexpr int FetchAttempts = 2;

// The splitters' drag.
constexpr int DragMargin = 500;            // closest distance of a dragged bar to either edge
constexpr int DragBarShorter = 20;         // taken from the grip's height for the dragged bar
constexpr int FirstBarWidthDivisor = 2;    // the first dragged bar is half its grip's width
constexpr int SecondBarWidthDivisor = 10;  // the second one a tenth of its grip's width

}  // namespace

// Puts the controls at design positions and wires their events; ResizeWindow and Form_Resize later
// move and size most of them.
NetBrowser::NetBrowser() : Form(QStringLiteral("NetBrowser")) {
  setCaption(QStringLiteral("mls_1602"));
  setBorderStyle(ui::vbSizable);
  setKeyPreview(true);
  Move(1000, 1000, 10000, 5000);

  mnuHelp.setCaption(QStringLiteral("mls_1600"));
  mnuAbout.setCaption(QStringLiteral("mls_1601"));

  picTitles.setBorderStyle(0);
  picTitles.setPicture(QStringLiteral(":/icons/network.png"));
  picTitles.Move(0, 0, ScaleWidth(), 315);  // ends where the lists begin
  lblTitle[0].Move(0, 0, 1905, 300);
  lblTitle[1].Move(2310, 0, 3165, 300);
  lblTitle[2].Move(5670, 0, 3165, 300);
  // With picTitles as container, the labels' positions are relative to the title strip.
  for (int i = 0; i <= 2; ++i) lblTitle[i].setContainer(&picTitles);

  TreeViewImageList.addIcons({"provider", "network", "computer-servers", "tree-root", "domain", "server-ok",
                              "computer-pending", "server-error", "computer-error", "error"});
  NetBrowserTreeView.Move(0, 315, 2010, 4110);
  NetBrowserTreeView.setImageList(&TreeViewImageList);
  // The selection stays visible while focus is in the list, where the pick buttons still read it.
  NetBrowserTreeView.setHideSelection(false);

  imgSplitter.Move(1995, 315, 225, 3795);
  imgSplitter.setMousePointer(ui::vbSizeWE);
  picSplitter.Move(1995, 1470, 120, 3900);
  picSplitter.setBackColor(0x808080);
  picSplitter.setBorderStyle(0);
  // This bar stays hidden outside a drag; its Left at the end of a drag becomes the first
  // splitter's position in layOutFromBars.
  picSplitter.setVisible(false);

  ServerListView.Move(2310, 315, 2220, 4005);
  ServerListView.setView(ui::lvwReport);
  ServerListView.setHideColumnHeaders(true);
  ServerListView.setHideSelection(false);
  ServerListView.setIcons(&TreeViewImageList);
  ServerListView.setSmallIcons(&TreeViewImageList);
  // This width is replaced by SizeControls2, which sets it 300 narrower than the list.
  ServerListView.ColumnHeaders().Add(0, {}, {}, 1920);
  // A manual drag starts only when ServerListView_MouseMove calls OLEDrag.
  ServerListView.setOLEDragMode(ui::vbOLEDragManual);

  imgSplitter2.Move(4830, 735, 540, 3795);
  imgSplitter2.setMousePointer(ui::vbSizeWE);
  picSplitter2.Move(4725, 1470, 120, 3795);
  picSplitter2.setBackColor(0x808080);
  picSplitter2.setBorderStyle(0);
  picSplitter2.setVisible(false);

  cmdRight.Move(5175, 1400, 435, 435);
  cmdRight.setCaption(QStringLiteral("--&>"));
  cmdLeft.Move(5175, 1935, 435, 435);
  cmdLeft.setCaption(QStringLiteral("&<--"));

  OPCListBox.Move(5670, 315, 2115, 3570);
  OPCListBox.setMultiSelect(ui::vbMultiSelectExtended);
  // With a manual drop mode, acceptance is decided by OPCListBox_OLEDragOver and
  // OPCListBox_OLEDragDrop.
  OPCListBox.setOLEDropMode(ui::vbOLEDropManual);

  cmdButtons[0].setCaption(QStringLiteral("mls_1500"));
  cmdButtons[0].setToolTipText(QStringLiteral("The selected items are added to the main program"));
  cmdButtons[1].setCaption(QStringLiteral("mls_1501"));
  cmdButtons[1].setToolTipText(QStringLiteral("Cancel your action"));
  cmdButtons[1].setCancel(true);
  cmdButtons[2].setCaption(QStringLiteral("mls_1504"));
  cmdButtons[2].setToolTipText(QStringLiteral("Browse the ZUD-Avazuzive with a selection"));
  for (int i = 0; i <= 2; ++i) {
    cmdButtons[i].setWidth(1170);
    cmdButtons[i].setHeight(435);
  }

  DadOdeStatusBar.setHeight(330);
  // The status text ("<node> browsed") has the whole bar, whatever the language.
  DadOdeStatusBar.Panels().Item(1)->setAutoSize(ui::sbrSpring);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Deactivate = [this] { Form_Deactivate(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Resize = [this] { Form_Resize(); };
  KeyDown = [this](int& KeyCode, int Shift) { Form_KeyDown(KeyCode, Shift); };
  mnuAbout.Click = [this] { mnuAbout_Click(); };
  // Each button's handler receives its index: 0 OK, 1 Cancel, 2 browse again.
  cmdButtons.wire([this](ui::CommandButton& c, int Index) { c.Click = [this, Index] { cmdButtons_Click(Index); }; });
  cmdRight.Click = [this] { cmdRight_Click(); };
  cmdLeft.Click = [this] { cmdLeft_Click(); };
  OPCListBox.KeyDown = [this](int& KeyCode, int Shift) { OPCListBox_KeyDown(KeyCode, Shift); };
  OPCListBox.OLEDragOver = [this](ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y,
                                  int State) { OPCListBox_OLEDragOver(Data, Effect, Button, Shift, X, Y, State); };
  OPCListBox.OLEDragDrop = [this](ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y) {
    OPCListBox_OLEDragDrop(Data, Effect, Button, Shift, X, Y);
  };
  NetBrowserTreeView.Expand = [this](ui::NodeRef Node) { NetBrowserTreeView_Expand(std::move(Node)); };
  NetBrowserTreeView.NodeClick = [this](ui::NodeRef Node) { NetBrowserTreeView_NodeClick(std::move(Node)); };
  ServerListView.DblClick = [this] { ServerListView_DblClick(); };
  ServerListView.GotFocus = [this] { ServerListView_GotFocus(); };
  ServerListView.LostFocus = [this] { ServerListView_LostFocus(); };
  ServerListView.MouseDown = [this](int B, int S, float X, float Y) { ServerListView_MouseDown(B, S, X, Y); };
  ServerListView.MouseMove = [this](int B, int S, float X, float Y) { ServerListView_MouseMove(B, S, X, Y); };
  ServerListView.OLEStartDrag = [this](ui::DataObject& Data, int& AllowedEffects) {
    ServerListView_OLEStartDrag(Data, AllowedEffects);
  };
  ServerListView.OLECompleteDrag = [this](int& Effect) { ServerListView_OLECompleteDrag(Effect); };
  imgSplitter.MouseDown = [this](int B, int S, float X, float Y) { imgSplitter_MouseDown(B, S, X, Y); };
  imgSplitter.MouseMove = [this](int B, int S, float X, float Y) { imgSplitter_MouseMove(B, S, X, Y); };
  imgSplitter.MouseUp = [this](int B, int S, float X, float Y) { imgSplitter_MouseUp(B, S, X, Y); };
  imgSplitter2.MouseDown = [this](int B, int S, float X, float Y) { imgSplitter2_MouseDown(B, S, X, Y); };
  imgSplitter2.MouseMove = [this](int B, int S, float X, float Y) { imgSplitter2_MouseMove(B, S, X, Y); };
  imgSplitter2.MouseUp = [this](int B, int S, float X, float Y) { imgSplitter2_MouseUp(B, S, X, Y); };
}

// ---- Window ------------------------------------------------------------------------------------

void NetBrowser::Form_Load() {
  languageHandle_ = LanguageResources::Forms().Add(*this, -1);
  // These texts become key prefixes and tags of tree nodes; serverPrefix_ in a first child's tag
  // is how the list recognises server rows.
  providerPrefix_ = text(4000);
  serverPrefix_ = text(4001);
  domainPrefix_ = text(4004);
  computerPrefix_ = text(4005);
  rootText_ = text(4007);
  networkText_ = text(4008);
  busy_ = false;
  // The clipboard format is registered by name, and the same name yields the same id each time.
  // Drag start and dropAccepted both use this id.
  NetBrowserClipboardFormat = static_cast<int16_t>(ui::RegisterClipboardFormatA(NetBrowserTags::ClipboardFormatName));
  ResizeWindow();
  Refresh();
}

void NetBrowser::Form_Activate() {
  // While this is set, Expand returns at once and a NodeClick only collapses its node and clears
  // the flag.
  activating_ = true;
  busy_ = false;
  ResizeWindow();
  Refresh();
  // The tree is built only when empty, so activating again keeps its expanded state; F5 or the
  // browse button rebuild it.
  if (NetBrowserTreeView.Nodes().Count() == 0) {
    RefreshTree();
    busy_ = false;
  }
  activating_ = false;
}

// OK and Cancel hide rather than unload, so the placement is also saved whenever the window loses
// activation.
void NetBrowser::Form_Deactivate() { SaveWindow(); }

void NetBrowser::Form_Unload(int&) {
  SaveWindow();
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void NetBrowser::Form_KeyDown(int& KeyCode, int Shift) {
  // F5 without modifiers rebuilds the tree, except while a network or OPC call runs.
  if (KeyCode == ui::vbKeyF5 && Shift == 0 && !working_) RefreshTree();
}

void NetBrowser::cmdButtons_Click(int Index) {
  // Every button does nothing while working_ marks a slow call in progress.
  if (working_) return;
  switch (Index) {
    case 0:
      addPicks();
      break;
    case 1:
      MousePointerHourglass();
      // Cancel drops all picks but keeps the tree for the next opening.
      OPCListBox.Clear();
      MousePointerDefault();
      Hide();
      break;
    case 2:
      MousePointerHourglass();
      busy_ = true;
      RefreshTree();
      busy_ = false;
      MousePointerDefault();
      break;
    default:
      break;
  }
}

void NetBrowser::mnuAbout_Click() { forms::NetBrowserAbout->Show(ui::vbModal); }

// OK: every picked server becomes a server record and, under the remote-servers node of the main
// tree, a server node below its computer's node. A server known already is named and skipped.
void NetBrowser::addPicks() {
  rt::Procedure proc;
  // With resumeNext, an error inside one pick's step is passed over and the loop goes on with the
  // next pick.
  proc.resumeNext();
  proc.run([&] {
    MousePointerHourglass();
    if (OPCListBox.ListCount() > 0) {
      for (int i = 0; i < OPCListBox.ListCount(); ++i) {
        const QString entry = OPCListBox.List(i);
        proc.step([&] {
          const RemoteServerNodes::Added added = RemoteServerNodes::addServerRecord(entry);
          if (added == RemoteServerNodes::Added::Known)
            ui::MsgBox(message(50) + QStringLiteral(" ") + entry + QStringLiteral(" ") + message(1234),
                       ui::vbInformation);
          // Only a New record adds nodes; any other outcome adds neither a message nor nodes.
          if (added == RemoteServerNodes::Added::New) RemoteServerNodes::addServerNodes();
        });
      }
      // The picks are cleared after recording, so the next opening starts with an empty pick list.
      OPCListBox.Clear();
    }
    MousePointerDefault();
    Hide();
  });
}

// ---- Pick list ---------------------------------------------------------------------------------

bool NetBrowser::listShowsServers() const {
  // An empty list never counts as showing servers.
  if (ServerListView.ListItems().Count() == 0) return false;
  const ui::NodeRef selected = NetBrowserTreeView.SelectedItem();
  const ui::NodeRef first = selected ? selected->Child() : nullptr;
  // Server nodes carry keys made of serverPrefix_ and a counter, such as serverPrefix_ + "3". A
  // first child with such a tag means the list rows are servers.
  return first && first->Tag().contains(serverPrefix_, Qt::CaseInsensitive);
}

// Selected rows are ghosted while being moved; unghostRows restores them. The returned indexes are
// the rows' own Index values, as ListItems().Item expects.
std::vector<int> NetBrowser::collectSelectedRows() {
  std::vector<int> rows;
  for (const ui::ListItemRef& item : ServerListView.items())
    if (item->Selected()) {
      rows.push_back(item->Index());
      item->setGhosted(true);
    }
  return rows;
}

void NetBrowser::unghostRows() {
  for (const ui::ListItemRef& item : ServerListView.items())
    if (item->Selected()) item->setGhosted(false);
}

void NetBrowser::cmdRight_Click() {
  if (working_ || !listShowsServers()) return;
  const std::vector<int> rows = collectSelectedRows();
  // listShowsServers has already required a selected node, so SelectedItem is set here.
  const QString computer = NetBrowserTreeView.SelectedItem()->Text();
  for (int row : rows) {
    // A computer node "\\PC1" and row "Vendor.OPC.1" make "\\PC1\Vendor.OPC.1".
    const QString entry = computer + QStringLiteral("\\") + ServerListView.ListItems().Item(row)->Text();
    bool known = false;
    // The duplicate test is an exact, case-sensitive comparison against every pick.
    for (int i = 0; i < OPCListBox.ListCount() && !known; ++i) known = OPCListBox.List(i) == entry;
    if (!known) OPCListBox.AddItem(entry);
  }
  unghostRows();
}

void NetBrowser::removeSelectedPicks() {
  // Going from the end means a removal never shifts an item that has yet to be checked.
  for (int i = OPCListBox.ListCount() - 1; i >= 0; --i)
    if (OPCListBox.Selected(i)) OPCListBox.RemoveItem(i);
}

void NetBrowser::cmdLeft_Click() { removeSelectedPicks(); }

void NetBrowser::OPCListBox_KeyDown(int& KeyCode, int Shift) {
  if (KeyCode == ui::vbKeyDelete && Shift == 0) removeSelectedPicks();
}

// ---- Drag from the list into the pick list ------------------------------------------------------

void NetBrowser::ServerListView_GotFocus() {
  if (ServerListView.ListItems().Count() == 0) return;
  const ui::NodeRef selected = NetBrowserTreeView.SelectedItem();
  if (!selected || !selected->Child()) return;
  // Several rows can be selected only while the list shows servers; other rows are single-select.
  ServerListView.setMultiSelect(selected->Child()->Tag().contains(serverPrefix_, Qt::CaseInsensitive));
}

void NetBrowser::ServerListView_LostFocus() { ServerListView.setMultiSelect(false); }

// The decision whether a drag may start is taken at mouse-down, so rows that are not servers can
// never be dragged.
void NetBrowser::ServerListView_MouseDown(int, int, float, float) { ListViewItemSelected = listShowsServers(); }

void NetBrowser::ServerListView_MouseMove(int Button, int, float, float) {
  // A drag starts only with the left button held after a mouse-down on server rows, and it shows
  // the selected tree node's image.
  if ((Button & ui::vbLeftButton) && ListViewItemSelected) {
    if (const ui::NodeRef selected = NetBrowserTreeView.SelectedItem()) {
      ServerListView.setDragIcon(selected->CreateDragImage());
      ServerListView.OLEDrag();
    }
  } else if (ServerListView.DragIcon() != 0) {
    ServerListView.setDragIcon(0);
  }
}

void NetBrowser::ServerListView_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects) {
  // The effects are set before the check, and the data is emptied, so a refused start carries no
  // payload.
  AllowedEffects = ui::vbDropEffectCopy | ui::vbDropEffectMove;
  Data.Clear();
  draggedRows_.clear();
  if (!ListViewItemSelected) return;
  ListViewItemSelected = false;
  // The rows are kept here for the drop, since the data object carries only the pick list's
  // handle.
  draggedRows_ = collectSelectedRows();
  // The pick list's window handle, one decimal digit a byte, most significant first.
  std::vector<rt::Variant> digits;
  for (const QChar c : QString::number(OPCListBox.hWnd())) digits.emplace_back(static_cast<uint8_t>(c.digitValue()));
  // A handle of 1234 becomes the bytes 1, 2, 3, 4 in a 0-based byte array under the registered
  // format.
  Data.SetData(rt::Variant(rt::SafeArray::vector(rt::VT_UI1, 0, std::move(digits))), NetBrowserClipboardFormat);
}

void NetBrowser::ServerListView_OLECompleteDrag(int&) {
  ListViewItemSelected = false;
  unghostRows();
  draggedRows_.clear();
}

bool NetBrowser::dropAccepted(ui::DataObject& Data) {
  // Data without the registered format is refused before it is read.
  if (!Data.GetFormat(NetBrowserClipboardFormat)) return false;
  const rt::Variant payload = Data.GetData(NetBrowserClipboardFormat);
  if (!payload.isArray()) return false;
  QString number;
  const rt::SafeArray& bytes = payload.array();
  // Joins the digits back into one string: bytes 1, 2, 3, 4 give "1234".
  for (int32_t i = bytes.lbound(); i <= bytes.ubound(); ++i) number += bytes.at(i).toString();
  // Only a drag carrying this pick list's own handle is accepted, so drags from any other window
  // are refused.
  return !number.isEmpty() && number == QString::number(OPCListBox.hWnd());
}

void NetBrowser::OPCListBox_OLEDragOver(ui::DataObject& Data, int& Effect, int, int, float, float, int) {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    // None is set before the check, so an error inside the check leaves the drop refused.
    Effect = ui::vbDropEffectNone;
    proc.step([&] {
      if (dropAccepted(Data)) Effect = ui::vbDropEffectCopy;
    });
  });
}

// A drop adds every dragged row, also one that the pick list holds already.
void NetBrowser::OPCListBox_OLEDragDrop(ui::DataObject& Data, int&, int, int, float, float) {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    // Refused data, or a drop while a slow call runs, adds nothing.
    if (!proc.cond([&] { return dropAccepted(Data); }) || working_) return;
    const ui::NodeRef selected = NetBrowserTreeView.SelectedItem();
    if (!selected) return;
    for (int row : draggedRows_) {
      proc.step([&] {
        // The computer part comes from the tree node selected at drop time; the rows come from
        // draggedRows_ kept at drag start.
        const QString entry = selected->Text() + QStringLiteral("\\") + ServerListView.ListItems().Item(row)->Text();
        if (!entry.isEmpty()) OPCListBox.AddItem(entry);
      });
    }
  });
}

// ---- Layout ------------------------------------------------------------------------------------

void NetBrowser::Form_Resize() {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    // Nothing is laid out while the window is minimized.
    if (WindowState() == ui::vbMinimized) return;
    proc.step([&] {
      // The window never shrinks below 10000 by 5000 here.
      if (Width() < 10000) setWidth(10000);
    });
    proc.step([&] {
      if (Height() < 5000) setHeight(5000);
    });
    proc.step([&] { picTitles.setWidth(ScaleWidth()); });
    proc.step([&] { DadOdeStatusBar.Move(0, ScaleHeight() - DadOdeStatusBar.Height(), ScaleWidth()); });
    // The splitter's position is passed by reference because SizeControls may clamp it.
    int32_t x = whole(imgSplitter.Left());
    // Each layout part is its own step, so an error in one does not stop the later ones.
    proc.step([&] { SizeControls(x); });
    int32_t x2 = whole(imgSplitter2.Left());
    // This must follow SizeControls. That call gives the list the whole width right of the tree,
    // and this one narrows it to the second splitter.
    proc.step([&] { SizeControls2(x2); });
  });
}

void NetBrowser::SizeControls(int32_t& X) {
  // The tree is at least 2500 wide and ends at least 2500 before the second splitter. With that
  // splitter at 6000, 4000 becomes 3500 and 1000 becomes 2500.
  if (X < 2500) X = 2500;
  if (imgSplitter2.Left() - 2500 < X) X = imgSplitter2.Left() - 2500;
  NetBrowserTreeView.setWidth(X);
  imgSplitter.setLeft(X);
  picSplitter.setLeft(X);
  ServerListView.setLeft(X + 40);
  ServerListView.setWidth(Width() - (NetBrowserTreeView.Width() + 140));
  lblTitle[0].setWidth(NetBrowserTreeView.Width());
  ServerListView.setTop(NetBrowserTreeView.Top());
  // The tree fills the height between the title strip and the status bar.
  NetBrowserTreeView.setHeight(ScaleHeight() - (picTitles.ScaleHeight() + picTitles.Top() + DadOdeStatusBar.Height()));
  ServerListView.setHeight(NetBrowserTreeView.Height());
  imgSplitter.setTop(NetBrowserTreeView.Top());
  imgSplitter.setHeight(NetBrowserTreeView.Height());
}

void NetBrowser::SizeControls2(int32_t& X) {
  // There are three limits: at least 5000, at least 2500 right of the first splitter, and at most
  // 3300 from the right edge. The width limit is applied last, so it wins. With width 10000, 9000
  // becomes 6700 and 4000 becomes 5000.
  if (X < 5000) X = 5000;
  if (imgSplitter.Left() + 2500 > X) X = imgSplitter.Left() + 2500;
  if (Width() - 3300 < X) X = Width() - 3300;
  imgSplitter2.setLeft(X);
  picSplitter2.setLeft(X);
  ServerListView.setWidth(X - ServerListView.Left());
  ServerListView.ColumnHeaders().Item(1)->setWidth(ServerListView.Width() - 300);
  // The gap of 500 right of the splitter leaves room for the arrow buttons.
  OPCListBox.setLeft(X + 500);
  OPCListBox.setWidth(Width() - (OPCListBox.Left() + 140));
  OPCListBox.setTop(NetBrowserTreeView.Top());
  // Room is left under the pick list for the row of buttons.
  OPCListBox.setHeight(NetBrowserTreeView.Height() - cmdButtons[0].Height() - 100);
  lblTitle[1].setLeft(ServerListView.Left());
  lblTitle[1].setWidth(ServerListView.Width());
  lblTitle[2].setLeft(OPCListBox.Left());
  lblTitle[2].setWidth(OPCListBox.Width());
  cmdButtons[0].setTop(OPCListBox.Top() + OPCListBox.Height() + 50);
  cmdButtons[1].setTop(cmdButtons[0].Top());
  cmdButtons[2].setTop(cmdButtons[0].Top());
  // The buttons are placed from the right edge leftward, 50 apart: Cancel, then OK, then Browse.
  cmdButtons[1].setLeft(Width() - cmdButtons[1].Width() - 140);
  cmdButtons[0].setLeft(cmdButtons[1].Left() - cmdButtons[0].Width() - 50);
  cmdButtons[2].setLeft(cmdButtons[0].Left() - cmdButtons[2].Width() - 50);
  // The right arrow sits 500 above the pick list's middle, and the left arrow 100 below it.
  cmdRight.setTop(OPCListBox.Top() + whole(OPCListBox.Height()) / 2 - 500);
  cmdRight.setLeft(picSplitter2.Left() + 40);
  cmdLeft.setTop(cmdRight.Top() + cmdRight.Height() + 100);
  cmdLeft.setLeft(picSplitter2.Left() + 40);
  imgSplitter2.setTop(OPCListBox.Top());
  imgSplitter2.setHeight(ServerListView.Height());
}

void NetBrowser::ResizeWindow() {
  // The defaults are used when no placement has been saved.
  placement().restore(*this,
                      {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("7500"), QStringLiteral("5000")});
  lblTitle[0].setCaption(QStringLiteral(" ") + text(1356) + QStringLiteral(" "));
  lblTitle[1].setCaption(QStringLiteral(" ") + text(706) + QStringLiteral(" "));
  lblTitle[2].setCaption(QStringLiteral(" ") + text(1357) + QStringLiteral(" "));
  imgSplitter.setLeft(placement().splitterPosition(WindowPlacement::SliderPosition, QStringLiteral("2500"), *this));
  // A default of 4000 is raised to 5000 by SizeControls2.
  imgSplitter2.setLeft(placement().splitterPosition(WindowPlacement::SliderPosition2, QStringLiteral("4000"), *this));

  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    // The same layout as Form_Resize, but with the smaller minimum of 7500 by 4000.
    if (WindowState() == ui::vbMinimized) return;
    proc.step([&] {
      if (Width() < 7500) setWidth(7500);
    });
    proc.step([&] {
      if (Height() < 4000) setHeight(4000);
    });
    int32_t x = whole(imgSplitter.Left());
    proc.step([&] { SizeControls(x); });
    int32_t x2 = whole(imgSplitter2.Left());
    proc.step([&] { SizeControls2(x2); });
  });
}

void NetBrowser::SaveWindow() {
  // Only a normal window's placement is kept, so a maximized or minimized size is never saved.
  if (WindowState() != ui::vbNormal) return;
  placement().store(*this);
  placement().setLength(WindowPlacement::SliderPosition, imgSplitter.Left());
  placement().setLength(WindowPlacement::SliderPosition2, imgSplitter2.Left());
}

void NetBrowser::imgSplitter_MouseDown(int, int, float, float) {
  // The divisors and shortening decide the size of the dragged bar taken from the grip.
  ui::beginSplitterDrag(imgSplitter, picSplitter, SplitterMoving, {FirstBarWidthDivisor, DragBarShorter});
}

void NetBrowser::imgSplitter2_MouseDown(int, int, float, float) {
  ui::beginSplitterDrag(imgSplitter2, picSplitter2, Splitter2Moving, {SecondBarWidthDivisor, DragBarShorter});
}

void NetBrowser::imgSplitter_MouseMove(int, int, float X, float) {
  // DragMargin keeps the dragged bar at least 500 from either edge of the window.
  ui::dragSplitter(imgSplitter, picSplitter, SplitterMoving, X, Width(), DragMargin);
}

void NetBrowser::imgSplitter2_MouseMove(int, int, float X, float) {
  ui::dragSplitter(imgSplitter2, picSplitter2, Splitter2Moving, X, Width(), DragMargin);
}

void NetBrowser::imgSplitter_MouseUp(int, int, float, float) {
  ui::endSplitterDrag(picSplitter, SplitterMoving, [this] { layOutFromBars(); });
}

void NetBrowser::imgSplitter2_MouseUp(int, int, float, float) {
  ui::endSplitterDrag(picSplitter2, Splitter2Moving, [this] { layOutFromBars(); });
}

// Both layout procedures from the bars' positions, as the end of a drag of either splitter asks.
void NetBrowser::layOutFromBars() {
  // The bars' positions are read here, not the grips', because only the bars moved during the
  // drag.
  int32_t x = whole(picSplitter.Left());
  SizeControls(x);
  int32_t x2 = whole(picSplitter2.Left());
  SizeControls2(x2);
}

void NetBrowser::MousePointerHourglass() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{this, &NetBrowserTreeView, &ServerListView, &OPCListBox})
    c->setMousePointer(ui::vbHourglass);
}

void NetBrowser::MousePointerDefault() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{this, &NetBrowserTreeView, &ServerListView, &OPCListBox})
    c->setMousePointer(ui::vbDefault);
}

// ---- Enumeration -------------------------------------------------------------------------------

CNetWksta& NetBrowser::wksta() {
  // Created on first use, which reads the workstation facts once; RefreshTree then calls Refresh.
  if (!wksta_) wksta_ = std::make_unique<CNetWksta>();
  return *wksta_;
}

QString NetBrowser::AnsiPtrToStr(const QString* text) {
  // No text gives an empty string.
  if (!text) return {};
  // A bounded copy: a longer text is cut to the buffer's 256 characters.
  QString buffer = text->left(LongestEntryText);
  // The text is cut at the first NUL, so "PC1", NUL, "xyz" gives "PC1".
  const auto nul = buffer.indexOf(QChar(0));
  return nul >= 0 ? buffer.left(nul) : buffer;
}

ui::NodeRef NetBrowser::markableSelectedNode() const {
  ui::NodeRef selected = NetBrowserTreeView.SelectedItem();
  // The root is never returned, so failure and listing images never land on it.
  return selected && selected->Tag() != rootText_ ? selected : nullptr;
}

void NetBrowser::setStatusText(const ui::NodeRef& node) {
  // The status shows the node's text followed by language text 1316.
  DadOdeStatusBar.Panels().Item(1)->setText(node->Text() + QStringLiteral(" ") + text(1316));
}

void NetBrowser::RefreshTree() {
  // Expand returns while busy_ is set, so rebuilding and selecting nodes starts no expansion.
  busy_ = true;
  MousePointerHourglass();
  ServerListView.ListItems().Clear();
  ServerListView.Refresh();
  NetBrowserTreeView.Nodes().Clear();
  NetBrowserTreeView.Refresh();

  // The root's key, text and tag are all rootText_; markableSelectedNode compares the tag to it.
  LastAddedNode = NetBrowserTreeView.Nodes().Add({}, ui::tvwNext, rootText_, rootText_, ImgRoot, ImgRoot);
  LastAddedNode->setTag(rootText_);
  const ui::NodeRef root = LastAddedNode;
  NetBrowserTreeView.setSelectedItem(root);
  // Computers of the workstation's own domain go directly under the root.
  int rootIndex = root->Index();
  setStatusText(root);
  // Refreshed before use, so Domain, LogonDomain and UserName are current for this build.
  wksta().Refresh();

  LastAddedNode =
      NetBrowserTreeView.Nodes().Add(root, ui::tvwChild, networkText_, networkText_, ImgNetwork, ImgNetwork);
  // Keyed networkText_, this node is the parent that each provider is added under.
  LastAddedNode->setTag(providerPrefix_);
  LastAddedNode.reset();

  net::NETRESOURCEA networkRoot;
  networkRoot.dwScope = net::RESOURCE_GLOBALNET;
  networkRoot.dwUsage = net::RESOURCEUSAGE_CONTAINER;
  // ParentIndex is shared by reference through the whole recursion, so a computer lands under the
  // container whose index was set last.
  int parentIndex = 0;
  // The own domain is enumerated only when the whole-network enumeration opened successfully.
  if (EnumNetResources(networkRoot, parentIndex) == net::NO_ERROR) {
    net::NETRESOURCEA ownDomain;
    ownDomain.dwScope = net::RESOURCE_GLOBALNET;
    ownDomain.dwType = net::RESOURCETYPE_ANY;
    ownDomain.dwDisplayType = net::RESOURCEDISPLAYTYPE_SERVER;
    ownDomain.dwUsage = net::RESOURCEUSAGE_CONTAINER;
    ownDomain.lpRemoteName = wksta().Domain();
    EnumNetResources(ownDomain, rootIndex);
  }
  LastAddedNode.reset();
  MousePointerDefault();
  busy_ = false;
}

net::DWORD NetBrowser::EnumNetResources(net::NETRESOURCEA& NetResource, int& ParentIndex) {
  // Gives the selected node, unless it is the root, the failure image.
  const auto markSelected = [this] {
    if (const ui::NodeRef node = markableSelectedNode()) {
      node->setImage(ImgFailed);
      node->setSelectedImage(ImgFailed);
    }
  };

  net::HANDLE hEnum = 0;
  const net::DWORD opened =
      net::WNetOpenEnumA(net::RESOURCE_GLOBALNET, net::RESOURCETYPE_ANY, net::RESOURCEUSAGE_ALL, &NetResource, &hEnum);
  // Extended and no-network errors are reported to the user; other open errors only mark the node.
  // The open error is returned.
  if (opened != net::NO_ERROR) {
    net::WNetCloseEnum(hEnum);
    if (opened == net::ERROR_EXTENDED_ERROR) {
      ui::MsgBox(API_Declarations::GetNetworkErrorText(), ui::vbOKOnly);
    } else if (opened == net::ERROR_NO_NETWORK) {
      ui::MsgBox(message(1268), ui::vbOKOnly, message(1260) + QStringLiteral(" ") + QString::number(opened));
    }
    markSelected();
    return opened;
  }

  std::vector<net::NETRESOURCEA> buffer;
  int failedFetches = 0;
  for (;;) {
    // All ones asks for as many entries as fit. Size is reset on each pass because the call may
    // change it.
    net::DWORD count = 0xFFFFFFFF;
    net::DWORD size = EnumBufferSize;
    const net::DWORD fetched = net::WNetEnumResourceA(hEnum, &count, &buffer, &size);
    // The end of the entries, or a resource that cannot be listed, ends this container normally.
    if (fetched == net::ERROR_NO_MORE_ITEMS || fetched == net::ERROR_REM_NOT_LIST) break;
    if (fetched != net::NO_ERROR) {
      markSelected();
      if (++failedFetches >= FetchAttempts) break;  // the container ends as if it had no more entries
      continue;
    }
    // A successful batch resets the count, so only two failures in a row give up.
    failedFetches = 0;
    for (const net::NETRESOURCEA& entry : buffer) {
      net::NETRESOURCEA scratch = entry;
      // These are members, and a recursive call overwrites them. So nodeText and scratch take
      // everything they need before any recursion.
      localName_ = AnsiPtrToStr(&entry.lpLocalName);
      remoteName_ = AnsiPtrToStr(&entry.lpRemoteName);
      comment_ = AnsiPtrToStr(&entry.lpComment);
      provider_ = AnsiPtrToStr(&entry.lpProvider);
      // The copy of the entry has its names replaced by the bounded copies and serves as the
      // container for the recursive calls.
      scratch.lpLocalName = localName_;
      scratch.lpRemoteName = remoteName_;
      scratch.lpComment = comment_;
      scratch.lpProvider = provider_;
      // The local name is usually empty, so the text is mostly the remote name.
      const QString nodeText = localName_ + remoteName_;
      ui::NodeCollection& nodes = NetBrowserTreeView.Nodes();
      switch (entry.dwDisplayType) {
        case net::RESOURCEDISPLAYTYPE_NETWORK: {
          ++providerCounter_;
          // Counters only grow here and are never reset, so a key such as providerPrefix_ + "4"
          // stays unique across rebuilds.
          const QString key = providerPrefix_ + QString::number(providerCounter_);
          LastAddedNode = nodes.Add(networkText_, ui::tvwChild, key, nodeText, ImgProvider, ImgProvider);
          LastAddedNode->setTag(key);
          ParentIndex = LastAddedNode->Index();
          EnumNetResources(scratch, ParentIndex);
          break;
        }
        case net::RESOURCEDISPLAYTYPE_DOMAIN: {
          // A domain whose remote name starts with a space is left out.
          if (remoteName_.startsWith(u' ')) break;
          ++domainCounter_;
          const QString key = domainPrefix_ + QString::number(domainCounter_);
          // A domain goes under the provider added last, found by that provider's key.
          LastAddedNode = nodes.Add(providerPrefix_ + QString::number(providerCounter_), ui::tvwChild, key, nodeText,
                                    ImgPending, ImgPending);
          LastAddedNode->setTag(key);
          ++DomainDummyCounter;
          // The placeholder child makes the domain expandable, and its tag tells Expand to
          // enumerate the domain later instead of now.
          LastAddedNode =
              nodes.Add(key, ui::tvwChild, NetBrowserTags::DomainDummy + QString::number(DomainDummyCounter),
                        NetBrowserTags::DomainDummy);
          LastAddedNode->setTag(NetBrowserTags::DomainDummy);
          break;
        }
        case net::RESOURCEDISPLAYTYPE_SERVER: {
          ++computerCounter_;
          const QString key = computerPrefix_ + QString::number(computerCounter_);
          // A computer goes under ParentIndex: the provider or container added last, the root for
          // the own domain, or the domain being expanded.
          LastAddedNode = nodes.Add(ParentIndex, ui::tvwChild, key, nodeText, ImgPending, ImgPending);
          LastAddedNode->setTag(key);
          ++ComputerDummyCounter;
          LastAddedNode =
              nodes.Add(key, ui::tvwChild, NetBrowserTags::ComputerDummy + QString::number(ComputerDummyCounter),
                        NetBrowserTags::ComputerDummy);
          LastAddedNode->setTag(NetBrowserTags::ComputerDummy);
          // The selected node (e.g. a domain being expanded) is marked as having listed computers.
          if (const ui::NodeRef node = markableSelectedNode()) {
            node->setImage(ImgDomainListed);
            node->setSelectedImage(ImgDomainListed);
          }
          break;
        }
        case net::RESOURCEDISPLAYTYPE_GENERIC:
        case net::RESOURCEDISPLAYTYPE_ROOT:
          // Generic and root containers become top-level nodes, tagged with their display type as
          // a number, and are enumerated at once.
          LastAddedNode = nodes.Add({}, ui::tvwNext, nodeText, nodeText);
          LastAddedNode->setTag(QString::number(entry.dwDisplayType));
          ParentIndex = LastAddedNode->Index();
          EnumNetResources(scratch, ParentIndex);
          break;
        case net::RESOURCEDISPLAYTYPE_TREE:
          break;
        default:
          // Any other type with a remote name is added at the top level and enumerated, while
          // ParentIndex keeps its last value.
          if (!remoteName_.isEmpty()) {
            LastAddedNode = nodes.Add({}, ui::tvwNext, nodeText, nodeText);
            LastAddedNode->setTag(QString::number(entry.dwDisplayType));
            EnumNetResources(scratch, ParentIndex);
          }
          break;
      }
    }
  }
  net::WNetCloseEnum(hEnum);
  // Failed fetches still return NO_ERROR; only a failed open returns its error code.
  return net::NO_ERROR;
}

// ---- Expansion and clicks ------------------------------------------------------------------------

void NetBrowser::pause(int ms) { rt::EventLoop::instance().waitMs(ms); }

void NetBrowser::NetBrowserTreeView_Expand(ui::NodeRef Node) {
  // Expansions are ignored during a rebuild, activation or slow call, and for nodes without
  // children.
  if (busy_ || activating_ || working_ || !Node || Node->Children() == 0) return;
  const QString first = Node->Child()->Tag();
  // Opened by the user, the node shows what replaced its placeholder (removing the placeholder,
  // its only child, closed it).
  const bool opening = Node->Expanded();
  if (first == NetBrowserTags::DomainDummy) {
    expandDomain(Node);
  } else if (first == NetBrowserTags::ComputerDummy) {
    expandComputer(Node);
  } else if (first == NetBrowserTags::ServerDummy) {
    expandServer(Node);
  } else {
    // A node whose first child is real is only selected, because its children are already loaded.
    NetBrowserTreeView.setSelectedItem(Node);
    return;
  }
  // The node is reopened only if it had been open and now has real children.
  if (opening && !Node->removed() && !Node->Expanded() && Node->Children() > 0 &&
      Node->Child()->Tag() != NetBrowserTags::ComputerDummy)
    Node->setExpanded(true);
}

void NetBrowser::expandDomain(const ui::NodeRef& node) {
  // The placeholder goes first, so a second expansion finds none and never enumerates again.
  NetBrowserTreeView.Nodes().Remove(node->Child());
  int index = node->Index();
  MousePointerHourglass();
  NetBrowserTreeView.setSelectedItem(node);
  setStatusText(node);

  net::NETRESOURCEA domain;
  domain.dwScope = net::RESOURCE_GLOBALNET;
  domain.dwType = net::RESOURCETYPE_ANY;
  domain.dwDisplayType = net::RESOURCEDISPLAYTYPE_SERVER;
  domain.dwUsage = net::RESOURCEUSAGE_CONTAINER;
  // Leading spaces are removed from the node text before it is used as the remote name.
  QString name = node->Text();
  while (name.startsWith(u' ')) name.remove(0, 1);
  domain.lpRemoteName = name;

  // working_ turns away buttons, clicks, expansions and F5 during the wait.
  working_ = true;
  pause(1000);  // the network's pause before a domain answers; the window stays responsive
  working_ = false;
  // The node may have been removed during the wait; then there is nothing to fill.
  if (node->removed()) return;
  // The index is read again, because other nodes may have changed during the wait.
  index = node->Index();
  EnumNetResources(domain, index);
  LastAddedNode.reset();
  MousePointerDefault();
  NetBrowserTreeView.setSelectedItem(node);
}

void NetBrowser::expandComputer(const ui::NodeRef& node) {
  NetBrowserTreeView.Nodes().Remove(node->Child());
  const QString computerText = node->Text();
  MousePointerHourglass();
  NetBrowserTreeView.setSelectedItem(node);
  setStatusText(node);
  auto server = std::make_shared<opc::OPCServer>();
  // The two leading characters are dropped, the backslashes of a name like "\\PC1", leaving "PC1".
  const QString computer = computerText.mid(2);
  const auto setImages = [&](int image) {
    node->setImage(image);
    node->setSelectedImage(image);
  };

  working_ = true;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    opc::Array<QString> progIds;
    // If the first listing fails, the code logs on to the computer as the user's logon domain and
    // user name, then tries once more.
    bool listed = proc.step([&] { progIds = server->GetOPCServers(computer); });
    if (!listed) {
      proc.clearErr();
      const int32_t rc = API_Declarations::AddNetConnection(
          wksta().LogonDomain() + QStringLiteral("\\") + wksta().UserName(), computerText);
      // A cancelled logon returns the node to pending and closes it; any other logon failure marks
      // the computer failed.
      if (rc == net::ERROR_CANCELLED) {
        setImages(ImgPending);
        node->setExpanded(false);
        return;
      }
      if (rc != 0) {
        setImages(ImgComputerFailed);
        return;
      }
      listed = proc.step([&] { progIds = server->GetOPCServers(computer); });
      if (!listed) {
        setImages(ImgComputerFailed);
        return;
      }
    }
    for (const QString& progId : progIds) {
      proc.step([&] {
        ++serverCounter_;
        // Each ProgID becomes a server node with its own placeholder, so connecting to it waits
        // until that server is expanded.
        const QString key = serverPrefix_ + QString::number(serverCounter_);
        LastAddedNode = NetBrowserTreeView.Nodes().Add(node, ui::tvwChild, key, progId, ImgPending, ImgPending);
        LastAddedNode->setTag(key);
        ++OPCServerDummyCounter;
        LastAddedNode = NetBrowserTreeView.Nodes().Add(
            key, ui::tvwChild, NetBrowserTags::ServerDummy + QString::number(OPCServerDummyCounter),
            NetBrowserTags::ServerDummy);
        LastAddedNode->setTag(NetBrowserTags::ServerDummy);
      });
    }
    LastAddedNode.reset();
    // The computer counts as listed even when it reports no ProgIDs.
    setImages(ImgComputerListed);
    proc.step([&] { NetBrowserTreeView.setSelectedItem(node); });
  });
  working_ = false;
  MousePointerDefault();
}

void NetBrowser::storeDetails(const ui::NodeRef& node, const QStringList& lines) {
  // try_emplace keeps the first details stored for a path; later details for the same path are
  // dropped.
  NetBrowserCollectionLeafArray.try_emplace(node->FullPath(), lines);
}

void NetBrowser::expandServer(const ui::NodeRef& node) {
  NetBrowserTreeView.Nodes().Remove(node->Child());
  MousePointerHourglass();
  NetBrowserTreeView.setSelectedItem(node);
  setStatusText(node);
  auto server = std::make_shared<opc::OPCServer>();
  // The parent computer's text gives the machine name; the node's own text is the ProgID.
  const QString computerText = node->Parent() ? node->Parent()->Text() : QString();
  const auto setImages = [&](int image) {
    node->setImage(image);
    node->setSelectedImage(image);
  };

  working_ = true;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    if (!proc.step([&] { server->Connect(node->Text(), computerText.mid(2)); })) {
      const rt::ErrObject error = proc.err();
      // The error number is shown in hex after "&H"; a Number of -1 gives "&HFFFFFFFF".
      storeDetails(node, {text(1485) + QStringLiteral(": &H") +
                              QString::number(static_cast<uint32_t>(error.Number), 16).toUpper(),
                          text(1486) + QStringLiteral(" ") + error.Description});
      proc.clearErr();
      // One logon (the current credentials, then the user's once); the connection is not tried
      // again now, but the next opening of the tree finds the computer logged on to.
      const int32_t rc = API_Declarations::AddNetConnection(
          wksta().LogonDomain() + QStringLiteral("\\") + wksta().UserName(), computerText);
      // A cancelled logon leaves a computer's placeholder under the node selected: this server
      // node, which is no computer, so it goes again.
      if (rc == net::ERROR_CANCELLED && LastAddedNode && LastAddedNode->Parent() == node)
        proc.step([&] { NetBrowserTreeView.Nodes().Remove(LastAddedNode); });
      LastAddedNode.reset();
      setImages(ImgServerFailed);
      return;
    }
    QString vendor;
    QStringList lines;
    // When the vendor text fails, both detail lines report that error instead.
    if (!proc.step([&] { vendor = server->VendorInfo(); })) {
      lines = {text(1489), text(1490) + QStringLiteral(" ") + proc.err().Description};
    } else {
      int16_t major = 0, minor = 0;
      proc.step([&] { major = server->MajorVersion(); });
      proc.step([&] { minor = server->MinorVersion(); });
      // The second line pairs language text 303 with "major.minor", such as "2.1".
      lines = {text(1491) + QStringLiteral(" ") + vendor, text(303) + QStringLiteral("     ") + QString::number(major) +
                                                              QStringLiteral(".") + QString::number(minor)};
    }
    storeDetails(node, lines);
    // The server is only connected long enough to read its details.
    proc.step([&] { server->Disconnect(); });
    setImages(ImgServerAnswered);
    proc.step([&] { NetBrowserTreeView.setSelectedItem(node); });
  });
  working_ = false;
  MousePointerDefault();
}

void NetBrowser::NetBrowserTreeView_NodeClick(ui::NodeRef Node) {
  // A click that arrives during activation only closes an open node and ends the activation state.
  if (activating_) {
    activating_ = false;
    if (Node && Node->Expanded()) Node->setExpanded(false);
    return;
  }
  if (working_) return;
  if (Node) setStatusText(Node);
  ServerListView.ListItems().Clear();
  ServerListView.Refresh();
  MousePointerHourglass();
  if (!Node) {
    MousePointerDefault();
    return;
  }
  // A click also performs any pending expansion, so clicking a placeholder-bearing node loads it.
  NetBrowserTreeView_Expand(Node);
  NetBrowserTreeView.Refresh();
  if (Node->removed()) {
    MousePointerDefault();
    return;
  }

  const ui::NodeRef first = Node->Child();
  // Placeholders are recognised by their text, which equals their tag.
  const auto placeholder = [](const QString& t) {
    return t == NetBrowserTags::DomainDummy || t == NetBrowserTags::ComputerDummy || t == NetBrowserTags::ServerDummy;
  };
  // Real children fill the list, each row tagged with its node's index so that a double click can
  // find the node.
  if (first && !placeholder(first->Text())) {
    rt::Procedure proc;
    proc.run([&] {
      bool second = false;
      for (ui::NodeRef child = first; child; child = child->Next()) {
        const auto add = [&] {
          const int icon = child->Image();
          ui::ListItemRef row = ServerListView.ListItems().Add(0, child->Text(), child->Text(), icon, icon);
          row->setTag(QString::number(child->Index()));
        };
        // The first child is added directly. Later children go through steps whose handler names
        // the child and the error, then moves to the next.
        if (!second) {
          add();
          second = true;
          continue;
        }
        proc.step(add, [&](const rt::RuntimeError& e) {
          ui::MsgBox(child->Text() + QStringLiteral(" ") + e.Description, ui::vbOKOnly,
                     message(213) + QStringLiteral(" ") + QString::number(e.Number));
          return rt::ErrorAction::Next;
        });
      }
    });
  } else if (!first) {
    // A node without children shows its stored details only when exactly two lines were kept for
    // its full path.
    const auto found = NetBrowserCollectionLeafArray.find(Node->FullPath());
    if (found != NetBrowserCollectionLeafArray.end() && found->second.size() == 2) {
      for (int i = 0; i < 2; ++i) {
        const QString& line = found->second[i];
        // Each row's key is the line plus 1 or 2, which keeps the two keys apart.
        ServerListView.ListItems().Add(0, line + QString::number(i + 1), line);
      }
    }
  }
  MousePointerDefault();
}

void NetBrowser::ServerListView_DblClick() {
  if (working_) return;
  MousePointerHourglass();
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    ui::NodeRef node;
    // The row's tag is the index of its tree node.
    proc.step([&] { node = NetBrowserTreeView.Nodes().Item(ServerListView.SelectedItem()->Tag().toInt()); });
    // The code stops when the row's node lies under a server node.
    if (!node || !node->Parent() || node->Parent()->Tag().contains(serverPrefix_, Qt::CaseInsensitive)) return;
    proc.step([&] { node->Parent()->setExpanded(true); });
    proc.step([&] { NetBrowserTreeView.setSelectedItem(node); });
    proc.step([&] { node->setExpanded(true); });
    // After opening and selecting the node, it is handled as a click, which fills the list with
    // its children.
    proc.step([&] { NetBrowserTreeView_NodeClick(node); });
  });
  MousePointerDefault();
}
