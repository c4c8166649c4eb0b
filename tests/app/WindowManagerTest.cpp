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
// The navigator resized by the user below its least size ends at its least size on the desktop, is
// stored so and opens so again. A window that appears at a Refresh shows drawn when the Refresh
// returns, while the program's timers and posted work wait.
//
// A test program that waits on an X server that answers no one (stopped, or grabbed by a client) is
// ended by the desktop's watch within its limit, saying so.
//
// Skipped where Xvfb or openbox is missing, and the drags where xdotool is (scripts/deps installs
// them).
#include "core/MyMessageBox.h"
#include "core/RegistryHandler.h"
#include "core/frmAbout.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "discovery/QueryRegistry.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/registry/ProgramKey.h"
#include "platform/runtime/EventLoop.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

using desktoptest::askWindowManager;
using desktoptest::shownOnDesktop;

// The window a window is transient for (WM_TRANSIENT_FOR), 0 when none.
xcb_window_t transientFor(xcb_connection_t* c, xcb_window_t window) {
  const std::vector<uint32_t> owner = desktoptest::numbers(c, window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
  return owner.empty() ? 0 : owner.front();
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
  xcb_connection_t* x = oneScreen().connection();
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
      EXPECT_EQ(transientFor(x, static_cast<xcb_window_t>(modal->winId())), static_cast<xcb_window_t>(main->winId()));
      // Minimised, as by its minimise button, once the window manager has made it active; the
      // window manager hides it (and its opener with it).
      EXPECT_TRUE(runUntil([&] { return QApplication::activeWindow() == modal; }, 10)) << "not active";
      QElapsedTimer asked;
      EXPECT_TRUE(runUntil(
          [&] {
            if (!asked.isValid() || asked.elapsed() > 1000) {
              askWindowManager(x, static_cast<xcb_window_t>(modal->winId()), "WM_CHANGE_STATE", {3});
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
              askWindowManager(x, static_cast<xcb_window_t>(main->winId()), "_NET_ACTIVE_WINDOW", {2});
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
      const desktoptest::Standing main = onDesktop(windowOf(forms::Form1));
      const QRect frame = main.frame;
      EXPECT_TRUE(usable.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " within " << usable.width() << "x" << usable.height();
      EXPECT_LT(frame.top(), main.client.top());  // the title bar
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
        [&](QWidget* window) { frame = onDesktop(window).frame; }))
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
        const desktoptest::Standing s = onDesktop(window);
        EXPECT_EQ(text(s.frame), text(usable));
        EXPECT_LT(s.frame.top(), s.client.top());  // the title bar
        const QWidget* ok = ui::qt::QtBackend::current()->widget(forms::QueryRegistry->OK_Button);
        ASSERT_NE(ok, nullptr);
        const QRect shown(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(ok->isVisible() && usable.contains(shown)) << "the OK button at " << text(shown);
      }))
      << "the registry view did not show or close";
}

std::string rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A small window of one colour whose Activate does what the test gives it.
class ProbeForm : public ui::Form {
 public:
  static constexpr int32_t Colour = 0x0050A000;  // green, a little blue

  ProbeForm() : Form(QStringLiteral("frmProbe")) {
    setCaption(QStringLiteral("Probe"));
    setBackColor(Colour);
    Move(1200, 1200, 4800, 3600);
    Activate = [this] {
      if (onActivate) onActivate();
    };
  }
  std::function<void()> onActivate;
};

// How many pixels of the client area of `window` the desktop shows in another colour than `colour`
// now, read on the desktop's own connection (nothing is asked on the program's, so that what the
// program holds back stays held back); -1 when they cannot be read.
int pixelsNotOf(xcb_connection_t* c, QWidget* window, const QColor& colour) {
  const QRect client = desktoptest::standing(c, static_cast<xcb_window_t>(window->winId())).client;
  if (client.isEmpty()) return -1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(client.x()),
                                        static_cast<int16_t>(client.y()), static_cast<uint16_t>(client.width()),
                                        static_cast<uint16_t>(client.height()), ~0u),
                          nullptr);
  int others = -1;
  if (image && xcb_get_image_data_length(image) >= client.width() * client.height() * 4) {
    const auto* pixel = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    others = 0;
    for (int i = 0; i < client.width() * client.height(); ++i)
      if ((pixel[i] & 0xFFFFFF) != (colour.rgb() & 0xFFFFFF)) ++others;
  }
  std::free(image);
  return others;
}

