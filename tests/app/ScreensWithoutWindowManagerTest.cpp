// The program on a desktop of two screens without a window manager (DesktopFixture.h, Monitors.h):
// the primary screen, 1024 x 768 pixels at 0, 0, and beside it to the right a screen of
// 1280 x 1024. Nothing moves a window the program places, so where it places one is where it shows.
//
// The second screen is taken away while the program runs (as when a monitor is unplugged): a
// window stored on it opens on the screen that is left, at its default place, as the screens are
// when it opens: the main window at the program's next start, the registry view opened then.
//
// Skipped where Xvfb is missing (scripts/deps installs it), or where the X server cannot lay out
// two screens (RandR monitors).
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "program/Program.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/Monitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScopeGuard>
#include <QScreen>

#include <string>

namespace {

using desktoptest::Desktop;

const QRect First(0, 0, 1024, 768), Second(1024, 0, 1280, 1024);

Desktop& twoScreensWithoutWindowManager() {
  static Desktop d({"2304x1024",
                    [](xcb_connection_t* c) {
                      return desktoptest::layMonitors(c, {{"FIRST", First, true}, {"SECOND", Second, false}});
                    },
                    {},
                    desktoptest::WindowManager::None});
  return d;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class ScreensWithoutWindowManagerTest : public desktoptest::DesktopProgramTest {
 protected:
  Desktop& desktop() override { return twoScreensWithoutWindowManager(); }
  QByteArray world() override { return QByteArrayLiteral(R"({"local": {"servers": []}})"); }
  void SetUp() override {
    DesktopProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
  }
};

TEST_F(ScreensWithoutWindowManagerTest, AWindowStoredOnAScreenTakenAwayOpensOnTheScreenLeft) {
  // Both windows stored on the second screen, at their default sizes.
  const int tpp = ui::qt::twipsPerPixel();
  for (const char16_t* settings : {u"Settings", u"QueryRegistry"}) {
    const QString key = reg::programKey(settings);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainLeft"), QString::number(1200 * tpp));
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainTop"), QString::number(100 * tpp));
  }
  // The second screen goes while the program's backend runs (and comes back after the test); Qt
  // learns it from the X server.
  ASSERT_EQ(desktoptest::removeMonitor(desktop().connection(), "SECOND"), "");
  const auto back = qScopeGuard([this] {
    if (desktoptest::layMonitors(desktop().connection(), {{"SECOND", Second, false}}).empty())
      runUntil([] { return QGuiApplication::screens().size() == 2; }, 10);
  });
  ASSERT_TRUE(runUntil([] { return QGuiApplication::screens().size() == 1; }, 10)) << "Qt kept the second screen";

  Program::Start(QString());
  ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
  {
    SCOPED_TRACE("the main window");
    const QRect shown = onDesktop(windowOf(forms::Form1)).frame;
    EXPECT_TRUE(First.contains(shown)) << text(shown);
  }
  QRect shown;
  EXPECT_TRUE(whileShown(
      [] {
        ui::qt::QtBackend::current()->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
      },
      [&](QWidget* window) { shown = onDesktop(window).frame; }))
      << "the registry view did not show or close";
  SCOPED_TRACE("the registry view");
  EXPECT_TRUE(First.contains(shown)) << text(shown);
}

}  // namespace
