// How the program's windows open on a real desktop of one screen of 1024 x 768 pixels
// (DesktopFixture.h): the navigator, the available-properties window, the network browser, the
// registry view and the main window. Built once for each window manager (VINDLE_WINDOW_MANAGER):
// openbox, fluxbox (which answers no frame request for a window it does not manage), twm (which
// names itself nowhere), metacity (which draws borders invisible outside the frame it tells), fvwm
// (which lists no frame request), dwm (which tiles the main window, floats dialogs and frames them
// in nothing but a border it draws on the window itself), matchbox (which fills the screen with the
// main window, and puts a dialog's client area where the dialog asks for its frame's corner, in a
// frame it tells nowhere), i3 (which tiles the main window and floats dialogs in a frame it tells
// nowhere), icewm (which drops a window mapped into the frame it is about to let go), the test's own
// silent one (which names itself but never tells a frame), none; and once
// with openbox stopped for 3 s, longer than the program waits for it, as the first dialog of each
// test opens (VINDLE_STALLED).
//
// Each window opens once: from the moment it shows until well after, neither its frame nor its
// client area moves or changes size, unless the user or the window manager moves it. The one
// exception is the first window of each kind (the program's own idea of it, WindowKind: the kind
// that decides the frame) in a run where the window manager told no frame for that kind
// before the window showed: it may be corrected once, right after it shows; and under matchbox the
// first window it puts by its client area, which the program learns from. A window's title bar
// is never above the screen, unless its stored place puts it there and the window manager leaves
// it there. Each window stores where its frame stands when it closes (the frame the window manager
// tells, where it tells one), and opens there next time, start after start. Stored at default
// places, stored larger than the screen (each then fills the screen, title bar and all), stored
// partly above and left of the screen (where a window manager that keeps title bars on the screen
// puts it, the program leaves it), stored elsewhere and opened in three starts in a row, moved and
// resized by the user, and opened again while the window manager, busy, has yet to let it go from its
// last showing (the main window closed while it waits to show closes). Moved and sized by the user once it has stood a
// while, past each wait of the program, the registry view is stored as it stands (at its least size where sized below
// it); once a window that the program moved stands, the program is at rest.
//
// As a window opens, the program waits for the window manager's answer at most once, and no longer
// than it waits for one (as the program counts its own waits, which the machine's load does not
// lengthen); not at all for a window manager that never answers or is never asked. While the
// window manager is stopped, the program never stands still for 1.5 s.
//
// With a window manager that comes or goes while the program runs (VINDLE_CHANGE_ROWS): the main
// window shown without one, then the test program's own started; and shown under openbox, then
// openbox replaced by the test program's own. The main window keeps its client area where it
// stands, takes the new frame once, and stores where that frame stands.
//
// Under openbox, also: a window manager slow to answer (0.8 s); the navigator closed and opened
// again twenty times; the stand-ins the program asks the window manager about go (the program's X
// windows, counted while openbox is restarted and asked anew); the navigator placed by its frame's
// corner at its first opening after openbox started anew, and by its client area at the next; the
// registry view at its least size while fvwm is replaced by openbox, whose frame is thinner; and the
// main window maximised by openbox at its map (a rule of its configuration), made normal by the
// user, in three starts.
//
// The main window maximised or minimised by the user before its correction is carried out, under
// openbox stalled, metacity and icewm, then made normal, in three starts; and maximised by the
// program while its request of a place is pending, under openbox, metacity and icewm: it is asked
// nothing while it is maximised. Under the test program's own window manager refusing every request
// of the program (it frames windows and tells their frames): each request is asked once, counted as
// the program asks the X server, and the window is stored as it stands.
//
// Skipped where Xvfb or the window manager is missing (scripts/deps installs them).
#include "core/RegistryHandler.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "discovery/NetBrowser.h"
#include "discovery/QueryRegistry.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/frmNavigator.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/Headless.h"
#include "platform/ui/qt/DesktopPlacement.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/WindowFrames.h"
#include "platform/ui/qt/WindowKind.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/QtProgramFixture.h"
#include "tests/app/SizeHintsLog.h"
#include "tests/support/StoredMainWindowSize.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRect>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#ifndef VINDLE_WINDOW_MANAGER
#error "VINDLE_WINDOW_MANAGER names the desktop's window manager"
#endif

namespace {

using desktoptest::Standing;
using desktoptest::WindowManager;
using Waited = ui::qt::WindowFrames::Waited;

constexpr WindowManager Manager = WindowManager::VINDLE_WINDOW_MANAGER;
constexpr bool Stalled = VINDLE_STALLED;
// Whether the window manager draws frames around windows (dwm's is the border it draws on the window
// itself).
constexpr bool Framing =
    Manager == WindowManager::Openbox || Manager == WindowManager::Fluxbox || Manager == WindowManager::Twm ||
    Manager == WindowManager::Metacity || Manager == WindowManager::Fvwm || Manager == WindowManager::Dwm ||
    Manager == WindowManager::Matchbox || Manager == WindowManager::I3 || Manager == WindowManager::Icewm;
// Whether it answers the frame request (the others: fluxbox and the silent one list it but never
// answer it for a window they do not manage; fvwm lists it not; twm names itself nowhere).
constexpr bool Answers =
    Manager == WindowManager::Openbox || Manager == WindowManager::Metacity || Manager == WindowManager::Icewm;
// Whether it tells the frame of a window before the window shows (where it draws none, there is
// none to tell).
constexpr bool TellsFramesBefore = !Framing || (Answers && !Stalled);
// Whether it puts a window placed partly above the screen where its title bar shows (dwm: where its
// border shows, below its bar; matchbox centres a dialog placed off the screen; icewm, twm and fvwm
// leave it where it was placed).
constexpr bool KeepsTitleBarsOnScreen = Manager == WindowManager::Openbox || Manager == WindowManager::Fluxbox ||
                                        Manager == WindowManager::Metacity || Manager == WindowManager::Dwm ||
                                        Manager == WindowManager::Matchbox;
// Whether it gives the main window a place and size of its own, whatever the window asks for: dwm and
// i3 tile it, matchbox fills the screen with it.
constexpr bool ArrangesTheMainWindow =
    Manager == WindowManager::Dwm || Manager == WindowManager::I3 || Manager == WindowManager::Matchbox;
// Whether it puts a window's client area where the window asks for its frame's corner, whatever its
// gravity (matchbox): the program learns so from the first window it finds there, which it corrects
// once, whatever its kind.
constexpr bool PutsClientAreasAtTheCornerAsked = Manager == WindowManager::Matchbox;
// Whether it keeps the client area of a window it takes while the window shows where it stands, as
// the window asks (its gravity is static); fvwm puts it a few pixels lower, and dwm puts the border
// it draws where the window stood, the client area inside it.
constexpr bool KeepsClientAreas = Manager != WindowManager::Fvwm && Manager != WindowManager::Dwm;
// How much longer than the program waits for an answer a wait may be counted: the program looks for
// the answer each millisecond, and its last look may end a little after the wait (later on a busy
// machine; still well below the 2 s the program once stood still).
constexpr qint64 WaitSlackMs = 300;
// How long the window manager is stopped as the first dialog of a test opens.
constexpr int StallMs = Stalled ? 3000 : 0;
// How long a window that opens is waited for before it is taken as never shown.
constexpr qint64 NotShownLimitMs = 20000;

const QRect Screen(0, 0, 1024, 768);

// Whether the window manager puts a dialog as large as the screen where it fills the screen: its
// frame does, but matchbox keeps it off the strip of the main window's title bar at the top, and dwm
// moves it below its bar where its middle would cover the bar, keeping its size (the bar is no panel:
// it keeps no strip of the screen that the program could learn).
const QRect MatchboxDialogArea(0, 20, 1024, 748);
bool fillsTheScreenAsTheWindowManagerLets(const QRect& frame) {
  if (Manager == WindowManager::Matchbox) return frame == MatchboxDialogArea;
  if (Manager == WindowManager::Dwm) return frame.size() == Screen.size() && frame.left() == 0 && frame.top() >= 0;
  return frame == Screen;
}

desktoptest::Desktop& oneScreen() {
  static desktoptest::Desktop d({"1024x768", {}, {}, Manager});
  return d;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string text(const Standing& s) { return "frame " + text(s.frame) + ", client " + text(s.client); }

// One of the dialogs: its settings key, how it opens (run from the event loop, it returns once the
// window has closed) and how the user closes it.
struct Dialog {
  const char* name;
  const char16_t* settings;
  std::function<void()> open;
  std::function<void(QWidget*)> close;
};

void escape(QWidget* window) {
  QWidget* to = QApplication::focusWidget();
  if (!to || to->window() != window) to = window;
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// What one opening of a window showed: where its window stood from the moment it showed, each time
// its frame or the size of its client area changed; its kind; the longest the program stood still
// while the window manager was stopped; and how often and how long the program waited for the
// window manager's answers meanwhile.
struct Opening {
  std::vector<Standing> seen;
  size_t seenBeforeTheUser = 0;  // of them, before the user acted on the window (all when the user did not)
  std::string kind;
  qint64 longestStillMs = 0;
  Waited waited;
  // The window, and the size hints the program wrote for it from the moment it showed.
  xcb_window_t id = 0;
  size_t hintsFrom = 0;
  std::vector<desktoptest::SizeHintsWritten> hints() const { return desktoptest::sizeHintsWrittenSince(hintsFrom, id); }

  // Notes where `window` stands now, when its frame or the size of its client area changed. (Where
  // the client area lies within the frame is the window manager's own business: it may settle it a
  // moment after it draws the frame. A window the X server cannot tell of, as a window manager
  // destroys the frame around it, stands nowhere new. Nor does one read while the window manager
  // is half-way through sizing it: a window manager that draws its own frame sizes the frame and
  // the client area in two requests, and a client area that does not lie within its frame is read
  // between them.)
  void note(xcb_connection_t* c, QWidget* window) {
    const Standing now = desktoptest::standing(c, static_cast<xcb_window_t>(window->winId()));
    if (now.client.isEmpty() || !now.frame.contains(now.client)) return;
    if (seen.empty() || seen.back().frame != now.frame || seen.back().client.size() != now.client.size())
      seen.push_back(now);
  }
};

// What the X server tells the desktop's connection of the windows while the object lives: the
// root's children (the frames) configured, mapped, reparented or destroyed, the window manager's
// list of windows changed, and, once followed, a window's own such changes and its properties (its
// frame told anew).
class Changes {
 public:
  explicit Changes(xcb_connection_t* c) : c_(c), root_(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {
    select(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  }
  ~Changes() {
    select(root_, 0);
    if (window_ != XCB_WINDOW_NONE) select(window_, 0);
    // Told whatever came before the selection ended.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    told();
  }
  Changes(const Changes&) = delete;
  Changes& operator=(const Changes&) = delete;

  void follow(xcb_window_t window) {
    window_ = window;
    select(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  }
  // Whether the X server told any change since the last call.
  bool told() {
    bool any = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      any = true;
      std::free(e);
    }
    return any;
  }

 private:
  void select(xcb_window_t w, uint32_t mask) {
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }
  xcb_connection_t* c_;
  xcb_window_t root_, window_ = XCB_WINDOW_NONE;
};

// Whether the X server shows the window (the program may not have heard of it yet).
bool viewable(xcb_connection_t* c, QWidget* window) {
  if (!window || !window->isVisible() || !window->windowHandle()) return false;
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window->winId())), nullptr);
  const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return shown;
}

// Follows a window as it opens, at each turn of Qt's event loop (10 ms apart): takes the window
// once the X server shows it, then notes in `o` where it stands each time the X server told a
// change, and at least every 100 ms.
class Watcher {
 public:
  Watcher(xcb_connection_t* c, Opening& o) : c_(c), o_(o), changes_(c) {}

  // The turn: `candidate` is the window once the X server shows it (the first time).
  void turn(QWidget* candidate) {
    const bool changed = changes_.told();
    if (!window_) {
      if (!viewable(c_, candidate)) return;
      window_ = candidate;
      const auto id = static_cast<xcb_window_t>(window_->winId());
      changes_.follow(id);
      o_.id = id;
      o_.hintsFrom = desktoptest::sizeHintsNoted();
      o_.kind = ui::qt::WindowKind::of(*window_->windowHandle()).text();
      shown_.start();
    } else if (!changed && lastNote_.elapsed() < 100) {
      return;
    }
    o_.note(c_, window_);
    lastNote_.start();
  }
  QWidget* window() const { return window_; }
  // How long since the window showed (none before).
  qint64 sinceShown() const { return window_ ? shown_.elapsed() : -1; }

 private:
  xcb_connection_t* c_;
  Opening& o_;
  Changes changes_;
  QWidget* window_ = nullptr;
  QElapsedTimer shown_, lastNote_;
};

// How often and how long the program has waited for the window manager's answers so far.
Waited waitedSoFar() { return ui::qt::QtBackend::current()->frames().waited(); }
Waited since(const Waited& before) {
  const Waited now = waitedSoFar();
  return {now.times - before.times, now.ms - before.ms};
}

std::string text(const Waited& w) { return std::to_string(w.times) + " waits, " + std::to_string(w.ms) + " ms"; }

// Counts the timer events Qt delivers while it lives, by the class of their receiver.
class TimerEvents : public QObject {
 public:
  explicit TimerEvents(std::map<std::string, int>& byClass) : byClass_(byClass) { qApp->installEventFilter(this); }
  ~TimerEvents() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Timer) ++byClass_[watched->metaObject()->className()];
    return false;
  }

