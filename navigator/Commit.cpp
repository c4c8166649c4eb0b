// Adding the picked items to a group, and the navigator's group and item operations by name.
//
// AddItemstoGroup shows the navigator modally (its leaf list is freed while it is closed and
// listed again from the leaf cache when it shows; a deeper level whose browse was not whole is
// browsed again first, once for the server); OK adds every entry of the add list to the group in
// one call, records the accepted items and lists the refused ones with the server's reason, while
// putting them back into the add list (the navigator then stays open). Cancel empties the add list
// and hides the navigator; closed by its close box, it keeps the entries the user picked, but the
// refused items that a commit put back leave the add list: they are not the next add's.
//
// Cost: the commit is linear in the add list (one AddItems call for all, then one read-back of
// each accepted item's properties). DelItem searches the group's list and takes the item out of
// it, so a call costs the list's length; while a removal bracket is open on the group, the bracket
// finds the item in a queue per server handle made once and takes the removed records out of the
// list together, so that removing the items of many rows costs each the same.
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MessageList.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/RemovalBracket.h"
#include "mainwindow/Windows.h"
#include "navigator/BrowseState.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <utility>

using lang::LanguageResources;
using mainwindow::must;

namespace {

constexpr int32_t NoBrowser = -32768;
const QString CRLF = QStringLiteral("\r\n");

// Every commit asks for text values: flat browsing ends before the user can commit.
constexpr int16_t RequestedType(bool flat) { return flat ? rt::VT_EMPTY : rt::VT_BSTR; }

// The text, as the string of the previous equal text when there is one: the items of a commit
// mostly have the same access rights and quality, and every item and its grid row keep these texts.
QString sharedText(QString text, QString& previous) {
  if (text == previous) return previous;
  previous = text;
  return text;
}

}  // namespace

// ---- The entry point ------------------------------------------------------------------------------------

void frmNavigator::AddItemstoGroup(const QString& GrpName) {
  rt::Procedure proc("frmnavigator", "Sub AddItemstoGroup", rt::argText({{"GrpName", GrpName}}));
  proc.run([&] {
    CurrentGroupName = GrpName;
    if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
    if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
    cmdButtons[2].setEnabled(BrowseOrganization != NoBrowser);
    CurrentProgressBar = &DizIzaProgressBar;
    CurrentProgressBarFrame = &DizIzaProgressBarFrame;
    CurrentProgressBarFrameFrame = &DizIzaProgressBarFrameFrame;
    // The deeper levels whose browse was not whole are browsed again before the tree shows; a
    // browse that met the lost server ends the command: the navigator does not open over it.
    NavigatorServer = forms::Form1->ReturnMyOPCServer();
    const rt::LostServerWatch lostServer;
    browseLevelsAgain();
    if (lostServer.met()) return;
    relistLeaves();
    ++timesShown_;
    Show(ui::vbModal);
    // Closed: its leaf rows, the add list and the commit's batch are freed (the command that
    // opened it gives the memory back). The items a commit refused and put back belong to this
    // add: closed by its close box, the window may still hold them, and they leave the add list
    // (what the user picked and did not commit stays, as closing only hides the window).
    dropRefusedEntries();
    releaseLeafList();
  });
}

void frmNavigator::dropRefusedEntries() {
  if (refusedEntries_.isEmpty()) return;
  QHash<QString, int> refused;
  for (const QString& id : std::as_const(refusedEntries_)) ++refused[id];
  refusedEntries_.clear();
  QStringList kept;
  for (int i = 0; i < addList.ListCount(); ++i) {
    const QString entry = addList.List(i);
    auto it = refused.find(entry);
    if (it != refused.end() && it.value() > 0)
      --it.value();
    else
      kept << entry;
  }
  if (kept.size() == addList.ListCount()) return;
  addList.Clear();
  for (const QString& entry : std::as_const(kept)) addList.AddItem(entry);
}

