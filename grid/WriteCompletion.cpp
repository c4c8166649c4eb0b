// The completion of an asynchronous write: each written item's result and the rest of its row
// from what its OPC item holds, then a refresh of the whole group from the server's cache, so that
// the written values come back through the data change. The refresh is requested at once, inside
// the event, while the write dialog's "refresh at once" box is ticked (ServerAsyncEventBlockade);
// otherwise the one-shot timer MyAsyncRefresh requests it after the event has returned.
//
// Every completion of the window's group is shown, whatever its transaction id. The rows the
// server refused in it are added to those it refused in its answers to the write's request, and
// the status text says how many of the write's rows were refused. The cells are
// written unconditionally. An item without a grid row yet (m_Index below 1) has its record
// updated and no cell written, as in the live updates; an error while one item is handled
// abandons that item only.
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "grid/ItemLookup.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

using lang::LanguageResources;
using namespace grid;

void Form1::MyOPCGroup_AsyncWriteComplete(int32_t /*TransactionID*/, int32_t NumItems,
                                          const opc::Array<int32_t>& ClientHandles, const opc::Array<int32_t>& Errors) {
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  if (!CurrentGroup) return;
  int32_t refused = 0;
  for (int32_t i = 1; i <= NumItems; ++i)
    if (Errors(i) < 0) ++refused;  // a failure code; a success code with a note is written
  if (refused > 0) {
    // Should the completions of two writes cross, the count still names no more rows than were
    // written.
    if (asyncWriteRows_ < asyncWriteRefused_ + refused) asyncWriteRows_ = asyncWriteRefused_ + NumItems;
    showWriteStatus(asyncWriteRefused_ + refused, asyncWriteRows_, true);
  }
  const std::shared_ptr<CGroup> group = CurrentGroup;
  const ItemTexts texts;
  ServerErrorTexts errorTexts(server);
  const int itemRows = DadOdeGrid.GridRowLimit() - 1;
  ItemsByClientHandle& items = ItemsByClientHandle::instance();
  items.prepare(group);
  for (int32_t i = 1; i <= NumItems; ++i) {
    try {
      CItem* item = items.lookup(ClientHandles(i));
      if (!item) continue;
      if (!item->m_Disp) rt::raise(rt::err::ObjectNotSet);
      const opc::OPCItem& opcItem = *item->m_Disp;
      const int r = item->m_Index;
      const bool hasRow = r >= 1;
      RowCells cells(DadOdeGrid, r);
      const double timeStamp = opcItem.TimeStamp();
      if (hasRow) {
        cells.result(Global::GetOPCErrorText(server, Errors(i)));
        cells.errorText(errorTexts.text(Errors(i)));
      }
      item->m_dblTimeStamp = timeStamp;
      item->m_Quality = Global::QualityToString(opcItem.Quality() & 0xFFFF);
      if (!hasRow) continue;
      cells.timeStamp(timeStamp);
      cells.serverHandle(opcItem.ServerHandle());
      cells.clientHandle(opcItem.ClientHandle());
      cells.groupName(opcItem);
      cells.quality(item->m_Quality);
      cells.accessRights(Global::AccessRightsToString(opcItem.AccessRights()));
      // The completion shows the data type that the OPC item reports now.
      cells.dataType(opcItem.CanonicalDataType());
      cells.format(texts, item->m_FormatType, item->m_CanonType);
      if (r <= itemRows) cells.value(texts.valueText(opcItem.Value()), item->m_FormatType, item->m_CanonType);
    } catch (const rt::RuntimeError&) {
      // This item only is abandoned.
    }
  }

  if (ServerAsyncEventBlockade) {
    try {
      if (!MyOPCGroup) rt::raise(rt::err::ObjectNotSet);
      int32_t cancelId = 0;
      MyOPCGroup->AsyncRefresh(opc::OPCCache, MyOPCGroup->ServerHandle(), cancelId);
    } catch (const rt::RuntimeError& e) {
      // A lost server's recovery tells of the loss.
      if (!rt::noticeIfLostServer(e))
        ui::MsgBox(LanguageResources::Text(1382) + QStringLiteral("\n") + e.Description + QStringLiteral("\n") +
                       LanguageResources::Text(1383) + QString::number(static_cast<uint32_t>(e.Number), 16).toUpper(),
                   ui::vbOKOnly);
    }
  } else {
    MyAsyncRefresh.setInterval(1);
    MyAsyncRefresh.setEnabled(true);
  }
}

// ---- The write dialog's answers ----------------------------------------------------------------

void Form1::showWriteAnswer(const CItem& item, const WriteAnswer& answer) {
  const int r = item.m_Index;
  if (r < 1) return;  // no grid row yet
  RowCells cells(DadOdeGrid, r);
  const opc::OPCItem* opcItem = answer.opcItem;
  const ItemTexts* texts = answer.texts;
  auto step = [](auto&& write) {
    try {
      write();
    } catch (const rt::RuntimeError&) {
      // this cell only is skipped
    }
  };
  if (answer.timeStamp) step([&] { DadOdeGrid.setGridCellText(r, GridColTimeStamp, *answer.timeStamp); });
  if (answer.errorText) step([&] { cells.errorText(*answer.errorText); });
  if (opcItem && texts) {
    step([&] { cells.serverHandle(opcItem->ServerHandle()); });
    step([&] { cells.clientHandle(opcItem->ClientHandle()); });
    step([&] { cells.groupName(*opcItem); });
    step([&] { cells.quality(item.m_Quality); });
    step([&] { cells.accessRights(Global::AccessRightsToString(opcItem->AccessRights())); });
    step([&] { cells.dataType(item.m_CanonType); });
    step([&] { cells.format(*texts, item.m_FormatType, item.m_CanonType); });
  }
  if (answer.result) step([&] { cells.result(*answer.result); });
  if (answer.written)
    step([&] {
      cells.value(valueAsRead(*answer.written, item.m_CanonType, item.m_ReqDataType).toString(), item.m_FormatType,
                  item.m_CanonType);
    });
}

void Form1::showWriteStatus(int32_t refused, int32_t rows, bool pending) {
  if (pending) {
    asyncWriteRefused_ = refused;
    asyncWriteRows_ = rows;
  }
  showStatus(refused == 0 ? LanguageResources::Text(1373) : LanguageResources::Text(1568).arg(refused).arg(rows));
}

// Runs once per arming: the refresh that the write completion asked for.
void Form1::MyAsyncRefresh_Timer() {
  MyAsyncRefresh.setEnabled(false);
  MyAsyncRefresh.setInterval(0);
  const std::shared_ptr<opc::OPCGroup> group = ReturnMyOPCGroup();
  if (!group) return;
  try {
    int32_t cancelId = 0;
    group->AsyncRefresh(opc::OPCCache, group->ServerHandle(), cancelId);
  } catch (const rt::RuntimeError& e) {
    if (rt::noticeIfLostServer(e)) return;  // the recovery tells of the loss
    try {
      DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1327));
    } catch (const rt::RuntimeError&) {
    }
  }
}