 private:
  std::map<std::string, int>& byClass_;
};

class WindowOpeningTest : public desktoptest::DesktopProgramTest {
 protected:
  desktoptest::Desktop& desktop() override { return oneScreen(); }
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]},
      "network": {"ownDomain": "PLANT", "providers": [{"name": "Vindle Network", "domains": [{"name": "PLANT",
        "computers": [{"name": "PLANT1", "servers": [{"progId": "Demo.Server.1", "da": 2}]}]}]}]}})");
  }

  // The program with its group, the main window's kind seen.
  void start() {
    startWithGroup();
    if (HasFatalFailure()) return;
    kindsSeen_.insert(ui::qt::WindowKind::of(*windowOf(forms::Form1)->windowHandle()).text());
  }

  // The program ended, its main window gone (whether to save the project: no).
  void close() {
    apptest::BoxAnswerer no;
    ASSERT_TRUE(Program::Close());
    ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
  }

  // The four dialogs.
  std::vector<Dialog> dialogs() {
    const auto modal = [](std::function<void()> show) {
      return [show] { ui::qt::QtBackend::current()->runInput(show); };
    };
    return {
        {"the navigator", u"NavigatorSettings",
         [this] {
           // The group selected, then Group > Add items, once the main window takes the user's input again.
           runUntil([] { return forms::Form1->acceptsInput(); }, 10);
           ui::qt::QtBackend::current()->runInput([this] {
             clickNode(QStringLiteral("Test.Sim.1G1"));
             driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
           });
         },
         escape},
        {"the available-properties window", u"AvailableProperty",
         modal([] { forms::AvailablePropertiesDialog->Show(ui::vbModal); }), escape},
        // The network browser takes no Escape: it closes as its close box closes it.
        {"the network browser", u"NetBrowserSettings",
         modal([] { mainwindow::showModal(mainwindow::windows::NetBrowser()); }),
         [](QWidget*) { ui::qt::QtBackend::current()->runInput([] { forms::NetBrowser.unload(); }); }},
        {"the registry view", u"QueryRegistry",
         modal([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); }), escape},
    };
  }

  // The navigator opened by Item > Add items (the group selected is the current one).
  Dialog addItems() {
    Dialog d = dialogs().front();
    d.name = "the navigator, by Item > Add items";
    d.open = [this] {
      runUntil([] { return forms::Form1->acceptsInput(); }, 10);
      ui::qt::QtBackend::current()->runInput([this] { driver.menu(QStringLiteral("Form1.mnuItemAddItem")); });
    };
    return d;
  }

  // Two dialogs of a fixed size, centred on the main window: Help > About and View > Options.
  std::vector<Dialog> fixedDialogs() {
    const auto menu = [this](const char* entry) {
      return [this, entry] {
        runUntil([] { return forms::Form1->acceptsInput(); }, 10);
        ui::qt::QtBackend::current()->runInput([this, entry] { driver.menu(QString::fromLatin1(entry)); });
      };
    };
    return {{"the About window", nullptr, menu("Form1.mnuHelpAboutOPCVindle"), escape},
            {"the options", nullptr, menu("Form1.mnuViewOptions"), escape}};
  }

  // Stores a window's place (none where empty) and size.
  static void store(const char16_t* settings, const QString& left, const QString& top, const QString& width,
                    const QString& height) {
    const QString key = reg::programKey(settings);
    for (const auto& [name, value] : {std::pair{"MainLeft", left}, std::pair{"MainTop", top},
                                      std::pair{"MainWidth", width}, std::pair{"MainHeight", height}})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), value);
  }
  // Stores a window's frame at `pixels`.
  static void store(const char16_t* settings, const QRect& pixels) {
    const int tpp = ui::qt::twipsPerPixel();
    store(settings, QString::number(pixels.left() * tpp), QString::number(pixels.top() * tpp),
          QString::number(pixels.width() * tpp), QString::number(pixels.height() * tpp));
  }
  static QRect stored(const char16_t* settings) {
    const QString key = reg::programKey(settings);
    const auto length = [&](const char* name) {
      return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name)).toInt();
    };
    return QRect(length("MainLeft"), length("MainTop"), length("MainWidth"), length("MainHeight"));
  }

  // Opens the dialog, and records where its window stands from the moment the X server shows it
  // until 1.5 s later, each time that changes; `meanwhile` acts on the window 0.3 s after it shows.
  // Then the user closes it. With `stallMs`, the window manager is stopped that long as the dialog
  // opens. Fails the test when no window shows or it does not close.
  Opening openAndWatch(const Dialog& dialog, const std::function<void(QWidget*)>& meanwhile = {}, int stallMs = 0) {
    Opening o;
    Watcher watcher(desktop().connection(), o);
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    bool closed = false, closing = false, acted = !meanwhile;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const qint64 tick = clock.elapsed();
      // The program stands still while the window manager is stopped (a turn late is a pause).
      if (lastTick < stallMs) o.longestStillMs = std::max(o.longestStillMs, tick - lastTick);
      lastTick = tick;
      if (closing) return;
      watcher.turn(QApplication::activeModalWidget());
      QWidget* window = watcher.window();
      if (!window && tick > NotShownLimitMs) {
        // Never shown: it is closed as Escape closes it (its loop would wait for ever).
        closing = true;
        ADD_FAILURE() << "not shown within " << NotShownLimitMs / 1000
                      << " s: " << whyNotShown(QApplication::activeModalWidget());
        ui::qt::QtBackend::current()->escapeModalWindow();
        return;
      }
      if (!window) return;
      if (!acted && watcher.sinceShown() >= 300) {
        acted = true;
        o.seenBeforeTheUser = o.seen.size();
        meanwhile(window);
      }
      if (watcher.sinceShown() < 1500) return;
      closing = true;
      dialog.close(window);
    });
    const Waited before = waitedSoFar();
    watch.start();
    const auto stall = stallMs > 0 ? desktop().stall(stallMs) : nullptr;
    QTimer::singleShot(0, [&] {
      try {
        dialog.open();
      } catch (const ui::ScriptFailure& failure) {
        ADD_FAILURE() << failure.message.toStdString();
      }
      closed = true;
    });
    EXPECT_TRUE(runUntil([&] { return closed; }, 60)) << "the window did not close";
    EXPECT_NE(watcher.window(), nullptr) << "no window showed";
    o.waited = since(before);
    return o;
  }

  // Starts the program (with `project`, or none) and records where its main window stands from the
  // moment the X server shows it until 1.5 s later, each time that changes. Fails the test when it
  // does not show.
  Opening startAndWatch(const QString& project = {}) {
    Opening o;
    Watcher watcher(desktop().connection(), o);
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] { watcher.turn(windowOf(forms::Form1)); });
    const Waited before = waitedSoFar();
    watch.start();
    Program::Start(project);
    EXPECT_TRUE(runUntil([&] { return watcher.sinceShown() > 1500; }, 60)) << "the main window did not show";
    o.waited = since(before);
    return o;
  }

  // Opens the dialog as the test's next opening: the first of a test with the window manager
  // stopped where the test program says so. Checks that it opens once (the first window of its
  // kind, where the window manager told no frame for it before it showed, may be corrected once),
  // that the program waited for the window manager as it may, and that it did not stand still
  // while the window manager was stopped.
  Opening openOnce(const Dialog& dialog, const std::function<void(QWidget*)>& meanwhile = {}) {
    const int stallMs = openings_++ == 0 ? StallMs : 0;
    const bool placingUnknown = PutsClientAreasAtTheCornerAsked && !placingLearned_;
    Opening o = openAndWatch(dialog, meanwhile, stallMs);
    expectOpenedOnce(o, stallMs > 0, false, placingUnknown);
    // Corrected there, the window taught the program how the window manager places a window.
    if (placingUnknown && o.seenBeforeTheUser > 1) placingLearned_ = true;
    expectWaitedAsItMay(o, Answers ? 1 : 0);
    if (stallMs > 0) {
      // It asked the stopped window manager about the window's kind (a kind it has not learned in
      // this test) and waited for the answer as long as it waits, once.
      EXPECT_EQ(o.waited.times, 1) << "waited for the window manager: " << text(o.waited);
      EXPECT_GE(o.waited.ms, ui::qt::WindowFrames::AnswerWaitMs) << "waited for the window manager: " << text(o.waited);
      EXPECT_LT(o.longestStillMs, 1500) << "the program stood still while the window manager was stopped";
    }
    return o;
  }

  // The window opened once: it neither moved nor changed size after it showed (before the user
  // acted on it), but for one correction of the first window of its kind that the window manager
  // told no frame for before it showed (it does not, or it was stopped meanwhile), or the first of
  // its kind since the window manager changed; or of a window that went to a window manager that
  // puts client areas at the corner asked before the program had learned so (`placingUnknown`).
  void expectOpenedOnce(Opening& o, bool stalled, bool windowManagerChanged = false, bool placingUnknown = false) {
    if (!o.seenBeforeTheUser) o.seenBeforeTheUser = o.seen.size();
    const bool firstOfKind = kindsSeen_.insert(o.kind).second;
    const bool mayBeCorrected =
        (firstOfKind && (!TellsFramesBefore || stalled || windowManagerChanged)) || placingUnknown;
    ASSERT_FALSE(o.seen.empty());
    std::string path;
    for (size_t i = 0; i < o.seenBeforeTheUser; ++i) path += (i ? "; then " : "") + text(o.seen[i]);
    EXPECT_LE(o.seenBeforeTheUser - 1, mayBeCorrected ? 1u : 0u)
        << "moved or resized after it showed: " << path << " (" << o.kind << ")";
  }

  // As the window opened, the program waited for the window manager's answer at most `times`
  // times, each no longer than it waits for an answer.
  static void expectWaitedAsItMay(const Opening& o, int times) {
    EXPECT_LE(o.waited.times, times) << "waited for the window manager: " << text(o.waited);
    EXPECT_LE(o.waited.ms, o.waited.times * (ui::qt::WindowFrames::AnswerWaitMs + WaitSlackMs))
        << "waited for the window manager: " << text(o.waited);
  }

  // The title bar of each place the window stood at is on the screen.
  static void expectTitleBarOnScreen(const Opening& o) {
    for (const Standing& s : o.seen) {
      EXPECT_GE(s.frame.top(), 0) << "the title bar above the screen: " << text(s);
      EXPECT_GE(s.frame.left(), 0) << text(s);
    }
  }

  // A window's stored place and size in pixels (its place and size in twips may be any, its frame
  // whole pixels).
  static QRect storedPixels(const char16_t* settings) {
    const int tpp = ui::qt::twipsPerPixel();
    const auto pixels = [tpp](int twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / tpp)); };
    const QRect kept = stored(settings);
    return QRect(pixels(kept.left()), pixels(kept.top()), pixels(kept.width()), pixels(kept.height()));
  }

  // The window stored where its frame stood last, as large as that: at the same pixels.
  static void expectStoredAsItStood(const char16_t* settings, const Opening& o) {
    if (o.seen.empty()) return;
    const QRect kept = stored(settings);
    EXPECT_EQ(text(storedPixels(settings)), text(o.seen.back().frame))
        << "stored at " << kept.left() << "," << kept.top() << " " << kept.width() << "x" << kept.height() << " twips";
  }

  // The window's frame where the window manager frames it, else its client area.
  static QRect outer(const Standing& s) { return Framing ? s.frame : s.client; }

  // Moves and resizes the window's frame to `to` as the user does (the window manager moves it as
  // for a pager or a drag of its title bar). Where the window manager takes no such message (twm, dwm,
  // matchbox) or takes the place it gives as the client area's (i3), and the X server without a
  // window manager, as the program's own request would: the X window's place is its client area's
  // (twm, matchbox and i3 put the client area there), but under dwm, whose frame is the border it
  // draws on the window, its border's outer corner (where the X server puts a window).
  void moveAndResize(QWidget* window, const QRect& to) {
    xcb_connection_t* c = desktop().connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Standing now = desktoptest::standing(c, id);
    const QMargins frame(now.client.left() - now.frame.left(), now.client.top() - now.frame.top(),
                         now.frame.right() - now.client.right(), now.frame.bottom() - now.client.bottom());
    const QSize client = to.size().shrunkBy(frame);
    if (Manager == WindowManager::Twm || Manager == WindowManager::None || Manager == WindowManager::Dwm ||
        Manager == WindowManager::Matchbox || Manager == WindowManager::I3) {
      const QPoint at = Manager == WindowManager::Dwm ? to.topLeft() : to.topLeft() + QPoint(frame.left(), frame.top());
      const uint32_t values[] = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()),
                                 static_cast<uint32_t>(client.width()), static_cast<uint32_t>(client.height())};
      xcb_configure_window(
          c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
          values);
    } else {
      xcb_client_message_event_t m{};
      m.response_type = XCB_CLIENT_MESSAGE;
      m.format = 32;
      m.window = id;
      m.type = desktoptest::atom(c, "_NET_MOVERESIZE_WINDOW");
      // The frame's corner, the client area's size, all four from the user.
      m.data.data32[0] = XCB_GRAVITY_NORTH_WEST | 1 << 8 | 1 << 9 | 1 << 10 | 1 << 11 | 2 << 12;
      m.data.data32[1] = static_cast<uint32_t>(to.x());
      m.data.data32[2] = static_cast<uint32_t>(to.y());
      m.data.data32[3] = static_cast<uint32_t>(client.width());
      m.data.data32[4] = static_cast<uint32_t>(client.height());
      xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                     reinterpret_cast<const char*>(&m));
    }
    xcb_flush(c);
  }

  // Each dialog stored larger than the screen with no place, opened `openings` times: it opens
  // once, filling the screen as the window manager lets it (with a window manager that frames it:
  // its frame, title bar and all; else its client area), and stores the screen's size when it
  // closes (or where it stands, where the window manager keeps it elsewhere).
  void expectEachOpensOnceFillingTheScreen(int openings, int slowMs = 0) {
    start();
    if (HasFatalFailure()) return;
    const int tpp = ui::qt::twipsPerPixel();
    const QString huge = QStringLiteral("2147483647");
    for (const Dialog& dialog : dialogs()) {
      SCOPED_TRACE(dialog.name);
      store(dialog.settings, QString(), QString(), huge, huge);
      for (int opening = 1; opening <= openings; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const Opening o = slowMs > 0 ? openAndWatch(dialog, {}, slowMs) : openOnce(dialog);
        ASSERT_FALSE(o.seen.empty());
        if (slowMs > 0) {
          for (const Standing& s : o.seen)
            EXPECT_EQ(text(s), text(o.seen.front())) << "moved or resized after it showed";
        }
        EXPECT_TRUE(fillsTheScreenAsTheWindowManagerLets(outer(o.seen.back()))) << text(outer(o.seen.back()));
        if (Framing) {
          EXPECT_LT(o.seen.back().frame.top(), o.seen.back().client.top());  // the title bar
        }
        expectTitleBarOnScreen(o);
        if (outer(o.seen.back()) == Screen) {
          EXPECT_EQ(text(stored(dialog.settings)), text(QRect(0, 0, Screen.width() * tpp, Screen.height() * tpp)))
              << "stored in twips";
        } else {
          expectStoredAsItStood(dialog.settings, o);
        }
      }
    }
  }

  // The X windows of the program's own connection at the top of the desktop: its windows not shown
  // now and the windows it made for itself (none it asked the window manager about stays).
  int programsWindowsOnRoot() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    xcb_connection_t* c = desktop().connection();
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), nullptr);
    int count = 0;
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if ((children[i] & ~setup->resource_id_mask) == setup->resource_id_base) ++count;
    }
    std::free(tree);
    return count;
  }

  // The main window, stored at a place and size of its own, shown; then `change` changes the window
  // manager (false when the new one does not run). The main window keeps its client area where it
  // stands: at no moment does it grow or shrink by a frame, and it ends where it stood. It takes
  // the new window manager's frame once (where that one frames windows): once framed anew, it
  // stays so. It stores where that frame stands when it closes. (Where it stands while one window
  // manager lets it go and the other takes it is theirs.)
  void expectTheMainWindowTakesTheNewFrame(const std::function<bool()>& change) {
    store(u"Settings", QRect(60, 40, 800, 600));
    Program::Start(QString());
    ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
    QWidget* main = windowOf(forms::Form1);
    xcb_connection_t* c = desktop().connection();
    const auto id = static_cast<xcb_window_t>(main->winId());
    Opening o;
    Watcher watcher(c, o);
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] { watcher.turn(main); });
    watch.start();
    ASSERT_TRUE(runUntil([&] { return watcher.window() != nullptr; }, 10));
    const Standing before = o.seen.back();
    const size_t changing = o.seen.size();
    ASSERT_TRUE(change()) << "the window manager did not start";
    // Framed by the new one (unless it frames no window), and watched a while after.
    const bool framing = desktop().manager() != WindowManager::Silent;
    EXPECT_TRUE(runUntil([&] { return !framing || desktoptest::managedNow(c, id); }, 10)) << "not managed";
    // One that frames no window leaves it standing in no frame, as a window manager that ends does:
    // the program waits as long for the next one's frame.
    const qint64 settleMs = 1500 + (framing ? 0 : ui::qt::DesktopPlacement::LetGoWaitMs);
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() > settleMs; }, 20);
    watch.stop();
    watcher.turn(main);
    const Standing after = desktoptest::standing(c, id);
    SCOPED_TRACE("before the change: " + text(before) + "; after: " + text(after));
    if (KeepsClientAreas) {
      EXPECT_EQ(text(after.client), text(before.client)) << "the client area moved or changed size";
    } else {
      EXPECT_EQ(after.client.size(), before.client.size()) << "the client area changed size";
    }
    if (framing) {
      EXPECT_NE(text(after.frame), text(after.client)) << "no frame taken";
    }
    bool framedAnew = false;
    for (size_t i = changing; i < o.seen.size(); ++i) {
      const Standing& s = o.seen[i];
      EXPECT_EQ(s.client.size(), before.client.size()) << "grown or shrunk meanwhile: " << text(s);
      framedAnew = framedAnew || s.frame == after.frame;
      // (Where the client area lies within the frame is the window manager's own: fluxbox settles it
      // a pixel further a moment after it draws the frame.)
      if (framedAnew) {
        EXPECT_EQ(text(s.frame), text(after.frame)) << "moved after it was framed anew";
      }
    }
    close();
    EXPECT_EQ(text(storedPixels(u"Settings")), text(after.frame)) << "stored elsewhere";
  }

  // The registry view's least outer size, in pixels (its Resize keeps it).
  static QSize leastOuterSize() { return QSize(ui::qt::toPixels(6750), ui::qt::toPixels(4000)); }

  // Lets a window stand 1.5 s: longer than the program waits for a frame the window manager tells,
  // or for a request to be carried out.
  static void standAWhile() {
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() > 1500; }, 10);
  }

  // The window comes to stand at `to` (its frame where the window manager frames it, else its client
  // area) within 5 s, and stays there 1.5 s. (twm puts a window that its client moves a border's width
  // from where it asks.)
  void expectToStand(QWidget* window, const QRect& to) {
    const auto there = [&] {
      const QRect now = outer(onDesktop(window));
      return now.size() == to.size() && (Manager == WindowManager::Twm || now.topLeft() == to.topLeft());
    };
    runUntil(there, 5);
    standAWhile();
    EXPECT_TRUE(there()) << "stands at " << text(outer(onDesktop(window))) << ", not at " << text(to);
  }

  // The program is at rest: over 2 s of its event loop with nothing happening, its thread uses well
  // under a tenth of a core (a program that reads the X server at every pass of its loop uses a
  // third of one or more). Says which of its objects got timer events meanwhile.
  static void expectAtRest() {
    constexpr int Ms = 2000;
    std::map<std::string, int> timers;
    TimerEvents counter(timers);
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
    getrusage(RUSAGE_THREAD, &after);
    const auto ms = [](const rusage& r) {
      return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    const double used = ms(after) - ms(before);
    std::string which;
    for (const auto& [name, count] : timers) which += " " + name + ": " + std::to_string(count) + ";";
    EXPECT_LT(used, Ms * 0.05) << "the program used " << used << " ms of CPU in " << Ms
                               << " ms at rest; timer events:" << which;
  }

  // How the window manager comes to hold the main window maximised or minimised before it has carried
  // out its correction: at its map, by a rule of its own; as it maps it, by the user's request sent
  // while it is stopped (before the program's first standing); or once it has framed it, by the
  // user's request sent while it is stopped again, before the program asks for the correction (the
  // request waits behind the user's), or after it (the program's activation of the window, which Qt
  // sends once the window maps, goes before the user's request: a window manager gives an activated
  // window back).
  enum class Aside { ByARule, AsItMaps, BeforeItsCorrection, WhileItsCorrectionIsPending };

  // The main window stored at `at`, started three times in a row, each time as a new program meets
  // its window manager (restarted: the program has learned nothing of it); the window manager
  // stopped as the program starts (but ByARule): it answers no question of the program and takes the
  // window, placed by its frame's corner, only once it goes on. It holds the window maximised, or
  // minimised where `minimised`, as `when` says. Once it has stood so a while, the user makes it
  // normal: it stands at its stored place and size, and stores them again when it closes.
  void expectTheMainWindowMadeNormalStandsAsStored(Aside when, bool minimised) {
    const QRect at(60, 40, 800, 600);
    store(u"Settings", at);
    xcb_connection_t* c = desktop().connection();
    const auto userAsks = [&](xcb_window_t id) {
      if (minimised)
        desktoptest::askWindowManager(c, id, "WM_CHANGE_STATE", {3});
      else
        desktoptest::maximise(c, id, true);
    };
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE("start " + std::to_string(run));
      ASSERT_TRUE(desktop().restartWindowManager()) << "the window manager did not start anew";
      ASSERT_TRUE(desktop().waitUntilAnswering()) << "the window manager started anew does not answer";
      std::unique_ptr<desktoptest::Desktop::Stall> held = when != Aside::ByARule ? desktop().stop() : nullptr;
      Program::Start(QString());
      ASSERT_TRUE(runUntil(
          [] {
            QWidget* w = windowOf(forms::Form1);
            return w && w->isVisible();
          },
          30))
          << "the main window did not show";
      QWidget* main = windowOf(forms::Form1);
      const auto id = static_cast<xcb_window_t>(main->winId());
      // Its map request is at the X server before the user's request.
      settleEvents();
      if (when == Aside::AsItMaps) userAsks(id);
      held.reset();
      if (when == Aside::BeforeItsCorrection || when == Aside::WhileItsCorrectionIsPending) {
        // Framed while the program does not run; then the window manager stopped again, and the
        // program asks for the correction, with the user's request before or after it.
        for (int i = 0; i < 500 && !(desktoptest::managedNow(c, id) && viewable(c, main)); ++i) usleep(20000);
        ASSERT_TRUE(desktoptest::managedNow(c, id) && viewable(c, main)) << "not framed";
        held = desktop().stop();
        if (when == Aside::BeforeItsCorrection) userAsks(id);
        const size_t from = desktoptest::configuresNoted();
        EXPECT_TRUE(runUntil([&] { return !desktoptest::configuresAskedSince(from, id).empty(); }, 10))
            << "no correction asked";
        settleEvents();
        if (when == Aside::WhileItsCorrectionIsPending) userAsks(id);
        held.reset();
      }
      const auto notNormal = [&] {
        return desktoptest::managedNow(c, id) &&
               (minimised ? desktoptest::minimisedNow(c, id) : desktoptest::maximisedNow(c, id));
      };
      EXPECT_TRUE(runUntil(notNormal, 10)) << (minimised ? "not minimised" : "not maximised");
      standAWhile();
      // Made normal (minimised: activated from the window list, again each second as a user clicks
      // again until it is back).
      QElapsedTimer asked;
      EXPECT_TRUE(runUntil(
          [&] {
            if (!asked.isValid() || asked.elapsed() > 1000) {
              if (minimised)
                desktoptest::askWindowManager(c, id, "_NET_ACTIVE_WINDOW", {2});
              else
                desktoptest::maximise(c, id, false);
              asked.start();
            }
            return !notNormal() && viewable(c, main);
          },
          10))
          << "not normal again";
      ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
      standAWhile();
      const QRect shows = onDesktop(main).frame;
      EXPECT_EQ(text(shows), text(at)) << "not at its stored place and size";
      close();
      if (HasFatalFailure()) return;
      EXPECT_EQ(text(storedPixels(u"Settings")), text(shows)) << "stored elsewhere";
    }
  }

  // The kinds of window that have shown in this run; whether a window put by its client area at the
  // corner it asked for its frame has been corrected.
  std::set<std::string> kindsSeen_;
  bool placingLearned_ = false;
  int openings_ = 0;
};

