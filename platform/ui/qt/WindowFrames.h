// The frame that the window manager draws around a top-level window, known before the window shows.
//
// On an X desktop a window manager that follows the desktop conventions names itself on the root
// window (_NET_SUPPORTING_WM_CHECK, naming a window that names itself too). Asked by
// _NET_REQUEST_FRAME_EXTENTS about a window that is not shown yet, it tells in the window's
// _NET_FRAME_EXTENTS the frame it would draw around it as the window is now (its type, its
// decorations), and it keeps that property up to date once the window shows. Where no window
// manager names itself, nothing frames a window. Elsewhere (offscreen, other window systems) the
// program's windows have no frame either.
//
// Frames are in Qt's pixels: left, top, right and bottom, around the client area.
#pragma once

#include <QByteArray>
#include <QMargins>

#include <optional>

class QWindow;

namespace ui::qt {

// The frame that will be drawn around `window`, a top-level window created and not shown, as it is
// now: none where no window manager runs; nothing when the window manager does not tell it (it
// answers no such request, or has not answered within two seconds, and is then not asked again
// while it runs). The window manager is asked about a stand-in with the window's size and
// properties, made and destroyed for the question, so that the window itself is left as it is.
// Costs a few round trips to the X server and the wait for the window manager's answer (a few
// milliseconds).
std::optional<QMargins> frameBeforeShowing(QWindow& window);

// The frame the window manager tells for `window` now; nothing while it tells none. One round trip.
std::optional<QMargins> frameNow(QWindow& window);

// Whether a native event of a window (QWidget::nativeEvent) says that the window manager has told
// or changed the window's frame (frameNow then has it). Asks the X server nothing once the names of
// the properties are known (the first frame asked for learns them).
bool tellsFrame(const QByteArray& eventType, const void* message);

}  // namespace ui::qt
