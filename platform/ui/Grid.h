// The spreadsheet grid: a table of text cells with column headers, row headers, selection ranges,
// column widths and row heights in twips, text colours, automatic sizing and printing.
//
// The cells live in GridModel: one row object per row (looked up by its number in constant
// time). A row keeps a slot only for its columns that hold text of their own: the first 32
// columns packed in column order behind a bit mask, any wider ones one slot each after them. Each
// of the first 32 columns also has one common text, the first one written to it while it has none
// in use: a cell of that text is a bit of its row, with no slot (the item grid's type, rights,
// quality and group-name cells mostly are). An empty or deferred cell costs no slot either. Per
// row: the row object (64 bytes) and one 24-byte slot for each cell with a text of its own.
// Writing a cell with the text it already holds costs a comparison and nothing else. Every real
// change marks its row dirty; the first change after the view last pulled the dirty rows tells the
// view once ("Cells"), and the view pulls the rows with takeDirtyRows() when it repaints, so a
// burst of changes costs one notification and only the rows on screen are drawn again.
//
// A cell of the first 32 columns may also be deferred: its text is made by the model's cell source
// when the cell is first read (by a reader of GridCellText, a paint, printing), not when it
// changes. A row whose deferred cells change many times between two reads costs no text at all,
// and only the rows on screen are painted, so only their texts are made.
//
// Rows and columns are numbered from 1. The row limit is the number of rows and the column limit
// the number of columns. Where the grid reports a position (GridCellAtPoint and the mouse
// events), row 0 stands for the column headers and column 0 for the row headers.
//
// The user cannot edit cells. A click selects the cell (a header: the whole column or row; the
// corner: everything) before Click is raised; Ctrl+click adds a range, Shift+click or a drag
// with the button held extends the last range from the active cell. Selecting rows beyond the
// row limit is allowed.
#pragma once

#include "platform/runtime/Variant.h"
#include "platform/ui/Control.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

class Form;

// One selection range. -1 in both rows means whole columns, -1 in both columns whole rows.
struct GridRange {
  int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  friend bool operator==(const GridRange&, const GridRange&) = default;
};

// GridClearRange kinds.
constexpr int F1ClearAll = 1;
constexpr int F1ClearFormats = 2;
constexpr int F1ClearValues = 3;

// The error the grid raises when printing is cancelled.
constexpr int32_t F1ErrorPrintCancelled = 20023;
// The error the grid raises when a print produced nothing (the run-time's device I/O error).
constexpr int32_t F1ErrorPrintFailed = 57;

// Makes the texts of deferred cells (GridModel::defer).
class GridCellSource {
 public:
  virtual ~GridCellSource() = default;
  // The text of a deferred cell, asked when the cell is read. A run-time error leaves the cell
  // with the text it held before it was deferred.
  virtual QString deferredText(int row, int col) = 0;
};

// The cells and the row and column formats, with the dirty-row bookkeeping.
class GridModel {
 public:
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxCols = 16384;
  static constexpr int32_t kDefaultColor = -1;  // the grid's text colour

  int rowLimit() const { return rowLimit_; }
  int colLimit() const { return colLimit_; }
  // Rows beyond a smaller limit are dropped; cells written beyond the limit are kept until the
  // limit falls below them.
  void setRowLimit(int n);
  void setColLimit(int n);

  // The text of a cell; empty for a cell never written. Any row >= 1 and column >= 1. A deferred
  // cell gets its text from the source here, once. The reference holds until the model's next
  // call (reading a deferred cell may move the row's other texts).
  const QString& text(int row, int col) const;
  // Returns true when the text changed (a deferred cell always counts as changed).
  bool setText(int row, int col, const QString& text);

