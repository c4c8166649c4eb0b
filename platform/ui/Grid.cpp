/*
 * Implements a spreadsheet-like grid control whose cell texts, column widths, row heights, colours
 * and formats live in a GridModel, whose selected ranges live in a GridSelection, and whose
 * scrolled position is the view origin (viewTopRow_, viewLeftCol_). Every change is reported
 * through changed() with a topic name such as "Cells", "Selection" or "GridColumnWidth", so a view
 * can redraw only what moved. Programs reach the grid three ways: typed methods, dispatch
 * identifiers (setDispProperty, dispProperty, invokeDispMethod) and properties by name, and all
 * three funnel into the same checked setters. User input arrives as mouse, key and item actions
 * that are mapped to cells by the hit test and turned into selection changes and Click-style
 * events carrying row and column. Out-of-range rows, columns, sizes or argument counts raise
 * run-time error 380.
 */
#include "platform/ui/Grid.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/GridDetail.h"
#include "platform/ui/Keys.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using detail::invalidValue;

// One measuring function shared by every grid in the process; while it is empty, textWidth falls
// back to an estimate from the font size.
Grid::TextMeasure& measureSlot() {
  static Grid::TextMeasure measure;
  return measure;
}

using detail::kCellPaddingX;
using detail::kCellPaddingY;

}  // namespace

namespace detail {

// Raises run-time error 380 with the fixed message; callers rely on it not returning to skip the
// rest of a setter.
void invalidValue() {
  constexpr int32_t kInvalidPropertyValue = 380;
  rt::raise(kInvalidPropertyValue, {}, QStringLiteral("Invalid property value"));
}

}  // namespace detail

// --- Grid ----------------------------------------------------------------------------------------

Grid::Grid(Form* form, QString name, int index) : Control(form, std::move(name), index) {
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
  // A new grid starts with the single cell 1,1 selected, so the active cell is never undefined.
  selection_.set({1, 1, 1, 1});
}

Grid::~Grid() = default;

void Grid::checkRow(int row) {
  if (row < 1 || row > GridModel::kMaxRows) invalidValue();
}

void Grid::checkCol(int col) {
  if (col < 1 || col > GridModel::kMaxCols) invalidValue();
}

void Grid::checkCell(int row, int col) {
  checkRow(row);
  checkCol(col);
}

void Grid::setGridRowLimit(int rows) {
  checkRow(rows);
  // Setting the current limit again raises no change notification.
  if (rows == model_.rowLimit()) return;
  model_.setRowLimit(rows);
  changed(QStringLiteral("GridRowLimit"));
}

void Grid::setGridColumnLimit(int cols) {
  checkCol(cols);
  if (cols == model_.colLimit()) return;
  model_.setColLimit(cols);
  changed(QStringLiteral("GridColumnLimit"));
}

void Grid::setGridFirstRow(int row) {
  checkRow(row);
  // firstRow_ keeps the value as set, while the view origin moves its top row and keeps its left
  // column.
  firstRow_ = row;
  setViewOrigin(row, viewLeftCol_);
}

void Grid::setGridFirstColumn(int col) {
  checkCol(col);
  firstCol_ = col;
  setViewOrigin(viewTopRow_, col);
}

void Grid::setViewOrigin(int topRow, int leftCol) {
  // Clamping keeps the origin inside the grid even when called with values that were not checked,
  // for example from cellCenter.
  topRow = std::clamp(topRow, 1, GridModel::kMaxRows);
  leftCol = std::clamp(leftCol, 1, GridModel::kMaxCols);
  if (topRow == viewTopRow_ && leftCol == viewLeftCol_) return;
  viewTopRow_ = topRow;
  viewLeftCol_ = leftCol;
  changed(QStringLiteral("ViewOrigin"));
}

void Grid::setHeaderSizes(int rowHeaderWidthTwips, int headerRowHeightTwips) {
  // Negative sizes become 0; these sizes only steer hit testing and cell positions, so no change
  // is reported.
  rowHeaderWidth_ = std::max(0, rowHeaderWidthTwips);
  headerRowHeight_ = std::max(0, headerRowHeightTwips);
}

QString Grid::GridCellText(int row, int col) const {
  checkCell(row, col);
  return model_.text(row, col);
}

void Grid::setGridCellText(int row, int col, const QString& text) {
  checkCell(row, col);
  // "Cells" is reported only when this edit takes the model from no dirty rows to some, so a batch
  // of edits notifies once until the dirty rows are cleared; an edit that setText reports as no
  // change notifies nothing.
  bool first = !model_.hasDirtyRows();
  if (model_.setText(row, col, text) && first) cellChanged();
}

