// The grid's model (texts, colours, row heights and column widths) and its selection.
#include "platform/ui/Grid.h"

#include "platform/runtime/RuntimeError.h"

#include <algorithm>
#include <bit>

namespace ui {

namespace {

const QString& emptyText() {
  static const QString empty;
  return empty;
}

// Masks hold columns 1 to 32, one bit each; a row keeps the text of any later column in a dense
// tail of its cells vector.
constexpr int kMaskCols = 32;  // the columns of a row's bit masks

// Column 1 is bit 0, so column 3 gives 0b100; callers keep col within 1 to kMaskCols, since the
// shift is only defined there.
constexpr uint32_t bitOf(int col) { return uint32_t{1} << (col - 1); }

// The bits of the columns before col (1 to kMaskCols).
constexpr uint32_t bitsBefore(int col) { return bitOf(col) - 1; }

// The columns 1 to n of a mask.
constexpr uint32_t firstCols(int n) { return n >= kMaskCols ? ~uint32_t{0} : (uint32_t{1} << n) - 1; }

}  // namespace

// --- GridModel ---------------------------------------------------------------------------------

void GridModel::setRowLimit(int n) {
  // When the limit shrinks below the stored rows, the cut rows first give back their shared column
  // texts so the use counts stay right. Their pending dirty entries are then removed, so
  // takeDirtyRows never reports a row that is gone.
  if (n<rowLimit_&& static_cast<int>(rows_.size())> n) {
    for (size_t i = static_cast<size_t>(std::max(n, 0)); i < rows_.size(); ++i) dropCommon(rows_[i], rows_[i].common);
    rows_.resize(static_cast<size_t>(n));
    dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), [n](int r) { return r > n; }), dirty_.end());
  }
  rowLimit_ = n;
}

// The packed cells of the first 32 columns are in column order, so keeping the first
// popcount(stored & kept) of them drops exactly the cut columns. Wide cells beyond the limit go
// with the same resize. Example: stored 0b1011 (columns 1, 2, 4) and n = 3 give packed 2, so the
// cell of column 4 is cut and the row is marked dirty.
void GridModel::setColLimit(int n) {
  if (n < colLimit_) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      Row& row = rows_[i];
      const uint32_t kept = firstCols(n);
      const size_t packed = static_cast<size_t>(std::popcount(row.stored & kept));
      const size_t keep = packed + static_cast<size_t>(std::max(0, n - kMaskCols));
      const bool cut = ((row.stored | row.deferred | row.common) & ~kept) != 0 || row.cells.size() > keep;
      if (row.cells.size() > keep) row.cells.resize(keep);
      dropCommon(row, row.common & ~kept);
      row.stored &= kept;
      row.deferred &= kept;
      row.sourced &= kept;
      if (row.colors && static_cast<int>(row.colors->size()) > n) row.colors->resize(static_cast<size_t>(n));
      if (cut) markDirty(static_cast<int>(i) + 1);
    }
    if (static_cast<int>(cols_.size()) > n) cols_.resize(static_cast<size_t>(n));
  }
  colLimit_ = n;
}

const GridModel::Row* GridModel::findRow(int row) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(row - 1)];
}

// Unlike findRow, this grows rows_ with default rows up to row, which must be at least 1.
GridModel::Row* GridModel::rowFor(int row) {
  if (row > static_cast<int>(rows_.size())) rows_.resize(static_cast<size_t>(row));
  return &rows_[static_cast<size_t>(row - 1)];
}

// Finds a cell's own slot, not a shared one. For columns 1 to 32 the index counts the stored bits
// before the column; for example, with stored 0b1011 column 4 is cells[2]. A wide column such as
// 35 sits after all packed cells at popcount(stored) + 2, so it is cells[5]. Returns null when the
// cell has no slot.
QString* GridModel::slot(const Row& r, int col) {
  if (col < 1) return nullptr;
  if (col <= kMaskCols) {
    if (!(r.stored & bitOf(col))) return nullptr;
    return &r.cells[static_cast<size_t>(std::popcount(r.stored & bitsBefore(col)))];
  }
  const size_t i = static_cast<size_t>(std::popcount(r.stored)) + static_cast<size_t>(col - kMaskCols - 1);
  return i < r.cells.size() ? &r.cells[i] : nullptr;
}

