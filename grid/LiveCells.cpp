/*
 * Keeps each grid row's raw value, stamp, handles and attribute numbers, and gives the grid their
 * texts only when it reads a deferred cell. Every show method goes through rowOf, which binds to
 * the grid and grows the row array, then stores and defers a cell only when its value changed or
 * the cell stopped coming from here. The attribute cells are written by the caller as text;
 * attributesShown and attributesWritten record which numbers they were made from. useGroupName and
 * useLanguage release a whole column when their key changes, and clear resets everything.
 */
#include "grid/LiveCells.h"

#include "core/Global.h"
#include "grid/CellTexts.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RuntimeError.h"

namespace grid {

using lang::LanguageResources;

// Function-local static, built on the first call and shared by every caller.
LiveCells& LiveCells::instance() {
  static LiveCells cells;
  return cells;
}

// Needs the display format to equal the canonical type with no array flag: formatType 3 with
// canonType 3 passes the type check, while formatType 8 with canonType 3 returns false.
bool LiveCells::deferrable(const rt::Variant& value, int32_t formatType, int32_t canonType) {
  if (formatType != canonType || (canonType & rt::VT_ARRAY) != 0) return false;
  switch (value.vt()) {
    case rt::VT_I1:
    case rt::VT_UI1:
    case rt::VT_I2:
    case rt::VT_UI2:
    case rt::VT_I4:
    case rt::VT_UI4:
    case rt::VT_I8:
    case rt::VT_UI8:
    case rt::VT_INT:
    case rt::VT_UINT:
    case rt::VT_R4:
    case rt::VT_R8:
    case rt::VT_CY:
    case rt::VT_DECIMAL:
    case rt::VT_BOOL:
    case rt::VT_BSTR:
    case rt::VT_ERROR:
      return true;
    default:
      return false;
  }
}

LiveCells::RowData& LiveCells::rowOf(ui::Grid& grid, int row) {
  // A different grid, or a grid whose model now has another source, makes the stored rows describe
  // other cells, so they are dropped and this source is registered again.
  if (grid_ != &grid || grid.model().source() != this) {
    rows_.clear();
    grid_ = &grid;
    grid.setCellSource(this);
  }
  // The array only grows and row r is at index r - 1: asking for row 5 with 3 rows stored resizes
  // to 5. The row must be at least 1.
  if (row > static_cast<int>(rows_.size())) rows_.resize(static_cast<size_t>(row));
  return rows_[static_cast<size_t>(row - 1)];
}

void LiveCells::showValue(ui::Grid& grid, int row, const rt::Variant& value) {
  RowData& data = rowOf(grid, row);
  // An equal value is skipped only while the cell still shows this source's text, so a cell
  // written by anyone else is taken back.
  if (grid.cellFromSource(row, GridColValue) && data.value == value) return;
  data.value = value;
  grid.deferCell(row, GridColValue);
}

void LiveCells::showStamp(ui::Grid& grid, int row, double stamp) {
  RowData& data = rowOf(grid, row);
  if (grid.cellFromSource(row, GridColTimeStamp) && data.stamp == stamp) return;
  data.stamp = stamp;
  grid.deferCell(row, GridColTimeStamp);
}

void LiveCells::showHandles(ui::Grid& grid, int row, int32_t clientHandle, int32_t serverHandle) {
  showClientHandle(grid, row, clientHandle);
  showServerHandle(grid, row, serverHandle);
}

void LiveCells::showClientHandle(ui::Grid& grid, int row, int32_t clientHandle) {
  RowData& data = rowOf(grid, row);
  if (grid.cellFromSource(row, GridColClientHandle) && data.clientHandle == clientHandle) return;
  data.clientHandle = clientHandle;
  grid.deferCell(row, GridColClientHandle);
}

void LiveCells::showServerHandle(ui::Grid& grid, int row, int32_t serverHandle) {
  RowData& data = rowOf(grid, row);
  if (grid.cellFromSource(row, GridColServerHandle) && data.serverHandle == serverHandle) return;
  data.serverHandle = serverHandle;
  grid.deferCell(row, GridColServerHandle);
}

void LiveCells::useGroupName(ui::Grid& grid, const QString& name) {
  if (name == groupName_) return;
  groupName_ = name;
  grid.releaseColumn(GridColGroupName);
}

void LiveCells::showFixed(ui::Grid& grid, int row, int32_t clientHandle) {
  // The group name is plain text written now and claimed, so the group-name cell is not deferred.
  if (!grid.cellFromSource(row, GridColClientHandle)) showClientHandle(grid, row, clientHandle);
  if (!grid.cellFromSource(row, GridColGroupName)) {
    grid.setGridCellText(row, GridColGroupName, groupName_);
    grid.claimCell(row, GridColGroupName);
  }
}

// A linear search gives keys 1 to 255 in order of first use.
uint8_t LiveCells::rightsKey(const QString& rights) {
  for (size_t i = 0; i < rights_.size(); ++i)
    if (rights_[i] == rights) return static_cast<uint8_t>(i + 1);
  if (rights_.size() == 255) return 0;  // 0 matches no row's cells: they are written every time
  rights_.push_back(rights);
  return static_cast<uint8_t>(rights_.size());
}

void LiveCells::useLanguage(ui::Grid& grid) {
  const int language = static_cast<int>(LanguageResources::language());
  // The starting value of -1 never matches, so the first call releases the columns.
  if (language == language_) return;
  language_ = language;
  for (int col : {GridColAccessRights, GridColQuality, GridColDataType, GridColFormat}) grid.releaseColumn(col);
}

bool LiveCells::attributesShown(ui::Grid& grid, int row, const Attributes& attributes) {
  const RowData& data = rowOf(grid, row);
  // Rights key 0, which means the table is full, never counts as shown. The format cell is checked
  // only when it was written last time.
  if (attributes.rights == 0 || !(data.attributes == attributes)) return false;
  return grid.cellFromSource(row, GridColAccessRights) && grid.cellFromSource(row, GridColQuality) &&
         grid.cellFromSource(row, GridColDataType) && (!data.formatWritten || grid.cellFromSource(row, GridColFormat));
}

void LiveCells::attributesWritten(ui::Grid& grid, int row, const Attributes& attributes, bool formatWritten) {
  RowData& data = rowOf(grid, row);
  data.attributes = attributes;
  data.formatWritten = formatWritten;
  // Claiming lets cellFromSource report later whether anyone else has written these cells.
  for (int col : {GridColAccessRights, GridColQuality, GridColDataType}) grid.claimCell(row, col);
  if (formatWritten) grid.claimCell(row, GridColFormat);
}

void LiveCells::clear() {
  groupName_.clear();
  language_ = -1;
  rights_.clear();
  rows_.clear();
  rows_.shrink_to_fit();
  grid_ = nullptr;
}

QString LiveCells::deferredText(int row, int col) {
  // Rows outside the stored range and any column without deferred text raise SubscriptOutOfRange.
  if (row < 1 || row > static_cast<int>(rows_.size())) rt::raise(rt::err::SubscriptOutOfRange);
  const RowData& data = rows_[static_cast<size_t>(row - 1)];
  if (col == GridColTimeStamp) return Global::FormatTimeStamp(data.stamp);
  if (col == GridColClientHandle) return QString::number(data.clientHandle);
  if (col == GridColServerHandle) return QString::number(data.serverHandle);
  if (col != GridColValue) rt::raise(rt::err::SubscriptOutOfRange);
  QString text = data.value.toString();
  cutLongValue(text);
  return text;
}

}  // namespace grid