void frmNavigator::EnableButtons(bool b0, bool b1, bool b2) {
  cmdButtons[0].setEnabled(b0);
  cmdButtons[1].setEnabled(b1);
  cmdButtons[2].setEnabled(b2);
}

// ---- OK, Cancel, browse options ------------------------------------------------------------------------

void frmNavigator::cmdButtons_Click(int16_t Index) {
  rt::Procedure proc("frmnavigator", "Sub cmdButtons_Click", rt::argText({{"Index", Index}}));
  proc.run([&] {
    // The group of the main tree's selected node.
    std::shared_ptr<CGroup> group;
    proc.step([&] { group = groupNamed(must(forms::Form1->DadOdeTreeView.SelectedItem()).Text()); },
              [&](const rt::RuntimeError&) {
                Global::EraseItemArrays();
                EnableButtons(true, true, true);
                MousePointerDefault();
                ui::MsgBox(LanguageResources::MessageText(1278) + QStringLiteral(" ") + CRLF +
                               LanguageResources::MessageText(1279),
                           ui::vbOKOnly);
                return rt::ErrorAction::Pass;
              });
    if (!group) {
      addList.Clear();
      refusedEntries_.clear();
      NavigatorCanceled = true;
      Global::EraseItemArrays();
      EnableButtons(true, true, true);
      MousePointerDefault();
      Hide();
      ui::MsgBox(LanguageResources::MessageText(1277), ui::vbOKOnly);
      return;
    }
    CurrentGroupName = group->Name();
    CurrentGroup = group;
    proc.step([&] { forms::Form1->SetMyOPCGroup(group->Disp()); });
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();

    // From here on a failing step is skipped. The group is suspended while items are added.
    proc.resumeNext();
    if (group->IsSubscribed() == 0) {
      proc.step([&] { must(WorkOPCGroup).setIsSubscribed(true); });
      proc.step([&] { must(WorkOPCGroup).setIsActive(false); });
    }

    if (Index == 1) {  // Cancel
      addList.Clear();
      refusedEntries_.clear();
      NavigatorCanceled = true;
      EnableButtons(true, true, true);
      MousePointerDefault();
      Global::EraseItemArrays();
      Hide();
    } else if (Index == 2) {  // browse options; the add list keeps its entries
      // A group that met the lost server: no options are asked for (the recovery tells of the
      // loss and closes the navigator).
      if (proc.metLostServer()) return;
      MousePointerHourglass();
      EnableButtons(false, false, false);
      proc.step([&] { BrowseNavigator(); });
      EnableButtons(true, true, true);
      MousePointerDefault();
    } else if (Index == 0) {  // OK: the commit
      // 5.1 Nothing to add: the navigator stays open.
      const int n = addList.ListCount();
      if (n == 0) {
        Global::EraseItemArrays();
        EnableButtons(true, true, true);
        MousePointerDefault();
        ui::MsgBox(LanguageResources::MessageText(1276), ui::vbOKOnly);
        return;
      }
      EnableButtons(false, false, false);
      MousePointerHourglass();

      // 5.3 - 5.4 The batch: every item takes the next client handle, also one that is refused.
      Global::RedimItemArrays(n);
      opc::Array<QString> itemIds(n);
      opc::Array<int32_t> clientHandles(n);
      opc::Array<int16_t> requestedTypes(n);
      for (int32_t i = 1; i <= n; ++i) {
        Global::BatchItemIDs[i] = addList.List(i - 1);
        Global::BatchMemoryStatus[i] = true;
        Global::BatchClientHandles[i] = NextItemClientHandle++;
        Global::BatchAccessPaths[i] = QString();
        Global::BatchLineHighs[i] = 250;
        Global::BatchRequestedDataTypes[i] = RequestedType(FlatAddressSpace);
        itemIds(i) = Global::BatchItemIDs[i];
        clientHandles(i) = Global::BatchClientHandles[i];
        requestedTypes(i) = Global::BatchRequestedDataTypes[i];
      }

      // 5.5 One call for all. When it fails as a whole, every item counts as refused, without a
      // reason.
      WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
      opc::Array<int32_t> serverHandles;
      opc::Array<int32_t> errors;
      bool added = proc.step([&] {
        must(must(WorkOPCGroup).OPCItems()).AddItems(n, itemIds, clientHandles, serverHandles, errors, requestedTypes);
      });
      // A lost server added nothing: the add list stays as it is, and the loss's own message
      // follows.
      if (!added && proc.metLostServer()) {
        Global::EraseItemArrays();
        EnableButtons(true, true, true);
        MousePointerDefault();
        return;
      }
      added = added && serverHandles.size() >= n && errors.size() >= n;
      if (added) {
        for (int32_t i = 1; i <= n; ++i) {
          Global::BatchServerHandles[i] = serverHandles(i);
          Global::BatchErrors[i] = errors(i);
        }
      }

      // 5.6 - 5.7 The refused items go back into the add list and into the error list; the
      // accepted ones are recorded in the group, in add-list order.
      const std::shared_ptr<opc::OPCServer> server = forms::Form1->ReturnMyOPCServer();
      bool refused = false;
      QString lastRights, lastQuality;
      addList.setVisible(false);
      addList.Clear();
      refusedEntries_.clear();
      proc.step([&] { forms::MessageList->MsgListView.ListItems().Clear(); });
      for (int32_t i = 1; i <= n; ++i) {
        if (!added || Global::BatchErrors[i] != 0) {
          refused = true;
          addList.AddItem(Global::BatchItemIDs[i]);
          refusedEntries_ << Global::BatchItemIDs[i];
          ui::ListItemRef row;
          proc.step([&] { row = forms::MessageList->MsgListView.ListItems().Add(0, {}, Global::BatchItemIDs[i]); });
          if (added) proc.step([&] { must(row).setSubItems(1, must(server).GetErrorString(Global::BatchErrors[i])); });
          proc.step([&] { must(row).setSubItems(2, must(WorkOPCGroup).Name()); });
          continue;
        }
        std::shared_ptr<opc::OPCItem>& item = Global::BatchOPCItems[i];
        proc.step([&] { item = must(must(WorkOPCGroup).OPCItems()).GetOPCItem(Global::BatchServerHandles[i]); });
        proc.step([&] { Global::BatchCanonTypes[i] = must(item).CanonicalDataType(); });
        proc.step([&] { Global::BatchItemAccessPaths[i] = must(item).AccessPath(); });
        proc.step([&] {
          Global::BatchAccessRights[i] =
              sharedText(Global::AccessRightsToString(must(item).AccessRights()), lastRights);
        });
        proc.step([&] {
          Global::BatchQualities[i] = sharedText(Global::QualityToString(must(item).Quality()), lastQuality);
        });
        proc.step([&] { Global::BatchTimeStamps[i] = must(item).TimeStamp(); });
        proc.step([&] { Global::BatchGroupNames[i] = must(must(item).Parent()).Name(); });
        proc.step([&] {
          must(CurrentGroup)
              .AddItem(Global::BatchItemIDs[i], Global::BatchMemoryStatus[i], Global::BatchClientHandles[i],
                       Global::BatchServerHandles[i], Global::BatchErrors[i], Global::BatchOPCItems[i],
                       Global::BatchRequestedDataTypes[i], Global::BatchCanonTypes[i], Global::BatchCanonTypes[i],
                       Global::BatchLineHighs[i], Global::BatchAccessRights[i], Global::BatchItemAccessPaths[i],
                       Global::BatchQualities[i], Global::BatchGroupNames[i], Global::BatchTimeStamps[i]);
        });
      }

      // 5.8 - 5.9
      addList.setVisible(true);
      NavigatorCanceled = false;
      EnableButtons(true, true, true);
      MousePointerDefault();
      Global::EraseItemArrays();
      if (!refused) {
        Hide();
      } else if (proc.cond([&] { return forms::MessageList->MsgListView.ListItems().Count() > 0; })) {
        proc.step([&] { forms::MessageList->Show(ui::vbModal); });
        proc.step([&] {
          if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
        });
      }
    }

    // Closing steps.
    Global::EraseItemArrays();
    EnableButtons(true, true, true);
    MousePointerDefault();
  });
}