void Grid::deferCell(int row, int col) {
  checkCell(row, col);
  bool first = !model_.hasDirtyRows();
  // Marks the cell dirty without changing its text, with the same once-per-batch notification as
  // setGridCellText.
  model_.defer(row, col);
  if (first && model_.hasDirtyRows()) cellChanged();
}

void Grid::cellChanged() { changed(QStringLiteral("Cells")); }

QString Grid::GridHeaderText(int col) const {
  checkCol(col);
  return model_.headerText(col);
}

void Grid::setGridHeaderText(int col, const QString& text) {
  checkCol(col);
  if (model_.headerText(col) == text) return;
  model_.setHeaderText(col, text);
  changed(QStringLiteral("GridHeaderText"));
}

QString Grid::columnLetters(int col) {
  QString s;
  // Bijective base 26: for 28, rem 1 gives "B" and col becomes 1, then rem 0 gives "A", so the
  // result is "AB"; 26 gives "Z"; 0 or less gives an empty string.
  while (col > 0) {
    int rem = (col - 1) % 26;
    s.prepend(QChar('A' + rem));
    col = (col - 1) / 26;
  }
  return s;
}

QString Grid::displayHeader(int col) const {
  const QString& h = model_.headerText(col);
  // A column without header text shows its letters, for example "C" for column 3.
  return h.isEmpty() ? columnLetters(col) : h;
}

int Grid::GridColumnWidth(int col) const {
  checkCol(col);
  return model_.colWidth(col);
}

void Grid::setGridColumnWidth(int col, int twips) {
  checkCol(col);
  // Zero is a valid width; only negative widths raise 380.
  if (twips < 0) invalidValue();
  if (model_.colWidth(col) == twips) return;
  model_.setColWidth(col, twips);
  changed(QStringLiteral("GridColumnWidth"));
}

bool Grid::GridColumnHidden(int col) const {
  checkCol(col);
  return model_.colHidden(col);
}

void Grid::setGridColumnHidden(int col, bool hidden) {
  checkCol(col);
  if (model_.colHidden(col) == hidden) return;
  model_.setColHidden(col, hidden);
  changed(QStringLiteral("GridColumnHidden"));
}

namespace {

// The two ends of a span argument: -1, -1 stands for 1..last; else both are checked and put in
// order.
void resolveSpan(int& first, int& second, int last, void (*check)(int)) {
  // Only both ends at -1 mean the whole span; a single -1 is checked and raises 380. Ends are
  // ordered, so 5,2 becomes 2,5.
  if (first == -1 && second == -1) {
    first = 1;
    second = last;
    return;
  }
  check(first);
  check(second);
  if (first > second) std::swap(first, second);
}

}  // namespace

void Grid::resolveRows(int& r1, int& r2) const { resolveSpan(r1, r2, model_.rowLimit(), &Grid::checkRow); }

void Grid::resolveCols(int& c1, int& c2) const { resolveSpan(c1, c2, model_.colLimit(), &Grid::checkCol); }

void Grid::GridColumnWidthFixed(int col1, int col2, int twips, bool defaultWidth) {
  resolveCols(col1, col2);
  if (twips < 0) invalidValue();
  // Every column of the range gets the width, even where it already had it, and the change is
  // reported once.
  for (int c = col1; c <= col2; ++c) model_.setColWidth(c, twips);
  if (defaultWidth) model_.setDefaultColWidth(twips);
  changed(QStringLiteral("GridColumnWidth"));
}

void Grid::setTextMeasure(TextMeasure measure) { measureSlot() = std::move(measure); }

int Grid::textWidth(const QString& text, const Font& font) const {
  if (text.isEmpty()) return 0;
  int widest = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Each line is measured without its trailing carriage return, and the widest line wins, so
  // "ab\r\ncdef" measures as "cdef".
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    int w;
    if (measureSlot()) {
      w = measureSlot()(line, font);
    } else {
      // Estimate in twips (a point is 20 twips): 10 characters at size 8, not bold, give 10 * 8 *
      // 20 * 0.55 = 880.
      w = static_cast<int>(std::lround(line.size() * font.Size * 20.0 * (font.Bold ? 0.6 : 0.55)));
    }
    widest = std::max(widest, w);
  }
  return widest;
}

// Size 8 gives 8 * 20 * 1.2 = 192 twips per line.
int Grid::lineHeight() const { return static_cast<int>(std::lround(font().Size * 20.0 * 1.2)); }

