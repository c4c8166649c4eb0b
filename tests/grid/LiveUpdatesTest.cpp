// The group's events in the grid: live values from the data change, the cells each event writes
// and when, the read completion's transaction-id and time-stamp filters, rows that are no item
// rows, per-item failures, and the cancel completion's message.
#include "GridFixture.h"

#include "core/Global.h"

#include <limits>

namespace gridtest {
namespace {

using namespace grid;
using opc::Array;
using rt::Variant;

// Quality sent with ordinary values; the grid shows text(1434) for it, while quality 0 shows
// text(1440).
constexpr int32_t Good = 192;
// A time stamp in the double form Global::FormatTimeStamp takes; tests add or subtract whole units
// from it to make newer and older events.
constexpr double Stamp = 45292.5;  // 2024-01-01 12:00

// Each test connects, adds its own items and drives the form's group events directly through
// Form1Probe, without waiting for the server.
class LiveUpdatesTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start();
  }
  // A group "G1" with the items, shown in the grid. Inactive, it receives no data changes, so the
  // events the test sends are the only ones.
  void showItems(const QStringList& ids, bool active = false) {
    // showGroup comes after addItems so that each listed item gets a row, item n in row n; items
    // added afterwards get none.
    connectWithGroup(QStringLiteral("G1"), active);
    addItems(QStringLiteral("G1"), ids);
    showGroup(QStringLiteral("G1"));
  }
  CItem& item(int position) { return *group(QStringLiteral("G1"))->m_Items.Item(position); }
  // The client handle, which is what the events carry to name an item.
  int32_t handle(int position) { return item(position).m_ClientHdl; }
  // Calls the form's data-change handler synchronously with parallel arrays, one entry per item,
  // so the cells are written when it returns.
  void dataChange(const Array<int32_t>& handles, const Array<Variant>& values, const Array<int32_t>& qualities,
                  const Array<double>& stamps) {
    Form1Probe::dataChange(form(), handles, values, qualities, stamps);
  }
  // The same for the read completion, which also carries a transaction id and a result code per
  // item; only the id from transactionId() is accepted.
  void readComplete(int32_t transactionId, const Array<int32_t>& handles, const Array<Variant>& values,
                    const Array<int32_t>& qualities, const Array<double>& stamps, const Array<int32_t>& errors) {
    Form1Probe::readComplete(form(), transactionId, handles, values, qualities, stamps, errors);
  }
  // The group's server handle serves as the read transaction id.
  int32_t transactionId() { return group(QStringLiteral("G1"))->SrvHdl(); }
  // Puts one marker text in all twelve columns of a row.
  void setRow(int row, const QString& text) {
    for (int c = 1; c <= 12; ++c) form().DadOdeGrid.setGridCellText(row, c, text);
  }
};

// With an active group, real updates arrive: after advancing the loop by 1000 the Ramp item shows
// a number, after 2000 more a larger one with a new stamp, while Fixed stays 7.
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
  // Panel 3 is marked so the test sees the handler write it.
  form().DadOdeStatusBar.Panels().Item(3)->setText(QStringLiteral("x"));
  // A data change writes eight cells of the row plus the record's stamp and quality text; Item ID,
  // Result, Server Handle and Error Text keep the marker, and panel 3 shows 1 for this one-item
  // event.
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
  // The record says RW while the OPC item of Fixed reports R, so each event shows which source it
  // reads.
  item(1).m_AccessRights = QStringLiteral("RW");
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("RW"));

  // Stamp + 1 is newer than the record's, so the completion passes the time-stamp filter.
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp + 1}, {0});
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("R"));
}