// Each dialog at its default place, opened twice: it opens once, its title bar on the screen, and
// stores where its frame stood.
TEST_F(WindowOpeningTest, ADialogAtItsDefaultPlaceOpensOnce) {
  start();
  if (HasFatalFailure()) return;
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, QString(), QString(), QString(), QString());
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      const Opening o = openOnce(dialog);
      expectTitleBarOnScreen(o);
      expectStoredAsItStood(dialog.settings, o);
    }
  }
}

// Each dialog of a fixed size opened three times, one after the other: each opening opens once (the
// first of its kind may be corrected once where the window manager told no frame for it, also while
// the window manager is stopped as the first opens), at the dialog's own size, the same each time,
// and its size hints never let it be resized, not even while it is corrected.
TEST_F(WindowOpeningTest, ADialogOfAFixedSizeOpensOnceAtItsOwnSize) {
  start();
  if (HasFatalFailure()) return;
  std::map<std::string, QSize> sizes;
  for (int round = 1; round <= 3; ++round) {
    for (const Dialog& dialog : fixedDialogs()) {
      SCOPED_TRACE(std::string(dialog.name) + ", opening " + std::to_string(round));
      const Opening o = openOnce(dialog);
      ASSERT_FALSE(o.seen.empty());
      const QSize size = o.seen.back().client.size();
      const auto first = sizes.emplace(dialog.name, size).first;
      EXPECT_EQ(text(QRect(QPoint(), size)), text(QRect(QPoint(), first->second))) << "not at its own size";
      // Not resizable for a moment, also as it is corrected: a window manager that saw so would
      // give it the grips of a resizable window, and some keep them.
      for (const desktoptest::SizeHintsWritten& h : o.hints())
        EXPECT_FALSE(h.resizable()) << "resizable by its size hints: least " << text(QRect(QPoint(), h.min))
                                    << ", greatest " << text(QRect(QPoint(), h.max));
    }
  }
}

