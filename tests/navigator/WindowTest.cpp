// The navigator window: loaded hidden with the main window, closing only hides it, its size never
// below 7500 x 4000 twips, the splitters clamped against each other and the window's width, and
// the layout kept in the registry while the window is in its normal state.
#include "tests/navigator/NavigatorFixture.h"

#include "core/RegistryHandler.h"
#include "mainwindow/SharedState.h"
#include "platform/registry/ProgramKey.h"
#include "tests/support/ScreenAside.h"

#include <QRect>

#include <string>
#include <utility>
#include <vector>

namespace navtest {
namespace {

QString stored(const char* name) {
  return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                       QString::fromLatin1(name));
}

TEST_F(NavigatorTest, TheFirstStartClampsTheStoredDefaults) {
  // Loaded hidden with the main window, with the browse defaults.
  ASSERT_TRUE(forms::frmNavigator.isLoaded());
  EXPECT_FALSE(nav().Visible());
  EXPECT_EQ(BrowseReadOn, 1);
  EXPECT_EQ(BrowseWriteOn, 1);
  EXPECT_EQ(BrowseFlatOption, 0);
  EXPECT_EQ(BrowseFilter, QStringLiteral("*"));
  EXPECT_EQ(BrowseDataTypeIndex, QStringLiteral("0"));

  // The stored defaults: a width of 5000 is too narrow; the first splitter is pushed left of its
  // lower limit by the second one, which the window's width keeps at 4200.
  EXPECT_EQ(stored("MainWidth"), QStringLiteral("5000"));
  EXPECT_EQ(nav().Left(), 1000);
  EXPECT_EQ(nav().Top(), 1000);
  EXPECT_EQ(nav().Width(), 7500);
  EXPECT_EQ(nav().Height(), 5000);
  EXPECT_EQ(nav().imgSplitter.Left(), 1500);
  EXPECT_EQ(nav().imgSplitter2.Left(), 4200);
  EXPECT_EQ(nav().addList.Left(), 4700);
  EXPECT_EQ(nav().addList.Width(), 7500 - 4700 - 125);
  EXPECT_EQ(nav().NavigatorListView.Left(), 1575);
  EXPECT_EQ(nav().NavigatorListView.Width(), 4200 - 1575);

  nav().SaveWindow();
  EXPECT_EQ(stored("SliderPosition"), QStringLiteral("1500"));
  EXPECT_EQ(stored("SliderPosition2"), QStringLiteral("4200"));
  EXPECT_EQ(stored("MainWidth"), QStringLiteral("7500"));
  // The next restore: the first splitter goes to its lower limit, then at most 2500 left of the second.
  nav().ResizeWindow();
  EXPECT_EQ(nav().imgSplitter.Left(), 1700);
}

TEST_F(NavigatorTest, TheWindowKeepsItsMinimumSizeAndAMinimizedOneIsNotStored) {
  nav().setWidth(6000);
  nav().setHeight(3000);
  EXPECT_EQ(nav().Width(), 7500);
  EXPECT_EQ(nav().Height(), 4000);

  nav().setWidth(12000);
  nav().SaveWindow();
  EXPECT_EQ(stored("MainWidth"), QStringLiteral("12000"));
  nav().setWidth(9000);
  nav().setWindowState(ui::vbMinimized);
  nav().SaveWindow();
  EXPECT_EQ(stored("MainWidth"), QStringLiteral("12000"));
  nav().setWindowState(ui::vbNormal);
}

// What the navigator stores, its next restore reads back: its place and size, both splitters and
// the two list-column widths.
TEST_F(NavigatorTest, TheStoredLayoutIsReadBackAtTheNextRestore) {
  ui::ColumnHeaderCollection& columns = nav().NavigatorListView.ColumnHeaders();
  nav().Move(1500, 1200, 12000, 6000);
  int32_t second = 8000;
  nav().SizeControls2(second);
  int32_t first = 3500;
  nav().SizeControls(first);
  columns.Item(1)->setWidth(1700);
  columns.Item(2)->setWidth(2300);
  nav().SaveWindow();

  nav().Move(100, 100, 9000, 5000);
  columns.Item(1)->setWidth(500);
  columns.Item(2)->setWidth(600);
  nav().ResizeWindow();
  EXPECT_EQ(nav().Left(), 1500);
  EXPECT_EQ(nav().Top(), 1200);
  EXPECT_EQ(nav().Width(), 12000);
  EXPECT_EQ(nav().Height(), 6000);
  EXPECT_EQ(nav().imgSplitter.Left(), 3500);
  EXPECT_EQ(nav().imgSplitter2.Left(), 8000);
  EXPECT_EQ(columns.Item(1)->Width(), 1700);
  EXPECT_EQ(columns.Item(2)->Width(), 2300);
}

// Stored values the navigator cannot use give their defaults when Group > Add items shows it:
// splitters outside the window or past a number's range, sizes past a number's range, column
// widths that are negative or wider than the screen; a width beyond the screen is the screen's,
// and the window then moves onto the screen.
// Nothing else comes up.
TEST_F(NavigatorTest, StoredValuesItCannotUseGiveTheirDefaults) {
  const std::string manyDigits(400, '9');
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::string>> values;
    int width, splitter1, splitter2, column1, column2, left = 1000;
  } cases[] = {
      {"second splitter far left", {{"SliderPosition2", "-2147483648"}}, 7500, 1500, 4200, 1000, 1000},
      {"both splitters far right",
       {{"SliderPosition", "2147483647"}, {"SliderPosition2", "2147483647"}},
       7500,
       1500,
       4200,
       1000,
       1000},
      {"splitters past a number's range",
       {{"SliderPosition", "1e400"}, {"SliderPosition2", manyDigits}},
       7500,
       1500,
       4200,
       1000,
       1000},
      {"sizes past a number's range",
       {{"MainWidth", "1e400"}, {"MainHeight", "-" + manyDigits}},
       7500,
       1500,
       4200,
       1000,
       1000},
      {"columns outside their range",
       {{"TreeViewColumn1", "-1000"}, {"TreeViewColumn2", "28801"}},
       7500,
       1500,
       4200,
       1000,
       1000},
      {"columns past a number's range",
       {{"TreeViewColumn1", "1e400"}, {"TreeViewColumn2", manyDigits}},
       7500,
       1500,
       4200,
       1000,
       1000},
      {"width beyond the screen", {{"MainWidth", "2147483647"}}, 28800, 1500, 5000, 1000, 1000, 0},
  };
  connectWithGroup(QStringLiteral("G1"), true, NavSim);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "SliderPosition", "SliderPosition2",
                             "TreeViewColumn1", "TreeViewColumn2"})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                    QString::fromLatin1(name), {});
    for (const auto& [name, value] : c.values)
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                    QString::fromLatin1(name), QString::fromStdString(value));
    bool shown = false;
    headless().expectForm(QStringLiteral("frmNavigator")).act([&](ui::Form&) {
      shown = true;
      EXPECT_EQ(nav().Left(), c.left);
      EXPECT_EQ(nav().Top(), 1000);
      EXPECT_EQ(nav().Width(), c.width);
      EXPECT_EQ(nav().Height(), 5000);
      EXPECT_EQ(nav().imgSplitter.Left(), c.splitter1);
      EXPECT_EQ(nav().imgSplitter2.Left(), c.splitter2);
      EXPECT_EQ(nav().NavigatorListView.ColumnHeaders().Item(1)->Width(), c.column1);
      EXPECT_EQ(nav().NavigatorListView.ColumnHeaders().Item(2)->Width(), c.column2);
      driver.close(QStringLiteral("frmNavigator"));
    });
    showGroup(QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    loop->drain();
    EXPECT_TRUE(shown);
  }
}

