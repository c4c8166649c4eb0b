// The events of the main window's OPC group: the data change and the completion of an
// asynchronous read write the values into the grid; the cancel completion only names itself.
//
// Both value handlers find each item by its client handle and address its row through m_Index.
// They write the value, time-stamp, client-handle and group-name cells every time and the other
// attribute cells only when their text differs from the one shown. An error while one item is
// handled abandons that item only, without a message. An item without a grid row yet (m_Index
// below 1) has its record updated and no cell written; the value cell is written only for an
// item row (1 to GridRowLimit - 1).
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "grid/ItemLookup.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/ui/Dialogs.h"

#include <QHash>

using lang::LanguageResources;
using namespace grid;

namespace {

// Whether the handlers of this window instance may still run: the group's events hold the
// window, and a window that has been destroyed or replaced takes no events.
bool windowAlive(const Form1* window) {
  const ui::FormRefBase* ref = ui::FormRefBase::find(QStringLiteral("Form1"));
  return ref && ref->peekForm() == window;
}

// The cells of one item row that the value handlers write. The grid keeps a cell whose new text
// equals the one shown as it is (it compares exactly, case included), so "only when changed" is
// the grid's own comparison; the two kinds of cell are told apart here for the reader.
class RowWriter {
 public:
  RowWriter(ui::Grid& grid, int row) : grid_(grid), row_(row) {}
  // Written every time.
  void always(int col, const QString& text) { grid_.setGridCellText(row_, col, text); }
  // Written only when the text differs from the one shown.
  void ifChanged(int col, const QString& text) { grid_.setGridCellText(row_, col, text); }

 private:
  ui::Grid& grid_;
  int row_;
};

// Texts that repeat across the items of one event, made once per distinct input.
class EventTexts : public ItemTexts {
 public:
  const QString& timeStamp(double ts) {
    if (!(ts == lastStamp_) || !haveStamp_) {  // NaN never matches itself: formatted each time
      lastStampText_ = Global::FormatTimeStamp(ts);
      lastStamp_ = ts;
      haveStamp_ = true;
    }
    return lastStampText_;
  }
  const QString& dataType(int32_t vt) {
    auto it = dataTypes_.constFind(vt);
    if (it == dataTypes_.cend()) it = dataTypes_.insert(vt, Global::VarTypeToString(vt));
    return it.value();
  }
  const QString& quality(int32_t quality, bool active) {
    const int64_t key = (static_cast<int64_t>(quality & 0xFFFF) << 1) | (active ? 1 : 0);
    auto it = qualities_.constFind(key);
    if (it == qualities_.cend()) it = qualities_.insert(key, qualityText(quality, active));
    return it.value();
  }
  // The server's text for a result code; a failure is not remembered (the next item asks again).
  const QString& errorText(const std::shared_ptr<opc::OPCServer>& server, int32_t code) {
    auto it = errors_.constFind(code);
    if (it == errors_.cend()) {
      if (!server) rt::raise(rt::err::ObjectNotSet);
      it = errors_.insert(code, server->GetErrorString(code));
    }
    return it.value();
  }

 private:
  double lastStamp_ = 0;
  bool haveStamp_ = false;
  QString lastStampText_;
  QHash<int32_t, QString> dataTypes_;
  QHash<int64_t, QString> qualities_;
  QHash<int32_t, QString> errors_;
};

// Writes the attribute cells that both value handlers share: access rights (given), quality,
// data type and display format, each only when changed; stores the quality text.
void writeAttributes(RowWriter* row, CItem& item, const QString& accessRights, int32_t quality, EventTexts& texts) {
  if (row) row->ifChanged(GridColAccessRights, accessRights);
  item.m_Quality = texts.quality(quality, item.m_MemoryStatus);
  if (!row) return;
  row->ifChanged(GridColQuality, item.m_Quality);
  row->ifChanged(GridColDataType, texts.dataType(item.m_CanonType));
  QString format;
  if (texts.formatName(item.m_FormatType, item.m_CanonType, format)) row->ifChanged(GridColFormat, format);
}

// Shows the number of item rows in status panel 3.
void showItemRows(ui::StatusBar& statusBar, int itemRows) {
  try {
    statusBar.Panels().Item(3)->setText(QString::number(itemRows));
  } catch (const rt::RuntimeError&) {
  }
}

// Keeps the item's new time stamp and writes the cells that both value handlers write every
// time: time stamp, client handle and group name.
void writeStamp(RowWriter* row, CItem& item, double timeStamp, int32_t clientHandle, const CGroup& group,
                EventTexts& texts) {
  item.m_dblTimeStamp = timeStamp;
  if (!row) return;
  row->always(GridColTimeStamp, texts.timeStamp(timeStamp));
  row->always(GridColClientHandle, QString::number(clientHandle));
  row->always(GridColGroupName, group.Name());
}

}  // namespace

