// app_silent_wm: a tiny window manager for the real-window tests, standing for a window manager
// that names itself as the desktop conventions ask but never frames a window and never answers a
// frame request (or, asked to, for one that frames windows but carries out no request of their
// clients; see below). On the display that $DISPLAY names it manages screen 0:
//   - It takes the manager selection WM_S0 (with a time stamp from a property change of its own,
//     announced by the MANAGER message on the root) and redirects the root's children
//     (SubstructureRedirect|SubstructureNotify). Where another window manager runs, it says so on
//     standard error and exits with status 1.
//   - It names itself: an unmapped child of the root with _NET_SUPPORTING_WM_CHECK naming itself
//     and _NET_WM_NAME "silent", named by the root's _NET_SUPPORTING_WM_CHECK. The root's
//     _NET_SUPPORTED lists _NET_SUPPORTING_WM_CHECK, _NET_REQUEST_FRAME_EXTENTS,
//     _NET_FRAME_EXTENTS, _NET_MOVERESIZE_WINDOW, _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST,
//     _NET_WM_STATE and _NET_WM_NAME, as a window manager of the desktop conventions does.
//   - It never answers _NET_REQUEST_FRAME_EXTENTS, never sets _NET_FRAME_EXTENTS, and never
//     reparents or decorates a window: a window stands where its client put it.
//   - A window asking to be mapped is mapped as it is, gets WM_STATE NormalState, joins the root's
//     _NET_CLIENT_LIST and gets the input focus (and the root's _NET_ACTIVE_WINDOW). Unmapped, it
//     gets WM_STATE Withdrawn and leaves the list; destroyed, it leaves the list.
//   - A configure request is applied exactly as asked, as if no window manager ran; a managed
//     window that moves also gets the synthetic ConfigureNotify in root coordinates.
//   - On the root, _NET_MOVERESIZE_WINDOW moves and resizes the window as asked (the given x, y is
//     the window's own place, there being no frame), and _NET_ACTIVE_WINDOW gives a managed window
//     the focus. Every other message and request is ignored.
// With the argument --refuse-requests it stands for a window manager that frames windows and tells
// their frames, but never carries out a request of a client about a window it manages:
//   - A window asking to be mapped is framed: reparented into a frame of its own (borders of 4
//     pixels, a title bar of 20), where its gravity puts it (static: the client area stays where it
//     is; any other: the frame's corner where the client asked to be), with its frame told on it
//     (_NET_FRAME_EXTENTS) and the synthetic ConfigureNotify in root coordinates. It answers no frame
//     request. Unmapped or destroyed, the window leaves its frame, which goes.
//   - A configure request of a managed window is not carried out: the window is told where it
//     stands, by the synthetic ConfigureNotify a window manager sends for a request it does not
//     carry out. So is a _NET_MOVERESIZE_WINDOW of a managed window from its application; one from
//     the user (a pager, source 2) moves and sizes the frame as asked, by the gravity it gives.
//   - A window it does not manage (not mapped yet) is configured as asked.
// It runs until SIGTERM or SIGINT (exit status 0, the root's properties of the window manager
// removed) or until the display goes away (exit status 1). Idle, it blocks on the X connection.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The atoms this window manager uses, interned at the start; AtomNames spells them in this order.
enum Atom {
  WM_S0,
  MANAGER,
  WM_STATE,
  UTF8_STRING,
  NET_SUPPORTED,
  NET_SUPPORTING_WM_CHECK,
  NET_WM_NAME,
  NET_REQUEST_FRAME_EXTENTS,
  NET_FRAME_EXTENTS,
  NET_MOVERESIZE_WINDOW,
  NET_ACTIVE_WINDOW,
  NET_CLIENT_LIST,
  NET_WM_STATE,
  AtomCount
};
constexpr std::array<std::string_view, AtomCount> AtomNames = {"WM_S0",
                                                               "MANAGER",
                                                               "WM_STATE",
                                                               "UTF8_STRING",
                                                               "_NET_SUPPORTED",
                                                               "_NET_SUPPORTING_WM_CHECK",
                                                               "_NET_WM_NAME",
                                                               "_NET_REQUEST_FRAME_EXTENTS",
                                                               "_NET_FRAME_EXTENTS",
                                                               "_NET_MOVERESIZE_WINDOW",
                                                               "_NET_ACTIVE_WINDOW",
                                                               "_NET_CLIENT_LIST",
                                                               "_NET_WM_STATE"};
