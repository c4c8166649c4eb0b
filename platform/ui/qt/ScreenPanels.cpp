// The screens' usable areas without the desktop's panels (ScreenPanels.h).
#include "platform/ui/qt/ScreenPanels.h"

#include "platform/ui/qt/Xcb.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ui::qt {

namespace {

using x11::numbers;

// A strip that a panel keeps along an edge of the desktop, in the X server's pixels: as deep as
// `depth` from that edge, and from `first` to `last` (both included) along it.
struct Strip {
  enum Edge { Left, Right, Top, Bottom } edge;
  int64_t depth, first, last;
};

// The desktop of a root window: its size now, and the strips that its panels keep.
struct Desktop {
  int64_t width = 0, height = 0;
  std::vector<Strip> strips;
};

Desktop desktop(xcb_connection_t* c, xcb_window_t root) {
  const xcb_get_geometry_cookie_t askedSize = xcb_get_geometry(c, root);
  const char* const names[] = {"_NET_CLIENT_LIST", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"};
  xcb_intern_atom_cookie_t askedAtoms[3];
  for (int i = 0; i < 3; ++i)
    askedAtoms[i] = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
  Desktop d;
  if (const x11::Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, askedSize, nullptr)); size) {
    d.width = size->width;
    d.height = size->height;
  }
  xcb_atom_t atoms[3] = {};
  for (int i = 0; i < 3; ++i) {
    const x11::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, askedAtoms[i], nullptr));
    atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  const auto [clientList, strutPartial, strut] = atoms;
  if (d.width <= 0 || d.height <= 0 || clientList == XCB_ATOM_NONE) return d;
  // Every window the window manager manages (a list far longer than any desktop has).
  const std::vector<uint32_t> windows =
      numbers(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1 << 20), XCB_ATOM_WINDOW);
  struct Asked {
    xcb_get_property_cookie_t partial, whole;
  };
  std::vector<Asked> asked;
  for (const uint32_t window : windows)
    asked.push_back({xcb_get_property(c, 0, window, strutPartial, XCB_ATOM_CARDINAL, 0, 12),
                     xcb_get_property(c, 0, window, strut, XCB_ATOM_CARDINAL, 0, 4)});
  for (const Asked& a : asked) {
    std::vector<uint32_t> s = numbers(c, a.partial, XCB_ATOM_CARDINAL);
    const std::vector<uint32_t> whole = numbers(c, a.whole, XCB_ATOM_CARDINAL);
    // The older property keeps each edge along its whole length.
    if (s.size() < 12 && whole.size() >= 4) {
      s = {whole[0], whole[1], whole[2], whole[3], 0, 0, 0, 0, 0, 0, 0, 0};
      s[5] = s[7] = static_cast<uint32_t>(d.height - 1);
      s[9] = s[11] = static_cast<uint32_t>(d.width - 1);
    }
    if (s.size() < 12) continue;
    for (const Strip::Edge edge : {Strip::Left, Strip::Right, Strip::Top, Strip::Bottom}) {
      const Strip strip{edge, s[edge], s[4 + 2 * edge], s[5 + 2 * edge]};
      if (strip.depth > 0 && strip.first <= strip.last) d.strips.push_back(strip);
    }
  }
  return d;
}

// The screen without the strips whose inner edges lie within it, in Qt's pixels. Qt keeps a
// screen's top left corner in the X server's pixels and divides the rest by the screen's device
// pixel ratio.
QRect withoutStrips(const QScreen& screen, const Desktop& desktop) {
  const QRect geometry = screen.geometry();
  const double ratio = screen.devicePixelRatio();
  const int64_t x0 = geometry.x(), y0 = geometry.y();
  const int64_t x1 = x0 + std::llround(geometry.width() * ratio), y1 = y0 + std::llround(geometry.height() * ratio);
  int64_t left = x0, top = y0, right = x1, bottom = y1;
  const int64_t width = desktop.width, height = desktop.height;
  for (const Strip& s : desktop.strips) {
    const bool alongX = s.edge == Strip::Top || s.edge == Strip::Bottom;
    if (alongX ? (s.last < x0 || s.first >= x1) : (s.last < y0 || s.first >= y1)) continue;
    switch (s.edge) {
      case Strip::Left:
        if (s.depth > x0 && s.depth < x1) left = std::max(left, s.depth);
        break;
      case Strip::Right:
        if (width - s.depth > x0 && width - s.depth < x1) right = std::min(right, width - s.depth);
        break;
      case Strip::Top:
        if (s.depth > y0 && s.depth < y1) top = std::max(top, s.depth);
        break;
      case Strip::Bottom:
        if (height - s.depth > y0 && height - s.depth < y1) bottom = std::min(bottom, height - s.depth);
        break;
    }
  }
  const auto logical = [&](int64_t pixels, int64_t origin) {
    return static_cast<int>(origin + std::llround(static_cast<double>(pixels - origin) / ratio));
  };
  const QPoint topLeft(logical(left, x0), logical(top, y0));
  return QRect(topLeft, QPoint(logical(right, x0), logical(bottom, y0)) - QPoint(1, 1));
}

}  // namespace

QList<QRect> usableAreas(const QList<QScreen*>& screens) {
  QList<QRect> areas;
  for (const QScreen* screen : screens) areas.append(screen->availableGeometry());
  xcb_connection_t* c = x11::connection();
  if (!c) return areas;
  const xcb_window_t root = x11::root(c);
  if (root == XCB_WINDOW_NONE) return areas;
  const Desktop panels = desktop(c, root);
  // The screens of the X screen that DISPLAY names. Of several, each starts from all of itself: Qt gives each whole
  // screen at the start, but once the work area changes while the program runs (a panel comes or
  // goes), each screen cut by the work area of the whole desktop.
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QList<QScreen*> onRoot = primary ? primary->virtualSiblings() : QList<QScreen*>();
  for (qsizetype i = 0; i < screens.size(); ++i) {
    if (!onRoot.contains(screens[i])) continue;
    const QRect without = withoutStrips(*screens[i], panels);
    areas[i] = onRoot.size() > 1 ? without : areas[i] & without;
  }
  return areas;
}

}  // namespace ui::qt