// Each dialog stored larger than the screen fills it: so each time it opens.
TEST_F(WindowOpeningTest, ADialogStoredLargerThanTheScreenOpensOnceFillingIt) {
  expectEachOpensOnceFillingTheScreen(3);
}

// Each dialog stored at its default size partly above and left of the screen: a window manager that
// keeps title bars on the screen puts it where its title bar shows, and the program leaves it there;
// another leaves it where it was stored. It stores where it stood when it closes, and opens there
// next time.
TEST_F(WindowOpeningTest, ADialogStoredPartlyAboveTheScreenStaysWhereTheWindowManagerPutsIt) {
  start();
  if (HasFatalFailure()) return;
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, QStringLiteral("-2000"), QStringLiteral("-2000"), QString(), QString());
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      const Opening o = openOnce(dialog);
      ASSERT_FALSE(o.seen.empty());
      if (KeepsTitleBarsOnScreen) expectTitleBarOnScreen(o);
      // Once where the window manager put it, it stays there.
      const auto there =
          std::find_if(o.seen.begin(), o.seen.end(), [&](const Standing& s) { return s.frame == o.seen.back().frame; });
      for (auto s = there; s != o.seen.end(); ++s) EXPECT_EQ(text(s->frame), text(o.seen.back().frame)) << "moved back";
      expectStoredAsItStood(dialog.settings, o);
    }
  }
}

