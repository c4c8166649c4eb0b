// The program on a real desktop, as scripts/run makes it: a virtual display (Xvfb) with a window
// manager (openbox, as scripts/run starts it; or fluxbox, twm, the test's own silent one, or none),
// the Qt backend on it and Qt's event loop in real time. One desktop serves the whole test process
// (Qt takes one display per process); a test program says how it is laid out (its screens and
// panels, its window manager), and may start a panel while the program runs, or stop or restart
// the window manager.
//
// Tests skip where Xvfb or the window manager is missing (scripts/deps installs them), or where the
// desktop cannot be made as the test program lays it out.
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
#include <QDir>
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
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

extern char** environ;

namespace desktoptest {

// Starts a program with its output discarded; `fdForThree` becomes its descriptor 3, and `home`
// (where not empty) its HOME.
inline pid_t spawn(const std::vector<std::string>& args, int fdForThree = -1, const std::string& home = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fdForThree >= 0) posix_spawn_file_actions_adddup2(&actions, fdForThree, 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (home.empty() || std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  if (!home.empty()) env.push_back("HOME=" + home);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// An atom of the display (none when the server does not answer).
inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// The 32-bit values of a window's property `name` of `type` (none when it has no such property).
inline std::vector<uint32_t> numbers(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type) {
  xcb_get_property_reply_t* p =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(c, name), type, 0, 1024), nullptr);
  std::vector<uint32_t> values;
  if (p && p->format == 32) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p));
    values.assign(v, v + xcb_get_property_value_length(p) / 4);
  }
  std::free(p);
  return values;
}