  // Deferred cells: columns 1 to kMaxDeferredCol. defer() marks the cell's text as the source's
  // and the row as changed; it costs a bit and the dirty mark. claim() marks the text the cell
  // holds now as the source's, unchanged. fromSource() tells whether the cell's text is the
  // source's: deferred or claimed, and not written since. release() ends the claim of every
  // cell of a column that is not deferred (cost: one step per stored row).
  static constexpr int kMaxDeferredCol = 32;
  void setSource(GridCellSource* source) { source_ = source; }
  GridCellSource* source() const { return source_; }
  void defer(int row, int col);
  void claim(int row, int col);
  bool fromSource(int row, int col) const;
  void release(int col);
  int32_t color(int row, int col) const;
  // A colour for a whole row (cells without a colour of their own) or for one cell.
  void setRowColor(int row, int32_t color);
  void setCellColor(int row, int col, int32_t color);
  void clearRowFormats(int row);
  void clearCellFormat(int row, int col);
  // The highest row that holds anything (text, colour or height), 0 for none.
  int storedRows() const { return static_cast<int>(rows_.size()); }
  // Makes room for n stored rows at once, for a fill that knows how many rows it writes.
  void reserveRows(int n);
  int storedCols(int row) const;

  // Row heights: 0 means the default height.
  int rowHeight(int row) const;
  bool hasOwnHeight(int row) const;
  void setRowHeight(int row, int twips);
  int defaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int twips) { defaultRowHeight_ = twips; }

  // Column formats.
  int colWidth(int col) const;
  void setColWidth(int col, int twips);
  int defaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int twips) { defaultColWidth_ = twips; }
  bool colHidden(int col) const;
  void setColHidden(int col, bool hidden);
  const QString& headerText(int col) const;
  void setHeaderText(int col, const QString& text);

  // The rows changed since the last call, each once, in the order they changed first.
  std::vector<int> takeDirtyRows();
  bool hasDirtyRows() const { return !dirty_.empty(); }

 private:
  struct Row {
    // The texts of the columns in `stored` (of the first 32), in column order, then one slot for
    // each column from 33 on up to the last one written. A deferred cell's text is made on reading.
    mutable std::vector<QString> cells;
    mutable uint32_t stored = 0;    // bit c - 1: column c has a slot in cells
    mutable uint32_t common = 0;    // bit c - 1: column c holds its column's common text
    mutable uint32_t deferred = 0;  // bit c - 1: column c waits for the source's text
    uint32_t sourced = 0;           // bit c - 1: column c holds or awaits the source's text
    int32_t rowColor = kDefaultColor;
    int height = 0;
    bool dirty = false;
    std::unique_ptr<std::vector<int32_t>> colors;  // per cell; none unless a cell has its own colour
  };
  struct Column {
    int width = -1;  // -1: the default width
    bool hidden = false;
    QString header;
  };
  Row* rowFor(int row);               // creates the row object
  const Row* findRow(int row) const;  // nullptr when never stored
  // The slot of a cell's own text, nullptr when the cell has none.
  static QString* slot(const Row& r, int col);
  // The text of a cell, nullptr for an empty one.
  const QString* cellText(const Row& r, int col) const;
  // Stores a cell's text: its column's common text, or in a slot of its own; an empty text gives
  // up the cell's slot.
  void store(const Row& r, int col, const QString& text) const;
  // Lets go of the common texts that the row's cells in `cols` hold.
  void dropCommon(const Row& r, uint32_t cols) const;
  Column& colFor(int col);
  void markDirty(int row);
  void resolve(int row, const Row& r, int col) const;

  GridCellSource* source_ = nullptr;
  int rowLimit_ = 1;
  int colLimit_ = 1;
  int defaultRowHeight_ = 255;
  int defaultColWidth_ = 1000;
  std::vector<Row> rows_;  // row r at index r - 1
  std::vector<Column> cols_;
  // The common text of each of the first 32 columns, and how many cells hold it.
  struct Common {
    QString text;
    int uses = 0;
  };
  mutable std::vector<Common> commons_;
  std::vector<int> dirty_;
};

