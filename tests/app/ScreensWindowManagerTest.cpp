// The program on a desktop of two screens with openbox (DesktopFixture.h): the primary screen,
// 1024 x 768 pixels at 0, 0, has a panel 40 pixels high along its bottom edge; beside it to the
// right, a screen of 1280 x 1024 has a panel 30 pixels high along its top edge. The window
// manager's work area, one rectangle for the whole desktop, cannot say which screen each panel is
// on; each screen leaves to windows all of itself but its own panel.
//
// A window stored larger than its screen opens as large as what that screen leaves to windows,
// wholly within it, frame and title bar too: the main window (at its default place, and at a place
// on the second screen, over two starts) and the navigator, whose OK, Cancel and Options buttons
// show whole; so do the navigator and the registry view when a panel started after the program
// takes more of their screen. A window placed as it opens, while the window manager frames it,
// lies where it was placed (the network browser).
//
// Skipped where Xvfb or openbox is missing (scripts/deps installs both), or where the X server
// cannot lay out two screens (RandR monitors).
#include "core/RegistryHandler.h"
#include "discovery/NetBrowser.h"
#include "discovery/QueryRegistry.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/frmNavigator.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/Controls.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "program/Program.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/Monitors.h"
#include "tests/support/StoredMainWindowSize.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <xcb/xcb.h>

namespace {

using desktoptest::Desktop;

// The two screens in pixels, and what each leaves to windows without its panel.
const QRect First(0, 0, 1024, 768), Second(1024, 0, 1280, 1024);
const QRect FirstUsable(0, 0, 1024, 728), SecondUsable(1024, 30, 1280, 994);

// Two panels, each a dock window that keeps a strip along an edge of the desktop: along the first
// screen's bottom edge (296 pixels from the desktop's bottom, over the first screen's width) and
// along the second screen's top edge (30 pixels from the desktop's top, over the second screen's
// width). Shown before the window manager starts, which takes every window shown then.
void showPanels(xcb_connection_t* c) {
  desktoptest::showDock(c, QRect(0, 728, 1024, 40), {0, 0, 0, 296, 0, 0, 0, 0, 0, 0, 0, 1023});
  desktoptest::showDock(c, QRect(1024, 0, 1280, 30), {0, 0, 30, 0, 0, 0, 0, 0, 1024, 2303, 0, 0});
}

// Waits until the window manager manages the two panels (the only windows so far).
std::string panelsTaken(xcb_connection_t* c) {
  for (int i = 0; i < 200; ++i) {
    if (desktoptest::managedWindows(c).size() >= 2) return {};
    usleep(50000);
  }
  return "openbox did not take the panels";
}

Desktop& twoScreensWithPanels() {
  static Desktop d(
      {"2304x1024",
       [](xcb_connection_t* c) {
         std::string why = desktoptest::layMonitors(c, {{"FIRST", First, true}, {"SECOND", Second, false}});
         if (why.empty()) showPanels(c);
         return why;
       },
       panelsTaken});
  return d;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class ScreensWindowManagerTest : public desktoptest::DesktopProgramTest {
 protected:
  Desktop& desktop() override { return twoScreensWithPanels(); }
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]},
      "network": {"ownDomain": "PLANT", "providers": [{"name": "Vindle Network", "domains": [{"name": "PLANT",
        "computers": [{"name": "PLANT1", "servers": [{"progId": "Demo.Server.1", "da": 2}]}]}]}]}})");
  }
  void SetUp() override {
    DesktopProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), First);
  }

  // A window's frame fills `usable`, its title bar above its client area.
  void expectFilling(const QWidget* window, const QRect& usable) {
    const desktoptest::Standing s = onDesktop(window);
    EXPECT_EQ(text(s.frame), text(usable));
    EXPECT_LT(s.frame.top(), s.client.top());  // the title bar
  }
  // Each of the buttons shows, wholly within `usable`.
  static void expectWhole(const std::vector<const ui::Control*>& buttons, const QRect& usable) {
    for (const ui::Control* control : buttons) {
      SCOPED_TRACE(control->Name().toStdString());
      const QWidget* button = ui::qt::QtBackend::current()->widget(*control);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible());
      const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
      EXPECT_TRUE(usable.contains(shown)) << text(shown) << " within " << text(usable);
    }
  }

  // Stores a window's place (none where empty) and a size larger than any screen.
  static void store(const char16_t* settings, const QString& left, const QString& top) {
    const QString key = reg::programKey(settings);
    for (const auto& [name, value] :
         {std::pair{"MainLeft", left}, std::pair{"MainTop", top}, std::pair{"MainWidth", QStringLiteral("2147483647")},
          std::pair{"MainHeight", QStringLiteral("2147483647")}})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), value);
  }

  // Group > Add items opens the navigator (run from the event loop; returns once it has closed).
  std::function<void()> openNavigator = [this] {
    ui::qt::QtBackend::current()->runInput([this] { driver.menu(QStringLiteral("Form1.mnuGroupAddItem")); });
  };
  // The navigator's OK, Cancel and Options buttons.
  static std::vector<const ui::Control*> navigatorButtons() {
    std::vector<const ui::Control*> buttons;
    for (int i = 0; i < 3; ++i) buttons.push_back(&forms::frmNavigator.peek()->cmdButtons[i]);
    return buttons;
  }
};

