// What the program knows of the window manager and the frames it draws (WindowFrames.h).
#include "platform/ui/qt/WindowFrames.h"

#include "platform/ui/qt/Xcb.h"

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ui::qt {

using x11::numbers;

// Qt's connection to the X server, which stays for the run, and the names the window manager and
// the program speak of frames by.
struct WindowFrames::X {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  xcb_atom_t check = XCB_ATOM_NONE;      // _NET_SUPPORTING_WM_CHECK
  xcb_atom_t supported = XCB_ATOM_NONE;  // _NET_SUPPORTED
  xcb_atom_t request = XCB_ATOM_NONE;    // _NET_REQUEST_FRAME_EXTENTS
  xcb_atom_t extents = XCB_ATOM_NONE;    // _NET_FRAME_EXTENTS
  xcb_atom_t selection = XCB_ATOM_NONE;  // WM_Sn of the program's X screen
  xcb_atom_t state = XCB_ATOM_NONE;      // _NET_WM_STATE
  // The states of _NET_WM_STATE in which a window is not in its normal state: maximised either way,
  // full screen, hidden.
  std::vector<xcb_atom_t> notNormal;
  xcb_atom_t wmState = XCB_ATOM_NONE;  // WM_STATE
};

namespace {

int logical(int pixels, double ratio) { return static_cast<int>(std::lround(pixels / ratio)); }

double ratioOf(const QWindow& window) { return window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1.0; }

// A window's _NET_FRAME_EXTENTS (left, right, top, bottom in the X server's pixels) in Qt's
// pixels; nothing when the window has no such property.
std::optional<QMargins> toldFrame(xcb_connection_t* c, xcb_atom_t extents, xcb_window_t window, double ratio) {
  const std::vector<uint32_t> e =
      numbers(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), XCB_ATOM_CARDINAL);
  if (e.size() < 4) return std::nullopt;
  const auto px = [ratio](uint32_t pixels) { return logical(static_cast<int>(pixels), ratio); };
  return QMargins(px(e[0]), px(e[2]), px(e[1]), px(e[3]));
}

}  // namespace

