#include "ControlsFixture.h"

#include <QStringList>

#include <map>
#include <numeric>

namespace uitest {
namespace {

QString ranges(const ui::Grid& g) {
  QStringList out;
  for (int i = 0; i < g.GridSelectionCount(); ++i) {
    ui::GridRange r = g.GridGetSelection(i);
    out << QStringLiteral("%1,%2-%3,%4").arg(r.Row1).arg(r.Col1).arg(r.Row2).arg(r.Col2);
  }
  return out.join(QLatin1Char(' '));
}

class GridTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ui::Grid& g = grid();
    g.setGridColumnLimit(12);
    g.GridRowHeightFixed(1, 1, 250, true);
    g.setHeaderSizes(500, 250);
    for (int r = 1; r <= 5; ++r) {
      g.setGridCellText(r, 1, QStringLiteral("Item%1").arg(r));
      g.setGridRowLimit(r + 1);
    }
  }
  ui::Grid& grid() { return f().grid; }
};

TEST_F(GridTest, MouseSelectionRules) {
  struct Step {
    const char* action;
    const char* item;
  };
  struct Case {
    std::vector<Step> steps;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"click", "3,2"}}, "3,2-3,2"},
      {{{"click", "2,1"}, {"ctrlclick", "4,3"}}, "2,1-2,1 4,3-4,3"},
      {{{"click", "2,2"}, {"shiftclick", "4,3"}}, "2,2-4,3"},
      {{{"click", "4,3"}, {"shiftclick", "2,2"}}, "2,2-4,3"},
      {{{"click", "1,1"}, {"ctrlclick", "3,1"}, {"shiftclick", "5,2"}}, "1,1-1,1 3,1-5,2"},
      {{{"drag", "1,1:3,2"}}, "1,1-3,2"},
      {{{"drag", "4,1:7,1"}}, "4,1-7,1"},  // past the last item: beyond the row limit
      {{{"click", "0,3"}}, "1,3-6,3"},     // column header: the whole column
      {{{"click", "2,0"}}, "2,1-2,12"},    // row header: the whole row
      {{{"click", "0,0"}}, "1,1-6,12"},    // the corner: everything
      {{{"click", "0,2"}, {"shiftclick", "0,4"}}, "1,2-6,4"},
      {{{"click", "2,2"}, {"rclick", "2,2"}}, "2,2-2,2"},  // right click inside keeps it
      {{{"drag", "1,1:3,1"}, {"rclick", "2,1"}}, "1,1-3,1"},
      {{{"click", "2,2"}, {"rclick", "4,4"}}, "4,4-4,4"},  // outside selects the cell
  };
  for (const Case& c : cases) {
    QStringList trace;
    for (const Step& s : c.steps) {
      trace << QStringLiteral("%1 %2").arg(s.action, s.item);
      grid().userItemAction(QString::fromLatin1(s.action), QString::fromLatin1(s.item));
    }
    EXPECT_EQ(ranges(grid()), QString::fromLatin1(c.expected)) << trace.join(", ").toStdString();
  }
}

TEST_F(GridTest, ClickComesAfterTheSelection) {
  QStringList events;
  grid().Click = [&](int r, int c) {
    events << QStringLiteral("Click %1,%2 sel %3").arg(r).arg(c).arg(ranges(grid()));
  };
  grid().RClick = [&](int r, int c) { events << QStringLiteral("RClick %1,%2").arg(r).arg(c); };
  grid().DblClick = [&](int r, int c) { events << QStringLiteral("DblClick %1,%2").arg(r).arg(c); };
  grid().RDblClick = [&](int r, int c) { events << QStringLiteral("RDblClick %1,%2").arg(r).arg(c); };
  grid().userCellClick(3, 2);
  grid().userCellDrag(2, 1, 4, 1);
  grid().userCellClick(0, 4, ui::vbRightButton);
  grid().userCellDblClick(6, 1);
  grid().userCellDblClick(0, 3, ui::vbRightButton);
  EXPECT_EQ(events, (QStringList{"Click 3,2 sel 3,2-3,2", "Click 2,1 sel 2,1-4,1", "RClick 0,4",
                                 "Click 6,1 sel 6,1-6,1", "DblClick 6,1", "RClick 0,3", "RDblClick 0,3"}));
}

