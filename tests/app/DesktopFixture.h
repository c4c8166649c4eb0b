// The program on a real desktop, as scripts/run makes it: a virtual display (Xvfb) with a window
// manager (openbox, as scripts/run starts it; or fluxbox, twm, metacity, fvwm, dwm, matchbox, i3,
// the test's own silent one, or it refusing requests, or none), the Qt backend on it and Qt's event
// loop in real time. One desktop serves the whole test process (Qt takes one display per process); a
// test program says how it is laid out (its screens and panels, its window manager), and may start a
// panel while the program runs, or stop, restart, end, start or replace the window manager, and give
// openbox application rules. Each window manager runs in a home of its own, with no session bus and
// no session manager; each child of the desktop is ended within a time limit, by a kill after it. A
// watch ends the test program, saying so, when the X server answers no client for a minute, or the
// limit the layout gives (a client grabs it, or the X server hangs), rather than let a test wait on
// it for ever. The user's requests to the window manager go on the desktop's own connection.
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
#include <QFileInfo>
#include <QKeyEvent>
#include <QRect>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

extern char** environ;

namespace desktoptest {

// Changes to a program's environment: each name set to its value, or removed where the value is
// empty.
using Environment = std::map<std::string, std::string>;

// Starts a program with its output discarded; `fdForThree` becomes its descriptor 3, and
// `changes` change its environment.
inline pid_t spawn(const std::vector<std::string>& args, int fdForThree = -1, const Environment& changes = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fdForThree >= 0) posix_spawn_file_actions_adddup2(&actions, fdForThree, 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* equals = std::strchr(*e, '=');
    if (!equals || !changes.contains(std::string(*e, static_cast<size_t>(equals - *e)))) env.emplace_back(*e);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether the child `pid` has ended within `ms` milliseconds (it is reaped then).
inline bool endedWithin(pid_t pid, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10000);
  }
}

