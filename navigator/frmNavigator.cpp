// The navigator's design (controls, captions "mls_" + number, menus, wiring of the events), its
// lifecycle (loaded hidden, close hides, minimum size) and its mouse pointers.
#include "navigator/frmNavigator.h"

#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/NewDefinitionForm.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"

// The global reference under the form name "frmNavigator" that the header declares in namespace
// forms, through which the rest of the program reaches this one window.
ui::FormRef<::frmNavigator> forms::frmNavigator{"frmNavigator"};

using namespace navigator;

namespace {

// Form_Resize sets the width and height back to these whenever the user drags the window smaller.
constexpr int MinWidth = 7500;
constexpr int MinHeight = 4000;

}  // namespace

// Only the immediate neighbour is shared. With texts_ = {"A"}, textIndex("A") gives 0 and
// textIndex("B") stores "B" and gives 1. A following textIndex("A") stores "A" again and gives 2.
// An empty text is never stored and gives None.
int32_t LeafList::textIndex(const QString& text) {
  if (text.isEmpty()) return None;
  if (texts_.empty() || texts_.back() != text) texts_.push_back(text);
  return static_cast<int32_t>(texts_.size()) - 1;
}

// Each Leaf is encoded so that operator[] can rebuild the same LeafEntry: a non-negative name is
// an offset into itemId, and a negative one points into texts_.
void LeafList::push_back(const LeafEntry& leaf) {
  Leaf stored;
  stored.itemId = leaf.itemId;
  // Example: itemId "Dev.Tag1" and name "Tag1" give from = 8 - 4 = 4, so operator[] reads the name
  // back as itemId.mid(4). When the name is a suffix, from is never negative.
  const qsizetype from = leaf.itemId.size() - leaf.name.size();
  if (!leaf.name.isEmpty() && leaf.itemId.endsWith(leaf.name)) {
    stored.name = static_cast<int32_t>(from);
    // The base is dropped only when it equals the item ID's text before the name, e.g. base "Dev."
    // for "Dev.Tag1". operator[] then rebuilds it with itemId.left(name).
    if (!leaf.base.isEmpty() && from > 0 && QStringView(leaf.itemId).left(from) == leaf.base) stored.base = BeforeName;
  } else if (leaf.name.isEmpty()) {
    // textIndex would not store an empty name, so an empty slot is pushed explicitly. After the
    // push, -size becomes -1 - name = size - 1 when read, which is that slot.
    texts_.emplace_back();
    stored.name = -static_cast<int32_t>(texts_.size());
  } else {
    // The name is not empty here, so textIndex never returns None. Index 0 is stored as -1, index
    // 1 as -2, and so on, always below zero.
    stored.name = -1 - textIndex(leaf.name);
  }
  // When the base is empty, textIndex stores None, and operator[] leaves the base empty.
  if (stored.base != BeforeName) stored.base = textIndex(leaf.base);
  stored.aliasOf = textIndex(leaf.aliasOf);
  leaves_.push_back(std::move(stored));
}

LeafEntry LeafList::operator[](size_t i) const {
  const Leaf& leaf = leaves_[i];
  LeafEntry entry;
  entry.itemId = leaf.itemId;
  // Decoding mirrors push_back: a non-negative name is the rest of itemId from that offset, and a
  // negative n reads texts_[-1 - n].
  entry.name = leaf.name >= 0 ? leaf.itemId.mid(leaf.name) : texts_[static_cast<size_t>(-1 - leaf.name)];
  // BeforeName is set only together with a non-negative name offset, so left(leaf.name) is the
  // prefix that push_back compared against the base.
  if (leaf.base == BeforeName)
    entry.base = leaf.itemId.left(leaf.name);
  else if (leaf.base >= 0)
    entry.base = texts_[static_cast<size_t>(leaf.base)];
  // When aliasOf holds None, the entry's aliasOf stays empty, just as it was added.
  if (leaf.aliasOf >= 0) entry.aliasOf = texts_[static_cast<size_t>(leaf.aliasOf)];
  return entry;
}

void LeafList::shrink_to_fit() {
  leaves_.shrink_to_fit();
  texts_.shrink_to_fit();
}

