// The commands on the items of the current group: adding items through the address-space
// navigator, and the Item menu's dispatcher. Only adding items is offered in this version; the
// other Item commands tell the user so.
//
// Adding items suspends the group (no subscription, inactive) while the modal navigator is open,
// because the group's events keep arriving through the message loop meanwhile; once the navigator
// has closed and the grid has been refilled, the group's remembered active state and its
// subscription come back and the new items are read.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"
#include "mainwindow/NavigatorServices.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");

// One entry of the Item menu: records its code while the grid's context menu is open, else runs it.
void itemEntry(Form1& form, int32_t code) {
  if (form.mnuItemSelected == -1)
    form.mnuItemSelected = code;
  else
    form.mnuItemCase(code);
}

// The group of a tree node's text: the first record of GroupList with that name (exact, case
// counts), or nothing. Without a list of groups error 91.
std::shared_ptr<CGroup> groupNamed(const QString& name) {
  if (!GroupList) rt::raise(rt::err::ObjectNotSet);
  for (const std::shared_ptr<CGroup>& group : *GroupList)
    if (group->Name() == name) return group;
  return nullptr;
}

}  // namespace

// ---- Item menu ----------------------------------------------------------------------------------

void Form1::mnuItemAddItem_Click() { itemEntry(*this, 1); }

// 1 add items, 4 generate values, 7 properties; 2, 3, 5 and 6 (remove, write value, activate,
// deactivate) are not offered yet; any other code (-1: the context menu closed without a choice) runs nothing.
void Form1::mnuItemCase(int32_t ItemSelected) {
  rt::Procedure proc("ItmWrite", "Sub mnuItemCase", rt::argText({{"ItemSelected", ItemSelected}}));
  proc.run([&] {
    // The grid's column layout, for the current group's record.
    for (int32_t i = 1; i <= 12; ++i) {
      proc.step([&] { must(CurrentGroup).setColumnWidth(i, static_cast<int16_t>(DadOdeGrid.GridColumnWidth(i))); });
      proc.step([&] { must(CurrentGroup).setColumnHide(i, DadOdeGrid.GridColumnHidden(i) ? -1 : 0); });
    }
    if (ItemSelected == 1) {
      MousePointerHourglass();
      proc.step([&] { AddItem(); });
      MousePointerDefault();
    } else if (ItemSelected == 4) {
      MousePointerHourglass();
      proc.step([&] { mainwindow::showModalWindow("GenerateValue"); });
      MousePointerDefault();
    } else if (ItemSelected == 7) {
      MousePointerHourglass();
      proc.step([&] { mainwindow::showModalWindow("ItemProperties"); });
      MousePointerDefault();
    } else if (ItemSelected >= 2 && ItemSelected <= 7) {
      commandNotAvailable();
    }
    mnuItemSelected = 0;
    MousePointerDefault();
  });
}

// ---- Adding items ------------------------------------------------------------------------------

