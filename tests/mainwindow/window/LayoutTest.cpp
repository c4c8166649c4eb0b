// The main window's layout: its minimum size, the splitter and its clamps, and the bars.
#include "tests/mainwindow/window/WindowFixture.h"

#include "tests/support/ScreenAside.h"

#include <QRect>

#include <string>

namespace windowtest {
namespace {

const QString Grip = QStringLiteral("Form1.imgSplitter");

using LayoutTest = WindowTest;

// Drags the splitter's grip so that the bar ends at `p` (twips from the window's left edge).
void dragSplitterTo(ui::UserDriver& driver, Form1& f, float p) {
  const float x = p - static_cast<float>(f.imgSplitter.Left());
  driver.mouseDown(Grip, ui::vbLeftButton, 0, 30, 100);
  driver.mouseMove(Grip, ui::vbLeftButton, 0, x, 100);
  driver.mouseUp(Grip, ui::vbLeftButton, 0, x, 100);
}

TEST_F(LayoutTest, TheControlsArePlacedFromTheSplitter) {
  setValue("Settings", QStringLiteral("SliderPosition"), QStringLiteral("3000"));
  start();
  Form1& f = form();
  EXPECT_EQ(f.DadOdeTreeView.Width(), 3000);
  EXPECT_EQ(f.imgSplitter.Left(), 3000);
  EXPECT_EQ(f.DadOdeGrid.Left(), 3000 + f.imgSplitter.Width());
  EXPECT_EQ(f.DadOdeGrid.Width(), f.Width() - (3000 + 160));
  EXPECT_EQ(f.lblTitle[0].Width(), 3000 - 25);
  EXPECT_EQ(f.lblTitle[1].Left(), f.DadOdeGrid.Left());
  EXPECT_EQ(f.lblTitle[1].Width(), f.DadOdeGrid.Width());
  EXPECT_EQ(f.DadOdeTreeView.Top(), f.picTitles.Height() + f.DadOdeToolbar.Height());
  EXPECT_EQ(f.DadOdeGrid.Top(), f.DadOdeTreeView.Top());
  EXPECT_EQ(f.DadOdeTreeView.Height(),
            f.ScaleHeight() - (f.picTitles.Top() + f.picTitles.Height()) - f.DadOdeStatusBar.Height());
  EXPECT_EQ(f.DadOdeGrid.Height(), f.DadOdeTreeView.Height());
  EXPECT_EQ(f.imgSplitter.Top(), f.DadOdeTreeView.Top());
  EXPECT_EQ(f.imgSplitter.Height(), f.DadOdeTreeView.Height());
}

TEST_F(LayoutTest, DraggingTheSplitterShowsTheBarAndClampsAtBothEdges) {
  start();
  Form1& f = form();
  driver.mouseDown(Grip, ui::vbLeftButton, 0, 30, 100);
  EXPECT_TRUE(f.picSplitter.Visible());
  EXPECT_EQ(f.picSplitter.Left(), f.imgSplitter.Left());
  EXPECT_EQ(f.picSplitter.Width(), f.imgSplitter.Width() / 2);
  EXPECT_EQ(f.picSplitter.Height(), f.imgSplitter.Height() - 20);
  // The bar stays 500 twips from either edge while it moves; the tree does not move yet.
  const int treeWidth = f.DadOdeTreeView.Width();
  driver.mouseMove(Grip, ui::vbLeftButton, 0, 200.0f - static_cast<float>(f.imgSplitter.Left()), 100);
  EXPECT_EQ(f.picSplitter.Left(), 500);
  driver.mouseMove(Grip, ui::vbLeftButton, 0, static_cast<float>(f.Width()), 100);
  EXPECT_EQ(f.picSplitter.Left(), f.Width() - 500);
  EXPECT_EQ(f.DadOdeTreeView.Width(), treeWidth);
  driver.mouseUp(Grip, ui::vbLeftButton, 0, static_cast<float>(f.Width()), 100);
  EXPECT_FALSE(f.picSplitter.Visible());
  EXPECT_EQ(f.imgSplitter.Left(), f.Width() - 1500);

  dragSplitterTo(driver, f, 700);  // ends near the left edge: the tree keeps its smallest width
  EXPECT_EQ(f.DadOdeTreeView.Width(), 1500);
  EXPECT_EQ(f.imgSplitter.Left(), 1500);

  dragSplitterTo(driver, f, 4321);
  EXPECT_EQ(f.DadOdeTreeView.Width(), 4321);

  dragSplitterTo(driver, f, 4321.75f);  // the bar at the pointer's nearest whole twip
  EXPECT_EQ(f.picSplitter.Left(), 4322);
  EXPECT_EQ(f.DadOdeTreeView.Width(), 4322);
  dragSplitterTo(driver, f, 4321);

  // A move without a press moves nothing.
  driver.mouseMove(Grip, 0, 0, 10, 100);
  EXPECT_FALSE(f.picSplitter.Visible());
  EXPECT_EQ(f.imgSplitter.Left(), 4321);
}

struct StoredSplitter {
  std::string stored;
  enum { TreeLeast, FromRight, Default } expected;  // a tree of 1500, 1500 from the right edge, or 1750
};

class StoredSplitterTest : public WindowTest, public ::testing::WithParamInterface<StoredSplitter> {};

// A stored position within the window is clamped at the first layout; one outside it, or past a
// number's range, gives the default position.
TEST_P(StoredSplitterTest, AStoredPositionIsClampedAtTheFirstLayoutOrTheDefault) {
  setValue("Settings", QStringLiteral("SliderPosition"), QString::fromStdString(GetParam().stored));
  start();
  Form1& f = form();
  switch (GetParam().expected) {
    case StoredSplitter::TreeLeast:
      EXPECT_EQ(f.imgSplitter.Left(), 1500);
      break;
    case StoredSplitter::FromRight:
      EXPECT_EQ(f.imgSplitter.Left(), f.Width() - 1500);
      break;
    case StoredSplitter::Default:
      EXPECT_EQ(f.imgSplitter.Left(), 1750);
      break;
  }
  EXPECT_EQ(f.DadOdeTreeView.Width(), f.imgSplitter.Left());
}

INSTANTIATE_TEST_SUITE_P(Clamps, StoredSplitterTest,
                         ::testing::Values(StoredSplitter{"0", StoredSplitter::TreeLeast},
                                           StoredSplitter{"1499", StoredSplitter::TreeLeast},
                                           StoredSplitter{"12400", StoredSplitter::FromRight},
                                           StoredSplitter{"-500", StoredSplitter::Default},
                                           StoredSplitter{"12401", StoredSplitter::Default},
                                           StoredSplitter{"99999", StoredSplitter::Default},
                                           StoredSplitter{"-2147483648", StoredSplitter::Default},
                                           StoredSplitter{"2147483647", StoredSplitter::Default},
                                           StoredSplitter{"1e400", StoredSplitter::Default},
                                           StoredSplitter{std::string(400, '9'), StoredSplitter::Default}));

struct StoredPlace {
  const char* what;
  std::string left, width, height;
  int expectedLeft, expectedTop, expectedWidth, expectedHeight;
};

class StoredPlaceTest : public WindowTest, public ::testing::WithParamInterface<StoredPlace> {};

// A stored place or size the window cannot use gives its default; a size beyond the screen (28800
// x 16200 twips) is the screen's, and the window then lies on the screen; it opens at its default
// place when at that size no part of it would be on the screen.
TEST_P(StoredPlaceTest, AStoredPlaceOrSizeItCannotUseGivesTheDefault) {
  const StoredPlace& c = GetParam();
  setValue("Settings", QStringLiteral("MainLeft"), QString::fromStdString(c.left));
  setValue("Settings", QStringLiteral("MainWidth"), QString::fromStdString(c.width));
  setValue("Settings", QStringLiteral("MainHeight"), QString::fromStdString(c.height));
  start();
  Form1& f = form();
  EXPECT_EQ(f.Left(), c.expectedLeft);
  EXPECT_EQ(f.Top(), c.expectedTop);
  EXPECT_EQ(f.Width(), c.expectedWidth);
  EXPECT_EQ(f.Height(), c.expectedHeight);
  EXPECT_EQ(f.imgSplitter.Left(), 1750);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlaceTest,
    ::testing::Values(
        StoredPlace{"past_a_numbers_range", "1e400", "-1e400", std::string(400, '9'), 1000, 1000, 12400, 7170},
        StoredPlace{"negative_sizes", "300", "-12400", "-1", 300, 1000, 12400, 7170},
        StoredPlace{"beyond_the_screen", "300", "2147483647", "2147483647", 0, 0, 28800, 16200},
        StoredPlace{"beyond_the_screen_from_left_of_it", "-30000", "2147483647", "9000", 0, 1000, 28800, 9000}),
    [](const ::testing::TestParamInfo<StoredPlace>& info) { return std::string(info.param.what); });

// A stored size with no stored place, at a screen of 1024 x 768 pixels (15360 x 11520 twips), all
// of it usable or without a panel 40 pixels high at its bottom: the window lies wholly within
// what the screen leaves to windows, its title bar too, and is no larger than that. What it stores
// when it closes opens the same window at the next start.
struct SizeAtASmallScreen {
  const char* what;
  const char *width, *height;
  bool panel;
};

class SizeAtASmallScreenTest : public WindowTest, public ::testing::WithParamInterface<SizeAtASmallScreen> {};

TEST_P(SizeAtASmallScreenTest, TheWindowLiesWhollyWithinTheUsableAreaAtEveryStart) {
  const SizeAtASmallScreen& c = GetParam();
  const QRect usable = c.panel ? QRect(0, 0, 15360, 728 * 15) : QRect(0, 0, 15360, 11520);
  const testsupport::ScreenAside screen(1024, 768, QRect(0, 0, 1024, usable.height() / 15));
  setValue("Settings", QStringLiteral("MainWidth"), QString::fromLatin1(c.width));
  setValue("Settings", QStringLiteral("MainHeight"), QString::fromLatin1(c.height));
  start();
  const QRect opened(form().Left(), form().Top(), form().Width(), form().Height());
  EXPECT_TRUE(usable.contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << "x"
                                       << opened.height();
  EXPECT_EQ(opened.size(), usable.size());
  closeWindow();

  start();
  EXPECT_EQ(QRect(form().Left(), form().Top(), form().Width(), form().Height()), opened);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeAtASmallScreenTest,
    ::testing::Values(SizeAtASmallScreen{"AsLargeAsALength", "2147483647", "2147483647", false},
                      SizeAtASmallScreen{"LargerThanTheScreen", "30000", "20000", false},
                      SizeAtASmallScreen{"TheScreensSize", "15360", "11520", false},
                      SizeAtASmallScreen{"AsLargeAsALengthOverAPanel", "2147483647", "2147483647", true},
                      SizeAtASmallScreen{"LargerThanTheScreenOverAPanel", "30000", "20000", true},
                      SizeAtASmallScreen{"TheScreensSizeOverAPanel", "15360", "11520", true}),
    [](const ::testing::TestParamInfo<SizeAtASmallScreen>& info) { return std::string(info.param.what); });

// A stored grid column width that is negative, wider than the screen (28800 twips) or 16 bits, or
// past a number's range gives the column its default width.
TEST_F(LayoutTest, AStoredColumnWidthItCannotUseGivesTheDefault) {
  const std::string manyDigits(400, '9');
  const struct {
    std::string stored;
    int width;
  } columns[] = {{"2500", 2500},   {"0", 0},           {"28800", 28800},         {"28801", 1000},
                 {"-1000", 1000},  {"-1", 1000},       {"40000", 1000},          {"1e400", 1000},
                 {"-1e400", 1000}, {manyDigits, 1000}, {"-" + manyDigits, 1000}, {"2147483647", 1000}};
  int n = 0;
  for (const auto& c : columns)
    setValue("Settings", QStringLiteral("HeaderWidth%1").arg(++n), QString::fromStdString(c.stored));
  start();
  n = 0;
  for (const auto& c : columns) EXPECT_EQ(form().DadOdeGrid.GridColumnWidth(++n), c.width) << c.stored.substr(0, 20);
}

TEST_F(LayoutTest, TheWindowKeepsItsMinimumSize) {
  start();
  Form1& f = form();
  f.userResize(8000, 4000);
  EXPECT_EQ(f.Width(), 10000);
  EXPECT_EQ(f.Height(), 5000);
  EXPECT_EQ(f.imgSplitter.Left(), 1750);
  f.userResize(10500, 6000);
  EXPECT_EQ(f.Width(), 10500);
  EXPECT_EQ(f.Height(), 6000);
}

TEST_F(LayoutTest, AMinimizedWindowIsNotLaidOut) {
  start();
  Form1& f = form();
  const int treeHeight = f.DadOdeTreeView.Height();
  f.userSetWindowState(ui::vbMinimized);
  EXPECT_EQ(f.DadOdeTreeView.Height(), treeHeight);
  f.userSetWindowState(ui::vbNormal);
  EXPECT_EQ(f.DadOdeTreeView.Height(), treeHeight);
}

TEST_F(LayoutTest, HidingTheBarsGivesTheirRoomToTreeAndGrid) {
  start();
  Form1& f = form();
  const int top = f.DadOdeTreeView.Top(), height = f.DadOdeTreeView.Height();
  const int toolbar = f.DadOdeToolbar.Height(), statusBar = f.DadOdeStatusBar.Height();

  driver.menu(QStringLiteral("Form1.mnuViewToolbar"));
  EXPECT_FALSE(f.DadOdeToolbar.Visible());
  EXPECT_FALSE(f.mnuViewToolbar.Checked());
  EXPECT_EQ(f.picTitles.Top(), 0);
  EXPECT_EQ(f.DadOdeTreeView.Top(), top - toolbar);
  EXPECT_EQ(f.DadOdeGrid.Top(), top - toolbar);

  driver.menu(QStringLiteral("Form1.mnuViewStatusBar"));
  EXPECT_FALSE(f.DadOdeStatusBar.Visible());
  EXPECT_FALSE(f.mnuViewStatusBar.Checked());
  EXPECT_EQ(f.DadOdeTreeView.Height(), height + toolbar + statusBar);
  EXPECT_EQ(f.DadOdeGrid.Height(), f.DadOdeTreeView.Height());

  driver.menu(QStringLiteral("Form1.mnuViewToolbar"));
  driver.menu(QStringLiteral("Form1.mnuViewStatusBar"));
  EXPECT_TRUE(f.mnuViewToolbar.Checked());
  EXPECT_TRUE(f.mnuViewStatusBar.Checked());
  EXPECT_EQ(f.DadOdeTreeView.Top(), top);
  EXPECT_EQ(f.DadOdeTreeView.Height(), height);
}

}  // namespace
}  // namespace windowtest