// Stored far larger than a screen of 1024 x 768 pixels whose bottom 40 pixels a panel takes, at a
// place on it: Group > Add items shows the navigator wholly within the rest of the screen, title
// bar and all, so that its OK and Cancel buttons can be reached; Cancel closes it.
TEST_F(NavigatorTest, StoredLargerThanTheScreenItOpensWithItsButtonsOnTheScreen) {
  const QRect usable(0, 0, 1024 * 15, 728 * 15);
  const testsupport::ScreenAside screen(1024, 768, QRect(0, 0, 1024, 728));
  for (const auto& [name, value] : {std::pair{"MainLeft", "1500"}, std::pair{"MainTop", "0"},
                                    std::pair{"MainWidth", "2147483647"}, std::pair{"MainHeight", "2147483647"}})
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                  QString::fromLatin1(name), QString::fromLatin1(value));
  connectWithGroup(QStringLiteral("G1"), true, NavSim);
  bool shown = false;
  headless().expectForm(QStringLiteral("frmNavigator")).act([&](ui::Form&) {
    shown = true;
    const QRect window(nav().Left(), nav().Top(), nav().Width(), nav().Height());
    EXPECT_EQ(window, usable);
    // Each button's far edges, with all of the window's frame and title bar before them.
    const int frameWidth = nav().Width() - nav().ScaleWidth(), frameHeight = nav().Height() - nav().ScaleHeight();
    for (const int n : {0, 1}) {
      const ui::CommandButton& button = nav().cmdButtons[n];
      EXPECT_LE(nav().Left() + frameWidth + button.Left() + button.Width(), usable.x() + usable.width()) << n;
      EXPECT_LE(nav().Top() + frameHeight + button.Top() + button.Height(), usable.y() + usable.height()) << n;
    }
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  showGroup(QStringLiteral("G1"));
  driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  loop->drain();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(nav().Visible());
}

// Activated while maximized or minimized, the navigator cannot take its stored place: it keeps it
// for its next normal state.
TEST_F(NavigatorTest, AMaximizedOrMinimizedNavigatorTakesItsStoredPlaceOnlyWhenNormal) {
  for (const int state : {ui::vbMaximized, ui::vbMinimized}) {
    SCOPED_TRACE(state);
    nav().Move(1000, 1000);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                  QStringLiteral("MainLeft"), QStringLiteral("3000"));
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(u"NavigatorSettings"),
                                  QStringLiteral("MainTop"), QStringLiteral("2000"));
    nav().setWindowState(state);
    nav().ResizeWindow();
    EXPECT_EQ(nav().Left(), 1000);
    EXPECT_EQ(nav().Top(), 1000);
    nav().setWindowState(ui::vbNormal);
    nav().ResizeWindow();
    EXPECT_EQ(nav().Left(), 3000);
    EXPECT_EQ(nav().Top(), 2000);
  }
}

