// The X client library as the backend uses it on an X desktop: Qt's own connection to the X server,
// the root window of the program's X screen, atoms, and the server's replies. Each call that asks
// the server something waits for its answer (one round trip) unless it says otherwise.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ui::qt::x11 {

// A reply of the X server, freed as the X client library asks.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// Qt's connection to the X server; none where the program does not run on an X desktop.
xcb_connection_t* connection();
// The number of the X screen that DISPLAY names. Asks the server nothing.
int screenNumber();
// The root window of the X screen that DISPLAY names; none when the server has no such screen.
// Asks the server nothing.
xcb_window_t root(xcb_connection_t* c);
// The atom of a name; none when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// Waits until the X server has done all that was asked of it on `c` so far (one round trip).
void sync(xcb_connection_t* c);
// The 32-bit numbers of a window's property asked for by `cookie` (none when it has none of that
// type and format): waits for the answer.
std::vector<uint32_t> numbers(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type);

}  // namespace ui::qt::x11