int Grid::lineCount(const QString& text) const {
  if (text.isEmpty()) return 0;
  // One more line than line feeds; an empty text has no lines, so its row counts as holding
  // nothing.
  return static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
}

void Grid::GridColumnWidthAuto(int row1, int col1, int row2, int col2, bool setDefaults) {
  // Header texts count only when whole columns were asked for (both rows -1).
  bool wholeColumns = row1 == -1 && row2 == -1;
  resolveRows(row1, row2);
  resolveCols(col1, col2);
  // Rows beyond the stored ones and cells beyond a row's stored columns hold no text, so they are
  // skipped instead of measured.
  int lastStored = std::min(row2, model_.storedRows());
  for (int c = col1; c <= col2; ++c) {
    int widest = 0;
    if (wholeColumns) widest = textWidth(displayHeader(c));
    for (int r = row1; r <= lastStored; ++r) {
      if (c > model_.storedCols(r)) continue;
      widest = std::max(widest, textWidth(model_.text(r, c)));
    }
    // A column with nothing to measure keeps its width unless setDefaults asks for the default
    // width.
    if (widest > 0) {
      model_.setColWidth(c, widest + kCellPaddingX);
    } else if (setDefaults) {
      model_.setColWidth(c, model_.defaultColWidth());
    }
  }
  changed(QStringLiteral("GridColumnWidth"));
}

void Grid::fitHeaderWidths(int col1, int col2) {
  resolveCols(col1, col2);
  bool widened = false;
  for (int c = col1; c <= col2; ++c) {
    const int needed = textWidth(displayHeader(c)) + kCellPaddingX;
    // Columns are only widened, never narrowed, and a change is reported only when one widened.
    if (needed > model_.colWidth(c)) {
      model_.setColWidth(c, needed);
      widened = true;
    }
  }
  if (widened) changed(QStringLiteral("GridColumnWidth"));
}

int Grid::GridRowHeight(int row) const {
  checkRow(row);
  return model_.rowHeight(row);
}

void Grid::GridRowHeightFixed(int row1, int row2, int twips, bool defaultHeight) {
  resolveRows(row1, row2);
  if (twips < 0) invalidValue();
  if (defaultHeight) {
    model_.setDefaultRowHeight(twips);
    // The rows of the range follow the default from now on.
    int last = std::min(row2, model_.storedRows());
    // Only rows that are stored are reset; rows beyond them have no height of their own to clear.
    for (int r = row1; r <= last; ++r) model_.setRowHeight(r, 0);
  } else {
    // Without defaultHeight every row of the range gets the fixed height, stored or not.
    for (int r = row1; r <= row2; ++r) model_.setRowHeight(r, twips);
  }
  changed(QStringLiteral("GridRowHeight"));
}

void Grid::GridRowHeightAuto(int row1, int col1, int row2, int col2, bool /*setDefaults*/) {
  resolveRows(row1, row2);
  resolveCols(col1, col2);
  for (int r = row1; r <= row2; ++r) {
    int lines = 0;
    int lastCol = std::min(col2, model_.storedCols(r));
    for (int c = col1; c <= lastCol; ++c) lines = std::max(lines, lineCount(model_.text(r, c)));
    // A row with no text gets 0, the same value GridRowHeightFixed uses to let rows follow the
    // default; with two lines at size 8 it gets 2 * 192 plus the vertical padding.
    if (lines == 0) {
      model_.setRowHeight(r, 0);
    } else {
      model_.setRowHeight(r, lines * lineHeight() + kCellPaddingY);
    }
  }
  changed(QStringLiteral("GridRowHeight"));
}

void Grid::setGridDefaultRowHeight(int twips) {
  if (twips < 0) invalidValue();
  if (twips == model_.defaultRowHeight()) return;
  model_.setDefaultRowHeight(twips);
  changed(QStringLiteral("GridRowHeight"));
}

// --- Selection -------------------------------------------------------------------------------------

GridRange Grid::GridGetSelection(int n) const {
  // Selections are numbered from 0; the range comes back with -1 ends replaced by the current
  // limits.
  if (n < 0 || n >= selection_.count()) invalidValue();
  return selection_.resolved(n, model_.rowLimit(), model_.colLimit());
}

void Grid::GridGetSelection(int n, int& row1, int& col1, int& row2, int& col2) const {
  GridRange r = GridGetSelection(n);
  row1 = r.Row1;
  col1 = r.Col1;
  row2 = r.Row2;
  col2 = r.Col2;
}