TEST_F(LiveUpdatesTest, AnEmptyValueOfQualityZeroKeepsTheValueInTheDataChangeOnly) {
  showItems({QStringLiteral("Fixed")});
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  // An Empty value with quality 0 leaves 7 in the value cell, but quality and stamp are still
  // written.
  dataChange({handle(1)}, {Variant()}, {0}, {Stamp + 1});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
  EXPECT_EQ(cell(1, GridColQuality), text(1440));
  EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(Stamp + 1));

  // An Empty value of another quality is shown as it is.
  dataChange({handle(1)}, {Variant()}, {Good}, {Stamp + 2});
  EXPECT_EQ(cell(1, GridColValue), QString());

  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp + 3});
  // In the read completion the same Empty value of quality 0 clears the cell.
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
  // The bit above the low 16 does not change the text, and with the item active again the marker
  // is gone.
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{7})}, {Good | 0x10000}, {Stamp + 1}, {0});
  EXPECT_EQ(cell(1, GridColQuality), text(1434));  // the low 16 bits only
}

TEST_F(LiveUpdatesTest, AnUnknownHandleOrAFailingItemAbandonsOnlyThatItem) {
  showItems({QStringLiteral("Byte"), QStringLiteral("Fixed")});
  item(1).m_FormatType = Global::FormatHex;
  // The first handle matches no item and is skipped; "abc" cannot be shown in hexadecimal, which
  // stops item 1 alone, and item 2 is still written.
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
  // Index 0 marks an item without a row.
  ASSERT_EQ(item(3).m_Index, 0);
  QStringList headers;
  for (int c = 1; c <= 12; ++c) headers << form().DadOdeGrid.GridHeaderText(c);
  QStringList firstRow;
  for (int c = 1; c <= 12; ++c) firstRow << cell(1, c);

  // Neither event changes a header or row 1, yet the read completion still stores its stamp and
  // quality in the record.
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
  // Two records for the same item ID, each sent an array of its own length.
  Variant first(rt::SafeArray::vector(rt::VT_I2, 1, {Variant(int16_t{4}), Variant(int16_t{5})}));
  Variant second(rt::SafeArray::vector(rt::VT_I2, 1, {Variant(int16_t{6})}));
  dataChange({handle(1), handle(2)}, {first, second}, {Good, Good}, {Stamp, Stamp});
  // Elements are joined without separator and followed by text(1372); each row shows only its own
  // array.
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("45") + text(1372));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("6") + text(1372));
}

