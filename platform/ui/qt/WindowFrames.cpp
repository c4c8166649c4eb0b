// The frames that the window manager draws around top-level windows (WindowFrames.h).
#include "platform/ui/qt/WindowFrames.h"

#include "platform/ui/qt/Xcb.h"

#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace ui::qt {

namespace {

using x11::numbers;

// The names the window manager and the program speak of frames by.
struct Atoms {
  xcb_atom_t check = XCB_ATOM_NONE;      // _NET_SUPPORTING_WM_CHECK
  xcb_atom_t supported = XCB_ATOM_NONE;  // _NET_SUPPORTED
  xcb_atom_t request = XCB_ATOM_NONE;    // _NET_REQUEST_FRAME_EXTENTS
  xcb_atom_t extents = XCB_ATOM_NONE;    // _NET_FRAME_EXTENTS
};

// Of Qt's connection, which stays for the run.
const Atoms& atoms(xcb_connection_t* c) {
  static xcb_connection_t* of = nullptr;
  static Atoms a;
  if (of != c) {
    a = {x11::atom(c, "_NET_SUPPORTING_WM_CHECK"), x11::atom(c, "_NET_SUPPORTED"),
         x11::atom(c, "_NET_REQUEST_FRAME_EXTENTS"), x11::atom(c, "_NET_FRAME_EXTENTS")};
    of = c;
  }
  return a;
}

// The window manager that runs on the desktop now, by the window it names itself with (none when
// none runs), and whether it answers the request for a window's frame.
struct Manager {
  xcb_window_t window = XCB_WINDOW_NONE;
  bool tellsFrames = false;
};

Manager manager(xcb_connection_t* c, const Atoms& a, xcb_window_t root) {
  const xcb_get_property_cookie_t askedName = xcb_get_property(c, 0, root, a.check, XCB_ATOM_WINDOW, 0, 1);
  const xcb_get_property_cookie_t askedSupported = xcb_get_property(c, 0, root, a.supported, XCB_ATOM_ATOM, 0, 1 << 16);
  const std::vector<uint32_t> named = numbers(c, askedName, XCB_ATOM_WINDOW);
  const std::vector<uint32_t> supported = numbers(c, askedSupported, XCB_ATOM_ATOM);
  Manager m;
  if (named.empty() || named[0] == XCB_WINDOW_NONE) return m;
  // A name left behind by a window manager that has ended names a window that is gone, or one that
  // no longer names itself.
  const std::vector<uint32_t> itself =
      numbers(c, xcb_get_property(c, 0, named[0], a.check, XCB_ATOM_WINDOW, 0, 1), XCB_ATOM_WINDOW);
  if (itself.empty() || itself[0] != named[0]) return m;
  m.window = named[0];
  m.tellsFrames = std::find(supported.begin(), supported.end(), a.request) != supported.end();
  return m;
}

// The frame in a window's _NET_FRAME_EXTENTS (left, right, top, bottom in the X server's pixels),
// in Qt's pixels at that device pixel ratio; nothing when the window has no such property.
std::optional<QMargins> toldFrame(xcb_connection_t* c, const Atoms& a, xcb_window_t window, double ratio) {
  const std::vector<uint32_t> e =
      numbers(c, xcb_get_property(c, 0, window, a.extents, XCB_ATOM_CARDINAL, 0, 4), XCB_ATOM_CARDINAL);
  if (e.size() < 4) return std::nullopt;
  const auto logical = [ratio](uint32_t pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
  return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
}

}  // namespace

std::optional<QMargins> frameBeforeShowing(QWindow& window) {
  xcb_connection_t* c = x11::connection();
  if (!c) return QMargins();
  const xcb_window_t root = x11::root(c);
  if (root == XCB_WINDOW_NONE) return QMargins();
  const Atoms& a = atoms(c);
  const Manager m = manager(c, a, root);
  if (m.window == XCB_WINDOW_NONE) return QMargins();
  // A window manager that once left the request unanswered is not asked again (while it runs).
  static xcb_window_t silent = XCB_WINDOW_NONE;
  if (!m.tellsFrames || m.window == silent) return std::nullopt;
  // The window manager is asked about a stand-in: a window of the same size with the same
  // properties (kind, decorations, owner, size hints, class). Asked about a window, a window
  // manager may handle it as if it managed it, and so move it (openbox puts it where its client
  // area would lie in its frame): the window itself stays where the program placed it.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const x11::Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  const x11::Reply<xcb_list_properties_reply_t> names(
      xcb_list_properties_reply(c, xcb_list_properties(c, id), nullptr));
  if (!size || !names) return std::nullopt;
  const xcb_atom_t* name = xcb_list_properties_atoms(names.get());
  std::vector<std::pair<xcb_atom_t, xcb_get_property_cookie_t>> asked;
  for (int i = 0; i < xcb_list_properties_atoms_length(names.get()); ++i)
    if (name[i] != a.extents)
      asked.emplace_back(name[i], xcb_get_property(c, 0, id, name[i], XCB_ATOM_ANY, 0, 1 << 16));
  const xcb_window_t standIn = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, standIn, root, size->x, size->y, std::max<uint16_t>(size->width, 1),
                    std::max<uint16_t>(size->height, 1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  for (const auto& [property, cookie] : asked) {
    const x11::Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(c, cookie, nullptr));
    if (!value || value->type == XCB_ATOM_NONE) continue;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, standIn, property, value->type, value->format,
                        static_cast<uint32_t>(xcb_get_property_value_length(value.get()) / (value->format / 8)),
                        xcb_get_property_value(value.get()));
  }
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = standIn;
  request.type = a.request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  // The answer is the property set on the stand-in: looked for each millisecond (the X server has
  // the window manager's answer long before the program would hear of it through Qt's events).
  const double ratio = window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1.0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<QMargins> told;
  while (!(told = toldFrame(c, a, standIn, ratio))) {
    if (std::chrono::steady_clock::now() > deadline) {
      silent = m.window;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  xcb_destroy_window(c, standIn);
  xcb_flush(c);
  return told;
}

std::optional<QMargins> frameNow(QWindow& window) {
  xcb_connection_t* c = x11::connection();
  if (!c) return std::nullopt;
  return toldFrame(c, atoms(c), static_cast<xcb_window_t>(window.winId()),
                   window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1.0);
}

bool tellsFrame(const QByteArray& eventType, const void* message) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  xcb_connection_t* c = x11::connection();
  return c && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == atoms(c).extents;
}

}  // namespace ui::qt
