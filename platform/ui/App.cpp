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

namespace ui {

AppObject& App() {
  static AppObject app = [] {
    AppObject a;
    QString file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (file.isEmpty()) {
      a.Path = QDir::currentPath();
      a.EXEName = QStringLiteral("OPCVindle");
    } else {
      QFileInfo fi(file);
      a.Path = fi.absolutePath();
      a.EXEName = fi.completeBaseName();
    }
    return a;
  }();
  return app;
}

namespace {
struct ScreenState {
  int width = 1920 * 15;
  int height = 1080 * 15;
  int tpp = 15;
  int pointer = 0;
  QList<QRect> screens{QRect(0, 0, 1920, 1080)};  // in pixels
};
ScreenState& screen() {
  static ScreenState s;
  return s;
}
int64_t& locked() {
  static int64_t h = 0;
  return h;
}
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
  screen().tpp = twipsPerPixel > 0 ? twipsPerPixel : 15;
  screen().width = widthPixels * screen().tpp;
  screen().height = heightPixels * screen().tpp;
  screen().screens = {QRect(0, 0, widthPixels, heightPixels)};
}
void setScreens(const QList<QRect>& pixels) { screen().screens = pixels; }
bool onScreen(int64_t left, int64_t top, int64_t width, int64_t height) {
  const int64_t right = left + std::max<int64_t>(width, 1);
  const int64_t bottom = top + std::max<int64_t>(height, 1);
  const int64_t tpp = screen().tpp;
  for (const QRect& r : screen().screens) {
    if (left < (int64_t{r.x()} + r.width()) * tpp && right > int64_t{r.x()} * tpp &&
        top < (int64_t{r.y()} + r.height()) * tpp && bottom > int64_t{r.y()} * tpp)
      return true;
  }
  return false;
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
    first = any ? std::min(first, from) : from;
    last = any ? std::max(last, to) : to;
    any = true;
  }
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
  return f ? f->hWnd() : 0;
}

bool SetForegroundWindow(int64_t hWnd) {
  Form* f = formFromHandle(hWnd);
  if (!f) return false;
  if (f->Visible()) {
    f->userActivate();
    if (Backend::installed()) Backend::instance().bringToFront(*f);
  }
  return true;
}

int64_t SetActiveWindow(int64_t hWnd) {
  int64_t previous = GetActiveWindow();
  Form* f = formFromHandle(hWnd);
  if (!f) return 0;
  if (f->Visible()) f->userActivate();
  return previous;
}

bool InSendMessage() { return false; }

bool LockWindowUpdate(int64_t hWnd) {
  if (hWnd != 0 && locked() != 0 && locked() != hWnd) return false;  // one window at a time
  locked() = hWnd;
  Backend::instance().lockWindowUpdate(hWnd);
  return true;
}

int64_t lockedWindow() { return locked(); }

int32_t RevokeDragDrop(int64_t hWnd) {
  Control* c = controlFromHandle(hWnd);
  if (!c) return static_cast<int32_t>(0x80040100u);  // DRAGDROP_E_NOTREGISTERED
  if (c->OLEDropMode() != vbOLEDropNone) c->setOLEDropMode(vbOLEDropNone);
  return 0;
}

int32_t KillKey(int64_t hWnd) {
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

bool dropHeldInput(UserInput input) {
  if (!rt::EventLoop::inputHeld()) return false;
  if (input == UserInput::Press && !App().OleRequestPendingMsgText.isEmpty() &&
      rt::EventLoop::takePendingNotice(App().OleRequestPendingTimeout))
    MsgBox(App().OleRequestPendingMsgText, vbOKOnly);
  return true;
}

int beepCount() { return beeps(); }

}  // namespace ui
