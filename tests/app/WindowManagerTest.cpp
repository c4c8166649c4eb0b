// The program on a real desktop of one screen, as scripts/run makes it (DesktopFixture.h). The
// connected server is lost (it shuts down, or it is lost without a word); the recovery shows its
// box, saves the work aside, waits and reconnects (English), or the user cancels the wait in its
// box and answers the save question (German). Meanwhile the window manager stays idle, the
// program's windows are activated only a few times, the box goes away, a new window (Help >
// About, F1) shows, and afterwards the program answers (its File menu opens).
//
// The program's modal windows on that desktop: each is a dialog of the window that opened it, so
// the window manager keeps it above that window; minimised, it comes back, active, when that
// window is activated, and Escape closes it.
//
// The main window stored larger than the screen: the window manager shows it wholly on the
// screen, its title bar too. The available-properties window stored at the screen's corner opens
// there. The registry view stored larger than the screen lies above a panel started after the
// program.
//
// Skipped where Xvfb or openbox is missing (scripts/deps installs both).
#include "core/MyMessageBox.h"
#include "core/RegistryHandler.h"
#include "core/frmAbout.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "discovery/QueryRegistry.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "program/Program.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/StoredMainWindowSize.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include <xcb/xcb.h>

namespace {

using desktoptest::shownOnDesktop;

// The window a window is transient for (WM_TRANSIENT_FOR), 0 when none.
xcb_window_t transientFor(const std::string& display, xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  xcb_window_t owner = 0;
  if (!xcb_connection_has_error(c)) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (r && xcb_get_property_value_length(r) >= 4) owner = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
  }
  xcb_disconnect(c);
  return owner;
}

// Sends the window manager a request about a window, as a pager or the window's buttons do:
// "WM_CHANGE_STATE" with 3 minimises it, "_NET_ACTIVE_WINDOW" with 2 activates it for the user.
void askWindowManager(const std::string& display, xcb_window_t window, const char* type, uint32_t value) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (!xcb_connection_has_error(c)) {
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(type)), type), nullptr);
    if (atom) {
      xcb_client_message_event_t m{};
      m.response_type = XCB_CLIENT_MESSAGE;
      m.format = 32;
      m.window = window;
      m.type = atom->atom;
      m.data.data32[0] = value;
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                     reinterpret_cast<const char*>(&m));
      xcb_flush(c);
      std::free(atom);
    }
  }
  xcb_disconnect(c);
}

// The desktop of this test program: one screen, as scripts/run makes it.
desktoptest::Desktop& oneScreen() {
  static desktoptest::Desktop d({});
  return d;
}

// The CPU time a process has used, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

// Counts the activations of the program's windows that Qt hands it.
class ActivationCounter : public QObject {
 public:
  ActivationCounter() { qApp->installEventFilter(this); }
  ~ActivationCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      ++count;
    return false;
  }
};

// The world: one server with the configuration service, lost after a few seconds, back after a few more.
QByteArray faultWorld(const char* action) {
  return QStringLiteral(
             R"({"local": {"servers": [{"progId": "Vindle.Restarting.1", "da": 2, "service": true, "locales": [1033, 1031],
    "minUpdateRate": 100, "space": {"leaves": [{"name": "Uptime", "type": "I4", "kind": "counter", "stepMs": 1000},
    {"name": "Speed", "type": "R8", "kind": "sine", "low": 0, "high": 3, "periodMs": 30000, "stepMs": 500}]}}]},
    "faults": [{"at": 6000, "action": "%1", "server": "Vindle.Restarting.1",
                "reason": "Vindle.Restarting.1 restarts for maintenance.", "downMs": 6000}]})")
      .arg(QLatin1String(action))
      .toUtf8();
}

const char* const Project =
    "[Server]\r\nName=Vindle.Restarting.1\r\n\r\n[Groups]\r\nGroupCount=1\r\nGroup1=G1\r\n\r\n[G1]\r\nItemCount=2\r\n"
    "RevisedUpdateRate=1000\r\nLCID=1033\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
    "ColumnWidth=2000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\r\n"
    "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\r\nItem1=Uptime\tTrue\t0\t3\t3\t250\r\n"
    "Item2=Speed\tTrue\t0\t5\t0\t250\r\n";

