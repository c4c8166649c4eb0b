// Reading the current group: one asynchronous read of all its items (the values arrive in the
// read completion, grid/LiveUpdates.cpp), and two synchronous reads that nothing calls.
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

using lang::LanguageResources;
using namespace grid;

namespace {

// The item of the group whose OPC item has the server handle: the one at `position` when it has
// it (the handles are read from the list in order), else the first in the list.
std::shared_ptr<CItem> itemByServerHandle(const CGroup& group, int32_t position, int32_t serverHandle) {
  const RecordList<CItem>& items = group.m_Items;
  if (position >= 1 && position <= items.Count()) {
    const std::shared_ptr<CItem>& item = items.Item(position);
    if (item && item->m_Disp && item->m_Disp->ServerHandle() == serverHandle) return item;
  }
  for (const std::shared_ptr<CItem>& item : items) {
    CurrentOPCItem = item ? item->m_Disp : nullptr;
    if (CurrentOPCItem && CurrentOPCItem->ServerHandle() == serverHandle) return item;
  }
  return nullptr;
}

// Reads all items of the current group from the server's cache and shows a message for every item
// whose result is an error: the heading, a line break and the server's text for it.
void readSyncAndReport(Form1& window, const QString& heading, const char* procedureName) {
  rt::Procedure proc("ItmWrite", procedureName);
  proc.run([&] {
    if (!CurrentGroup) {
      ui::MsgBox(LanguageResources::MessageText(200), ui::vbOKOnly);
      return;
    }
    const std::shared_ptr<CGroup> group = CurrentGroup;
    const std::shared_ptr<opc::OPCGroup> opcGroup = window.ReturnMyOPCGroup();
    const int32_t n = group->m_Items.Count();
    opc::Array<int32_t> serverHandles(n);
    int32_t position = 0;
    for (const std::shared_ptr<CItem>& item : group->m_Items) serverHandles(++position) = item->m_SrvHdl;
    opc::Array<rt::Variant> values;
    opc::Array<int32_t> errors;
    mainwindow::must(opcGroup).SyncRead(opc::OPCCache, n, serverHandles, values, errors);
    const std::shared_ptr<opc::OPCServer> server = window.ReturnMyOPCServer();
    for (int32_t i = 1; i <= errors.size(); ++i) {
      if (errors(i) != 0)
        ui::MsgBox(heading + QStringLiteral("\n") + mainwindow::must(server).GetErrorString(errors(i)), ui::vbOKOnly);
    }
  });
}

}  // namespace

