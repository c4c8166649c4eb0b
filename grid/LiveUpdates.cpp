// The events of the main window's OPC group: the data change and the completion of an
// asynchronous read write the values into the grid; the cancel completion only names itself.
//
// Both value handlers find each item by its client handle and address its row through m_Index.
// They hand the value and the time stamp to the grid's live cells (LiveCells), whose texts are
// made when the cells are read or painted, and write the attribute cells only when their text
// differs from the one shown; the client-handle and group-name cells, which do not change after
// the fill, are written again only when someone else wrote them. A value that cannot be shown deferred is formatted and
// written at once. An error while one item is handled abandons that item only, without a message. An item without a
// grid row yet (m_Index below 1) has its record updated and no cell written; the value cell is
// written only for an item row (1 to GridRowLimit - 1).
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "grid/ItemLookup.h"
#include "grid/LiveCells.h"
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
bool windowAlive(const Form1* window) { return forms::Form1.peek() == window; }

// The cells of one item row that the value handlers write: some every time, the others only when
// their text differs from the one shown (compared exactly, case included).
class RowWriter {
 public:
  RowWriter(ui::Grid& grid, int row) : grid_(grid), row_(row) {}
  // Written every time.
  void always(int col, const QString& text) { grid_.setGridCellText(row_, col, text); }
  // Written only when the text differs from the one shown.
  void ifChanged(int col, const QString& text) {
    if (grid_.GridCellText(row_, col) != text) grid_.setGridCellText(row_, col, text);
  }

 private:
  ui::Grid& grid_;
  int row_;
};

// Texts that repeat across the items of one event, made once per distinct input.
class EventTexts : public ItemTexts {
 public:
  // Items in a row mostly share their type and quality: the last answer is asked first.
  const QString& dataType(int32_t vt) {
    if (lastType_ && lastTypeKey_ == vt) return *lastType_;
    auto it = dataTypes_.constFind(vt);
    if (it == dataTypes_.cend()) it = dataTypes_.insert(vt, Global::VarTypeToString(vt));
    lastTypeKey_ = vt;
    lastType_ = &it.value();  // a QHash keeps its values in place until it grows or shrinks
    return *lastType_;
  }
  const QString& quality(int32_t quality, bool active) {
    const int64_t key = (static_cast<int64_t>(quality & 0xFFFF) << 1) | (active ? 1 : 0);
    if (lastQuality_ && lastQualityKey_ == key) return *lastQuality_;
    auto it = qualities_.constFind(key);
    if (it == qualities_.cend()) it = qualities_.insert(key, qualityText(quality, active));
    lastQualityKey_ = key;
    lastQuality_ = &it.value();
    return *lastQuality_;
  }

 private:
  QHash<int32_t, QString> dataTypes_;
  QHash<int64_t, QString> qualities_;
  int32_t lastTypeKey_ = 0;
  const QString* lastType_ = nullptr;
  int64_t lastQualityKey_ = 0;
  const QString* lastQuality_ = nullptr;
};

// Writes the attribute cells that both value handlers share: access rights (given), quality,
// data type and display format, each only when changed; stores the quality text. The live cells
// know which numbers the row's cells were last written for, so an unchanged row reads no text.
void writeAttributes(RowWriter* row, ui::Grid& grid, int r, CItem& item, const QString& accessRights, int32_t quality,
                     EventTexts& texts) {
  const QString& qualityText = texts.quality(quality, item.m_MemoryStatus);
  if (!item.m_Quality.isSharedWith(qualityText)) item.m_Quality = qualityText;
  if (!row) return;
  LiveCells& live = LiveCells::instance();
  LiveCells::Attributes shown;
  shown.canonType = item.m_CanonType;
  shown.formatType = item.m_FormatType;
  shown.quality = static_cast<uint16_t>(quality & 0xFFFF);
  shown.active = item.m_MemoryStatus;
  shown.rights = live.rightsKey(accessRights);
  if (live.attributesShown(grid, r, shown)) return;
  row->ifChanged(GridColAccessRights, accessRights);
  row->ifChanged(GridColQuality, item.m_Quality);
  row->ifChanged(GridColDataType, texts.dataType(item.m_CanonType));
  QString format;
  const bool named = texts.formatName(item.m_FormatType, item.m_CanonType, format);
  if (named) row->ifChanged(GridColFormat, format);
  live.attributesWritten(grid, r, shown, named);
}