struct Case {
  lang::Language language;
  const char* action;  // the world's fault: "shutdown" or "lose"
  bool cancel;         // the user cancels the wait in the box
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.language == lang::Language::German ? "German" : "English") + "_" + info.param.action +
         (info.param.cancel ? "_Cancelled" : "_Reconnected");
}

class WindowManagerTest : public desktoptest::DesktopProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  desktoptest::Desktop& desktop() override { return oneScreen(); }
  QByteArray world() override { return faultWorld(GetParam().action); }
  lang::Language language() override { return GetParam().language; }
};

TEST_P(WindowManagerTest, ALostServerLeavesTheDesktopIdleAndTheProgramAnswering) {
  const Case c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath(QStringLiteral("restart.opp"));
  {
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Project);
  }
  Program::Start(project);
  ASSERT_TRUE(runUntil(connected, 60)) << "the project did not connect its server";

  // The recovery runs in a timer's handler, pumping messages while it waits: the test acts from
  // timers too, which run meanwhile.
  const pid_t wm = oneScreen().windowManager();
  long wmBefore = 0;
  QElapsedTimer clock;
  ActivationCounter activations;
  enum class Step { Lost, Waiting, Answered, Back, AboutShown, MenuShown, Done } step = Step::Lost;
  bool questionShown = false, boxWentAway = false;
  QTimer ticker;
  ticker.setInterval(100);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    QWidget* box = windowOf(forms::MyMessageBox);
    switch (step) {
      case Step::Lost:
        // The recovery's box shows on the desktop: from here on the window manager is watched.
        if (shownOnDesktop(box)) {
          wmBefore = cpuTicks(wm);
          clock.start();
          activations.count = 0;
          step = Step::Waiting;
        }
        break;
      case Step::Waiting:
        if (c.cancel && shownOnDesktop(box) && clock.elapsed() > 2000) {
          // The user cancels the wait in the box.
          if (auto* button =
                  qobject_cast<QPushButton*>(ui::qt::QtBackend::current()->widget(forms::MyMessageBox.peek()->cmdOK)))
            button->click();
          step = Step::Answered;
        } else if (!c.cancel && !box && connected()) {
          boxWentAway = true;
          step = Step::Back;
        }
        break;
      case Step::Answered: {
        // The save question after the cancelled wait shows on the desktop; the user declines.
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (question && shownOnDesktop(question)) {
          questionShown = true;
          question->button(QMessageBox::No)->click();
        } else if (!question && !box && questionShown) {
          boxWentAway = true;
          step = Step::Back;
        }
        break;
      }
      case Step::Back:
        // F1 opens the About window, which shows on the desktop (its modal loop runs this timer).
        step = Step::AboutShown;
        QCoreApplication::postEvent(windowOf(forms::Form1),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
        break;
      case Step::AboutShown:
        if (QWidget* about = windowOf(forms::frmAbout); shownOnDesktop(about)) {
          ui::qt::QtBackend::current()->runInput([] { forms::frmAbout.unload(); });
          step = Step::MenuShown;
          // The File menu opens.
          if (QWidget* main = windowOf(forms::Form1)) {
            if (auto* bar = main->findChild<QMenuBar*>(); bar && !bar->actions().isEmpty()) {
              if (QMenu* file = bar->actions().first()->menu())
                file->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().first()).bottomLeft()));
            }
          }
        }
        break;
      case Step::MenuShown:
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && shownOnDesktop(menu)) {
          menu->close();
          step = Step::Done;
        }
        break;
      case Step::Done:
        break;
    }
  });
  ticker.start();
  const bool finished = runUntil([&] { return step == Step::Done; }, 120);
  ticker.stop();
  const double seconds = clock.isValid() ? std::max<qint64>(clock.elapsed(), 1) / 1000.0 : 1.0;
  const long wmTicks = cpuTicks(wm) - wmBefore;
  EXPECT_TRUE(finished) << "stopped at step " << static_cast<int>(step);
  EXPECT_TRUE(boxWentAway);
  if (c.cancel) {
    EXPECT_TRUE(questionShown);
  } else {
    EXPECT_TRUE(connected()) << "the server is not connected again";
  }
  // A handful of activations: the box, the main window again, the About window, the menu.
  EXPECT_LE(activations.count, 12) << "in " << seconds << " s";
  // The window manager idles: well under a tenth of a core over the recovery.
  const double share = wmTicks / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  EXPECT_LT(share, 0.1) << "the window manager used " << share * 100 << " % of a core";
  // The program is done with the server loss.
  EXPECT_TRUE(runUntil([] { return !forms::MyMessageBox.isLoaded(); }, 5));
}

