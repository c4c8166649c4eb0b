// The X client library as the backend uses it (Xcb.h).
#include "platform/ui/qt/Xcb.h"

#include <QGuiApplication>

#include <cstring>

namespace ui::qt::x11 {

// Null under any Qt platform other than xcb, and when Qt gives no X11 interface.
xcb_connection_t* connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

int screenNumber() {
  int display = 0, number = 0;
  char* host = nullptr;
  // Null asks for DISPLAY to be parsed; when it cannot be, screen 0 is taken.
  if (!xcb_parse_display(nullptr, &host, &display, &number)) number = 0;
  std::free(host);
  return number;
}

xcb_window_t root(xcb_connection_t* c) {
  const int number = screenNumber();
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps through the setup's screens; a DISPLAY naming screen 2 of one yields none.
  for (int i = 0; i < number && roots.rem; ++i) xcb_screen_next(&roots);
  return roots.rem ? roots.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  // Only-if-exists is 0, so the server creates a name it lacks.
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void sync(xcb_connection_t* c) {
  // The server answers requests in order, so this reply proves earlier ones done.
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::vector<uint32_t> numbers(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes: 16 bytes give four numbers.
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace ui::qt::x11
