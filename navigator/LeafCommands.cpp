// The leaf list's commands: the alias popup (properties, rename, create and delete an alias),
// Ctrl+A (select every row), Ctrl+Shift+Alt+D (delete the object of the selected branch on the
// vendor's server), the switch between the report and the plain list display, and the
// double-click.
//
// Cost: the popup reads one vendor property; deleting an alias or an object runs one command item
// and browses one or two levels again; select-all is linear in the rows.
#include "core/Globals.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "navigator/AliasCreateOnly.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/Dialogs.h"

using lang::LanguageResources;
using namespace navigator;

namespace {

constexpr int KeyA = 65;
constexpr int KeyD = 68;
constexpr int ShiftCtrl = 2;
constexpr int ShiftCtrlAlt = 7;  // Shift + Ctrl + Alt

}  // namespace

// Every row of the leaf list has the key "x" + item ID; its first sub-item holds the item ID.
QString frmNavigator::rowItemId(const ui::ListItem& row) { return row.SubItems(1); }

// ---- The alias popup --------------------------------------------------------------------------------

void frmNavigator::NavigatorListView_MouseUp(int Button, int /*Shift*/, float /*x*/, float /*y*/) {
  if (Button != ui::vbRightButton) return;
  const ui::ListItemCollection& rows = NavigatorListView.ListItems();
  if (rows.Count() < 1) return;
  int selectedRows = 0;
  for (int i = 1; i <= rows.Count(); ++i) selectedRows += rows.Item(i)->Selected() ? 1 : 0;
  const ui::ListItemRef row = NavigatorListView.SelectedItem();
  if (selectedRows != 1 || !row) return;

  // A leaf is an alias when it names the item it stands for, even by an empty text.
  const bool alias = !SetGetAlias(QString::number(opc::prop::AliasOf), rowItemId(*row), QString()).isEmpty();
  mnuAliasesCreateAlias.setEnabled(!alias);
  mnuAliasesDelete.setEnabled(alias);
  mnuAliasesRename.setEnabled(alias);
  mnuAliasesSelected = -1;
  PopupMenu(mnuAliases);
  mnuAliasesCase(mnuAliasesSelected);
}

void frmNavigator::mnuAliasesEntry_Click(int32_t code) {
  if (mnuAliasesSelected == -1)
    mnuAliasesSelected = code;
  else
    mnuAliasesCase(code);
}

void frmNavigator::mnuAliasesCase(int32_t code) {
  MousePointerHourglass();
  switch (code) {
    case 1:
      deleteAlias();
      break;
    case 2:  // rename: offered, but the server has no command for it
      break;
    case 3:
      forms::AliasCreateOnly->Show(ui::vbModal);
      break;
    case 4:
      if (const ui::ListItemRef row = NavigatorListView.SelectedItem()) {
        AvailablePropertiesDialogVariable = rowItemId(*row);
        forms::AvailablePropertiesDialog->Show(ui::vbModal);
        AvailablePropertiesDialogVariable.clear();
      }
      break;
    default:  // the popup closed without a choice
      break;
  }
  MousePointerDefault();
}

void frmNavigator::deleteAlias() {
  if (ui::MsgBox(LanguageResources::MessageText(1271), ui::vbYesNo, LanguageResources::MessageText(1272)) != ui::vbYes)
    return;
  const ui::ListItemRef row = NavigatorListView.SelectedItem();
  if (!row) return;
  // The server's answer is not looked at: the row goes in any case.
  AddItemNewDefinition(row->Text(), row->SubItems(2), row->SubItems(3), CommandAliasDestroy);
  NavigatorListView.ListItems().Remove(row->Index());

  // The branch of the list (the new-definition node's parent) is browsed again.
  ui::NodeRef branch = NavigatorTreeView.SelectedItem();
  if (branch && branch->Key().contains(NewDefinitionNodeText, Qt::CaseInsensitive)) branch = branch->Parent();
  if (branch) {
    CollectionLeafArray.Remove(branch->FullPath());
    AddLevel(NavigatorServer, branch, ui::tvwChild, branch->Text());
  }
  // So is the alias branch, when browsing has noted one.
  if (!AliasBranchItemID.isEmpty()) {
    if (const ui::NodeRef aliases = NavigatorTreeView.Nodes().find(AliasBranchItemID)) {
      CollectionLeafArray.Remove(aliases->FullPath());
      AddLevel(NavigatorServer, aliases, ui::tvwChild, aliases->Text());
    }
  }
}