// Whether the X server shows a window of the program now, as the desktop's own connection reads it.
bool viewable(xcb_connection_t* c, const QWidget* window) {
  if (!window) return false;
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window->winId())), nullptr);
  const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return shown;
}

// Whether a process is stopped.
bool stopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

// The program's own windows on the desktop, with a world of one server.
class ProgramWindowManagerTest : public desktoptest::DesktopProgramTest {
 protected:
  desktoptest::Desktop& desktop() override { return oneScreen(); }
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]}})");
  }
};

// A window that appears at a Refresh in its Activate, as the network browser does before it reads
// the network: when the Refresh returns, the desktop shows the window drawn, its own colour over
// all of its client area. Meanwhile the program's timers and its posted work wait, and the Refresh
// returns while the window manager is stopped (the window then shows later): stopped for far longer
// than the Refresh waits, it is woken as soon as the Refresh has returned. On a loaded machine the
// window manager may show the window later than the Refresh waits for it: the Refresh then returns
// at the end of its wait with the window not shown, which tells nothing of its paint, and the
// window is opened again, up to three times; the paint is checked where it showed.
TEST_F(ProgramWindowManagerTest, AWindowThatAppearsAtARefreshIsDrawnWhenTheRefreshReturns) {
  struct Case {
    const char* desktop;
    bool stalled;
  };
  const Case cases[] = {{"the window manager running", false}, {"the window manager stopped", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    bool judged = false;
    for (int opening = 1; opening <= 3 && !judged; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      ProbeForm form;
      int ticks = 0, ticksMeanwhile = -1, othersShown = -1;
      qint64 refreshMs = -1;
      bool posted = false, postedMeanwhile = true, stillStopped = false, shownAtReturn = false;
      const rt::TimerId timer = rt::EventLoop::instance().startTimer(1, false, [&] { ++ticks; });
      form.onActivate = [&] {
        rt::EventLoop::instance().post([&] { posted = true; });
        const int before = ticks;
        QElapsedTimer refresh;
        refresh.start();
        form.Refresh();
        refreshMs = refresh.elapsed();
        ticksMeanwhile = ticks - before;
        postedMeanwhile = posted;
        stillStopped = stopped(oneScreen().windowManager());
        QWidget* window = ui::qt::QtBackend::current()->windowWidget(form);
        shownAtReturn = viewable(oneScreen().connection(), window);
        if (shownAtReturn)
          othersShown = pixelsNotOf(oneScreen().connection(), window, ui::qt::toQColor(ProbeForm::Colour));
      };
      {
        const auto stall = c.stalled ? oneScreen().stall(10000) : nullptr;
        ui::qt::QtBackend::current()->runInput([&] { form.Show(ui::vbModeless); });
        if (stall) stall->wake();
        if (c.stalled) {
          judged = true;
          EXPECT_TRUE(stillStopped) << "the Refresh waited for the window manager: it took " << refreshMs << " ms";
        } else if (shownAtReturn) {
          judged = true;
          EXPECT_EQ(othersShown, 0) << "pixels of another colour where the window shows";
        } else {
          EXPECT_GE(refreshMs, ui::qt::QtBackend::ShowWaitMs)
              << "the Refresh returned before the window showed, and before the end of its wait";
        }
        EXPECT_EQ(ticksMeanwhile, 0) << "the program's timer ticked during the Refresh";
        EXPECT_FALSE(postedMeanwhile) << "the program's posted work ran during the Refresh";
        rt::EventLoop::instance().stopTimer(timer);
        ui::qt::QtBackend::current()->runInput([&] { form.unload(); });
      }
      EXPECT_TRUE(runUntil([&] { return posted; }, 10)) << "the program's posted work did not run after the Refresh";
    }
    EXPECT_TRUE(judged) << "the window manager showed the window within the Refresh's wait in none of three openings";
  }
}

// The navigator resized by the user below its least size (7500 x 4000 twips), by a drag of its
// frame's corner held still a moment before the button is released, or by a pager's request: once
// the window manager is done, the window stands at its least size; it stores that size when it
// closes, and opens so again.
struct UserResize {
  const char* name;
  const char* hold;  // the seconds a drag holds still before the button is released; none: a pager
};

void PrintTo(const UserResize& resize, std::ostream* os) { *os << resize.name; }

class NavigatorResizeWindowManagerTest : public ProgramWindowManagerTest,
                                         public ::testing::WithParamInterface<UserResize> {};

TEST_P(NavigatorResizeWindowManagerTest, TheNavigatorResizedBelowItsLeastSizeEndsAtItStoresItAndOpensSo) {
  const char* hold = GetParam().hold;
  if (hold && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
  const QSize least(ui::qt::toPixels(7500), ui::qt::toPixels(4000));
  const QString key = reg::programKey(u"NavigatorSettings");
  const auto stored = [&](const char* name) {
    return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name));
  };
  const auto open = [this] {
    runUntil([] { return forms::Form1->acceptsInput(); }, 10);
    ui::qt::QtBackend::current()->runInput([this] {
      clickNode(QStringLiteral("Test.Sim.1G1"));
      driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    });
  };
  startWithGroup();
  if (HasFatalFailure()) return;
  QRect opened, left, reopened;
  EXPECT_TRUE(whileShown(open, [&](QWidget* window) {
    xcb_connection_t* x = oneScreen().connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    opened = desktoptest::standing(x, id).frame;
    const QSize small(200, 150);
    if (hold) {
      // The corner goes there in ten steps.
      const QPoint from = opened.bottomRight() - QPoint(1, 1),
                   to = opened.topLeft() + QPoint(small.width(), small.height());
      std::vector<std::string> args{"xdotool",   "mousemove", std::to_string(from.x()), std::to_string(from.y()),
                                    "mousedown", "1"};
      for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (to - from) * step / 10;
        for (const std::string& a : {std::string("sleep"), std::string("0.03"), std::string("mousemove"),
                                     std::to_string(at.x()), std::to_string(at.y())})
          args.push_back(a);
      }
      for (const char* a : {"sleep", hold, "mouseup", "1"}) args.emplace_back(a);
      const pid_t user = desktoptest::spawn(args);
      ASSERT_GT(user, 0);
      EXPECT_TRUE(runUntil([&] { return waitpid(user, nullptr, WNOHANG) != 0; }, 30)) << "the drag did not end";
    } else {
      // The client area's size, from the user; the frame's corner stays. (Asked again each second
      // until the window manager acts on it, as a user does.)
      QElapsedTimer asked;
      EXPECT_TRUE(runUntil(
          [&] {
            if (!asked.isValid() || asked.elapsed() > 1000) {
              askWindowManager(oneScreen().connection(), id, "_NET_MOVERESIZE_WINDOW",
                               {XCB_GRAVITY_NORTH_WEST | 1 << 10 | 1 << 11 | 2 << 12, 0, 0,
                                static_cast<uint32_t>(small.width()), static_cast<uint32_t>(small.height())});
              asked.start();
            }
            return desktoptest::standing(x, id).frame != opened;
          },
          10))
          << "the window manager did not act on the request";
    }
    // Once the window manager is done: the frame stays put a second.
    desktoptest::Standing last = desktoptest::standing(x, id);
    QElapsedTimer still;
    still.start();
    runUntil(
        [&] {
          const desktoptest::Standing now = desktoptest::standing(x, id);
          if (!(now == last)) {
            last = now;
            still.start();
          }
          return still.elapsed() > 1000;
        },
        10);
    left = last.frame;
  })) << "the navigator did not show or close";
  EXPECT_NE(left.size(), opened.size()) << "not resized";
  EXPECT_EQ(left.size(), least) << rectText(left);
  EXPECT_EQ(stored("MainWidth"), QStringLiteral("7500"));
  EXPECT_EQ(stored("MainHeight"), QStringLiteral("4000"));
  EXPECT_TRUE(whileShown(open, [&](QWidget* window) {
    reopened = desktoptest::standing(oneScreen().connection(), static_cast<xcb_window_t>(window->winId())).frame;
  })) << "the navigator did not show or close";
  EXPECT_EQ(reopened.size(), least) << rectText(reopened);
}