// The texts every reader of the grid gets (GridCellText, and the model a view paints from) are
// the ones the formatting helpers give for the same value, display format, quality and time
// stamp, whether the grid makes them at once or when they are first read.
TEST_F(LiveUpdatesTest, ReadersGetTheTextsOfTheFormattingHelpers) {
  // One value to send, with the record's types, the quality, the stamp and the active state to
  // send it with.
  struct Case {
    const char* what;
    Variant value;
    int32_t canonType;
    int32_t formatType;  // 0: the canonical type (as received)
    int32_t quality;
    double stamp;
    bool active;
  };
  // A negative decimal with 123456789 as its low part and scale 4.
  rt::Decimal decimal;
  decimal.lo = 123456789;
  decimal.scale = 4;
  decimal.negative = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"double", Variant(1.5), rt::VT_R8, 0, Good, Stamp, true},
      {"double with exponent", Variant(1.25e20), rt::VT_R8, 0, Good, Stamp + 0.001, true},
      {"small negative double", Variant(-0.000012345), rt::VT_R8, 0, 0x40, Stamp, true},
      {"double of 15 digits", Variant(0.1 + 0.2), rt::VT_R8, 0, Good, Stamp, true},
      {"not a number", Variant(nan), rt::VT_R8, 0, Good, Stamp, true},
      {"single", Variant(3.25f), rt::VT_R4, 0, Good, Stamp, false},
      {"int16", Variant(int16_t{-7}), rt::VT_I2, 0, 0, Stamp, true},
      {"int32", Variant(int32_t{2147483647}), rt::VT_I4, 0, Good, 0, true},
      {"uint8", Variant(uint8_t{200}), rt::VT_UI1, 0, Good, Stamp, true},
      {"int64", Variant(int64_t{-9007199254740993}), rt::VT_I8, 0, Good, Stamp, true},
      {"uint64", Variant(uint64_t{18446744073709551615u}), rt::VT_UI8, 0, Good, Stamp, true},
      {"Boolean", Variant(true), rt::VT_BOOL, 0, Good, Stamp, true},
      {"currency", Variant(rt::Currency{123456}), rt::VT_CY, 0, Good, Stamp, true},
      {"decimal", Variant(decimal), rt::VT_DECIMAL, 0, Good, Stamp, true},
      {"error", Variant::fromError(-2147352572), rt::VT_ERROR, 0, Good, Stamp, true},
      {"text", Variant(QStringLiteral("hello")), rt::VT_BSTR, 0, Good, Stamp, true},
      {"text of 255", Variant(QString(255, QLatin1Char('a'))), rt::VT_BSTR, 0, Good, Stamp, true},
      {"text of 256 is cut", Variant(QString(256, QLatin1Char('b'))), rt::VT_BSTR, 0, Good, Stamp, true},
      {"text with line breaks", Variant(QStringLiteral("a\r\nb")), rt::VT_BSTR, 0, Good, Stamp, true},
      {"date", Variant::fromDate(Stamp), rt::VT_DATE, 0, Good, Stamp, true},
      {"Empty", Variant(), rt::VT_I2, 0, Good, Stamp, true},
      {"text of an array item", Variant(QStringLiteral("1\r\n2")), rt::VT_ARRAY | rt::VT_I2, 0, Good, Stamp, true},
      {"array", Variant(rt::SafeArray::vector(rt::VT_I2, 1, {Variant(int16_t{4}), Variant(int16_t{5})})),
       rt::VT_ARRAY | rt::VT_I2, 0, Good, Stamp, true},
      {"int32 in hexadecimal", Variant(int32_t{255}), rt::VT_I4, Global::FormatHex, Good, Stamp, true},
      {"int16 in binary", Variant(int16_t{-2}), rt::VT_I2, Global::FormatBinary, Good, Stamp, true},
      {"text that is no number, in hexadecimal", Variant(QStringLiteral("abc")), rt::VT_I4, Global::FormatHex, Good,
       Stamp, true},
      {"double in the item's other type", Variant(2.5), rt::VT_I4, 0, Good, Stamp, true},
  };
  showItems({QStringLiteral("Fixed")});
  // Builds the expected texts independently of the grid from the same value, format, quality and
  // active state.
  const ItemTexts helpers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a shown value of its own, so that a value the display format refuses
    // visibly leaves that one.
    item(1).m_CanonType = rt::VT_I2;
    item(1).m_FormatType = rt::VT_I2;
    dataChange({handle(1)}, {Variant(int16_t{99})}, {Good}, {Stamp - 1});
    ASSERT_EQ(cell(1, GridColValue), QStringLiteral("99"));
    // An update that nobody reads before the next one.
    dataChange({handle(1)}, {Variant(int16_t{98})}, {Good}, {Stamp + 7});

    item(1).m_CanonType = c.canonType;
    // A format of 0 in the table means the value is shown in its canonical type.
    item(1).m_FormatType = c.formatType == 0 ? c.canonType : c.formatType;
    item(1).m_MemoryStatus = c.active;
    QString expected = QStringLiteral("98");
    try {
      // valueCell turns the helper's text into the cell text for the display format and canonical
      // type, throwing RuntimeError when the format refuses the value.
      expected = valueCell(helpers.valueText(c.value), item(1).m_FormatType, c.canonType);
    } catch (const rt::RuntimeError&) {
      // The display format refuses the value: the one shown stays.
    }
    dataChange({handle(1)}, {c.value}, {c.quality}, {c.stamp});
    // The model is read as a view would read it, besides GridCellText, so both readers are
    // compared.
    const ui::GridModel& model = form().DadOdeGrid.model();
    EXPECT_EQ(model.text(1, GridColValue), expected);
    EXPECT_EQ(cell(1, GridColValue), expected);
    EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(c.stamp));
    EXPECT_EQ(model.text(1, GridColQuality), helpers.qualityText(c.quality, c.active));
    EXPECT_EQ(cell(1, GridColClientHandle), QString::number(handle(1)));
    EXPECT_EQ(cell(1, GridColGroupName), QStringLiteral("G1"));
    // Restores the active state so the next case's first updates carry no inactive marker.
    item(1).m_MemoryStatus = true;
  }
}

