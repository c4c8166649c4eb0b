// The navigator tree's events: opening a branch browses it once (its placeholder makes way for
// the level), selecting a node lists its cached leaves, the right-click menu browses a level again
// or shows a node's properties, and the third button opens the browse options.
//
// Cost: listing a node adds one list row per cached leaf; selecting the listed node again costs
// nothing.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "navigator/BrowseState.h"
#include "navigator/DadOdeProp1.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"

#include "dialogs/AvailablePropertiesDialog.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <utility>
#include <vector>

using lang::LanguageResources;
using namespace navigator;

void frmNavigator::statusForNode(const ui::Node& node) {
  DadOdeStatusBar.Panels().Item(1)->setText(node.Text() + QStringLiteral(" ") + LanguageResources::Text(1316));
}

bool frmNavigator::isDeviceNode(const ui::Node& node) {
  const QString text = node.Text();
  return node.Key() == RootKey || (text.startsWith(u'\\') && text.endsWith(u':'));
}

// ---- Opening and closing ------------------------------------------------------------------------------

void frmNavigator::NavigatorTreeView_Expand(const ui::NodeRef& Node) {
  if (!Node) return;
  // An opened node with content, and the parent of an opened node.
  if (Node->Image() != ImageEmpty && !Node->Tag().isEmpty() && Node->Text() != NewDefinitionNodeText &&
      Node->SelectedImage() != ImageBranchOpen)
    Node->setSelectedImage(ImageBranchOpen);
  const ui::NodeRef parent = Node->Parent();
  const ui::NodeRef first = Node->Child();
  if (parent && first && first->Text() != NewDefinitionNodeText && parent->SelectedImage() != ImageBranch &&
      !parent->Tag().isEmpty())
    parent->setSelectedImage(ImageBranch);

  // An unbrowsed branch is browsed now; one browsed before only names itself.
  if (!first) return;
  const QString tag = first->Tag();
  if (tag == TagDummy) {
    NavigatorTreeView.Nodes().Remove(first);
    MousePointerHourglass();
    statusForNode(*Node);
    AddLevel(NavigatorServer, Node, ui::tvwChild, Node->Text());
    if (!Node->removed() && isDeviceNode(*Node)) Node->setSorted(true);
    MousePointerDefault();
  } else if (tag == TagFirstLevelBranch || tag == TagBranch) {
    statusForNode(*Node);
  }
}

void frmNavigator::NavigatorTreeView_Collapse(const ui::NodeRef& Node) {
  if (Node && Node->Image() == ImageEmpty && !Node->Tag().isEmpty()) Node->setSelectedImage(ImageEmpty);
}

// ---- Listing a node's leaves ------------------------------------------------------------------------

void frmNavigator::NavigatorTreeView_NodeClick(const ui::NodeRef& Node) {
  if (!Node) return;
  statusForNode(*Node);
  if (Node->Key() == LastListedNodeKey) return;
  LastListedNodeKey = Node->Key();
  NavigatorListView.ListItems().Clear();
  MousePointerHourglass();
  NavigatorTreeView_Expand(Node);
  listLeaves(Node);
  MousePointerDefault();
}

void frmNavigator::listLeaves(const ui::NodeRef& node) {
  // The new-definition node lists the leaves of its branch.
  ui::NodeRef selected = NavigatorTreeView.SelectedItem();
  if (!selected) selected = node;
  if (selected->Text() == NewDefinitionNodeText && selected->Parent()) selected = selected->Parent();
  const LeafList* leaves = CollectionLeafArray.find(selected->FullPath());
  if (!leaves) return;
  ui::ListItemCollection& rows = NavigatorListView.ListItems();
  int i = 0;
  for (const LeafEntry& leaf : *leaves) {
    if (++i > MaxListedLeaves) {
      ui::MsgBox(LanguageResources::MessageText(1281), ui::vbOKOnly, LanguageResources::MessageText(1282));
      break;
    }
    try {
      ui::ListItemRef row = rows.Add(0, LeafKeyPrefix + leaf.itemId, leaf.name, ImageLeaf, ImageLeaf);
      row->setTag(TagLeaf);
      row->setSubItems(1, leaf.itemId);
      row->setSubItems(2, leaf.base);
      row->setSubItems(3, leaf.aliasOf);
    } catch (const rt::RuntimeError&) {
      // A second leaf with the same item ID is not listed.
    }
  }
}

void frmNavigator::releaseLeafList() {
  if (Visible() || LastListedNodeKey.isEmpty()) return;
  releasedNodeKey_ = LastListedNodeKey;
  LastListedNodeKey.clear();
  NavigatorListView.ListItems().Clear();
}

void frmNavigator::relistLeaves() {
  const QString key = std::exchange(releasedNodeKey_, QString());
  if (key.isEmpty() || !LastListedNodeKey.isEmpty()) return;
  const ui::NodeRef node = NavigatorTreeView.Nodes().find(key);
  if (!node) return;
  LastListedNodeKey = key;
  NavigatorListView.ListItems().Clear();
  listLeaves(node);
}

// ---- Tooltip and the browse menu --------------------------------------------------------------------

void frmNavigator::NavigatorTreeView_MouseMove(int /*Button*/, int /*Shift*/, float x, float y) {
  const ui::NodeRef node = NavigatorTreeView.HitTest(x, y);
  const QString tip = node && node->Text() == NewDefinitionNodeText
                          ? QStringLiteral(" ") + LanguageResources::Text(1319) + QStringLiteral(" ")
                          : QString();
  if (NavigatorTreeView.ToolTipText() != tip) NavigatorTreeView.setToolTipText(tip);
}