void Form1::ReadAsync() {
  rt::Procedure proc("ItmWrite", "Sub ReadAsync");
  proc.onError([&](const rt::RuntimeError& e) {
    switch (e.Number) {
      case rt::err::Overflow:
      case rt::err::OutOfMemory:
      case rt::err::E_FAIL:
      case rt::err::RemoteMachineUnavailable:
        disconnectAfterError(e.Description + QStringLiteral("\n") + LanguageResources::MessageText(1110),
                             LanguageResources::MessageText(1110));
        return rt::ErrorAction::Leave;
      case rt::err::InvalidProcedureCall:
        ui::MsgBox(LanguageResources::MessageText(1198) + QStringLiteral("\n\n") +
                       LanguageResources::MessageText(1199) + QStringLiteral("\n"),
                   ui::vbOKOnly, LanguageResources::MessageText(1200));
        return rt::ErrorAction::Leave;
      case rt::err::PermissionDenied:
        ui::MsgBox(
            e.Description + QStringLiteral("\n\n") + LanguageResources::MessageText(1107), ui::vbOKOnly,
            LanguageResources::MessageText(1108) + QStringLiteral(" '") + NewGroupNodeText + QStringLiteral("'"));
        return rt::ErrorAction::Leave;
      case opc::result::OPC_E_BADRIGHTS: {
        // No read result exists yet: the server's text for the error itself.
        QString serverText;
        if (const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer()) {
          try {
            serverText = server->GetErrorString(e.Number);
          } catch (const rt::RuntimeError&) {
            serverText = e.Description;
          }
        }
        ui::MsgBox(LanguageResources::MessageText(1201) + QStringLiteral("\n") + serverText, ui::vbOKOnly);
        return rt::ErrorAction::Leave;
      }
      default:
        return rt::ErrorAction::Pass;
    }
  });
  proc.run([&] {
    if (!CurrentGroup) {
      ui::MsgBox(LanguageResources::MessageText(200), ui::vbOKOnly);
      return;
    }
    const std::shared_ptr<CGroup> group = CurrentGroup;
    WorkOPCGroup = ReturnMyOPCGroup();
    const int32_t n = group->m_Items.Count();
    opc::Array<int32_t> serverHandles(n);
    opc::Array<int32_t> results;
    int32_t position = 0;
    for (const std::shared_ptr<CItem>& item : group->m_Items) serverHandles(++position) = item->m_SrvHdl;

    int32_t transactionId = 0;
    proc.step([&] {
      if (!WorkOPCGroup) rt::raise(rt::err::ObjectNotSet);
      WorkOPCGroup->setIsSubscribed(true);
    });
    proc.step([&] { transactionId = WorkOPCGroup->ServerHandle(); });

    // From here on a failing statement is passed over; a lost server ends the read (the recovery
    // tells of the loss, and reads the group again once it is back).
    proc.resumeNext();
    proc.endAtLostServer();
    int32_t cancelId = 0;
    if (!proc.step([&] { WorkOPCGroup->AsyncRead(n, serverHandles, results, transactionId, cancelId); }))
      proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1330)); });

    ServerErrorTexts errorTexts(ReturnMyOPCServer());
    const ItemTexts texts;
    for (int32_t i = 1; i <= n; ++i) {
      std::shared_ptr<CItem> found;
      proc.step([&] { found = itemByServerHandle(*group, i, serverHandles(i)); });
      if (!found) {
        proc.step([&] { ui::MsgBox(LanguageResources::MessageText(200), ui::vbOKOnly); });
        break;
      }
      CItem& item = *found;
      CurrentOPCItem = item.m_Disp;
      double timeStamp = 0;
      proc.step([&] { timeStamp = mainwindow::must(CurrentOPCItem).TimeStamp(); });
      RowCells cells(DadOdeGrid, item.m_Index);
      proc.step([&] { cells.errorText(errorTexts.text(results(i))); });
      if (proc.cond([&] { return item.m_dblTimeStamp > timeStamp; })) continue;
      item.m_dblTimeStamp = timeStamp;
      proc.step([&] { item.m_Quality = Global::QualityToString(mainwindow::must(CurrentOPCItem).Quality() & 0xFFFF); });
      proc.step([&] { cells.timeStamp(item.m_dblTimeStamp); });
      proc.step([&] { cells.serverHandle(mainwindow::must(CurrentOPCItem).ServerHandle()); });
      proc.step([&] { cells.clientHandle(mainwindow::must(CurrentOPCItem).ClientHandle()); });
      proc.step([&] { cells.groupName(mainwindow::must(CurrentOPCItem)); });
      proc.step([&] { cells.quality(item.m_Quality); });
      proc.step(
          [&] { cells.accessRights(Global::AccessRightsToString(mainwindow::must(CurrentOPCItem).AccessRights())); });
      proc.step([&] { cells.dataType(item.m_CanonType); });
      proc.step([&] { cells.format(texts, item.m_FormatType, item.m_CanonType); });
    }
  });
  WorkOPCGroup.reset();
  CurrentOPCItem.reset();
}

void Form1::ReadSync() {
  readSyncAndReport(*this, QStringLiteral("objMyOPCGroup.SyncRead in Form1.ReadSync"), "Sub ReadSync");
}

void Form1::CmdReadSync_Click() {
  readSyncAndReport(*this, LanguageResources::MessageText(1106), "Sub CmdReadSync_Click");
}
