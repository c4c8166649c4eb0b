// A screen of the test's own while it lives: one screen of `width` x `height` pixels (at 15 twips
// each), of which windows may take `usable` (the whole screen when not given); the one screen
// before comes back however the test ends.
#pragma once

#include "platform/ui/App.h"

#include <QRect>

namespace testsupport {

class ScreenAside {
 public:
  ScreenAside(int width, int height, const QRect& usable = QRect())
      : width_(ui::Screen::Width() / ui::Screen::TwipsPerPixelX()),
        height_(ui::Screen::Height() / ui::Screen::TwipsPerPixelY()),
        tpp_(ui::Screen::TwipsPerPixelX()) {
    ui::Screen::setSize(width, height, 15);
    const QRect screen(0, 0, width, height);
    ui::Screen::setScreens({screen}, {usable.isNull() ? screen : usable});
  }
  ~ScreenAside() { ui::Screen::setSize(width_, height_, tpp_); }
  ScreenAside(const ScreenAside&) = delete;
  ScreenAside& operator=(const ScreenAside&) = delete;

 private:
  int width_, height_, tpp_;
};

}  // namespace testsupport