void Grid::GridSetSelection(int row1, int col1, int row2, int col2) {
  // Both rows -1 select whole columns and both columns -1 select whole rows; the -1 ends are
  // stored as given and resolved only when read.
  bool wholeCols = row1 == -1 && row2 == -1;
  bool wholeRows = col1 == -1 && col2 == -1;
  if (!wholeCols) {
    checkRow(row1);
    checkRow(row2);
  }
  if (!wholeRows) {
    checkCol(col1);
    checkCol(col2);
  }
  selection_.set({row1, col1, row2, col2});
  selectionChanged();
}

void Grid::selectionChanged() { changed(QStringLiteral("Selection")); }

void Grid::setGridTextColor(int32_t color) {
  // textColor_ records the last colour set, whatever the selection covers.
  textColor_ = color;
  bool first = !model_.hasDirtyRows();
  for (int i = 0; i < selection_.count(); ++i) {
    const GridRange& stored = selection_.range(i);
    GridRange r = selection_.resolved(i, model_.rowLimit(), model_.colLimit());
    int lastRow = std::min(r.Row2, model_.rowLimit());
    // A whole-row selection colours the rows themselves; any other range colours each of its
    // cells.
    if (stored.Col1 == -1 && stored.Col2 == -1) {
      for (int row = r.Row1; row <= lastRow; ++row) model_.setRowColor(row, color);
    } else {
      for (int row = r.Row1; row <= lastRow; ++row) {
        for (int col = r.Col1; col <= r.Col2; ++col) model_.setCellColor(row, col, color);
      }
    }
  }
  if (first && model_.hasDirtyRows()) cellChanged();
}

void Grid::setRowsTextColor(int row1, int row2, int32_t color) {
  checkRow(row1);
  checkRow(row2);
  textColor_ = color;
  bool first = !model_.hasDirtyRows();
  // The two rows may come in either order; the upper end is cut to the row limit.
  const int lastRow = std::min(std::max(row1, row2), model_.rowLimit());
  for (int row = std::min(row1, row2); row <= lastRow; ++row) model_.setRowColor(row, color);
  if (first && model_.hasDirtyRows()) cellChanged();
}

void Grid::GridClearRange(int kind) {
  // Any kind other than the three clear kinds raises 380 before anything changes.
  if (kind != F1ClearAll && kind != F1ClearFormats && kind != F1ClearValues) invalidValue();
  bool first = !model_.hasDirtyRows();
  for (int i = 0; i < selection_.count(); ++i) {
    const GridRange& stored = selection_.range(i);
    GridRange r = selection_.resolved(i, model_.rowLimit(), model_.colLimit());
    bool wholeRows = stored.Col1 == -1 && stored.Col2 == -1;
    int lastRow = std::min(r.Row2, model_.storedRows());
    for (int row = r.Row1; row <= lastRow; ++row) {
      // Formats-only leaves text alone and values-only leaves formats alone; clearing all does
      // both.
      if (kind != F1ClearFormats) {
        // Text is cleared only in stored columns, since cells beyond them are already empty, while
        // cell formats below are cleared across the whole range.
        int lastCol = wholeRows ? model_.storedCols(row) : std::min(r.Col2, model_.storedCols(row));
        for (int col = r.Col1; col <= lastCol; ++col) model_.setText(row, col, QString());
      }
      if (kind != F1ClearValues) {
        if (wholeRows) {
          model_.clearRowFormats(row);
        } else {
          for (int col = r.Col1; col <= r.Col2; ++col) model_.clearCellFormat(row, col);
        }
      }
    }
  }
  if (first && model_.hasDirtyRows()) cellChanged();
}

// --- Hit test --------------------------------------------------------------------------------------

void Grid::GridCellAtPoint(int x, int y, int& row, int& col) const {
  // Row 0 and column 0 stand for the header row and the row header.
  if (y < headerRowHeight_) {
    row = 0;
  } else {
    int top = headerRowHeight_;
    row = viewTopRow_;
    // Walks down from the top visible row; with a 300-twip header and 250-twip rows from row 5, y
    // = 700 passes row 5 (300 to 550) and lands in row 6. Points past the last row stop at
    // kMaxRows.
    while (row < GridModel::kMaxRows) {
      int h = model_.rowHeight(row);
      if (y < top + h) break;
      top += h;
      ++row;
    }
  }
  if (x < rowHeaderWidth_) {
    col = 0;
  } else {
    int left = rowHeaderWidth_;
    col = viewLeftCol_;
    while (col < GridModel::kMaxCols) {
      // Hidden columns take no width, so a point never lands in one.
      int w = model_.colHidden(col) ? 0 : model_.colWidth(col);
      if (x < left + w) break;
      left += w;
      ++col;
    }
  }
}