void Form1::connectMyOPCGroupEvents(const std::shared_ptr<opc::OPCGroup>& previous) {
  if (previous && previous != MyOPCGroup) {
    previous->DataChange = nullptr;
    previous->AsyncReadComplete = nullptr;
    previous->AsyncCancelComplete = nullptr;
    previous->AsyncWriteComplete = nullptr;
  }
  if (!MyOPCGroup) return;
  MyOPCGroup->DataChange = [this](int32_t TransactionID, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                                  const opc::Array<rt::Variant>& ItemValues, const opc::Array<int32_t>& Qualities,
                                  const opc::Array<double>& TimeStamps) {
    if (windowAlive(this))
      MyOPCGroup_DataChange(TransactionID, NumItems, ClientHandles, ItemValues, Qualities, TimeStamps);
  };
  MyOPCGroup->AsyncReadComplete = [this](
                                      int32_t TransactionID, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                                      const opc::Array<rt::Variant>& ItemValues, const opc::Array<int32_t>& Qualities,
                                      const opc::Array<double>& TimeStamps, const opc::Array<int32_t>& Errors) {
    if (windowAlive(this))
      MyOPCGroup_AsyncReadComplete(TransactionID, NumItems, ClientHandles, ItemValues, Qualities, TimeStamps, Errors);
  };
  MyOPCGroup->AsyncCancelComplete = [this](int32_t CancelID) {
    if (windowAlive(this)) MyOPCGroup_AsyncCancelComplete(CancelID);
  };
  MyOPCGroup->AsyncWriteComplete = [this](int32_t TransactionID, int32_t NumItems,
                                          const opc::Array<int32_t>& ClientHandles, const opc::Array<int32_t>& Errors) {
    if (windowAlive(this)) MyOPCGroup_AsyncWriteComplete(TransactionID, NumItems, ClientHandles, Errors);
  };
}

void Form1::MyOPCGroup_DataChange(int32_t /*TransactionID*/, int32_t NumItems, const opc::Array<int32_t>& ClientHandles,
                                  const opc::Array<rt::Variant>& ItemValues, const opc::Array<int32_t>& Qualities,
                                  const opc::Array<double>& TimeStamps) {
  EventTexts texts;
  if (!CurrentGroup) return;
  const std::shared_ptr<CGroup> group = CurrentGroup;
  const int itemRows = DadOdeGrid.GridRowLimit() - 1;
  showItemRows(DadOdeStatusBar, itemRows);
  ItemsByClientHandle& items = ItemsByClientHandle::instance();
  items.prepare(group);
  const QString cutMark = LanguageResources::Text(1375);
  for (int32_t i = 1; i <= NumItems; ++i) {
    try {
      CItem* item = items.lookup(ClientHandles(i));
      if (!item) continue;
      const int r = item->m_Index;
      const bool hasRow = r >= 1;
      RowWriter row(DadOdeGrid, r);
      writeStamp(hasRow ? &row : nullptr, *item, TimeStamps(i), ClientHandles(i), *group, texts);
      writeAttributes(hasRow ? &row : nullptr, *item, item->m_AccessRights, Qualities(i), texts);
      if (hasRow && r <= itemRows) {
        // An Empty value of quality 0 leaves the value shown.
        const rt::Variant& value = ItemValues(i);
        if (!(Qualities(i) == 0 && value.isEmpty()))
          row.always(GridColValue, valueCell(texts.valueText(value), item->m_FormatType, item->m_CanonType, cutMark));
      }
    } catch (const rt::RuntimeError&) {
      // This item only is abandoned.
    }
  }
}

void Form1::MyOPCGroup_AsyncReadComplete(int32_t TransactionID, int32_t NumItems,
                                         const opc::Array<int32_t>& ClientHandles,
                                         const opc::Array<rt::Variant>& ItemValues,
                                         const opc::Array<int32_t>& Qualities, const opc::Array<double>& TimeStamps,
                                         const opc::Array<int32_t>& Errors) {
  EventTexts texts;
  if (!CurrentGroup || TransactionID != CurrentGroup->SrvHdl()) return;
  const std::shared_ptr<CGroup> group = CurrentGroup;
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  const int itemRows = DadOdeGrid.GridRowLimit() - 1;
  showItemRows(DadOdeStatusBar, itemRows);
  ItemsByClientHandle& items = ItemsByClientHandle::instance();
  items.prepare(group);
  const QString cutMark = LanguageResources::Text(1375);
  for (int32_t i = 1; i <= NumItems; ++i) {
    try {
      CItem* item = items.lookup(ClientHandles(i));
      if (!item) continue;
      const int r = item->m_Index;
      const bool hasRow = r >= 1;
      RowWriter row(DadOdeGrid, r);
      if (hasRow) row.always(GridColErrorText, texts.errorText(server, Errors(i)));
      // A result older than what the grid shows is dropped; stamps that cannot be ordered pass.
      if (item->m_dblTimeStamp > TimeStamps(i)) continue;
      writeStamp(hasRow ? &row : nullptr, *item, TimeStamps(i), ClientHandles(i), *group, texts);
      // The access rights that the OPC item at the same position of the list reports now.
      QString rights;
      if (hasRow) {
        const std::shared_ptr<opc::OPCItem> disp = group->m_Items.Item(r)->m_Disp;
        if (!disp) rt::raise(rt::err::ObjectNotSet);
        rights = Global::AccessRightsToString(disp->AccessRights());
      }
      writeAttributes(hasRow ? &row : nullptr, *item, rights, Qualities(i), texts);
      if (hasRow && r <= itemRows) {
        row.always(GridColValue,
                   valueCell(texts.valueText(ItemValues(i)), item->m_FormatType, item->m_CanonType, cutMark));
      }
    } catch (const rt::RuntimeError&) {
      // This item only is abandoned.
    }
  }
}

void Form1::MyOPCGroup_AsyncCancelComplete(int32_t /*CancelID*/) {
  ui::MsgBox(QStringLiteral("MyOPCGroup_AsyncCancelComplete"), ui::vbOKOnly);
}
