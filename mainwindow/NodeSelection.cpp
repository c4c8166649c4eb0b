// Clicks and double-clicks on the nodes of the server tree. Only the group shown in the grid is
// subscribed: a click on any other node first leaves that group (unsubscribed, inactive at the
// server, its grid layout kept in its record, the grid emptied); a click on a group node of the
// connected server makes its group current, fills the grid, subscribes and reads it, and gives it
// back the active state the program remembers for it. The click also sets the commands by the
// node's kind and, after a right press, shows the kind's context menu.
#include "core/Globals.h"
#include "core/NodeTags.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");

// A number of twips as the 16-bit integer the group record keeps (error 6 beyond its range).
int16_t twips16(int twips) { return rt::Variant(static_cast<int32_t>(twips)).toInteger(); }

// The grid's column widths and hidden flags and the items' row heights go into the current group.
void storeGridLayout(ui::Grid& grid) {
  CGroup& group = must(CurrentGroup);
  for (int c = 1; c <= 12; ++c) {
    group.setColumnWidth(c, twips16(grid.GridColumnWidth(c)));
    group.setColumnHide(c, grid.GridColumnHidden(c) ? -1 : 0);
  }
  grid.setGridDefaultRowHeight(250);
  int row = 1;
  for (const std::shared_ptr<CItem>& item : group.m_Items) {
    if (row < grid.GridRowLimit()) {
      const int16_t height = twips16(grid.GridRowHeight(row));
      item->m_LineHigh = height > 25 ? height : 250;
      ++row;
    }
  }
}

// Whether the node is the current group's own node: a group node of the connected server (whose
// node key is connectedKey) that carries the group's name. Another node with the same text (a
// server whose ProgID is the group's name, say) is not.
bool isCurrentGroupNode(const ui::Node& node, const QString& connectedKey) {
  if (!CurrentGroup || node.Tag() != NodeTags::Group) return false;
  const ui::NodeRef parent = node.Parent();
  return parent && parent->Key() == connectedKey && node.Text() == CurrentGroup->Name();
}

}  // namespace

// ---- Node click ---------------------------------------------------------------------------------