// The main window stored larger than the first screen with no place fills what that screen leaves
// to windows; stored on the second screen larger than that, what the second leaves. So does the
// window that the next start opens from what this one stored when it closed.
TEST_F(ScreensWindowManagerTest, TheMainWindowStoredLargerThanItsScreenFillsWhatThatScreenLeaves) {
  struct Case {
    std::string what;
    testsupport::StoredSize size;
    QString left, top;  // nothing stored where empty
    QRect usable;
  };
  std::vector<Case> cases;
  for (const testsupport::StoredSize& size : testsupport::sizesPastTheScreen(First.size(), ui::qt::twipsPerPixel()))
    cases.push_back({"on the first screen", size, QString(), QString(), FirstUsable});
  cases.push_back({"on the second screen",
                   {QStringLiteral("2147483647"), QStringLiteral("2147483647")},
                   QString::number(1200 * ui::qt::twipsPerPixel()),
                   QString::number(100 * ui::qt::twipsPerPixel()),
                   SecondUsable});
  const QString key = reg::programKey(u"Settings");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ", " + c.size.width.toStdString() + " x " + c.size.height.toStdString());
    testsupport::storeMainWindowSizeWithoutPlace(c.size);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainLeft"), c.left);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainTop"), c.top);
    for (const char* start : {"first", "next"}) {
      SCOPED_TRACE(start);
      Program::Start(QString());
      ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
      expectFilling(windowOf(forms::Form1), c.usable);
      ASSERT_TRUE(Program::Close());
      ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
    }
  }
}

// The navigator stored larger than the first screen, with no place, opened by Group > Add items:
// it fills what that screen leaves to windows, its OK, Cancel and Options buttons whole.
TEST_F(ScreensWindowManagerTest, TheNavigatorStoredLargerThanItsScreenShowsItsButtonsWhole) {
  store(u"NavigatorSettings", QString(), QString());
  startWithGroup();
  if (HasFatalFailure()) return;
  bool checked = false;
  EXPECT_TRUE(whileShown(openNavigator, [&](QWidget* window) {
    ASSERT_EQ(window, windowOf(forms::frmNavigator));
    checked = true;
    expectFilling(window, FirstUsable);
    expectWhole(navigatorButtons(), FirstUsable);
  })) << "the navigator did not show or close";
  EXPECT_TRUE(checked);
}

