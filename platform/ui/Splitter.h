#pragma once
// The drag of a splitter between two panes of a window. A splitter is a grip (an image under the
// sizing pointer, whose left edge is the splitter's position) and a bar (a picture box, hidden but
// while the user drags). The window keeps its dragging flag, its limits and its layout, and calls
// these from the grip's mouse events: pressing shows the bar over the grip, moving takes the bar
// along within the window's margins, releasing lays the window out from the bar and hides it.
#include <functional>

namespace ui {

class Control;

// The bar's shape while it is dragged.
struct SplitterBar {
  int widthDivisor;  // the grip's width divided by this (whole-number division) is the bar's width
  int shorter;       // taken from the grip's height for the bar's height
};

// Mouse down on the grip: the bar at the grip's left and top edges, shaped as `shape` says, shown;
// the drag begins.
void beginSplitterDrag(const Control& grip, Control& bar, bool& moving, SplitterBar shape);

// Where the bar goes for a pointer at `pos` (the grip's left edge plus the pointer's x): at least
// `margin` from either edge of a window `windowWidth` wide, else at pos to the nearest whole
// number (halves to the even neighbour).
int splitterBarLeft(float pos, int windowWidth, int margin);

// Mouse move over the grip, `x` from its left edge: while dragging, the bar follows the pointer
// (splitterBarLeft). Nothing else moves before the button is released.
void dragSplitter(const Control& grip, Control& bar, bool moving, float x, int windowWidth, int margin);

// Mouse up: the window lays itself out from the bar's position (with its own limits, placing the
// grip), then the bar is hidden and the drag ends.
void endSplitterDrag(Control& bar, bool& moving, const std::function<void()>& layOut);

}  // namespace ui