// The selection ranges and the active cell, with the rules of the mouse and the keyboard.
class GridSelection {
 public:
  // Replaces the selection by one range (as GridSetSelection gives it; rows and columns in any
  // order) and makes its first cell active.
  void set(const GridRange& range);
  void add(const GridRange& range);
  // Extends the last range from the active cell to row, col (Shift+click, drag).
  void extendTo(int row, int col);
  void clear();
  int count() const { return static_cast<int>(ranges_.size()); }
  // Range n (0-based) as stored (with -1 for whole rows or columns).
  const GridRange& range(int n) const { return ranges_.at(static_cast<size_t>(n)); }
  // Range n with whole rows and columns resolved to 1..limit.
  GridRange resolved(int n, int rowLimit, int colLimit) const;
  bool contains(int row, int col) const;
  int activeRow() const { return activeRow_; }
  int activeCol() const { return activeCol_; }

  // The range that a press on row, col selects: a cell, a whole column (row 0), a whole row
  // (column 0) or everything (the corner).
  static GridRange pressRange(int row, int col);

 private:
  std::vector<GridRange> ranges_;
  int activeRow_ = 1, activeCol_ = 1;
};

// What one printed page holds.
struct GridPrintPage {
  int firstRow = 1, lastRow = 0;
  std::vector<int> cols;    // the visible columns on this page, in order
  std::vector<int> widths;  // their printed widths in twips (see Grid::paginate)
  QString header, footer;   // with &P and &N replaced
};

// The print settings of the grid (lengths in inches).
struct GridPrintSettings {
  QString header;
  QString footer;
  // The print job's name: the printer's queue shows it, and a print to a file proposes it as the
  // file's name (with ".pdf").
  QString jobName;
  double leftMargin = 0.75, rightMargin = 0.75, topMargin = 1.0, bottomMargin = 1.0;
  double headerMargin = 0.5, footerMargin = 0.5;
  // The seven print options, in their numbering order.
  bool gridLines = false;      // 1
  bool rowHeadings = false;    // 2
  bool hCenter = false;        // 3
  bool vCenter = false;        // 4
  bool colHeadings = false;    // 5
  bool leftToRight = false;    // 6: pages across before down
  bool blackAndWhite = false;  // 7
};

class Grid;

// Carries out print requests (the Qt backend: the print set-up dialog, then a printer or a PDF
// file). Without one, GridPrintSetup accepts and GridPrint only lays out the pages (lastPrintJob).
class GridPrinter {
 public:
  virtual ~GridPrinter() = default;
  // The print set-up dialog; false when the user cancelled.
  virtual bool printSetup(Grid& grid) = 0;
  // Prints the pages; `showDialog` asks for the print dialog first. False when the user cancelled.
  // A print that produces nothing (no file name, a file or printer that cannot be written) raises
  // F1ErrorPrintFailed with the file or printer as its description.
  virtual bool print(Grid& grid, bool showDialog) = 0;
};

class Grid : public Control {
 public:
  Grid(Form* form, QString name, int index = -1);
  ~Grid() override;

  QString typeName() const override { return QStringLiteral("F1Book"); }

  // --- Size -------------------------------------------------------------------------------------
  int GridRowLimit() const { return model_.rowLimit(); }
  void setGridRowLimit(int rows);  // 1 .. kMaxRows, else 380
  // Makes room for rows stored rows at once (a fill that knows its size); shows nothing.
  void reserveRows(int rows) { model_.reserveRows(rows); }
  int GridColumnLimit() const { return model_.colLimit(); }
  void setGridColumnLimit(int cols);  // 1 .. kMaxCols, else 380
  // The first row and column: stored as given (1 after set-up); writing one also scrolls the
  // view there. The user's scrolling does not change them.
  int GridFirstRow() const { return firstRow_; }
  void setGridFirstRow(int row);
  int GridFirstColumn() const { return firstCol_; }
  void setGridFirstColumn(int col);