// Shows the number of item rows in status panel 3.
void showItemRows(ui::StatusBar& statusBar, int itemRows) {
  try {
    statusBar.Panels().Item(3)->setText(QString::number(itemRows));
  } catch (const rt::RuntimeError&) {
  }
}

// Keeps the item's new time stamp and shows the cells that both value handlers write every
// time (a row >= 1, or none): time stamp, client handle and group name.
void writeStamp(ui::Grid& grid, int row, CItem& item, double timeStamp, int32_t clientHandle) {
  item.m_dblTimeStamp = timeStamp;
  if (row < 1) return;
  LiveCells& live = LiveCells::instance();
  live.showStamp(grid, row, timeStamp);
  live.showFixed(grid, row, clientHandle);
}

// Shows the item's value in its row's value cell: deferred when it can be, else formatted now
// (which raises when the value does not fit the item's display format).
void writeValue(RowWriter& row, ui::Grid& grid, int r, const CItem& item, const rt::Variant& value,
                const EventTexts& texts) {
  if (LiveCells::deferrable(value, item.m_FormatType, item.m_CanonType)) {
    LiveCells::instance().showValue(grid, r, value);
  } else {
    row.always(GridColValue, valueCell(texts.valueText(value), item.m_FormatType, item.m_CanonType));
  }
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
  LiveCells::instance().useGroupName(DadOdeGrid, group->Name());
  LiveCells::instance().useLanguage(DadOdeGrid);
  for (int32_t i = 1; i <= NumItems; ++i) {
    try {
      CItem* item = items.lookup(ClientHandles(i));
      if (!item) continue;
      const int r = item->m_Index;
      const bool hasRow = r >= 1;
      RowWriter row(DadOdeGrid, r);
      writeStamp(DadOdeGrid, r, *item, TimeStamps(i), ClientHandles(i));
      writeAttributes(hasRow ? &row : nullptr, DadOdeGrid, r, *item, item->m_AccessRights, Qualities(i), texts);
      if (hasRow && r <= itemRows) {
        // An Empty value of quality 0 leaves the value shown.
        const rt::Variant& value = ItemValues(i);
        if (!(Qualities(i) == 0 && value.isEmpty())) writeValue(row, DadOdeGrid, r, *item, value, texts);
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
  ServerErrorTexts errorTexts(ReturnMyOPCServer());
  const int itemRows = DadOdeGrid.GridRowLimit() - 1;
  showItemRows(DadOdeStatusBar, itemRows);
  ItemsByClientHandle& items = ItemsByClientHandle::instance();
  items.prepare(group);
  LiveCells::instance().useGroupName(DadOdeGrid, group->Name());
  LiveCells::instance().useLanguage(DadOdeGrid);
  for (int32_t i = 1; i <= NumItems; ++i) {
    try {
      CItem* item = items.lookup(ClientHandles(i));
      if (!item) continue;
      const int r = item->m_Index;
      const bool hasRow = r >= 1;
      RowWriter row(DadOdeGrid, r);
      if (hasRow) row.always(GridColErrorText, errorTexts.text(Errors(i)));
      // A result older than what the grid shows is dropped; stamps that cannot be ordered pass.
      if (item->m_dblTimeStamp > TimeStamps(i)) continue;
      writeStamp(DadOdeGrid, r, *item, TimeStamps(i), ClientHandles(i));
      // The access rights that the OPC item at the same position of the list reports now.
      QString rights;
      if (hasRow) {
        const std::shared_ptr<opc::OPCItem> disp = group->m_Items.Item(r)->m_Disp;
        if (!disp) rt::raise(rt::err::ObjectNotSet);
        rights = Global::AccessRightsToString(disp->AccessRights());
      }
      writeAttributes(hasRow ? &row : nullptr, DadOdeGrid, r, *item, rights, Qualities(i), texts);
      if (hasRow && r <= itemRows) writeValue(row, DadOdeGrid, r, *item, ItemValues(i), texts);
    } catch (const rt::RuntimeError&) {
      // This item only is abandoned.
    }
  }
}

void Form1::MyOPCGroup_AsyncCancelComplete(int32_t /*CancelID*/) {
  ui::MsgBox(QStringLiteral("MyOPCGroup_AsyncCancelComplete"), ui::vbOKOnly);
}
