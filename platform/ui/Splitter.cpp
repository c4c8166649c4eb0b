// The drag of a window's splitter (Splitter.h).
#include "platform/ui/Splitter.h"

#include "platform/ui/Control.h"

#include <cmath>

namespace ui {

void beginSplitterDrag(const Control& grip, Control& bar, bool& moving, SplitterBar shape) {
  // The bar's width uses whole-number division, e.g. a grip 75 wide with widthDivisor 2 gives a
  // bar 37 wide.
  bar.Move(grip.Left(), grip.Top(), grip.Width() / shape.widthDivisor, grip.Height() - shape.shorter);
  bar.setVisible(true);
  moving = true;
}

// With margin 500 and width 8000: 120 gives 500, 7900 gives 7500, and 1234.5 gives 1234 under the
// default rounding.
int splitterBarLeft(float pos, int windowWidth, int margin) {
  if (pos < static_cast<float>(margin)) return margin;
  if (pos > static_cast<float>(windowWidth - margin)) return windowWidth - margin;
  return static_cast<int>(std::nearbyint(pos));
}

void dragSplitter(const Control& grip, Control& bar, bool moving, float x, int windowWidth, int margin) {
  if (!moving) return;
  bar.setLeft(splitterBarLeft(static_cast<float>(grip.Left()) + x, windowWidth, margin));
}

void endSplitterDrag(Control& bar, bool& moving, const std::function<void()>& layOut) {
  // Layout runs while the bar is still at its dragged place and still shown, so the window can
  // read its position.
  layOut();
  bar.setVisible(false);
  moving = false;
}

}  // namespace ui
