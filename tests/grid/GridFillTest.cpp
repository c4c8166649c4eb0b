// Filling the grid from the current group: one row per item in list order, the row number in
// m_Index, the cells, colours and heights of each row, the value texts, and the layout recorded
// in the group.
#include "GridFixture.h"

#include "core/Global.h"

namespace gridtest {
namespace {

using namespace grid;

class GridFillTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start();
    connectWithGroup(QStringLiteral("G1"));
  }
  CItem& item(int position) { return *group(QStringLiteral("G1"))->m_Items.Item(position); }
  // Makes G1 current and fills the grid, as the main window does before it reads the group.
  void fill() {
    CurrentGroup = group(QStringLiteral("G1"));
    form().AddItemToListBox();
  }
};

TEST_F(GridFillTest, OneRowPerItemInListOrderWithItsRowNumber) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Fixed"), QStringLiteral("Text"), QStringLiteral("Byte")});
  showGroup(QStringLiteral("G1"));

  EXPECT_EQ(rowLimit(), 4);
  const struct {
    const char* id;
    const char* type;
    const char* value;
  } rows[] = {{"Fixed", "int16", "7"}, {"Text", "string", "hello"}, {"Byte", "uint8", "200"}};
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const CItem& it = item(r);
    EXPECT_EQ(it.m_Index, r);
    EXPECT_EQ(cell(r, GridColItemID), QString::fromLatin1(rows[r - 1].id));
    EXPECT_EQ(cell(r, GridColValue), QString::fromLatin1(rows[r - 1].value));
    EXPECT_EQ(cell(r, GridColFormat), text(91));
    EXPECT_EQ(cell(r, GridColDataType), QString::fromLatin1(rows[r - 1].type));
    EXPECT_EQ(cell(r, GridColAccessRights), QStringLiteral("R"));
    EXPECT_EQ(cell(r, GridColQuality), text(1434));
    EXPECT_EQ(cell(r, GridColGroupName), QStringLiteral("G1"));
    EXPECT_EQ(cell(r, GridColClientHandle), QString::number(it.m_ClientHdl));
    EXPECT_EQ(cell(r, GridColServerHandle), QString::number(it.m_SrvHdl));
    EXPECT_FALSE(cell(r, GridColTimeStamp).isEmpty());
  }
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(cell(4, c), QString()) << c;  // the spare row
  // No item row stays selected.
  EXPECT_FALSE(form().DadOdeGrid.isSelected(1, 1) || form().DadOdeGrid.isSelected(3, 1));
}

TEST_F(GridFillTest, RefillEmptiesTheResultColumnsAndKeepsNoOldRows) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Fixed"), QStringLiteral("Text")});
  fill();
  ui::Grid& grid = form().DadOdeGrid;
  for (int r = 1; r <= 3; ++r) {
    grid.setGridCellText(r, GridColResult, QStringLiteral("old result"));
    grid.setGridCellText(r, GridColErrorText, QStringLiteral("old error"));
  }
  group(QStringLiteral("G1"))->m_Items.Remove(1);
  fill();

  EXPECT_EQ(rowLimit(), 2);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Text"));
  EXPECT_EQ(item(1).m_Index, 1);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(cell(r, GridColResult), QString()) << r;
    EXPECT_EQ(cell(r, GridColErrorText), QString()) << r;
  }
  EXPECT_EQ(cell(2, GridColItemID), QString());
}

TEST_F(GridFillTest, AnEmptyGroupLeavesTheGridEmptyAndRecordsTheColumnLayout) {
  ui::Grid& grid = form().DadOdeGrid;
  grid.setGridColumnWidth(3, 1234);
  grid.setGridColumnHidden(8, true);
  grid.setGridColumnHidden(4, false);
  fill();

  EXPECT_EQ(rowLimit(), 1);
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  EXPECT_EQ(g->ColumnWidth(3), 1234);
  EXPECT_EQ(g->ColumnHide(8), -1);
  EXPECT_EQ(g->ColumnHide(4), 0);
}

TEST_F(GridFillTest, RowsShowTheItemsActiveStateAndRememberedHeight) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Fixed"), QStringLiteral("Text")});
  item(1).m_MemoryStatus = false;
  item(1).m_LineHigh = 600;
  item(2).m_LineHigh = 0;
  const int defaultHeight = form().DadOdeGrid.GridRowHeight(2);
  fill();

  EXPECT_EQ(form().DadOdeGrid.cellColor(1, GridColValue), InactiveItemColor);
  EXPECT_EQ(form().DadOdeGrid.cellColor(2, GridColValue), ActiveItemColor);
  EXPECT_EQ(form().DadOdeGrid.GridRowHeight(1), 600);
  EXPECT_EQ(form().DadOdeGrid.GridRowHeight(2), defaultHeight);
}

TEST_F(GridFillTest, DisplayFormatAndValueTexts) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Byte"), QStringLiteral("Byte"), QStringLiteral("Byte"),
                                  QStringLiteral("Byte"), QStringLiteral("Long255"), QStringLiteral("Long256"),
                                  QStringLiteral("Long256"), QStringLiteral("Triple"), QStringLiteral("Triple")});
  showGroup(QStringLiteral("G1"));  // the items' values are read
  item(2).m_FormatType = Global::FormatHex;
  item(3).m_FormatType = Global::FormatBinary;
  item(4).m_FormatType = 99;  // no display format of its own
  item(7).m_FormatType = Global::FormatHex;
  fill();

  EXPECT_EQ(cell(1, GridColFormat), text(91));
  EXPECT_EQ(cell(2, GridColFormat), text(92));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("B#16#C8"));
  EXPECT_EQ(cell(3, GridColFormat), text(93));
  EXPECT_EQ(cell(3, GridColValue), QStringLiteral("B#2#1100.1000"));
  EXPECT_EQ(cell(4, GridColFormat), QString());
  // 255 characters are shown whole; 256 are cut to 230 and the cut mark, in any display format.
  EXPECT_EQ(cell(5, GridColValue), QString(255, QLatin1Char('a')));
  const QString cut = QString(230, QLatin1Char('b')) + text(1375);
  EXPECT_EQ(cell(6, GridColValue), cut);
  EXPECT_EQ(cell(7, GridColValue), cut);
  // A short array runs its elements together, each array item its own.
  EXPECT_EQ(cell(8, GridColDataType), QStringLiteral("int16[ ]"));
  EXPECT_EQ(cell(8, GridColValue), QStringLiteral("123") + text(1372));
  EXPECT_EQ(cell(9, GridColValue), QStringLiteral("123") + text(1372));
}

}  // namespace
}  // namespace gridtest
