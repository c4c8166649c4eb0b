// The network browser's layout: the stored place, size and splitter positions with their clamps,
// the splitters dragged by the mouse, and what is stored again.
#include "tests/discovery/DiscoveryFixture.h"

#include "core/RegistryHandler.h"
#include "platform/registry/ProgramKey.h"

#include <string>

namespace discoverytest {
namespace {

const QString SettingsKey = reg::programKey(u"NetBrowserSettings");

class NetBrowserLayoutTest : public DiscoveryTest {
 protected:
  static QString stored(const char* name) {
    return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, SettingsKey, QString::fromLatin1(name));
  }
  static void store(const char* name, const char* value) {
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, SettingsKey, QString::fromLatin1(name),
                                  QString::fromLatin1(value));
  }
  // The panes end where the layout says: the list at the second splitter, the pick list and the
  // button row 140 inside the outer width, the list's column 300 narrower than the list.
  static void expectPanes(NetBrowser& b) {
    EXPECT_EQ(b.NetBrowserTreeView.Width(), b.imgSplitter.Left());
    EXPECT_EQ(b.ServerListView.Left(), b.imgSplitter.Left() + 40);
    EXPECT_EQ(b.ServerListView.Left() + b.ServerListView.Width(), b.imgSplitter2.Left());
    EXPECT_EQ(b.ServerListView.ColumnHeaders().Item(1)->Width(), b.ServerListView.Width() - 300);
    EXPECT_EQ(b.OPCListBox.Left(), b.imgSplitter2.Left() + 500);
    EXPECT_EQ(b.OPCListBox.Left() + b.OPCListBox.Width(), b.Width() - 140);
    EXPECT_EQ(b.cmdButtons[1].Left() + b.cmdButtons[1].Width(), b.Width() - 140);
    EXPECT_EQ(b.cmdButtons[0].Top(), b.OPCListBox.Top() + b.OPCListBox.Height() + 50);
  }
};

// A number of 400 digits.
const std::string ManyDigits(400, '9');

struct LayoutCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> values;
  int width, height, splitter1, splitter2, left = 1000;
};

