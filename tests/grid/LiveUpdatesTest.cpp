// The group's events in the grid: live values from the data change, the cells each event writes
// and when, the read completion's transaction-id and time-stamp filters, rows that are no item
// rows, per-item failures, and the cancel completion's message.
#include "GridFixture.h"

#include "core/Global.h"

namespace gridtest {
namespace {

using namespace grid;
using opc::Array;
using rt::Variant;

constexpr int32_t Good = 192;
constexpr double Stamp = 45292.5;  // 2024-01-01 12:00

class LiveUpdatesTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start();
  }
  // A group "G1" with the items, shown in the grid. Inactive, it receives no data changes, so the
  // events the test sends are the only ones.
  void showItems(const QStringList& ids, bool active = false) {
    connectWithGroup(QStringLiteral("G1"), active);
    addItems(QStringLiteral("G1"), ids);
    showGroup(QStringLiteral("G1"));
  }
  CItem& item(int position) { return *group(QStringLiteral("G1"))->m_Items.Item(position); }
  int32_t handle(int position) { return item(position).m_ClientHdl; }
  void dataChange(const Array<int32_t>& handles, const Array<Variant>& values, const Array<int32_t>& qualities,
                  const Array<double>& stamps) {
    Form1Probe::dataChange(form(), handles, values, qualities, stamps);
  }
  void readComplete(int32_t transactionId, const Array<int32_t>& handles, const Array<Variant>& values,
                    const Array<int32_t>& qualities, const Array<double>& stamps, const Array<int32_t>& errors) {
    Form1Probe::readComplete(form(), transactionId, handles, values, qualities, stamps, errors);
  }
  int32_t transactionId() { return group(QStringLiteral("G1"))->SrvHdl(); }
  void setRow(int row, const QString& text) {
    for (int c = 1; c <= 12; ++c) form().DadOdeGrid.setGridCellText(row, c, text);
  }
};

TEST_F(LiveUpdatesTest, ValuesAndTimeStampsFollowTheServerAtTheUpdateRate) {
  showItems({QStringLiteral("Ramp"), QStringLiteral("Fixed")}, /*active=*/true);
  loop->advance(1000);
  const QString value = cell(1, GridColValue);
  const QString stamp = cell(1, GridColTimeStamp);
  bool numeric = false;
  const int before = value.toInt(&numeric);
  ASSERT_TRUE(numeric) << value.toStdString();

  loop->advance(2000);
  EXPECT_GT(cell(1, GridColValue).toInt(), before);
  EXPECT_NE(cell(1, GridColTimeStamp), stamp);
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("7"));
  EXPECT_EQ(panel(3), QStringLiteral("2"));
}

TEST_F(LiveUpdatesTest, DataChangeWritesTheRowButNotTheResultAndServerHandleColumns) {
  showItems({QStringLiteral("Fixed")});
  setRow(1, QStringLiteral("x"));
  form().DadOdeStatusBar.Panels().Item(3)->setText(QStringLiteral("x"));
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});

  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
  EXPECT_EQ(cell(1, GridColFormat), text(91));
  EXPECT_EQ(cell(1, GridColDataType), QStringLiteral("int16"));
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("R"));
  EXPECT_EQ(cell(1, GridColQuality), text(1434));
  EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(Stamp));
  EXPECT_EQ(cell(1, GridColGroupName), QStringLiteral("G1"));
  EXPECT_EQ(cell(1, GridColClientHandle), QString::number(handle(1)));
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColResult), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColServerHandle), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColErrorText), QStringLiteral("x"));
  EXPECT_EQ(panel(3), QStringLiteral("1"));
  EXPECT_EQ(item(1).m_dblTimeStamp, Stamp);
  EXPECT_EQ(item(1).m_Quality, text(1434));
}

TEST_F(LiveUpdatesTest, AccessRightsComeFromTheRecordInTheDataChangeAndFromTheItemInTheReadCompletion) {
  showItems({QStringLiteral("Fixed")});
  item(1).m_AccessRights = QStringLiteral("RW");
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("RW"));

  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp + 1}, {0});
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("R"));
}

TEST_F(LiveUpdatesTest, AnEmptyValueOfQualityZeroKeepsTheValueInTheDataChangeOnly) {
  showItems({QStringLiteral("Fixed")});
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  dataChange({handle(1)}, {Variant()}, {0}, {Stamp + 1});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
  EXPECT_EQ(cell(1, GridColQuality), text(1440));
  EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(Stamp + 1));

  // An Empty value of another quality is shown as it is.
  dataChange({handle(1)}, {Variant()}, {Good}, {Stamp + 2});
  EXPECT_EQ(cell(1, GridColValue), QString());

  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp + 3});
  readComplete(transactionId(), {handle(1)}, {Variant()}, {0}, {Stamp + 4}, {0});
  EXPECT_EQ(cell(1, GridColValue), QString());
}

TEST_F(LiveUpdatesTest, AnInactiveItemsQualityCarriesTheMarkerUntilItIsActiveAgain) {
  showItems({QStringLiteral("Fixed")});
  item(1).m_MemoryStatus = false;
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  EXPECT_EQ(cell(1, GridColQuality), text(1384) + QStringLiteral(" ") + text(1434));
  EXPECT_EQ(item(1).m_Quality, text(1384) + QStringLiteral(" ") + text(1434));

  item(1).m_MemoryStatus = true;
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{7})}, {Good | 0x10000}, {Stamp + 1}, {0});
  EXPECT_EQ(cell(1, GridColQuality), text(1434));  // the low 16 bits only
}