// The window that the root's _NET_SUPPORTING_WM_CHECK names (none when it names none).
inline xcb_window_t windowManagerNamed(xcb_connection_t* c) {
  const std::vector<uint32_t> named =
      numbers(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  return named.empty() ? xcb_window_t{XCB_WINDOW_NONE} : named.front();
}

// Whether a window manager manages the display's screen: some client redirects the root's
// children (which only a window manager does), whether or not it names itself.
inline bool windowManagerRunning(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
  const bool running = a && (a->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
  std::free(a);
  return running;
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
  return numbers(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

// Where a window stands on the desktop as the X server has it, in its pixels: its frame (the
// window the window manager made around it, or the window itself where nothing framed it) and its
// client area. Empty rectangles when the window is gone.
struct Standing {
  QRect frame, client;
  bool operator==(const Standing&) const = default;
};

inline Standing standing(xcb_connection_t* c, xcb_window_t window) {
  // A window's outer rectangle (its border included) in its parent.
  const auto geometry = [c](xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const QRect r = g ? QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width) : QRect();
    std::free(g);
    return r;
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
  const QRect client(onRoot(window, root), geometry(window).size());
  return {top == window ? client : geometry(top), client};
}

// The kind of a window as the window manager sees it, which decides the frame it draws: its type,
// its decorations and functions, whether its size is fixed, whether it belongs to another window,
// and its state's modality; as a text.
inline std::string kindOnDesktop(xcb_connection_t* c, xcb_window_t window) {
  const auto property = [c, window](const char* name, xcb_atom_t type) { return numbers(c, window, name, type); };
  std::string kind;
  for (uint32_t t : property("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)) kind += "type " + std::to_string(t) + " ";
  for (uint32_t m : property("_MOTIF_WM_HINTS", XCB_ATOM_ANY)) kind += "motif " + std::to_string(m) + " ";
  // WM_NORMAL_HINTS: flags, then x, y, width, height, min width and height, max width and height.
  const std::vector<uint32_t> hints = property("WM_NORMAL_HINTS", XCB_ATOM_ANY);
  const bool fixed = hints.size() >= 9 && (hints[0] & 0x30) == 0x30 && hints[5] == hints[7] && hints[6] == hints[8];
  kind += fixed ? "fixed " : "sizable ";
  kind += property("WM_TRANSIENT_FOR", XCB_ATOM_WINDOW).empty() ? "own " : "transient ";
  const xcb_atom_t modal = atom(c, "_NET_WM_STATE_MODAL");
  for (uint32_t s : property("_NET_WM_STATE", XCB_ATOM_ATOM))
    if (s == modal) kind += "modal";
  return kind;
}

// The window managers a desktop may run: openbox (as scripts/run starts it), fluxbox (it answers
// no frame request for a window it does not manage), twm (it names itself nowhere), the test's own
// silent one (it names itself and lists the frame request, but never answers it and never frames
// a window), or none.
enum class WindowManager { None, Openbox, Fluxbox, Twm, Silent };

// Xvfb on a free display, with a window manager managing it (or none); for the whole test
// process. The desktop keeps a connection of its own to the display while it lives (so the X
// server keeps what the layout made on it, and the windows the layout made stay).
class Desktop {
 public:
  struct Layout {
    std::string size = "1600x1000";  // the X screen's pixels
    // Run on the desktop's connection before the window manager starts, and once it runs; each
    // gives the reason why the desktop cannot be laid out so, or nothing.
    std::function<std::string(xcb_connection_t*)> beforeWindowManager, withWindowManager;
    WindowManager windowManager = WindowManager::Openbox;
  };

  explicit Desktop(const Layout& layout) : manager_(layout.windowManager) {
    const std::string program = command().empty() ? std::string() : command().front();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        (!program.empty() && QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty())) {
      why_ = "Xvfb or " + program + " is not installed (scripts/deps installs them)";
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
    if (!why_.empty() || manager_ == WindowManager::None) return;
    if (!startWindowManager()) {
      why_ = program + " did not start";
      return;
    }
    if (layout.withWindowManager) why_ = layout.withWindowManager(own_);
  }
  ~Desktop() {
    endWindowManager();
    if (own_) xcb_disconnect(own_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool ok() const { return !display_.empty() && own_ && (wm_ > 0 || !withWindowManager()) && why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  pid_t windowManager() const { return wm_; }
  WindowManager manager() const { return manager_; }
  bool withWindowManager() const { return manager_ != WindowManager::None; }
  // The desktop's own connection (what the layout made on it stays while the desktop lives).
  xcb_connection_t* connection() const { return own_; }

  // Ends the window manager and starts it anew (a new one of the same kind); false when it does
  // not start again.
  bool restartWindowManager() {
    endWindowManager();
    return startWindowManager();
  }

  // The window manager stopped (SIGSTOP) for `ms` milliseconds from now: it answers nothing until
  // it goes on, woken from another thread (the program may stand still meanwhile). Ends with the
  // object, which waits for the wake-up.
  class Stall {
   public:
    Stall(pid_t wm, int ms) {
      if (wm <= 0 || kill(wm, SIGSTOP) != 0) return;
      waking_ = std::thread([wm, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        kill(wm, SIGCONT);
      });
    }
    ~Stall() {
      if (waking_.joinable()) waking_.join();
    }
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

   private:
    std::thread waking_;
  };
  std::unique_ptr<Stall> stall(int ms) const { return std::make_unique<Stall>(wm_, ms); }

 private:
  std::vector<std::string> command() const {
    switch (manager_) {
      case WindowManager::Openbox:
        return {"openbox", "--sm-disable"};
      case WindowManager::Fluxbox:
        return {"fluxbox"};
      case WindowManager::Twm:
        return {"twm"};
      case WindowManager::Silent:
#ifdef VINDLE_SILENT_WM
        return {VINDLE_SILENT_WM};
#else
        return {"app_silent_wm"};
#endif
      case WindowManager::None:
        break;
    }
    return {};
  }

  // Starts the window manager and waits until it manages the screen, and names itself where it
  // does so. fluxbox keeps its settings in a home of its own: no toolbar or slit takes a strip of
  // the screen.
  bool startWindowManager() {
    std::string home;
    if (manager_ == WindowManager::Fluxbox) {
      if (!home_.isValid()) return false;
      home = home_.path().toStdString();
      QDir().mkpath(home_.filePath(QStringLiteral(".fluxbox")));
      QFile init(home_.filePath(QStringLiteral(".fluxbox/init")));
      if (!init.open(QIODevice::WriteOnly)) return false;
      init.write("session.screen0.toolbar.visible: false\nsession.screen0.slit.autoHide: true\n");
    }
    wm_ = spawn(command(), -1, home);
    const bool named = manager_ != WindowManager::Twm;
    const auto running = [&] {
      return windowManagerRunning(own_) && (!named || windowManagerNamed(own_) != XCB_WINDOW_NONE);
    };
    for (int i = 0; i < 200 && wm_ > 0 && !running(); ++i) usleep(50000);
    if (wm_ > 0 && running()) return true;
    endWindowManager();
    return false;
  }

  // Ends the window manager, and waits until it has let the screen go.
  void endWindowManager() {
    if (wm_ <= 0) return;
    kill(wm_, SIGCONT);
    kill(wm_, SIGTERM);
    waitpid(wm_, nullptr, 0);
    wm_ = -1;
    for (int i = 0; i < 200 && own_ && windowManagerRunning(own_); ++i) usleep(50000);
  }

  pid_t xvfb_ = -1, wm_ = -1;
  WindowManager manager_;
  xcb_connection_t* own_ = nullptr;
  std::string display_, why_;
  QTemporaryDir home_;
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
