// Browsing the server's address space: SetServer starts anew from the root, AddLevel reads one
// level below a node, SetGetAlias reads one vendor item property. Each operation makes its own
// browser and releases it at its end.
//
// Cost: SetServer reads the root's leaves and the first-level branches; AddLevel reads one level.
// Both are linear in the names they read (one GetItemID and one property read per name), never in
// the size of the whole address space, unless the server or the user asks for a flat browse.
#include "core/Global.h"
#include "core/Globals.h"
#include "mainwindow/Windows.h"
#include "navigator/BrowseState.h"
#include "navigator/DadOdeProp1.h"
#include "navigator/NavigatorTags.h"
#include "navigator/TreePath.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>

#include <vector>

using lang::LanguageResources;
using namespace navigator;

namespace {

constexpr int32_t NoBrowser = -32768;

// The names that the browser's last ShowBranches or ShowLeafs listed.
std::vector<QString> shownNames(const opc::OPCBrowser& browser) { return {browser.begin(), browser.end()}; }

// A name's item ID: what the browser says, or the name itself when that fails or is empty. The
// call is a step of the browse (`proc`, which passes over failing steps): a lost server ends it.
// `refused`, where given, is set when the call failed (the name stands in for an item ID the server
// has not told).
QString itemIdOf(rt::Procedure& proc, opc::OPCBrowser* browser, const QString& name, bool* refused = nullptr) {
  if (!browser) return name;
  QString id;
  if (!proc.step([&] { id = browser->GetItemID(name); })) {
    if (refused) *refused = true;
    return name;
  }
  return id.isEmpty() ? name : id;
}

}  // namespace

// ---- Progress -------------------------------------------------------------------------------------

// One name read: the bar keeps its maximum 250 ahead of its value.
void frmNavigator::progressStep() {
  ++BrowseCounter;
  if (!CurrentProgressBar) return;
  try {
    if (CurrentProgressBar->Value() <= static_cast<float>(BrowseCounter))
      CurrentProgressBar->setMax(static_cast<float>(BrowseCounter) + 250);
    CurrentProgressBar->setValue(static_cast<float>(BrowseCounter));
  } catch (const rt::RuntimeError&) {
  }
}

// ---- Tree nodes -------------------------------------------------------------------------------------

bool frmNavigator::addBranchNode(const QString& parentKey, int relationship, const QString& itemId, const QString& name,
                                 const QString& tag) {
  ui::NodeRef node;
  try {
    node = NavigatorTreeView.Nodes().Add(parentKey, relationship, itemId, name, ImageUnbrowsed, ImageUnbrowsed);
  } catch (const rt::RuntimeError&) {
    return false;  // a key in use: the branch is left out with its placeholder
  }
  LastAddedNode = node;
  node->setTag(tag);
  ++DummyNodeCounter;
  try {
    ui::NodeRef dummy =
        NavigatorTreeView.Nodes().Add(node, ui::tvwChild, TagDummy + QString::number(DummyNodeCounter), TagDummy);
    dummy->setBackColor(DummyColor);
    dummy->setForeColor(DummyColor);
    dummy->setTag(TagDummy);
    dummy->setExpanded(false);
  } catch (const rt::RuntimeError&) {
  }
  return true;
}

int frmNavigator::flatOptionValue() const {
  // The browse-options dialog's flat box (loading the dialog shows the setting in it).
  return forms::DadOdeProp1->flatOption.Value();
}

// ---- SetServer --------------------------------------------------------------------------------------