void frmNavigator::NavigatorTreeView_MouseUp(int Button, int /*Shift*/, float /*x*/, float /*y*/) {
  const ui::NodeRef node = NavigatorTreeView.SelectedItem();
  if (!node || Button != ui::vbRightButton) return;
  if (node->Key().contains(NewDefinitionNodeText, Qt::CaseInsensitive) || node->Image() == ImageUnbrowsed) return;
  mnuBrowseSelected = -1;
  PopupMenu(mnuBrowse);
  int32_t code = mnuBrowseSelected;
  mnuBrowseCase(code);
}

void frmNavigator::mnuBrowseThisLevelAgain_Click() {
  if (mnuBrowseSelected == -1) {
    mnuBrowseSelected = 1;
    return;
  }
  int32_t code = 1;
  mnuBrowseCase(code);
}

void frmNavigator::mnuBrowseProperty_Click() {
  if (mnuBrowseSelected == -1) {
    mnuBrowseSelected = 2;
    return;
  }
  int32_t code = 2;
  mnuBrowseCase(code);
}

void frmNavigator::mnuBrowseCase(int32_t& code) {
  const ui::NodeRef node = NavigatorTreeView.SelectedItem();
  if (!node) return;
  if (code == 1) {
    // Browse this level again: the children and their cached leaves go, the node's own leaves
    // stay cached (the list shows the leaves of its first browse).
    MousePointerHourglass();
    // A level waiting for its browse again (a listing or item IDs refused) lets its own leaves go
    // too: they were listed under their names, or not at all, and this browse is its browse again.
    if (levelsAgain_.waiting(node->FullPath())) CollectionLeafArray.Remove(node->FullPath());
    while (ui::NodeRef child = node->Child()) {
      CollectionLeafArray.Remove(child->FullPath());
      NavigatorTreeView.Nodes().Remove(child);
    }
    NavigatorListView.ListItems().Clear();
    AddLevel(NavigatorServer, node, ui::tvwChild, node->Text());
    if (isDeviceNode(*node)) node->setSorted(true);
    LastListedNodeKey.clear();
    NavigatorTreeView_NodeClick(node);
  } else if (code == 2) {
    MousePointerHourglass();
    AvailablePropertiesDialogVariable = node->Key();
    forms::AvailablePropertiesDialog->Show(ui::vbModal);
    AvailablePropertiesDialogVariable.clear();
  }
  MousePointerDefault();
}

// ---- Levels browsed again ----------------------------------------------------------------------------

void frmNavigator::browseLevelsAgain() {
  for (const LevelsBrowsedAgain::Level& level : levelsAgain_.waitingLevels()) {
    // The first level is browsed again by the adding of items; a level the tree no longer shows
    // browsed is browsed when it is opened.
    if (level.path == RootKey) continue;
    const ui::NodeRef node = NavigatorTreeView.Nodes().find(level.nodeKey);
    if (!node || node->removed() || node->FullPath() != level.path) continue;
    const ui::NodeRef first = node->Child();
    if (first && first->Tag() == TagDummy) continue;
    const bool expanded = node->Expanded();
    // The level's leaves, and everything below it with its cached leaves.
    std::vector<ui::NodeRef> below;
    for (ui::NodeRef child = node->Child(); child; child = child->Next()) below.push_back(child);
    for (size_t i = 0; i < below.size(); ++i)
      for (ui::NodeRef child = below[i]->Child(); child; child = child->Next()) below.push_back(child);
    // A node below the level listed when the navigator closed goes with it (one of its key is made
    // anew, unbrowsed, and lists its leaves once the user clicks it): the level, which the tree
    // selects in its place, is listed when the navigator shows, from its new leaves.
    for (const ui::NodeRef& n : below) {
      CollectionLeafArray.Remove(n->FullPath());
      if (releasedNodeKey_ == n->Key()) releasedNodeKey_ = node->Key();
    }
    CollectionLeafArray.Remove(level.path);
    while (ui::NodeRef child = node->Child()) NavigatorTreeView.Nodes().Remove(child);
    if (LastListedNodeKey == node->Key()) {
      LastListedNodeKey.clear();
      NavigatorListView.ListItems().Clear();
    }
    const rt::LostServerWatch lostServer;
    AddLevel(NavigatorServer, node, ui::tvwChild, node->Text());
    // A browse that met the lost server ends here: the recovery tells of the loss.
    if (lostServer.met()) return;
    if (node->removed()) continue;
    if (isDeviceNode(*node)) node->setSorted(true);
    if (expanded && !node->Expanded()) node->setExpanded(true);
  }
}

// ---- Browse options ---------------------------------------------------------------------------------

// The browse-options dialog, with the navigator's progress display current while it rebrowses.
void frmNavigator::BrowseNavigator() {
  rt::Procedure proc("frmnavigator", "Sub BrowseNavigator");
  proc.run([&] {
    MousePointerHourglass();
    CurrentProgressBarFrameFrame = &DizIzaProgressBarFrameFrame;
    CurrentProgressBarFrame = &DizIzaProgressBarFrame;
    CurrentProgressBar = &DizIzaProgressBar;
    DadOdeProp1& options = *forms::DadOdeProp1;
    options.rOn.setValue(BrowseReadOn);
    options.wOn.setValue(BrowseWriteOn);
    options.flatOption.setValue(BrowseFlatOption);
    options.vtFilter.setText(BrowseDataTypeIndex);
    options.szFilter.setText(BrowseFilter);
    options.new_.setEnabled(true);
    options.Show(ui::vbModal);
    MousePointerDefault();
  });
}