void Grid::cellAtPoint(float x, float y, int& row, int& col) const {
  // Float coordinates are rounded to whole twips before the hit test.
  GridCellAtPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), row, col);
}

void Grid::cellOrigin(int row, int col, int& x, int& y) const {
  y = 0;
  if (row > 0) {
    y = headerRowHeight_;
    // Counts from the top visible row, so a row above the view gets the same y as the top row;
    // cellCenter scrolls such rows into view first.
    for (int r = viewTopRow_; r < row; ++r) y += model_.rowHeight(r);
  }
  x = 0;
  if (col > 0) {
    x = rowHeaderWidth_;
    for (int c = viewLeftCol_; c < col; ++c) x += model_.colHidden(c) ? 0 : model_.colWidth(c);
  }
}

// --- Dispatch identifiers ------------------------------------------------------------------------------

void Grid::setDispProperty(int dispid, const rt::Variant& value) {
  // Unknown identifiers are kept in dispOptions_ and read back unchanged by dispProperty; the
  // margin identifiers write the print settings without any check.
  switch (dispid) {
    case 18:
      setGridColumnLimit(value.toLong());
      return;
    case 19:
      setGridRowLimit(value.toLong());
      return;
    case 69:
      setGridFirstColumn(value.toLong());
      return;
    case 70:
      setGridFirstRow(value.toLong());
      return;
    case 40:
      setGridPrintHeader(value.toString());
      return;
    case 41:
      setGridPrintFooter(value.toString());
      return;
    case 42:
      print_.leftMargin = value.toDouble();
      return;
    case 43:
      print_.rightMargin = value.toDouble();
      return;
    case 44:
      print_.topMargin = value.toDouble();
      return;
    case 45:
      print_.bottomMargin = value.toDouble();
      return;
    case 1300:
    case 1361:
      setFontName(value.toString());
      return;
    case 1362:
      setFontSize(value.toSingle());
      return;
    case 1306:
      setGridTextColor(value.toLong());
      return;
    default:
      dispOptions_[dispid] = value;
      return;
  }
}

rt::Variant Grid::dispProperty(int dispid) const {
  switch (dispid) {
    case 18:
      return rt::Variant(static_cast<int32_t>(GridColumnLimit()));
    case 19:
      return rt::Variant(static_cast<int32_t>(GridRowLimit()));
    case 69:
      return rt::Variant(static_cast<int32_t>(GridFirstColumn()));
    case 70:
      return rt::Variant(static_cast<int32_t>(GridFirstRow()));
    // The selection count can only be read; setting this identifier just stores the value in
    // dispOptions_.
    case 93:
      return rt::Variant(static_cast<int32_t>(GridSelectionCount()));
    case 40:
      return rt::Variant(GridPrintHeader());
    case 41:
      return rt::Variant(GridPrintFooter());
    case 1300:
    case 1361:
      return rt::Variant(font().Name);
    case 1362:
      return rt::Variant(font().Size);
    case 1306:
      return rt::Variant(GridTextColor());
    default: {
      auto it = dispOptions_.find(dispid);
      // An identifier never set reads as an empty Variant.
      return it == dispOptions_.end() ? rt::Variant() : it->second;
    }
  }
}

void Grid::invokeDispMethod(int dispid, const std::vector<rt::Variant>& args) {
  auto arg = [&](size_t i) -> const rt::Variant& {
    // A missing argument raises InvalidProcedureCall instead of reading past the vector.
    if (i >= args.size()) rt::raise(rt::err::InvalidProcedureCall);
    return args[i];
  };
  switch (dispid) {
    case 177:
    // These two identifiers are accepted and do nothing.
    case 218:
      return;
    case 146:
      GridClearRange(arg(0).toLong());
      return;
    case 150:
      GridPrintSetup();
      return;
    case 151:
      // Called with no arguments it passes true.
      GridPrint(args.empty() ? true : arg(0).toBool());
      return;
    case 214:
      GridColumnWidthFixed(arg(0).toLong(), arg(1).toLong(), arg(2).toLong(), arg(3).toBool());
      return;
    case 215:
      GridColumnWidthAuto(arg(0).toLong(), arg(1).toLong(), arg(2).toLong(), arg(3).toLong(), arg(4).toBool());
      return;
    case 226:
      GridRowHeightFixed(arg(0).toLong(), arg(1).toLong(), arg(2).toLong(), arg(3).toBool());
      return;
    case 227:
      GridRowHeightAuto(arg(0).toLong(), arg(1).toLong(), arg(2).toLong(), arg(3).toLong(), arg(4).toBool());
      return;
    case 228:
      GridSetSelection(arg(0).toLong(), arg(1).toLong(), arg(2).toLong(), arg(3).toLong());
      return;
    default:
      // Any identifier without a case raises NoSuchMember.
      rt::raise(rt::err::NoSuchMember);
  }
}

