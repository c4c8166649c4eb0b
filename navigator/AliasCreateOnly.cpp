/*
 * Builds the alias dialog and runs its OK. Form_Activate takes the main window's server each time
 * the window is activated, and Form_Unload drops it along with the language registration.
 * cmdOK_Click locates the branch and moves a browser there. It reads the branch's base, derives
 * the alias target from the selected leaf's item ID, and has the navigator create the alias. It
 * then caches and lists the new leaf. markAliasBranch resets the noted alias branch so that it is
 * browsed again. Whatever happens inside, the controls are enabled again and the window is
 * unloaded.
 */
#include "navigator/AliasCreateOnly.h"

#include "core/Global.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/TreePath.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

ui::FormRef<::AliasCreateOnly> forms::AliasCreateOnly{"AliasCreateOnly"};

using lang::LanguageResources;
using mainwindow::must;
using namespace navigator;

AliasCreateOnly::AliasCreateOnly() : Form(QStringLiteral("AliasCreateOnly")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("mls_801"));
  setWidth(4200);
  setHeight(1950);

  ItemAliasLabel.Move(120, 120, 3840, 255);
  ItemAliasLabel.setCaption(QStringLiteral("mls_715"));
  AliasName.Move(120, 420, 3840, 315);
  cmdOK.Move(840, 960, 1215, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  Cancel.Move(2280, 960, 1215, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  cmdOK.setDefault(true);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int&) { Form_Unload(); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

void AliasCreateOnly::Form_Load() { languageHandle_ = LanguageResources::Forms().Add(*this, -1); }

void AliasCreateOnly::Form_Activate() {
  // OK uses whatever server the main window returns when this window is activated.
  server_ = forms::Form1->ReturnMyOPCServer();
  AliasName.SetFocus();
}

void AliasCreateOnly::Form_Unload() {
  server_.reset();
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void AliasCreateOnly::Cancel_Click() { unload(); }

void AliasCreateOnly::cmdOK_Click() {
  frmNavigator& nav = *forms::frmNavigator;
  ui::TreeView& tree = nav.NavigatorTreeView;
  rt::Procedure proc;
  // With resumeNext, a failing step returns false and the code goes on. For example, must on a
  // null branch raises "object not set" and leaves splitPath empty.
  proc.resumeNext();
  proc.run([&] {
    // The branch: the selected node, or the parent of a selected new-definition node.
    ui::NodeRef branch = tree.SelectedItem();
    // A key holding the new-definition text, in any case, marks the placeholder node, and its
    // parent is the real branch.
    if (branch && branch->Key().contains(NewDefinitionNodeText, Qt::CaseInsensitive)) branch = branch->Parent();
    // The tree splits paths with SplitSeparator while the browser is positioned. It is restored
    // before the path is used as a cache key and is set back to TreeSeparator on the way out.
    SeparatorSwitch separator(tree, SplitSeparator);
    QString splitPath;
    proc.step([&] { splitPath = must(branch).FullPath(); });

    // A browser at the branch; the window is busy meanwhile.
    proc.step([&] { CurrentOPCBrowser = must(server_).CreateBrowser(); });
    // The window and its buttons stay disabled until the common exit below re-enables them.
    Cancel.setEnabled(false);
    cmdOK.setEnabled(false);
    setMousePointer(ui::vbHourglass);
    setEnabled(false);
    proc.step([&] { must(CurrentOPCBrowser).MoveTo(Global::SplitNodePath(splitPath, SplitSeparator)); });

    // The base and the item that the alias stands for: the leaf's item ID less the base.
    QString base;
    proc.step(
        [&] { base = nav.SetGetAlias(QString::number(opc::prop::Base), must(branch).Key(), QString()).toString(); });
    QString target;
    QString leafItemId;
    const ui::ListItemRef leaf = nav.NavigatorListView.SelectedItem();
    proc.step([&] { leafItemId = must(CurrentOPCBrowser).GetItemID(must(leaf).Text()); });
    // For item ID "Dev.Area.Tag1", base "Dev.Area." (9 characters) and leaf text "Tag1", the
    // target is mid(9) = "Tag1". Otherwise, the emptied name skips creation.
    if (leaf && leafItemId.contains(base, Qt::CaseInsensitive) && leafItemId.contains(leaf->Text()))
      target = leafItemId.mid(base.size());
    else
      AliasName.setText(QString());

    // The alias.
    bool created = false;
    if (!AliasName.Text().isEmpty()) {
      const QString name = AliasName.Text();
      const QString answer = nav.AddItemNewDefinition(name, base, target, CommandAliasCreate);
      // An empty answer leaves the lambda, and the common exit still runs.
      if (answer.isEmpty()) return;
      QString aliasItemId;
      proc.step([&] { aliasItemId = must(CurrentOPCBrowser).GetItemID(name); });
      // The new leaf is read like a browsed one, including its AliasOf property.
      LeafEntry entry = nav.leafWithAlias(proc, name, aliasItemId, base);
      separator.restore();
      proc.step([&] { nav.CollectionLeafArray.Append(must(branch).FullPath(), entry); });

      // The row is keyed as the leaf list keys its rows ("x" + item ID); one with that key makes
      // way for it.
      ui::ListItemCollection& rows = nav.NavigatorListView.ListItems();
      const QString rowKey = LeafKeyPrefix + aliasItemId;
      auto addRow = [&] { return rows.Add(0, rowKey, name, ImageLeaf, ImageLeaf); };
      ui::ListItemRef row;
      // If adding the row fails, the row holding that key is removed and the add is tried once
      // more. A second failure is reported and ends OK.
      if (!proc.step([&] { row = addRow(); })) {
        proc.step([&] { rows.Remove(rowKey); });
        if (!proc.step([&] { row = addRow(); })) {
          ui::MsgBox(LanguageResources::MessageText(1270), ui::vbOKOnly);
          return;
        }
      }
      // These fill the same tag and columns that browsed leaves carry: item ID, base and alias-of.
      row->setTag(TagLeaf);
      row->setSubItems(1, entry.itemId);
      row->setSubItems(2, entry.base);
      row->setSubItems(3, entry.aliasOf);
      row->setSelected(true);
      created = true;
    }
    // An empty name, or a created alias: the alias branch is to be browsed again.
    if (created || AliasName.Text().isEmpty()) markAliasBranch();
  });
  // Every way out.
  CurrentOPCBrowser.reset();
  // This resets the tree's separator even on early returns, where the separator switch was never
  // restored.
  tree.setPathSeparator(TreeSeparator);
  Cancel.setEnabled(true);
  cmdOK.setEnabled(true);
  setEnabled(true);
  setMousePointer(ui::vbDefault);
  // Unloading also releases server_ through Form_Unload.
  unload();
}

void AliasCreateOnly::markAliasBranch() {
  if (AliasBranchItemID.isEmpty()) return;
  frmNavigator& nav = *forms::frmNavigator;
  // The counter rises before the add, so each placeholder key is new: a counter at 41 gives
  // TagDummy + "42".
  ++DummyNodeCounter;
  if (const ui::NodeRef node = nav.NavigatorTreeView.Nodes().find(AliasBranchItemID)) {
    // Dropping the cached leaves makes the next expansion read them from the server.
    nav.CollectionLeafArray.Remove(node->FullPath());
    node->setImage(ImageUnbrowsed);
    node->setSelectedImage(ImageUnbrowsed);
    // A branch not browsed yet has its placeholder already.
    const ui::NodeRef first = node->Child();
    if (!first || first->Tag() != TagDummy) {
      // A failing add (for example, a key in use) is ignored, and the branch is left without a
      // placeholder.
      try {
        LastAddedNode = nav.NavigatorTreeView.Nodes().Add(node, ui::tvwChild,
                                                          TagDummy + QString::number(DummyNodeCounter), TagDummy);
        LastAddedNode->setBackColor(DummyColor);
        LastAddedNode->setForeColor(DummyColor);
        LastAddedNode->setTag(TagDummy);
        LastAddedNode->setExpanded(false);
      } catch (const rt::RuntimeError&) {
      }
    }
  }
  // The noted branch is forgotten even when no node with that key was found.
  AliasBranchItemID.clear();
}
