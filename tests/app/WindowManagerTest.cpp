// The program on a real desktop: a virtual display (Xvfb) with the openbox window manager, as
// scripts/run makes it, the Qt backend on it and Qt's event loop in real time. The connected
// server is lost (it shuts down, or it is lost without a word); the recovery shows its box,
// saves the work aside, waits and reconnects (English), or the user cancels the wait in its box
// and answers the save question (German). Meanwhile the window manager stays idle, the program's
// windows are activated only a few times, the box goes away, a new window (Help > About, F1)
// shows, and afterwards the program answers (its File menu opens).
//
// Skipped where Xvfb or openbox is missing (scripts/deps installs both).
#include "core/MyMessageBox.h"
#include "core/frmAbout.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/World.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

extern char** environ;

namespace {

// --- The desktop ------------------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, int fdForThree = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fdForThree >= 0) posix_spawn_file_actions_adddup2(&actions, fdForThree, 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether a window manager manages the display's screen (it owns the selection WM_S0).
bool windowManagerRunning(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool running = false;
  if (!xcb_connection_has_error(c)) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 5, "WM_S0"), nullptr);
    if (atom) {
      xcb_get_selection_owner_reply_t* owner =
          xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
      running = owner && owner->owner != XCB_NONE;
      std::free(owner);
      std::free(atom);
    }
  }
  xcb_disconnect(c);
  return running;
}

// Xvfb on a free display, with openbox managing it; for the whole test process.
class Desktop {
 public:
  static Desktop& instance() {
    static Desktop d;
    return d;
  }
  bool ok() const { return !display_.empty() && wm_ > 0; }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  pid_t windowManager() const { return wm_; }

 private:
  Desktop() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
      why_ = "Xvfb or openbox is not installed (scripts/deps installs them)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch = 0;
    while (xvfb_ > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    wm_ = spawn({"openbox", "--sm-disable"});
    for (int i = 0; i < 200 && wm_ > 0 && !windowManagerRunning(display_); ++i) usleep(50000);
    if (wm_ <= 0 || !windowManagerRunning(display_)) {
      why_ = "openbox did not start";
      wm_ = -1;
    }
  }
  ~Desktop() {
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t xvfb_ = -1, wm_ = -1;
  std::string display_, why_;
};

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

QApplication& app() {
  static int argc = 1;
  static char name[] = "app_wm_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return new QApplication(argc, argv);
  }();
  return *a;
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

// A window the window manager shows: mapped, exposed and viewable on the display.
bool shownOnDesktop(QWidget* w) { return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

// The world: one server with the configuration service, lost after a few seconds, back after a few more.
QByteArray world(const char* action) {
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

class WindowManagerTest : public programtest::ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    if (!Desktop::instance().ok()) GTEST_SKIP() << Desktop::instance().why();
    app();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ProgramTest::SetUp();
    lang::LanguageResources::setLanguage(GetParam().language);
    // Qt's loop in real time in place of the virtual one, and the Qt backend.
    virtualLoop_ = rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
    headlessAside_ = ui::Backend::install(nullptr);
    ui::qt::QtBackend::install();
    installWorld(world(GetParam().action));
  }
  void TearDown() override {
    if (!virtualLoop_) return;
    ui::FormRefBase::resetAll();
    opc::World::reset();
    ui::Backend::install(std::move(headlessAside_));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::EventLoop::install(std::move(virtualLoop_));
    ProgramTest::TearDown();
  }

  // Runs Qt's loop until `done` or `seconds` have passed; false on the time-out.
  static bool runUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > seconds * 1000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(5);
    }
    return true;
  }

  static Form1* mainWindow() { return forms::Form1.isLoaded() ? forms::Form1.peek() : nullptr; }
  static bool connected() { return mainWindow() && mainWindow()->ReturnMyOPCServer() != nullptr; }
  static QWidget* windowOf(ui::FormRefBase& ref) {
    ui::Form* f = ref.peekForm();
    return f && f->isLoaded() ? ui::qt::QtBackend::current()->windowWidget(*f) : nullptr;
  }

 private:
  std::unique_ptr<rt::EventLoop> virtualLoop_;
  std::unique_ptr<ui::Backend> headlessAside_;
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
  const pid_t wm = Desktop::instance().windowManager();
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

INSTANTIATE_TEST_SUITE_P(Desktop, WindowManagerTest,
                         ::testing::Values(Case{lang::Language::English, "shutdown", false},
                                           Case{lang::Language::English, "lose", false},
                                           Case{lang::Language::German, "shutdown", true},
                                           Case{lang::Language::German, "lose", true}),
                         caseName);

}  // namespace