WindowFrames::WindowFrames() {
  xcb_connection_t* c = x11::connection();
  if (!c) return;
  const xcb_window_t root = x11::root(c);
  if (root == XCB_WINDOW_NONE) return;
  x_ = std::make_unique<X>();
  x_->c = c;
  x_->root = root;
  x_->check = x11::atom(c, "_NET_SUPPORTING_WM_CHECK");
  x_->supported = x11::atom(c, "_NET_SUPPORTED");
  x_->request = x11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  x_->extents = x11::atom(c, "_NET_FRAME_EXTENTS");
  x_->selection = x11::atom(c, ("WM_S" + std::to_string(x11::screenNumber())).c_str());
  x_->state = x11::atom(c, "_NET_WM_STATE");
  for (const char* name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_STATE_HIDDEN"})
    x_->notNormal.push_back(x11::atom(c, name));
  x_->wmState = x11::atom(c, "WM_STATE");
  closeOpen_.setSingleShot(true);
  QObject::connect(&closeOpen_, &QTimer::timeout, [this] {
    while (!open_.empty()) closeQuestion(open_.begin()->first);
  });
  QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowFrames::~WindowFrames() {
  if (!x_) return;
  while (!open_.empty()) closeQuestion(open_.begin()->first);
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowFrames::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY: {
      const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
      if (gone != XCB_WINDOW_NONE && (gone == manager_.named || gone == manager_.selection)) {
        manager_ = Manager();
        forget();
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (changed->atom == x_->extents && open_.count(changed->window)) takeAnswer(changed->window);
      break;
    }
    default:
      break;
  }
  return false;
}

void WindowFrames::forget() {
  learned_.clear();
  answering_ = Answering::NotAsked;
  answered_ = false;
  clientAreaAsAsked_ = false;
  while (!open_.empty()) closeQuestion(open_.begin()->first);
}

void WindowFrames::closeQuestion(uint32_t standIn) {
  open_.erase(standIn);
  xcb_destroy_window(x_->c, standIn);
  xcb_flush(x_->c);
  if (open_.empty()) closeOpen_.stop();
}

bool WindowFrames::takeAnswer(uint32_t standIn) {
  const auto it = open_.find(standIn);
  if (it == open_.end()) return false;
  const std::optional<QMargins> told = toldFrame(x_->c, x_->extents, standIn, it->second.ratio);
  if (!told) return false;
  learned_[it->second.kind] = *told;
  answering_ = Answering::InTime;
  answered_ = true;
  closeQuestion(standIn);
  return true;
}

WindowFrames::Manager WindowFrames::follow() {
  xcb_connection_t* c = x_->c;
  const xcb_get_property_cookie_t askedName = xcb_get_property(c, 0, x_->root, x_->check, XCB_ATOM_WINDOW, 0, 1);
  const xcb_get_property_cookie_t askedSupported =
      xcb_get_property(c, 0, x_->root, x_->supported, XCB_ATOM_ATOM, 0, 1 << 16);
  const xcb_get_selection_owner_cookie_t askedOwner = xcb_get_selection_owner(c, x_->selection);
  const std::vector<uint32_t> named = numbers(c, askedName, XCB_ATOM_WINDOW);
  const std::vector<uint32_t> supported = numbers(c, askedSupported, XCB_ATOM_ATOM);
  const x11::Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, askedOwner, nullptr));
  Manager m;
  m.selection = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  if (!named.empty() && named[0] != XCB_WINDOW_NONE) {
    // A name left behind by a window manager that has ended names a window that is gone, or one
    // that no longer names itself.
    const std::vector<uint32_t> itself =
        numbers(c, xcb_get_property(c, 0, named[0], x_->check, XCB_ATOM_WINDOW, 0, 1), XCB_ATOM_WINDOW);
    if (!itself.empty() && itself[0] == named[0]) {
      m.named = named[0];
      const auto lists = [&supported](xcb_atom_t a) {
        return std::find(supported.begin(), supported.end(), a) != supported.end();
      };
      m.answers = lists(x_->request);
      m.tellsFrames = lists(x_->extents);
    }
  }
  if (!(m == manager_)) {
    forget();
    // Told when the window manager ends (its windows are destroyed).
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t w : {m.named, m.selection})
      if (w != XCB_WINDOW_NONE) xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &structure);
    xcb_flush(c);
  }
  manager_ = m;
  return m;
}

std::optional<QMargins> WindowFrames::known(const QWindow& window) {
  if (!x_) return QMargins();
  follow();
  const auto it = learned_.find(WindowKind::of(window));
  if (it == learned_.end()) return std::nullopt;
  return it->second;
}

QMargins WindowFrames::estimate() {
  if (!x_) return QMargins();
  follow();
  QMargins most;
  for (const auto& [kind, f] : learned_)
    most = QMargins(std::max(most.left(), f.left()), std::max(most.top(), f.top()), std::max(most.right(), f.right()),
                    std::max(most.bottom(), f.bottom()));
  return most;
}

std::optional<QMargins> WindowFrames::beforeShowing(QWindow& window) {
  if (!x_) return QMargins();
  const Manager m = follow();
  const WindowKind kind = WindowKind::of(window);
  if (const auto it = learned_.find(kind); it != learned_.end()) return it->second;
  if (m.named == XCB_WINDOW_NONE || !m.answers) return std::nullopt;
  // A question about this kind is open already: its answer is taken when it comes.
  for (const auto& [standIn, question] : open_)
    if (question.kind == kind) return std::nullopt;
  return ask(window, answering_ != Answering::Late);
}