// ---- Group and item operations ------------------------------------------------------------------------

std::shared_ptr<CGroup> frmNavigator::lookUpGroup(const QString& name) {
  std::shared_ptr<CGroup> group = groupNamed(name);
  if (group) makeCurrent(name, group);
  return group;
}

void frmNavigator::makeCurrent(const QString& name, const std::shared_ptr<CGroup>& group) {
  CurrentGroupName = name;
  CurrentGroup = group;
  forms::Form1->SetMyOPCGroup(group->Disp());
  WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
}

// Removes the first item of the group with the server handle SrvHdl (the item ID takes no part),
// on the server and in the record; the record goes whatever the server answered.
bool frmNavigator::DelItem(const QString& GrpName, const QString& ItemName, int32_t SrvHdl) {
  bool result = false;
  rt::Procedure proc("frmnavigator", "Function DelItem",
                     rt::argText({{"GrpName", GrpName}, {"ItemName", ItemName}, {"SrvHdl", SrvHdl}}));
  // The open removal bracket serves its own group; another group's record leaves its list at once.
  // The lookup's own errors go to the caller; from the removal on they go to the kit. Before a
  // message or an error, the bracket's list is whole again: anyone may look at it meanwhile.
  mainwindow::RemovalBracket* const bracket = removal_;
  const auto whole = [bracket] {
    if (bracket) bracket->flush();
  };
  std::shared_ptr<CGroup> group;
  std::shared_ptr<CItem> found;
  bool bracketed = false;
  try {
    if (bracket && bracket->isNamed(GrpName)) {
      bracketed = true;
      group = bracket->group();
      makeCurrent(GrpName, group);
      found = bracket->take(SrvHdl);
    } else {
      group = lookUpGroup(GrpName);
      if (group) {
        for (const std::shared_ptr<CItem>& item : group->m_Items) {
          if (item->m_SrvHdl == SrvHdl) {
            found = item;
            break;
          }
        }
      }
    }
  } catch (...) {
    whole();
    throw;
  }
  if (!found) {
    whole();
    ui::MsgBox(LanguageResources::MessageText(1284), ui::vbOKOnly);
    return false;
  }
  // The error window's Retry runs this again, after anything may have changed the list: the record
  // is taken out as the one held, wherever it is by then.
  proc.run([&] {
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
    opc::Array<int32_t> handles(1);
    handles(1) = SrvHdl;
    opc::Array<int32_t> errors;
    try {
      must(must(WorkOPCGroup).OPCItems()).Remove(1, handles, errors);
    } catch (...) {
      whole();
      throw;
    }
    WorkOPCGroup.reset();
    if (bracketed)
      bracket->removed(found);
    else
      group->m_Items.RemoveIf([&found](const std::shared_ptr<CItem>& item) { return item == found; });
    result = true;
  });
  return result;
}

