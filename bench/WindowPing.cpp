// The input round trip of a program's window on an X display, as a window manager measures it:
// sends the window the ping message of the window-manager protocol and waits for the program's
// interface thread to answer it. Also finds the program's windows, gives one the input focus and
// types keys into it (for the end-to-end measurement, which has no window manager).
//
//   bench_window_ping find PID TIMEOUT_S [TITLE]  prints the id of PID's largest shown top-level
//                                                 window whose title begins with TITLE (=TITLE:
//                                                 whose title is TITLE), waiting up to TIMEOUT_S
//   bench_window_ping gone WINDOW TIMEOUT_S       waits up to TIMEOUT_S until the window is hidden
//   bench_window_ping keys WINDOW KEY...          focuses the window and sends the keys to it
//   bench_window_ping ping WINDOW COUNT GAP_MS    prints one round trip per line, in milliseconds
//
// A KEY is a key symbol, as a number (0xff52) or a name (Up, Return, Tab, a, F10, ...), with any
// of the modifiers ctrl+, shift+ and alt+ before it: ctrl+a, shift+Tab, alt+i.
//
// Exit status 1 when no window was found (find) or it stayed shown (gone), 2 on a display error
// or an unknown key.
#include <poll.h>
#include <xcb/xcb.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// The first 32-bit value of a window property, or -1.
long long cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  long long v = -1;
  if (r && xcb_get_property_value_length(r) >= 4) v = *static_cast<uint32_t*>(xcb_get_property_value(r));
  std::free(r);
  return v;
}

std::string title(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
  std::string t;
  if (r) t.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  std::free(r);
  return t;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(r);
  return v;
}

// The largest viewable top-level window of the process whose title begins with `prefix` (or, for
// "=title", is that title).
xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root, long long pid, const std::string& prefix) {
  const bool exact = !prefix.empty() && prefix[0] == '=';
  const std::string wanted = exact ? prefix.substr(1) : prefix;
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  xcb_window_t best = XCB_WINDOW_NONE;
  int bestArea = -1;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    const xcb_window_t w = children[i];
    if (cardinal(c, w, pidAtom) != pid || !viewable(c, w)) continue;
    const std::string t = title(c, w);
    if (exact ? t != wanted : t.rfind(wanted, 0) != 0) continue;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const int area = g ? g->width * g->height : 0;
    std::free(g);
    if (area > bestArea) {
      best = w;
      bestArea = area;
    }
  }
  std::free(tree);
  return best;
}

// The key code of a key symbol in the display's keyboard map, or 0.
xcb_keycode_t keycodeOf(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr);
  xcb_keycode_t code = 0;
  if (r) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    for (int k = 0; k < count && !code; ++k)
      for (int j = 0; j < r->keysyms_per_keycode; ++j)
        if (syms[k * r->keysyms_per_keycode + j] == keysym) code = static_cast<xcb_keycode_t>(first + k);
  }
  std::free(r);
  return code;
}

// Key symbols by name, for the keys the measurement types; letters and digits stand for themselves.
struct NamedKey {
  const char* name;
  uint32_t keysym;
};
constexpr NamedKey NamedKeys[] = {
    {"BackSpace", 0xff08}, {"Tab", 0xff09},   {"Return", 0xff0d}, {"Escape", 0xff1b},
    {"Home", 0xff50},      {"Left", 0xff51},  {"Up", 0xff52},     {"Right", 0xff53},
    {"Down", 0xff54},      {"Prior", 0xff55}, {"Next", 0xff56},   {"End", 0xff57},
    {"Menu", 0xff67},      {"F10", 0xffc7},   {"space", 0x20},    {"Delete", 0xffff},
};

struct Key {
  uint32_t keysym = 0;
  uint16_t state = 0;  // the modifier mask the key is sent with
};

