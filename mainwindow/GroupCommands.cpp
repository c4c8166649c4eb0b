// The commands on groups: switching the current group active or inactive and remembering that
// choice, suspending it while another command runs and restoring the remembered state afterwards,
// removing the group of the selected tree node, and the numbered Group commands of the Group menu
// and the group nodes' context menu.
//
// A group has two activity states: that of its OPC group at the server, and the one the program
// remembers in CGroup::MemoryGroupStatus. GroupStatus sets both; GroupStatusMemory(false) changes
// only the first, and GroupStatusMemory(true) brings it back to the second.
#include "core/Globals.h"
#include "core/NodeTags.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <utility>

namespace {

using lang::LanguageResources;
using mainwindow::must;

// Errors of a server that may be gone: the message, and the command ends. (A server that is lost
// never gets here: its error ends the command quietly, and the recovery's window tells of it.)
bool serverGoneMessage(const rt::RuntimeError& e) {
  if (e.Number != rt::err::Overflow && e.Number != rt::err::E_FAIL && e.Number != rt::err::RemoteMachineUnavailable)
    return false;
  ui::MsgBox(e.Description + QStringLiteral("\r\n") + LanguageResources::MessageText(1110), ui::vbOKOnly,
             LanguageResources::MessageText(1111));
  return true;
}

// The selected tree node shows the group as active (9, 14) or inactive (25, 26).
void setGroupNodeImages(ui::TreeView& tree, bool active) {
  ui::Node& node = must(tree.SelectedItem());
  node.setImage(active ? 9 : 25);
  node.setSelectedImage(active ? 14 : 26);
}

}  // namespace

// ---- Active and inactive --------------------------------------------------------------------------

void Form1::GroupStatus(bool State) {
  rt::Procedure proc("ItmWrite", "Sub GroupStatus", rt::argText({{"State", State}}));
  proc.onError([](const rt::RuntimeError& e) {
    if (serverGoneMessage(e)) return rt::ErrorAction::Leave;  // no disconnect
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    if (!CurrentGroup) return;
    const std::shared_ptr<opc::OPCGroup> group = ReturnMyOPCGroup();
    if (!group) return;
    proc.step([&] { group->setIsActive(State); });
    CurrentGroup->setMemoryGroupStatus(State ? -1 : 0);
    if (State)
      proc.step([&] { IsActivatedGroup(); });
    else
      proc.step([&] { IsDeactivatedGroup(); });
    proc.step([&] {
      DadOdeStatusBar.Panels().Item(1)->setText(
          LanguageResources::Text(1004) + u' ' + CurrentGroup->Name() + u' ' +
          (State ? LanguageResources::Text(1006) : LanguageResources::Text(1005)));
    });
  });
}

// Suspends (false) an active current group without touching the remembered state, or restores
// (true) the remembered state.
void Form1::GroupStatusMemory(bool Memory) {
  rt::Procedure proc("ItmWrite", "Sub GroupStatusMemory", rt::argText({{"Memory", Memory}}));
  proc.run([&] {
    if (!CurrentGroup) return;
    if (!Memory) {
      proc.onError([](const rt::RuntimeError& e) {
        if (serverGoneMessage(e)) return rt::ErrorAction::Leave;  // no disconnect
        if (e.Number == rt::err::InvalidProcedureCall) return rt::ErrorAction::Leave;
        return rt::ErrorAction::Pass;
      });
      WorkOPCGroup = ReturnMyOPCGroup();
      if (WorkOPCGroup && proc.cond([&] { return WorkOPCGroup->IsActive(); }))
        proc.step([&] { WorkOPCGroup->setIsActive(false); });
    } else {
      proc.resumeNext();
      WorkOPCGroup = ReturnMyOPCGroup();
      if (proc.cond([&] { return (must(WorkOPCGroup).IsActive() ? -1 : 0) != CurrentGroup->MemoryGroupStatus(); }))
        proc.step([&] { must(WorkOPCGroup).setIsActive(CurrentGroup->MemoryGroupStatus() != 0); });
    }
  });
}

void Form1::resumeSuspendedGroup(SuspendedGroup& suspended) {
  const SuspendedGroup held = std::exchange(suspended, {});
  if (!held.group || !held.server || ReturnMyOPCServer() != held.server || lossRecovery_.knowsLost(held.server)) return;
  if (!GroupList || std::find(GroupList->begin(), GroupList->end(), held.group) == GroupList->end()) return;
  const std::shared_ptr<opc::OPCGroup> opcGroup = held.group->Disp();
  if (!opcGroup) return;
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    if (held.subscribed) {
      proc.step([&] { opcGroup->setIsSubscribed(true); });
      held.group->setIsSubscribed(-1);
    }
    proc.step([&] { opcGroup->setIsActive(held.group->MemoryGroupStatus() != 0); });
  });
}

// ---- Removing a group ------------------------------------------------------------------------------