// A cell that uses its column's shared text has no slot of its own, so the shared text is checked
// first.
const QString* GridModel::cellText(const Row& r, int col) const {
  if (col >= 1 && col <= kMaskCols && (r.common & bitOf(col))) return &commons_[static_cast<size_t>(col - 1)].text;
  return slot(r, col);
}

// Only columns the row really shares are counted down; each pass clears the lowest bit, and
// countr_zero gives its column index.
void GridModel::dropCommon(const Row& r, uint32_t cols) const {
  cols &= r.common;
  r.common &= ~cols;
  for (; cols; cols &= cols - 1) --commons_[static_cast<size_t>(std::countr_zero(cols))].uses;
}

// Holds the sharing rule. In columns 1 to 32, the first non-empty text becomes the column's shared
// text, and any row that then writes an equal text uses it instead of a slot. The shared text may
// only be replaced while no other row uses it.
void GridModel::store(const Row& r, int col, const QString& text) const {
  if (col >= 1 && col <= kMaskCols && !text.isEmpty()) {
    if (commons_.empty()) commons_.resize(kMaskCols);
    Common& common = commons_[static_cast<size_t>(col - 1)];
    const bool holds = (r.common & bitOf(col)) != 0;
    // Replaced only while this row is its sole user or nobody uses it; otherwise other rows would
    // silently change text.
    if (common.uses == (holds ? 1 : 0) && !text.isSharedWith(common.text)) common.text = text;  // free to change
    if (text.isSharedWith(common.text) || text == common.text) {
      if (holds) return;
      // Storing an empty text erases the slot and clears its stored bit, so the cell is not held
      // twice.
      if (slot(r, col)) store(r, col, QString());  // gives up the cell's own slot
      r.common |= bitOf(col);
      ++common.uses;
      return;
    }
  }
  // A differing or empty text leaves the shared text first. An empty text on a shared cell ends
  // here with no slot, at the return below.
  dropCommon(r, col >= 1 && col <= kMaskCols ? bitOf(col) : 0);
  if (QString* cell = slot(r, col)) {
    if (col > kMaskCols) {
      *cell = text;
      // The row ends at its last wide cell with text.
      const size_t packed = static_cast<size_t>(std::popcount(r.stored));
      while (r.cells.size() > packed && r.cells.back().isEmpty()) r.cells.pop_back();
    } else if (!text.isEmpty()) {
      *cell = text;
    } else {
      // An emptied cell of the first columns gives up its slot.
      r.cells.erase(r.cells.begin() + (cell - r.cells.data()));
      // The slot and the stored bit go together; without clearing the bit every later index would
      // be off by one.
      r.stored &= ~bitOf(col);
    }
    return;
  }
  if (text.isEmpty() || col < 1) return;
  // A row grows by one slot at a time: its slots are its largest cost.
  if (r.cells.size() == r.cells.capacity()) r.cells.reserve(r.cells.size() + 1);
  if (col <= kMaskCols) {
    r.cells.insert(r.cells.begin() + std::popcount(r.stored & bitsBefore(col)), text);
    r.stored |= bitOf(col);
  } else {
    // Missing wide cells before col become empty strings. For example, with 3 packed cells, column
    // 36 resizes the vector to 7.
    r.cells.resize(static_cast<size_t>(std::popcount(r.stored)) + static_cast<size_t>(col - kMaskCols));
    r.cells.back() = text;
  }
}

void GridModel::reserveRows(int n) {
  if (n > static_cast<int>(rows_.capacity())) rows_.reserve(static_cast<size_t>(n));
}

GridModel::Column& GridModel::colFor(int col) {
  if (col > static_cast<int>(cols_.size())) cols_.resize(static_cast<size_t>(col));
  return cols_[static_cast<size_t>(col - 1)];
}

