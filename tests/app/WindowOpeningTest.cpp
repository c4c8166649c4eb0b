// How the program's dialogs open on a real desktop of one screen of 1024 x 768 pixels
// (DesktopFixture.h), with the openbox window manager (app_wm_opening_test) or without a window
// manager (app_opening_test): the navigator, the available-properties window, the network
// browser and the registry view.
//
// Each window opens once, at its place and its final size: from the moment it shows until well
// after, neither its frame nor its client area moves or changes size. Stored larger than the
// screen, each fills the screen, title bar and all, and stores the screen's size when it closes;
// so each time it opens again, also when the window manager is slow to answer. With a window
// manager, a window stored partly above and left of the screen lies where the window manager puts
// it (its title bar on the screen), the program leaves it there, and that place is what the window
// stores; a window the user moves stays where the user put it, and opens there again.
//
// Skipped where Xvfb or openbox is missing (scripts/deps installs both).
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

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef VINDLE_WITH_WINDOW_MANAGER
#error "VINDLE_WITH_WINDOW_MANAGER says whether the desktop has a window manager"
#endif

namespace {

using desktoptest::shownOnDesktop;

constexpr bool WithWindowManager = VINDLE_WITH_WINDOW_MANAGER;
const QRect Screen(0, 0, 1024, 768);

desktoptest::Desktop& oneScreen() {
  static desktoptest::Desktop d({"1024x768", {}, {}, WithWindowManager});
  return d;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

using desktoptest::Standing;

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

class WindowOpeningTest : public desktoptest::DesktopProgramTest {
 protected:
  desktoptest::Desktop& desktop() override { return oneScreen(); }
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]},
      "network": {"ownDomain": "PLANT", "providers": [{"name": "Vindle Network", "domains": [{"name": "PLANT",
        "computers": [{"name": "PLANT1", "servers": [{"progId": "Demo.Server.1", "da": 2}]}]}]}]}})");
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

  // Opens the dialog, and records where its window stands from the moment it shows on the desktop
  // until 1.5 s later, each time that changes; `meanwhile` acts on the window 0.3 s after it shows.
  // Then the user closes it. Fails the test when no window shows or it does not close.
  std::vector<Standing> openAndWatch(const Dialog& dialog, const std::function<void(QWidget*)>& meanwhile = {}) {
    std::vector<Standing> seen;
    QWidget* window = nullptr;
    QElapsedTimer since;
    bool closed = false, closing = false, acted = !meanwhile;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (closing) return;
      if (!window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!shownOnDesktop(modal)) return;
        window = modal;
        since.start();
      }
      const Standing now = desktoptest::standing(desktop().connection(), static_cast<xcb_window_t>(window->winId()));
      if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
      if (!acted && since.elapsed() >= 300) {
        acted = true;
        meanwhile(window);
      }
      if (since.elapsed() < 1500) return;
      closing = true;
      dialog.close(window);
    });
    watch.start();
    // A slow window manager: it answers nothing for 0.8 s as the dialog opens (woken from
    // another thread, as the program may wait for it meanwhile).
    std::thread waking;
    if (slowWindowManager_ && kill(desktop().windowManager(), SIGSTOP) == 0) {
      waking = std::thread([wm = desktop().windowManager()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        kill(wm, SIGCONT);
      });
    }
    QTimer::singleShot(0, [&] {
      try {
        dialog.open();
      } catch (const ui::ScriptFailure& failure) {
        ADD_FAILURE() << failure.message.toStdString();
      }
      closed = true;
    });
    EXPECT_TRUE(runUntil([&] { return closed; }, 60)) << "the window did not close";
    if (waking.joinable()) waking.join();
    EXPECT_NE(window, nullptr) << "no window showed";
    return seen;
  }

  // Each dialog stored larger than the screen with no place, opened `openings` times: it shows once,
  // filling the screen (with a window manager: its frame, title bar and all; without: its client
  // area, as nothing frames it), stays so, and stores the screen's size when it closes.
  void expectEachOpensOnceFillingTheScreen(int openings) {
    startWithGroup();
    if (HasFatalFailure()) return;
    const int tpp = ui::qt::twipsPerPixel();
    const QString huge = QStringLiteral("2147483647");
    for (const Dialog& dialog : dialogs()) {
      SCOPED_TRACE(dialog.name);
      store(dialog.settings, QString(), QString(), huge, huge);
      for (int opening = 1; opening <= openings; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const std::vector<Standing> seen = openAndWatch(dialog);
        ASSERT_FALSE(seen.empty());
        for (const Standing& s : seen) EXPECT_EQ(text(s), text(seen.front())) << "moved or resized after it showed";
        const QRect filling = WithWindowManager ? seen.front().frame : seen.front().client;
        EXPECT_EQ(text(filling), text(Screen));
        if (WithWindowManager) {
          EXPECT_LT(seen.front().frame.top(), seen.front().client.top());  // the title bar
        }
        const QRect kept = stored(dialog.settings);
        EXPECT_EQ(text(kept), text(QRect(0, 0, Screen.width() * tpp, Screen.height() * tpp))) << "stored in twips";
      }
    }
  }

  // Whether the window manager answers nothing for 0.8 s as each dialog opens.
  bool slowWindowManager_ = false;
};