std::optional<QMargins> WindowFrames::ask(QWindow& window, bool wait) {
  xcb_connection_t* c = x_->c;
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
    if (name[i] != x_->extents)
      asked.emplace_back(name[i], xcb_get_property(c, 0, id, name[i], XCB_ATOM_ANY, 0, 1 << 16));
  const xcb_window_t standIn = xcb_generate_id(c);
  // The answer is a property set on the stand-in: told by its change, where it comes late.
  const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, standIn, x_->root, size->x, size->y, std::max<uint16_t>(size->width, 1),
                    std::max<uint16_t>(size->height, 1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_EVENT_MASK, &propertyChanges);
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
  request.type = x_->request;
  xcb_send_event(c, 0, x_->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  const WindowKind kind = WindowKind::of(window);
  open_[standIn] = Question{kind, ratioOf(window)};
  closeOpen_.start(QuestionOpenMs);
  if (!wait) return std::nullopt;
  // The answer is looked for each millisecond (the X server has the window manager's answer long
  // before the program would hear of it through Qt's events). A window manager that does not
  // answer in time (it is stopped, busy, or answers no such request for a window it does not
  // manage) leaves the frame unknown, and is not waited for again until it answers.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(AnswerWaitMs);
  bool answered = false;
  while (!(answered = takeAnswer(standIn)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++waited_.times;
  waited_.ms += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (!answered) {
    answering_ = Answering::Late;
    return std::nullopt;
  }
  return learned_.at(kind);
}

std::optional<Standing> WindowFrames::standing(const QWindow& window) {
  if (!x_) return std::nullopt;
  const Manager m = follow();
  xcb_connection_t* c = x_->c;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_get_window_attributes_cookie_t askedState = xcb_get_window_attributes(c, id);
  const xcb_get_geometry_cookie_t askedSize = xcb_get_geometry(c, id);
  const xcb_translate_coordinates_cookie_t askedPlace = xcb_translate_coordinates(c, id, x_->root, 0, 0);
  const xcb_get_property_cookie_t askedStates = xcb_get_property(c, 0, id, x_->state, XCB_ATOM_ATOM, 0, 64);
  const x11::Reply<xcb_get_window_attributes_reply_t> state(xcb_get_window_attributes_reply(c, askedState, nullptr));
  const x11::Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, askedSize, nullptr));
  const x11::Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(c, askedPlace, nullptr));
  const std::vector<uint32_t> states = numbers(c, askedStates, XCB_ATOM_ATOM);
  if (!state || !size || !place || state->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  const double ratio = ratioOf(window);
  // The client area lies inside the window's own border (which the window manager may draw: dwm),
  // its place the inside corner.
  const int border = size->border_width;
  const QRect client(place->dst_x, place->dst_y, size->width, size->height);
  const QRect bordered = client.marginsAdded(QMargins(border, border, border, border));
  // The frame the window manager tells, where it tells frames; else the one it drew: the window's
  // ancestor just below the root, which it made around the window and its border (none where
  // nothing reparented it).
  const std::optional<QMargins> told = m.tellsFrames ? toldFrame(c, x_->extents, id, 1.0) : std::nullopt;
  QMargins drawn;
  if (!told) {
    xcb_window_t top = id;
    for (xcb_window_t w = id;;) {
      const x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
      if (!tree) return std::nullopt;
      if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
      top = w = tree->parent;
    }
    if (top != id) {
      const x11::Reply<xcb_get_geometry_reply_t> outer(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
      if (!outer) return std::nullopt;
      const QRect o(outer->x, outer->y, outer->width + 2 * outer->border_width,
                    outer->height + 2 * outer->border_width);
      drawn = QMargins(bordered.left() - o.left(), bordered.top() - o.top(), o.right() - bordered.right(),
                       o.bottom() - bordered.bottom());
    }
  }
  const auto px = [ratio](int pixels) { return logical(pixels, ratio); };
  const auto pxFrame = [&px](const QMargins& f) {
    return QMargins(px(f.left()), px(f.top()), px(f.right()), px(f.bottom()));
  };
  Standing s = Standing::read(QRect(px(client.x()), px(client.y()), px(client.width()), px(client.height())),
                              told ? std::optional<QMargins>(pxFrame(*told)) : std::nullopt, pxFrame(drawn),
                              m.tellsFrames, px(border));
  s.normal = std::none_of(states.begin(), states.end(), [this](uint32_t a) {
    return std::find(x_->notNormal.begin(), x_->notNormal.end(), a) != x_->notNormal.end();
  });
  return s;
}

int WindowFrames::ownBorder(const QWindow& window) {
  if (!x_) return 0;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const x11::Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(x_->c, xcb_get_geometry(x_->c, id), nullptr));
  return size ? logical(size->border_width, ratioOf(window)) : 0;
}

void WindowFrames::learn(const QWindow& window, const QMargins& frame) {
  if (x_) learned_[WindowKind::of(window)] = frame;
}

void WindowFrames::keepClientInPlace(const QWindow& window) {
  if (!x_) return;
  xcb_connection_t* c = x_->c;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // WM_NORMAL_HINTS: flags, then four obsolete numbers, the least and largest sizes, the increments,
  // the aspects, the base size and the gravity.
  constexpr uint32_t GravityGiven = 1u << 9;
  constexpr size_t Gravity = 17;
  std::vector<uint32_t> hints = numbers(
      c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), XCB_ATOM_WM_SIZE_HINTS);
  hints.resize(18, 0);
  if ((hints[0] & GravityGiven) && hints[Gravity] == XCB_GRAVITY_STATIC) return;
  hints[0] |= GravityGiven;
  hints[Gravity] = XCB_GRAVITY_STATIC;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                      hints.data());
  xcb_flush(c);
}

