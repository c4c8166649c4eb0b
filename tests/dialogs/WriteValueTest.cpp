// The write dialog and its write: what it shows, the notation switch and the validation, writing
// once, repeatedly, synchronously and asynchronously with per-item results, the conversion of
// each row, and the faults mended on the way (the "empty" keyword, a failed write call, a
// selection reaching the spare row, the notations read in each row's own type, a row showing the
// written text rather than the value its item holds, or that value rather than what a read of an
// item requested in another type gives, Booleans written as "nan" or "inf").
#include "dialogs/GenerateValue.h"
#include "dialogs/WriteValue.h"
#include "tests/grid/WritingFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace gridtest {
namespace {

using namespace grid;

class WriteValueTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    showWritingGroup();
  }
  WriteValue& dialog() { return *forms::WriteValue.peek(); }
  // Opens the write dialog from Item > Write value for the current selection; `act` runs while it
  // is open and must close it.
  void openDialog(const std::function<void()>& act) {
    headless().expectForm(QStringLiteral("WriteValue")).act([act](ui::Form&) { act(); });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }
  void setText(const QString& value) { driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), value); }
  QString boxText() { return dialog().WriteVal.Text(); }
  void notation(int index) { driver.option(QStringLiteral("WriteValue.Format(%1)").arg(index)); }
  void writeOnce() { driver.click(QStringLiteral("WriteValue.WriteOnce")); }
  void writeAgain() { driver.click(QStringLiteral("WriteValue.WriteMultible")); }
  void cancel() { driver.click(QStringLiteral("WriteValue.Cancel")); }
  // Writes `value` in notation `index` to the selected rows and closes the dialog; `during` runs
  // just before the write (to expect its messages).
  void write(const QString& value, int index = 0, const std::function<void()>& during = {}) {
    openDialog([&] {
      if (index != 0) notation(index);  // converts the value shown
      setText(value);
      if (during) during();
      writeOnce();
    });
  }
  // Selects the rows, each as a range of its own.
  void select(std::initializer_list<int> rows) {
    bool first = true;
    for (int r : rows) {
      if (first)
        click(r);
      else
        ctrlClick(r);
      first = false;
    }
  }
  QString resultText(int32_t code) { return Global::GetOPCErrorText(form().ReturnMyOPCServer(), code); }
  QString serverText(int32_t code) { return form().ReturnMyOPCServer()->GetErrorString(code); }
};

