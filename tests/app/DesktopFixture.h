// The program on a real desktop, as scripts/run makes it: a virtual display (Xvfb) with the
// openbox window manager (or none), the Qt backend on it and Qt's event loop in real time. One
// desktop serves the whole test process (Qt takes one display per process); a test program says
// how it is laid out (its screens and panels), and may start a panel while the program runs.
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
#include "program/Program.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// An atom of the display (none when the server does not answer).
inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// The strips a panel keeps along the edges of the desktop (_NET_WM_STRUT_PARTIAL, in the X server's
// pixels): how deep from the left, right, top and bottom edge, then the extent of each along its
// edge (first and last pixel).
using Strut = std::array<uint32_t, 12>;

// Shows a panel: a dock window at `pixels` that keeps `strut`. The window manager takes it when it
// runs, or when it starts (it takes every window shown then).
inline xcb_window_t showDock(xcb_connection_t* c, const QRect& pixels, const Strut& strut) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE"), dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK"),
                   strutPartial = atom(c, "_NET_WM_STRUT_PARTIAL");
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(pixels.x()),
                    static_cast<int16_t>(pixels.y()), static_cast<uint16_t>(pixels.width()),
                    static_cast<uint16_t>(pixels.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                    nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &dock);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, strutPartial, XCB_ATOM_CARDINAL, 32, 12, strut.data());
  xcb_map_window(c, w);
  xcb_flush(c);
  return w;
}

// The windows the window manager manages (_NET_CLIENT_LIST).
inline std::vector<xcb_window_t> managedWindows(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* list = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
  std::vector<xcb_window_t> windows;
  if (list && list->format == 32) {
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
    windows.assign(w, w + xcb_get_property_value_length(list) / 4);
  }
  std::free(list);
  return windows;
}

// Where a window stands on the desktop as the X server has it, in its pixels: its frame (the
// window the window manager made around it, or the window itself where nothing framed it) and its
// client area. Empty rectangles when the window is gone.
struct Standing {
  QRect frame, client;
  bool operator==(const Standing&) const = default;
};

inline Standing standing(xcb_connection_t* c, xcb_window_t window) {
  const auto geometry = [c](xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const QSize size = g ? QSize(g->width + 2 * g->border_width, g->height + 2 * g->border_width) : QSize();
    std::free(g);
    return size;
  };
  const auto onRoot = [c](xcb_window_t w, xcb_window_t root) {
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    const QPoint at = t ? QPoint(t->dst_x, t->dst_y) : QPoint();
    std::free(t);
    return at;
  };
  // The window's ancestor just below the root: the frame.
  xcb_window_t top = window, root = XCB_WINDOW_NONE;
  for (xcb_window_t w = window;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return {};
    root = tree->root;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) break;
    top = w = parent;
  }
  return {QRect(onRoot(top, root), geometry(top)), QRect(onRoot(window, root), geometry(window))};
}

// Xvfb on a free display, with openbox managing it (or no window manager); for the whole test
// process. The desktop keeps
// a connection of its own to the display while it lives (so the X server keeps what the layout
// made on it, and the windows the layout made stay).
class Desktop {
 public:
  struct Layout {
    std::string size = "1600x1000";  // the X screen's pixels
    // Run on the desktop's connection before the window manager starts, and once it runs; each
    // gives the reason why the desktop cannot be laid out so, or nothing.
    std::function<std::string(xcb_connection_t*)> beforeWindowManager, withWindowManager;
    bool windowManager = true;  // whether openbox runs on it
  };

  explicit Desktop(const Layout& layout) : withWindowManager_(layout.windowManager) {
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
    if (!why_.empty() || !layout.windowManager) return;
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

  bool ok() const { return !display_.empty() && own_ && (wm_ > 0 || !withWindowManager_) && why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  pid_t windowManager() const { return wm_; }
  bool withWindowManager() const { return withWindowManager_; }
  // The desktop's own connection (what the layout made on it stays while the desktop lives).
  xcb_connection_t* connection() const { return own_; }

 private:
  pid_t xvfb_ = -1, wm_ = -1;
  bool withWindowManager_;
  xcb_connection_t* own_ = nullptr;
  std::string display_, why_;
};

// A panel started while the program runs, on a connection of its own: shown at once, it is there
// once the window manager manages it; it goes when it ends (its connection closes, so the X server
// destroys its window), which waits until the window manager has let it go.
class Panel {
 public:
  Panel(const std::string& display, const QRect& pixels, const Strut& strut)
      : display_(display), c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    window_ = showDock(c_, pixels, strut);
    managed_ = waitUntil(c_, true);
  }
  ~Panel() {
    xcb_disconnect(c_);
    if (!window_) return;
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (!xcb_connection_has_error(c)) waitUntil(c, false);
    xcb_disconnect(c);
  }
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Whether the window manager manages it.
  bool ok() const { return managed_; }

 private:
  // Waits until the window manager manages the panel, or no longer does; false after 10 s.
  bool waitUntil(xcb_connection_t* c, bool managed) const {
    for (int i = 0; i < 200; ++i) {
      const std::vector<xcb_window_t> windows = managedWindows(c);
      if ((std::find(windows.begin(), windows.end(), window_) != windows.end()) == managed) return true;
      usleep(50000);
    }
    return false;
  }

  std::string display_;
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  bool managed_ = false;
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
  // while (without a window manager, until it shows); false when the window does not show.
  bool framed(const std::function<QWidget*()>& window) {
    if (!runUntil([&] { return shownOnDesktop(window()); }, 60)) return false;
    if (!desktop().withWindowManager()) return true;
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

  // Starts the program with a project of one group G1 of the item Level on the server Test.Sim.1
  // (which the test's world must have), connected, and selects the group once the main window
  // shows on the desktop.
  void startWithGroup() {
    ASSERT_TRUE(projects_.isValid());
    const QString project = projects_.filePath(QStringLiteral("group.opp"));
    {
      QFile f(project);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(
          "[Server]\r\nName=Test.Sim.1\r\n\r\n[Groups]\r\nGroupCount=1\r\nGroup1=G1\r\n\r\n[G1]\r\nItemCount=1\r\n"
          "RevisedUpdateRate=1000\r\nLCID=1033\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
          "ColumnWidth=2000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\r\n"
          "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\r\nItem1=Level\tTrue\t0\t5\t0\t250\r\n");
    }
    Program::Start(project);
    ASSERT_TRUE(runUntil(connected, 60)) << "the project did not connect its server";
    ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
    ui::qt::QtBackend::current()->runInput([this] { clickNode(QStringLiteral("Test.Sim.1G1")); });
  }

  // Opens a modal window by `open` (run from the event loop, it returns once the window has
  // closed), hands it to `check` once the window manager has framed it (a failure of the test when
  // it never does), then closes it by Escape; false when no window showed or it did not close.
  bool whileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& check) {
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
  QTemporaryDir projects_;
  std::unique_ptr<rt::EventLoop> virtualLoop_;
  std::unique_ptr<ui::Backend> headlessAside_;
};

}  // namespace desktoptest