void Form1::RemoveGroup() {
  rt::Procedure proc("ItmWrite", "Sub RemoveGroup");
  proc.run([&] {
    // The group is inactive before the user is asked anything. A deactivation that met the lost
    // server ends the command: the recovery tells of the loss.
    const rt::LostServerWatch lostServer;
    proc.step([&] { GroupStatus(false); });
    if (lostServer.met()) return;

    // The group of the selected node.
    const ui::NodeRef selected = DadOdeTreeView.SelectedItem();
    const QString selectedText = must(selected).Text();
    int32_t position = 0;
    if (GroupList) {
      for (int32_t i = 1; i <= GroupList->Count(); ++i) {
        if (GroupList->Item(i)->Name() == selectedText) {
          position = i;
          break;
        }
      }
    }
    if (position == 0) {
      ui::MsgBox(LanguageResources::MessageText(1195), ui::vbOKOnly);
      return;
    }
    CurrentGroupName = GroupList->Item(position)->Name();
    CurrentGroup = GroupList->Item(position);
    proc.step([&] { SetMyOPCGroup(CurrentGroup->Disp()); });
    WorkOPCGroup = ReturnMyOPCGroup();

    // The question; No leaves the group inactive.
    const int answer =
        ui::MsgBox(LanguageResources::MessageText(1193) + u' ' + CurrentGroupName + u'?',
                   ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, LanguageResources::MessageText(1194));
    if (answer == ui::vbNo) return;

    // Off the server, out of the list, out of the grid.
    if (CurrentGroup->IsSubscribed() != 0) {
      proc.step([&] { must(WorkOPCGroup).setIsSubscribed(false); });
      CurrentGroup->setIsSubscribed(0);
    }
    proc.step([&] { must(MyOpcServer).OPCGroups()->Remove(CurrentGroup->SrvHdl()); });
    proc.step([&] { GroupList->Remove(position); });
    CurrentGroup.reset();
    WorkOPCGroup.reset();
    proc.step([&] { DadOdeGridRemoveItems(); });

    // The group's own node: the selected group node (another node with the same text, such as
    // a server whose ProgID is the group's name, stays).
    bool removed = false;
    if (selected->Tag() == NodeTags::Group && !selected->removed()) {
      proc.step([&] { DadOdeTreeView.Nodes().Remove(selected); });
      removed = selected->removed();
    }

    if (removed) {
      // The tree has selected a neighbour; its last sibling, normally the new-group node,
      // becomes the selected node.
      ui::NodeRef next = DadOdeTreeView.SelectedItem();
      if (next) {
        if (ui::NodeRef last = next->LastSibling()) next = last;
        DadOdeTreeView.setSelectedItem(next);
        proc.step([&] { IsRoot(); });
        if (next->Text() == NewGroupNodeText)
          proc.step([&] { IsNewGroup(); });
        else
          proc.step([&] { IsConnectedServer(); });
      }
    } else {
      // The node stayed in the tree: the user is told.
      ui::MsgBox(LanguageResources::MessageText(1196), ui::vbOKOnly);
    }
  });
}

// ---- Group commands --------------------------------------------------------------------------------

// 1 add group, 2 remove group, 3 add items, 4 activate, 5 deactivate, 6 properties; any other
// code (-1: a context menu closed without a choice) runs nothing.
void Form1::mnuGroupCase(int32_t GroupSelected) {
  rt::Procedure proc("ItmWrite", "Sub mnuGroupCase", rt::argText({{"GroupSelected", GroupSelected}}));
  proc.run([&] {
    if (GroupSelected >= 1 && GroupSelected <= 6) MousePointerHourglass();
    switch (GroupSelected) {
      case 1:
        proc.step([&] { mainwindow::showModal(mainwindow::windows::AddNewGroup()); });
        break;
      case 2:
        proc.step([&] { RemoveGroup(); });
        break;
      case 3:
        proc.step([&] { AddItem(); });
        break;
      case 4:
        proc.step([&] { GroupStatus(true); });
        proc.step([&] { setGroupNodeImages(DadOdeTreeView, true); });
        break;
      case 5:
        proc.step([&] { GroupStatus(false); });
        proc.step([&] { setGroupNodeImages(DadOdeTreeView, false); });
        break;
      case 6:
        proc.step([&] { mainwindow::showModal(mainwindow::windows::GroupProperties()); });
        break;
      default:
        break;
    }
    if (GroupSelected >= 1 && GroupSelected <= 6) MousePointerDefault();
    mnuGroupSelected = 0;
    MousePointerDefault();
  });
}

// ---- A group renamed by the group properties ----------------------------------------------------

void Form1::showGroupRenamed(const QString& oldName, const QString& newName) {
  if (const ui::NodeRef node = DadOdeTreeView.SelectedItem()) {
    node->setText(newName);
    if (node->Key() == ConnectedServerName + oldName) node->setKey(ConnectedServerName + newName);
  }
  for (int r = DadOdeGrid.GridFirstRow(); r <= DadOdeGrid.GridRowLimit(); ++r)
    if (!DadOdeGrid.GridCellText(r, grid::GridColGroupName).isEmpty())
      DadOdeGrid.setGridCellText(r, grid::GridColGroupName, newName);
}