// A present key keeps its first list untouched. A new list is trimmed once, because it is stored
// behind a pointer to const and is not grown in place afterwards.
bool LeafCache::Add(const QString& key, LeafList leaves) {
  if (leaves_.contains(key)) return false;
  leaves.shrink_to_fit();
  leaves_.insert(key, std::make_shared<const LeafList>(std::move(leaves)));
  return true;
}

bool LeafCache::Append(const QString& key, LeafEntry leaf) {
  auto it = leaves_.find(key);
  if (it == leaves_.end()) return false;
  // The stored list is const, so appending copies it, which is linear in its length. The grown
  // copy then replaces the stored pointer.
  auto grown = std::make_shared<LeafList>(**it);
  grown->push_back(std::move(leaf));
  *it = std::move(grown);
  return true;
}

// The list stays owned by the cache. Absent keys give nullptr.
const LeafList* LeafCache::find(const QString& key) const {
  auto it = leaves_.constFind(key);
  return it == leaves_.constEnd() ? nullptr : it->get();
}

frmNavigator::frmNavigator() : Form(QStringLiteral("frmNavigator")) {
  // ---- Window ---------------------------------------------------------------------------------
  setCaption(ui::App().Title);
  setBorderStyle(ui::vbSizable);
  // Design position and size in twips: 9900 x 4700, above the 7500 x 4000 minimum.
  Move(1000, 1000, 9900, 4700);

  // Images: 1 opened branch, 2 branch, 11 new definition, 12 leaf, 15 root, 22 empty branch,
  // 23 branch not browsed yet.
  NavigatorImageList.addIcons({"folder-open",
                               "folder",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "add",
                               "item",
                               "",
                               "",
                               "tree-root",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "folder-empty",
                               "folder-unbrowsed"});

  // ---- Titles -----------------------------------------------------------------------------------
  // The strip ends where the lists begin.
  picTitles.Move(0, 0, 9780, 240);
  picTitles.setBorderStyle(0);
  // Each row is left, top, width, height inside picTitles. The lefts 2640 and 6510 match the left
  // edges of the leaf list and the add list.
  const int titleDesign[3][4] = {{0, 0, 1875, 240}, {2640, 0, 3135, 240}, {6510, 0, 3135, 240}};
  // The captions here, on the buttons and in the menus are "mls_" keys, not display text.
  const char* titleCaption[3] = {"mls_1342", "mls_1343", "mls_775"};
  for (int i = 0; i < 3; ++i) {
    lblTitle[i].setContainer(&picTitles);
    lblTitle[i].Move(titleDesign[i][0], titleDesign[i][1], titleDesign[i][2], titleDesign[i][3]);
    lblTitle[i].setCaption(QString::fromLatin1(titleCaption[i]));
  }

  // ---- Tree, splitters, leaf list, add list ---------------------------------------------------------
  NavigatorTreeView.Move(0, 240, 1920, 3615);
  NavigatorTreeView.setImageList(&NavigatorImageList);
  NavigatorTreeView.setHideSelection(false);
  NavigatorTreeView.setLabelEdit(1);
  // Node full paths use TreeSeparator. SeparatorSwitch (TreePath.h) changes it for the length of
  // one call only and sets it back.
  NavigatorTreeView.setPathSeparator(TreeSeparator);

  imgSplitter.Move(2100, 315, 75, 3735);
  // The grip is the narrow image. picSplitter is the grey bar that stays hidden until a drag shows
  // it.
  imgSplitter.setMousePointer(ui::vbSizeWE);
  picSplitter.Move(2310, 315, 75, 3750);
  picSplitter.setBackColor(0x808080);
  picSplitter.setBorderStyle(0);
  picSplitter.setVisible(false);

  NavigatorListView.Move(2640, 360, 2655, 3495);
  NavigatorListView.setView(ui::lvwReport);
  NavigatorListView.setMultiSelect(true);
  NavigatorListView.setFullRowSelect(true);
  NavigatorListView.setHideSelection(false);
  NavigatorListView.setLabelEdit(1);
  NavigatorListView.setSmallIcons(&NavigatorImageList);
  NavigatorListView.setIcons(&NavigatorImageList);
  // The four columns are added in this order, and the header names them in the same order.
  for (const char* column : {"Variablename", "Accesspath", "Base", "OrgName"})
    NavigatorListView.ColumnHeaders().Add(0, {}, QString::fromLatin1(column));

  // This grip is 495 wide (5685 to 6180), so it covers the column of the arrow buttons, which span
  // 5735 to 6170.
  imgSplitter2.Move(5685, 315, 495, 3735);
  imgSplitter2.setMousePointer(ui::vbSizeWE);
  picSplitter2.Move(5355, 315, 75, 3735);
  picSplitter2.setBackColor(0x808080);
  picSplitter2.setBorderStyle(0);
  picSplitter2.setVisible(false);

  cmdRight.Move(5735, 1200, 435, 435);
  // "&" marks the access key of each arrow button.
  cmdRight.setCaption(QStringLiteral("--&>"));
  cmdLeft.Move(5735, 1735, 435, 435);
  cmdLeft.setCaption(QStringLiteral("&<--"));

  addList.Move(6510, 240, 3135, 3115);
  addList.setMultiSelect(ui::vbMultiSelectExtended);
  // With manual drop mode, a drop reaches addList_OLEDragOver and addList_OLEDragDrop, which
  // decide what to accept.
  addList.setOLEDropMode(ui::vbOLEDropManual);
  addList.setToolTipText(QStringLiteral("Here you see your selected items"));

  const char* buttonCaption[3] = {"mls_1500", "mls_1501", "mls_1503"};
  for (int i = 0; i < 3; ++i) {
    cmdButtons[i].setCaption(QString::fromLatin1(buttonCaption[i]));
    cmdButtons[i].setWidth(1000);
    cmdButtons[i].setHeight(375);
  }
  // As the Cancel button, index 1 is pressed by Esc.
  cmdButtons[1].setCancel(true);

  DadOdeStatusBar.Move(0, 4100, 9780, 300);
  // The status text ("<node> browsed") has the whole bar, whatever the language.
  DadOdeStatusBar.Panels().Item(1)->setAutoSize(ui::sbrSpring);

  // The progress display, in the middle of the window while a browse runs.
  DizIzaProgressBarFrameFrame.Move(2640, 1600, 4000, 900);
  // The progress display is nested frame in frame in bar. Each Move is relative to its container,
  // so the bar sits at 120, 300 inside the inner frame.
  DizIzaProgressBarFrameFrame.setVisible(false);
  DizIzaProgressBarFrame.setContainer(&DizIzaProgressBarFrameFrame);
  DizIzaProgressBarFrame.Move(60, 60, 3880, 780);
  DizIzaProgressBar.setContainer(&DizIzaProgressBarFrame);
  DizIzaProgressBar.Move(120, 300, 3640, 300);

  // ---- Menus ------------------------------------------------------------------------------------
  mnuBrowse.setCaption(QStringLiteral("mls_4018"));
  mnuBrowseProperty.setCaption(QStringLiteral("mls_4019"));
  mnuBrowseSpace.setCaption(QStringLiteral("-"));
  mnuBrowseThisLevelAgain.setCaption(QStringLiteral("mls_4020"));
  // The three top-level menus are hidden, so they appear only as popups. The "-" captions are
  // separator lines.
  mnuBrowse.setVisible(false);
  mnuAddList.setCaption(QStringLiteral("mls_4009"));
  mnuAddListAddVariable.setCaption(QStringLiteral("mls_4010"));
  mnuAddListSpace1.setCaption(QStringLiteral("-"));
  mnuAddListModifyVariable.setCaption(QStringLiteral("mls_4011"));
  mnuAddListSpace2.setCaption(QStringLiteral("-"));
  mnuAddListRemoveVariable.setCaption(QStringLiteral("mls_4012"));
  mnuAddList.setVisible(false);
  mnuAliases.setCaption(QStringLiteral("mls_4013"));
  mnuAliasesProperty.setCaption(QStringLiteral("mls_4014"));
  Aliases1.setCaption(QStringLiteral("-"));
  mnuAliasesRename.setCaption(QStringLiteral("mls_4015"));
  mnuAliasesCreateAlias.setCaption(QStringLiteral("mls_4016"));
  Aliases2.setCaption(QStringLiteral("-"));
  mnuAliasesDelete.setCaption(QStringLiteral("mls_4017"));
  mnuAliases.setVisible(false);

  // ---- Events -----------------------------------------------------------------------------------
  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Deactivate = [this] { Form_Deactivate(); };
  Resize = [this] { Form_Resize(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };

  // A branch opened by the user stays open once its placeholder has made way for the level.
  NavigatorTreeView.Expand = [this](ui::NodeRef Node) {
    NavigatorTreeView_Expand(Node);
    // The handler may remove the node, or leave a branch with no children. Only a surviving node
    // with children is forced open.
    if (Node && !Node->removed() && Node->Children() > 0 && !Node->Expanded()) Node->setExpanded(true);
  };
  NavigatorTreeView.Collapse = [this](ui::NodeRef Node) { NavigatorTreeView_Collapse(Node); };
  NavigatorTreeView.NodeClick = [this](ui::NodeRef Node) { NavigatorTreeView_NodeClick(Node); };
  NavigatorTreeView.Click = [this] { NavigatorTreeView_Click(); };
  NavigatorTreeView.DblClick = [this] { NavigatorTreeView_DblClick(); };
  NavigatorTreeView.MouseMove = [this](int b, int s, float x, float y) { NavigatorTreeView_MouseMove(b, s, x, y); };
  NavigatorTreeView.MouseUp = [this](int b, int s, float x, float y) { NavigatorTreeView_MouseUp(b, s, x, y); };
  mnuBrowseThisLevelAgain.Click = [this] { mnuBrowseThisLevelAgain_Click(); };
  mnuBrowseProperty.Click = [this] { mnuBrowseProperty_Click(); };

  NavigatorListView.DblClick = [this] { NavigatorListView_DblClick(); };
  NavigatorListView.MouseUp = [this](int b, int s, float x, float y) { NavigatorListView_MouseUp(b, s, x, y); };
  NavigatorListView.KeyDown = [this](int& k, int s) { NavigatorListView_KeyDown(k, s); };
  NavigatorListView.ColumnClick = [this](ui::ColumnHeaderRef) { NavigatorListView_ColumnClick(); };
  // All three titles share one handler, and the index is ignored.
  lblTitle.wire([this](ui::Label& l, int) { l.Click = [this] { lblTitle_Click(); }; });
  mnuAliasesDelete.Click = [this] { mnuAliasesEntry_Click(1); };
  mnuAliasesRename.Click = [this] { mnuAliasesEntry_Click(2); };
  mnuAliasesCreateAlias.Click = [this] { mnuAliasesEntry_Click(3); };
  mnuAliasesProperty.Click = [this] { mnuAliasesEntry_Click(4); };
  NavigatorListView.MouseDown = [this](int b, int s, float x, float y) { NavigatorListView_MouseDown(b, s, x, y); };
  NavigatorListView.MouseMove = [this](int b, int s, float x, float y) { NavigatorListView_MouseMove(b, s, x, y); };
  NavigatorListView.OLEStartDrag = [this](ui::DataObject& d, int& e) { NavigatorListView_OLEStartDrag(d, e); };
  NavigatorListView.OLECompleteDrag = [this](int& e) { NavigatorListView_OLECompleteDrag(e); };

  cmdRight.Click = [this] { cmdRight_Click(); };
  cmdLeft.Click = [this] { cmdLeft_Click(); };
  addList.DblClick = [this] { addList_DblClick(); };
  addList.KeyUp = [this](int& k, int s) { addList_KeyUp(k, s); };
  addList.MouseUp = [this](int b, int s, float x, float y) { addList_MouseUp(b, s, x, y); };
  addList.Click = [this] { addList_Click(); };
  addList.MouseMove = [this](int b, int s, float x, float y) { addList_MouseMove(b, s, x, y); };
  addList.OLEDragOver = [this](ui::DataObject& d, int& e, int, int, float, float, int) { addList_OLEDragOver(d, e); };
  addList.OLEDragDrop = [this](ui::DataObject& d, int&, int, int, float, float) { addList_OLEDragDrop(d); };
  // While the popup is open, mnuAddListSelected is -1, so a click only records its code for the
  // code that opened the popup. Otherwise the code is acted on at once. It is copied into c
  // because mnuAddListCase takes a reference.
  auto menuEntry = [this](int32_t code) {
    if (mnuAddListSelected == -1) {
      mnuAddListSelected = code;
    } else {
      int32_t c = code;
      mnuAddListCase(c);
    }
  };
  mnuAddListAddVariable.Click = [menuEntry] { menuEntry(1); };
  mnuAddListModifyVariable.Click = [menuEntry] { menuEntry(2); };
  // Unlike add and modify, remove runs inside a named rt::Procedure.
  mnuAddListRemoveVariable.Click = [this, menuEntry] {
    rt::Procedure proc("frmnavigator", "Sub mnuAddListRemoveVariable_Click");
    proc.run([&] { menuEntry(3); });
  };

  cmdButtons.wire([this](ui::CommandButton& c, int Index) {
    // Each button's index is passed on as int16_t.
    c.Click = [this, Index] { cmdButtons_Click(static_cast<int16_t>(Index)); };
  });

  imgSplitter.MouseDown = [this](int b, int s, float x, float y) { imgSplitter_MouseDown(b, s, x, y); };
  imgSplitter.MouseMove = [this](int b, int s, float x, float y) { imgSplitter_MouseMove(b, s, x, y); };
  imgSplitter.MouseUp = [this](int b, int s, float x, float y) { imgSplitter_MouseUp(b, s, x, y); };
  imgSplitter2.MouseDown = [this](int b, int s, float x, float y) { imgSplitter2_MouseDown(b, s, x, y); };
  imgSplitter2.MouseMove = [this](int b, int s, float x, float y) { imgSplitter2_MouseMove(b, s, x, y); };
  imgSplitter2.MouseUp = [this](int b, int s, float x, float y) { imgSplitter2_MouseUp(b, s, x, y); };
}

// ---- Lifecycle ------------------------------------------------------------------------------------
bool frmNavigator::BrowseTreeWhole() const {
  // False for an empty tree, and false while the root level still waits to be browsed again.
  return !levelsAgain_.waiting(navigator::RootKey) && NavigatorTreeView.Nodes().Count() > 0;
}

// The tree belongs to the connection: the levels to browse again go with it.
void frmNavigator::ClearBrowseTree() {
  NavigatorTreeView.Nodes().Clear();
  // Cleared so that relistLeaves does not list a node key from the tree or list just emptied.
  releasedNodeKey_.clear();
  levelsAgain_.reset();
}

void frmNavigator::ClearLeafList() {
  NavigatorListView.ListItems().Clear();
  releasedNodeKey_.clear();
}

void frmNavigator::ClearStatusText() { DadOdeStatusBar.Panels().Item(1)->setText(QString()); }

void frmNavigator::AddToAddList(const QString& ItemID) { addList.AddItem(ItemID); }

QStringList frmNavigator::AddListEntries() const {
  QStringList entries;
  entries.reserve(addList.ListCount());
  for (int i = 0; i < addList.ListCount(); ++i) entries << addList.List(i);
  return entries;
}

void frmNavigator::SetAddListEntries(const QStringList& entries) {
  // Equal contents leave the box as it is, which avoids a clear and refill.
  if (AddListEntries() == entries) return;
  addList.Clear();
  for (const QString& entry : entries) addList.AddItem(entry);
}

void frmNavigator::Form_Load() {
  rt::Procedure proc("frmnavigator", "Sub Form_Load");
  proc.run([&] {
    // Registers the form with the language component. Form_Unload removes it again by the handle's
    // key.
    LanguageFormHandle = lang::LanguageResources::Forms().Add(*this, -1);
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
    // Drag payloads use a clipboard format registered under DragFormatName, and its number is kept
    // as int16_t.
    NavigatorClipboardFormat = static_cast<int16_t>(ui::RegisterClipboardFormatA(DragFormatName));
    // Restores the stored layout before the window first shows.
    ResizeWindow();
    NavigatorCanceled = false;
    // The browse settings start as the options dialog's defaults: read and write, hierarchical,
    // any name, any data type.
    setBrowseDefaults();
  });
}

void frmNavigator::Form_Activate() {
  ResizeWindow();
  NavigatorCanceled = false;
  // The server is taken again at every activation, so NavigatorServer follows the current
  // connection.
  NavigatorServer = forms::Form1->ReturnMyOPCServer();
}

void frmNavigator::Form_Deactivate() { SaveWindow(); }

// Never smaller than 7500 x 4000 twips; a minimized window is not laid out.
void frmNavigator::Form_Resize() {
  rt::Procedure proc;
  proc.run([&] {
    // With resumeNext, a failing step is passed over and the next one still runs. A failed width
    // change does not stop the height change or the layout.
    proc.resumeNext();
    // A minimized window is left as it is.
    if (WindowState() == ui::vbMinimized) return;
    if (proc.cond([&] { return Width() < MinWidth; })) proc.step([&] { setWidth(MinWidth); });
    if (proc.cond([&] { return Height() < MinHeight; })) proc.step([&] { setHeight(MinHeight); });
    proc.step([&] { layOutBoth(); });
  });
}

// While the main window is open the navigator only hides; it closes with the main window. In both
// cases it stores its layout and leaves the language component.
void frmNavigator::Form_Unload(int& Cancel) {
  if (!MainWindowClosing) {
    // A nonzero Cancel keeps the form loaded. NavigatorCanceled tells the code waiting on the
    // window that it was closed rather than confirmed.
    Cancel = -1;
    NavigatorCanceled = true;
    Hide();
  }
  SaveWindow();
  if (LanguageFormHandle) {
    lang::LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    // Reset after removal, so that a later unload does not remove the key a second time.
    LanguageFormHandle.reset();
  }
}

// A click on the new-definition node opens the item-definition dialog of the server's version; a
// click elsewhere opens nothing.
void frmNavigator::NavigatorTreeView_Click() {
  const ui::NodeRef node = NavigatorTreeView.SelectedItem();
  // Any other node returns before the pointer changes.
  if (!node || node->Text() != NewDefinitionNodeText) return;
  MousePointerHourglass();
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    // Only server versions 1 and 2 have a definition dialog. For other versions, only the pointer
    // changes briefly.
    if (ServerOPCVersion == 1 || ServerOPCVersion == 2) {
      proc.step([&] { showDefinitionDialog(); });
      proc.step([&] { NavigatorListView.SetFocus(); });
    }
  });
  MousePointerDefault();
}