TEST_F(GridTest, SetSelectionWholeRowsColumnsAndBeyondTheLimit) {
  ui::Grid& g = grid();
  g.GridSetSelection(-1, 2, -1, 12);
  EXPECT_EQ(ranges(g), "1,2-6,12");
  g.GridSetSelection(3, -1, 3, -1);
  EXPECT_EQ(ranges(g), "3,1-3,12");
  // The fill selects a row two below the limit so that no item row stays selected.
  g.GridSetSelection(g.GridRowLimit() + 2, -1, g.GridRowLimit() + 2, -1);
  EXPECT_EQ(ranges(g), "8,1-8,12");
  int r1, c1, r2, c2;
  g.GridGetSelection(0, r1, c1, r2, c2);
  EXPECT_EQ(r1, 8);
  EXPECT_EQ(errorOf([&] { g.GridGetSelection(1); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { g.GridSetSelection(0, 1, 1, 1); }), ui::ccerr::InvalidPropertyValue);
  // Whole columns follow the row limit.
  g.GridSetSelection(-1, 1, -1, 1);
  g.setGridRowLimit(10);
  EXPECT_EQ(ranges(g), "1,1-10,1");
}

TEST_F(GridTest, CellTextsAndTheRowLimit) {
  ui::Grid& g = grid();
  EXPECT_EQ(g.GridRowLimit(), 6);
  EXPECT_EQ(g.GridCellText(5, 1), "Item5");
  EXPECT_EQ(g.GridCellText(6, 1), "");
  EXPECT_EQ(g.GridCellText(1, 40), "") << "beyond the columns: empty";
  EXPECT_EQ(errorOf([&] { g.GridCellText(0, 1); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { g.setGridCellText(1, 0, "x"); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { g.setGridRowLimit(0); }), ui::ccerr::InvalidPropertyValue);
  // A cell beyond the limit keeps its text until the limit falls below it.
  g.setGridCellText(9, 2, "beyond");
  EXPECT_EQ(g.GridCellText(9, 2), "beyond");
  g.setGridRowLimit(10);
  EXPECT_EQ(g.GridCellText(9, 2), "beyond");
  // Emptying as the program does: select the whole rows, clear the values, row limit 1.
  g.GridSetSelection(g.GridFirstRow(), -1, g.GridRowLimit(), -1);
  g.GridClearRange(ui::F1ClearValues);
  g.setGridRowLimit(1);
  EXPECT_EQ(g.GridRowLimit(), 1);
  g.setGridRowLimit(10);
  for (int r = 1; r <= 10; ++r) {
    for (int c = 1; c <= 12; ++c) ASSERT_EQ(g.GridCellText(r, c), "") << r << "," << c;
  }
  EXPECT_EQ(errorOf([&] { g.GridClearRange(4); }), ui::ccerr::InvalidPropertyValue);
}

TEST_F(GridTest, ChangesReachTheViewInBatches) {
  ui::Grid& g = grid();
  struct Counter : ui::ControlView {
    QStringList changes;
    void propertyChanged(const QString& name) override { changes << name; }
  } view;
  g.setView(&view);
  (void)g.takeDirtyRows();
  g.setGridCellText(2, 1, "Item2");  // the same text: nothing
  EXPECT_TRUE(view.changes.isEmpty());
  for (int i = 0; i < 100; ++i) {
    g.setGridCellText(2, 2, QString::number(i));
    g.setGridCellText(4, 2, QString::number(i));
  }
  EXPECT_EQ(view.changes, QStringList{"Cells"}) << "one notice until the view pulls";
  EXPECT_EQ(g.takeDirtyRows(), (std::vector<int>{2, 4}));
  g.setGridCellText(3, 2, "x");
  EXPECT_EQ(view.changes, (QStringList{"Cells", "Cells"}));
  EXPECT_EQ(g.takeDirtyRows(), std::vector<int>{3});
  g.setView(nullptr);
}

TEST_F(GridTest, TextColourOfTheSelectedRows) {
  ui::Grid& g = grid();
  g.GridSetSelection(2, -1, 2, -1);
  g.setGridTextColor(0xFF0000);
  g.GridSetSelection(3, 1, 3, 2);
  g.setGridSelectionColor(0x0000FF);
  EXPECT_EQ(g.cellColor(2, 12), 0xFF0000);
  EXPECT_EQ(g.cellColor(3, 2), 0x0000FF);
  EXPECT_EQ(g.cellColor(3, 3), ui::GridModel::kDefaultColor);
  // Clearing the values keeps the colours; clearing the formats takes them.
  g.GridSetSelection(2, -1, 3, -1);
  g.GridClearRange(ui::F1ClearValues);
  EXPECT_EQ(g.cellColor(2, 1), 0xFF0000);
  g.GridClearRange(ui::F1ClearFormats);
  EXPECT_EQ(g.cellColor(2, 1), ui::GridModel::kDefaultColor);
  EXPECT_EQ(g.cellColor(3, 1), ui::GridModel::kDefaultColor);
}

TEST_F(GridTest, TextColourOfWholeRowsWithoutASelectionChange) {
  ui::Grid& g = grid();
  g.GridSetSelection(5, 2, 5, 2);
  g.setRowsTextColor(3, 2, 0xFF0000);
  EXPECT_EQ(g.cellColor(2, 1), 0xFF0000);
  EXPECT_EQ(g.cellColor(3, 12), 0xFF0000);
  EXPECT_EQ(g.cellColor(4, 1), ui::GridModel::kDefaultColor);
  EXPECT_EQ(g.GridTextColor(), 0xFF0000);
  EXPECT_EQ(ranges(g), QStringLiteral("5,2-5,2"));
}

// Deferred cells: the source makes a cell's text when it is read, once per deferral; a text
// written over it, a cleared range or a smaller column limit ends the deferral; a source that
// fails leaves the text the cell held.
TEST_F(GridTest, DeferredCellsGetTheirTextsWhenRead) {
  struct Source : ui::GridCellSource {
    int asked = 0;
    QString next = QStringLiteral("made");
    QString deferredText(int row, int col) override {
      ++asked;
      if (next.isEmpty()) rt::raise(rt::err::TypeMismatch);
      return QStringLiteral("%1 %2,%3").arg(next).arg(row).arg(col);
    }
  } source;
  ui::Grid& g = grid();
  g.setCellSource(&source);
  (void)g.takeDirtyRows();

  g.deferCell(2, 3);
  g.deferCell(2, 3);
  EXPECT_EQ(source.asked, 0);
  EXPECT_EQ(g.takeDirtyRows(), std::vector<int>{2});
  EXPECT_TRUE(g.cellFromSource(2, 3));
  EXPECT_EQ(g.GridCellText(2, 3), QStringLiteral("made 2,3"));
  EXPECT_EQ(g.model().text(2, 3), QStringLiteral("made 2,3"));
  EXPECT_EQ(source.asked, 1);
  EXPECT_TRUE(g.cellFromSource(2, 3));

  // Written over (even with the same text), the cell is no longer the source's.
  g.setGridCellText(2, 3, QStringLiteral("made 2,3"));
  EXPECT_FALSE(g.cellFromSource(2, 3));
  g.deferCell(2, 3);
  g.setGridCellText(2, 3, QStringLiteral("typed"));
  EXPECT_EQ(g.GridCellText(2, 3), QStringLiteral("typed"));
  EXPECT_EQ(source.asked, 1);

  // A failing source keeps the text; the cell is read once more only after another deferral.
  source.next.clear();
  g.deferCell(2, 3);
  EXPECT_EQ(g.GridCellText(2, 3), QStringLiteral("typed"));
  EXPECT_EQ(g.GridCellText(2, 3), QStringLiteral("typed"));
  EXPECT_EQ(source.asked, 2);
  source.next = QStringLiteral("made");

  // Cleared, or cut off by the column limit, a deferred cell is empty.
  g.deferCell(3, 4);
  g.deferCell(4, 12);
  g.GridSetSelection(3, -1, 3, -1);
  g.GridClearRange(ui::F1ClearValues);
  g.setGridColumnLimit(11);
  g.setGridColumnLimit(12);
  EXPECT_EQ(g.GridCellText(3, 4), QString());
  EXPECT_EQ(g.GridCellText(4, 12), QString());
  EXPECT_FALSE(g.cellFromSource(4, 12));

  // A claim vouches for the text the cell holds; release ends the claims of a column.
  g.claimCell(5, 2);
  g.deferCell(4, 2);
  EXPECT_TRUE(g.cellFromSource(5, 2));
  g.releaseColumn(2);
  EXPECT_FALSE(g.cellFromSource(5, 2));
  EXPECT_TRUE(g.cellFromSource(4, 2));
  EXPECT_EQ(g.GridCellText(4, 2), QStringLiteral("made 4,2"));
  g.setCellSource(nullptr);
}

// A row keeps slots only for the cells with text, packed in column order, and the columns past 32
// one slot each: every cell gives back what was last written to it, in any order of writes, with
// empty texts, deferred cells among them and a column limit cut in between.
TEST_F(GridTest, CellsGiveBackWhatWasWritten) {
  struct Source : ui::GridCellSource {
    QString deferredText(int row, int col) override {
      if (col == 7) return {};  // a deferred cell may come out empty
      return QStringLiteral("d%1,%2").arg(row).arg(col);
    }
  } source;
  ui::Grid& g = grid();
  g.setCellSource(&source);
  g.setGridColumnLimit(40);
  g.setGridRowLimit(9);
  const QString shared = QString::number(12345);
  struct Write {
    int col;
    const char* text;  // nullptr: the cell is deferred
  };
  const std::vector<Write> writes = {{9, "nine"}, {1, "one"},   {32, "last"}, {5, ""},      {33, "wide"}, {38, "far"},
                                     {5, "five"}, {9, ""},      {2, nullptr}, {7, nullptr}, {4, "four"},  {35, "mid"},
                                     {38, ""},    {1, "first"}, {3, nullptr}, {3, "typed"}, {12, "x"},    {12, ""}};
  std::map<int, QString> expected;
  for (const Write& w : writes) {
    if (w.text) {
      g.setGridCellText(7, w.col, QString::fromUtf8(w.text));
      expected[w.col] = QString::fromUtf8(w.text);
    } else {
      g.deferCell(7, w.col);
      expected[w.col] = source.deferredText(7, w.col);
    }
  }
  for (int c : {10, 11, 20}) {
    g.setGridCellText(8, c, shared);
    EXPECT_TRUE(g.GridCellText(8, c).isSharedWith(shared));
  }
  for (int c = 1; c <= 40; ++c) {
    const auto it = expected.find(c);
    EXPECT_EQ(g.GridCellText(7, c), it == expected.end() ? QString() : it->second) << c;
    EXPECT_EQ(g.GridCellText(8, c), c == 10 || c == 11 || c == 20 ? shared : QString()) << c;
  }
  // The rows end at their last cell with text or deferral.
  EXPECT_EQ(g.model().storedCols(7), 35);
  EXPECT_EQ(g.model().storedCols(8), 20);

  // A smaller limit drops the cells beyond it; they stay empty when it grows again.
  g.setGridColumnLimit(4);
  g.setGridColumnLimit(40);
  for (int c = 1; c <= 40; ++c) {
    const auto it = expected.find(c);
    EXPECT_EQ(g.GridCellText(7, c), c <= 4 && it != expected.end() ? it->second : QString()) << c;
  }
  EXPECT_EQ(g.model().storedCols(7), 4);
  EXPECT_EQ(g.model().storedCols(8), 0);

  // Equal texts of a column are kept once: changing, emptying or dropping one cell leaves the
  // others as they were.
  for (int r = 1; r <= 4; ++r) g.setGridCellText(r, 30, shared);
  g.setGridCellText(2, 30, QStringLiteral("other"));
  g.setGridCellText(1, 30, QString());
  g.setGridCellText(4, 30, QStringLiteral("fourth"));
  EXPECT_EQ(g.GridCellText(1, 30), QString());
  EXPECT_EQ(g.GridCellText(2, 30), QStringLiteral("other"));
  EXPECT_EQ(g.GridCellText(3, 30), shared);
  EXPECT_EQ(g.GridCellText(4, 30), QStringLiteral("fourth"));
  g.setGridRowLimit(2);  // rows 3 and 4 go: "other" may become the column's common text
  g.setGridRowLimit(9);
  g.setGridCellText(5, 30, QStringLiteral("other"));
  g.setGridCellText(2, 30, QStringLiteral("second"));
  EXPECT_EQ(g.GridCellText(2, 30), QStringLiteral("second"));
  EXPECT_EQ(g.GridCellText(3, 30), QString());
  EXPECT_EQ(g.GridCellText(5, 30), QStringLiteral("other"));
  EXPECT_EQ(g.model().storedCols(5), 30);
  g.setCellSource(nullptr);
}

TEST_F(GridTest, CellAtPoint) {
  ui::Grid& g = grid();
  g.setGridColumnWidth(1, 1000);
  g.setGridColumnWidth(2, 1000);
  g.setGridColumnWidth(3, 2000);
  g.setGridColumnHidden(2, true);
  g.GridRowHeightFixed(2, 2, 512, false);
  struct Case {
    int x, y, row, col;
  };
  // Row header 500 wide, column header 250 high; rows 250 high except row 2 (512).
  const Case cases[] = {
      {100, 100, 0, 0},  {600, 100, 0, 1},  {1499, 100, 0, 1}, {1500, 100, 0, 3},  // column 2 is hidden
      {100, 300, 1, 0},  {600, 499, 1, 1},  {600, 500, 2, 1},  {600, 1011, 2, 1},
      {600, 1012, 3, 1}, {3600, 300, 1, 4}, {600, 1762, 6, 1}, {600, 2012, 7, 1},  // below the last row
  };
  for (const Case& c : cases) {
    int row = -1, col = -1;
    g.GridCellAtPoint(c.x, c.y, row, col);
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
  }
  EXPECT_EQ(g.GridRowHeight(2), 512);
  EXPECT_EQ(g.GridRowHeight(3), 250);
  // The view scrolled down: the hit test follows.
  g.setViewOrigin(4, 1);
  int row, col;
  g.GridCellAtPoint(600, 300, row, col);
  EXPECT_EQ(row, 4);
}

TEST_F(GridTest, AutomaticWidthsAndHeights) {
  ui::Grid& g = grid();
  g.setGridHeaderText(1, "Item ID");
  g.setGridCellText(3, 2, "a much longer value text");
  g.GridColumnWidthAuto(-1, 1, -1, 2, true);
  EXPECT_GT(g.GridColumnWidth(2), g.GridColumnWidth(1));
  g.GridColumnWidthFixed(2, 2, 2000, false);
  EXPECT_EQ(g.GridColumnWidth(2), 2000);
  g.setGridCellText(4, 2, "1\r\n2\r\n3\r\n\r\nArray");
  g.GridRowHeightAuto(4, 1, 4, 12, true);
  EXPECT_GT(g.GridRowHeight(4), 3 * g.GridRowHeight(3));
  // A shown column keeps its width while hidden.
  g.setGridColumnHidden(2, true);
  EXPECT_EQ(g.GridColumnWidthAlt(2), 2000);
}

TEST_F(GridTest, PrintLaysOutPagesWithPageNumbers) {
  ui::Grid& g = grid();
  g.setGridRowLimit(200);
  for (int r = 1; r < 200; ++r) g.setGridCellText(r, 1, QString::number(r));
  g.setGridPrintMargins(0.7874, 0.7874, 0.3937, 0.7874);
  g.setGridPrintHeader("Group G1");
  g.setGridPrintFooter("Page &P / &N");
  g.GridPrintSetup();
  g.GridPrint(true);
  const auto& pages = g.lastPrintJob();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages.front().header, "Group G1");
  EXPECT_EQ(pages.front().footer, QStringLiteral("Page 1 / %1").arg(pages.size()));
  EXPECT_EQ(pages.back().footer, QStringLiteral("Page %1 / %1").arg(pages.size()));
  EXPECT_EQ(pages.back().lastRow, 199) << "rows up to the last one with text";

  // A cancelled print set-up raises the control's error.
  struct Refusing : ui::GridPrinter {
    bool printSetup(ui::Grid&) override { return false; }
    bool print(ui::Grid&, bool) override { return false; }
  } refusing;
  ui::GridPrinter* previous = ui::Grid::setPrinter(&refusing);
  EXPECT_EQ(errorOf([&] { g.GridPrintSetup(); }), ui::F1ErrorPrintCancelled);
  EXPECT_EQ(errorOf([&] { g.GridPrint(true); }), ui::F1ErrorPrintCancelled);
  ui::Grid::setPrinter(previous);
}

// The printed columns take the widths of their texts, not those on the screen: on a page wide
// enough each column is as wide as its widest text (the heading in bold) and its padding; on a
// narrow page the narrow columns keep that width and the wide ones share the rest of the page
// equally; columns that cannot get 2 cm each go to a further band of pages.
TEST_F(GridTest, PrintedColumnsFitTheirTextsWithinThePage) {
  struct Case {
    const char* name;
    int pageWidth;       // twips
    int visibleColumns;  // 1 .. n shown
    std::vector<size_t> bandSizes;
    bool fillsPage;  // the columns of the first band take the whole page width
  };
  const Case cases[] = {
      {"wide page", 15000, 3, {3}, false},
      {"narrow page", 4000, 3, {3}, true},
      {"too many columns", 2000, 3, {2, 1}, true},
  };
  const QString longId = QStringLiteral("Types.Typical.Long.Item.Identifier.Number.0001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Grid& g = grid();
    g.setGridRowLimit(4);
    g.setGridColumnLimit(c.visibleColumns);
    for (int col = 1; col <= c.visibleColumns; ++col) {
      g.setGridHeaderText(col, QStringLiteral("H%1").arg(col));
      g.setGridColumnWidth(col, 300);  // narrow on the screen
    }
    g.setGridColumnWidth(2, 9000);  // wide on the screen
    for (int r = 1; r <= 3; ++r) {
      g.setGridCellText(r, 1, r == 2 ? longId : QStringLiteral("Item%1").arg(r));
      for (int col = 2; col <= c.visibleColumns; ++col) g.setGridCellText(r, col, QStringLiteral("Good"));
    }
    g.setGridPrintOption(5, true);  // column headings
    const std::vector<ui::GridPrintPage> pages = g.paginate(c.pageWidth, 20000);
    std::vector<size_t> bands;
    for (const ui::GridPrintPage& page : pages) {
      ASSERT_EQ(page.widths.size(), page.cols.size());
      bands.push_back(page.cols.size());
      EXPECT_LE(std::accumulate(page.widths.begin(), page.widths.end(), 0), c.pageWidth);
    }
    EXPECT_EQ(bands, c.bandSizes);
    const std::vector<int>& w = pages.front().widths;
    const int good = g.textWidth(QStringLiteral("Good"));
    // "Good" is never cut, and not printed as wide as the screen shows column 2.
    for (size_t i = 1; i < w.size(); ++i) {
      EXPECT_GT(w[i], good);
      EXPECT_LT(w[i], 9000);
    }
    if (c.fillsPage) {
      EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), c.pageWidth);
      EXPECT_LT(w[0], g.textWidth(longId));  // the long ID shares what is left, cut
    } else {
      EXPECT_GT(w[0], g.textWidth(longId));  // the long ID whole
    }
    g.setGridColumnWidth(2, 300);
  }
}

