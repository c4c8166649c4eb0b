// What the program knows of the window manager on its X desktop and of the frames it draws around
// top-level windows: one object, owned by the backend, that every window asks.
//
// The frame a window manager draws depends on the window's kind (WindowKind) and on the window
// manager. The frame of a window is the one the window manager tells on it (_NET_FRAME_EXTENTS),
// where it tells frames at all: a window manager may draw more than it tells (invisible borders to
// grab for a resize), and what it tells is what it places by. Only where it tells none (it names
// itself nowhere, or does not list that property) is the frame read from the X server's window
// tree: the window it reparented the client into.
//
// Frames are learned per kind, for the window manager that runs now:
// - from its answer to _NET_REQUEST_FRAME_EXTENTS, for a window manager that names itself on the
//   root window (_NET_SUPPORTING_WM_CHECK, naming a window that names itself too) and lists the
//   request. It is asked about a stand-in with the window's size and properties, so that the window
//   itself is left as it is. The answer is waited for a short while, and only from a window manager
//   that has not been asked yet or answered its last question in time; one that did not is asked
//   without a wait, and its answer is taken for its kind whenever it comes (the stand-in stays until
//   then, or a while at most);
// - from the frame around a shown window of that kind.
// What is learned goes when the window manager changes: when the window it names itself by, or the
// owner of the screen's manager selection, is another one or is destroyed (a window manager started
// anew may get the same window numbers). Elsewhere (offscreen, other window systems) windows
// have no frame.
//
// Frames are in Qt's pixels: left, top, right and bottom, around the client area.
#pragma once

#include "platform/ui/qt/DesktopPlacement.h"
#include "platform/ui/qt/WindowKind.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QWindow;

namespace ui::qt {

// What a native event of a window (QWidget::nativeEvent) tells of its frame.
enum class FrameNews {
  None,
  Mapped,      // the window shows: its frame may be drawn now
  Unmapped,    // the window no longer shows
  Configured,  // the window was moved or sized (by the X server, or as the window manager tells)
  Changed,     // the window manager reparented the window, or told its frame or its state anew
  Exposed,     // the window, or a part of it, shows anew (its frame may have shown around it)
  Managed,     // the window manager took the window or let it go (its WM_STATE changed)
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
  // known; else the window manager's answer, waited for at most AnswerWaitMs where the window
  // manager answers in time (see above); else nothing.
  std::optional<QMargins> beforeShowing(QWindow& window);

  // Whether a window goes to the window manager that runs now by its client area (its gravity static
  // from the start): where it has told the frame of a window before the window showed, or has put a
  // window's client area where the window asked for its frame's corner (it places the client area
  // where asked, whatever the gravity: matchbox). Such a window manager places a window by its
  // client area as asked, also one whose frame it has not told yet (its answer came late): the
  // window stands at the frame expected, and is corrected where it stands in another, its gravity
  // unchanged (openbox, whose gravity changed while a window shows, would move the window by its
  // frame). Others are asked to place a window by its frame's corner, where some place a window by
  // its client area wrongly (fvwm moves it a few pixels down). Asks the X server nothing.
  bool placesByClientArea() const { return x_ && ((manager_.answers && answered_) || clientAreaAsAsked_); }
  // The window manager that runs now put a window's client area where the window asked for its
  // frame's corner. Asks the X server nothing.
  void learnPlacesByClientArea() { clientAreaAsAsked_ = x_ != nullptr; }

  // For a window whose frame is not known: the frame as large on each side as the window manager
  // that runs now has drawn or told for any kind; none when it has told none yet. Never waits.
  QMargins estimate();

  // Where `window` stands now, as the X server has it, with the frame the window manager tells (or
  // has drawn, where it tells none), and whether the window manager holds it in its normal state
  // (_NET_WM_STATE: neither maximised nor full screen; Qt may hear of a change only later). Nothing
  // while the window does not show (a frame told for a window that is hidden is not taken). A few
  // round trips.
  std::optional<Standing> standing(const QWindow& window);

  // The width of `window`'s own border (which a window manager that frames nothing may draw on the
  // window itself: dwm), in Qt's pixels; none elsewhere. One round trip.
  int ownBorder(const QWindow& window);

  // The frame the window manager stands `window` in, in its normal state: the frame of its kind
  // from now on. Asks the X server nothing.
  void learn(const QWindow& window, const QMargins& frame);

  // From now on, a window manager that takes `window` anew (it starts, or takes over from another)
  // keeps its client area where it stands, and frames it there (its gravity is static). Two round
  // trips.
  void keepClientInPlace(const QWindow& window);

  // Whether the window manager holds `window` from a showing of it: the window is in its frame (not
  // on the root) and its WM_STATE is Normal or Iconic. A window shown again waits until it is let
  // go, as the window conventions ask: mapped in the frame the window manager is about to let go,
  // it may be dropped with it. And whether the X server has the window mapped, and shows it (it
  // and every window around it mapped). One round trip.
  struct Hold {
    bool held = false;
    bool mapped = false;
    bool viewable = false;
  };
  Hold hold(const QWindow& window);

  // Maps `window` again, as Qt mapped it: for a window whose map the window manager dropped. Asks
  // nothing.
  void mapAgain(const QWindow& window);

  // What a native event of a window tells of its frame. Asks the X server nothing.
  FrameNews news(const QByteArray& eventType, const void* message) const;

  // How often and how long in all the program has stood still for the window manager's answers.
  struct Waited {
    int times = 0;
    qint64 ms = 0;
  };
  Waited waited() const { return waited_; }

  // The longest the window manager's answer is waited for.
  static constexpr int AnswerWaitMs = 200;
  // How long the questions the window manager has not answered stay open after the last one.
  static constexpr int QuestionOpenMs = 10000;

 private:
  // The window manager that runs now, as the desktop names it.
  struct Manager {
    uint32_t named = 0;        // the window it names itself by (0: none)
    uint32_t selection = 0;    // the owner of the screen's manager selection (0: none)
    bool answers = false;      // it lists the frame request
    bool tellsFrames = false;  // it lists _NET_FRAME_EXTENTS
    bool operator==(const Manager& o) const { return named == o.named && selection == o.selection; }
  };
  // Whether the window manager's answers are waited for: until it leaves a question unanswered in
  // time, and again once it answers.
  enum class Answering { NotAsked, InTime, Late };
  // The window manager that runs now; what was learned of another one goes.
  Manager follow();
  // Forgets what was learned of the window manager, and closes its open questions.
  void forget();
  // Takes the window manager's answer about a stand-in, if it has given one; closes the question.
  bool takeAnswer(uint32_t standIn);
  void closeQuestion(uint32_t standIn);
  // The window manager's windows destroyed: it has ended. A late answer about a stand-in.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  // Asks the window manager about a stand-in of `window`; waits for the answer when `wait`.
  std::optional<QMargins> ask(QWindow& window, bool wait);

  struct X;
  std::unique_ptr<X> x_;
  Manager manager_;
  Answering answering_ = Answering::NotAsked;
  // The window manager that runs now has answered a question (in time or late); it has put a
  // window's client area where the window asked for its frame's corner.
  bool answered_ = false;
  bool clientAreaAsAsked_ = false;
  std::map<WindowKind, QMargins> learned_;
  // The stand-ins whose answers have yet to come, with the kind each stands for and its scale.
  struct Question {
    WindowKind kind;
    double ratio = 1.0;
  };
  std::map<uint32_t, Question> open_;
  QTimer closeOpen_;
  Waited waited_;
};

}  // namespace ui::qt
