// The size hints (WM_NORMAL_HINTS) the test program writes for its windows, each as it is written:
// the X library's xcb_change_property is taken over in the test program (which exports it, so that
// Qt's X plugin and the ICCCM library call it), notes a write of the hints and passes every request
// on unchanged. A window manager reads the hints when it is told they changed, which may be after a
// later write: what it may have seen is every write, and only this log holds them all. Costs a lock
// and a copy of 18 words per write of the hints; nothing for other requests.
#pragma once

#include <xcb/xcb.h>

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

}  // namespace desktoptest