TEST_F(WindowOpeningTest, ADialogStoredLargerThanTheScreenOpensOnceFillingIt) {
  expectEachOpensOnceFillingTheScreen(3);
}

#if VINDLE_WITH_WINDOW_MANAGER
// So also when the window manager is slow to answer (as on a loaded machine): 0.8 s passes
// before it frames each dialog.
TEST_F(WindowOpeningTest, ADialogStoredLargerThanTheScreenOpensOnceFillingItThoughTheWindowManagerIsSlow) {
  slowWindowManager_ = true;
  expectEachOpensOnceFillingTheScreen(2);
}

// Each dialog stored at its default size partly above and left of the screen: the window manager
// puts it where its title bar shows on the screen, and the program leaves it there. It stores that
// place when it closes, and opens there next time.
TEST_F(WindowOpeningTest, ADialogStoredPartlyAboveTheScreenStaysWhereTheWindowManagerPutsIt) {
  startWithGroup();
  if (HasFatalFailure()) return;
  const int tpp = ui::qt::twipsPerPixel();
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, QStringLiteral("-2000"), QStringLiteral("-2000"), QString(), QString());
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      const std::vector<Standing> seen = openAndWatch(dialog);
      ASSERT_FALSE(seen.empty());
      const QRect last = seen.back().frame;
      EXPECT_GE(last.top(), 0) << "the title bar above the screen: " << text(last);
      EXPECT_GE(last.left(), 0) << text(last);
      // Once on the screen, it stays there.
      bool onScreen = false;
      for (const Standing& s : seen) {
        if (onScreen) {
          EXPECT_EQ(text(s), text(seen.back())) << "moved back";
        }
        onScreen = onScreen || (s.frame.top() >= 0 && s.frame.left() >= 0);
      }
      const QRect kept = stored(dialog.settings);
      EXPECT_EQ(kept.topLeft(), last.topLeft() * tpp)
          << "stored at " << kept.left() << "," << kept.top() << " twips, shown at " << text(last);
    }
  }
}

// Each dialog moved by the user (as the window manager moves it for a pager or a drag of its title
// bar) while it shows: it stays where the user put it, stores that place when it closes, and opens
// there next time, where it stays.
TEST_F(WindowOpeningTest, ADialogMovedByTheUserReopensWhereItWasLeft) {
  startWithGroup();
  if (HasFatalFailure()) return;
  const int tpp = ui::qt::twipsPerPixel();
  const QPoint place(200, 100);
  // The user's move: the window's frame to `place`.
  const auto move = [this, place](QWidget* window) {
    xcb_connection_t* c = desktop().connection();
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = static_cast<xcb_window_t>(window->winId());
    m.type = desktoptest::atom(c, "_NET_MOVERESIZE_WINDOW");
    m.data.data32[0] = XCB_GRAVITY_NORTH_WEST | 1 << 8 | 1 << 9 | 2 << 12;  // x and y, from the user
    m.data.data32[1] = static_cast<uint32_t>(place.x());
    m.data.data32[2] = static_cast<uint32_t>(place.y());
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
  };
  for (const Dialog& dialog : dialogs()) {
    SCOPED_TRACE(dialog.name);
    store(dialog.settings, QString(), QString(), QString(), QString());
    {
      SCOPED_TRACE("moved");
      const std::vector<Standing> seen = openAndWatch(dialog, move);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back().frame.topLeft(), place) << text(seen.back());
      // Once there, it stays there.
      const auto there = std::find_if(seen.begin(), seen.end(), [&](const Standing& s) { return s == seen.back(); });
      for (auto s = there; s != seen.end(); ++s) EXPECT_EQ(text(*s), text(seen.back())) << "moved after the user";
    }
    EXPECT_EQ(stored(dialog.settings).topLeft(), place * tpp);
    SCOPED_TRACE("opened again");
    const std::vector<Standing> seen = openAndWatch(dialog);
    ASSERT_FALSE(seen.empty());
    for (const Standing& s : seen) EXPECT_EQ(text(s.frame), text(QRect(place, seen.front().frame.size())));
  }
}
#endif

}  // namespace