void Form1::DadOdeTreeView_NodeClick(ui::NodeRef Node) {
  {
    rt::Procedure proc("ItmWrite", "Sub DadOdeTreeView_NodeClick", QStringLiteral("(Node=< MSComctlLib.Node>)"));
    proc.onError(
        [](const rt::RuntimeError& e) { return e.Number == 198334 ? rt::ErrorAction::Leave : rt::ErrorAction::Pass; });
    bool groupLeft = false;

    // Nothing is current any more; the group record stays in the list.
    auto release = [&] {
      CurrentGroup.reset();
      WorkOPCGroup.reset();
    };
    // After a right press: the kind's context menu; the command chosen runs once it has closed.
    auto rightButtonMenu = [&](ui::Menu& menu, int32_t* choice, void (Form1::*caseProcedure)(int32_t)) {
      if (LastTreeMouseButton != 2) return;
      if (!choice) {
        proc.step([&] { PopupMenu(menu); });
        return;
      }
      *choice = -1;
      proc.step([&] { PopupMenu(menu); });
      proc.step([&] { (this->*caseProcedure)(*choice); });
    };

    proc.run([&] {
      ui::Node& node = must(Node);
      GroupShownInGrid = false;
      ui::KillKey(DadOdeTreeView.hWnd());
      ui::KillMouse(DadOdeTreeView.hWnd());
      proc.step([&] { IsRoot(); });

      // Leaving the current group, unless its own node was clicked again.
      if (CurrentGroup && !isCurrentGroupNode(node, mnuServerConnect.Tag())) {
        proc.step([&] { WorkOPCGroup = ReturnMyOPCGroup(); });
        if (proc.cond([&] { return CurrentGroup->IsSubscribed() != 0; })) {
          proc.step([&] { must(WorkOPCGroup).setIsSubscribed(false); });
          proc.step([&] { CurrentGroup->setIsSubscribed(0); });
        }
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { storeGridLayout(DadOdeGrid); });
        proc.step([&] { DadOdeGridRemoveItems(); });
        groupLeft = true;
      }

      const QString tag = node.Tag();
      if (tag == NodeTags::Root) {
        NoLocalServers = false;
        release();
      } else if (tag == NodeTags::LocalRoot) {
        if (NoLocalServers) {
          proc.step([&] {
            ui::MsgBox(LanguageResources::MessageText(1112) + CRLF + CRLF + LanguageResources::MessageText(1113) +
                           u' ' + ui::App().ProductName + u' ' + LanguageResources::MessageText(1114) + CRLF + CRLF +
                           LanguageResources::MessageText(1115) + CRLF + CRLF + LanguageResources::MessageText(1116),
                       ui::vbOKOnly);
          });
        }
        NoLocalServers = false;
        release();
      } else if (tag == NodeTags::RemoteRoot) {
        NoLocalServers = false;
        release();
      } else if (tag == NodeTags::RemoteRootAdd) {
        NoLocalServers = false;
        release();
        rightButtonMenu(mnuServerAddRemove, &mnuServerAddRemoveSelected, &Form1::mnuServerAddRemoveCase);
      } else if (tag == NodeTags::Server) {
        release();
        if (node.Children() == 0 && mnuServerConnect.Tag().isEmpty()) {
          proc.step([&] { IsServerToConnect(); });
          const ui::NodeRef parent = node.Parent();
          const bool remote = parent && parent->Tag() == NodeTags::RemoteRoot;
          mnuServerDeleteServer.setVisible(remote);
          mnuServerSpaceDeleteServer.setVisible(remote);
        } else if (node.Key() == mnuServerConnect.Tag()) {
          proc.step([&] { IsConnectedServer(); });
        } else {
          proc.step([&] { IsNotConnectedServer(); });
        }
        rightButtonMenu(mnuServer, nullptr, nullptr);  // its entries run their commands at once
      } else if (tag == NodeTags::newGroup(NewGroupNodeText)) {
        proc.step([&] { IsConnectedServer(); });
        proc.step([&] { IsNewGroup(); });
        release();
        rightButtonMenu(mnuGroup, &mnuGroupSelected, &Form1::mnuGroupCase);
      } else if (tag == NodeTags::Group) {
        // Only the groups of the connected server are selected.
        const ui::NodeRef parent = node.Parent();
        if (!parent || parent->Key() != mnuServerConnect.Tag()) return;

        if (!CurrentGroup || groupLeft) {
          std::shared_ptr<CGroup> found;
          if (GroupList) {
            for (const std::shared_ptr<CGroup>& group : *GroupList) {
              if (group->Name() == node.Text()) {
                found = group;
                break;
              }
            }
          }
          if (!found) {
            proc.step([&] {
              ui::MsgBox(
                  LanguageResources::MessageText(1120) + u' ' + node.Text() + LanguageResources::MessageText(1121),
                  ui::vbOKOnly);
            });
            CurrentGroup.reset();
            return;
          }
          CurrentGroupName = found->Name();
          CurrentGroup = found;
          proc.step([&] { SetMyOPCGroup(found->Disp()); });
          WorkOPCGroup = ReturnMyOPCGroup();

          // The grid is filled and the first read started while the group is inactive; its
          // remembered state comes back below.
          if (CurrentGroup->m_Items.Count() != 0) {
            proc.step([&] { must(WorkOPCGroup).setIsActive(false); });
            CurrentGroup->setIsActive(false);
            proc.step([&] { AddItemToListBox(); });
            if (CurrentGroup->IsSubscribed() == 0) {
              proc.step([&] { must(WorkOPCGroup).setIsSubscribed(true); });
              proc.step([&] { CurrentGroup->setIsSubscribed(must(WorkOPCGroup).IsSubscribed() ? -1 : 0); });
            }
            if (CurrentGroup->m_Items.Count() > 0 && !ConnectedKorvaneServer) proc.step([&] { ReadAsync(); });
            proc.step([&] { ListCountIsNull(); });
            proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1000)); });
          }
        }

        proc.step([&] { GroupStatusMemory(true); });
        proc.step([&] { IsConnectedServer(); });
        if (proc.cond([&] { return must(WorkOPCGroup).IsActive(); })) {
          proc.step([&] { IsActivatedGroup(); });
        } else {
          proc.step([&] { IsDeactivatedGroup(); });
        }
        GroupShownInGrid = true;
        if (LastTreeMouseButton == 2) {
          rightButtonMenu(mnuGroup, &mnuGroupSelected, &Form1::mnuGroupCase);
          proc.step([&] { ListCountIsNull(); });
        }
      }
    });
  }
  // Every way out.
  MousePointerDefault();
  WorkOPCGroup.reset();
}

// ---- Double-click -------------------------------------------------------------------------------

// Acts on the node under the mouse pointer, not on the selected node.
void Form1::DadOdeTreeView_DblClick() {
  rt::Procedure proc("ItmWrite", "Sub DadOdeTreeView_DblClick");
  proc.onError([this](const rt::RuntimeError& e) {
    if (e.Number != rt::err::E_FAIL && e.Number != rt::err::Overflow && e.Number != rt::err::RemoteMachineUnavailable)
      return rt::ErrorAction::Pass;
    disconnectAfterError(e.Description + CRLF + LanguageResources::MessageText(1110),
                         LanguageResources::MessageText(1111));
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    if (MouseNodeTag.isEmpty()) return;
    if (CurrentGroup) proc.step([&] { storeGridLayout(DadOdeGrid); });  // the group stays shown and subscribed

    if (MouseNodeTag == NodeTags::RemoteRootAdd) {
      MousePointerHourglass();
      proc.step([&] { mainwindow::showModal(mainwindow::windows::AddRemoteServers()); });
      MousePointerDefault();
    } else if (MouseNodeTag == NodeTags::Server) {
      MousePointerHourglass();
      proc.step([&] { ServerConnect(); });
      MousePointerDefault();
    } else if (MouseNodeTag == NodeTags::Group) {
      MousePointerHourglass();
      proc.step([&] { AddItem(); });
      MousePointerDefault();
    } else if (MouseNodeTag == NodeTags::newGroup(NewGroupNodeText)) {
      MousePointerHourglass();
      proc.step([&] { mainwindow::showModal(mainwindow::windows::AddNewGroup()); });
      MousePointerDefault();
    }
  });
}
