// How the program's dialogs open on a real desktop of one screen of 1024 x 768 pixels
// (DesktopFixture.h): the navigator, the available-properties window, the network browser and the
// registry view. Built once for each window manager (VINDLE_WINDOW_MANAGER): openbox, fluxbox
// (which answers no frame request for a window it does not manage), twm (which names itself
// nowhere), the test's own silent one (which names itself but never tells a frame), none; and once
// with openbox stopped for 3 s, longer than the program waits for it, as the first dialog of each
// test opens (VINDLE_STALLED).
//
// Each window opens once: from the moment it shows until well after, neither its frame nor its
// client area moves or changes size, unless the user or the window manager moves it. The one
// exception is the first window of each kind (as the window manager sees it: type, decorations,
// fixed or sizable, owned, modal) in a run where the window manager told no frame for that kind
// before the window showed: it may be corrected once, right after it shows. A window's title bar
// is never above the screen, unless its stored place puts it there and the window manager leaves
// it there. Each window stores where its frame stands when it closes, and opens there next time.
// Stored at default places, stored larger than the screen (each then fills the screen, title bar
// and all), stored partly above and left of the screen (where a window manager that keeps title
// bars on the screen puts it, the program leaves it), moved and resized by the user. While the
// window manager is stopped, the program never stands still for half a second.
//
// Under openbox, also: a window manager slow to answer (0.8 s); the navigator closed and opened
// again twenty times; and the stand-ins the program asks the window manager about go (the program's
// X windows, counted while openbox is restarted and asked anew).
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
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/StoredMainWindowSize.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef VINDLE_WINDOW_MANAGER
#error "VINDLE_WINDOW_MANAGER names the desktop's window manager"
#endif

namespace {

using desktoptest::Standing;
using desktoptest::WindowManager;

constexpr WindowManager Manager = WindowManager::VINDLE_WINDOW_MANAGER;
constexpr bool Stalled = VINDLE_STALLED;
// Whether the window manager draws frames around windows.
constexpr bool Framing =
    Manager == WindowManager::Openbox || Manager == WindowManager::Fluxbox || Manager == WindowManager::Twm;
// Whether it tells the frame of a window before the window shows (where it draws none, there is
// none to tell).
constexpr bool TellsFramesBefore = !Framing || (Manager == WindowManager::Openbox && !Stalled);
// Whether it puts a window placed partly above the screen where its title bar shows.
constexpr bool KeepsTitleBarsOnScreen = Manager == WindowManager::Openbox || Manager == WindowManager::Fluxbox;
// How long the window manager is stopped as the first dialog of a test opens.
constexpr int StallMs = Stalled ? 3000 : 0;

const QRect Screen(0, 0, 1024, 768);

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

// What one opening of a dialog showed: where its window stood from the moment it showed, each time
// its frame or the size of its client area changed; its kind; and the longest the program stood still while the window
// manager was stopped.
struct Opening {
  std::vector<Standing> seen;
  size_t seenBeforeTheUser = 0;  // of them, before the user acted on the window (all when the user did not)
  std::string kind;
  qint64 longestStillMs = 0;

  // Notes where `window` stands now, when its frame or the size of its client area changed. (Where
  // the client area lies within the frame is the window manager's own business: it may settle it a
  // moment after it draws the frame.)
  void note(xcb_connection_t* c, QWidget* window) {
    const Standing now = desktoptest::standing(c, static_cast<xcb_window_t>(window->winId()));
    if (seen.empty() || seen.back().frame != now.frame || seen.back().client.size() != now.client.size())
      seen.push_back(now);
  }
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