// A value or time stamp the grid has not made into text yet gives way to a text written over it,
// and the next update shows again.
TEST_F(LiveUpdatesTest, ATextWrittenOverALiveCellStaysUntilTheNextUpdate) {
  showItems({QStringLiteral("Setpoint")});
  dataChange({handle(1)}, {Variant(2.5)}, {Good}, {Stamp});
  form().DadOdeGrid.setGridCellText(1, GridColValue, QStringLiteral("written"));
  form().DadOdeGrid.setGridCellText(1, GridColTimeStamp, QStringLiteral("written"));
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("written"));
  EXPECT_EQ(cell(1, GridColTimeStamp), QStringLiteral("written"));

  // The same value and stamp again are shown again.
  dataChange({handle(1)}, {Variant(2.5)}, {Good}, {Stamp});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("2.5"));
  EXPECT_EQ(cell(1, GridColTimeStamp), Global::FormatTimeStamp(Stamp));

  // Cleared with the grid's own command, the cells stay empty until the next update.
  form().DadOdeGrid.GridSetSelection(1, -1, 1, -1);
  form().DadOdeGrid.GridClearRange(ui::F1ClearValues);
  EXPECT_EQ(cell(1, GridColValue), QString());
  dataChange({handle(1)}, {Variant(2.5)}, {Good}, {Stamp});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("2.5"));
  // The update after the clear writes the client handle cell as well as the value.
  EXPECT_EQ(cell(1, GridColClientHandle), QString::number(handle(1)));
}

// The attribute cells are written again only when what they show changes, or when someone else
// wrote them, or when the language of their texts changed.
TEST_F(LiveUpdatesTest, AttributeCellsWrittenOverOrInAnotherLanguageAreWrittenAgain) {
  showItems({QStringLiteral("Fixed")});
  // Hexadecimal format, so the format cell is expected to show text(92).
  item(1).m_FormatType = Global::FormatHex;
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  const int columns[] = {GridColFormat, GridColDataType, GridColAccessRights, GridColQuality};
  const QString shown[] = {text(92), QStringLiteral("int16"), QStringLiteral("R"), text(1434)};
  for (size_t i = 0; i < std::size(columns); ++i) {
    // Each attribute cell is overwritten in turn, and an update with unchanged value, quality and
    // rights must restore exactly that cell.
    form().DadOdeGrid.setGridCellText(1, columns[i], QStringLiteral("written"));
    dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
    EXPECT_EQ(cell(1, columns[i]), shown[i]) << columns[i];
  }

  // Another quality, active state or access right.
  dataChange({handle(1)}, {Variant(int16_t{7})}, {0}, {Stamp});
  EXPECT_EQ(cell(1, GridColQuality), text(1440));
  // Inactive state and a new access right both differ from what the cells show, so both are
  // rewritten.
  item(1).m_MemoryStatus = false;
  item(1).m_AccessRights = QStringLiteral("RW");
  dataChange({handle(1)}, {Variant(int16_t{7})}, {0}, {Stamp});
  EXPECT_EQ(cell(1, GridColQuality), text(1384) + QStringLiteral(" ") + text(1440));
  EXPECT_EQ(cell(1, GridColAccessRights), QStringLiteral("RW"));

  // The update runs in German; the expected texts are read before switching back, and the language
  // is restored before any assertion can end the test, so later tests run in English.
  lang::LanguageResources::setLanguage(lang::Language::German);
  dataChange({handle(1)}, {Variant(int16_t{7})}, {0}, {Stamp});
  const QString hexadecimal = text(92), quality = text(1384) + QStringLiteral(" ") + text(1440);
  lang::LanguageResources::setLanguage(lang::Language::English);
  EXPECT_EQ(cell(1, GridColFormat), hexadecimal);
  // Confirms that the format text really changed language.
  EXPECT_EQ(hexadecimal, QStringLiteral("Hexadezimal"));
  EXPECT_EQ(cell(1, GridColQuality), quality);
}