void frmNavigator::SetServer(const std::shared_ptr<opc::OPCServer>& SrvDisp) {
  rt::Procedure proc("frmnavigator", "Sub SetServer", QStringLiteral("(SrvDisp=<OPCServer>)"));
  proc.onError([](const rt::RuntimeError&) {
    LastAddedNode.reset();
    CurrentOPCBrowser.reset();
    return rt::ErrorAction::Pass;
  });
  // The first level is noted as browsed whole or not on every way out: one not whole is browsed
  // again at the next adding of items, once for the server.
  bool firstLevelWhole = false;
  levelsAgain_.serverGiven(SrvDisp);
  levelsAgain_.browseBegins(RootKey);
  const auto noteFirstLevel = qScopeGuard([&] { levelsAgain_.browseEnds(RootKey, RootKey, firstLevelWhole); });
  proc.run([&] {
    // A new browse: no cached leaves, the progress bar from zero.
    CollectionLeafArray = LeafCache{};
    if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(true);
    if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(true);
    if (!CurrentProgressBar) CurrentProgressBar = &DizIzaProgressBar;
    CurrentProgressBar->setValue(0);
    CurrentProgressBar->setMin(0);
    CurrentProgressBar->setMax(1);
    CurrentProgressBar->setValue(0);
    AliasBranchItemID.clear();
    CurrentOPCBrowser.reset();

    // The browser, and how the server organizes its address space. A failing step is passed
    // over; a lost server ends the browse without a word (the recovery tells of the loss).
    proc.resumeNext();
    proc.endAtLostServer();
    auto noBrowser = [&] {
      BrowseOrganization = NoBrowser;
      CurrentOPCBrowser.reset();
      ui::MsgBox(LanguageResources::MessageText(1291) + QStringLiteral("\r\n") + LanguageResources::MessageText(1292),
                 ui::vbOKOnly, LanguageResources::MessageText(1293));
    };
    if (!proc.step([&] { CurrentOPCBrowser = mainwindow::must(SrvDisp).CreateBrowser(); }) || !CurrentOPCBrowser) {
      noBrowser();
      return;
    }
    opc::OPCBrowser& browser = *CurrentOPCBrowser;
    if (!proc.step([&] { BrowseOrganization = browser.Organization(); })) {
      noBrowser();
      return;
    }

    // The user's filters; a server that cannot list its branches is browsed flat.
    BrowseAccessRights = (BrowseReadOn == 1 && BrowseWriteOn == 1) ? 0 : (BrowseReadOn != 0 ? 1 : 2);
    FlatAddressSpace = BrowseFlatOption != 0;
    bool filtered = proc.step([&] { browser.setAccessRights(BrowseAccessRights); });
    filtered = proc.step([&] { browser.setDataType(BrowseDataType); }) && filtered;
    filtered = proc.step([&] { browser.setFilter(BrowseFilter); }) && filtered;
    filtered = proc.step([&] { browser.ShowBranches(); }) && filtered;
    // A listing that the server refuses lists nothing: the browser still holds the names of the
    // listing before it. A flat listing for want of the branches is not the server's whole first
    // level either.
    const bool flatAsked = BrowseOrganization == opc::OPCFlat || FlatAddressSpace;
    bool leavesShown = false;
    bool branchesShown = flatAsked || filtered;
    // An item ID the server refused is listed under the name: the first level is not whole either.
    bool itemIdRefused = false;
    if (!filtered || flatAsked) {
      leavesShown = proc.step([&] { browser.ShowLeafs(true); });
      FlatAddressSpace = true;
    }

    // A new tree with its root.
    NavigatorListView.ListItems().Clear();
    NavigatorTreeView.Nodes().Clear();
    LastListedNodeKey.clear();
    releasedNodeKey_.clear();
    ++BrowseCounter;
    proc.step([&] {
      LastAddedNode = NavigatorTreeView.Nodes().Add({}, ui::tvwLast, RootKey, RootKey, ImageRoot, ImageRoot);
    });

    QString lastName;
    if (!FlatAddressSpace) {
      // The root's leaves and the first-level branches, without the user's filters.
      proc.step([&] { browser.MoveToRoot(); });
      proc.step([&] { browser.setAccessRights(0); });
      proc.step([&] { browser.setDataType(0); });
      proc.step([&] { browser.setFilter(QString(QChar(0))); });
      leavesShown = proc.step([&] { browser.ShowLeafs(); });
      QString base;
      proc.step([&] { base = SetGetAlias(QString::number(opc::prop::Base), QString(), QString()).toString(); });
      LeafList leaves;
      if (leavesShown) {
        for (const QString& name : shownNames(browser)) {
          progressStep();
          LeafEntry entry = leafWithAlias(proc, name, itemIdOf(proc, &browser, name, &itemIdRefused), base);
          leaves.push_back(std::move(entry));
          lastName = name;
        }
      }
      CollectionLeafArray.Add(RootKey, std::move(leaves));
      branchesShown = proc.step([&] { browser.ShowBranches(); });
      if (branchesShown) {
        for (const QString& name : shownNames(browser)) {
          progressStep();
          addBranchNode(RootKey, ui::tvwChild, itemIdOf(proc, &browser, name, &itemIdRefused), name,
                        TagFirstLevelBranch);
          lastName = name;
        }
      }
    } else {
      // Every leaf of the address space under the root, with the user's filters; a leaf's base
      // is its item ID less its name.
      LeafList leaves;
      if (leavesShown) {
        for (const QString& name : shownNames(browser)) {
          progressStep();
          const QString itemId = itemIdOf(proc, &browser, name, &itemIdRefused);
          LeafEntry entry =
              leafWithAlias(proc, name, itemId, itemId.left(std::max<qsizetype>(0, itemId.size() - name.size())));
          leaves.push_back(std::move(entry));
          lastName = name;
        }
      }
      CollectionLeafArray.Add(RootKey, std::move(leaves));
    }

    firstLevelWhole = leavesShown && branchesShown && !itemIdRefused;

    // The tree opened at its root, or the message that nothing could be browsed.
    if (!lastName.isEmpty()) {
      proc.step([&] { CurrentProgressBar->setMax(static_cast<float>(std::max(BrowseCounter, 1))); });
      proc.step([&] { NavigatorTreeView.Nodes().Item(RootKey)->setExpanded(true); });
    } else {
      ui::MsgBox(LanguageResources::MessageText(1294), ui::vbOKOnly);
    }
  });
  // Every way out.
  LastAddedNode.reset();
  CurrentOPCBrowser.reset();
  FlatAddressSpace = false;
}

