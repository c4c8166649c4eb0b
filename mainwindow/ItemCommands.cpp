// The commands on the items of the current group: adding items through the address-space
// navigator, removing the items of the selected grid rows, switching them active or inactive,
// opening the write dialog, and the dispatchers of the Item and Format menus.
//
// Adding items suspends the group (no subscription, inactive) while the modal navigator is open,
// because the group's events keep arriving through the message loop meanwhile; once the navigator
// has closed and the grid has been refilled, the group's remembered active state and its
// subscription come back and the new items are read.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/NavigatorServices.h"
#include "mainwindow/RemovalBracket.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/EventLoop.h"
#include "platform/system/SystemInfo.h"
#include "platform/ui/Dialogs.h"

#include <QMultiHash>
#include <QScopeGuard>

#include <optional>
#include <vector>

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");

// The grid's columns that identify a row's item.
constexpr int ColItemID = 1;
constexpr int ColQuality = 6;
constexpr int ColServerHandle = 11;
constexpr int32_t SelectionBlue = 0xFF0000;

// One entry of the Item menu: records its code while the grid's context menu is open, else runs it.
void itemEntry(Form1& form, int32_t code) {
  if (form.mnuItemSelected == -1)
    form.mnuItemSelected = code;
  else
    form.mnuItemCase(code);
}

// One entry of the Format menu, likewise.
void formatEntry(Form1& form, int32_t code) {
  if (form.mnuFormatSelected == -1)
    form.mnuFormatSelected = code;
  else
    form.mnuFormatCase(code);
}

// The item rows of the grid's selection, range by range, rows from first to last: `visit` gets the
// row and answers whether to go on; a row at or beyond the grid's row limit (the spare row) ends
// the walk, after `spare` has run. The walk stops when `rangeDone` answers false.
template <class Visit, class Spare, class RangeDone>
void walkSelectedRows(const ui::Grid& grid, Visit visit, Spare spare, RangeDone rangeDone) {
  for (int k = 0; k < grid.GridSelectionCount(); ++k) {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    grid.GridGetSelection(k, row1, col1, row2, col2);
    for (int row = row1; row <= row2; ++row) {
      if (row1 >= grid.GridRowLimit() || row >= grid.GridRowLimit()) {
        if (!spare()) return;
        break;
      }
      visit(row);
    }
    if (!rangeDone()) return;
  }
}

}  // namespace

// ---- Item menu ----------------------------------------------------------------------------------

void Form1::mnuItemAddItem_Click() { itemEntry(*this, 1); }
void Form1::mnuItemRemoveItem_Click() { itemEntry(*this, 2); }
void Form1::mnuItemWriteValue_Click() { itemEntry(*this, 3); }
void Form1::mnuItemGenerateValue_Click() { itemEntry(*this, 4); }
void Form1::mnuItemActivate_Click() { itemEntry(*this, 5); }
void Form1::mnuItemDeactivate_Click() { itemEntry(*this, 6); }
void Form1::mnuItemProperties_Click() { itemEntry(*this, 7); }

// 1 add items, 2 remove the selected items, 3 the write dialog, 4 the value generator, 5 activate
// and 6 deactivate the selected items, 7 the item's properties; any other code (-1: the context
// menu closed without a choice) runs nothing.
void Form1::mnuItemCase(int32_t ItemSelected) {
  rt::Procedure proc("ItmWrite", "Sub mnuItemCase", rt::argText({{"ItemSelected", ItemSelected}}));
  proc.run([&] {
    // The grid's column layout, for the current group's record.
    for (int32_t i = 1; i <= 12; ++i) {
      proc.step([&] { must(CurrentGroup).setColumnWidth(i, static_cast<int16_t>(DadOdeGrid.GridColumnWidth(i))); });
      proc.step([&] { must(CurrentGroup).setColumnHide(i, DadOdeGrid.GridColumnHidden(i) ? -1 : 0); });
    }
    MousePointerHourglass();
    switch (ItemSelected) {
      case 1:
        proc.step([&] { AddItem(); });
        break;
      case 2:
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { RemoveItem(); });
        proc.step([&] { GroupStatusMemory(true); });
        break;
      case 3:
        proc.step([&] { mainwindow::showModal(mainwindow::windows::WriteValue()); });
        break;
      case 5:
        proc.step([&] { AktivateItems(); });
        break;
      case 6:
        proc.step([&] { DeaktivateItems(); });
        break;
      case 4:
        proc.step([&] { mainwindow::showModal(mainwindow::windows::GenerateValue()); });
        break;
      case 7:
        proc.step([&] { mainwindow::showModal(mainwindow::windows::ItemProperties()); });
        break;
      default:
        break;
    }
    MousePointerDefault();
    mnuItemSelected = 0;
    MousePointerDefault();
  });
}