  // Whether the X server shows the window (the program may not have heard of it yet).
  bool viewable(QWidget* window) {
    if (!window || !window->isVisible() || !window->windowHandle()) return false;
    xcb_connection_t* c = desktop().connection();
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window->winId())), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
  }

  // The program with its group, the main window's kind seen.
  void start() {
    startWithGroup();
    if (HasFatalFailure()) return;
    kindsSeen_.insert(
        desktoptest::kindOnDesktop(desktop().connection(), static_cast<xcb_window_t>(windowOf(forms::Form1)->winId())));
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

  // Stores a window's place (none where empty) and size.
  static void store(const char16_t* settings, const QString& left, const QString& top, const QString& width,
                    const QString& height) {
    const QString key = reg::programKey(settings);
    for (const auto& [name, value] : {std::pair{"MainLeft", left}, std::pair{"MainTop", top},
                                      std::pair{"MainWidth", width}, std::pair{"MainHeight", height}})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), value);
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
    QWidget* window = nullptr;
    QElapsedTimer since, clock;
    clock.start();
    qint64 lastTick = 0;
    bool closed = false, closing = false, acted = !meanwhile;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const qint64 tick = clock.elapsed();
      // The program stands still while the window manager is stopped (a tick late is a pause).
      if (lastTick < stallMs) o.longestStillMs = std::max(o.longestStillMs, tick - lastTick);
      lastTick = tick;
      if (closing) return;
      if (!window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!viewable(modal)) return;
        window = modal;
        since.start();
        o.kind = desktoptest::kindOnDesktop(desktop().connection(), static_cast<xcb_window_t>(window->winId()));
      }
      o.note(desktop().connection(), window);
      if (!acted && since.elapsed() >= 300) {
        acted = true;
        o.seenBeforeTheUser = o.seen.size();
        meanwhile(window);
      }
      if (since.elapsed() < 1500) return;
      closing = true;
      dialog.close(window);
    });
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
    EXPECT_NE(window, nullptr) << "no window showed";
    return o;
  }

  // Opens the dialog as the test's next opening: the first of a test with the window manager
  // stopped where the test program says so. Checks that it opens once (the first window of its
  // kind, where the window manager told no frame for it before it showed, may be corrected once),
  // and that the program did not stand still while the window manager was stopped.
  Opening openOnce(const Dialog& dialog, const std::function<void(QWidget*)>& meanwhile = {}) {
    const int stallMs = openings_++ == 0 ? StallMs : 0;
    Opening o = openAndWatch(dialog, meanwhile, stallMs);
    expectOpenedOnce(o, stallMs > 0);
    if (stallMs > 0) {
      EXPECT_LT(o.longestStillMs, 500) << "the program stood still while the window manager was stopped";
    }
    return o;
  }

  // The window opened once: it neither moved nor changed size after it showed (before the user
  // acted on it), but for one correction of the first window of its kind that the window manager
  // told no frame for before it showed (it does not, or it was stopped meanwhile).
  void expectOpenedOnce(Opening& o, bool stalled) {
    if (!o.seenBeforeTheUser) o.seenBeforeTheUser = o.seen.size();
    const bool firstOfKind = kindsSeen_.insert(o.kind).second;
    const bool mayBeCorrected = firstOfKind && (!TellsFramesBefore || stalled);
    ASSERT_FALSE(o.seen.empty());
    EXPECT_LE(o.seenBeforeTheUser - 1, mayBeCorrected ? 1u : 0u)
        << "moved or resized after it showed, from " << text(o.seen.front()) << " to "
        << text(o.seen[o.seenBeforeTheUser - 1]) << ", " << o.kind;
  }

  // The title bar of each place the window stood at is on the screen.
  static void expectTitleBarOnScreen(const Opening& o) {
    for (const Standing& s : o.seen) {
      EXPECT_GE(s.frame.top(), 0) << "the title bar above the screen: " << text(s);
      EXPECT_GE(s.frame.left(), 0) << text(s);
    }
  }

  // The dialog stored where its frame stood last, as large as that: at the same pixels (its place
  // and size in twips may be any, its frame whole pixels).
  static void expectStoredAsItStood(const Dialog& dialog, const Opening& o) {
    if (o.seen.empty()) return;
    const int tpp = ui::qt::twipsPerPixel();
    const auto pixels = [tpp](int twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / tpp)); };
    const QRect frame = o.seen.back().frame;
    const QRect kept = stored(dialog.settings);
    EXPECT_EQ(text(QRect(pixels(kept.left()), pixels(kept.top()), pixels(kept.width()), pixels(kept.height()))),
              text(frame))
        << "stored at " << kept.left() << "," << kept.top() << " " << kept.width() << "x" << kept.height() << " twips";
  }

  // The window's frame where the window manager frames it, else its client area.
  static QRect outer(const Standing& s) { return Framing ? s.frame : s.client; }

  // Moves and resizes the window's frame to `to` as the user does (the window manager moves it as
  // for a pager or a drag of its title bar; twm, which takes no such message, and the X server
  // without a window manager, as the program's own request would).
  void moveAndResize(QWidget* window, const QRect& to) {
    xcb_connection_t* c = desktop().connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Standing now = desktoptest::standing(c, id);
    const QMargins frame(now.client.left() - now.frame.left(), now.client.top() - now.frame.top(),
                         now.frame.right() - now.client.right(), now.frame.bottom() - now.client.bottom());
    const QSize client = to.size().shrunkBy(frame);
    if (Manager == WindowManager::Twm || Manager == WindowManager::None) {
      const QPoint at = to.topLeft() + QPoint(frame.left(), frame.top());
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
  // once, filling the screen (with a window manager that frames it: its frame, title bar and all;
  // else its client area), and stores the screen's size when it closes.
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
        EXPECT_EQ(text(outer(o.seen.back())), text(Screen));
        if (Framing) {
          EXPECT_LT(o.seen.back().frame.top(), o.seen.back().client.top());  // the title bar
        }
        expectTitleBarOnScreen(o);
        EXPECT_EQ(text(stored(dialog.settings)), text(QRect(0, 0, Screen.width() * tpp, Screen.height() * tpp)))
            << "stored in twips";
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

  // The kinds of window that have shown in this run.
  std::set<std::string> kindsSeen_;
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
      expectStoredAsItStood(dialog, o);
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
      expectStoredAsItStood(dialog, o);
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
      expectStoredAsItStood(dialog, o);
    }
    SCOPED_TRACE("opened again");
    const Opening o = openOnce(dialog);
    ASSERT_FALSE(o.seen.empty());
    EXPECT_EQ(text(o.seen.front().frame), text(left));
    expectStoredAsItStood(dialog, o);
  }
}