WindowFrames::Hold WindowFrames::hold(const QWindow& window) {
  if (!x_) return {};
  xcb_connection_t* c = x_->c;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_query_tree_cookie_t askedTree = xcb_query_tree(c, id);
  const xcb_get_property_cookie_t askedState = xcb_get_property(c, 0, id, x_->wmState, x_->wmState, 0, 1);
  const xcb_get_window_attributes_cookie_t askedMap = xcb_get_window_attributes(c, id);
  const x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, askedTree, nullptr));
  const std::vector<uint32_t> state = numbers(c, askedState, x_->wmState);
  const x11::Reply<xcb_get_window_attributes_reply_t> map(xcb_get_window_attributes_reply(c, askedMap, nullptr));
  // WM_STATE: Withdrawn 0, Normal 1, Iconic 3.
  constexpr uint32_t Normal = 1, Iconic = 3;
  Hold h;
  h.held = tree && tree->parent != tree->root && tree->parent != XCB_WINDOW_NONE && !state.empty() &&
           (state[0] == Normal || state[0] == Iconic);
  h.mapped = map && map->map_state != XCB_MAP_STATE_UNMAPPED;
  h.viewable = map && map->map_state == XCB_MAP_STATE_VIEWABLE;
  return h;
}

void WindowFrames::mapAgain(const QWindow& window) {
  if (!x_) return;
  xcb_map_window(x_->c, static_cast<xcb_window_t>(window.winId()));
  xcb_flush(x_->c);
}

FrameNews WindowFrames::news(const QByteArray& eventType, const void* message) const {
  if (!x_ || eventType != "xcb_generic_event_t" || !message) return FrameNews::None;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
      return FrameNews::Mapped;
    case XCB_UNMAP_NOTIFY:
      return FrameNews::Unmapped;
    case XCB_CONFIGURE_NOTIFY:
      return FrameNews::Configured;
    case XCB_EXPOSE:
      return FrameNews::Exposed;
    case XCB_REPARENT_NOTIFY:
      return FrameNews::Changed;
    case XCB_PROPERTY_NOTIFY: {
      const xcb_atom_t changed = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
      if (changed == x_->extents || changed == x_->state) return FrameNews::Changed;
      return changed == x_->wmState ? FrameNews::Managed : FrameNews::None;
    }
    default:
      return FrameNews::None;
  }
}

}  // namespace ui::qt