// ---- Format menu --------------------------------------------------------------------------------

void Form1::mnuFormatOriginal_Click() { formatEntry(*this, 1); }
void Form1::mnuFormatHex_Click() { formatEntry(*this, 2); }
void Form1::mnuFormatBinaer_Click() { formatEntry(*this, 3); }

// 1 the values as received, 2 hexadecimal, 3 binary; any other code runs nothing.
void Form1::mnuFormatCase(int32_t FormatSelected) {
  rt::Procedure proc("ItmWrite", "Sub mnuFormatCase", rt::argText({{"FormatSelected", FormatSelected}}));
  proc.run([&] {
    MousePointerHourglass();
    if (FormatSelected == 1)
      ConvertToOriginal();
    else if (FormatSelected == 2)
      ConvertToHex();
    else if (FormatSelected == 3)
      ConvertToBinaer();
    mnuFormatSelected = 0;
    MousePointerDefault();
  });
}

// ---- Adding items ------------------------------------------------------------------------------

// Adds items to the group of the selected tree node. The first time after connecting (or after the
// navigator's browse tree was emptied) the navigator is given the connected server to browse.
void Form1::AddItem() {
  SuspendedGroup none;
  AddItem(none);
}

void Form1::AddItem(SuspendedGroup& suspendedBefore) {
  rt::Procedure proc("ItmWrite", "Sub AddItem");
  // The group suspended below comes back on every way out that ends the command before its
  // restoring step (a browse ended by the lost server's code from a server that still answers, an
  // error the kit was told of), so that it does not stay without updates.
  SuspendedGroup suspended;
  const auto resume = qScopeGuard([&] { resumeSuspendedGroup(suspended); });
  // A server that is gone (or a group or node that is missing): disconnect, without a message.
  proc.onError([this](const rt::RuntimeError& e) {
    if (e.Number != rt::err::ObjectNotSet && e.Number != rt::err::RemoteMachineUnavailable)
      return rt::ErrorAction::Pass;
    disconnectAfterError();
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    // The main window's progress display.
    CurrentProgressBarFrame = &DizIzaProgressBarFrame;
    CurrentProgressBarFrameFrame = &DizIzaProgressBarFrameFrame;

    // A navigator without the whole first level of the server browses again (once for the server).
    if (proc.cond([&] { return !mainwindow::navigator().BrowseTreeWhole(); })) NavigatorBrowsed = false;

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

      // Suspended while the navigator is open; the remembered active state stays as it is. A group
      // the caller suspended already is taken over from it, as it was before.
      const bool takenOver = suspendedBefore.group && suspendedBefore.group == CurrentGroup;
      suspended = {CurrentGroup, MyOpcServer,
                   CurrentGroup->IsSubscribed() != 0 || (takenOver && suspendedBefore.subscribed)};
      if (takenOver) suspendedBefore = {};
      if (CurrentGroup->IsSubscribed() != 0) {
        proc.step([&] { must(WorkOPCGroup).setIsSubscribed(false); });
        CurrentGroup->setIsSubscribed(0);
      }
      if (proc.cond([&] { return must(WorkOPCGroup).IsActive(); }))
        proc.step([&] { must(WorkOPCGroup).setIsActive(false); });

      if (firstUse) {
        const rt::LostServerWatch lostServer;
        proc.step([&] { mainwindow::navigator().SetServer(MyOpcServer); });
        // A browse that met the lost server ends the command: the navigator does not open over
        // it, and the recovery tells of the loss.
        if (lostServer.met()) {
          if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
          if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
          return;
        }
      }
      proc.step([&] { AddItemSub(); });
      if (firstUse && !CurrentGroup) return;

      // The remembered state comes back, whatever fails; after that a failure ends the command
      // quietly.
      suspended = {};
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
  // What the command freed goes back to the system: the navigator's rows, the commit's batch and
  // the results of the read started above. That read was posted first, so this runs after it.
  rt::EventLoop::instance().postHousekeeping(sys::releaseFreedMemory);
}

// The navigator, the grid refill and the group's restoring.
void Form1::AddItemSub() {
  rt::Procedure proc("ItmWrite", "Sub AddItemSub");
  proc.onError([this](const rt::RuntimeError& e) {
    if (e.Number != rt::err::ObjectNotSet && e.Number != rt::err::E_FAIL && e.Number != rt::err::Overflow &&
        e.Number != rt::err::RemoteMachineUnavailable)
      return rt::ErrorAction::Pass;
    disconnectAfterError(e.Description + CRLF + LanguageResources::MessageText(1110),
                         LanguageResources::MessageText(1111));
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    // The user picks the items; the navigator adds them to the server and to CurrentGroup.
    const ui::NodeRef node = DadOdeTreeView.SelectedItem();
    const QString groupName = must(node).Text();
    // The status at the end says whether the navigator added anything.
    const auto itemCount = [&] {
      const std::shared_ptr<CGroup> group = groupNamed(groupName);
      return group ? group->m_Items.Count() : 0;
    };
    const int32_t itemsBefore = itemCount();
    proc.step([&] { mainwindow::navigator().AddItemstoGroup(groupName); });

    // The group's node shows it active; the grid lists its items.
    proc.step([&] {
      must(node).setImage(9);
      node->setSelectedImage(14);
    });
    WorkOPCGroup = ReturnMyOPCGroup();
    NavigatorBrowsed = true;
    proc.step([&] { AddItemToListBox(); });

    // The remembered active state, whatever fails; a lost server ends the command, so that neither
    // the group's node nor the status bar tells what its calls left (the recovery tells of the
    // loss).
    proc.resumeNext();
    proc.endAtLostServer();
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

    // After that a failure ends the command quietly.
    proc.quietEnd();
    proc.step([&] { ListCountIsNull(); });
    // "Items added", or "Items not added" when the navigator added none (cancelled, or every item
    // refused).
    proc.step([&] {
      DadOdeStatusBar.Panels().Item(1)->setText(itemCount() > itemsBefore ? LanguageResources::Text(1003)
                                                                          : LanguageResources::Text(697));
    });
  });
}

// ---- Removing items ------------------------------------------------------------------------------

// Removes the items of the selected grid rows from the group of the selected tree node; the grid
// is refilled once, after all removals, so that the rows stay valid while the selection is walked.
void Form1::RemoveItem() {
  rt::Procedure proc("ItmWrite", "Sub RemoveItem");
  proc.run([&] {
    // The group of the selected tree node becomes current.
    const std::shared_ptr<CGroup> found = groupNamed(must(DadOdeTreeView.SelectedItem()).Text());
    if (!found) {
      ui::MsgBox(LanguageResources::MessageText(1177), ui::vbOKOnly);
      return;
    }
    CurrentGroupName = found->Name();
    CurrentGroup = found;
    SetMyOPCGroup(found->Disp());
    WorkOPCGroup = ReturnMyOPCGroup();

    // Subscribed and inactive while items go.
    if (CurrentGroup->IsSubscribed() == 0) {
      must(WorkOPCGroup).setIsSubscribed(true);
      CurrentGroup->setIsSubscribed(-1);
    }
    if (must(WorkOPCGroup).IsActive()) WorkOPCGroup->setIsActive(false);
    mnuItemRemoveItem.setEnabled(false);
    DadOdeToolbar.Buttons().Item(16)->setEnabled(false);
    if (DadOdeGrid.GridRowLimit() < 2) return;

    // One removal per selected row; the first range whose last removal failed ends the walk. The
    // rows' records leave the list together, when the bracket closes or before anything else can
    // see the list.
    mainwindow::NavigatorServices& navigator = mainwindow::navigator();
    bool anyRemoved = false;
    {
      mainwindow::RemovalBracket removal(navigator, found);
      bool removed = false;
      walkSelectedRows(
          DadOdeGrid,
          [&](int row) {
            removed = navigator.DelItem(must(CurrentGroup).Name(), DadOdeGrid.GridCellText(row, ColItemID),
                                        static_cast<int32_t>(rt::Val(DadOdeGrid.GridCellText(row, ColServerHandle))));
            anyRemoved = anyRemoved || removed;
          },
          [] { return true; },
          [&] {
            if (removed) return true;
            removal.flush();
            ui::MsgBox(LanguageResources::MessageText(1175), ui::vbOKOnly, LanguageResources::MessageText(1176));
            return false;
          });
    }

    // The grid again, a first read of the values, and the commands as the group now stands.
    AddItemToListBox();
    if (must(CurrentGroup).m_Items.Count() > 0) {
      WorkOPCGroup = ReturnMyOPCGroup();
      if (!ConnectedKorvaneServer) ReadAsync();
    }
    GroupStatusMemory(true);
    ListCountIsNull();
    // "Items removed" once any item went; when the server refused every one, its refusal stays the
    // last word.
    DadOdeStatusBar.Panels().Item(1)->setText(anyRemoved ? LanguageResources::Text(1427)
                                                         : LanguageResources::MessageText(1175));
  });
}

// ---- Activating and deactivating items -------------------------------------------------------------

namespace {

// Switches the items of the selected grid rows: every item of the group whose server handle a
// selected row shows, in list order for each row. A selection that reaches into the spare row ends
// the command there: the rows before keep their new state, the menus stay as they are.
//
// Cost: one walk of the group's items at the first row (which also looks up the OPC items not
// known yet, as every row's walk would), then per row only the items with its handle, found in a
// hash of the handles made by that walk. The selection's colour is written once, at the end: each
// write colours the whole selection, so only the last one counts.
bool switchSelectedItems(Form1& form, bool active) {
  const QString marker = LanguageResources::Text(1384) + QStringLiteral(" ");
  bool complete = true;
  bool indexed = false;
  // The items by server handle, each handle's in list order; the OPC item of the group's last
  // item, which a row's walk leaves current; the selection's colour, once a row has set one.
  QMultiHash<int32_t, CItem*> byHandle;
  std::shared_ptr<opc::OPCItem> lastItem;
  std::optional<int32_t> colour;
  const auto paint = [&] {
    if (colour) form.DadOdeGrid.setGridSelectionColor(*colour);
    colour.reset();
  };

  // What a row does to one of its items.
  const auto switchItem = [&](CItem& item, int row) {
    CurrentOPCItem = item.m_Disp;
    if (active) {
      colour = 0;
      item.m_MemoryStatus = true;
      must(CurrentOPCItem).setIsActive(true);
      return;
    }
    must(CurrentOPCItem).setIsActive(false);
    item.m_MemoryStatus = false;
    if (!form.DadOdeGrid.GridCellText(row, ColQuality).contains(marker, Qt::CaseInsensitive)) {
      colour = SelectionBlue;
      item.m_Quality = marker + item.m_Quality;
      form.DadOdeGrid.setGridCellText(row, ColQuality, item.m_Quality);
    }
  };

  try {
    walkSelectedRows(
        form.DadOdeGrid,
        [&](int row) {
          const auto handle = static_cast<int32_t>(rt::Val(form.DadOdeGrid.GridCellText(row, ColServerHandle)));
          if (!indexed) {
            // The first row walks the whole list, as the lookups of the unknown OPC items go.
            const RecordList<CItem>& items = must(CurrentGroup).m_Items;
            std::vector<CItem*> ordered;
            ordered.reserve(static_cast<size_t>(items.Count()));
            for (const std::shared_ptr<CItem>& item : items) {
              if (!item->m_Disp)
                item->m_Disp = must(must(form.ReturnMyOPCGroup()).OPCItems()).GetOPCItem(item->m_SrvHdl);
              CurrentOPCItem = item->m_Disp;
              ordered.push_back(item.get());
              if (handle == item->m_SrvHdl) switchItem(*item, row);
              CurrentOPCItem = item->m_Disp;
            }
            lastItem = CurrentOPCItem;
            // QMultiHash gives a key's values last inserted first.
            byHandle.reserve(static_cast<qsizetype>(ordered.size()));
            for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) byHandle.insert((*it)->m_SrvHdl, *it);
            indexed = true;
            return;
          }
          for (auto it = byHandle.constFind(handle); it != byHandle.cend() && it.key() == handle; ++it)
            switchItem(*it.value(), row);
          CurrentOPCItem = lastItem;
        },
        [&] {
          paint();
          form.SelectedItemInValid();
          complete = false;
          return false;
        },
        [] { return true; });
  } catch (...) {
    paint();
    throw;
  }
  paint();
  return complete;
}

}  // namespace

void Form1::AktivateItems() {
  rt::Procedure proc("ItmWrite", "Sub AktivateItems");
  proc.run([&] {
    if (!switchSelectedItems(*this, true)) return;
    mnuItemActivate.setChecked(true);
    mnuItemActivate.setEnabled(false);
    mnuItemDeactivate.setEnabled(true);
    mnuItemDeactivate.setChecked(false);
    CurrentOPCItem.reset();
    WorkOPCGroup.reset();
  });
}

void Form1::DeaktivateItems() {
  rt::Procedure proc("ItmWrite", "Sub DeaktivateItems");
  proc.run([&] {
    if (!switchSelectedItems(*this, false)) return;
    mnuItemActivate.setChecked(false);
    mnuItemActivate.setEnabled(true);
    mnuItemDeactivate.setEnabled(false);
    mnuItemDeactivate.setChecked(true);
    CurrentOPCItem.reset();
    WorkOPCGroup.reset();
  });
}