// Each dialog moved and resized by the user while it shows: it stays as the user left it, stores
// that place and size when it closes, and opens so next time, where it stays.
TEST_F(WindowOpeningTest, ADialogMovedAndResizedByTheUserReopensAsItWasLeft) {
  start();
  if (HasFatalFailure()) return;
  const QRect to(200, 100, 700, 500);  // wide enough for each dialog's least width
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, QString(), QString(), QString(), QString());
    QRect left;
    {
      SCOPED_TRACE("moved");
      const Opening o = openOnce(dialog, [&](QWidget* window) { moveAndResize(window, to); });
      ASSERT_FALSE(o.seen.empty());
      left = o.seen.back().frame;
      EXPECT_EQ(left.size(), to.size()) << text(left);
      // (twm puts a window that its client moves a border's width from where it asks.)
      if (Manager != WindowManager::Twm) {
        EXPECT_EQ(left.topLeft(), to.topLeft()) << text(left);
      }
      EXPECT_NE(left.topLeft(), o.seen.front().frame.topLeft()) << "not moved";
      // Once there, it stays there (the window manager may size the client area a moment after
      // the frame).
      const auto there =
          std::find_if(o.seen.begin(), o.seen.end(), [&](const Standing& s) { return s.frame == o.seen.back().frame; });
      for (auto s = there; s != o.seen.end(); ++s) EXPECT_EQ(text(s->frame), text(left)) << "moved after the user";
      expectStoredAsItStood(dialog.settings, o);
    }
    SCOPED_TRACE("opened again");
    const Opening o = openOnce(dialog);
    ASSERT_FALSE(o.seen.empty());
    EXPECT_EQ(text(o.seen.front().frame), text(left));
    expectStoredAsItStood(dialog.settings, o);
  }
}