class StoredLayoutTest : public NetBrowserLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StoredLayoutTest, IsRestoredWithinItsLimitsAndStoredAgain) {
  const LayoutCase& c = GetParam();
  for (const auto& [name, value] : c.values) store(name, value);
  start();
  browse([&](NetBrowser& b) {
    EXPECT_EQ(b.Left(), c.left);
    EXPECT_EQ(b.Top(), 1000);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.imgSplitter.Left(), c.splitter1);
    EXPECT_EQ(b.imgSplitter2.Left(), c.splitter2);
    expectPanes(b);
  });
  // Closing stores what the window showed.
  EXPECT_EQ(stored("MainWidth"), QString::number(c.width));
  EXPECT_EQ(stored("SliderPosition"), QString::number(c.splitter1));
  EXPECT_EQ(stored("SliderPosition2"), QString::number(c.splitter2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLayoutTest,
    ::testing::Values(
        // Nothing stored: the defaults, raised to the least size; the first splitter yields to
        // the second one's upper limit.
        LayoutCase{"defaults", {}, 10000, 5000, 1500, 5000},
        LayoutCase{"stored", {{"SliderPosition", "2500"}, {"SliderPosition2", "5000"}}, 10000, 5000, 2500, 5000},
        LayoutCase{
            "wide",
            {{"MainWidth", "12000"}, {"MainHeight", "6000"}, {"SliderPosition", "4000"}, {"SliderPosition2", "9000"}},
            12000,
            6000,
            4000,
            8700},
        LayoutCase{"no numbers",
                   {{"MainWidth", "wide"}, {"SliderPosition", "x"}, {"SliderPosition2", "7000.4"}},
                   10000,
                   5000,
                   2500,
                   6700},
        // A negative width is taken as the default's; the height and the splitters still come.
        LayoutCase{
            "refused width",
            {{"MainWidth", "-5"}, {"MainHeight", "6000"}, {"SliderPosition", "3000"}, {"SliderPosition2", "5500"}},
            10000,
            6000,
            3000,
            5500},
        // Values the window cannot use give their defaults: splitters outside the window (the
        // second one far left, both far right), numbers past a number's range.
        LayoutCase{"second splitter far left", {{"SliderPosition2", "-2147483648"}}, 10000, 5000, 1500, 5000},
        LayoutCase{"both splitters far right",
                   {{"SliderPosition", "2147483647"}, {"SliderPosition2", "2147483647"}},
                   10000,
                   5000,
                   1500,
                   5000},
        LayoutCase{"splitters past a number range",
                   {{"SliderPosition", "1e400"}, {"SliderPosition2", ManyDigits.c_str()}},
                   10000,
                   5000,
                   1500,
                   5000},
        LayoutCase{
            "sizes past a number range", {{"MainWidth", "1e400"}, {"MainHeight", "-1e400"}}, 10000, 5000, 1500, 5000},
        // A width beyond the screen is the screen's, and the window moves onto the screen.
        LayoutCase{"width beyond the screen", {{"MainWidth", "2147483647"}}, 28800, 5000, 1500, 5000, 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// What the window stores when it closes, the next opening reads back.
TEST_F(NetBrowserLayoutTest, TheNextOpeningShowsTheWindowAsItWasClosed) {
  start();
  browse([&](NetBrowser& b) {
    b.userMove(1800, 1400);
    b.userResize(12500, 6500);
    int32_t second = 8500;
    b.SizeControls2(second);
    int32_t first = 3700;
    b.SizeControls(first);
  });
  browse([&](NetBrowser& b) {
    EXPECT_EQ(b.Left(), 1800);
    EXPECT_EQ(b.Top(), 1400);
    EXPECT_EQ(b.Width(), 12500);
    EXPECT_EQ(b.Height(), 6500);
    EXPECT_EQ(b.imgSplitter.Left(), 3700);
    EXPECT_EQ(b.imgSplitter2.Left(), 8500);
    expectPanes(b);
  });
}

TEST_F(NetBrowserLayoutTest, DraggedSplittersKeepTheirOrderAndTheWindowItsLeastSize) {
  store("SliderPosition", "2500");
  store("SliderPosition2", "5000");
  start();
  browse([&](NetBrowser& b) {
    const QString split1 = QStringLiteral("NetBrowser.imgSplitter");
    const QString split2 = QStringLiteral("NetBrowser.imgSplitter2");
    // The bar follows the mouse within 500 of either edge; nothing else moves meanwhile.
    driver.mouseDown(split2, ui::vbLeftButton, 0, 10, 10);
    EXPECT_TRUE(b.picSplitter2.Visible());
    EXPECT_EQ(b.picSplitter2.Width(), 54);
    driver.mouseMove(split2, ui::vbLeftButton, 0, 9000, 10);
    EXPECT_EQ(b.picSplitter2.Left(), b.Width() - 500);
    EXPECT_EQ(b.imgSplitter2.Left(), 5000);
    driver.mouseUp(split2, ui::vbLeftButton, 0, 9000, 10);
    EXPECT_FALSE(b.picSplitter2.Visible());
    EXPECT_EQ(b.imgSplitter2.Left(), 6700);  // at most Width - 3300
    expectPanes(b);

    // The first splitter dragged past the second stops 2500 left of it.
    driver.mouseDown(split1, ui::vbLeftButton, 0, 10, 10);
    EXPECT_EQ(b.picSplitter.Width(), 112);
    driver.mouseMove(split1, ui::vbLeftButton, 0, 6000, 10);
    EXPECT_EQ(b.picSplitter.Left(), 8500);
    driver.mouseUp(split1, ui::vbLeftButton, 0, 6000, 10);
    EXPECT_EQ(b.imgSplitter.Left(), 4200);
    EXPECT_EQ(b.imgSplitter2.Left(), 6700);

    // The second dragged left of the first stays 2500 right of it.
    driver.mouseDown(split2, ui::vbLeftButton, 0, 10, 10);
    driver.mouseMove(split2, ui::vbLeftButton, 0, -6500, 10);
    EXPECT_EQ(b.picSplitter2.Left(), 500);
    driver.mouseUp(split2, ui::vbLeftButton, 0, -6500, 10);
    EXPECT_EQ(b.imgSplitter.Left(), 4200);
    EXPECT_EQ(b.imgSplitter2.Left(), 6700);
    expectPanes(b);

    // Made smaller than its least size, the window keeps 10000 x 5000.
    b.userResize(6000, 3000);
    EXPECT_EQ(b.Width(), 10000);
    EXPECT_EQ(b.Height(), 5000);
    expectPanes(b);

    // Maximized, it stores nothing.
    b.userSetWindowState(ui::vbMaximized);
  });
  EXPECT_EQ(stored("SliderPosition"), QStringLiteral("2500"));
}

}  // namespace
}  // namespace discoverytest