// Ends the child `pid`: asked to (SIGTERM, woken first should it be stopped), then killed where it
// has not ended within a few seconds; killed at once where `ask` is false. Reaped either way.
inline void end(pid_t pid, bool ask = true) {
  if (pid <= 0) return;
  if (ask) {
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    if (endedWithin(pid, 3000)) return;
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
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

// Sends the window manager a request about a window, as a pager or the window's buttons do:
// "WM_CHANGE_STATE" with 3 minimises it, "_NET_ACTIVE_WINDOW" with 2 activates it for the user,
// "_NET_MOVERESIZE_WINDOW" with its flags and a place and size moves or sizes it for the user. Sent
// on the desktop's own connection, and waited for until the X server has passed it on (a request
// sent on a connection closed at once may never be passed on).
inline void askWindowManager(xcb_connection_t* c, xcb_window_t window, const char* type,
                             std::initializer_list<uint32_t> values) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = window;
  m.type = desktoptest::atom(c, type);
  std::copy(values.begin(), values.end(), m.data.data32);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The user maximises a window (`maximised`), or makes a maximised one normal, as by its maximise
// button: both ways at once (_NET_WM_STATE), on the desktop's own connection.
inline void maximise(xcb_connection_t* c, xcb_window_t window, bool maximised) {
  askWindowManager(
      c, window, "_NET_WM_STATE",
      {maximised ? 1u : 0u, atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), 2u});
}

// Whether the window manager holds a window maximised (both ways), and minimised (WM_STATE iconic).
inline bool maximisedNow(xcb_connection_t* c, xcb_window_t window) {
  const std::vector<uint32_t> states = numbers(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
  const auto has = [&](const char* name) {
    return std::find(states.begin(), states.end(), atom(c, name)) != states.end();
  };
  return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}
inline bool minimisedNow(xcb_connection_t* c, xcb_window_t window) {
  const std::vector<uint32_t> state = numbers(c, window, "WM_STATE", atom(c, "WM_STATE"));
  return !state.empty() && state.front() == 3;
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

// Whether a window manager runs and manages `window` now: it lists the window among its windows, or
// (where it lists none) has made a frame around it.
inline bool managedNow(xcb_connection_t* c, xcb_window_t window) {
  if (!windowManagerRunning(c)) return false;
  const std::vector<xcb_window_t> listed = managedWindows(c);
  if (std::find(listed.begin(), listed.end(), window) != listed.end()) return true;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
  const bool reparented = tree && tree->parent != tree->root && tree->parent != XCB_WINDOW_NONE;
  std::free(tree);
  return reparented;
}

// Where a window stands on the desktop as the X server has it, in its pixels: its frame and its
// client area (inside the window's own border). The frame is the one the window manager tells
// (_NET_FRAME_EXTENTS around the client area) where it manages the window and tells one, so that
// borders it draws invisible (which only catch the pointer) never count; else the window it made
// around the window (its ancestor just below the root), or the window itself with its own border
// (which a window manager that frames nothing may draw: dwm) where nothing framed it. Empty
// rectangles when the window is gone.
struct Standing {
  QRect frame, client;
  bool operator==(const Standing&) const = default;
};

inline Standing standing(xcb_connection_t* c, xcb_window_t window) {
  // A window's outer rectangle (its border included) in its parent, and its border's width.
  const auto geometry = [c](xcb_window_t w, int* border = nullptr) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const QRect r = g ? QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width) : QRect();
    if (border) *border = g ? g->border_width : 0;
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
  // The window's ancestor just below the root.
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
  int border = 0;
  const QSize withBorder = geometry(window, &border).size();
  const QRect client(onRoot(window, root), withBorder.shrunkBy(QMargins(border, border, border, border)));
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  const std::vector<uint32_t> told = numbers(c, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
  if (told.size() >= 4 && managedNow(c, window))
    return {client.adjusted(-static_cast<int>(told[0]), -static_cast<int>(told[2]), static_cast<int>(told[1]),
                            static_cast<int>(told[3])),
            client};
  return {top == window ? client.marginsAdded(QMargins(border, border, border, border)) : geometry(top), client};
}

// Whether the X server answers a question on `c` within `ms` milliseconds (while `asking`): one
// that a client grabs answers no other client until it lets go.
inline bool answersWithin(xcb_connection_t* c, int ms, const std::atomic<bool>& asking = true) {
  if (xcb_connection_has_error(c)) return false;
  const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(c);
  xcb_flush(c);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (asking && std::chrono::steady_clock::now() < deadline) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool answered = xcb_poll_for_reply(c, asked.sequence, &reply, &error) != 0;
    std::free(reply);
    std::free(error);
    if (answered) return true;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&p, 1, 20) > 0) std::free(xcb_poll_for_event(c));  // reads what came in
    if (xcb_connection_has_error(c)) return false;
  }
  return false;
}