// A row enters dirty_ once until its flag is cleared by takeDirtyRows; marking creates the row if
// needed.
void GridModel::markDirty(int row) {
  Row* r = rowFor(row);
  if (r->dirty) return;
  r->dirty = true;
  dirty_.push_back(row);
}

// Swapping hands back the list and leaves dirty_ empty. Rows beyond the current size are skipped.
std::vector<int> GridModel::takeDirtyRows() {
  std::vector<int> out;
  out.swap(dirty_);
  for (int r : out) {
    if (r <= static_cast<int>(rows_.size())) rows_[static_cast<size_t>(r - 1)].dirty = false;
  }
  return out;
}

// With wide cells the count is 32 plus the tail. Otherwise it is the highest column with a slot, a
// pending text or a shared text; for example, stored 0b1011 with deferred 0b10000 gives 5.
int GridModel::storedCols(int row) const {
  const Row* r = findRow(row);
  if (!r) return 0;
  const size_t packed = static_cast<size_t>(std::popcount(r->stored));
  if (r->cells.size() > packed) return kMaskCols + static_cast<int>(r->cells.size() - packed);
  return std::bit_width(r->stored | r->deferred | r->common);
}

// A deferred cell fetches its text on first read, so the const reader changes the row through its
// mutable fields.
const QString& GridModel::text(int row, int col) const {
  const Row* r = findRow(row);
  if (!r || col < 1) return emptyText();
  if (col <= kMaxDeferredCol && (r->deferred & bitOf(col))) resolve(row, *r, col);
  const QString* cell = cellText(*r, col);
  return cell ? *cell : emptyText();
}

// The deferred bit is cleared before the fetch, so a missing source or a thrown error leaves the
// cell as it was. The cell is not asked for again.
void GridModel::resolve(int row, const Row& r, int col) const {
  r.deferred &= ~bitOf(col);
  if (!source_) return;
  try {
    store(r, col, source_->deferredText(row, col));
  } catch (const rt::RuntimeError&) {
    // The cell keeps the text it held.
  }
}

// The text stays unfetched until text() reads it. The row is marked dirty so the view asks for it.
void GridModel::defer(int row, int col) {
  if (row < 1 || col < 1 || col > kMaxDeferredCol) return;
  Row* r = rowFor(row);
  const uint32_t bit = bitOf(col);
  r->deferred |= bit;
  r->sourced |= bit;
  markDirty(row);
}

void GridModel::claim(int row, int col) {
  if (row < 1 || col < 1 || col > kMaxDeferredCol) return;
  rowFor(row)->sourced |= uint32_t{1} << (col - 1);
}

// Cells still waiting for their text stay sourced; only resolved cells lose the mark.
void GridModel::release(int col) {
  if (col < 1 || col > kMaxDeferredCol) return;
  const uint32_t bit = uint32_t{1} << (col - 1);
  for (Row& r : rows_) {
    if (!(r.deferred & bit)) r.sourced &= ~bit;
  }
}

bool GridModel::fromSource(int row, int col) const {
  const Row* r = findRow(row);
  return r && col >= 1 && col <= kMaxDeferredCol && (r->sourced & (uint32_t{1} << (col - 1)));
}

// Returns whether the text changed, and marks the row dirty when it did. Writing over a sourced
// cell ends its tie to the source. If that cell was still deferred, its held text is stale, so the
// new text is stored even when it is equal.
bool GridModel::setText(int row, int col, const QString& text) {
  const Row* existing = findRow(row);
  if (existing && col <= kMaxDeferredCol && (existing->sourced & (uint32_t{1} << (col - 1)))) {
    // Written over: the cell's text is no longer the source's.
    Row* r = rowFor(row);
    const uint32_t bit = uint32_t{1} << (col - 1);
    const bool wasDeferred = (r->deferred & bit) != 0;
    r->deferred &= ~bit;
    r->sourced &= ~bit;
    const QString* cell = cellText(*r, col);
    if (!wasDeferred && (cell ? *cell : emptyText()) == text) return false;
    store(*r, col, text);
    markDirty(row);
    return true;
  }
  if (col < 1) return false;
  const QString* cell = existing ? cellText(*existing, col) : nullptr;
  // Comparing before rowFor means writing an empty text to a row that does not exist creates
  // nothing.
  if ((cell ? *cell : emptyText()) == text) return false;
  Row* r = rowFor(row);
  store(*r, col, text);
  markDirty(row);
  return true;
}