  // --- Cells --------------------------------------------------------------------------------------
  // Row >= 1 and column >= 1 (also beyond the limits), else 380.
  QString GridCellText(int row, int col) const;
  void setGridCellText(int row, int col, const QString& text);
  QString GridHeaderText(int col) const;
  void setGridHeaderText(int col, const QString& text);
  // Deferred cells (see the header comment and GridModel): the source that makes their texts
  // (not owned; it must outlive its use by the grid), a cell whose text is now the source's, a
  // cell whose present text the source vouches for, whether a cell's text is still the
  // source's, and the end of the claims on a column. deferCell costs a bit and the dirty mark.
  void setCellSource(GridCellSource* source) { model_.setSource(source); }
  void deferCell(int row, int col);
  void claimCell(int row, int col) { model_.claim(row, col); }
  bool cellFromSource(int row, int col) const { return model_.fromSource(row, col); }
  void releaseColumn(int col) { model_.release(col); }

  // --- Columns and rows -------------------------------------------------------------------------
  int GridColumnWidth(int col) const;
  void setGridColumnWidth(int col, int twips);
  // The second width property of a column; the same width as GridColumnWidth.
  int GridColumnWidthAlt(int col) const { return GridColumnWidth(col); }
  void setGridColumnWidthAlt(int col, int twips) { setGridColumnWidth(col, twips); }
  bool GridColumnHidden(int col) const;
  void setGridColumnHidden(int col, bool hidden);
  // Sets the width of columns col1..col2; `defaultWidth` also makes it the default width.
  void GridColumnWidthFixed(int col1, int col2, int twips, bool defaultWidth);
  // Fits the widths of columns col1..col2 to the texts of rows row1..row2 (-1, -1: all rows and
  // the header); with `setDefaults`, a column with nothing to measure gets the default width.
  void GridColumnWidthAuto(int row1, int col1, int row2, int col2, bool setDefaults);
  // Widens each of the columns col1..col2 whose header text does not fit it in the grid's font
  // (after a change of the font); a column is never made narrower.
  void fitHeaderWidths(int col1, int col2);
  int GridRowHeight(int row) const;
  // Sets the height of rows row1..row2; `defaultHeight` also makes it the default height.
  void GridRowHeightFixed(int row1, int row2, int twips, bool defaultHeight);
  // Fits the heights of rows row1..row2 to the lines of their texts in columns col1..col2.
  void GridRowHeightAuto(int row1, int col1, int row2, int col2, bool setDefaults);
  int GridDefaultRowHeight() const { return model_.defaultRowHeight(); }
  void setGridDefaultRowHeight(int twips);

  // --- Selection ----------------------------------------------------------------------------------
  int GridSelectionCount() const { return selection_.count(); }
  // Bounds of range n (0-based); whole rows and columns come back as 1..limit. 380 for a wrong n.
  void GridGetSelection(int n, int& row1, int& col1, int& row2, int& col2) const;
  GridRange GridGetSelection(int n) const;
  // Selects one range; -1 in both rows selects whole columns, -1 in both columns whole rows.
  void GridSetSelection(int row1, int col1, int row2, int col2);
  // Text colour of the selected cells (&H00BBGGRR).
  void setGridTextColor(int32_t color);
  int32_t GridTextColor() const { return textColor_; }
  // The text colour of whole rows row1..row2, as setGridTextColor gives it to a selection of
  // those rows, without changing the selection (filling many rows costs no selection change).
  void setRowsTextColor(int row1, int row2, int32_t color);
  void setGridSelectionColor(int32_t color) { setGridTextColor(color); }
  int32_t GridSelectionColor() const { return textColor_; }
  // Clears the selected cells: F1ClearAll, F1ClearFormats or F1ClearValues; else 380.
  void GridClearRange(int kind);

  // --- Hit test -----------------------------------------------------------------------------------
  // The cell under x, y (twips in the grid): row 0 for the column headers, column 0 for the row
  // headers; below the last row or right of the last column the numbering goes on.
  void GridCellAtPoint(int x, int y, int& row, int& col) const;

