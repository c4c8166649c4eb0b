// The value generator on the virtual clock: the sequences of each counting type with their limits,
// also at the limits of a 32-bit value; a failed write (it starts again at the lower limit), an
// item that refuses the value, ticks that write nothing, refused input, the key filters, and
// closing while it runs.
#include "dialogs/GenerateValue.h"
#include "tests/dialogs/DialogsFixture.h"

#include <vector>

namespace dialogtest {
namespace {

using namespace grid;

// Language text numbers of the generation types, indexed by the `type` argument of start(). Index
// 0 (text 1321) is the type the dialog shows when it opens. The cases below run 0 as step 1, 1 as
// step 5, 2 as step 100, 3 as up and down by 5, and 4 as random.
constexpr int32_t TypeTexts[] = {lang::TextNo(1321), lang::TextNo(1358), lang::TextNo(1359), lang::TextNo(1360),
                                 lang::TextNo(1361)};

class GeneratorTest : public DialogTest {
 protected:
  // Dereferences peek() without a check, so call it only while the dialog is loaded, that is
  // inside the `act` of withGenerator.
  GenerateValue& dialog() { return *forms::GenerateValue.peek(); }
  void withGenerator(std::function<void()> act) {
    // Opens the modal GenerateValue dialog through item menu case 4 of the main form; `act` runs
    // while it is open.
    withDialog(
        QStringLiteral("GenerateValue"), [&] { form().mnuItemCase(4); }, std::move(act));
  }
  void set(const char* control, const QString& value) {
    driver.setProp(QStringLiteral("GenerateValue.%1.Text").arg(QLatin1String(control)), value);
  }
  // Sets the parameters (cycle 1: 100 ms) and starts.
  void start(int type, const QString& from, const QString& to, const QString& cycle = QStringLiteral("1")) {
    // Chooses the type by its displayed language text, so the selection matches whatever language
    // resources are loaded.
    driver.select(QStringLiteral("GenerateValue.generationType"), lang::LanguageResources::Text(TypeTexts[type]));
    set("fromText", from);
    set("toText", to);
    set("cycleText", cycle);
    // Start checks the input first; refused input shows a message box and leaves the generator
    // idle (see InputThatCannotRunIsRefusedAndTheDialogStaysIdle).
    driver.click(QStringLiteral("GenerateValue.startBtn"));
  }
  // The values of `ticks` cycles as row 1 of the grid shows them.
  std::vector<QString> tick(int ticks) {
    std::vector<QString> values;
    // Each 100 ms step is one timer firing at cycle 1, so each entry is one generated value. For
    // example, type 0 from 0 to 3 yields 1, 2, 3, 0.
    for (int i = 0; i < ticks; ++i) {
      driver.advance(100);
      values.push_back(cell(1, GridColValue));
    }
    return values;
  }
  // Both conditions are needed: an enabled timer with interval 0 does not count as running.
  bool running() { return form().Timer1.Enabled() && form().Timer1.Interval() > 0; }
  using Values = std::vector<QString>;
};

TEST_F(GeneratorTest, CountsBetweenTheLimitsByType) {
  struct Case {
    const char* what;
    int type;
    const char* from;
    const char* to;
    Values expected;
  };
  // Worked examples. Step 5 from 10 to 20 gives 15, 20, then 25 exceeds 20 and it starts again at
  // 10. Up and down by 5 from 0 to 12 caps 15 at 12 and turns: 7, 2, then caps -3 at 0 and turns
  // up. At 2147483645 one more step would pass 2147483647, so it restarts at 2147483640 rather
  // than overflowing. An empty upper limit becomes 2147483647.
  const Case cases[] = {
      {"step 1, wraps", 0, "0", "3", {"1", "2", "3", "0", "1", "2"}},
      {"step 5 from 10", 1, "10", "20", {"15", "20", "10", "15"}},
      {"step 100", 2, "0", "255", {"100", "200", "0", "100"}},
      {"up and down by 5", 3, "0", "12", {"5", "10", "12", "7", "2", "0", "5", "10"}},
      // At the limits of a 32-bit value the step turns or starts again as it does inside them.
      {"step 5 to the largest value", 1, "2147483640", "2147483647", {"2147483645", "2147483640", "2147483645"}},
      {"step 1 to the largest value", 0, "2147483646", "", {"2147483647", "2147483646", "2147483647"}},
      {"step 100 past the largest value", 2, "2147483500", "2147483647", {"2147483600", "2147483500"}},
      {"up and down by 5 at the smallest value",
       3,
       "-2147483648",
       "-2147483640",
       {"-2147483643", "-2147483640", "-2147483645", "-2147483648", "-2147483643"}},
      {"up and down by 5 at the largest value",
       3,
       "2147483640",
       "2147483647",
       {"2147483645", "2147483647", "2147483642", "2147483640", "2147483645"}},
      {"random between equal limits", 4, "3", "3", {"3", "3", "3"}},
  };
  // Row 2 holds the constant item, which refuses every write. It is left unselected, so its 7 must
  // stay.
  showItems({QStringLiteral("Count"), QStringLiteral("Fixed")});
  selectRows(1, 1);
  withGenerator([&] {
    EXPECT_EQ(dialog().cycleText.Text(), QStringLiteral("10"));
    EXPECT_EQ(dialog().toText.Text(), QStringLiteral("255"));
    EXPECT_EQ(dialog().generationType.Text(), text(1321));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      start(c.type, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
      EXPECT_TRUE(running());
      // The cycle text counts in hundreds of milliseconds: cycle 1 gives 100 ms, and cycle 655
      // later gives 65500.
      EXPECT_EQ(form().Timer1.Interval(), 100);
      EXPECT_FALSE(dialog().startBtn.Enabled());
      EXPECT_EQ(tick(static_cast<int>(c.expected.size())), c.expected);
      EXPECT_EQ(dialog().current.Text(), c.expected.back());
      EXPECT_EQ(dialog().StatusText.Caption(), QString());
      EXPECT_EQ(cell(1, GridColResult), text(1441));
      EXPECT_EQ(cell(2, GridColValue), QStringLiteral("7"));  // not selected
      EXPECT_EQ(panel(1), text(1385));
      driver.click(QStringLiteral("GenerateValue.stopBtn"));
      EXPECT_FALSE(running());
      EXPECT_TRUE(dialog().startBtn.Enabled());
      EXPECT_FALSE(dialog().stopBtn.Enabled());
    }
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
  // The value reached the server.
  opc::Array<rt::Variant> values;
  opc::Array<int32_t> errors;
  const CGroup& g = *group(QStringLiteral("G1"));
  // Reads row 1's item from the device. The last case (random between 3 and 3) left 3 there.
  g.Disp()->SyncRead(opc::OPCDevice, 1, {g.GetItemSrvHdl(1)}, values, errors);
  EXPECT_EQ(values(1).toLong(), 3);
}

TEST_F(GeneratorTest, AFailedWriteStartsAgainAtTheLowerLimit) {
  showItems({QStringLiteral("Count")});
  selectRows(1, 1);
  withGenerator([&] {
    start(1, QStringLiteral("100"), QStringLiteral("200"));
    EXPECT_EQ(tick(2), (Values{"105", "110"}));
    // The failing write leaves the cell at 110 and puts text 213, the result in hex and text 1298
    // into the status. The next tick shows 105, so the sequence restarted at 100 and took one
    // step.
    faults().failCall(gridtest::Sim, QStringLiteral("SyncWrite"), opc::result::E_FAIL);
    EXPECT_EQ(tick(1), Values{"110"});  // no cell changes
    EXPECT_EQ(dialog().StatusText.Caption(), text(213) + QStringLiteral(" '80004005' ") + text(1298));
    EXPECT_EQ(tick(1), Values{"105"});
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
}

TEST_F(GeneratorTest, AnItemThatRefusesTheValueShowsItsResult) {
  showItems({QStringLiteral("Count"), QStringLiteral("Small")});
  selectRows(1, 2);
  withGenerator([&] {
    start(2, QStringLiteral("0"), QStringLiteral("1000"));
    EXPECT_EQ(tick(2), (Values{"100", "200"}));
    EXPECT_EQ(cell(2, GridColValue), QStringLiteral("200"));
    // 300 does not fit the UI1 item "Small". Row 1 takes the value with result text 1441. Row 2
    // keeps 200 under another result, and the status begins with the item's name and two CRLFs (9
    // characters), followed by more text.
    tick(1);  // 300 does not fit the byte item
    EXPECT_EQ(cell(1, GridColValue), QStringLiteral("300"));
    EXPECT_EQ(cell(1, GridColResult), text(1441));
    EXPECT_EQ(cell(2, GridColValue), QStringLiteral("200"));
    EXPECT_NE(cell(2, GridColResult), text(1441));
    EXPECT_TRUE(dialog().StatusText.Caption().startsWith(QStringLiteral("Small\r\n\r\n")));
    EXPECT_GT(dialog().StatusText.Caption().size(), 9);
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
}

TEST_F(GeneratorTest, TicksThatWriteNothing) {
  showItems({QStringLiteral("Count")});
  withGenerator([&] {
    // Idle: a tick changes nothing, not even the status bar.
    form().DadOdeStatusBar.Panels().Item(1)->setText(QStringLiteral("x"));
    selectRows(1, 1);
    // The timer is enabled by hand with no generator started. Three intervals must leave both the
    // value and status panel 1 untouched.
    form().Timer1.setInterval(100);
    form().Timer1.setEnabled(true);
    driver.advance(300);
    EXPECT_EQ(cell(1, GridColValue), QStringLiteral("0"));
    EXPECT_EQ(panel(1), QStringLiteral("x"));

    // A selection that reaches the spare row: nothing written, the value not advanced.
    start(0, QStringLiteral("0"), QStringLiteral("255"));
    // Only one item is shown, so row 2 is the spare row. While it is selected, ticks write nothing
    // and the current value stays empty. The single "1" after reselecting row 1 shows the sequence
    // did not advance meanwhile.
    selectRows(1, 2);
    tick(2);
    EXPECT_EQ(cell(1, GridColValue), QStringLiteral("0"));
    EXPECT_EQ(dialog().current.Text(), QString());
    EXPECT_EQ(panel(1), text(1385));
    selectRows(1, 1);
    EXPECT_EQ(tick(1), Values{"1"});
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
}

TEST_F(GeneratorTest, InputThatCannotRunIsRefusedAndTheDialogStaysIdle) {
  struct Case {
    const char* from;
    const char* to;
    const char* cycle;
    int32_t message;
    int32_t title;  // 0: the error's description
  };
  // Each case expects message `message` with title `title`, or with the error's description when
  // `title` is 0. Examples: a lone "-" or "5-3" is 1135, a cycle of 0 is 1134, and eleven digits
  // is 1133. An empty lower limit defaults to 0, which lies above -5, giving 1117.
  const Case cases[] = {
      {"-", "255", "10", 1135, 1136},
      {"5-3", "255", "10", 1135, 1136},
      {"0", "-", "10", 1135, 1136},
      {"0", "255", "", 1135, 1136},
      {"0", "255", "0", 1134, 1136},
      {"99999999999", "255", "10", 1133, 0},
      {"0", "255", "9999999999", 1133, 0},
      // Limits the wrong way round, given or left to their defaults.
      {"10", "5", "10", 1117, 1136},
      {"", "-5", "10", 1117, 1136},
      {"-1", "-2", "10", 1117, 1136},
  };
  showItems({QStringLiteral("Count")});
  selectRows(1, 1);
  withGenerator([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.cycle);
      auto& box = headless().expectMsgBox(message(c.message));
      if (c.title) box.title(message(c.title));
      start(0, QString::fromLatin1(c.from), QString::fromLatin1(c.to), QString::fromLatin1(c.cycle));
      EXPECT_FALSE(running());
      EXPECT_TRUE(dialog().startBtn.Enabled());
      EXPECT_TRUE(dialog().fromText.Enabled());
    }
    // No refused start left the timer running, so the value stays at 0.
    EXPECT_EQ(tick(2), (Values{"0", "0"}));

    // Too long a cycle is shortened; empty limits become 0 and the largest number.
    headless().expectMsgBox(message(1131)).title(message(1132));
    // Cycle 656 is shortened to 655 with message 1131, giving an interval of 655 × 100 = 65500 ms.
    start(0, QString(), QString(), QStringLiteral("656"));
    EXPECT_EQ(form().Timer1.Interval(), 65500);
    EXPECT_EQ(dialog().cycleText.Text(), QStringLiteral("655"));
    EXPECT_EQ(dialog().fromText.Text(), QStringLiteral("0"));
    EXPECT_EQ(dialog().toText.Text(), QStringLiteral("2147483647"));
    driver.click(QStringLiteral("GenerateValue.stopBtn"));

    // The key filters.
    set("cycleText", QString());
    // The cycle box drops letters and the minus, turning "1a-2" into "12"; the lower-limit box
    // keeps a leading minus, turning "-5x" into "-5".
    driver.type(QStringLiteral("GenerateValue.cycleText"), QStringLiteral("1a-2"));
    EXPECT_EQ(dialog().cycleText.Text(), QStringLiteral("12"));
    set("fromText", QString());
    driver.type(QStringLiteral("GenerateValue.fromText"), QStringLiteral("-5x"));
    EXPECT_EQ(dialog().fromText.Text(), QStringLiteral("-5"));
    driver.click(QStringLiteral("GenerateValue.Cancel"));
  });
}

TEST_F(GeneratorTest, ClosingTheDialogStopsTheGenerator) {
  showItems({QStringLiteral("Count")});
  selectRows(1, 1);
  withGenerator([&] {
    start(0, QStringLiteral("0"), QStringLiteral("255"));
    EXPECT_EQ(tick(1), Values{"1"});
    // Closing the window, not Stop, must halt the timer, so 500 ms later the value is still 1.
    driver.close(QStringLiteral("GenerateValue"));
  });
  EXPECT_FALSE(running());
  driver.advance(500);
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("1"));
}

}  // namespace
}  // namespace dialogtest