// The window managers a desktop may run: openbox (as scripts/run starts it), fluxbox (it answers
// no frame request for a window it does not manage), twm (it names itself nowhere), metacity (it
// draws borders invisible outside the frame it tells), fvwm (it lists no frame request), the
// test's own silent one (it names itself and lists the frame request, but never answers it and
// never frames a window), dwm (it tiles the main window, floats dialogs, frames nothing and draws a
// window's border on the window itself), matchbox (it draws a frame around a dialog and tells none,
// and fills the screen with the main window), i3 (it tiles the main window and floats dialogs in a
// frame it tells nowhere), icewm (it tells frames and answers the frame request), the test's own one
// refusing requests (it frames windows and tells their frames, answers no frame request, and never
// carries out a request of a client about a window it manages; the user's move and size it carries
// out), or none.
enum class WindowManager { None, Openbox, Fluxbox, Twm, Silent, Metacity, Fvwm, Dwm, Matchbox, I3, Icewm, Refusing };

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
    // How long the X server may answer no client before the watch ends the test program.
    int answerLimitMs = 60000;
  };

  explicit Desktop(const Layout& layout) : layout_(layout.windowManager), answerLimitMs_(layout.answerLimitMs) {
    const std::string program = executable(layout_);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || !installed(layout_)) {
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
    // The watch's connection is made here: made by the watch, it would wait for ever on an X server
    // that hangs before it is made.
    xcb_connection_t* watching = xcb_connect(display_.c_str(), nullptr);
    watchdog_ = std::thread([this, watching] { watch(watching); });
    if (layout.beforeWindowManager) why_ = layout.beforeWindowManager(own_);
    if (!why_.empty() || layout_ == WindowManager::None) return;
    if (!startWindowManager(layout_)) {
      why_ = program + " did not start";
      return;
    }
    if (layout.withWindowManager) why_ = layout.withWindowManager(own_);
  }
  ~Desktop() {
    watching_ = false;
    if (watchdog_.joinable()) watchdog_.join();
    endWindowManager();
    if (own_) xcb_disconnect(own_);
    end(xvfb_);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool ok() const { return !display_.empty() && own_ && (wm_ > 0 || layout_ == WindowManager::None) && why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  // The processes of the X server and of the window manager (-1 where none runs).
  pid_t server() const { return xvfb_; }
  pid_t windowManager() const { return wm_; }
  // The window manager that runs now (none when none runs).
  WindowManager manager() const { return running_; }
  bool withWindowManager() const { return running_ != WindowManager::None; }
  // The desktop's own connection (what the layout made on it stays while the desktop lives).
  xcb_connection_t* connection() const { return own_; }

  // Whether a window manager of `kind` is installed (none always is).
  static bool installed(WindowManager kind) {
    return kind == WindowManager::None ||
           !QStandardPaths::findExecutable(QString::fromStdString(executable(kind))).isEmpty();
  }

  // What the desktop does while it waits for a window manager, until it is given another (nothing:
  // it sleeps a moment); a test of the program runs the program's event loop meanwhile.
  void whileWaiting(std::function<void()> meanwhile) { meanwhile_ = std::move(meanwhile); }

  // Starts a window manager of `kind` where none runs, and waits until it manages the screen and
  // names itself, where it does so; false when it does not start (or one runs already).
  bool startWindowManager(WindowManager kind) {
    if (wm_ > 0 || kind == WindowManager::None || !prepare(kind)) return false;
    wm_ = spawn(command(kind, false), -1, environment());
    running_ = kind;
    if (waitUntilManaging(kind, XCB_WINDOW_NONE)) return true;
    endWindowManager();
    return false;
  }

  // Ends the window manager, within a time limit, and waits until it has let the screen go.
  void endWindowManager() {
    const WindowManager kind = running_.exchange(WindowManager::None);
    if (wm_ <= 0) return;
    // fluxbox is killed: it answers SIGTERM with X calls from its signal handler, which deadlock
    // where the signal lands in one of its own X calls (as it frames a window, or starts), at times
    // with a window it has put back on the root unmapped, where no window manager takes it again.
    // Killed, its windows are put back whole by the X server (its save-set).
    end(wm_, kind != WindowManager::Fluxbox);
    wm_ = -1;
    waitUntil([this] { return !windowManagerRunning(own_); }, 10000);
  }

  // Ends the window manager and starts it anew (a new one of the same kind); false when it does
  // not start again.
  bool restartWindowManager() {
    const WindowManager kind = running_ == WindowManager::None ? layout_ : running_.load();
    endWindowManager();
    return startWindowManager(kind);
  }

  // The window manager that runs replaced by one of `kind`: started with its option to replace the
  // running one where both do so (openbox, metacity and fvwm: the one replaced lets the screen go
  // and ends by itself, or is ended after a time limit), else started once the running one has
  // ended. False when the new one does not run.
  bool replaceWindowManager(WindowManager kind) {
    if (wm_ <= 0 || !replaces(running_) || !replaces(kind)) {
      endWindowManager();
      return startWindowManager(kind);
    }
    if (!prepare(kind)) return false;
    const pid_t old = wm_;
    const xcb_window_t oldName = windowManagerNamed(own_);
    wm_ = spawn(command(kind, true), -1, environment());
    running_ = kind;
    const bool managing = waitUntilManaging(kind, oldName);
    if (!waitUntil([old] { return endedWithin(old, 0); }, 5000)) end(old);
    if (managing) return true;
    endWindowManager();
    return false;
  }

  // The layout's window manager running again where another one, or none, runs now; false when it
  // does not start.
  bool restoreWindowManager() {
    if (running_ == layout_) return true;
    endWindowManager();
    return layout_ == WindowManager::None || startWindowManager(layout_);
  }

  // Waits until the window manager that runs answers a frame request (_NET_REQUEST_FRAME_EXTENTS
  // about a window of the desktop's own, never shown), asked again every 0.2 s: one that names
  // itself may be still starting, and drops what it is asked meanwhile (openbox: also a request to
  // maximise a window). False when it has not answered within 10 s.
  bool waitUntilAnswering() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own_)).data;
    const xcb_window_t probe = xcb_generate_id(own_);
    xcb_create_window(own_, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    auto asked = std::chrono::steady_clock::time_point();
    const bool answered = waitUntil(
        [&] {
          if (numbers(own_, probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4) return true;
          if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(200)) {
            askWindowManager(own_, probe, "_NET_REQUEST_FRAME_EXTENTS", {});
            asked = std::chrono::steady_clock::now();
          }
          return false;
        },
        10000);
    xcb_destroy_window(own_, probe);
    xcb_flush(own_);
    return answered;
  }

  // Application rules for openbox (<application> elements of its rc.xml), taken from its next start
  // on (none: its own configuration as installed).
  void setOpenboxApplications(const QByteArray& rules) { openboxApplications_ = rules; }

  // The window manager stopped (SIGSTOP) for `ms` milliseconds from now, or until wake() is called:
  // it answers nothing until it goes on, woken from another thread (the program may stand still
  // meanwhile); or, without a time, until wake() or the object goes. Ends with the object, which
  // waits for the wake-up.
  class Stall {
   public:
    Stall(pid_t wm, int ms) {
      if (wm <= 0 || kill(wm, SIGSTOP) != 0) return;
      if (ms < 0) {
        stopped_ = wm;
        return;
      }
      waking_ = std::thread([this, wm, ms] {
        std::unique_lock<std::mutex> lock(mutex_);
        wakeNow_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
        kill(wm, SIGCONT);
      });
    }
    ~Stall() {
      if (waking_.joinable()) waking_.join();
      if (stopped_ > 0) kill(stopped_, SIGCONT);
    }
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

    // The window manager goes on now.
    void wake() {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
      }
      wakeNow_.notify_all();
      if (stopped_ > 0) kill(std::exchange(stopped_, -1), SIGCONT);
    }

   private:
    std::mutex mutex_;
    std::condition_variable wakeNow_;
    bool woken_ = false;
    std::thread waking_;
    pid_t stopped_ = -1;
  };
  std::unique_ptr<Stall> stall(int ms) const { return std::make_unique<Stall>(wm_, ms); }
  std::unique_ptr<Stall> stop() const { return std::make_unique<Stall>(wm_, -1); }

 private:
  // The program of a window manager of `kind`.
  static std::string executable(WindowManager kind) {
    switch (kind) {
      case WindowManager::Openbox:
        return "openbox";
      case WindowManager::Fluxbox:
        return "fluxbox";
      case WindowManager::Twm:
        return "twm";
      case WindowManager::Metacity:
        return "metacity";
      case WindowManager::Fvwm:
        return "fvwm";
      case WindowManager::Dwm:
        return "dwm";
      case WindowManager::Matchbox:
        return "matchbox-window-manager";
      case WindowManager::I3:
        return "i3";
      case WindowManager::Icewm:
        return "icewm";
      case WindowManager::Silent:
      case WindowManager::Refusing:
#ifdef VINDLE_SILENT_WM
        return VINDLE_SILENT_WM;
#else
        return "app_silent_wm";
#endif
      case WindowManager::None:
        break;
    }
    return {};
  }

  // The command that starts a window manager of `kind`, replacing the running one where asked to.
  std::vector<std::string> command(WindowManager kind, bool replacing) const {
    std::vector<std::string> c{executable(kind)};
    if (kind == WindowManager::Openbox || kind == WindowManager::Metacity) c.emplace_back("--sm-disable");
    if (kind == WindowManager::Refusing) c.emplace_back("--refuse-requests");
    if (kind == WindowManager::Fvwm) {
      c.emplace_back("-f");
      c.push_back(home_.filePath(QStringLiteral(".fvwm/config")).toStdString());
    }
    // matchbox draws title bars on dialogs only when asked to.
    if (kind == WindowManager::Matchbox) c.insert(c.end(), {"-use_titlebar", "yes"});
    if (kind == WindowManager::I3) {
      c.emplace_back("-c");
      c.push_back(home_.filePath(QStringLiteral(".config/i3/config")).toStdString());
    }
    if (replacing) c.emplace_back(kind == WindowManager::Fvwm ? "-r" : "--replace");
    return c;
  }

  // Whether a window manager of `kind` replaces a running one when asked to, and lets the screen go
  // to one that replaces it.
  static bool replaces(WindowManager kind) {
    return kind == WindowManager::Openbox || kind == WindowManager::Metacity || kind == WindowManager::Fvwm;
  }

  // The window managers' environment: a home of their own (where they keep their settings, and
  // nothing of the user's is read), no session bus (none is started for them either), settings
  // kept in memory, and no session manager.
  Environment environment() const {
    const std::string home = home_.path().toStdString();
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_RUNTIME_DIR", home + "/runtime"},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
            {"GSETTINGS_BACKEND", "memory"},
            {"SESSION_MANAGER", ""}};
  }

  // Writes what a window manager of `kind` reads in its home; false when it cannot.
  // - fluxbox: no toolbar or slit takes a strip of the screen.
  // - fvwm: the frames of its own default configuration (borders of 5 pixels, title bars on dialogs
  //   too, its font), without the modules it starts (a panel, a pager, a banner), the strip it
  //   keeps for its panel, and more pages than the screen; windows where they ask to be; the focus
  //   given by a click, and to each new window.
  // - i3: no bar, no program started (its default one starts a wizard that asks for a
  //   configuration), its frames as it draws them by default.
  // - icewm: no task bar takes a strip of the screen.
  // - openbox: its configuration as installed, with the application rules given (where given).
  bool prepare(WindowManager kind) {
    if (!home_.isValid() || !QDir().mkpath(home_.filePath(QStringLiteral("runtime"))) ||
        !QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
      return false;
    const auto write = [this](const QString& path, const QByteArray& text) {
      QDir().mkpath(QFileInfo(home_.filePath(path)).path());
      QFile f(home_.filePath(path));
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (kind == WindowManager::Fluxbox)
      return write(QStringLiteral(".fluxbox/init"),
                   "session.screen0.toolbar.visible: false\nsession.screen0.slit.autoHide: true\n");
    if (kind == WindowManager::Fvwm)
      return write(QStringLiteral(".fvwm/config"),
                   "DestroyFunc StartFunction\nDestroyFunc InitFunction\n"
                   "DesktopSize 1x1\nEdgeScroll 0 0\nEdgeThickness 0\nEwmhBaseStruts 0 0 0 0\n"
                   "DefaultFont \"xft:Sans:Bold:size=8:antialias=True\"\n"
                   "Style * BorderWidth 5, HandleWidth 5, MWMButtons, FvwmBorder, FirmBorder\n"
                   "Style * DecorateTransient, UsePPosition, ClickToFocus\n");
    if (kind == WindowManager::I3)
      return write(QStringLiteral(".config/i3/config"), "# i3 config file (v4)\nfont pango:DejaVu Sans 8\n");
    if (kind == WindowManager::Icewm)
      return write(QStringLiteral(".icewm/preferences"), "ShowTaskBar=0\nTaskBarAutoHide=0\n");
    if (kind == WindowManager::Openbox) {
      const QString rc = QStringLiteral(".config/openbox/rc.xml");
      if (openboxApplications_.isEmpty())
        return !QFile::exists(home_.filePath(rc)) || QFile::remove(home_.filePath(rc));
      QFile installed(QStringLiteral("/etc/xdg/openbox/rc.xml"));
      if (!installed.open(QIODevice::ReadOnly)) return false;
      QByteArray text = installed.readAll();
      const qsizetype at = text.indexOf("<applications>");
      if (at < 0) return false;
      text.insert(at + qsizetype(std::strlen("<applications>")), "\n" + openboxApplications_ + "\n");
      return write(rc, text);
    }
    return true;
  }

  // Watches, on its connection `c`, that the X server answers: one that answers no client for the
  // layout's answerLimitMs (a client grabs it: twm, as it waits for the user to place a window, or
  // any other; or the X server itself hangs) would leave the test waiting for ever. The test program
  // then ends, saying so, its desktop's programs with it.
  void watch(xcb_connection_t* c) {
    while (watching_ && !xcb_connection_has_error(c)) {
      const bool answered = answersWithin(c, answerLimitMs_, watching_);
      if (watching_ && !answered && !xcb_connection_has_error(c)) {
        std::fprintf(stderr,
                     "The X server of the test's desktop %s has answered no client for %g s (a client grabs it, "
                     "or it hangs; the window manager: %s, pid %d): the test ends.\n",
                     display_.c_str(), answerLimitMs_ / 1000.0, executable(running_).c_str(), static_cast<int>(wm_));
        std::fflush(stderr);
        for (pid_t child : {wm_.load(), xvfb_.load()})
          if (child > 0) kill(child, SIGKILL);
        std::_Exit(1);
      }
      for (int i = 0; i < 10 && watching_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    xcb_disconnect(c);
  }

  // Waits until `done`, at most `ms` milliseconds (running what the desktop does meanwhile).
  bool waitUntil(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (meanwhile_)
        meanwhile_();
      else
        usleep(20000);
    }
    return true;
  }

  // Waits until the window manager just started manages the screen, names itself (by a window other
  // than `before`, that of the one it replaces) where it does so, and has come to its event loop;
  // false when it ended, or did not in 10 s. (Redirecting the root's children and naming itself, a
  // window manager may still be starting: openbox, slow to start on a busy machine, reads the
  // requests of windows mapped meanwhile and looks at them only once another event comes, so that a
  // window the program maps then does not show.)
  bool waitUntilManaging(WindowManager kind, xcb_window_t before) {
    const bool named = kind != WindowManager::Twm;
    bool ended = wm_ <= 0;
    const bool managing = !ended && waitUntil(
                                        [&] {
                                          ended = endedWithin(wm_, 0);
                                          const xcb_window_t name = windowManagerNamed(own_);
                                          return ended || (windowManagerRunning(own_) &&
                                                           (!named || (name != XCB_WINDOW_NONE && name != before)));
                                        },
                                        10000);
    if (ended) wm_ = -1;
    return managing && !ended && takesRequests(10000);
  }

  // Whether the window manager that runs carries out requests now, within `ms` milliseconds: a
  // configure request of a window of a connection of the test's own, which it does not manage
  // (never mapped), asked again every 50 ms until one is carried out (one it read while it was still
  // starting may wait until another comes).
  bool takesRequests(int ms) {
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    const auto closed = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, -10, -10,
                      1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &structure);
    bool carriedOut = false;
    uint32_t asked = 0;
    auto lastAsked = std::chrono::steady_clock::time_point();
    return waitUntil(
               [&] {
                 while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                   carriedOut = carriedOut || ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                                               reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == probe);
                   std::free(e);
                 }
                 if (carriedOut || xcb_connection_has_error(c)) return true;
                 const auto now = std::chrono::steady_clock::now();
                 if (now - lastAsked >= std::chrono::milliseconds(50)) {
                   // Another width each time, so that each is a change.
                   const uint32_t width = 1 + ++asked % 2;
                   xcb_configure_window(c, probe, XCB_CONFIG_WINDOW_WIDTH, &width);
                   xcb_flush(c);
                   lastAsked = now;
                 }
                 return false;
               },
               ms) &&
           carriedOut;
  }

  std::atomic<pid_t> xvfb_ = -1, wm_ = -1;
  WindowManager layout_;
  int answerLimitMs_;
  std::atomic<WindowManager> running_ = WindowManager::None;
  xcb_connection_t* own_ = nullptr;
  std::string display_, why_;
  QTemporaryDir home_;
  QByteArray openboxApplications_;
  std::function<void()> meanwhile_;
  std::atomic<bool> watching_ = true;
  std::thread watchdog_;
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
    // The program goes on while the desktop waits for a window manager.
    desktop().whileWaiting(programRuns);
  }
  void TearDown() override {
    if (!virtualLoop_) return;
    desktop().whileWaiting({});
    ui::FormRefBase::resetAll();
    opc::World::reset();
    ui::Backend::install(std::move(headlessAside_));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::EventLoop::install(std::move(virtualLoop_));
    ProgramTest::TearDown();
  }

  // What the desktop does while it waits for a window manager: the program runs.
  static void programRuns() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  // The program does not run while the desktop waits for a window manager, as long as the object
  // returned lives: what the X server tells it meanwhile waits for it.
  auto holdTheProgram() {
    desktop().whileWaiting({});
    return qScopeGuard([this] { desktop().whileWaiting(programRuns); });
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

  // Where a window of the program stands on the desktop now, as the X server has it (not as Qt last
  // heard of it).
  Standing onDesktop(const QWidget* window) {
    return standing(desktop().connection(), static_cast<xcb_window_t>(window->winId()));
  }

  static Form1* mainWindow() { return forms::Form1.isLoaded() ? forms::Form1.peek() : nullptr; }
  static bool connected() { return mainWindow() && mainWindow()->ReturnMyOPCServer() != nullptr; }
  static QWidget* windowOf(ui::FormRefBase& ref) {
    ui::Form* f = ref.peekForm();
    return f && f->isLoaded() ? ui::qt::QtBackend::current()->windowWidget(*f) : nullptr;
  }

  // Waits until a window shows and, with a window manager, until it manages the window and the
  // program stands where the desktop has it: its frame and client area as the window manager put
  // them, where they stay once the program's pending work and the X server's answers have come in;
  // false when the window does not show.
  bool framed(const std::function<QWidget*()>& window) {
    if (!runUntil([&] { return shownOnDesktop(window()); }, 60)) {
      ADD_FAILURE() << "not shown within 60 s: " << whyNotShown(window());
      return false;
    }
    if (!desktop().withWindowManager()) return true;
    xcb_connection_t* c = desktop().connection();
    const auto standsAsShown = [&] {
      QWidget* w = window();
      if (!w) return true;
      const auto id = static_cast<xcb_window_t>(w->winId());
      if (!managedNow(c, id)) return false;
      const Standing s = standing(c, id);
      if (w->frameGeometry() == s.frame && w->geometry() == s.client) return true;
      // Qt takes the place a window manager's own report of a move gives as the client area's, which
      // dwm gives as the outer corner of the border it draws on the window (as the X server does).
      const QPoint offBy = s.client.topLeft() - s.frame.topLeft();
      return desktop().manager() == WindowManager::Dwm && w->geometry() == s.client.translated(-offBy) &&
             w->frameGeometry() == s.frame.translated(-offBy);
    };
    runUntil(
        [&] {
          if (!standsAsShown()) return false;
          settleEvents();
          return standsAsShown();
        },
        10);
    return shownOnDesktop(window());
  }

  // What keeps a window from showing on the desktop, as the program, Qt and the X server tell.
  std::string whyNotShown(QWidget* w) {
    std::string why;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w)
      why += "the program waits on \"" + modal->windowTitle().toStdString() + "\"; ";
    if (!w) return why + "the window is not loaded";
    if (!w->isVisible()) return why + "Qt holds the window hidden";
    if (!w->windowHandle() || !w->windowHandle()->isExposed()) why += "Qt holds the window unexposed; ";
    xcb_connection_t* c = desktop().connection();
    const auto id = static_cast<xcb_window_t>(w->winId());
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const int state = a ? a->map_state : -1;
    std::free(a);
    why += state == XCB_MAP_STATE_VIEWABLE     ? "the X server shows it"
           : state == XCB_MAP_STATE_UNVIEWABLE ? "the X server has it mapped in a frame that does not show"
           : state == XCB_MAP_STATE_UNMAPPED   ? "the X server has it unmapped"
                                               : "the X server does not know it";
    if (!windowManagerRunning(c)) return why + "; no window manager runs";
    why += managedNow(c, id) ? "; the window manager manages it" : "; the window manager does not manage it";
    const pid_t wm = desktop().windowManager();
    if (wm > 0 && kill(wm, 0) != 0) why += " (the window manager's process is gone)";
    return why;
  }

  // Runs what the program has pending, after a round trip to the X server on Qt's connection (so
  // that what the X server had for the program by then has come in).
  static void settleEvents() {
    QCoreApplication::processEvents();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
      xcb_connection_t* qt = x11->connection();
      std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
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