  // --- Printing -----------------------------------------------------------------------------------
  QString GridPrintHeader() const { return print_.header; }
  void setGridPrintHeader(const QString& text) { print_.header = text; }
  QString GridPrintFooter() const { return print_.footer; }
  void setGridPrintFooter(const QString& text) { print_.footer = text; }
  void setGridPrintJobName(const QString& name) { print_.jobName = name; }
  // The four page margins in inches: left, right, top, bottom.
  void setGridPrintMargins(double left, double right, double top, double bottom);
  // The distances of header and footer from the page edge, in inches.
  void setGridPrintHeaderFooterMargins(double header, double footer);
  // Print option n (1..7, in the order of GridPrintSettings); else 380.
  void setGridPrintOption(int n, bool on);
  const GridPrintSettings& printSettings() const { return print_; }
  GridPrintSettings& printSettings() { return print_; }
  // The print set-up dialog; raises F1ErrorPrintCancelled when the user cancels it.
  void GridPrintSetup();
  // Prints the grid; raises F1ErrorPrintCancelled when cancelled or failed.
  void GridPrint(bool showDialog);
  // Lays the grid out on pages of the given printable size (twips, inside the margins; the
  // header and footer take their lines out of it). Hidden columns are left out. Each column is
  // printed as wide as its widest text (its heading in bold, the printed rows' cells) and its
  // padding, whatever its width on the screen; when the columns are wider than the page together,
  // the narrow ones keep their width and the wide ones share the rest of the page equally (their
  // texts are cut). Only columns that would get less than kMinPrintColWidth go to further pages.
  std::vector<GridPrintPage> paginate(int pageWidthTwips, int pageHeightTwips) const;
  static constexpr int kMinPrintColWidth = 1134;  // 2 cm
  // Told while the pages of a print are made: the pages made so far and all pages. The printer
  // handles the waiting input between calls; the print can be cancelled meanwhile (Escape).
  std::function<void(int page, int pages)> PrintProgress;
  // The pages of the last GridPrint (for tests and the headless backend).
  const std::vector<GridPrintPage>& lastPrintJob() const { return lastPrintJob_; }
  // The printer in use; nullptr for none. Returns the previous one.
  static GridPrinter* setPrinter(GridPrinter* printer);

  // --- Late-bound access by dispatch identifier -------------------------------------------------
  // The named operations above under their identifiers (18, 19, 69, 70, 146, 174, 228, 281, ...);
  // other identifiers are display options kept as given.
  void setDispProperty(int dispid, const rt::Variant& value);
  rt::Variant dispProperty(int dispid) const;
  // Method identifiers that only concern the control's own display (177, 218) do nothing.
  void invokeDispMethod(int dispid, const std::vector<rt::Variant>& args = {});

  // --- Events -----------------------------------------------------------------------------------
  // These take the place of the base control's Click and DblClick.
  std::function<void(int nRow, int nCol)> Click;
  std::function<void(int nRow, int nCol)> RClick;
  std::function<void(int nRow, int nCol)> DblClick;
  std::function<void(int nRow, int nCol)> RDblClick;

  // --- For the views ------------------------------------------------------------------------------
  const GridModel& model() const { return model_; }
  const GridSelection& selection() const { return selection_; }
  // The text a view shows in a column header: the header text, or the column's letters.
  QString displayHeader(int col) const;
  static QString columnLetters(int col);
  int32_t cellColor(int row, int col) const { return model_.color(row, col); }
  bool isSelected(int row, int col) const { return selection_.contains(row, col); }
  // Dirty rows since the last pull; see the header comment.
  std::vector<int> takeDirtyRows() { return model_.takeDirtyRows(); }
  // The top-left cell the view shows (the backend reports its scrolling here).
  int viewTopRow() const { return viewTopRow_; }
  int viewLeftCol() const { return viewLeftCol_; }
  void setViewOrigin(int topRow, int leftCol);
  // Sizes of the header strips in twips, for the hit test (the backend sets its real ones).
  int headerRowHeight() const { return headerRowHeight_; }
  int rowHeaderWidth() const { return rowHeaderWidth_; }
  void setHeaderSizes(int rowHeaderWidthTwips, int headerRowHeightTwips);
  // The width in twips of one line of text in the grid's font; the Qt backend installs a real
  // measure, the default estimates from the font size.
  using TextMeasure = std::function<int(const QString& text, const Font& font)>;
  static void setTextMeasure(TextMeasure measure);
  int textWidth(const QString& text) const { return textWidth(text, font()); }
  int textWidth(const QString& text, const Font& font) const;
  int lineHeight() const;
  // The top-left corner (twips in the grid) of a cell as the view shows it now.
  void cellOrigin(int row, int col, int& x, int& y) const;