// ---- Keys -----------------------------------------------------------------------------------------------

void frmNavigator::NavigatorListView_KeyDown(int& KeyCode, int Shift) {
  const ui::ListItemRef row = NavigatorListView.SelectedItem();
  if (!row) return;
  if (KeyCode == KeyA && Shift == ShiftCtrl) {
    const ui::ListItemCollection& rows = NavigatorListView.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) rows.Item(i)->setSelected(true);
  } else if (KeyCode == KeyD && Shift == ShiftCtrlAlt && row->Tag() == TagLeaf) {
    deleteObject();
  }
}

void frmNavigator::deleteObject() {
  QString object;
  QString device;
  const QString command = SetGetScope(CommandDelObject, object, device);
  if (command.isEmpty()) return;
  const rt::LostServerWatch lostServer;
  const QString answer = AddItemNewDefinition(command, QString(), QString(), QString());
  // A DA 1.0 server answers the read with a text; a DA 2.0 server is written an empty text, so
  // there its result for the item tells. A lost server is not told as a refusal: the recovery
  // tells of the loss.
  const bool deleted = ServerOPCVersion == 2 ? LastCommandResult == 0 : !answer.isEmpty();
  if (!deleted) {
    if (!lostServer.met()) ui::MsgBox(LanguageResources::MessageText(1280), ui::vbOKOnly);
    MousePointerDefault();
    return;
  }
  if (const ui::NodeRef node = NavigatorTreeView.SelectedItem()) NavigatorTreeView.Nodes().Remove(node);
}

// ---- Display switch and double-click ---------------------------------------------------------------

// A column header switches to the plain list, which takes the tree's top and height; its title
// label shows.
void frmNavigator::NavigatorListView_ColumnClick() {
  lblTitle[1].setVisible(true);
  NavigatorListView.setView(ui::lvwList);
  NavigatorListView.setTop(NavigatorTreeView.Top());
  NavigatorListView.setHeight(NavigatorTreeView.Height());
}

// A title label switches back to the report, whose column headers take the place of the title.
void frmNavigator::lblTitle_Click() {
  NavigatorListView.setView(ui::lvwReport);
  lblTitle[1].setVisible(false);
  NavigatorListView.setTop(lblTitle[0].Top());
  NavigatorListView.setHeight(NavigatorTreeView.Height() + lblTitle[0].Height() - 40);
}

// A row whose Tag names a branch node opens and lists that branch; leaf rows (Tag "Is__Leaf", no
// node's key) do nothing.
void frmNavigator::NavigatorListView_DblClick() {
  MousePointerHourglass();
  try {
    const ui::ListItemRef row = NavigatorListView.SelectedItem();
    const ui::NodeRef node = row ? NavigatorTreeView.Nodes().find(row->Tag()) : nullptr;
    const ui::NodeRef parent = node ? node->Parent() : nullptr;
    if (parent) {
      const QString tag = parent->Tag();
      if (tag == TagFirstLevelBranch || tag == TagBranch || tag.isEmpty()) {
        // Selected first: the listing shows the selected node's leaves.
        NavigatorTreeView.setSelectedItem(node);
        NavigatorTreeView_NodeClick(node);
        parent->setExpanded(true);
        node->setExpanded(true);
      }
    }
  } catch (const rt::RuntimeError&) {
  }
  MousePointerDefault();
}
