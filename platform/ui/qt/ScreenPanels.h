// The areas of the screens that windows may take: each screen without the edges that the desktop's
// panels (task bars, docks) keep for themselves.
//
// Qt gives a screen's available geometry from the window manager's work area (_NET_WORKAREA) on
// an X desktop of one screen; on one of several screens it gives each whole screen at the start,
// as the work area is one rectangle for the whole desktop and cannot say which screen a panel is
// on (but each screen cut by that rectangle once the work area changes while the program runs).
// The panels say it themselves: each window that the window manager manages (_NET_CLIENT_LIST) may
// keep strips along the edges of the desktop (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT). A strip
// whose inner edge lies within a screen takes that screen's edge up to it; a strip that passes
// over a screen whole belongs to a panel on a screen beyond, and leaves that screen as it is.
#pragma once

#include <QList>
#include <QRect>

class QScreen;

namespace ui::qt {

// Of each screen, by index, the area that windows may take, in Qt's pixels: its available
// geometry (on an X desktop of several screens, the whole screen), without the panels' strips that
// end within it when the program runs on an X desktop (the screens of the X screen that DISPLAY
// names). Elsewhere (offscreen, other window systems) the available geometries as Qt gives them. On
// X it waits for the X server three times: for the desktop's size and the names of the properties,
// for the list of windows, and for the strips of all those windows at once.
QList<QRect> usableAreas(const QList<QScreen*>& screens);

}  // namespace ui::qt
