// The kind of a top-level window (WindowKind.h).
#include "platform/ui/qt/WindowKind.h"

#include <QWindow>

namespace ui::qt {

// The window is fixed when its minimum and maximum sizes are equal, and modal under any modality
// other than Qt::NonModal.
WindowKind WindowKind::of(const QWindow& window) {
  WindowKind k;
  k.flags = static_cast<int>(window.flags());
  k.fixed = window.minimumSize() == window.maximumSize();
  k.modal = window.modality() != Qt::NonModal;
  return k;
}

// Flags 3, fixed and modal read "flags 3 fixed modal"; a window that is not modal adds nothing.
std::string WindowKind::text() const {
  return "flags " + std::to_string(flags) + (fixed ? " fixed" : " sizable") + (modal ? " modal" : "");
}

}  // namespace ui::qt
