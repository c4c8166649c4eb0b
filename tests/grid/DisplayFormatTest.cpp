// The Format commands over the grid's selection: the notations by type, rows whose value has no
// notation (left as they are, without an error), the way back to the value as received, arrays,
// and a selection that reaches the spare row.
#include "tests/grid/WritingFixture.h"

namespace gridtest {
namespace {

using namespace grid;

class DisplayFormatTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    showWritingGroup(/*active=*/false);
  }
  // Format code 1, 2 or 3 on the rows row1 to row2, chosen from the grid's Format popup.
  void format(int row1, int row2, const char* entry) {
    drag(row1, row2, GridColFormat);
    headless().expectPopupMenu(QStringLiteral("mnuFormat")).choose(QString::fromLatin1(entry));
    grid().userCellClick(row1, GridColFormat, ui::vbRightButton);
  }
};

TEST_F(DisplayFormatTest, HexadecimalAndBinaryByTypeAndRowsWithoutANotationLeftAsTheyAre) {
  struct Case {
    int row;
    int32_t format;  // Global::FormatHex or Global::FormatBinary
    QString value;   // empty: the row is left as it is
  };
  const Case cases[] = {
      {Int16, Global::FormatHex, QStringLiteral("W#16#FFFF")},
      {UInt16, Global::FormatBinary, QStringLiteral("W#2#0000.0000.1111.1111")},
      {UInt8, Global::FormatBinary, QStringLiteral("B#2#1100.1000")},
      {UInt32, Global::FormatHex, QStringLiteral("DW#16#00000007")},
      {Float, Global::FormatHex, QString()},
      {Text, Global::FormatBinary, QString()},
      {IntVar, Global::FormatHex, QString()},
      {IntVar, Global::FormatBinary, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const QString before = cell(c.row, GridColValue);
    grid().GridSetSelection(c.row, GridColFormat, c.row, GridColFormat);
    if (c.format == Global::FormatHex)
      form().ConvertToHex();
    else
      form().ConvertToBinaer();
    if (c.value.isEmpty()) {
      EXPECT_EQ(cell(c.row, GridColValue), before);
      EXPECT_EQ(cell(c.row, GridColFormat), text(91));
      EXPECT_EQ(item(c.row).m_FormatType, item(c.row).m_CanonType);
    } else {
      EXPECT_EQ(cell(c.row, GridColValue), c.value);
      EXPECT_EQ(cell(c.row, GridColFormat), c.format == Global::FormatHex ? text(92) : text(93));
      EXPECT_EQ(item(c.row).m_FormatType, c.format);
    }
  }
  EXPECT_EQ(headless().report(), QString());  // no error reached the error window
}

TEST_F(DisplayFormatTest, ThePopupSwitchesTheSelectionAndBackToTheValueAsReceived) {
  format(Int16, UInt16, "mnuFormatHex");
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("W#16#FFFF"));
  EXPECT_EQ(cell(UInt16, GridColValue), QStringLiteral("W#16#00FF"));
  EXPECT_EQ(form().mnuFormatSelected, 0);

  // The live updates keep the chosen format.
  item(UInt16).m_Disp->Write(rt::Variant(uint16_t{16}));
  form().ReturnMyOPCGroup()->setIsActive(true);
  loop->advance(500);
  EXPECT_EQ(cell(UInt16, GridColValue), QStringLiteral("W#16#0010"));

  format(Int16, UInt16, "mnuFormatOriginal");
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("-1"));
  EXPECT_EQ(cell(UInt16, GridColValue), QStringLiteral("16"));
  EXPECT_EQ(cell(Int16, GridColFormat), text(91));
  EXPECT_EQ(item(Int16).m_FormatType, item(Int16).m_CanonType);
}

TEST_F(DisplayFormatTest, AnArrayAsReceivedListsItsOwnElements) {
  grid().GridSetSelection(Triple, 1, Triple, 12);
  form().ConvertToOriginal();
  EXPECT_EQ(cell(Triple, GridColValue), QStringLiteral("1\r\n2\r\n3\r\n\r\n") + text(1374));
}

TEST_F(DisplayFormatTest, ASelectionReachingTheSpareRowConvertsTheRowsBeforeAndWithdrawsTheCommands) {
  click(Limited);
  ASSERT_TRUE(form().mnuItemWriteValue.Enabled());
  grid().GridSetSelection(ReadOnly, GridColFormat, SpareRow, GridColFormat);
  form().ConvertToHex();
  EXPECT_EQ(cell(ReadOnly, GridColValue), QStringLiteral("W#16#002A"));
  EXPECT_EQ(cell(Limited, GridColValue), QStringLiteral("W#16#0005"));
  EXPECT_FALSE(form().mnuItemWriteValue.Enabled());
}

}  // namespace
}  // namespace gridtest
