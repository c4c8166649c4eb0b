// The raw values and time stamps behind the item grid's value and time-stamp cells.
//
// The live-value handlers and the grid fill hand each row's new value and time stamp here; the
// grid's cells are deferred (ui::GridModel::defer) and their texts are made only when someone
// reads them: a paint of a row on screen, GridCellText, printing, an export. The texts are the
// ones the formatting helpers give (Variant::toString cut as valueCell cuts it, and
// Global::FormatTimeStamp), so every reader gets the same text as if it had been written at once.
//
// A value or stamp equal to the one the cell already holds from here costs a comparison; a new
// one costs a copy of the value and the row's dirty mark. The client-handle and group-name cells,
// which do not change after the fill, are written by the handlers only while their text is not
// the one they last wrote (the grid clears that claim when anyone else writes the cell), so an
// update costs two bit tests for them. The handle cells' texts are made when read, like the
// value's. The attribute cells (access rights, quality, data type, display format) are written by
// the handlers as text; here each row keeps the few numbers those texts were made from, so an
// update whose numbers are the ones last written, onto cells nobody has written since, costs a
// comparison and four bit tests and reads none of the row's texts. Memory: one value, one stamp,
// two handles and the attribute numbers per row of the grid (72 bytes a row, in one array); the
// cells made from them hold no text until they are read.
#pragma once

#include "platform/runtime/Variant.h"
#include "platform/ui/Grid.h"

#include <cstdint>
#include <vector>

namespace grid {

class LiveCells final : public ui::GridCellSource {
 public:
  // The source of the program's one item grid.
  static LiveCells& instance();

  // Whether a value can be shown deferred: a scalar whose text cannot fail (the integer, float,
  // currency, decimal, Boolean, text and error types), shown in its own display format by an item
  // whose canonical type is no array. Other values are formatted and written at once.
  static bool deferrable(const rt::Variant& value, int32_t formatType, int32_t canonType);

  // Shows the value in the row's value cell (deferrable values only).
  void showValue(ui::Grid& grid, int row, const rt::Variant& value);
  // Shows the time stamp in the row's time-stamp cell.
  void showStamp(ui::Grid& grid, int row, double stamp);
  // Shows the row's client and server handles (their texts are made when read).
  void showHandles(ui::Grid& grid, int row, int32_t clientHandle, int32_t serverHandle);
  void showClientHandle(ui::Grid& grid, int row, int32_t clientHandle);
  void showServerHandle(ui::Grid& grid, int row, int32_t serverHandle);
  // The group whose items the next rows are: a name other than the last one given makes every
  // group-name cell be written again.
  void useGroupName(ui::Grid& grid, const QString& name);
  // Shows the row's client handle (deferred) and writes its group-name cell, unless they still
  // hold what was last shown here.
  void showFixed(ui::Grid& grid, int row, int32_t clientHandle);
  // What the attribute cells of an item row show is made from these numbers and the event's texts.
  struct Attributes {
    int32_t canonType = 0;
    int32_t formatType = 0;
    uint16_t quality = 0;  // the quality's low 16 bits
    bool active = false;   // the item is meant to be active (no inactive marker)
    uint8_t rights = 0;    // rightsKey of the access-rights text
    friend bool operator==(const Attributes&, const Attributes&) = default;
  };
  // A small number for an access-rights text ("R", "W", "RW", "-" and whatever else comes); the
  // same text always gives the same number.
  uint8_t rightsKey(const QString& rights);
  // The attribute cells' texts are the language's: a language other than the one of the last call
  // makes every attribute cell be written again.
  void useLanguage(ui::Grid& grid);
  // Whether the row's attribute cells still show what was last written for `attributes` (nobody
  // has written them since): then they need no write.
  bool attributesShown(ui::Grid& grid, int row, const Attributes& attributes);
  // Records that the row's attribute cells were just written for `attributes`; the display-format
  // cell only when `formatWritten` (a display format without a name leaves it as it is).
  void attributesWritten(ui::Grid& grid, int row, const Attributes& attributes, bool formatWritten);
  // Forgets every row (the grid is filled again).
  void clear();
  // Makes room for rows rows at once (a fill that knows its size).
  void reserve(int rows) { rows_.reserve(static_cast<size_t>(rows)); }

  QString deferredText(int row, int col) override;

 private:
  struct RowData {
    rt::Variant value;
    double stamp = 0;
    int32_t clientHandle = 0;
    int32_t serverHandle = 0;
    Attributes attributes;
    bool formatWritten = false;
  };
  // The row's data, the grid now using this source.
  RowData& rowOf(ui::Grid& grid, int row);

  const ui::Grid* grid_ = nullptr;
  QString groupName_;
  int language_ = -1;            // of the attribute cells' texts, -1 before the first call
  std::vector<QString> rights_;  // rightsKey n is rights_[n - 1]
  std::vector<RowData> rows_;    // grid row r at index r - 1
};

}  // namespace grid
