// The program on a real desktop, as scripts/run makes it: a virtual display (Xvfb) with the
// openbox window manager, the Qt backend on it and Qt's event loop in real time. One desktop
// serves the whole test process (Qt takes one display per process); a test program says how it
// is laid out (its screens and panels).
//
// Tests skip where Xvfb or openbox is missing (scripts/deps installs both), or where the desktop
// cannot be made as the test program lays it out.
#pragma once

#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/World.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

extern char** environ;

namespace desktoptest {

// Starts a program with its output discarded; `fdForThree` becomes its descriptor 3.
inline pid_t spawn(const std::vector<std::string>& args, int fdForThree = -1) {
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
inline bool windowManagerRunning(xcb_connection_t* c) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 5, "WM_S0"), nullptr);
  bool running = false;
  if (atom) {
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
  }
  return running;
}

// Xvfb on a free display, with openbox managing it; for the whole test process. The desktop keeps
// a connection of its own to the display while it lives (so the X server keeps what the layout
// made on it, and the windows the layout made stay).
class Desktop {
 public:
  struct Layout {
    std::string size = "1600x1000";  // the X screen's pixels
    // Run on the desktop's connection before the window manager starts, and once it runs; each
    // gives the reason why the desktop cannot be laid out so, or nothing.
    std::function<std::string(xcb_connection_t*)> beforeWindowManager, withWindowManager;
  };

  explicit Desktop(const Layout& layout) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
      why_ = "Xvfb or openbox is not installed (scripts/deps installs them)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", layout.size + "x24", "-nolisten", "tcp"}, fds[1]);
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
    own_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(own_)) {
      why_ = "the display " + display_ + " takes no connection";
      return;
    }
    if (layout.beforeWindowManager) why_ = layout.beforeWindowManager(own_);
    if (!why_.empty()) return;
    wm_ = spawn({"openbox", "--sm-disable"});
    for (int i = 0; i < 200 && wm_ > 0 && !windowManagerRunning(own_); ++i) usleep(50000);
    if (wm_ <= 0 || !windowManagerRunning(own_)) {
      why_ = "openbox did not start";
      wm_ = -1;
      return;
    }
    if (layout.withWindowManager) why_ = layout.withWindowManager(own_);
  }
  ~Desktop() {
    if (own_) xcb_disconnect(own_);
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool ok() const { return !display_.empty() && wm_ > 0 && why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  pid_t windowManager() const { return wm_; }

 private:
  pid_t xvfb_ = -1, wm_ = -1;
  xcb_connection_t* own_ = nullptr;
  std::string display_, why_;
};

// The Qt application on the desktop's display.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "app_wm_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return new QApplication(argc, argv);
  }();
  return *a;
}

// A window the window manager shows: mapped, exposed and viewable on the display.
inline bool shownOnDesktop(QWidget* w) {
  return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// The program on the desktop: the shared set-up of the program's tests with Qt's loop in real time
// in place of the virtual one, the Qt backend, and the test's world and language.
class DesktopProgramTest : public programtest::ProgramTest {
 protected:
  // The desktop of the test process, and the program's world and language on it.
  virtual Desktop& desktop() = 0;
  virtual QByteArray world() = 0;
  virtual lang::Language language() { return lang::Language::English; }

  void SetUp() override {
    if (!desktop().ok()) GTEST_SKIP() << desktop().why();
    app();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ProgramTest::SetUp();
    lang::LanguageResources::setLanguage(language());
    virtualLoop_ = rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
    headlessAside_ = ui::Backend::install(nullptr);
    ui::qt::QtBackend::install();
    installWorld(world());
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

  // Waits until the window manager has framed a shown window and the frame has stayed put a
  // while; false when the window does not show.
  static bool framed(const std::function<QWidget*()>& window) {
    if (!runUntil([&] { return shownOnDesktop(window()); }, 60)) return false;
    QRect last;
    QElapsedTimer still;
    still.start();
    runUntil(
        [&] {
          QWidget* w = window();
          const QRect now = w ? w->frameGeometry() : QRect();
          if (now != last || (w && now == w->geometry())) {
            last = now;
            still.start();
          }
          return still.elapsed() > 500;
        },
        10);
    return shownOnDesktop(window());
  }

  // Opens a modal window by `open` (run from the event loop, it returns once the window has
  // closed), hands it to `check` once the window manager has framed it (a failure of the test when
  // it never does), then closes it by Escape; false when no window showed or it did not close.
  static bool whileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& check) {
    bool seen = false, closed = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (seen || !shownOnDesktop(modal)) return;
      seen = true;
      watch.stop();
      if (framed([&] { return modal; }))
        check(modal);
      else
        ADD_FAILURE() << "the window manager did not frame the window";
      QWidget* to = QApplication::focusWidget();
      if (!to || to->window() != modal) to = modal;
      QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    watch.start();
    QTimer::singleShot(0, [&] {
      open();
      closed = true;
    });
    return runUntil([&] { return closed; }, 60) && seen;
  }

 private:
  std::unique_ptr<rt::EventLoop> virtualLoop_;
  std::unique_ptr<ui::Backend> headlessAside_;
};

}  // namespace desktoptest