// --- Input from the user -------------------------------------------------------------------------------

void Grid::pressAt(int button, int shift, float x, float y) {
  int row = 0, col = 0;
  cellAtPoint(x, y, row, col);
  pressRow_ = row;
  pressCol_ = col;
  // Marks the press as done, so the click that follows on the same cell does not change the
  // selection a second time.
  pressHandled_ = true;
  if (button == vbLeftButton) {
    // Shift extends the current selection, Ctrl adds a new range beside it, and a plain press
    // replaces it.
    if (shift & vbShiftMask) {
      selection_.extendTo(row, col);
    } else if (shift & vbCtrlMask) {
      selection_.add(GridSelection::pressRange(row, col));
    } else {
      selection_.set(GridSelection::pressRange(row, col));
    }
    pressed_ = true;
    dragRow_ = row;
    dragCol_ = col;
    selectionChanged();
  } else if (button == vbRightButton && row > 0 && col > 0 && !selection_.contains(row, col)) {
    selection_.set(GridSelection::pressRange(row, col));
    selectionChanged();
  }
}

void Grid::userMouseDown(int button, int shift, float x, float y) {
  // The selection changes only while input is accepted, but the base class always receives the
  // press.
  if (acceptsInput()) pressAt(button, shift, x, y);
  Control::userMouseDown(button, shift, x, y);
}

void Grid::userMouseMove(int button, int shift, float x, float y) {
  // Only a drag that began with a left press here extends the selection, and only when the pointer
  // reaches another cell.
  if (pressed_ && (button & vbLeftButton) && acceptsInput()) {
    int row = 0, col = 0;
    cellAtPoint(x, y, row, col);
    if (row != dragRow_ || col != dragCol_) {
      dragRow_ = row;
      dragCol_ = col;
      selection_.extendTo(row, col);
      selectionChanged();
    }
  }
  Control::userMouseMove(button, shift, x, y);
}

void Grid::userMouseUp(int button, int shift, float x, float y) {
  if (button & vbLeftButton) pressed_ = false;
  Control::userMouseUp(button, shift, x, y);
}

void Grid::userClickAction(int button, int shift, float x, float y) {
  int row = 0, col = 0;
  cellAtPoint(x, y, row, col);
  // A click whose press was not handled here, or that ended on another cell, selects as a press
  // would.
  if (!pressHandled_ || row != pressRow_ || col != pressCol_) pressAt(button, shift, x, y);
  pressHandled_ = false;
  pressed_ = false;
  // RClick and Click carry the cell that was hit, 0 for a header; other buttons raise nothing.
  if (button == vbRightButton) {
    raise(RClick, row, col);
  } else if (button == vbLeftButton) {
    raise(Click, row, col);
  }
}

void Grid::userDblClickAction(int button, int /*shift*/, float x, float y) {
  int row = 0, col = 0;
  cellAtPoint(x, y, row, col);
  pressHandled_ = false;
  pressed_ = false;
  if (button == vbRightButton) {
    raise(RDblClick, row, col);
  } else if (button == vbLeftButton) {
    raise(DblClick, row, col);
  }
}

void Grid::keyDownAction(int& keyCode, int shift) {
  // The base handler runs first and receives keyCode by reference, so the key tested below is the
  // one it left.
  Control::keyDownAction(keyCode, shift);
  int row = selection_.activeRow(), col = selection_.activeCol();
  int lastRow = model_.rowLimit(), lastCol = model_.colLimit();
  switch (keyCode) {
    case vbKeyUp:
      // Moves from the active cell and stops at row 1, column 1 or the limits; PageUp and PageDown
      // move 10 rows, Home and End move within the row.
      row = std::max(1, row - 1);
      break;
    case vbKeyDown:
      row = std::min(lastRow, row + 1);
      break;
    case vbKeyLeft:
      col = std::max(1, col - 1);
      break;
    case vbKeyRight:
      col = std::min(lastCol, col + 1);
      break;
    case vbKeyHome:
      col = 1;
      break;
    case vbKeyEnd:
      col = lastCol;
      break;
    case vbKeyPageUp:
      row = std::max(1, row - 10);
      break;
    case vbKeyPageDown:
      row = std::min(lastRow, row + 10);
      break;
    default:
      // Any other key leaves the selection untouched and reports nothing.
      return;
  }
  if (shift & vbShiftMask) {
    // Extending keeps the active cell; the far corner follows the key.
    selection_.extendTo(row, col);
  } else {
    selection_.set({row, col, row, col});
  }
  selectionChanged();
}