// The navigator moved and sized by the user, closed (it hides) while the window manager is busy
// (stopped from just before Escape, for 0.15 s, 1.5 s, and longer than the program waits for it to
// let the window go), and Item > Add items chosen while it is stopped: the navigator shows again,
// and opens once, where the user left it. The window manager lets the window go from its last
// showing only as it goes on: mapped before that, the window goes to the frame the window manager is
// about to let go, where icewm drops it (the window never showed, and held the program); openbox and
// metacity put it where its frame stood.
TEST_F(WindowOpeningTest, TheNavigatorOpenedAgainWhileTheWindowManagerIsBusyShowsWhereItWasLeft) {
  if (!Framing) GTEST_SKIP() << "no window manager frames the window";
  start();
  if (HasFatalFailure()) return;
  const Dialog navigator = dialogs().front();
  const Dialog itemAdd = addItems();
  store(navigator.settings, QString(), QString(), QString(), QString());
  const int stalls[] = {150, 1500, static_cast<int>(ui::qt::DesktopPlacement::WithdrawWaitMs) + 1500};
  for (size_t i = 0; i < std::size(stalls); ++i) {
    const int stallMs = stalls[i];
    SCOPED_TRACE("the window manager stopped " + std::to_string(stallMs) + " ms");
    const QRect to(200 + 20 * static_cast<int>(i), 100, 700, 500);
    QRect left;
    std::unique_ptr<desktoptest::Desktop::Stall> busy;
    const bool shown = whileShown(i == 0 ? navigator.open : itemAdd.open, [&](QWidget* window) {
      moveAndResize(window, to);
      expectToStand(window, to);
      left = outer(onDesktop(window));
      busy = desktop().stall(stallMs);
    });
    ASSERT_TRUE(shown) << "the navigator did not show or close";
    const Opening o = openAndWatch(itemAdd);
    busy.reset();
    ASSERT_FALSE(o.seen.empty()) << "the navigator did not show again";
    // fvwm, stopped longer than the program waits for it, is sent the window while it still holds
    // it: it takes the window anew before it comes to the place sent meanwhile, by the gravity the
    // window has by then, and the navigator may open off by its frame.
    if (Manager == WindowManager::Fvwm && stallMs > ui::qt::DesktopPlacement::WithdrawWaitMs) continue;
    for (const Standing& s : o.seen) EXPECT_EQ(text(s.frame), text(left)) << "opened elsewhere, or moved";
  }
}

// The main window's close box used while the navigator, opened again by Item > Add items while the
// window manager is busy (stopped 1.5 s from just before Escape closed it), waits to show: the
// navigator closes as Escape closes it, and the program ends (the project not saved). A window that
// does not show keeps the user from no other. (The window manager stopped, the close box's message
// to the main window, WM_DELETE_WINDOW, is sent as the window manager sends it; a window manager
// that goes on first shows the navigator before it carries out a close asked of it meanwhile.)
TEST_F(WindowOpeningTest, TheMainWindowClosesWhileTheNavigatorWaitsToShow) {
  if (!Framing) GTEST_SKIP() << "no window manager frames the window";
  xcb_connection_t* c = desktop().connection();
  start();
  if (HasFatalFailure()) return;
  const Dialog navigator = dialogs().front();
  store(navigator.settings, QString(), QString(), QString(), QString());
  std::unique_ptr<desktoptest::Desktop::Stall> busy;
  ASSERT_TRUE(whileShown(navigator.open, [&](QWidget*) { busy = desktop().stall(1500); }))
      << "the navigator did not show or close";
  const auto mainId = static_cast<xcb_window_t>(windowOf(forms::Form1)->winId());
  // Once the navigator waits to show (the model shows it, the desktop does not), the main window is
  // closed; the navigator's loop is ended after a while where it is not. The close's question about
  // the project is answered (not saved) once it shows: answered while the window manager is stopped,
  // the box would be placed by twm, as it goes on, by the user's pointer, the X server grabbed.
  bool asked = false, reopened = false;
  QElapsedTimer clock;
  clock.start();
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* nav = windowOf(forms::frmNavigator);
    if (!asked && nav && forms::frmNavigator->Visible() && !viewable(c, nav)) {
      asked = true;
      xcb_client_message_event_t m{};
      m.response_type = XCB_CLIENT_MESSAGE;
      m.format = 32;
      m.window = mainId;
      m.type = desktoptest::atom(c, "WM_PROTOCOLS");
      m.data.data32[0] = desktoptest::atom(c, "WM_DELETE_WINDOW");
      xcb_send_event(c, 0, mainId, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
      xcb_flush(c);
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && viewable(c, box)) {
      if (QAbstractButton* no = box->button(QMessageBox::No))
        no->click();
      else
        box->reject();
    }
    if (clock.elapsed() > NotShownLimitMs && forms::frmNavigator.isLoaded() && forms::frmNavigator->Visible()) {
      watch.stop();
      ui::qt::QtBackend::current()->escapeModalWindow();
    }
  });
  watch.start();
  QTimer::singleShot(0, [&] {
    addItems().open();
    reopened = true;
  });
  const bool ended = runUntil([&] { return reopened && !forms::Form1.isLoaded(); }, 30);
  watch.stop();
  busy.reset();
  EXPECT_TRUE(asked) << "the navigator never waited to show";
  EXPECT_TRUE(ended) << "the main window did not close";
  if (forms::Form1.isLoaded()) close();
}

// The registry view, shown a while (past each wait of the program for the window manager: the
// frame it tells, a request it carries out), then moved and sized by the user: it stands where the
// user left it and stores that place and size when it closes. Sized below its least size, it ends
// at its least size, where the user left its corner, and stores that.
TEST_F(WindowOpeningTest, ADialogMovedAndSizedByTheUserOnceItHasStoodIsStoredAsItStands) {
  start();
  if (HasFatalFailure()) return;
  const Dialog registry = dialogs().back();
  store(registry.settings, QString(), QString(), QString(), QString());
  const QRect moved(217, 167, 500, 350), belowLeast(217, 167, 300, 150);
  const QSize least = leastOuterSize();
  ASSERT_LT(belowLeast.width(), least.width());
  ASSERT_LT(belowLeast.height(), least.height());
  QRect left;
  const bool shown = whileShown(registry.open, [&](QWidget* window) {
    standAWhile();
    {
      SCOPED_TRACE("moved and sized");
      moveAndResize(window, moved);
      expectToStand(window, moved);
    }
    SCOPED_TRACE("sized below its least size");
    moveAndResize(window, belowLeast);
    expectToStand(window, QRect(belowLeast.topLeft(), least));
    left = outer(onDesktop(window));
  });
  ASSERT_TRUE(shown) << "the registry view did not show or close";
  EXPECT_EQ(text(storedPixels(registry.settings)), text(left)) << "stored elsewhere";
}

// The registry view, shown a while, then moved by the program and sized by the user below its
// least size (which the program asks back): once it stands, the program is at rest, whatever the
// window manager tells or leaves untold.
TEST_F(WindowOpeningTest, TheProgramIsAtRestOnceAWindowItMovedStands) {
  start();
  if (HasFatalFailure()) return;
  const Dialog registry = dialogs().back();
  store(registry.settings, QString(), QString(), QString(), QString());
  const QSize least = leastOuterSize();
  const bool shown = whileShown(registry.open, [&](QWidget* window) {
    standAWhile();
    {
      SCOPED_TRACE("moved by the program");
      const QRect to(183, 121, least.width(), least.height());
      const int tpp = ui::qt::twipsPerPixel();
      ui::qt::QtBackend::current()->runInput([&] { forms::QueryRegistry->Move(to.x() * tpp, to.y() * tpp); });
      expectToStand(window, to);
      expectAtRest();
    }
    SCOPED_TRACE("sized by the user below its least size");
    moveAndResize(window, QRect(183, 121, 300, 150));
    expectToStand(window, QRect(QPoint(183, 121), least));
    expectAtRest();
  });
  ASSERT_TRUE(shown) << "the registry view did not show or close";
}

// The main window stored larger than the screen with no place, started twice: it opens once,
// filling the screen, title bar and all (the program's first window of its kind may be corrected
// once where the window manager tells no frame before it shows); where the window manager arranges
// it, where it put it the first time, and stored so.
TEST_F(WindowOpeningTest, TheMainWindowStoredLargerThanTheScreenOpensOnceFillingIt) {
  testsupport::storeMainWindowSizeWithoutPlace({QStringLiteral("2147483647"), QStringLiteral("2147483647")});
  QRect first;
  for (const char* start : {"first", "next"}) {
    SCOPED_TRACE(start);
    Opening o = startAndWatch();
    if (HasFailure()) return;
    expectOpenedOnce(o, false);
    if (!ArrangesTheMainWindow) {
      EXPECT_EQ(text(outer(o.seen.back())), text(Screen));
    } else if (first.isNull()) {
      first = outer(o.seen.back());
    } else {
      EXPECT_EQ(text(outer(o.seen.back())), text(first)) << "opened elsewhere than at the first start";
    }
    expectTitleBarOnScreen(o);
    close();
    if (HasFatalFailure()) return;
    if (ArrangesTheMainWindow) {
      EXPECT_EQ(text(storedPixels(u"Settings")), text(o.seen.back().frame)) << "stored elsewhere";
    }
  }
}