// A client grabs the desktop's X server (as twm does while it waits for the user to place a
// window): a test that waits on it is told within the limit it gives (the desktop's watch then ends
// the test program, saying so), and the X server answers again once the grab ends.
TEST(DesktopWatchTest, AnXServerThatAnswersNoOneIsToldWithinALimit) {
  const desktoptest::Desktop& desktop = oneScreen();
  if (!desktop.ok()) GTEST_SKIP() << desktop.why();
  xcb_connection_t* grabbing = xcb_connect(desktop.display().c_str(), nullptr);
  xcb_connection_t* asking = xcb_connect(desktop.display().c_str(), nullptr);
  ASSERT_TRUE(desktoptest::answersWithin(asking, 5000));
  xcb_grab_server(grabbing);
  ASSERT_TRUE(desktoptest::answersWithin(grabbing, 5000));  // the grab holds from here on
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(desktoptest::answersWithin(asking, 500));
  EXPECT_LT(waited.elapsed(), 3000);
  xcb_ungrab_server(grabbing);
  xcb_flush(grabbing);
  EXPECT_TRUE(desktoptest::answersWithin(asking, 5000));
  xcb_disconnect(grabbing);
  xcb_disconnect(asking);
}

// How the desktop's X server hangs in a test program of its own: the X server stopped (SIGSTOP), or
// a client grabbing it.
struct Hang {
  const char* name;
  bool stopped;
};