// ---- AddLevel -----------------------------------------------------------------------------------------

void frmNavigator::AddLevel(const std::shared_ptr<opc::OPCServer>& BrowserObj, const ui::NodeRef& MyNode, int32_t iRel,
                            const QString& /*strBrowserStart*/) {
  rt::Procedure proc(
      "frmnavigator", "Sub AddLevel",
      rt::argText(
          {{"BrowserObj", QStringLiteral("<OPCServer>")}, {"MyNode", QStringLiteral("<Node>")}, {"iRel", iRel}}));
  // The tree's separator is switched while the path is split into branch names; it comes back,
  // and the browser goes back to the root, on every way out, also when the server fails half-way,
  // so that the next browse starts from a known place.
  SeparatorSwitch separator(NavigatorTreeView, NavigatorTreeView.PathSeparator());
  proc.onError([](const rt::RuntimeError&) {
    LastAddedNode.reset();
    return rt::ErrorAction::Pass;
  });
  // The level is noted as browsed whole or not on every way out: one whose listing of branches or
  // leaves the server refused (nothing listed), whose item IDs it refused (listed under their
  // names), or whose browse ended half-way, is browsed again the next time it is shown, once for
  // the server.
  const QString levelPath = MyNode->FullPath();
  const QString levelKey = MyNode->Key();
  bool levelWhole = false;
  bool itemIdRefused = false;
  levelsAgain_.browseBegins(levelPath);
  const auto noteLevel = qScopeGuard([&] { levelsAgain_.browseEnds(levelPath, levelKey, levelWhole); });
  proc.run([&] {
    // A browser of the server, and how it organizes its address space.
    MousePointerHourglass();
    CurrentOPCBrowser.reset();
    // A failing step is passed over; a lost server ends the browse without a word (the recovery
    // tells of the loss), so that nothing is cached, shown or said from what the lost call left.
    proc.resumeNext();
    proc.endAtLostServer();
    proc.step([&] { CurrentOPCBrowser = mainwindow::must(BrowserObj).CreateBrowser(); });
    opc::OPCBrowser* browser = CurrentOPCBrowser.get();
    proc.step([&] { BrowseOrganization = mainwindow::must(CurrentOPCBrowser).Organization(); });
    auto onBrowser = [&](auto&& call) { proc.step([&] { call(mainwindow::must(CurrentOPCBrowser)); }); };
    const QString nodeKey = MyNode->Key();
    NavigatorTreeView.setPathSeparator(SplitSeparator);
    const QString splitPath = MyNode->FullPath();

    // Flat or hierarchical.
    const bool flat = flatOptionValue() == 1 || BrowseOrganization == opc::OPCFlat || FlatAddressSpace;
    LeafList leaves;
    if (flat) {
      // A flat space: every leaf below the filter in one list.
      proc.step([&] {
        CurrentProgressBar->setMax(250);
        CurrentProgressBar->setValue(50);
      });
      if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(true);
      if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(true);
      if (BrowseFilter.size() == 1) BrowseFilter = QStringLiteral("*");
      onBrowser([](opc::OPCBrowser& b) { b.MoveToRoot(); });
      onBrowser([](opc::OPCBrowser& b) { b.setAccessRights(BrowseAccessRights); });
      onBrowser([](opc::OPCBrowser& b) { b.setDataType(BrowseDataType); });
      onBrowser([](opc::OPCBrowser& b) { b.setFilter(BrowseFilter); });
      const bool leavesShown = browser && proc.step([&] { browser->ShowLeafs(true); });
      QString base;
      proc.step([&] { base = SetGetAlias(QString::number(opc::prop::Base), nodeKey, QString()).toString(); });
      if (leavesShown) {
        for (const QString& name : shownNames(*browser)) {
          progressStep();
          LeafEntry entry = leafWithAlias(proc, name, itemIdOf(proc, browser, name, &itemIdRefused), base);
          leaves.push_back(std::move(entry));
        }
      }
      // The leaves are cached under the node's path; an empty node shows so.
      separator.restore();
      const bool empty = leaves.empty();
      proc.step([&] { CollectionLeafArray.Add(MyNode->FullPath(), std::move(leaves)); });
      ++BrowseCounter;
      proc.step([&] {
        if (empty && MyNode->Children() == 0) {
          MyNode->setExpandedImage(ImageEmpty);
          MyNode->setSelectedImage(ImageEmpty);
          MyNode->setImage(ImageEmpty);
        } else {
          MyNode->setExpandedImage(ImageBranchOpen);
          MyNode->setImage(ImageBranch);
        }
      });
      if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
      if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
      levelWhole = leavesShown && !itemIdRefused;
      return;
    }

    // To the node's position, then its branches with the user's filters.
    opc::Array<QString> position;
    proc.step([&] { position = Global::SplitNodePath(splitPath, SplitSeparator); });
    onBrowser([&](opc::OPCBrowser& b) { b.MoveTo(position); });
    onBrowser([](opc::OPCBrowser& b) { b.setAccessRights(BrowseAccessRights); });
    onBrowser([](opc::OPCBrowser& b) { b.setDataType(BrowseDataType); });
    onBrowser([](opc::OPCBrowser& b) { b.setFilter(BrowseFilter); });
    const bool branchesShown = browser && proc.step([&] { browser->ShowBranches(); });
    separator.restore();

    // The child branches.
    if (branchesShown) {
      for (const QString& name : shownNames(*browser)) {
        progressStep();
        const QString itemId = itemIdOf(proc, browser, name, &itemIdRefused);
        proc.step([&] {
          const rt::Variant kind = SetGetAlias(QString::number(opc::prop::ObjectType), itemId, QString());
          if (!kind.isEmpty() && kind.toLong() == 6) AliasBranchItemID = itemId;
        });
        addBranchNode(nodeKey, iRel, itemId, name, TagBranch);
      }
    }

    // The leaves.
    onBrowser([](opc::OPCBrowser& b) { b.setAccessRights(BrowseAccessRights); });
    onBrowser([](opc::OPCBrowser& b) { b.setDataType(BrowseDataType); });
    onBrowser([](opc::OPCBrowser& b) { b.setFilter(BrowseFilter); });
    const bool leavesShown = browser && proc.step([&] { browser->ShowLeafs(); });
    QString base;
    proc.step([&] { base = SetGetAlias(QString::number(opc::prop::Base), nodeKey, QString()).toString(); });
    if (leavesShown) {
      for (const QString& name : shownNames(*browser)) {
        progressStep();
        if (name.isEmpty()) continue;
        LeafEntry entry = leafWithAlias(proc, name, itemIdOf(proc, browser, name, &itemIdRefused), base);
        leaves.push_back(std::move(entry));
      }
    }
    const bool empty = leaves.empty();
    proc.step([&] { CollectionLeafArray.Add(MyNode->FullPath(), std::move(leaves)); });

    // The node's images tell whether it holds anything.
    proc.step([&] {
      if (empty && MyNode->Children() == 0) {
        MyNode->setExpandedImage(ImageEmpty);
        MyNode->setSelectedImage(ImageEmpty);
        MyNode->setImage(ImageEmpty);
      } else {
        MyNode->setExpandedImage(ImageBranchOpen);
        MyNode->setImage(ImageBranch);
      }
    });

    // The new-definition node, from which the item-definition dialogs are opened.
    addNewDefinitionNode(proc, MyNode, iRel);
    levelWhole = branchesShown && leavesShown && !itemIdRefused;

    // Back to the root, so that the next browse starts there.
    proc.clearErr();
    if (browser && !proc.step([&] { browser->MoveToRoot(); }))
      ui::MsgBox(LanguageResources::MessageText(1289), ui::vbOKOnly);
  });
  // Every way out: the browser goes back to the root before it is released.
  if (CurrentOPCBrowser) {
    try {
      CurrentOPCBrowser->MoveToRoot();
    } catch (const rt::RuntimeError&) {
    }
  }
  LastAddedNode.reset();
  CurrentOPCBrowser.reset();
  separator.restore();
  MousePointerDefault();
}