// The program's modal windows on the desktop, each opened as the program opens it.
class ModalWindowManagerTest : public WindowManagerTest {};

TEST_P(ModalWindowManagerTest, AModalWindowStaysWithItsOpenerAndComesBackWhenTheOpenerIsActivated) {
  Program::Start(QString());
  ASSERT_TRUE(runUntil([] { return shownOnDesktop(windowOf(forms::Form1)); }, 60));
  QWidget* main = windowOf(forms::Form1);
  const std::string& display = oneScreen().display();
  struct Case {
    const char* window;
    std::function<void()> open;  // run from the event loop: it returns once the window has closed
  };
  const Case cases[] = {
      {"About (a dialog)",
       [] {
         ui::qt::QtBackend::current()->runInput(
             [] { forms::Form1->mnuHelpAboutOPCVindle.raise(forms::Form1->mnuHelpAboutOPCVindle.Click); });
       }},
      {"Query registry (a sizable window)",
       [] {
         ui::qt::QtBackend::current()->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
       }},
      {"a message box",
       [] { ui::qt::QtBackend::current()->runInput([] { ui::MsgBox(QStringLiteral("Message"), ui::vbOKOnly); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // Acts while the window is shown, then Escape closes it.
    const bool shownAndClosed = whileShown(c.open, [&](QWidget* modal) {
      // The window manager is told whose window it is.
      EXPECT_EQ(transientFor(display, static_cast<xcb_window_t>(modal->winId())),
                static_cast<xcb_window_t>(main->winId()));
      // Minimised, as by its minimise button, once the window manager has made it active; the
      // window manager hides it (and its opener with it).
      EXPECT_TRUE(runUntil([&] { return QApplication::activeWindow() == modal; }, 10)) << "not active";
      QElapsedTimer asked;
      EXPECT_TRUE(runUntil(
          [&] {
            if (!asked.isValid() || asked.elapsed() > 1000) {
              askWindowManager(display, static_cast<xcb_window_t>(modal->winId()), "WM_CHANGE_STATE", 3);
              asked.start();
            }
            return !modal->windowHandle()->isExposed() && !main->windowHandle()->isExposed();
          },
          10))
          << "not minimised";
      // The user activates the main window (from the window list): the modal window is back, active.
      // (A moment later, as a user does, and again each second until it is back, as a user clicks
      // again: openbox drops an activation while it still minimises, which a busy machine prolongs.)
      asked.start();
      runUntil([&] { return asked.elapsed() > 1000; }, 10);
      asked.invalidate();
      EXPECT_TRUE(runUntil(
          [&] {
            if (!asked.isValid() || asked.elapsed() > 1000) {
              askWindowManager(display, static_cast<xcb_window_t>(main->winId()), "_NET_ACTIVE_WINDOW", 2);
              asked.start();
            }
            return shownOnDesktop(modal) && QApplication::activeWindow() == modal;
          },
          10))
          << "not back";
      EXPECT_TRUE(shownOnDesktop(main));
    });
    ASSERT_TRUE(shownAndClosed) << "the window did not show or did not close";
  }
}

// Stored places and sizes on the desktop.
class PlacementWindowManagerTest : public WindowManagerTest {};

// The main window stored with a size and no place: as large as a length can be, larger than the
// screen, and just the screen's size. The window manager shows it wholly within what the screen
// leaves to windows, frame and title bar too, and so it shows the window that the next start
// opens from what this one stored when it closed.
TEST_P(PlacementWindowManagerTest, AMainWindowStoredLargerThanTheScreenShowsItsTitleBarOnIt) {
  const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
  for (const testsupport::StoredSize& size :
       testsupport::sizesPastTheScreen(QGuiApplication::primaryScreen()->size(), ui::qt::twipsPerPixel())) {
    SCOPED_TRACE(size.width.toStdString() + " x " + size.height.toStdString());
    testsupport::storeMainWindowSizeWithoutPlace(size);
    for (const char* start : {"first", "next"}) {
      SCOPED_TRACE(start);
      Program::Start(QString());
      ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
      QWidget* main = windowOf(forms::Form1);
      const QRect frame = main->frameGeometry();
      EXPECT_TRUE(usable.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " within " << usable.width() << "x" << usable.height();
      EXPECT_LT(frame.top(), main->geometry().top());  // the title bar
      ASSERT_TRUE(Program::Close());
      ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
    }
  }
}

// The available-properties window stored at the screen's top left corner opens there, its frame
// at 0, 0, as the other windows open at their stored places; and so does the window that the
// next start opens from what this one stored when it closed.
TEST_P(PlacementWindowManagerTest, TheAvailablePropertiesWindowStoredAtTheCornerOpensThere) {
  const QString key = reg::programKey(u"AvailableProperty");
  for (const char* name : {"MainLeft", "MainTop"})
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), QStringLiteral("0"));
  for (const char* start : {"first", "next"}) {
    SCOPED_TRACE(start);
    Program::Start(QString());
    ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
    QRect frame;
    EXPECT_TRUE(whileShown(
        [] { ui::qt::QtBackend::current()->runInput([] { forms::AvailablePropertiesDialog->Show(ui::vbModal); }); },
        [&](QWidget* window) { frame = window->frameGeometry(); }))
        << "the window did not show or close";
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0)) << "at " << frame.x() << "," << frame.y();
    for (const char* name : {"MainLeft", "MainTop"})
      EXPECT_EQ(RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name)),
                QStringLiteral("0"))
          << name;
    ASSERT_TRUE(Program::Close());
    ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
  }
}