void Grid::cellCenter(int row, int col, float& x, float& y, bool scroll) {
  // Only cells above or left of the view scroll it; cells below or right are measured from the
  // current origin.
  if (scroll && row > 0 && row < viewTopRow_) setViewOrigin(row, viewLeftCol_);
  if (scroll && col > 0 && col < viewLeftCol_) setViewOrigin(viewTopRow_, col);
  int left = 0, top = 0;
  cellOrigin(row, col, left, top);
  int w = col > 0 ? model_.colWidth(col) : rowHeaderWidth_;
  int h = row > 0 ? model_.rowHeight(row) : headerRowHeight_;
  // The centre in twips: a cell with its origin at 300, 550 and size 1000 by 250 gives 800, 675.
  x = static_cast<float>(left + w / 2);
  y = static_cast<float>(top + h / 2);
}

void Grid::userCellClick(int row, int col, int button, int shift) {
  float x, y;
  cellCenter(row, col, x, y, true);
  userClick(button, shift, x, y);
}

void Grid::userCellDblClick(int row, int col, int button) {
  float x, y;
  cellCenter(row, col, x, y, true);
  userDblClick(button, 0, x, y);
}

void Grid::userCellDrag(int row1, int col1, int row2, int col2) {
  float x1, y1, x2, y2;
  // A drag does not scroll; both ends are measured in the current view.
  cellCenter(row1, col1, x1, y1);
  cellCenter(row2, col2, x2, y2);
  userMouseDown(vbLeftButton, 0, x1, y1);
  userMouseMove(vbLeftButton, 0, x2, y2);
  userMouseUp(vbLeftButton, 0, x2, y2);
  // The Click is raised directly rather than through userClickAction, which would re-select from
  // the release cell.
  if (acceptsInput()) {
    // The click of a drag goes to the cell where the button went down; the selection stays.
    pressHandled_ = false;
    raise(Click, row1, col1);
  }
}

namespace {

bool parseCell(const QString& text, int& row, int& col) {
  const QStringList parts = text.split(QLatin1Char(','));
  // Accepts exactly "row,col" with spaces allowed around each number, for example "3, 4"; anything
  // else fails.
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  row = parts[0].trimmed().toInt(&ok1);
  col = parts[1].trimmed().toInt(&ok2);
  return ok1 && ok2;
}

}  // namespace

void Grid::userItemAction(const QString& action, const QString& item) {
  // Actions match in any case; a drag item is two cells joined by a colon, such as "1,1:3,2".
  const QString a = action.toLower();
  if (a == QLatin1String("drag")) {
    const QStringList ends = item.split(QLatin1Char(':'));
    int r1, c1, r2, c2;
    // A malformed item raises 380 before any input is simulated.
    if (ends.size() != 2 || !parseCell(ends[0], r1, c1) || !parseCell(ends[1], r2, c2)) invalidValue();
    userCellDrag(r1, c1, r2, c2);
    return;
  }
  int row = 0, col = 0;
  if (!parseCell(item, row, col)) invalidValue();
  if (a == QLatin1String("click")) {
    userCellClick(row, col);
  } else if (a == QLatin1String("ctrlclick")) {
    userCellClick(row, col, vbLeftButton, vbCtrlMask);
  } else if (a == QLatin1String("shiftclick")) {
    userCellClick(row, col, vbLeftButton, vbShiftMask);
  } else if (a == QLatin1String("rclick")) {
    userCellClick(row, col, vbRightButton);
  } else if (a == QLatin1String("dblclick")) {
    userCellDblClick(row, col, vbLeftButton);
  } else if (a == QLatin1String("rdblclick")) {
    userCellDblClick(row, col, vbRightButton);
  } else if (a == QLatin1String("press")) {
    int x = 0, y = 0;
    // Press and move aim 10 twips inside the cell's top-left corner, so the hit test lands in that
    // cell and not on its border.
    cellOrigin(row, col, x, y);
    if (acceptsInput()) userMouseDown(vbLeftButton, 0, static_cast<float>(x + 10), static_cast<float>(y + 10));
  } else if (a == QLatin1String("move")) {
    int x = 0, y = 0;
    cellOrigin(row, col, x, y);
    // No acceptsInput test here: userMouseMove checks it itself and ignores moves without a
    // left-button press.
    userMouseMove(0, 0, static_cast<float>(x + 10), static_cast<float>(y + 10));
  } else {
    // Actions the grid does not know go to the base class.
    Control::userItemAction(action, item);
  }
}