TEST_F(WriteValueTest, TheDialogShowsTheFirstSelectedItemsValueAndOffersNotationsByItsType) {
  const struct {
    int row;
    QString text;
    bool notations;
  } cases[] = {
      {UInt16, QStringLiteral("255"), true},
      {IntVar, QStringLiteral("5"), true},
      {Bool, QStringLiteral("False"), false},
      {Float, QStringLiteral("1.5"), false},
      {Triple, QStringLiteral("1\r\n2\r\n3\r\n\r\n") + text(1372), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    click(c.row);
    openDialog([&] {
      EXPECT_EQ(boxText(), c.text);
      EXPECT_EQ(dialog().WriteVal.SelLength(), c.text.size());
      EXPECT_TRUE(dialog().Format[0].Value());
      EXPECT_EQ(dialog().Format[1].Enabled(), c.notations);
      EXPECT_EQ(dialog().Format[2].Enabled(), c.notations);
      EXPECT_TRUE(dialog().WriteSyncAsync[0].Value());
      EXPECT_FALSE(dialog().ServerAsyncEventBlockadeCheckbox.Enabled());
      cancel();
    });
  }
  EXPECT_EQ(serverValue(UInt16).toString(), QStringLiteral("255"));
}

TEST_F(WriteValueTest, TheNotationSwitchConvertsWithTheItemsTypeAndAFailureGoesBack) {
  constexpr int Type = -1;  // the user types the text
  struct Step {
    int option;        // the option the user selects, or Type
    QString text;      // the text typed, or the box's text afterwards
    int selected = 0;  // the option selected afterwards
  };
  const struct {
    int row;
    std::vector<Step> steps;
  } cases[] = {
      {UInt16,
       {{1, QStringLiteral("W#16#00FF"), 1},
        {0, QStringLiteral("255"), 0},
        {2, QStringLiteral("W#2#0000.0000.1111.1111"), 2},
        {1, QStringLiteral("W#16#00FF"), 1},
        {2, QStringLiteral("W#2#0000.0000.1111.1111"), 2},
        {0, QStringLiteral("255"), 0}}},
      {Int16, {{1, QStringLiteral("W#16#FFFF"), 1}, {0, QStringLiteral("-1"), 0}}},
      {Int16,
       {{Type, QStringLiteral("-32768")},
        {2, QStringLiteral("W#2#1000.0000.0000.0000"), 2},
        {0, QStringLiteral("-32768"), 0}}},
      {UInt8, {{2, QStringLiteral("B#2#1100.1000"), 2}}},
      {UInt32,
       {{Type, QStringLiteral("4294967295")},
        {1, QStringLiteral("DW#16#FFFFFFFF"), 1},
        {0, QStringLiteral("4294967295"), 0}}},
      // Not a number, or out of the type's range: the last accepted text and option come back.
      {Int16, {{Type, QStringLiteral("abc")}, {2, QStringLiteral("-1"), 0}}},
      {Int16, {{Type, QStringLiteral("70000")}, {1, QStringLiteral("-1"), 0}}},
      {UInt16,
       {{1, QStringLiteral("W#16#00FF"), 1}, {Type, QStringLiteral("W#16#XYZ")}, {2, QStringLiteral("W#16#00FF"), 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    click(c.row);
    openDialog([&] {
      for (const Step& s : c.steps) {
        SCOPED_TRACE(s.text.toStdString());
        if (s.option == Type) {
          setText(s.text);
          continue;
        }
        notation(s.option);
        EXPECT_EQ(boxText(), s.text);
        EXPECT_TRUE(dialog().Format[s.selected].Value());
      }
      cancel();
    });
  }
}

TEST_F(WriteValueTest, ATextThatDoesNotFitIsToldWithAnExampleAndNothingIsWritten) {
  const struct {
    int row;
    int option;
    QString text;
    QString message;
  } cases[] = {
      {Int16, 0, QStringLiteral("70000"), message(1817)},
      {Int16, 1, QStringLiteral("W#16#XYZ"), message(1818) + QStringLiteral("W#16#0000")},
      {UInt8, 2, QStringLiteral("B#2#1111"), message(1818) + QStringLiteral("B#2#0000.0000")},
      {UInt32, 1, QStringLiteral("DW#16#"), message(1818) + QStringLiteral("DW#16#00000000")},
      {UInt16, 2, QStringLiteral("W#2#0000.0000.1111.11x1"), message(1818) + QStringLiteral("W#2#0000.0000.0000.0000")},
      {Bool, 0, QStringLiteral("maybe"), message(1817)},
      // An array's text must be in braces: its shown text is not.
      {Triple, 0, QStringLiteral("1\r\n2\r\n3\r\n\r\n") + text(1372), message(1817)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    click(c.row);
    const QString before = serverValueText(c.row);
    openDialog([&] {
      if (c.option != 0) notation(c.option);  // converts the value shown
      setText(c.text);
      headless().expectMsgBox(c.message).style(ui::vbOKOnly | ui::vbExclamation).title(message(1816));
      writeOnce();
      EXPECT_TRUE(forms::WriteValue.isLoaded());
      cancel();
    });
    EXPECT_EQ(serverValueText(c.row), before);
  }
}

// After a write that the server took, a row shows what its item holds: the written text as the
// conversion to the item's own type gives it, as the server keeps it. The item held that value
// before already, so no data change follows that would show it.
TEST_F(WriteValueTest, ARowShowsTheValueItsItemHoldsAfterAWrite) {
  const struct {
    const char* what;
    int row;
    QString before;
    QString text;
    QString held;
  } cases[] = {
      {"a 32-bit real too small for its type", Float, QStringLiteral("0"), QStringLiteral("1e-46"),
       QStringLiteral("0")},
      {"a 32-bit real finer than its type", Float, QStringLiteral("1"), QStringLiteral("1.00000001"),
       QStringLiteral("1")},
      {"a 32-bit real within its type", Float, QStringLiteral("1E-30"), QStringLiteral("1e-30"),
       QStringLiteral("1E-30")},
      {"an integer rounded half to even", UInt8, QStringLiteral("2"), QStringLiteral("2.5"), QStringLiteral("2")},
      {"an integer in blanks", Int16, QStringLiteral("42"), QStringLiteral(" 42 "), QStringLiteral("42")},
      {"a text as it is written", Text, QStringLiteral(" x "), QStringLiteral(" x "), QStringLiteral(" x ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(c.row);
    write(c.before);
    loop->advance(500);
    const int32_t type = item(c.row).m_CanonType;
    click(c.row);
    write(c.text);
    EXPECT_EQ(serverValue(c.row).vt(), type);
    EXPECT_EQ(serverValueText(c.row), c.held);
    EXPECT_EQ(cell(c.row, GridColValue), c.held);
    EXPECT_EQ(cell(c.row, GridColResult), resultText(0));
    loop->advance(500);
    EXPECT_EQ(cell(c.row, GridColValue), c.held);
  }
}

// The value generator's rows too: the whole number it writes to a Boolean item shows as the truth
// value the item holds.
TEST_F(WriteValueTest, TheGeneratorsRowsShowTheValueTheirItemsHold) {
  click(Bool);
  headless().expectForm(QStringLiteral("GenerateValue")).act([this](ui::Form&) {
    driver.setProp(QStringLiteral("GenerateValue.fromText.Text"), QStringLiteral("5"));
    driver.setProp(QStringLiteral("GenerateValue.toText.Text"), QStringLiteral("9"));
    driver.setProp(QStringLiteral("GenerateValue.cycleText.Text"), QStringLiteral("1"));
    driver.click(QStringLiteral("GenerateValue.startBtn"));
    for (int tick = 0; tick < 3; ++tick) {
      driver.advance(100);
      EXPECT_EQ(serverValue(Bool), rt::Variant(true));
      EXPECT_EQ(cell(Bool, GridColValue), QStringLiteral("True"));
      EXPECT_EQ(cell(Bool, GridColResult), resultText(0));
    }
    driver.click(QStringLiteral("GenerateValue.stopBtn"));
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
  form().mnuItemCase(4);
  loop->drain();
  EXPECT_FALSE(forms::GenerateValue.isLoaded());
}

// Items asked for in a type other than their own, loaded from an item list into a group of their
// own: after a write or a generator step each row shows exactly what the next read of its item
// shows, the value in the requested type, not the written text or the value as its item holds it.
class RequestedTypeTest : public WriteValueTest {
 protected:
  enum Row { BoolAsText = 1, RealAsInt16, LongAsBool, FloatAsReal, HugeAsReal };
  void SetUp() override {
    WriteValueTest::SetUp();
    QFile list(QDir(files_.path()).filePath(QStringLiteral("requested.opi")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(
        "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=5\r\n"
        "Item1=Bool\tTrue\t8\t11\t11\t250\r\n"
        "Item2=Real\tTrue\t2\t5\t5\t250\r\n"
        "Item3=Long\tTrue\t11\t3\t3\t250\r\n"
        "Item4=Float\tTrue\t5\t4\t4\t250\r\n"
        "Item5=Huge\tTrue\t5\t21\t21\t250\r\n");
    list.close();
    expectNewGroupDialogCreates(QStringLiteral("R"), true);
    dblClickNode(ConnectedServerName + NewGroupNodeText);
    clickNode(ConnectedServerName + QStringLiteral("R"));
    loop->drain();
    headless().expectFileDialog().title(text(102)).file(list.fileName());
    driver.menu(QStringLiteral("Form1.mnuFileLoadItems"));
    loop->drain();
    ASSERT_EQ(CurrentGroup, group(QStringLiteral("R")));
    ASSERT_EQ(rowLimit(), HugeAsReal + 1);
    loop->advance(500);
  }
  CItem& itemOf(int row) { return *group(QStringLiteral("R"))->m_Items.Item(row); }
  // The value cell that a read of the row's item now gives.
  QString readCell(int row) {
    rt::Variant value;
    itemOf(row).m_Disp->Read(opc::OPCDevice, &value);
    return valueCell(ItemTexts().valueText(value), itemOf(row).m_FormatType, itemOf(row).m_CanonType);
  }
  QTemporaryDir files_;
};

TEST_F(RequestedTypeTest, AWrittenRowShowsWhatTheNextReadOfItsItemShows) {
  const struct {
    int row;
    const char* text;
    const char* shown;
  } cases[] = {
      {BoolAsText, "True", "-1"},
      {RealAsInt16, "2.7", "3"},
      {RealAsInt16, "1E-46", "0"},
      {LongAsBool, "5", "True"},
      {FloatAsReal, "0.1", "0.100000001490116"},
      {HugeAsReal, "18446744073709551615", "1.84467440737096E+19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " written " + c.text);
    click(c.row);
    write(QString::fromUtf8(c.text));
    EXPECT_EQ(cell(c.row, GridColResult), resultText(0));
    EXPECT_EQ(cell(c.row, GridColValue), QString::fromUtf8(c.shown));
    EXPECT_EQ(readCell(c.row), QString::fromUtf8(c.shown));
    // The update and a refresh show the same.
    loop->advance(500);
    EXPECT_EQ(cell(c.row, GridColValue), QString::fromUtf8(c.shown));
    driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
    loop->advance(500);
    EXPECT_EQ(cell(c.row, GridColValue), QString::fromUtf8(c.shown));
  }
}

TEST_F(RequestedTypeTest, AGeneratorStepShowsWhatTheNextReadOfItsItemsShows) {
  click(BoolAsText);
  ctrlClick(LongAsBool);
  ctrlClick(FloatAsReal);
  headless().expectForm(QStringLiteral("GenerateValue")).act([this](ui::Form&) {
    driver.setProp(QStringLiteral("GenerateValue.fromText.Text"), QStringLiteral("5"));
    driver.setProp(QStringLiteral("GenerateValue.toText.Text"), QStringLiteral("9"));
    driver.setProp(QStringLiteral("GenerateValue.cycleText.Text"), QStringLiteral("1"));
    driver.click(QStringLiteral("GenerateValue.startBtn"));
    for (int tick = 0; tick < 3; ++tick) {
      driver.advance(100);
      EXPECT_EQ(cell(BoolAsText, GridColValue), QStringLiteral("-1"));
      EXPECT_EQ(cell(LongAsBool, GridColValue), QStringLiteral("True"));
      for (int row : {BoolAsText, LongAsBool, FloatAsReal}) EXPECT_EQ(cell(row, GridColValue), readCell(row));
    }
    driver.click(QStringLiteral("GenerateValue.stopBtn"));
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
  form().mnuItemCase(4);
  loop->drain();
}

TEST_F(WriteValueTest, ASynchronousWriteRewritesEveryRowAndNamesEachRefusedItem) {
  // Three ranges: two writable items, a read-only one and one that refuses 42 as out of range.
  drag(Int16, Float);
  ctrlClick(ReadOnly);
  ctrlClick(Limited);
  grid().setGridCellText(Int16, GridColResult, QStringLiteral("x"));
  openDialog([&] {
    setText(QStringLiteral("42"));
    headless()
        .expectMsgBox(QStringLiteral("ReadOnly\n\n") + serverText(opc::result::OPC_E_BADRIGHTS))
        .title(resultText(opc::result::OPC_E_BADRIGHTS));
    headless()
        .expectMsgBox(QStringLiteral("Limited\n\n") + serverText(opc::result::OPC_E_RANGE))
        .title(resultText(opc::result::OPC_E_RANGE));
    writeOnce();
  });
  EXPECT_FALSE(forms::WriteValue.isLoaded());
  for (int r : {Int16, UInt16, Float}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(serverValue(r).toDouble(), 42);
    EXPECT_EQ(cell(r, GridColValue), QStringLiteral("42"));
    EXPECT_EQ(cell(r, GridColResult), resultText(0));
    EXPECT_EQ(cell(r, GridColErrorText), serverText(0));
  }
  // Refused rows keep their value and show the result.
  EXPECT_EQ(cell(ReadOnly, GridColValue), QStringLiteral("42"));
  EXPECT_EQ(cell(Limited, GridColValue), QStringLiteral("5"));
  EXPECT_EQ(cell(Limited, GridColResult), resultText(opc::result::OPC_E_RANGE));
  EXPECT_EQ(serverValue(Limited).toInt64(), 5);
  EXPECT_EQ(panel(1), text(1568).arg(2).arg(5));
}

// The status line says "Value written." only when the server took every row; otherwise how many
// rows it refused, synchronously or asynchronously (in the answers to the request or in the
// completion, counted together).
TEST_F(WriteValueTest, TheStatusLineSaysHowManyRowsTheServerRefused) {
  const struct {
    bool async;
    std::vector<int> rows;
    QString atOnce;  // the status line at once; after the completion of an asynchronous write: `after`
    QString after;
  } cases[] = {
      {false, {Int16}, text(1373), text(1373)},
      {false, {Int16, Limited}, text(1568).arg(1).arg(2), text(1568).arg(1).arg(2)},
      {false, {ReadOnly, Limited}, text(1568).arg(2).arg(2), text(1568).arg(2).arg(2)},
      {true, {Int16, UInt16}, text(1373), text(1373)},
      {true, {Int16, Limited}, text(1373), text(1568).arg(1).arg(2)},
      {true, {ReadOnly, Int16}, text(1568).arg(1).arg(2), text(1568).arg(1).arg(2)},
      {true, {Int16, ReadOnly, Limited}, text(1568).arg(1).arg(3), text(1568).arg(2).arg(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1 write of rows %2").arg(c.async ? "async" : "sync").arg(c.rows.size()).toStdString());
    form().showStatus(QString());
    bool first = true;
    for (int r : c.rows) {
      if (first)
        click(r);
      else
        ctrlClick(r);
      first = false;
    }
    openDialog([&] {
      driver.option(QStringLiteral("WriteValue.WriteSyncAsync(%1)").arg(c.async ? 1 : 0));
      setText(QStringLiteral("42"));
      if (!c.async) {
        for (int r : c.rows) {
          if (r == ReadOnly)
            headless().expectMsgBox(QStringLiteral("ReadOnly\n\n") + serverText(opc::result::OPC_E_BADRIGHTS));
          if (r == Limited)
            headless().expectMsgBox(QStringLiteral("Limited\n\n") + serverText(opc::result::OPC_E_RANGE));
        }
      }
      writeOnce();
    });
    EXPECT_EQ(panel(1), c.atOnce);
    loop->advance(50);
    EXPECT_EQ(panel(1), c.after);
    EXPECT_EQ(serverValue(Limited).toInt64(), 5);
    EXPECT_EQ(headless().report(), QString());
  }
}

TEST_F(WriteValueTest, HexadecimalAndBinaryTextsAreReadInEachRowsOwnType) {
  // A row without a notation (the float) takes the reading of the first selected row's type.
  drag(Int16, Float);
  write(QStringLiteral("W#16#FFFF"), 1);
  EXPECT_EQ(serverValue(Int16).toInt64(), -1);
  EXPECT_EQ(serverValue(UInt16).toInt64(), 65535);
  EXPECT_EQ(serverValue(Float).toDouble(), -1);

  drag(Int16, UInt16);
  write(QStringLiteral("W#2#0000.0000.0010.1010"), 2);
  EXPECT_EQ(serverValue(Int16).toInt64(), 42);
  EXPECT_EQ(serverValue(UInt16).toInt64(), 42);

  // A text in another width than a row's type is no value for that row: nothing is written.
  select({Int16, UInt8});
  write(QStringLiteral("W#16#0001"), 1,
        [this] { headless().expectMsgBox(QStringLiteral("Invalid value")).title(QStringLiteral("Conversion Error")); });
  EXPECT_EQ(serverValue(Int16).toInt64(), 42);
  EXPECT_EQ(serverValue(UInt8).toInt64(), 200);
}

TEST_F(WriteValueTest, TheEmptyKeywordWritesZeroAndBooleansTakeTrueFalseOrNumbers) {
  select({Text, Int16});
  write(QStringLiteral("empty"));
  EXPECT_EQ(serverValue(Text).toString(), QStringLiteral("0"));
  EXPECT_EQ(serverValue(Int16).toInt64(), 0);

  // With a capital letter it is a text like any other.
  select({Text});
  write(QStringLiteral("Empty"));
  EXPECT_EQ(serverValue(Text).toString(), QStringLiteral("Empty"));

  select({Bool});
  write(QStringLiteral("TRUE"));
  EXPECT_TRUE(serverValue(Bool).toBool());
  write(QStringLiteral("0"));
  EXPECT_FALSE(serverValue(Bool).toBool());

  // The text passes the first row's (a string's) check, but is no Boolean for the second row:
  // neither a word other than true and false, nor a text that names no number (not a number, an
  // infinity). Nothing is written.
  for (const char* word : {"yes", "nan", "NaN", "inf", "-inf", "infinity", "+Infinity"}) {
    SCOPED_TRACE(word);
    form().showStatus(QString());
    select({Text, Bool});
    write(QString::fromUtf8(word), 0,
          [this] { headless().expectMsgBox(message(1138)).contains().title(message(1141)); });
    EXPECT_EQ(serverValue(Text).toString(), QStringLiteral("Empty"));
    EXPECT_FALSE(serverValue(Bool).toBool());
    EXPECT_NE(panel(1), text(1373));
  }
}

TEST_F(WriteValueTest, AnAsynchronousWriteShowsTheRequestsAnswersAtOnceAndTheResultsOnCompletion) {
  select({Int16, ReadOnly});
  grid().setGridCellText(Int16, GridColValue, QStringLiteral("x"));
  openDialog([&] {
    driver.option(QStringLiteral("WriteValue.WriteSyncAsync(1)"));
    EXPECT_TRUE(dialog().ServerAsyncEventBlockadeCheckbox.Enabled());
    setText(QStringLiteral("17"));
    writeOnce();
  });
  EXPECT_FALSE(WriteSyncMode);
  // At once: only the result columns, from the answers to the request.
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("x"));
  EXPECT_EQ(cell(Int16, GridColResult), resultText(0));
  EXPECT_EQ(cell(ReadOnly, GridColResult), resultText(opc::result::OPC_E_BADRIGHTS));
  EXPECT_EQ(cell(ReadOnly, GridColErrorText), serverText(opc::result::OPC_E_BADRIGHTS));

  // The completion, then the refresh, bring the value.
  loop->advance(50);
  EXPECT_EQ(serverValue(Int16).toInt64(), 17);
  EXPECT_EQ(cell(Int16, GridColValue), QStringLiteral("17"));

  // The mode and the box outlive the dialog.
  openDialog([&] {
    EXPECT_TRUE(dialog().WriteSyncAsync[1].Value());
    driver.check(QStringLiteral("WriteValue.ServerAsyncEventBlockadeCheckbox"), 1);
    driver.option(QStringLiteral("WriteValue.WriteSyncAsync(0)"));
    EXPECT_FALSE(dialog().ServerAsyncEventBlockadeCheckbox.Enabled());
    EXPECT_EQ(dialog().ServerAsyncEventBlockadeCheckbox.Value(), ui::vbChecked);
    cancel();
  });
  EXPECT_TRUE(WriteSyncMode);
  EXPECT_TRUE(ServerAsyncEventBlockade);
}

TEST_F(WriteValueTest, RepeatedWritesStayOpenAndEnterWritesOnceButNotWithAModifier) {
  click(Int16);
  openDialog([&] {
    setText(QStringLiteral("1"));
    writeAgain();
    EXPECT_EQ(serverValue(Int16).toInt64(), 1);
    setText(QStringLiteral("2"));
    writeAgain();
    EXPECT_EQ(serverValue(Int16).toInt64(), 2);
    EXPECT_TRUE(forms::WriteValue.isLoaded());
    EXPECT_TRUE(dialog().Enabled());

    setText(QStringLiteral("3"));
    driver.key(QStringLiteral("WriteValue.WriteVal"), QStringLiteral("Ctrl+Enter"));
    driver.key(QStringLiteral("WriteValue.WriteVal"), QStringLiteral("Shift+Enter"));
    EXPECT_EQ(serverValue(Int16).toInt64(), 2);
    setText(QStringLiteral("4"));
    driver.key(QStringLiteral("WriteValue.WriteVal"), QStringLiteral("Enter"));
  });
  EXPECT_FALSE(forms::WriteValue.isLoaded());
  EXPECT_EQ(serverValue(Int16).toInt64(), 4);
}

TEST_F(WriteValueTest, AFailedWriteCallIsToldWithoutTheSuccessText) {
  click(Int16);
  faults().failCall(Sim, QStringLiteral("SyncWrite"), opc::result::E_FAIL);
  const QString before = cell(Int16, GridColResult);
  openDialog([&] {
    setText(QStringLiteral("9"));
    headless().expectMsgBox(message(1137) + QStringLiteral("\n") + serverText(opc::result::E_FAIL));
    writeOnce();
  });
  EXPECT_EQ(cell(Int16, GridColResult), before);
  EXPECT_NE(panel(1), text(1373));
  EXPECT_EQ(serverValue(Int16).toInt64(), -1);
}

TEST_F(WriteValueTest, ASelectionReachingTheSpareRowWritesItsItemRows) {
  drag(Limited, SpareRow);
  write(QStringLiteral("7"));
  EXPECT_EQ(serverValue(Limited).toInt64(), 7);
  EXPECT_EQ(cell(Limited, GridColResult), resultText(0));
  EXPECT_EQ(panel(1), text(1373));
}

TEST_F(WriteValueTest, LongTextsAreShownCutOrNotOfferedAndAGridWithoutItemsClosesTheDialogAtOnce) {
  click(Text);
  write(QString(300, QLatin1Char('a')));
  EXPECT_EQ(cell(Text, GridColValue), QString(230, QLatin1Char('a')) + text(1375));

  // A value of 262,138 characters or more cannot be written from the dialog.
  item(Text).m_Disp->Write(rt::Variant(QString(262138, QLatin1Char('b'))));
  loop->advance(500);
  openDialog([&] {
    EXPECT_EQ(boxText(), QStringLiteral("Item kann nicht beschrieben werden - zu lang"));
    EXPECT_TRUE(dialog().WriteVal.Locked());
    EXPECT_FALSE(dialog().WriteOnce.Enabled());
    EXPECT_FALSE(dialog().WriteMultible.Enabled());
    cancel();
  });

  clickNode(ConnectedServerName);  // the server's node empties the grid
  forms::WriteValue->Show(ui::vbModal);
  EXPECT_FALSE(forms::WriteValue.isLoaded());
}

}  // namespace
}  // namespace gridtest