// Dragging a splitter: the bar follows within 500 twips of the edges; the drop lays the window out
// and clamps the splitters against each other.
TEST_F(NavigatorTest, SplittersAreClampedWhenTheyAreDropped) {
  nav().Show();
  nav().setWidth(12000);
  int32_t second = 8000;
  nav().SizeControls2(second);
  int32_t first = 3000;
  nav().SizeControls(first);
  ASSERT_EQ(nav().imgSplitter.Left(), 3000);
  ASSERT_EQ(nav().imgSplitter2.Left(), 8000);

  // The first splitter dragged past the second stops 2500 left of it.
  driver.mouseDown(QStringLiteral("frmNavigator.imgSplitter"), ui::vbLeftButton, 0, 10, 10);
  driver.mouseMove(QStringLiteral("frmNavigator.imgSplitter"), ui::vbLeftButton, 0, 20000, 10);
  EXPECT_EQ(nav().picSplitter.Left(), 12000 - 500);
  EXPECT_TRUE(nav().picSplitter.Visible());
  driver.mouseUp(QStringLiteral("frmNavigator.imgSplitter"), ui::vbLeftButton, 0, 20000, 10);
  EXPECT_FALSE(nav().picSplitter.Visible());
  EXPECT_EQ(nav().imgSplitter.Left(), 8000 - 2500);
  EXPECT_EQ(nav().imgSplitter2.Left(), 8000);

  // The second splitter dragged left of the first stands 2500 right of it.
  driver.mouseDown(QStringLiteral("frmNavigator.imgSplitter2"), ui::vbLeftButton, 0, 10, 10);
  driver.mouseMove(QStringLiteral("frmNavigator.imgSplitter2"), ui::vbLeftButton, 0, -20000, 10);
  EXPECT_EQ(nav().picSplitter2.Left(), 500);
  driver.mouseUp(QStringLiteral("frmNavigator.imgSplitter2"), ui::vbLeftButton, 0, -20000, 10);
  EXPECT_EQ(nav().imgSplitter2.Left(), 5500 + 2500);
  EXPECT_EQ(nav().cmdRight.Left(), 8000 + 40);
}

// Closing the navigator while the main window is open only hides it; the next adding shows the
// same window with what it held.
TEST_F(NavigatorTest, ClosingOnlyHidesTheNavigator) {
  browse();
  nav().Hide();
  showGroup(QStringLiteral("G1"));
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    nav().addList.AddItem(QStringLiteral("Tank.Level"));
    driver.close(QStringLiteral("frmNavigator"));
  });
  nav().AddItemstoGroup(QStringLiteral("G1"));
  EXPECT_TRUE(forms::frmNavigator.isLoaded());
  EXPECT_FALSE(nav().Visible());
  EXPECT_TRUE(NavigatorCanceled);
  EXPECT_TRUE(navNode(QStringLiteral("Plant")));
  EXPECT_EQ(addListEntries(), QStringList{QStringLiteral("Tank.Level")});

  // The window's own entry for a new group returns nothing after a cancel.
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  EXPECT_EQ(nav().AddGroupAndItems(7), nullptr);
  EXPECT_EQ(LastGroupClientHandle, 7);
}

}  // namespace
}  // namespace navtest