// A cell colour of kDefaultColor means the cell takes the row colour.
int32_t GridModel::color(int row, int col) const {
  const Row* r = findRow(row);
  if (!r) return kDefaultColor;
  if (r->colors && col >= 1 && col <= static_cast<int>(r->colors->size())) {
    int32_t c = (*r->colors)[static_cast<size_t>(col - 1)];
    if (c != kDefaultColor) return c;
  }
  return r->rowColor;
}

// A row colour replaces every cell colour of the row.
void GridModel::setRowColor(int row, int32_t color) {
  const Row* existing = findRow(row);
  if (existing && existing->rowColor == color && !existing->colors) return;
  if (!existing && color == kDefaultColor) return;
  Row* r = rowFor(row);
  r->rowColor = color;
  r->colors.reset();
  markDirty(row);
}

// Compared with the colour in effect, so setting the row's own colour on a cell changes nothing.
// Padding uses kDefaultColor, meaning "take the row colour".
void GridModel::setCellColor(int row, int col, int32_t color) {
  if (color == this->color(row, col)) return;
  Row* r = rowFor(row);
  if (!r->colors) r->colors = std::make_unique<std::vector<int32_t>>();
  std::vector<int32_t>& colors = *r->colors;
  if (col > static_cast<int>(colors.size())) colors.resize(static_cast<size_t>(col), kDefaultColor);
  colors[static_cast<size_t>(col - 1)] = color;
  markDirty(row);
}

void GridModel::clearRowFormats(int row) { setRowColor(row, kDefaultColor); }

// Example: row colour red, colLimit_ 3, clearing column 2. The cell colours become [red, default,
// red] and the row colour becomes default, so only column 2 loses red.
void GridModel::clearCellFormat(int row, int col) {
  const Row* existing = findRow(row);
  if (!existing) return;
  Row* r = rowFor(row);
  if (r->colors && col <= static_cast<int>(r->colors->size()))
    (*r->colors)[static_cast<size_t>(col - 1)] = kDefaultColor;
  if (r->rowColor != kDefaultColor) {
    // The row colour no longer covers this cell: the other cells keep it as their own.
    if (!r->colors) r->colors = std::make_unique<std::vector<int32_t>>();
    std::vector<int32_t>& colors = *r->colors;
    if (static_cast<int>(colors.size()) < colLimit_) colors.resize(static_cast<size_t>(colLimit_), kDefaultColor);
    for (size_t c = 0; c < colors.size(); ++c) {
      if (static_cast<int>(c) + 1 != col && colors[c] == kDefaultColor) colors[c] = r->rowColor;
    }
    r->rowColor = kDefaultColor;
  }
  markDirty(row);
}

// A height of 0 or less means the row uses the default height.
int GridModel::rowHeight(int row) const {
  const Row* r = findRow(row);
  return (r && r->height > 0) ? r->height : defaultRowHeight_;
}

bool GridModel::hasOwnHeight(int row) const {
  const Row* r = findRow(row);
  return r && r->height > 0;
}

void GridModel::setRowHeight(int row, int twips) {
  const Row* existing = findRow(row);
  if (existing && existing->height == twips) return;
  if (!existing && twips == 0) return;
  rowFor(row)->height = twips;
  markDirty(row);
}

// Only a negative width falls back to the default; 0 is a real width.
int GridModel::colWidth(int col) const {
  if (col < 1 || col > static_cast<int>(cols_.size())) return defaultColWidth_;
  int w = cols_[static_cast<size_t>(col - 1)].width;
  return w < 0 ? defaultColWidth_ : w;
}