// Adds items to the group of the selected tree node. The first time after connecting (or after the
// navigator's browse tree was emptied) the navigator is given the connected server to browse.
void Form1::AddItem() {
  rt::Procedure proc("ItmWrite", "Sub AddItem");
  // A server that is gone (or a group or node that is missing): disconnect, without a message.
  proc.onError([this](const rt::RuntimeError& e) {
    if (e.Number != rt::err::ObjectNotSet && e.Number != rt::err::RemoteMachineUnavailable)
      return rt::ErrorAction::Pass;
    ServerDisconnect();
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    // 1. The main window's progress display.
    CurrentProgressBarFrame = &DizIzaProgressBarFrame;
    CurrentProgressBarFrameFrame = &DizIzaProgressBarFrameFrame;

    // 2. A navigator without a browse tree must browse again.
    if (proc.cond([&] { return mainwindow::navigatorTreeNodeCount() == 0; })) NavigatorBrowsed = false;

    if (NavigatorBrowsed || GroupList) {
      const bool firstUse = !NavigatorBrowsed;
      if (firstUse) {
        NavigatorBrowsed = true;
        proc.step([&] {
          CurrentProgressBarFrame->setCaption(LanguageResources::Text(901) + QStringLiteral(" '") +
                                              ConnectedServerName + QStringLiteral("' !"));
        });
      }

      // The group of the selected tree node becomes current.
      std::shared_ptr<CGroup> found;
      proc.step([&] { found = groupNamed(must(DadOdeTreeView.SelectedItem()).Text()); });
      if (!found) {
        ui::MsgBox(LanguageResources::MessageText(1171), ui::vbOKOnly);
        return;
      }
      CurrentGroupName = found->Name();
      CurrentGroup = found;
      proc.step([&] { SetMyOPCGroup(found->Disp()); });
      WorkOPCGroup = ReturnMyOPCGroup();

      // Suspended while the navigator is open; the remembered active state stays as it is.
      if (CurrentGroup->IsSubscribed() != 0) {
        proc.step([&] { must(WorkOPCGroup).setIsSubscribed(false); });
        CurrentGroup->setIsSubscribed(0);
      }
      if (proc.cond([&] { return must(WorkOPCGroup).IsActive(); }))
        proc.step([&] { must(WorkOPCGroup).setIsActive(false); });

      if (firstUse) {
        proc.step([&] {
          if (mainwindow::NavigatorServices* navigator = mainwindow::navigator()) navigator->SetServer(MyOpcServer);
        });
      }
      proc.step([&] { AddItemSub(); });
      if (firstUse && !CurrentGroup) return;

      // The remembered state comes back, whatever fails; after that a failure ends the command
      // quietly.
      WorkOPCGroup = ReturnMyOPCGroup();
      proc.resumeNext();
      if (proc.cond([&] { return must(CurrentGroup).IsSubscribed() == 0; })) {
        proc.step([&] { must(WorkOPCGroup).setIsActive(must(CurrentGroup).MemoryGroupStatus() != 0); });
        proc.step([&] { must(CurrentGroup).setIsSubscribed(must(CurrentGroup).MemoryGroupStatus()); });
      }
      proc.quietEnd();
    }

    // The new items are read at once (a Korvane server's group is not read).
    if (must(CurrentGroup).m_Items.Count() >= 1 && !ConnectedKorvaneServer) proc.step([&] { ReadAsync(); });
  });
  // Every way out: the progress references are released.
  CurrentProgressBarFrame = nullptr;
  CurrentProgressBarFrameFrame = nullptr;
  CurrentProgressBar = nullptr;
  WorkOPCGroup.reset();
}

// The navigator, the grid refill and the group's restoring.
void Form1::AddItemSub() {
  rt::Procedure proc("ItmWrite", "Sub AddItemSub");
  proc.onError([this](const rt::RuntimeError& e) {
    if (e.Number != rt::err::ObjectNotSet && e.Number != rt::err::E_FAIL && e.Number != rt::err::Overflow &&
        e.Number != rt::err::RemoteMachineUnavailable)
      return rt::ErrorAction::Pass;
    ui::MsgBox(e.Description + CRLF + LanguageResources::MessageText(1110), ui::vbOKOnly,
               LanguageResources::MessageText(1111));
    ServerDisconnect();
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    // 1. The user picks the items; the navigator adds them to the server and to CurrentGroup.
    const ui::NodeRef node = DadOdeTreeView.SelectedItem();
    const QString groupName = must(node).Text();
    proc.step([&] {
      if (mainwindow::NavigatorServices* navigator = mainwindow::navigator()) navigator->AddItemstoGroup(groupName);
    });

    // 2. - 4.
    proc.step([&] {
      must(node).setImage(9);
      node->setSelectedImage(14);
    });
    WorkOPCGroup = ReturnMyOPCGroup();
    NavigatorBrowsed = true;
    proc.step([&] { AddItemToListBox(); });

    // 5. The remembered active state, whatever fails.
    proc.resumeNext();
    proc.step([&] { must(WorkOPCGroup).setIsActive(must(CurrentGroup).MemoryGroupStatus() != 0); });
    if (proc.cond([&] { return !must(WorkOPCGroup).IsActive(); })) {
      proc.step([&] {
        must(node).setImage(25);
        node->setSelectedImage(26);
      });
      if (proc.cond([&] { return must(CurrentGroup).m_Items.Count() > 0 && !ConnectedKorvaneServer; }))
        proc.step([&] { ReadAsync(); });
    } else {
      if (proc.cond([&] { return !must(WorkOPCGroup).IsSubscribed(); }))
        proc.step([&] { must(WorkOPCGroup).setIsSubscribed(true); });
    }

    // 6. After that a failure ends the command quietly.
    proc.quietEnd();
    proc.step([&] { ListCountIsNull(); });
    proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1003)); });
  });
}
