// The drag of a window's splitter: the bar over the grip, the clamps at both edges, the rounding
// of the pointer, and the layout at the release.
#include "UiFixture.h"
#include "platform/ui/Splitter.h"

namespace {

using SplitterTest = uitest::UiTest;

constexpr int WindowWidth = 10000;
constexpr int Margin = 500;

// A window with one splitter: the grip at 2000, 75 wide, and its hidden bar.
class SplitterForm : public ui::Form {
 public:
  SplitterForm() : Form(QStringLiteral("frmSplitter")) {
    setWidth(WindowWidth);
    imgSplitter.Move(2000, 315, 75, 3735);
    picSplitter.setVisible(false);
  }
  ui::Image imgSplitter{this, QStringLiteral("imgSplitter")};
  ui::PictureBox picSplitter{this, QStringLiteral("picSplitter")};
  bool moving = false;
};

TEST_F(SplitterTest, PressingShowsTheBarOverTheGripShapedAsTheWindowSays) {
  const struct {
    ui::SplitterBar shape;
    int width, height;
  } cases[] = {{{2, 20}, 37, 3715}, {{10, 20}, 7, 3715}, {{1, 0}, 75, 3735}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape.widthDivisor);
    SplitterForm f;
    ui::beginSplitterDrag(f.imgSplitter, f.picSplitter, f.moving, c.shape);
    EXPECT_TRUE(f.moving);
    EXPECT_TRUE(f.picSplitter.Visible());
    EXPECT_EQ(f.picSplitter.Left(), 2000);
    EXPECT_EQ(f.picSplitter.Top(), 315);
    EXPECT_EQ(f.picSplitter.Width(), c.width);
    EXPECT_EQ(f.picSplitter.Height(), c.height);
  }
}

TEST_F(SplitterTest, TheBarFollowsThePointerWithinTheMarginsToTheNearestTwip) {
  const struct {
    float x;  // from the grip's left edge (2000)
    int bar;
  } cases[] = {
      {-1501.0f, Margin},                // left of the margin
      {-1500.0f, Margin},                // at the margin
      {-1499.6f, 500},                   // just inside: 500.4 to the nearest twip
      {100.6f, 2101},                    // rounded, not cut
      {0.5f, 2000},                      // a half goes to the even neighbour
      {1.5f, 2002},                      //
      {7500.0f, WindowWidth - Margin},   // at the right margin
      {7500.5f, WindowWidth - Margin},   // right of it
      {20000.0f, WindowWidth - Margin},  // far beyond the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    SplitterForm f;
    ui::beginSplitterDrag(f.imgSplitter, f.picSplitter, f.moving, {2, 20});
    ui::dragSplitter(f.imgSplitter, f.picSplitter, f.moving, c.x, f.Width(), Margin);
    EXPECT_EQ(f.picSplitter.Left(), c.bar);
    EXPECT_EQ(f.imgSplitter.Left(), 2000);  // nothing else moves while dragging
  }
}

TEST_F(SplitterTest, AMoveWithoutAPressMovesNothing) {
  SplitterForm f;
  f.picSplitter.setLeft(2000);
  ui::dragSplitter(f.imgSplitter, f.picSplitter, f.moving, 3000.0f, f.Width(), Margin);
  EXPECT_EQ(f.picSplitter.Left(), 2000);
  EXPECT_FALSE(f.picSplitter.Visible());
}

TEST_F(SplitterTest, ReleasingLaysTheWindowOutFromTheBarThenHidesIt) {
  SplitterForm f;
  ui::beginSplitterDrag(f.imgSplitter, f.picSplitter, f.moving, {2, 20});
  ui::dragSplitter(f.imgSplitter, f.picSplitter, f.moving, 1234.0f, f.Width(), Margin);
  int laidOutAt = 0;
  bool barShownWhileLayingOut = false;
  ui::endSplitterDrag(f.picSplitter, f.moving, [&] {
    laidOutAt = f.picSplitter.Left();
    barShownWhileLayingOut = f.picSplitter.Visible();
    f.imgSplitter.setLeft(laidOutAt);  // the window's layout places the grip
  });
  EXPECT_EQ(laidOutAt, 3234);
  EXPECT_TRUE(barShownWhileLayingOut);
  EXPECT_EQ(f.imgSplitter.Left(), 3234);
  EXPECT_FALSE(f.picSplitter.Visible());
  EXPECT_FALSE(f.moving);
}

}  // namespace