// Each window stored away from its default place, at a size of its own, opened in three starts of
// the program in a row: each start it opens once, where it was stored and as large, and stores that
// place and size again when it closes (no window creeps). A main window the window manager arranges
// itself stands where it put it at the first start, and there at each start after. As the main
// window shows after the first start, the program waits for no answer of the window manager (it has
// learned its frame, or the window manager never answered).
TEST_F(WindowOpeningTest, EachWindowOpensWhereItWasStoredStartAfterStart) {
  const QRect dialogAt(150, 100, 700, 500), mainAt(60, 40, 800, 600);  // the frame's, in pixels
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, dialogAt);
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE("start " + std::to_string(run));
      start();
      if (HasFatalFailure()) return;
      const Opening o = openOnce(dialog);
      ASSERT_FALSE(o.seen.empty());
      EXPECT_EQ(text(outer(o.seen.back())), text(dialogAt)) << "opened elsewhere";
      expectStoredAsItStood(dialog.settings, o);
      close();
      if (HasFatalFailure()) return;
    }
  }
  SCOPED_TRACE("the main window");
  store(u"Settings", mainAt);
  QRect arranged;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("start " + std::to_string(run));
    Opening o = startAndWatch();
    if (HasFailure()) return;
    expectOpenedOnce(o, false);
    expectWaitedAsItMay(o, run == 1 ? 1 : 0);
    if (!ArrangesTheMainWindow) {
      EXPECT_EQ(text(outer(o.seen.back())), text(mainAt)) << "opened elsewhere";
    } else if (run == 1) {
      arranged = outer(o.seen.back());
    } else {
      EXPECT_EQ(text(outer(o.seen.back())), text(arranged)) << "opened elsewhere than at the first start";
    }
    close();
    if (HasFatalFailure()) return;
    EXPECT_EQ(text(storedPixels(u"Settings")), text(o.seen.back().frame)) << "stored elsewhere";
  }
}

// The main window maximised or minimised by the user before its one correction is carried out (it
// goes to a window manager stopped at the program's start by its frame's corner, the frame not
// told), then made normal by the user: it stands at its stored place and size, and stores them,
// start after start.
TEST_F(WindowOpeningTest, TheMainWindowMaximisedOrMinimisedBeforeItsCorrectionStandsAsStoredStartAfterStart) {
  if (!(Manager == WindowManager::Metacity || Manager == WindowManager::Icewm ||
        (Manager == WindowManager::Openbox && Stalled)))
    GTEST_SKIP() << "run under openbox stalled, metacity and icewm";
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  const struct {
    const char* name;
    Aside when;
    bool minimised;
  } cases[] = {{"maximised as it maps", Aside::AsItMaps, false},
               {"maximised before its correction is asked", Aside::BeforeItsCorrection, false},
               {"minimised while its correction is pending", Aside::WhileItsCorrectionIsPending, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectTheMainWindowMadeNormalStandsAsStored(c.when, c.minimised);
    if (HasFatalFailure()) return;
  }
}

// The program moves the main window and maximises it at once, its request of the place pending as
// it is maximised: nothing is asked of the maximised window (a window manager may make it normal to
// carry the request out), which stays maximised; made normal by the program, it stands where the
// program moved it.
TEST_F(WindowOpeningTest, AWindowMaximisedWhileARequestIsPendingIsAskedOnlyOnceItIsNormal) {
  if (!(Manager == WindowManager::Openbox || Manager == WindowManager::Metacity || Manager == WindowManager::Icewm))
    GTEST_SKIP() << "run under openbox, metacity and icewm";
  start();
  if (HasFatalFailure()) return;
  xcb_connection_t* c = desktop().connection();
  QWidget* main = windowOf(forms::Form1);
  const auto id = static_cast<xcb_window_t>(main->winId());
  standAWhile();
  const QRect at = onDesktop(main).frame;
  const QRect to(at.topLeft() + QPoint(37, 23), at.size());
  const size_t from = desktoptest::configuresNoted();
  const int tpp = ui::qt::twipsPerPixel();
  ui::qt::QtBackend::current()->runInput([&] {
    forms::Form1->Move(to.x() * tpp, to.y() * tpp);
    forms::Form1->setWindowState(ui::vbMaximized);
  });
  EXPECT_TRUE(runUntil([&] { return desktoptest::maximisedNow(c, id); }, 10)) << "not maximised";
  standAWhile();
  EXPECT_TRUE(desktoptest::maximisedNow(c, id)) << "made normal";
  for (const desktoptest::ConfigureAsked& a : desktoptest::configuresAskedSince(from, id))
    ADD_FAILURE() << "asked of the maximised window: " << a.x << "," << a.y << " " << a.width << "x" << a.height;
  ui::qt::QtBackend::current()->runInput([] { forms::Form1->setWindowState(ui::vbNormal); });
  EXPECT_TRUE(runUntil([&] { return !desktoptest::maximisedNow(c, id); }, 10)) << "not normal again";
  runUntil([&] { return onDesktop(main).frame == to; }, 5);
  standAWhile();
  EXPECT_EQ(text(onDesktop(main).frame), text(to)) << "not where the program moved it";
  close();
}

// A window manager that frames windows and tells their frames but never carries out a request of the
// program (the test program's own, so made): the main window and the registry view are each asked
// for at most once as they open (their one correction); the registry view, sized by the user below
// its least size, is asked for its least size once, and stored as it stands. Counted over 6 s each.
TEST_F(WindowOpeningTest, ARequestTheWindowManagerNeverCarriesOutIsAskedOnce) {
  if (Manager != WindowManager::Silent) GTEST_SKIP() << "run under the test program's own window manager";
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  ASSERT_TRUE(desktop().replaceWindowManager(WindowManager::Refusing)) << "the window manager did not start";
  xcb_connection_t* c = desktop().connection();
  const auto askedWhileManaged = [c](QWidget* window, const std::function<void()>& meanwhile) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    EXPECT_TRUE(runUntil([&] { return desktoptest::managedNow(c, id); }, 10)) << "not managed";
    const size_t from = desktoptest::configuresNoted();
    if (meanwhile) meanwhile();
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() > 6000; }, 20);
    return desktoptest::configuresAskedSince(from, id);
  };
  const auto texts = [](const std::vector<desktoptest::ConfigureAsked>& asked) {
    std::string t;
    for (const desktoptest::ConfigureAsked& a : asked)
      t += " " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height) + ";";
    return t;
  };
  store(u"Settings", QRect(60, 40, 800, 600));
  Program::Start(QString());
  ASSERT_TRUE(runUntil([] { return desktoptest::shownOnDesktop(windowOf(forms::Form1)); }, 30))
      << "the main window did not show";
  {
    SCOPED_TRACE("the main window");
    const auto asked = askedWhileManaged(windowOf(forms::Form1), {});
    EXPECT_LE(asked.size(), 1u) << "asked:" << texts(asked);
  }
  const Dialog registry = dialogs().back();
  store(registry.settings, QString(), QString(), QString(), QString());
  const QRect belowLeast(217, 167, 300, 150);
  QRect left;
  const bool shown = whileShown(registry.open, [&](QWidget* window) {
    {
      SCOPED_TRACE("opened");
      const auto asked = askedWhileManaged(window, {});
      EXPECT_LE(asked.size(), 1u) << "asked:" << texts(asked);
    }
    SCOPED_TRACE("sized by the user below its least size");
    const auto asked = askedWhileManaged(window, [&] { moveAndResize(window, belowLeast); });
    EXPECT_EQ(asked.size(), 1u) << "asked:" << texts(asked);
    // (It frames the window, unlike the silent one.)
    left = onDesktop(window).frame;
  });
  ASSERT_TRUE(shown) << "the registry view did not show or close";
  EXPECT_EQ(text(storedPixels(registry.settings)), text(left)) << "stored elsewhere";
  close();
}

#if VINDLE_CHANGE_ROWS
// The main window shown on a desktop without a window manager, then the test program's window
// manager started.
TEST_F(WindowOpeningTest, TheMainWindowTakesTheFrameOfAWindowManagerStartedAfterIt) {
  if (ArrangesTheMainWindow) GTEST_SKIP() << "the window manager arranges the main window, wherever it stood";
  desktop().endWindowManager();
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  expectTheMainWindowTakesTheNewFrame([this] { return desktop().startWindowManager(Manager); });
}

// The registry view at its default size, which is its least size (its Resize keeps it), shown while
// the window manager is replaced by a new one of its kind (where it replaces none, ended and started
// anew), and while it is ended and started anew: its client area neither grows nor shrinks, and it
// stores where the new frame stands, at the size the frame makes of that client area.
TEST_F(WindowOpeningTest, ADialogAtItsLeastSizeKeepsItsClientAreaThroughAChangeOfWindowManager) {
  start();
  if (HasFatalFailure()) return;
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  const Dialog registry = dialogs().back();
  struct Change {
    const char* name;
    std::function<bool()> run;
  };
  const Change changes[] = {{"replaced", [this] { return desktop().replaceWindowManager(Manager); }},
                            {"ended and started anew", [this] { return desktop().restartWindowManager(); }}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    store(registry.settings, QString(), QString(), QString(), QString());
    Standing before, after;
    const bool shown = whileShown(registry.open, [&](QWidget* window) {
      xcb_connection_t* c = desktop().connection();
      const auto id = static_cast<xcb_window_t>(window->winId());
      before = onDesktop(window);
      ASSERT_TRUE(change.run()) << "the window manager did not start anew";
      EXPECT_TRUE(runUntil([&] { return !Framing || desktoptest::managedNow(c, id); }, 10)) << "not managed";
      // Watched a while after, where the window manager and the program have done what they do.
      QElapsedTimer clock;
      clock.start();
      runUntil([&] { return clock.elapsed() > 1500; }, 10);
      after = onDesktop(window);
    });
    ASSERT_TRUE(shown) << "the registry view did not show or close";
    SCOPED_TRACE("before the change: " + text(before) + "; after: " + text(after));
    EXPECT_EQ(after.client.size(), before.client.size()) << "the client area grew or shrank";
    EXPECT_EQ(text(storedPixels(registry.settings)), text(after.frame)) << "stored elsewhere";
  }
}