void PrintTo(const Hang& h, std::ostream* os) { *os << h.name; }

class DesktopWatchEndsTest : public ::testing::TestWithParam<Hang> {
 protected:
  // The watch's limit in these tests.
  static constexpr int LimitMs = 1500;
  // How long the hung test program waits on the X server at most: past the limit and the watch's
  // pause between two looks, and a while longer on a busy machine.
  static constexpr int WaitMs = LimitMs + 6000;

  // The test program's side: a desktop without a window manager, its X server hung as the row
  // says, and the program waiting for an answer of it. The X server stops as soon as the desktop has
  // its own connection (the watch may not have made its own yet); a client grabs it once the desktop
  // is made. Returns only where the watch has not ended the program by the end of its wait.
  static void waitOnAHungDesktop(const Hang& how) {
    desktoptest::Desktop::Layout layout{"640x480", {}, {}, desktoptest::WindowManager::None, LimitMs};
    if (how.stopped) {
      layout.beforeWindowManager = [](xcb_connection_t* c) {
        // The X server's process: the peer of the connection's socket.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(xcb_get_file_descriptor(c), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
          return std::string("the X server's process is not known");
        kill(peer.pid, SIGSTOP);
        return std::string();
      };
    }
    desktoptest::Desktop desktop(layout);
    // The X server goes on (no process at all is signalled where it never started).
    const auto goOn = [&desktop] {
      if (desktop.server() > 0) kill(desktop.server(), SIGCONT);
    };
    if (!desktop.ok()) {
      std::fprintf(stderr, "no desktop: %s\n", desktop.why().c_str());
      goOn();
      return;
    }
    xcb_connection_t* grabbing = nullptr;
    if (!how.stopped) {
      grabbing = xcb_connect(desktop.display().c_str(), nullptr);
      xcb_grab_server(grabbing);
      std::free(xcb_get_input_focus_reply(grabbing, xcb_get_input_focus(grabbing), nullptr));
    }
    desktoptest::answersWithin(desktop.connection(), WaitMs);
    goOn();
    if (grabbing) xcb_disconnect(grabbing);
  }
};

// A test program whose X server answers no one (as when a client grabs it: twm, as it waits for the
// user to place a window; or as when the X server itself hangs) waits on it: the desktop's watch
// ends the program within its limit, saying so, where the program would have waited for ever.
TEST_P(DesktopWatchEndsTest, AProgramWaitingOnAnXServerThatAnswersNoOne) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
  // The test program runs anew in a process of its own, which runs this test alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(waitOnAHungDesktop(GetParam()), ::testing::ExitedWithCode(1),
              "has answered no client for 1.5 s .*: the test ends");
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopWatchEndsTest,
                         ::testing::Values(Hang{"TheXServerStopped", true}, Hang{"AClientGrabsTheXServer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Desktop, NavigatorResizeWindowManagerTest,
                         ::testing::Values(UserResize{"DraggedHeld100ms", "0.1"}, UserResize{"DraggedHeld200ms", "0.2"},
                                           UserResize{"DraggedHeld300ms", "0.3"}, UserResize{"DraggedHeld400ms", "0.4"},
                                           UserResize{"DraggedHeld500ms", "0.5"}, UserResize{"ByAPager", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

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