void GridModel::setColWidth(int col, int twips) { colFor(col).width = twips; }

bool GridModel::colHidden(int col) const {
  if (col < 1 || col > static_cast<int>(cols_.size())) return false;
  return cols_[static_cast<size_t>(col - 1)].hidden;
}

void GridModel::setColHidden(int col, bool hidden) { colFor(col).hidden = hidden; }

const QString& GridModel::headerText(int col) const {
  if (col < 1 || col > static_cast<int>(cols_.size())) return emptyText();
  return cols_[static_cast<size_t>(col - 1)].header;
}

void GridModel::setHeaderText(int col, const QString& text) { colFor(col).header = text; }

// --- GridSelection -----------------------------------------------------------------------------

namespace {

// The pair -1, -1 means the whole axis and is left alone; otherwise the ends are ordered so the
// first is not greater.
GridRange normalized(const GridRange& in) {
  GridRange r = in;
  if (!(r.Row1 == -1 && r.Row2 == -1) && r.Row1 > r.Row2) std::swap(r.Row1, r.Row2);
  if (!(r.Col1 == -1 && r.Col2 == -1) && r.Col1 > r.Col2) std::swap(r.Col1, r.Col2);
  return r;
}

}  // namespace

void GridSelection::set(const GridRange& range) {
  ranges_.clear();
  add(range);
}

// The active cell becomes the range's top-left, or 1 on a whole axis; extendTo later grows from
// it.
void GridSelection::add(const GridRange& range) {
  GridRange r = normalized(range);
  ranges_.push_back(r);
  activeRow_ = r.Row1 == -1 ? 1 : r.Row1;
  activeCol_ = r.Col1 == -1 ? 1 : r.Col1;
}

// Replaces the last range with the span from the active cell to (row, col). Row 0 means whole
// columns and col 0 whole rows. For example, active (2, 3) extended to (5, 1) gives rows 2 to 5
// and columns 1 to 3.
void GridSelection::extendTo(int row, int col) {
  if (ranges_.empty()) {
    set(pressRange(row, col));
    return;
  }
  GridRange r;
  if (row == 0 && col == 0) {
    r = {-1, -1, -1, -1};
  } else if (row == 0) {
    r = {-1, std::min(activeCol_, col), -1, std::max(activeCol_, col)};
  } else if (col == 0) {
    r = {std::min(activeRow_, row), -1, std::max(activeRow_, row), -1};
  } else {
    r = {std::min(activeRow_, row), std::min(activeCol_, col), std::max(activeRow_, row), std::max(activeCol_, col)};
  }
  ranges_.back() = r;
}

void GridSelection::clear() { ranges_.clear(); }

// Whole-axis ranges become 1 to the given limit.
GridRange GridSelection::resolved(int n, int rowLimit, int colLimit) const {
  GridRange r = range(n);
  if (r.Row1 == -1 && r.Row2 == -1) {
    r.Row1 = 1;
    r.Row2 = rowLimit;
  }
  if (r.Col1 == -1 && r.Col2 == -1) {
    r.Col1 = 1;
    r.Col2 = colLimit;
  }
  return r;
}

bool GridSelection::contains(int row, int col) const {
  for (const GridRange& r : ranges_) {
    bool rowIn = (r.Row1 == -1 && r.Row2 == -1) || (row >= r.Row1 && row <= r.Row2);
    bool colIn = (r.Col1 == -1 && r.Col2 == -1) || (col >= r.Col1 && col <= r.Col2);
    if (rowIn && colIn) return true;
  }
  return false;
}

// A press on the corner (0, 0) selects everything, on a column header a whole column, and on a row
// header a whole row.
GridRange GridSelection::pressRange(int row, int col) {
  if (row <= 0 && col <= 0) return {-1, -1, -1, -1};
  if (row <= 0) return {-1, col, -1, col};
  if (col <= 0) return {row, -1, row, -1};
  return {row, col, row, col};
}

}  // namespace ui
