// The kind of a top-level window, as far as it decides the frame a window manager draws around it:
// its type and decorations (Qt's window flags, which Qt tells the window manager as the window's
// type and Motif hints; a dialog's type also makes it transient for another window), whether its
// size is fixed, and whether it is modal. Read from the window as it will show; costs nothing.
#pragma once

#include <string>
#include <tuple>

class QWindow;

namespace ui::qt {

struct WindowKind {
  int flags = 0;
  bool fixed = false, modal = false;

  static WindowKind of(const QWindow& window);
  // The kind in words, for messages.
  std::string text() const;

  auto key() const { return std::tie(flags, fixed, modal); }
  bool operator<(const WindowKind& other) const { return key() < other.key(); }
  bool operator==(const WindowKind& other) const { return key() == other.key(); }
};

}  // namespace ui::qt