  // --- Input from the user ----------------------------------------------------------------------
  void userMouseDown(int button, int shift, float x, float y) override;
  void userMouseMove(int button, int shift, float x, float y) override;
  void userMouseUp(int button, int shift, float x, float y) override;
  // A click or double-click (which clicks first, as the mouse does) on a cell (row/col 0 for the
  // headers), through the mouse path.
  void userCellClick(int row, int col, int button = vbLeftButton, int shift = 0);
  void userCellDblClick(int row, int col, int button = vbLeftButton);
  // Presses on (row1, col1), drags to (row2, col2) and releases there, then clicks.
  void userCellDrag(int row1, int col1, int row2, int col2);
  // Item actions: "click", "ctrlclick", "shiftclick", "rclick", "dblclick", "rdblclick", "move"
  // (the pointer over the cell), "press" (the left button goes down on it) on "row,col"; "drag"
  // on "row1,col1:row2,col2".
  void userItemAction(const QString& action, const QString& item) override;

  // Properties by name: GridRowLimit, GridColumnLimit, GridFirstRow, GridFirstColumn,
  // GridSelectionCount, GridGetSelection(n) ("r1,c1,r2,c2"), GridCellText(r,c),
  // GridHeaderText(c), GridColumnWidth(c), GridColumnHidden(c), GridRowHeight(r),
  // GridTextColor(r,c), GridDefaultRowHeight, GridPrintHeader, GridPrintFooter.
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void userClickAction(int button, int shift, float x, float y) override;
  void userDblClickAction(int button, int shift, float x, float y) override;
  void keyDownAction(int& keyCode, int shift) override;

 private:
  void pressAt(int button, int shift, float x, float y);
  // The cell at a point in twips (GridCellAtPoint, rounded).
  void cellAtPoint(float x, float y, int& row, int& col) const;
  // The middle of a cell in twips (the header strips for row or column 0). With `scroll`, a cell
  // above or left of the view first scrolls into it, as a click on it needs.
  void cellCenter(int row, int col, float& x, float& y, bool scroll = false);
  void selectionChanged();
  void cellChanged();
  static void checkCell(int row, int col);
  static void checkCol(int col);
  static void checkRow(int row);
  // Rows/columns of a range argument: -1, -1 stands for 1..limit.
  void resolveRows(int& r1, int& r2) const;
  void resolveCols(int& c1, int& c2) const;
  int lineCount(const QString& text) const;

  GridModel model_;
  GridSelection selection_;
  GridPrintSettings print_;
  std::vector<GridPrintPage> lastPrintJob_;
  std::map<int, rt::Variant> dispOptions_;
  int firstRow_ = 1, firstCol_ = 1;
  int viewTopRow_ = 1, viewLeftCol_ = 1;
  int headerRowHeight_ = 255;
  int rowHeaderWidth_ = 500;
  int32_t textColor_ = 0;
  // Mouse state between press and release.
  bool pressed_ = false;       // a left press inside the grid started a selection
  bool pressHandled_ = false;  // the selection of the current click was made at the press
  int pressRow_ = 0, pressCol_ = 0;
  int dragRow_ = 0, dragCol_ = 0;
};

}  // namespace ui