// The main window stored larger than the screen with no place, started twice: it opens once,
// filling the screen, title bar and all (the program's first window of its kind may be corrected
// once where the window manager tells no frame before it shows).
TEST_F(WindowOpeningTest, TheMainWindowStoredLargerThanTheScreenOpensOnceFillingIt) {
  testsupport::storeMainWindowSizeWithoutPlace({QStringLiteral("2147483647"), QStringLiteral("2147483647")});
  for (const char* start : {"first", "next"}) {
    SCOPED_TRACE(start);
    Opening o;
    QWidget* window = nullptr;
    QElapsedTimer since;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!window) {
        QWidget* main = windowOf(forms::Form1);
        if (!viewable(main)) return;
        window = main;
        since.start();
        o.kind = desktoptest::kindOnDesktop(desktop().connection(), static_cast<xcb_window_t>(window->winId()));
      }
      o.note(desktop().connection(), window);
    });
    watch.start();
    Program::Start(QString());
    ASSERT_TRUE(runUntil([&] { return window && since.elapsed() > 1500; }, 60)) << "the main window did not show";
    watch.stop();
    expectOpenedOnce(o, false);
    EXPECT_EQ(text(outer(o.seen.back())), text(Screen));
    expectTitleBarOnScreen(o);
    ASSERT_TRUE(Program::Close());
    ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
  }
}

#if VINDLE_OPENBOX_ROWS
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

// The window manager restarted three times, and each dialog opened after each restart: the program
// asks the new window manager about each kind of window, and none of the stand-ins it asks about
// stays.
TEST_F(WindowOpeningTest, NoStandInStaysAfterTheWindowManagerIsAsked) {
  start();
  if (HasFatalFailure()) return;
  for (const Dialog& dialog : dialogs()) openAndWatch(dialog);
  const int before = programsWindowsOnRoot();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(desktop().restartWindowManager()) << "openbox did not start again";
    ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not framed again";
    for (const Dialog& dialog : dialogs()) {
      SCOPED_TRACE(dialog.name);
      const Opening o = openAndWatch(dialog);
      ASSERT_FALSE(o.seen.empty());
      for (const Standing& s : o.seen) EXPECT_EQ(text(s), text(o.seen.front())) << "moved or resized after it showed";
    }
  }
  EXPECT_EQ(programsWindowsOnRoot(), before);
}
#endif

}  // namespace