// A panel started after the program along the screen's bottom edge; then the registry view, stored
// larger than the screen with no place, opens as large as what the screen leaves to windows now:
// above the panel, its OK button whole.
TEST_P(PlacementWindowManagerTest, AWindowStoredLargerThanTheScreenLiesAboveAPanelStartedAfterTheProgram) {
  const QString key = reg::programKey(u"QueryRegistry");
  for (const auto& [name, value] : {std::pair{"MainLeft", ""}, std::pair{"MainTop", ""},
                                    std::pair{"MainWidth", "2147483647"}, std::pair{"MainHeight", "2147483647"}})
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), QString::fromLatin1(value));
  Program::Start(QString());
  ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
  const QRect before = QGuiApplication::primaryScreen()->availableGeometry();
  const desktoptest::Panel panel(oneScreen().display(), QRect(0, 960, 1600, 40),
                                 {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1599});
  ASSERT_TRUE(panel.ok()) << "openbox did not take the panel";
  // The window opens once the program has seen the desktop change, as it has long before a user
  // opens a window.
  runUntil([&] { return QGuiApplication::primaryScreen()->availableGeometry() != before; }, 5);
  const QRect usable(0, 0, 1600, 960);
  EXPECT_TRUE(whileShown(
      [] {
        ui::qt::QtBackend::current()->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
      },
      [&](QWidget* window) {
        const auto text = [](const QRect& r) {
          return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_EQ(text(window->frameGeometry()), text(usable));
        EXPECT_LT(window->frameGeometry().top(), window->geometry().top());  // the title bar
        const QWidget* ok = ui::qt::QtBackend::current()->widget(forms::QueryRegistry->OK_Button);
        ASSERT_NE(ok, nullptr);
        const QRect shown(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(ok->isVisible() && usable.contains(shown)) << "the OK button at " << text(shown);
      }))
      << "the registry view did not show or close";
}

INSTANTIATE_TEST_SUITE_P(Desktop, PlacementWindowManagerTest,
                         ::testing::Values(Case{lang::Language::English, "shutdown", false}),
                         [](const auto&) { return std::string("English"); });

INSTANTIATE_TEST_SUITE_P(Desktop, ModalWindowManagerTest,
                         ::testing::Values(Case{lang::Language::English, "shutdown", false}),
                         [](const auto&) { return std::string("English"); });

INSTANTIATE_TEST_SUITE_P(Desktop, WindowManagerTest,
                         ::testing::Values(Case{lang::Language::English, "shutdown", false},
                                           Case{lang::Language::English, "lose", false},
                                           Case{lang::Language::German, "shutdown", true},
                                           Case{lang::Language::German, "lose", true}),
                         caseName);

}  // namespace