TEST_F(LiveUpdatesTest, AnUnknownHandleOrAFailingItemAbandonsOnlyThatItem) {
  showItems({QStringLiteral("Byte"), QStringLiteral("Fixed")});
  item(1).m_FormatType = Global::FormatHex;
  dataChange({999999, handle(1), handle(2)}, {Variant(1), Variant(QStringLiteral("abc")), Variant(int16_t{8})},
             {Good, Good, Good}, {Stamp, Stamp, Stamp});

  // "abc" is no byte: the value shown stays, the cells written before it are.
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("200"));
  EXPECT_EQ(cell(1, GridColFormat), text(92));
  EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(Stamp));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("8"));
}

TEST_F(LiveUpdatesTest, AnItemWithoutARowWritesNoCellAndAnItemBelowTheRowsNoValue) {
  showItems({QStringLiteral("Fixed"), QStringLiteral("Text")});
  // Added after the fill: no row yet.
  addItems(QStringLiteral("G1"), {QStringLiteral("Byte")});
  ASSERT_EQ(item(3).m_Index, 0);
  QStringList headers;
  for (int c = 1; c <= 12; ++c) headers << form().DadOdeGrid.GridHeaderText(c);
  QStringList firstRow;
  for (int c = 1; c <= 12; ++c) firstRow << cell(1, c);

  dataChange({handle(3)}, {Variant(uint8_t{200})}, {Good}, {Stamp});
  readComplete(transactionId(), {handle(3)}, {Variant(uint8_t{201})}, {Good}, {Stamp + 1}, {0});
  for (int c = 1; c <= 12; ++c) {
    EXPECT_EQ(form().DadOdeGrid.GridHeaderText(c), headers.at(c - 1)) << c;
    EXPECT_EQ(cell(1, c), firstRow.at(c - 1)) << c;
  }
  EXPECT_EQ(item(3).m_dblTimeStamp, Stamp + 1);
  EXPECT_EQ(item(3).m_Quality, text(1434));

  // A row beyond the item rows gets its other cells, not its value.
  item(2).m_Index = 7;
  dataChange({handle(2)}, {Variant(QStringLiteral("far"))}, {Good}, {Stamp});
  EXPECT_EQ(cell(7, GridColValue), QString());
  EXPECT_EQ(cell(7, GridColTimeStamp), Global::FormatTimeStamp(Stamp));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("hello"));
}

TEST_F(LiveUpdatesTest, EachArrayItemShowsItsOwnElements) {
  showItems({QStringLiteral("Triple"), QStringLiteral("Triple")});
  Variant first(rt::SafeArray::vector(rt::VT_I2, 1, {Variant(int16_t{4}), Variant(int16_t{5})}));
  Variant second(rt::SafeArray::vector(rt::VT_I2, 1, {Variant(int16_t{6})}));
  dataChange({handle(1), handle(2)}, {first, second}, {Good, Good}, {Stamp, Stamp});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("45") + text(1372));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("6") + text(1372));
}

TEST_F(LiveUpdatesTest, AReadCompletionOfAnotherTransactionChangesNothing) {
  showItems({QStringLiteral("Fixed")});
  setRow(1, QStringLiteral("x"));
  form().DadOdeStatusBar.Panels().Item(3)->setText(QStringLiteral("x"));
  readComplete(transactionId() + 1, {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp + 100}, {0});
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(cell(1, c), QStringLiteral("x")) << c;
  EXPECT_EQ(panel(3), QStringLiteral("x"));
}

TEST_F(LiveUpdatesTest, AnOlderReadResultWritesOnlyTheErrorText) {
  showItems({QStringLiteral("Fixed")});
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  setRow(1, QStringLiteral("x"));
  const QString successText = form().ReturnMyOPCServer()->GetErrorString(0);

  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp - 1}, {0});
  EXPECT_EQ(cell(1, GridColErrorText), successText);
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(cell(1, c), QStringLiteral("x")) << c;
  EXPECT_EQ(panel(3), QStringLiteral("1"));

  // An equal time stamp passes.
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp}, {0});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("9"));
  EXPECT_EQ(cell(1, GridColServerHandle), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColResult), QStringLiteral("x"));
}

TEST_F(LiveUpdatesTest, TheCancelCompletionOnlyNamesItself) {
  showItems({QStringLiteral("Fixed")});
  std::shared_ptr<opc::OPCGroup> g = group(QStringLiteral("G1"))->Disp();
  Array<int32_t> handles{item(1).m_SrvHdl};
  Array<int32_t> errors;
  int32_t cancelId = 0;
  g->AsyncRead(1, handles, errors, transactionId(), cancelId);
  g->AsyncCancel(cancelId);
  headless().expectMsgBox(QStringLiteral("MyOPCGroup_AsyncCancelComplete")).style(ui::vbOKOnly).answer(ui::vbOK);
  loop->drain();
}

TEST_F(LiveUpdatesTest, OnlyTheGroupShownDeliversEvents) {
  connectWithGroup(QStringLiteral("G1"));
  addItems(QStringLiteral("G1"), {QStringLiteral("Ramp")});
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G2"));
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });
  addItems(QStringLiteral("G2"), {QStringLiteral("Fixed")});
  showGroup(QStringLiteral("G1"));
  loop->advance(1000);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Ramp"));

  showGroup(QStringLiteral("G2"));
  EXPECT_EQ(Form1Probe::eventGroup(form()), group(QStringLiteral("G2"))->Disp());
  EXPECT_TRUE(group(QStringLiteral("G2"))->Disp()->DataChange);
  EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->DataChange);
  EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->AsyncReadComplete);
  loop->advance(2000);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Fixed"));
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
}

}  // namespace
}  // namespace gridtest