// A panel started after the program, on the screen of a window stored larger than it: the window
// opens as large as what that screen leaves to windows now, clear of the new panel, its buttons
// whole, and the other screen's panel takes nothing of it. The navigator stored on the second
// screen, with a panel along that screen's right edge; the registry view stored with no place (on
// the first screen), with a panel along the first screen's left edge.
TEST_F(ScreensWindowManagerTest, AWindowStoredLargerThanItsScreenLiesClearOfAPanelStartedAfterTheProgram) {
  const int tpp = ui::qt::twipsPerPixel();
  struct Case {
    const char* window;
    const char16_t* settings;
    QString left, top;  // the stored place, none where empty
    int screen;         // the window's screen
    QRect panel;
    desktoptest::Strut strut;
    QRect usable;  // what the window's screen leaves to windows with the new panel
    std::function<void()> open;
    std::function<std::vector<const ui::Control*>()> buttons;
  };
  const Case cases[] = {
      {"the navigator",
       u"NavigatorSettings",
       QString::number(1200 * tpp),
       QString::number(100 * tpp),
       1,
       QRect(2224, 30, 80, 994),
       {0, 80, 0, 0, 0, 0, 30, 1023, 0, 0, 0, 0},
       QRect(1024, 30, 1200, 994),
       openNavigator,
       navigatorButtons},
      {"the registry view",
       u"QueryRegistry",
       QString(),
       QString(),
       0,
       QRect(0, 0, 60, 728),
       {60, 0, 0, 0, 0, 767, 0, 0, 0, 0, 0, 0},
       QRect(60, 0, 964, 728),
       [] {
         ui::qt::QtBackend::current()->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
       },
       [] { return std::vector<const ui::Control*>{&forms::QueryRegistry->OK_Button}; }},
  };
  for (const Case& c : cases) store(c.settings, c.left, c.top);
  // The program starts, and loads the navigator, before any panel.
  startWithGroup();
  if (HasFatalFailure()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // The window opens once the program has seen the desktop change, as it has long before a user
    // opens a window (Qt's own view of the screen changes with the work area the window manager
    // sets for the whole desktop).
    const QScreen* screen = QGuiApplication::screens().value(c.screen);
    ASSERT_NE(screen, nullptr);
    const QRect before = screen->availableGeometry();
    const desktoptest::Panel panel(desktop().display(), c.panel, c.strut);
    ASSERT_TRUE(panel.ok()) << "openbox did not take the panel";
    runUntil([&] { return screen->availableGeometry() != before; }, 5);
    EXPECT_TRUE(whileShown(c.open, [&](QWidget* window) {
      expectFilling(window, c.usable);
      expectWhole(c.buttons(), c.usable);
    })) << "the window did not show or close";
  }
}

// The network browser, loaded at the program's start, stored larger than the second screen
// afterwards: as it opens, its activation places it on that screen while the window manager is
// still framing it. Once framed, it fills what that screen leaves to windows, its frame at the
// place asked for, title bar and all.
TEST_F(ScreensWindowManagerTest, AWindowPlacedWhileTheWindowManagerFramesItLiesWhereItWasPlaced) {
  Program::Start(QString());
  ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
  store(u"NetBrowserSettings", QString::number(1200 * ui::qt::twipsPerPixel()),
        QString::number(100 * ui::qt::twipsPerPixel()));
  bool checked = false;
  EXPECT_TRUE(whileShown(
      [] { ui::qt::QtBackend::current()->runInput([] { mainwindow::showModal(mainwindow::windows::NetBrowser()); }); },
      [&](QWidget* window) {
        ASSERT_EQ(window, windowOf(forms::NetBrowser));
        checked = true;
        expectFilling(window, SecondUsable);
        // Then it closes as its close box closes it (it takes no Escape).
        QTimer::singleShot(0, [] { ui::qt::QtBackend::current()->runInput([] { forms::NetBrowser.unload(); }); });
      }))
      << "the network browser did not show or close";
  EXPECT_TRUE(checked);
}

}  // namespace
