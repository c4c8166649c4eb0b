// What the program knows of the window manager on its X desktop and of the frames it draws around
// top-level windows: one object, owned by the backend, that every window asks.
//
// The frame a window manager draws depends on the window's kind (its type and decorations, whether
// its size is fixed, whether it is modal), and on the window manager. So frames are learned per
// kind, for the window manager that runs now:
// - from its answer to _NET_REQUEST_FRAME_EXTENTS, for a window manager that names itself on the
//   root window (_NET_SUPPORTING_WM_CHECK, naming a window that names itself too) and lists the
//   request. It is asked about a stand-in with the window's size and properties, made and
//   destroyed for the question, so that the window itself is left as it is; it is waited for a
//   short while only, and asked again about the next window of a kind it has not told;
// - from the frame it drew around a shown window of that kind, as the X server has it (the window
//   it reparented the client into), which covers window managers that name themselves nowhere.
// What is learned goes when the window manager changes: when the window it names itself by, or the
// owner of the screen's manager selection, is another one or is destroyed (a window manager started
// anew may get the same window numbers). Elsewhere (offscreen, other window systems) windows
// have no frame.
//
// Frames are in Qt's pixels: left, top, right and bottom, around the client area.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QMargins>
#include <QPoint>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QWindow;

namespace ui::qt {

// The frame drawn around a shown window and where its outer corner stands on the desktop; whether
// it is settled: the window manager tells that frame (or tells none), rather than being amid
// drawing it anew.
struct DrawnFrame {
  QMargins frame;
  QPoint corner;
  bool settled = true;
};

// What a native event of a window (QWidget::nativeEvent) tells of its frame.
enum class FrameNews {
  None,
  Mapped,    // the window shows: its frame may be drawn now
  Unmapped,  // the window no longer shows
  Changed,   // the window manager reparented the window or told its frame anew
};

class WindowFrames : private QAbstractNativeEventFilter {
 public:
  WindowFrames();
  ~WindowFrames() override;
  WindowFrames(const WindowFrames&) = delete;
  WindowFrames& operator=(const WindowFrames&) = delete;

  // The frame learned for a window of `window`'s kind from the window manager that runs now:
  // none where no window manager frames windows (known only once one window was drawn); nothing
  // when not learned. A few round trips to the X server; never waits for the window manager.
  std::optional<QMargins> known(const QWindow& window);

  // The frame that will be drawn around `window`, created and not shown, as it is now: what is
  // known; else the window manager's answer, waited for at most AnswerWaitMs; else nothing. The
  // program stands still for that wait only for the first window of a kind.
  std::optional<QMargins> beforeShowing(QWindow& window);

  // For a window whose frame is not known: the frame as large on each side as the window manager
  // that runs now has drawn or told for any kind; none when it has told none yet. Never waits.
  QMargins estimate();

  // The frame drawn around `window` now and where it stands, as the X server has it; learned for
  // the window's kind while the window is in its normal state. Nothing while the window does not
  // show (a frame told for a window that is hidden is not taken). A few round trips.
  std::optional<DrawnFrame> drawn(const QWindow& window);

  // What a native event of a window tells of its frame. Asks the X server nothing.
  FrameNews news(const QByteArray& eventType, const void* message) const;

  // The longest the window manager's answer is waited for.
  static constexpr int AnswerWaitMs = 200;

 private:
  struct Kind {
    int flags = 0;
    bool fixed = false, modal = false;
    auto key() const { return std::tie(flags, fixed, modal); }
    bool operator<(const Kind& other) const { return key() < other.key(); }
  };
  static Kind kindOf(const QWindow& window);
  // The window manager that runs now, as the desktop names it.
  struct Manager {
    uint32_t named = 0;      // the window it names itself by (0: none)
    uint32_t selection = 0;  // the owner of the screen's manager selection (0: none)
    bool answers = false;    // it lists the frame request
    bool operator==(const Manager& o) const { return named == o.named && selection == o.selection; }
  };
  // The window manager that runs now; what was learned of another one goes.
  Manager follow();
  // The window manager's windows destroyed: it has ended.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  std::optional<QMargins> ask(QWindow& window);

  struct X;
  std::unique_ptr<X> x_;
  Manager manager_;
  std::map<Kind, QMargins> learned_;
};

}  // namespace ui::qt
