// What the test program asks of the X server about its windows, each as it is asked: the size hints
// (WM_NORMAL_HINTS) it writes, and the places and sizes it asks for (configure requests). The X
// library's xcb_change_property and xcb_configure_window are taken over in the test program (which
// exports them, so that Qt's X plugin and the ICCCM library call them), note a write of the hints or
// a request of a place or size, and pass every request on unchanged. A window manager reads the hints
// when it is told they changed, which may be after a later write: what it may have seen is every
// write, and only this log holds them all; a window manager that does not carry a request out leaves
// no trace of it on the window. Costs a lock and a copy of 18 words per write of the hints, of a few
// numbers per request of a place or size; nothing for other requests.
#pragma once

#include <xcb/xcb.h>

#include <QRect>
#include <QSize>
#include <cstddef>
#include <vector>

namespace desktoptest {

struct SizeHintsWritten {
  xcb_window_t window = 0;
  bool hasMin = false, hasMax = false;
  QSize min, max;

  // The window manager may let the user resize the window by these hints.
  bool resizable() const { return !hasMin || !hasMax || min != max; }
};

// How many writes have been noted so far.
size_t sizeHintsNoted();
// The writes for `window` noted since the `from`th.
std::vector<SizeHintsWritten> sizeHintsWrittenSince(size_t from, xcb_window_t window);

// A place or size asked for a window: the fields given (x, y, width, height), the others -1.
struct ConfigureAsked {
  xcb_window_t window = 0;
  int x = -1, y = -1, width = -1, height = -1;
};

// How many requests of a place or size have been noted so far.
size_t configuresNoted();
// The requests of a place or size for `window` noted since the `from`th.
std::vector<ConfigureAsked> configuresAskedSince(size_t from, xcb_window_t window);

}  // namespace desktoptest