void frmNavigator::NavigatorTreeView_DblClick() {
  rt::Procedure proc("frmnavigator", "Sub NavigatorTreeView_DblClick");
  proc.run([&] {
    const ui::NodeRef node = NavigatorTreeView.SelectedItem();
    // Same test as Click. Here the whole handler runs as a named procedure.
    if (!node || node->Text() != NewDefinitionNodeText) return;
    MousePointerHourglass();
    showDefinitionDialog();
    MousePointerDefault();
  });
}

// ---- Mouse pointers -------------------------------------------------------------------------------

void frmNavigator::MousePointerHourglass() {
  // Each list sets its own pointer, so the form and all three lists are set together.
  // MousePointerDefault undoes all four.
  setMousePointer(ui::vbHourglass);
  NavigatorTreeView.setMousePointer(ui::vbHourglass);
  NavigatorListView.setMousePointer(ui::vbHourglass);
  addList.setMousePointer(ui::vbHourglass);
}

void frmNavigator::MousePointerDefault() {
  setMousePointer(ui::vbDefault);
  NavigatorTreeView.setMousePointer(ui::vbDefault);
  NavigatorListView.setMousePointer(ui::vbDefault);
  addList.setMousePointer(ui::vbDefault);
}

void frmNavigator::showDefinitionDialog() {
  // Both dialogs are modal, so this returns only when they close. The version 2 dialog is reached
  // through New20DefinitionWindow and is loaded first.
  if (ServerOPCVersion == 1)
    forms::NewDefinitionForm->Show(ui::vbModal);
  else if (ServerOPCVersion == 2)
    navigator::New20DefinitionWindow().loadedForm().Show(ui::vbModal);
}