mainwindow::RemovalBracket* frmNavigator::BeginDelItems(mainwindow::RemovalBracket& bracket) {
  return std::exchange(removal_, &bracket);
}

void frmNavigator::EndDelItems(mainwindow::RemovalBracket& bracket, mainwindow::RemovalBracket* before) {
  if (removal_ == &bracket) removal_ = before;
}

// Shows the navigator for a group that the caller has just made; the last group of GroupList, or
// nothing when the user cancelled.
std::shared_ptr<CGroup> frmNavigator::AddGroupAndItems(int32_t lGrpClientHdl) {
  std::shared_ptr<CGroup> result;
  rt::Procedure proc("frmnavigator", "Function AddGroupAndItems", rt::argText({{"lGrpClientHdl", lGrpClientHdl}}));
  proc.run([&] {
    LastGroupClientHandle = lGrpClientHdl;
    if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
    if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
    Show(ui::vbModal);
    if (!NavigatorCanceled && GroupList) result = GroupList->Last();
  });
  return result;
}

bool frmNavigator::DelGroup(const std::shared_ptr<opc::OPCServer>& /*SrvDisp*/, const QString& GrpName) {
  bool result = false;
  rt::Procedure proc("frmnavigator", "Function DelGroup", rt::argText({{"GrpName", GrpName}}));
  proc.run([&] {
    const std::shared_ptr<CGroup> group = lookUpGroup(GrpName);
    if (!group) {
      ui::MsgBox(LanguageResources::MessageText(1283), ui::vbOKOnly);
      return;
    }
    int32_t position = 0;
    for (int32_t i = 1; i <= GroupList->Count(); ++i)
      if (GroupList->Item(i) == group) position = i;
    if (group->IsSubscribed() == 0) {
      must(WorkOPCGroup).setIsSubscribed(true);
      group->setIsSubscribed(-1);
    }
    must(WorkOPCGroup).setIsActive(false);
    must(WorkOPCGroup).setIsSubscribed(false);
    // Removed from the server's group collection by its server handle.
    must(must(forms::Form1->ReturnMyOPCServer()).OPCGroups()).Remove(rt::Variant(must(WorkOPCGroup).ServerHandle()));
    GroupList->Remove(position);
    WorkOPCGroup.reset();
    result = true;
  });
  return result;
}