// The main window shown under openbox, then openbox replaced by the test program's window manager
// (by a new openbox, under openbox).
TEST_F(WindowOpeningTest, TheMainWindowTakesTheFrameOfAWindowManagerThatReplacesAnother) {
  // twm replaces no window manager: it only starts where none runs (the row before).
  if (Manager == WindowManager::Twm) GTEST_SKIP() << "twm replaces no window manager";
  if (ArrangesTheMainWindow) GTEST_SKIP() << "the window manager arranges the main window, wherever it stood";
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  desktop().endWindowManager();
  ASSERT_TRUE(desktop().startWindowManager(WindowManager::Openbox)) << "openbox did not start";
  expectTheMainWindowTakesTheNewFrame([this] { return desktop().replaceWindowManager(Manager); });
}
#endif

#if VINDLE_OPENBOX_ROWS
// The main window maximised by openbox at its map (an application rule of its configuration), made
// normal by the user, start after start: it stands at its stored place and size, and stores them.
TEST_F(WindowOpeningTest, TheMainWindowMaximisedByTheWindowManagerAtItsMapStandsAsStoredStartAfterStart) {
  desktop().setOpenboxApplications(
      R"(<application title="OPC Vindle - *" type="normal"><maximized>yes</maximized></application>)");
  const auto back = qScopeGuard([this] {
    desktop().setOpenboxApplications({});
    EXPECT_TRUE(desktop().restartWindowManager());
  });
  expectTheMainWindowMadeNormalStandsAsStored(Aside::ByARule, false);
}

// So also when the window manager is slow to answer (as on a loaded machine): 0.8 s passes
// before it frames each dialog.
TEST_F(WindowOpeningTest, ADialogStoredLargerThanTheScreenOpensOnceFillingItThoughTheWindowManagerIsSlow) {
  expectEachOpensOnceFillingTheScreen(2, 800);
}

// The navigator, closed (it hides) and opened again twenty times: each time it opens once, at the
// size and place of its first opening.
TEST_F(WindowOpeningTest, TheNavigatorClosedAndOpenedAgainOpensOnceEachTime) {
  start();
  if (HasFatalFailure()) return;
  const Dialog navigator = dialogs().front();
  store(navigator.settings, QString(), QString(), QString(), QString());
  const Opening first = openOnce(navigator);
  ASSERT_FALSE(first.seen.empty());
  for (int opening = 2; opening <= 21; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    const Opening o = openOnce(navigator);
    ASSERT_FALSE(o.seen.empty());
    for (const Standing& s : o.seen) EXPECT_EQ(text(s), text(first.seen.back()));
  }
}

// The window manager restarted three times, and each dialog opened after each restart: each opens
// once (the first of its kind after each restart may be corrected once); the program asks the new
// window manager about each kind of window, and none of the stand-ins it asks about stays.
TEST_F(WindowOpeningTest, NoStandInStaysAfterTheWindowManagerIsAsked) {
  start();
  if (HasFatalFailure()) return;
  for (const Dialog& dialog : dialogs()) openAndWatch(dialog);
  const int before = programsWindowsOnRoot();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The program does not run while openbox ends and starts anew (it gets the same window numbers):
    // it learns of the change from what the X server told it meanwhile, its windows destroyed.
    {
      const auto held = holdTheProgram();
      ASSERT_TRUE(desktop().restartWindowManager()) << "openbox did not start again";
    }
    ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not framed again";
    // The first window of each kind since the window manager changed may be corrected once. The
    // program asks the new window manager about the first one's kind: it forgot what it had learned
    // of the one before.
    kindsSeen_.clear();
    bool first = true;
    for (const Dialog& dialog : dialogs()) {
      SCOPED_TRACE(dialog.name);
      Opening o = openAndWatch(dialog);
      expectOpenedOnce(o, false, true);
      if (first) {
        EXPECT_EQ(o.waited.times, 1) << "the window manager started anew was not asked: " << text(o.waited);
      }
      first = false;
    }
  }
  // A question the window manager has yet to answer stays open a while (its answer is taken when it
  // comes); then its stand-in goes too.
  runUntil([&] { return programsWindowsOnRoot() == before; }, ui::qt::WindowFrames::QuestionOpenMs / 1000 + 5);
  EXPECT_EQ(programsWindowsOnRoot(), before);
}

// The navigator opened first while openbox, started anew, is stopped: the program has no answer of
// the new window manager yet, and places the window by its frame's corner. Closed, and opened again
// once openbox has told its frame, it goes by its client area: it opens where it stood when it
// closed, not off by its frame (the window system keeps the gravity the window had, by its frame's
// corner, unless told anew).
TEST_F(WindowOpeningTest, TheNavigatorPlacedByItsFramesCornerFirstOpensAgainWhereItStood) {
  start();
  if (HasFatalFailure()) return;
  const Dialog navigator = dialogs().front();
  store(navigator.settings, QRect(150, 100, 700, 500));
  {
    const auto held = holdTheProgram();
    ASSERT_TRUE(desktop().restartWindowManager()) << "openbox did not start again";
  }
  ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not framed again";
  const Opening first = openAndWatch(navigator, {}, 1500);
  ASSERT_FALSE(first.seen.empty());
  // It asked the new window manager once, and had no answer before the window showed.
  EXPECT_EQ(first.waited.times, 1) << "waited for the window manager: " << text(first.waited);
  EXPECT_GE(first.waited.ms, ui::qt::WindowFrames::AnswerWaitMs)
      << "waited for the window manager: " << text(first.waited);
  const QRect left = first.seen.back().frame;
  EXPECT_EQ(text(storedPixels(navigator.settings)), text(left)) << "stored elsewhere";
  const Opening again = openAndWatch(navigator);
  ASSERT_FALSE(again.seen.empty());
  for (const Standing& s : again.seen) EXPECT_EQ(text(s.frame), text(left)) << "opened elsewhere, or moved";
}

// The registry view at its default size, which is its least size (its Resize keeps it), shown under
// fvwm, and fvwm replaced by openbox, whose frame is thinner: its client area in the thinner frame
// would make the window smaller than its least size, so it grows to its least size in openbox's
// frame, and stores that.
TEST_F(WindowOpeningTest, ADialogAtItsLeastSizeKeepsItThroughAChangeToAThinnerFrame) {
  if (!desktoptest::Desktop::installed(WindowManager::Fvwm))
    GTEST_SKIP() << "fvwm is not installed (scripts/deps installs it)";
  const auto back = qScopeGuard([this] { EXPECT_TRUE(desktop().restoreWindowManager()); });
  desktop().endWindowManager();
  ASSERT_TRUE(desktop().startWindowManager(WindowManager::Fvwm)) << "fvwm did not start";
  start();
  if (HasFatalFailure()) return;
  const Dialog registry = dialogs().back();
  store(registry.settings, QString(), QString(), QString(), QString());
  const QSize least = leastOuterSize();
  Standing before, after;
  const bool shown = whileShown(registry.open, [&](QWidget* window) {
    standAWhile();
    before = onDesktop(window);
    ASSERT_TRUE(desktop().replaceWindowManager(WindowManager::Openbox)) << "openbox did not replace fvwm";
    const auto id = static_cast<xcb_window_t>(window->winId());
    EXPECT_TRUE(runUntil([&] { return desktoptest::managedNow(desktop().connection(), id); }, 10)) << "not managed";
    // Once openbox frames it, the window ends at its least size (past the program's wait for the
    // frame of a window let go), and stays so.
    runUntil([&] { return onDesktop(window).frame.size() == least; }, 10);
    standAWhile();
    after = onDesktop(window);
  });
  ASSERT_TRUE(shown) << "the registry view did not show or close";
  SCOPED_TRACE("under fvwm: " + text(before) + "; under openbox: " + text(after));
  ASSERT_EQ(text(QRect(QPoint(), before.frame.size())), text(QRect(QPoint(), least)))
      << "not at its least size under fvwm";
  ASSERT_LT(after.frame.width() - after.client.width(), before.frame.width() - before.client.width())
      << "openbox's frame is not thinner than fvwm's";
  EXPECT_EQ(text(QRect(QPoint(), after.frame.size())), text(QRect(QPoint(), least)))
      << "not at its least size in the thinner frame";
  EXPECT_EQ(text(storedPixels(registry.settings)), text(after.frame)) << "stored elsewhere";
}
#endif

}  // namespace