// ---- The new-definition node ---------------------------------------------------------------------

// Adds the node below MyNode unless it has one already, and keeps it only where the server can
// define items there: on a DA 1.0 server of the maker when the branch's scope command answers (the
// node's Tag becomes the scope), on a DA 2.0 server when the branch's object kind is a number
// other than 6 (the alias branch). Other DA 1.0 servers do not take the command item, so they are
// not asked. A scope command that met the lost server leaves the browse (`proc`) quietly.
void frmNavigator::addNewDefinitionNode(rt::Procedure& proc, const ui::NodeRef& MyNode, int32_t iRel) {
  const ui::NodeRef first = MyNode->Child();
  if (first && first->Key().startsWith(NewDefinitionNodeText, Qt::CaseInsensitive)) return;
  ++BrowseCounter;
  ui::NodeRef node;
  proc.clearErr();
  const bool added = proc.step([&] {
    node = NavigatorTreeView.Nodes().Add(MyNode->Key(), iRel, NewDefinitionNodeText + QString::number(BrowseCounter),
                                         NewDefinitionNodeText, ImageNewDefinition, ImageNewDefinition);
  });
  if (!added || !node) {
    ui::MsgBox(proc.err().Description, ui::vbOKOnly, LanguageResources::MessageText(1288));
    return;
  }
  node->setTag(TagNewDefinition);
  node->setExpandedImage(ImageNewDefinition);

  auto removeNode = [&] { proc.step([&] { NavigatorTreeView.Nodes().Remove(node); }); };
  if (ServerOPCVersion == 1) {
    if (!ConnectedKorvaneServer) {
      removeNode();
      return;
    }
    // The scope of the branch being read, which need not be the one the user has selected (a
    // branch opened with its plus button): it is selected for the time of the command.
    const ui::NodeRef selected = NavigatorTreeView.SelectedItem();
    NavigatorTreeView.setSelectedItem(MyNode);
    QString object;
    QString device;
    QString answer;
    const rt::LostServerWatch lostServer;
    proc.step([&] {
      const QString command = SetGetScope(CommandGetScope, object, device);
      answer = AddItemNewDefinition(command, QString(), QString(), QString());
    });
    proc.step([&] { NavigatorTreeView.setSelectedItem(selected && !selected->removed() ? selected : ui::NodeRef()); });
    if (answer.isEmpty()) {
      removeNode();
      // A command that met the lost server ends the browse here, quietly: the recovery tells of it.
      if (lostServer.met()) proc.leave();
      return;
    }
    node->setTag(device.contains(QStringLiteral("[ZQ:"), Qt::CaseInsensitive) ? answer : answer.mid(object.size()));
    ++BrowseCounter;
  } else if (ServerOPCVersion == 2) {
    const rt::Variant kind = SetGetAlias(QString::number(opc::prop::ObjectType), MyNode->Key(), QString());
    if (kind.vt() != rt::VT_I4 || kind.toLong() == 6) {
      removeNode();
      return;
    }
    ++BrowseCounter;
  }
}

// ---- Vendor item properties ------------------------------------------------------------------------

rt::Variant frmNavigator::SetGetAlias(const QString& strAttribute, const QString& strBrowserItemID,
                                      const QString& /*unused*/) {
  bool ok = false;
  const int32_t id = strAttribute.trimmed().toInt(&ok);
  if (!NavigatorServer) return {};
  opc::Array<int32_t> ids(1);
  ids(1) = ok ? id : 0;
  opc::Array<rt::Variant> values;
  opc::Array<int32_t> errors;
  try {
    NavigatorServer->GetItemProperties(strBrowserItemID, 1, ids, values, errors);
  } catch (const rt::RuntimeError&) {
    return {};
  }
  return values.size() >= 1 ? values(1) : rt::Variant();
}

LeafEntry frmNavigator::leafWithAlias(rt::Procedure& proc, const QString& name, const QString& itemId,
                                      const QString& base) {
  LeafEntry entry{name, itemId, base, {}};
  proc.step([&] { entry.aliasOf = SetGetAlias(QString::number(opc::prop::AliasOf), itemId, QString()).toString(); });
  return entry;
}
