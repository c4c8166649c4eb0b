/*
 * Holds the process-wide App object, the Screen object's state and the window functions that forms
 * call. App() builds its object on its first call, from the running program's file. The Screen
 * functions read and write one static ScreenState. It keeps its screens in pixels, while every
 * rectangle asked about is in twips, converted through one twips-per-pixel value. The geometry
 * queries (onScreen, withinUsableAreas, usableArea, largestWindowWidth/Height) read the screens as
 * they stand, so a caller that needs current values calls measure first. The window functions map
 * handles to forms or controls and pass the work on to the backend, with the locked window and a
 * beep count kept in two more statics.
 */
#include "platform/ui/App.h"

#include "platform/runtime/EventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

namespace ui {

AppObject& App() {
  // A function-local static is initialised once, on the first call, so the lambda runs once and
  // later calls return the same object.
  static AppObject app = [] {
    AppObject a;
    // applicationFilePath is only asked while a QCoreApplication exists; otherwise file stays
    // empty, and the current folder and a fixed name are used.
    QString file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (file.isEmpty()) {
      a.Path = QDir::currentPath();
      a.EXEName = QStringLiteral("OPCVindle");
    } else {
      QFileInfo fi(file);
      a.Path = fi.absolutePath();
      // completeBaseName drops only the last suffix, so a file "a.b.exe" gives the EXEName "a.b".
      a.EXEName = fi.completeBaseName();
    }
    return a;
  }();
  return app;
}

namespace {
// Width and height are in twips, and one twips-per-pixel value serves both axes. The defaults
// describe one 1920 x 1080 screen at 15 twips per pixel, so Width() starts at 28800 and Height()
// at 16200.
struct ScreenState {
  int width = 1920 * 15;
  int height = 1080 * 15;
  int tpp = 15;
  int pointer = 0;
  QList<QRect> screens{QRect(0, 0, 1920, 1080)};  // in pixels
  QList<QRect> usable;                            // in pixels, by the screens' index
};
ScreenState& screen() {
  static ScreenState s;
  return s;
}
// The handle LockWindowUpdate holds now; 0 means that no window is locked.
int64_t& locked() {
  static int64_t h = 0;
  return h;
}
// Counts every Beep call, whatever the backend does with it.
int& beeps() {
  static int n = 0;
  return n;
}
}  // namespace

namespace Screen {
int Width() { return screen().width; }
int Height() { return screen().height; }
int TwipsPerPixelX() { return screen().tpp; }
int TwipsPerPixelY() { return screen().tpp; }
void setSize(int widthPixels, int heightPixels, int twipsPerPixel) {
  // A twipsPerPixel of 0 or less falls back to 15. For example, 1280 x 720 at 15 gives Width 19200
  // and Height 10800 twips.
  screen().tpp = twipsPerPixel > 0 ? twipsPerPixel : 15;
  screen().width = widthPixels * screen().tpp;
  screen().height = heightPixels * screen().tpp;
  // The usable list is left empty here, so usableBox takes the single screen as wholly usable.
  setScreens({QRect(0, 0, widthPixels, heightPixels)});
}
void setScreens(const QList<QRect>& pixels, const QList<QRect>& usablePixels) {
  screen().screens = pixels;
  // usablePixels may be shorter than pixels; usableBox takes a screen whose index it lacks as
  // wholly usable.
  screen().usable = usablePixels;
}
namespace {
// A rectangle in twips by its edges: from left and top up to, not including, right and bottom.
struct Box {
  int64_t left, top, right, bottom;
  // The test is half-open, so a point on the right or bottom edge lies outside. This matches the
  // cell edges that withinUsableAreas tests.
  bool holds(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool empty() const { return left >= right || top >= bottom; }
  Box within(const Box& o) const {
    // This is the intersection of the two boxes. When they do not overlap it comes out with left
    // >= right or top >= bottom, which empty() reports.
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  // In a double: the area of a large window on a large screen may pass a 64-bit number's range.
  double area() const { return empty() ? 0.0 : static_cast<double>(right - left) * static_cast<double>(bottom - top); }
};
// A window's rectangle (an empty one counts as one twip).
Box windowBox(int64_t left, int64_t top, int64_t width, int64_t height) {
  // A width or height of 0 or less becomes 1 twip, so even an empty window has one point to test.
  return {left, top, left + std::max<int64_t>(width, 1), top + std::max<int64_t>(height, 1)};
}
Box twipsBox(const QRect& pixels) {
  const int64_t tpp = screen().tpp;
  // The values are widened to 64 bits before the multiplication, so large pixel values times tpp
  // do not overflow int. For example, x 1920 with width 1920 at 15 gives left 28800 and right
  // 57600.
  return {int64_t{pixels.x()} * tpp, int64_t{pixels.y()} * tpp, (int64_t{pixels.x()} + pixels.width()) * tpp,
          (int64_t{pixels.y()} + pixels.height()) * tpp};
}
Box usableBox(qsizetype index) {
  const ScreenState& s = screen();
  // index must be a valid index into screens; usable is read only when it has an entry at that
  // index.
  return twipsBox(index < s.usable.size() ? s.usable[index] : s.screens[index]);
}
}  // namespace
void measure() {
  // It asks only a backend that is already installed, because instance() would create a headless
  // one.
  if (Backend::installed()) Backend::instance().measureScreens();
}
bool onScreen(int64_t left, int64_t top, int64_t width, int64_t height) {
  const Box window = windowBox(left, top, width, height);
  // The result is false when there are no screens, and true as soon as one screen overlaps the
  // window by at least one twip.
  return std::any_of(screen().screens.cbegin(), screen().screens.cend(),
                     [&](const QRect& r) { return !window.within(twipsBox(r)).empty(); });
}
bool withinUsableAreas(int64_t left, int64_t top, int64_t width, int64_t height) {
  const Box window = windowBox(left, top, width, height);
  std::vector<Box> parts;
  // The window's own edges come first, so the cells span the whole window, including the strips
  // that no part covers.
  std::vector<int64_t> xs{window.left, window.right}, ys{window.top, window.bottom};
  for (qsizetype i = 0; i < screen().screens.size(); ++i) {
    const Box part = window.within(usableBox(i));
    if (part.empty()) continue;
    parts.push_back(part);
    xs.insert(xs.end(), {part.left, part.right});
    ys.insert(ys.end(), {part.top, part.bottom});
  }
  // The parts' edges cut the window into cells that each lie wholly within a part or outside all.
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      // Repeated edges after sorting give zero-width strips, which are skipped.
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      // Each cell is tested only at its top-left corner. No part edge crosses a cell's inside, so
      // that one point decides the whole cell. For example, with usable parts x 0..50 and 50..100,
      // a window spanning 0..100 is cut at 50 and both halves are held, giving true. With only
      // 0..60 usable, the cell 60..100 is held by no part, giving false.
      if (std::none_of(parts.cbegin(), parts.cend(), [&](const Box& p) { return p.holds(xs[i], ys[j]); })) return false;
    }
  }
  return true;
}
QRect usableArea(int64_t left, int64_t top, int64_t width, int64_t height) {
  const Box window = windowBox(left, top, width, height);
  const QList<QRect>& screens = screen().screens;
  // This returns the first screen, in list order, whose box holds the point, or -1 when none does.
  auto holding = [&](int64_t x, int64_t y) {
    for (qsizetype i = 0; i < screens.size(); ++i)
      if (twipsBox(screens[i]).holds(x, y)) return i;
    return qsizetype{-1};
  };
  qsizetype chosen = holding(window.left, window.top);
  if (chosen < 0) {
    double most = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
      const double part = window.within(twipsBox(screens[i])).area();
      // The comparison is strict, so a tie keeps the earlier screen and a screen with zero overlap
      // is never chosen.
      if (part > most) {
        most = part;
        chosen = i;
      }
    }
  }
  // The primary screen is the one that holds the origin.
  if (chosen < 0) chosen = holding(0, 0);
  // When no screen holds the origin either, the whole Width x Height in twips is returned.
  const Box area = chosen >= 0 ? usableBox(chosen) : Box{0, 0, Width(), Height()};
  auto length = [](int64_t v) {
    // Twips values outside int's range are clamped rather than wrapped when they go into a QRect.
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  return QRect(length(area.left), length(area.top), length(std::max<int64_t>(0, area.right - area.left)),
               length(std::max<int64_t>(0, area.bottom - area.top)));
}
namespace {
// A window system takes windows of at most this many pixels either way (X11's 16-bit sizes).
constexpr int64_t LargestWindowPixels = 32767;
// The extent of the desktop in pixels along one axis: from the first screen's start to the last
// screen's end.
template <typename Start, typename Length>
int largestWindow(Start start, Length length) {
  int64_t first = 0, last = 0;
  bool any = false;
  for (const QRect& r : screen().screens) {
    const int64_t from = start(r), to = from + length(r);
    // first takes the least start and last the greatest end. With screens at x -1920 and 0, each
    // 1920 wide, first is -1920 and last is 1920, a span of 3840 pixels.
    first = any ? std::min(first, from) : from;
    last = any ? std::max(last, to) : to;
    any = true;
  }
  // With no screens, first and last stay 0 and the result is 0. The clamp to 32767 pixels comes
  // before the conversion to twips, so 3840 pixels at 15 gives 57600 twips.
  const int64_t pixels = std::clamp<int64_t>(last - first, 0, LargestWindowPixels);
  return static_cast<int>(std::min<int64_t>(pixels * screen().tpp, std::numeric_limits<int>::max()));
}
}  // namespace
int largestWindowWidth() {
  return largestWindow([](const QRect& r) { return int64_t{r.x()}; },
                       [](const QRect& r) { return int64_t{r.width()}; });
}
int largestWindowHeight() {
  return largestWindow([](const QRect& r) { return int64_t{r.y()}; },
                       [](const QRect& r) { return int64_t{r.height()}; });
}
int MousePointer() { return screen().pointer; }
void setMousePointer(int v) { screen().pointer = v; }
}  // namespace Screen

int64_t GetActiveWindow() {
  Form* f = ActiveForm();
  // With no active form the result is 0.
  return f ? f->hWnd() : 0;
}

bool SetForegroundWindow(int64_t hWnd) {
  Form* f = formFromHandle(hWnd);
  if (!f) return false;
  // A hidden form is neither activated nor raised, yet the result is still true because the handle
  // named a form.
  if (f->Visible()) {
    f->userActivate();
    if (Backend::installed()) Backend::instance().bringToFront(*f);
  }
  return true;
}

int64_t SetActiveWindow(int64_t hWnd) {
  // The previous handle is read before the activation, so the caller gets the window that was
  // active before this call.
  int64_t previous = GetActiveWindow();
  Form* f = formFromHandle(hWnd);
  // An unknown handle returns 0 and leaves the active window as it is.
  if (!f) return 0;
  if (f->Visible()) f->userActivate();
  return previous;
}

bool InSendMessage() { return false; }

bool LockWindowUpdate(int64_t hWnd) {
  // Locking a second window while another is locked fails and changes nothing. Passing 0 always
  // unlocks, and locking the same handle again succeeds.
  if (hWnd != 0 && locked() != 0 && locked() != hWnd) return false;  // one window at a time
  locked() = hWnd;
  // Unlike measure, this goes through instance(), which installs a headless backend when none is
  // installed.
  Backend::instance().lockWindowUpdate(hWnd);
  return true;
}

int64_t lockedWindow() { return locked(); }

int32_t RevokeDragDrop(int64_t hWnd) {
  Control* c = controlFromHandle(hWnd);
  if (!c) return static_cast<int32_t>(0x80040100u);  // DRAGDROP_E_NOTREGISTERED
  // The drop mode is written only when it differs from none.
  if (c->OLEDropMode() != vbOLEDropNone) c->setOLEDropMode(vbOLEDropNone);
  return 0;
}

int32_t KillKey(int64_t hWnd) {
  // The second argument picks keyboard input (true) rather than mouse input.
  discardQueuedInput(hWnd, true);
  return 1;
}

int32_t KillMouse(int64_t hWnd) {
  discardQueuedInput(hWnd, false);
  return 1;
}

void Beep() {
  ++beeps();
  Backend::instance().beep();
}

// A false result tells the backend to hand the input on as usual.
bool dropHeldInput(UserInput input) {
  if (!rt::EventLoop::inputHeld()) return false;
  // The notice is considered only for a press with a message text set. Because of the && order,
  // takePendingNotice is asked only in that case, and it decides from the timeout whether the
  // notice is due.
  if (input == UserInput::Press && !App().OleRequestPendingMsgText.isEmpty() &&
      rt::EventLoop::takePendingNotice(App().OleRequestPendingTimeout))
    MsgBox(App().OleRequestPendingMsgText, vbOKOnly);
  // The press that brings up the notice is itself dropped.
  return true;
}

int beepCount() { return beeps(); }

}  // namespace ui