// What _NET_SUPPORTED lists.
constexpr std::array Supported = {
    NET_SUPPORTING_WM_CHECK, NET_REQUEST_FRAME_EXTENTS, NET_FRAME_EXTENTS, NET_MOVERESIZE_WINDOW,
    NET_ACTIVE_WINDOW,       NET_CLIENT_LIST,           NET_WM_STATE,      NET_WM_NAME};

constexpr uint32_t WithdrawnState = 0;
constexpr uint32_t NormalState = 1;
constexpr char Name[] = "silent";

// The frame drawn in the mode that refuses requests: left, right, top and bottom, as
// _NET_FRAME_EXTENTS lists them.
constexpr uint32_t FrameLeft = 4, FrameRight = 4, FrameTop = 20, FrameBottom = 4;
// WM_NORMAL_HINTS: the flag of a gravity given, and the word that gives it.
constexpr uint32_t GravityGiven = 1u << 9;
constexpr size_t GravityWord = 17;

class SilentWindowManager {
 public:
  SilentWindowManager(xcb_connection_t* c, bool refusing) : c_(c), refusing_(refusing) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies;
    for (int i = 0; i < AtomCount; ++i) cookies[i] = xcb_intern_atom(c_, 0, AtomNames[i].size(), AtomNames[i].data());
    for (int i = 0; i < AtomCount; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookies[i], nullptr);
      atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      free(reply);
    }
  }

  // Takes screen 0 as its window manager; false (having said why) where it cannot.
  bool start() {
    if (selectionOwner() != XCB_NONE) {
      fprintf(stderr, "app_silent_wm: another window manager runs (it owns WM_S0)\n");
      return false;
    }
    // The window that names this window manager and owns its selection; the name's change
    // gives the time stamp to take the selection with.
    check_ = xcb_generate_id(c_);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check_, atoms_[NET_WM_NAME], atoms_[UTF8_STRING], 8, sizeof Name - 1,
                        Name);
    setWindowProperty(check_, NET_SUPPORTING_WM_CHECK, check_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    xcb_flush(c_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
      const bool stamped = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      if (stamped) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      free(event);
      if (stamped) break;
    }
    if (xcb_connection_has_error(c_)) {
      fprintf(stderr, "app_silent_wm: the display connection was lost\n");
      return false;
    }

    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &rootMask))) {
      free(error);
      fprintf(stderr, "app_silent_wm: another window manager runs (it redirects the root's children)\n");
      return false;
    }

    setWindowProperty(root_, NET_SUPPORTING_WM_CHECK, check_);
    std::vector<xcb_atom_t> supported;
    for (Atom a : Supported) supported.push_back(atoms_[a]);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atoms_[NET_SUPPORTED], XCB_ATOM_ATOM, 32, supported.size(),
                        supported.data());
    updateClientList();
    setWindowProperty(root_, NET_ACTIVE_WINDOW, XCB_NONE);

    // The selection last: whoever waits for it finds the window manager complete.
    xcb_set_selection_owner(c_, check_, atoms_[WM_S0], time);
    if (selectionOwner() != check_) {
      fprintf(stderr, "app_silent_wm: another window manager took WM_S0 first\n");
      return false;
    }
    xcb_client_message_event_t manager = {};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = atoms_[MANAGER];
    manager.data.data32[0] = time;
    manager.data.data32[1] = atoms_[WM_S0];
    manager.data.data32[2] = check_;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(c_);
    return true;
  }

  // Handles the display's events until a signal comes on `signals` (true) or the display goes
  // away (false).
  bool run(int signals) {
    const int fd = xcb_get_file_descriptor(c_);
    for (;;) {
      xcb_flush(c_);
      bool handled = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        handle(event);
        free(event);
        handled = true;
      }
      if (xcb_connection_has_error(c_)) return false;
      if (handled) continue;  // the handlers' requests are flushed first
      pollfd fds[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
      if (fds[1].revents & POLLIN) return true;
    }
  }

  // Removes the root's properties of this window manager, as it gives up the screen.
  void stop() {
    for (Atom a : {NET_SUPPORTING_WM_CHECK, NET_SUPPORTED, NET_CLIENT_LIST, NET_ACTIVE_WINDOW})
      xcb_delete_property(c_, root_, atoms_[a]);
    xcb_destroy_window(c_, check_);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // all done
  }

 private:
  void handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST:
        manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_UNMAP_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
        if (!managed(window)) break;
        unframe(window, true);
        setState(window, WithdrawnState);
        forget(window);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        unframe(window, false);
        forget(window);
        break;
      }
      case XCB_CONFIGURE_REQUEST: {
        const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
        if (refusing_ && managed(request->window))
          tellWhere(request->window);
        else
          configureAsAsked(request);
        break;
      }
      case XCB_CLIENT_MESSAGE:
        message(reinterpret_cast<xcb_client_message_event_t*>(event));
        break;
      default:  // errors of requests on windows gone meanwhile, and all else
        break;
    }
  }

  void manage(xcb_window_t window) {
    if (refusing_ && !managed(window)) frame(window);
    xcb_map_window(c_, window);
    setState(window, NormalState);
    if (!managed(window)) clients_.push_back(window);
    updateClientList();
    focus(window);
    if (refusing_) tellWhere(window);
  }

  // Reparents `window` into a frame of its own, where its gravity puts it, and tells the frame on it.
  void frame(xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (!g) return;
    const bool keepsClientArea = gravity(window) == XCB_GRAVITY_STATIC;
    const int x = keepsClientArea ? g->x - static_cast<int>(FrameLeft) : g->x;
    const int y = keepsClientArea ? g->y - static_cast<int>(FrameTop) : g->y;
    const uint32_t width = g->width + FrameLeft + FrameRight, height = g->height + FrameTop + FrameBottom;
    free(g);
    const xcb_window_t f = xcb_generate_id(c_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const uint32_t values[] = {screen->black_pixel,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, f, root_, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Put back on the root by the X server should this window manager end first.
    xcb_change_save_set(c_, XCB_SET_MODE_INSERT, window);
    xcb_reparent_window(c_, window, f, FrameLeft, FrameTop);
    xcb_map_window(c_, f);
    frames_[window] = f;
    const uint32_t extents[] = {FrameLeft, FrameRight, FrameTop, FrameBottom};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atoms_[NET_FRAME_EXTENTS], XCB_ATOM_CARDINAL, 32, 4,
                        extents);
  }

  // Takes `window` out of its frame, put back on the root where it stands when `stays` (it is
  // unmapped, not destroyed), and destroys the frame.
  void unframe(xcb_window_t window, bool stays) {
    const auto it = frames_.find(window);
    if (it == frames_.end()) return;
    const xcb_window_t f = it->second;
    frames_.erase(it);
    if (stays) {
      xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, f), nullptr);
      const int16_t x = g ? static_cast<int16_t>(g->x + FrameLeft) : 0,
                    y = g ? static_cast<int16_t>(g->y + FrameTop) : 0;
      free(g);
      xcb_reparent_window(c_, window, root_, x, y);
      xcb_delete_property(c_, window, atoms_[NET_FRAME_EXTENTS]);
      xcb_change_save_set(c_, XCB_SET_MODE_DELETE, window);
    }
    xcb_destroy_window(c_, f);
  }

  // The gravity `window` gives in its size hints (north-west where it gives none).
  uint32_t gravity(xcb_window_t window) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    uint32_t g = XCB_GRAVITY_NORTH_WEST;
    if (p && p->format == 32 && xcb_get_property_value_length(p) >= static_cast<int>(4 * (GravityWord + 1))) {
      const auto* hints = static_cast<const uint32_t*>(xcb_get_property_value(p));
      if (hints[0] & GravityGiven) g = hints[GravityWord];
    }
    free(p);
    return g;
  }

  // The user moves and sizes a framed window: its frame's corner (or, by static gravity, its client
  // area) at x, y, where given, and its client area at width, height, where given.
  void moveAndSize(xcb_window_t window, uint32_t given, uint32_t gravityGiven, const uint32_t* asked) {
    const auto it = frames_.find(window);
    if (it == frames_.end()) return;
    xcb_get_geometry_reply_t* fg = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, it->second), nullptr);
    xcb_get_geometry_reply_t* cg = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (fg && cg) {
      const bool byClientArea = (gravityGiven ? gravityGiven : gravity(window)) == XCB_GRAVITY_STATIC;
      int x = fg->x, y = fg->y;
      uint32_t width = cg->width, height = cg->height;
      if (given & 1) x = static_cast<int>(asked[0]) - (byClientArea ? static_cast<int>(FrameLeft) : 0);
      if (given & 2) y = static_cast<int>(asked[1]) - (byClientArea ? static_cast<int>(FrameTop) : 0);
      if (given & 4) width = std::max<uint32_t>(asked[2], 1);
      if (given & 8) height = std::max<uint32_t>(asked[3], 1);
      const uint32_t frameValues[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                      width + FrameLeft + FrameRight, height + FrameTop + FrameBottom};
      xcb_configure_window(
          c_, it->second,
          XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, frameValues);
      const uint32_t clientValues[] = {width, height};
      xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, clientValues);
    }
    free(fg);
    free(cg);
    tellWhere(window);
  }

  void forget(xcb_window_t window) {
    auto it = std::find(clients_.begin(), clients_.end(), window);
    if (it == clients_.end()) return;
    clients_.erase(it);
    updateClientList();
    if (active_ == window) {
      active_ = XCB_NONE;
      setWindowProperty(root_, NET_ACTIVE_WINDOW, XCB_NONE);
    }
  }

  bool managed(xcb_window_t window) const {
    return std::find(clients_.begin(), clients_.end(), window) != clients_.end();
  }

  void focus(xcb_window_t window) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    active_ = window;
    setWindowProperty(root_, NET_ACTIVE_WINDOW, window);
  }

  void configureAsAsked(const xcb_configure_request_event_t* request) {
    // The values go in the order of the mask's bits.
    std::vector<uint32_t> values;
    const uint16_t mask = request->value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values.push_back(static_cast<uint32_t>(request->x));
    if (mask & XCB_CONFIG_WINDOW_Y) values.push_back(static_cast<uint32_t>(request->y));
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values.push_back(request->width);
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(request->height);
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values.push_back(request->border_width);
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values.push_back(request->sibling);
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values.push_back(request->stack_mode);
    xcb_configure_window(c_, request->window, mask, values.data());
    if (mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) tellWhere(request->window);
  }

  void message(const xcb_client_message_event_t* event) {
    if (event->format != 32) return;
    const uint32_t* data = event->data.data32;
    if (event->type == atoms_[NET_MOVERESIZE_WINDOW]) {
      // data[0]: the gravity in bits 0-7 (no frame, so it changes nothing), which of x, y, width
      // and height are given in bits 8-11, the source in bits 12-15.
      const uint32_t given = (data[0] >> 8) & 0xf;
      if (refusing_ && managed(event->window)) {
        // Carried out for the user only.
        if (((data[0] >> 12) & 0xf) == 2)
          moveAndSize(event->window, given, data[0] & 0xff, data + 1);
        else
          tellWhere(event->window);
        return;
      }
      std::vector<uint32_t> values;
      uint16_t mask = 0;
      constexpr uint16_t Fields[] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH,
                                     XCB_CONFIG_WINDOW_HEIGHT};
      for (int i = 0; i < 4; ++i) {
        if (!(given & (1u << i))) continue;
        mask |= Fields[i];
        values.push_back(data[1 + i]);
      }
      if (mask == 0) return;
      xcb_configure_window(c_, event->window, mask, values.data());
      if (mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) tellWhere(event->window);
    } else if (event->type == atoms_[NET_ACTIVE_WINDOW]) {
      if (managed(event->window)) focus(event->window);
    }
  }

  // The synthetic ConfigureNotify that a managed window is owed when it was moved, or a request of
  // its client was not carried out: where it stands, its place in root coordinates.
  void tellWhere(xcb_window_t window) {
    if (!managed(window)) return;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (!geometry) return;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    xcb_configure_notify_event_t notify = {};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.above_sibling = XCB_NONE;
    notify.x = at ? at->dst_x : geometry->x;
    notify.y = at ? at->dst_y : geometry->y;
    free(at);
    notify.width = geometry->width;
    notify.height = geometry->height;
    notify.border_width = geometry->border_width;
    notify.override_redirect = 0;
    free(geometry);
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
  }

  void setState(xcb_window_t window, uint32_t state) {
    const uint32_t value[2] = {state, XCB_NONE};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atoms_[WM_STATE], atoms_[WM_STATE], 32, 2, value);
  }

  void setWindowProperty(xcb_window_t window, Atom property, xcb_window_t value) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atoms_[property], XCB_ATOM_WINDOW, 32, 1, &value);
  }

  void updateClientList() {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atoms_[NET_CLIENT_LIST], XCB_ATOM_WINDOW, 32, clients_.size(),
                        clients_.data());
  }

  xcb_window_t selectionOwner() {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_[WM_S0]), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    free(reply);
    return owner;
  }

  xcb_connection_t* c_;
  const bool refusing_;                          // it frames windows and carries out no request of their clients
  std::map<xcb_window_t, xcb_window_t> frames_;  // the frame of each window framed
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t check_ = XCB_NONE;
  std::array<xcb_atom_t, AtomCount> atoms_{};
  std::vector<xcb_window_t> clients_;  // the managed (mapped) windows, in the order they came
  xcb_window_t active_ = XCB_NONE;
};

}  // namespace

int main(int argc, char** argv) {
  const bool refusing = argc > 1 && std::string_view(argv[1]) == "--refuse-requests";
  if (argc > 2 || (argc == 2 && !refusing)) {
    fprintf(stderr, "usage: app_silent_wm [--refuse-requests]\n");
    return 2;
  }
  // SIGTERM and SIGINT come through a descriptor, polled with the display's; a lost display
  // shows as the connection's error, not as SIGPIPE.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  const int signals = signalfd(-1, &set, SFD_CLOEXEC);
  if (signals < 0) {
    perror("app_silent_wm: signalfd");
    return 1;
  }

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    const char* display = getenv("DISPLAY");
    fprintf(stderr, "app_silent_wm: cannot open the display %s\n", display ? display : "(DISPLAY is not set)");
    xcb_disconnect(c);
    return 1;
  }
  int status = 1;
  {
    SilentWindowManager wm(c, refusing);
    if (wm.start()) {
      if (wm.run(signals)) {
        wm.stop();
        status = 0;
      } else {
        fprintf(stderr, "app_silent_wm: the display connection was lost\n");
      }
    }
  }
  xcb_disconnect(c);
  close(signals);
  return status;
}