// A record for the OPC group that the navigator holds; nothing is made on the server.
std::shared_ptr<CGroup> frmNavigator::AddGroup(const QString& strGrpName, bool /*bActive*/,
                                               int32_t /*lRequestedUpdateRate*/, int32_t lClientHdl) {
  std::shared_ptr<CGroup> record;
  rt::Procedure proc("frmnavigator", "Function AddGroup",
                     rt::argText({{"strGrpName", strGrpName}, {"lClientHdl", lClientHdl}}));
  proc.run([&] {
    record = std::make_shared<CGroup>();
    record->setName(strGrpName);
    record->setSrvHdl(0);
    record->setClientHdl(lClientHdl);
    const int32_t language = LanguageFormHandle ? LanguageFormHandle->LanguageIndex() : -1;
    record->setLCID(language == 0 ? 1031 : language == 1 ? 1033 : 0);
    record->setDisp(WorkOPCGroup);
    must(GroupList).Add(record);
  });
  return record;
}

namespace {

// Switches the first item named ItemName of the group active or inactive.
bool switchItem(frmNavigator& navigator, std::shared_ptr<CGroup> group, const QString& ItemName, bool active) {
  if (!group) return false;
  if (group->IsSubscribed() == 0) {
    must(navigator.WorkOPCGroup).setIsSubscribed(true);
    group->setIsSubscribed(-1);
  }
  for (const std::shared_ptr<CItem>& item : group->m_Items) {
    if (item->m_Name != ItemName) continue;
    CurrentOPCItem = item->m_Disp;
    must(CurrentOPCItem).setIsActive(active);
    CurrentOPCItem.reset();
    return true;
  }
  return false;
}

}  // namespace

bool frmNavigator::ActivateItem(const QString& GrpName, const QString& ItemName) {
  bool result = false;
  rt::Procedure proc("frmnavigator", "Function ActivateItem",
                     rt::argText({{"GrpName", GrpName}, {"ItemName", ItemName}}));
  proc.run([&] {
    result = switchItem(*this, lookUpGroup(GrpName), ItemName, true);
    if (!result) ui::MsgBox(LanguageResources::MessageText(1286), ui::vbOKOnly);
  });
  return result;
}

bool frmNavigator::DeactivateItem(const QString& GrpName, const QString& ItemName) {
  bool result = false;
  rt::Procedure proc("frmnavigator", "Function DeactivateItem",
                     rt::argText({{"GrpName", GrpName}, {"ItemName", ItemName}}));
  proc.run([&] {
    result = switchItem(*this, lookUpGroup(GrpName), ItemName, false);
    if (!result) ui::MsgBox(LanguageResources::MessageText(1287), ui::vbOKOnly);
  });
  return result;
}