// After a change to a larger font the columns whose headers no longer fit are widened; the others
// keep their widths.
TEST_F(GridTest, FitHeaderWidthsWidensOnlyColumnsTooNarrowForTheirHeader) {
  ui::Grid& g = grid();
  g.setGridColumnLimit(3);
  g.setGridHeaderText(1, QStringLiteral("ID"));
  g.setGridHeaderText(2, QStringLiteral("Time stamp"));
  g.setGridHeaderText(3, QStringLiteral("Quality"));
  g.setGridColumnWidth(1, 3000);
  g.setGridColumnWidth(2, g.textWidth(QStringLiteral("Time stamp")) + 120);
  g.setGridColumnWidth(3, 5000);
  g.setDispProperty(1361, rt::Variant(QStringLiteral("Arial")));
  g.setDispProperty(1362, rt::Variant(int32_t{10}));
  g.fitHeaderWidths(1, 3);
  EXPECT_EQ(g.GridColumnWidth(1), 3000);
  EXPECT_GE(g.GridColumnWidth(2), g.textWidth(QStringLiteral("Time stamp")) + 120);
  EXPECT_EQ(g.GridColumnWidth(3), 5000);
}

TEST_F(GridTest, DispatchIdentifiersReachTheNamedOperations) {
  ui::Grid& g = grid();
  g.setDispProperty(19, rt::Variant(int32_t(1)));
  g.setDispProperty(18, rt::Variant(int32_t(12)));
  g.setDispProperty(1361, rt::Variant("MS Sans Serif"));
  g.setDispProperty(109, rt::Variant(false));
  EXPECT_EQ(g.GridRowLimit(), 1);
  EXPECT_EQ(g.dispProperty(109), rt::Variant(false));
  g.invokeDispMethod(218, {rt::Variant(false), rt::Variant(false), rt::Variant(false)});
  g.invokeDispMethod(
      228, {rt::Variant(int32_t(-1)), rt::Variant(int32_t(2)), rt::Variant(int32_t(-1)), rt::Variant(int32_t(12))});
  EXPECT_EQ(ranges(g), "1,2-1,12");
  EXPECT_EQ(errorOf([&] { g.invokeDispMethod(9999); }), rt::err::NoSuchMember);
}

}  // namespace
}  // namespace uitest