// Parses [ctrl+][shift+][alt+]KEYSYM; false for an unknown name.
bool parseKey(std::string text, Key& key) {
  const struct {
    const char* prefix;
    uint16_t mask;
  } modifiers[] = {{"ctrl+", XCB_MOD_MASK_CONTROL}, {"shift+", XCB_MOD_MASK_SHIFT}, {"alt+", XCB_MOD_MASK_1}};
  for (bool more = true; more;) {
    more = false;
    for (const auto& m : modifiers) {
      if (text.size() > std::strlen(m.prefix) && text.rfind(m.prefix, 0) == 0) {
        key.state |= m.mask;
        text.erase(0, std::strlen(m.prefix));
        more = true;
      }
    }
  }
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
    key.keysym = static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(text[0])));
    return true;
  }
  for (const NamedKey& k : NamedKeys) {
    if (text == k.name) {
      key.keysym = k.keysym;
      return true;
    }
  }
  char* end = nullptr;
  key.keysym = static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 0));
  return key.keysym != 0 && end && *end == 0;
}

void sendKey(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_keycode_t code, uint16_t state) {
  for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
    xcb_key_press_event_t e{};
    e.response_type = type;
    e.detail = code;
    e.root = root;
    e.event = w;
    e.child = XCB_WINDOW_NONE;
    e.same_screen = 1;
    e.state = state;
    e.time = XCB_CURRENT_TIME;
    xcb_send_event(c, 1, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&e));
  }
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s find PID TIMEOUT_S [TITLE] | gone WINDOW TIMEOUT_S | keys WINDOW KEY... | "
                 "ping WINDOW COUNT GAP_MS\n",
                 argv[0]);
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 2;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const std::string mode = argv[1];

  if (mode == "find") {
    const long long pid = std::atoll(argv[2]);
    const double timeout = argc > 3 ? std::atof(argv[3]) : 30;
    const std::string prefix = argc > 4 ? argv[4] : "";
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
      if (xcb_window_t w = findWindow(c, root, pid, prefix)) {
        std::printf("%u\n", w);
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 1;
  }

  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
  if (mode == "gone") {
    const double timeout = argc > 3 ? std::atof(argv[3]) : 30;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
      if (!viewable(c, window)) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 1;
  }

  if (mode == "keys") {
    std::vector<Key> keys;
    for (int i = 3; i < argc; ++i) {
      Key k;
      if (!parseKey(argv[i], k)) {
        std::fprintf(stderr, "%s: unknown key %s\n", argv[0], argv[i]);
        return 2;
      }
      keys.push_back(k);
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const Key& k : keys) {
      const xcb_keycode_t code = keycodeOf(c, k.keysym);
      if (!code) {
        std::fprintf(stderr, "%s: key symbol 0x%x is not on the keyboard\n", argv[0], k.keysym);
        return 2;
      }
      sendKey(c, root, window, code, k.state);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return 0;
  }

  if (mode == "ping" && argc >= 5) {
    const int count = std::atoi(argv[3]);
    const int gapMs = std::atoi(argv[4]);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window, to the clients that listen for its own changes or for
    // its children's (toolkits differ in which of the two they name).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    for (int n = 1; n <= count; ++n) {
      xcb_client_message_event_t m{};
      m.response_type = XCB_CLIENT_MESSAGE;
      m.format = 32;
      m.window = window;
      m.type = protocols;
      m.data.data32[0] = ping;
      m.data.data32[1] = static_cast<uint32_t>(n);
      m.data.data32[2] = window;
      const auto start = std::chrono::steady_clock::now();
      xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
      xcb_flush(c);
      // An answer that takes more than five seconds counts as five seconds.
      const auto deadline = start + std::chrono::seconds(5);
      bool answered = false;
      while (!answered && std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
          if (xcb_connection_has_error(c)) return 2;
          pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
          poll(&fd, 1, 10);
          continue;
        }
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
          const auto* r = reinterpret_cast<xcb_client_message_event_t*>(e);
          answered = r->data.data32[0] == ping && r->data.data32[1] == static_cast<uint32_t>(n);
        }
        std::free(e);
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.3f\n", ms);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    return 0;
  }
  return 2;
}