TEST_F(LiveUpdatesTest, AReadCompletionOfAnotherTransactionChangesNothing) {
  showItems({QStringLiteral("Fixed")});
  setRow(1, QStringLiteral("x"));
  form().DadOdeStatusBar.Panels().Item(3)->setText(QStringLiteral("x"));
  // An id one off from the group's server handle: the completion is ignored, and row and panel
  // keep their markers.
  readComplete(transactionId() + 1, {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp + 100}, {0});
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(cell(1, c), QStringLiteral("x")) << c;
  EXPECT_EQ(panel(3), QStringLiteral("x"));
}

TEST_F(LiveUpdatesTest, AnOlderReadResultWritesOnlyTheErrorText) {
  showItems({QStringLiteral("Fixed")});
  dataChange({handle(1)}, {Variant(int16_t{7})}, {Good}, {Stamp});
  setRow(1, QStringLiteral("x"));
  const QString successText = form().ReturnMyOPCServer()->GetErrorString(0);

  // A stamp older than the record's: only the error text is written, with the server's text for
  // code 0, and panel 3 keeps the 1 the data change left.
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp - 1}, {0});
  EXPECT_EQ(cell(1, GridColErrorText), successText);
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(cell(1, c), QStringLiteral("x")) << c;
  EXPECT_EQ(panel(3), QStringLiteral("1"));

  // An equal time stamp passes.
  readComplete(transactionId(), {handle(1)}, {Variant(int16_t{9})}, {Good}, {Stamp}, {0});
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("9"));
  // An accepted completion still leaves the server handle and result cells unwritten.
  EXPECT_EQ(cell(1, GridColServerHandle), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColResult), QStringLiteral("x"));
}

TEST_F(LiveUpdatesTest, TheCancelCompletionOnlyNamesItself) {
  showItems({QStringLiteral("Fixed")});
  // Reads directly on the group so that there is a transaction to cancel.
  std::shared_ptr<opc::OPCGroup> g = group(QStringLiteral("G1"))->Disp();
  Array<int32_t> handles{item(1).m_SrvHdl};
  Array<int32_t> errors;
  int32_t cancelId = 0;
  // Reads one item; AsyncRead fills cancelId, which AsyncCancel then takes.
  g->AsyncRead(1, handles, errors, transactionId(), cancelId);
  g->AsyncCancel(cancelId);
  // The cancel completion shows only its handler's name in an OK-only box, answered OK, once drain
  // delivers it.
  headless().expectMsgBox(QStringLiteral("MyOPCGroup_AsyncCancelComplete")).style(ui::vbOKOnly).answer(ui::vbOK);
  loop->drain();
}

TEST_F(LiveUpdatesTest, OnlyTheGroupShownDeliversEvents) {
  connectWithGroup(QStringLiteral("G1"));
  addItems(QStringLiteral("G1"), {QStringLiteral("Ramp")});
  // Creates the second group G2 through the new-group dialog.
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G2"));
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });
  addItems(QStringLiteral("G2"), {QStringLiteral("Fixed")});
  showGroup(QStringLiteral("G1"));
  loop->advance(1000);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Ramp"));

  // Showing G2 moves the event subscription: the form's event group becomes G2, and G1 loses its
  // data-change and read-completion handlers.
  showGroup(QStringLiteral("G2"));
  EXPECT_EQ(Form1Probe::eventGroup(form()), group(QStringLiteral("G2"))->Disp());
  EXPECT_TRUE(group(QStringLiteral("G2"))->Disp()->DataChange);
  EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->DataChange);
  EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->AsyncReadComplete);
  // After advancing, the grid shows G2's item and its value.
  loop->advance(2000);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Fixed"));
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
}

}  // namespace
}  // namespace gridtest