// --- Properties by name ---------------------------------------------------------------------------------

QString Grid::property(const QString& name) const {
  QString head, arg, rest;
  // Indexed names such as "GridCellText(3,4)" are handled here only when nothing follows the
  // closing part; other names fall through to the plain properties.
  if (splitIndexed(name, head, arg, rest) && rest.isEmpty()) {
    const QStringList args = arg.split(QLatin1Char(','));
    auto at = [&](int i) {
      // Fewer arguments than the property needs raise 380.
      if (i >= args.size()) invalidValue();
      return textInt(args[i].trimmed());
    };
    if (Control::isProperty(head, "GridCellText")) return GridCellText(at(0), at(1));
    if (Control::isProperty(head, "GridHeaderText")) return GridHeaderText(at(0));
    if (Control::isProperty(head, "GridColumnWidth")) return QString::number(GridColumnWidth(at(0)));
    if (Control::isProperty(head, "GridColumnHidden")) return boolText(GridColumnHidden(at(0)));
    if (Control::isProperty(head, "GridRowHeight")) return QString::number(GridRowHeight(at(0)));
    if (Control::isProperty(head, "GridTextColor")) {
      int row = at(0), col = at(1);
      checkCell(row, col);
      int32_t c = model_.color(row, col);
      // A cell that keeps the default colour reports 0.
      return QString::number(c == GridModel::kDefaultColor ? 0 : c);
    }
    if (Control::isProperty(head, "GridGetSelection")) {
      GridRange r = GridGetSelection(at(0));
      // Reported as "row1,col1,row2,col2" with -1 ends already resolved.
      return QStringLiteral("%1,%2,%3,%4").arg(r.Row1).arg(r.Col1).arg(r.Row2).arg(r.Col2);
    }
  }
  if (Control::isProperty(name, "GridRowLimit")) return QString::number(GridRowLimit());
  if (Control::isProperty(name, "GridColumnLimit")) return QString::number(GridColumnLimit());
  if (Control::isProperty(name, "GridFirstRow")) return QString::number(GridFirstRow());
  if (Control::isProperty(name, "GridFirstColumn")) return QString::number(GridFirstColumn());
  if (Control::isProperty(name, "GridSelectionCount")) return QString::number(GridSelectionCount());
  if (Control::isProperty(name, "GridDefaultRowHeight")) return QString::number(GridDefaultRowHeight());
  if (Control::isProperty(name, "GridPrintHeader")) return GridPrintHeader();
  if (Control::isProperty(name, "GridPrintFooter")) return GridPrintFooter();
  return Control::property(name);
}

void Grid::setProperty(const QString& name, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && rest.isEmpty()) {
    const QStringList args = arg.split(QLatin1Char(','));
    auto at = [&](int i) {
      if (i >= args.size()) invalidValue();
      return textInt(args[i].trimmed());
    };
    // Only these four indexed properties can be set; any other indexed name falls through to the
    // base class.
    if (Control::isProperty(head, "GridCellText")) return setGridCellText(at(0), at(1), value);
    if (Control::isProperty(head, "GridHeaderText")) return setGridHeaderText(at(0), value);
    if (Control::isProperty(head, "GridColumnWidth")) return setGridColumnWidth(at(0), textInt(value));
    if (Control::isProperty(head, "GridColumnHidden")) return setGridColumnHidden(at(0), textBool(value));
  }
  if (Control::isProperty(name, "GridRowLimit")) return setGridRowLimit(textInt(value));
  if (Control::isProperty(name, "GridColumnLimit")) return setGridColumnLimit(textInt(value));
  if (Control::isProperty(name, "GridFirstRow")) return setGridFirstRow(textInt(value));
  if (Control::isProperty(name, "GridFirstColumn")) return setGridFirstColumn(textInt(value));
  // Names the grid does not handle go to the base class.
  Control::setProperty(name, value);
}

}  // namespace ui
