// The completion of an asynchronous write: the cells of each written row, the refresh that
// follows (from the one-shot timer, or at once when the write dialog asks for it), refused
// refreshes, and items without a row or unknown to the group.
#include "tests/grid/WritingFixture.h"

namespace gridtest {
namespace {

using namespace grid;
using opc::Array;

class WriteCompletionTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    showWritingGroup();
  }
  int32_t handle(int row) { return item(row).m_ClientHdl; }
  void complete(const Array<int32_t>& handles, const Array<int32_t>& errors) {
    Form1Probe::writeComplete(form(), handles, errors);
  }
  std::shared_ptr<opc::OPCServer> server() { return form().ReturnMyOPCServer(); }
  void blankRow(int row) {
    for (int c = 2; c <= 12; ++c) grid().setGridCellText(row, c, QStringLiteral("x"));
  }
};

TEST_F(WriteCompletionTest, EachRowShowsItsResultAndItsItemAndOneRefreshFollowsFromTheTimer) {
  for (int r : {Int16, UInt16, Float}) blankRow(r);
  complete({handle(Int16), handle(UInt16), handle(Float)}, {0, 0, 0});

  for (int r : {Int16, UInt16, Float}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(cell(r, GridColResult), Global::GetOPCErrorText(server(), 0));
    EXPECT_EQ(cell(r, GridColErrorText), server()->GetErrorString(0));
    EXPECT_EQ(cell(r, GridColFormat), text(91));
    EXPECT_EQ(cell(r, GridColAccessRights), QStringLiteral("RW"));
    EXPECT_EQ(cell(r, GridColQuality), text(1434));
    EXPECT_EQ(cell(r, GridColServerHandle), QString::number(item(r).m_SrvHdl));
    EXPECT_EQ(cell(r, GridColClientHandle), QString::number(handle(r)));
    EXPECT_EQ(cell(r, GridColGroupName), QStringLiteral("W"));
    EXPECT_EQ(cell(r, GridColTimeStamp), Global::FormatTimeStamp(item(r).m_dblTimeStamp));
  }
  EXPECT_EQ(cell(Int16, GridColDataType), QStringLiteral("int16"));
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("-1"));

  // The refresh comes from the timer, once, after the event has returned.
  EXPECT_TRUE(form().MyAsyncRefresh.Enabled());
  EXPECT_EQ(form().MyAsyncRefresh.Interval(), 1);
  complete({handle(Int16)}, {0});  // a second completion only arms it again
  item(Int16).m_Disp->Write(rt::Variant(int16_t{12}));
  loop->advance(20);
  EXPECT_FALSE(form().MyAsyncRefresh.Enabled());
  EXPECT_EQ(form().MyAsyncRefresh.Interval(), 0);
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("12"));
}

TEST_F(WriteCompletionTest, TheDataTypeCellShowsTheTypeTheOpcItemReportsAndTheFormatTheRecords) {
  // A record whose type differs from the OPC item's: the data type cell is the OPC item's, the
  // display-format name and the value follow the record.
  item(Int16).m_CanonType = rt::VT_R8;
  item(Int16).m_FormatType = rt::VT_R8;
  blankRow(Int16);
  complete({handle(Int16)}, {0});
  EXPECT_EQ(cell(Int16, GridColDataType), QStringLiteral("int16"));
  EXPECT_EQ(cell(Int16, GridColFormat), text(91));
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("-1"));
}

TEST_F(WriteCompletionTest, WithTheDialogsBoxTickedTheEventRefreshesAtOnce) {
  ServerAsyncEventBlockade = true;
  item(Int16).m_Disp->Write(rt::Variant(int16_t{33}));
  complete({handle(Int16)}, {opc::result::OPC_E_BADRIGHTS});
  EXPECT_EQ(cell(Int16, GridColResult), Global::GetOPCErrorText(server(), opc::result::OPC_E_BADRIGHTS));
  EXPECT_EQ(cell(Int16, GridColErrorText), QStringLiteral("Not writable here."));
  EXPECT_FALSE(form().MyAsyncRefresh.Enabled());
  loop->drain();
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("33"));
}

TEST_F(WriteCompletionTest, ARefusedRefreshIsToldInTheStatusBarOrInAMessage) {
  // An inactive group cannot be refreshed.
  form().ReturnMyOPCGroup()->setIsActive(false);
  complete({handle(Int16)}, {0});
  loop->advance(20);
  EXPECT_EQ(panel(1), text(1327));

  ServerAsyncEventBlockade = true;
  const QString before = cell(UInt16, GridColValue);
  headless().expectMsgBox(text(1382)).contains();
  complete({handle(UInt16)}, {0});
  EXPECT_EQ(headless().report(), QString());
  loop->drain();
  EXPECT_EQ(cell(UInt16, GridColValue), before);
}

TEST_F(WriteCompletionTest, AnItemWithoutARowUpdatesItsRecordOnlyAndAnUnknownHandleNothing) {
  addItems(QStringLiteral("W"), {QStringLiteral("UInt8")});
  CItem& late = *group(QStringLiteral("W"))->m_Items.Last();
  ASSERT_EQ(late.m_Index, 0);
  late.m_Quality.clear();
  QStringList headers;
  for (int c = 1; c <= 12; ++c) headers << grid().GridHeaderText(c);

  complete({late.m_ClientHdl, 999999}, {0, 0});
  EXPECT_EQ(late.m_Quality, Global::QualityToString(late.m_Disp->Quality() & 0xFFFF));
  EXPECT_FALSE(late.m_Quality.isEmpty());
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(grid().GridHeaderText(c), headers[c - 1]);
}

TEST_F(WriteCompletionTest, WithoutAGroupTheTimerDoesNothing) {
  CurrentGroup.reset();
  complete({handle(Int16)}, {0});
  EXPECT_FALSE(form().MyAsyncRefresh.Enabled());
  form().ServerDisconnect();
  Form1Probe::asyncRefreshTimer(form());
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace gridtest
