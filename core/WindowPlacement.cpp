// A window's place, size and lengths in its settings key (WindowPlacement.h).
#include "core/WindowPlacement.h"

#include "core/RegistryHandler.h"
#include "platform/registry/ProgramKey.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Form.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Sets one value of the window; a value the window refuses is skipped.
void place(const std::function<void()>& set) {
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] { set(); });
  });
}

// Whether two places in twips open a window at the same pixel (to the nearest, as the window
// places it): a window stores its place from the pixel it is at, so a place in twips that lies
// between two pixels comes back as the nearer one (the default 1,000 twips as 1,005 at 15 a pixel).
bool samePixel(int64_t a, int64_t b, int twipsPerPixel) {
  const auto pixel = [&](int64_t twips) { return std::llround(static_cast<double>(twips) / twipsPerPixel); };
  return pixel(a) == pixel(b);
}

// The names of the place and size.
const QString MainLeft = QStringLiteral("MainLeft");
const QString MainTop = QStringLiteral("MainTop");
const QString MainWidth = QStringLiteral("MainWidth");
const QString MainHeight = QStringLiteral("MainHeight");

}  // namespace

WindowPlacement::WindowPlacement(QStringView settingsKey) : key_(reg::programKey(settingsKey)) {}

std::optional<int32_t> WindowPlacement::twips(const QString& text) {
  // The number as the leading-number reading takes it, without its overflow: a text whose number
  // lies past a double's range is past a length's range too.
  double number = 0;
  try {
    number = rt::Val(text);
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
  const double whole = std::nearbyint(number);
  if (!(whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(whole);
}

QString WindowPlacement::text(int32_t twips) { return QString::number(twips); }

QString WindowPlacement::storedText(const QString& name, const QString& fallback) const {
  return RegistryHandler::GetRegStringDefault(reg::HKEY_CURRENT_USER, key_, name, fallback);
}

int32_t WindowPlacement::length(const QString& name, const QString& fallback, int32_t lowest, int32_t highest) const {
  const std::optional<int32_t> stored = twips(storedText(name, fallback));
  if (stored && *stored >= lowest && *stored <= highest) return *stored;
  return twips(fallback).value_or(0);
}

int32_t WindowPlacement::length(const QString& name, const QString& fallback) const {
  return length(name, fallback, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

int32_t WindowPlacement::splitterPosition(const QString& name, const QString& fallback, const ui::Form& form) const {
  return length(name, fallback, 0, std::max(0, form.Width()));
}

int32_t WindowPlacement::columnWidth(const QString& name, const QString& fallback) const {
  return columnWidthFromText(storedText(name, fallback), fallback, std::numeric_limits<int32_t>::max());
}

int32_t WindowPlacement::columnWidthFromText(const QString& text, const QString& fallback, int32_t most) {
  const std::optional<int32_t> width = twips(text);
  if (width && *width >= 0 && *width <= std::min(most, ui::Screen::largestWindowWidth())) return *width;
  return twips(fallback).value_or(0);
}

void WindowPlacement::setLength(const QString& name, int32_t twips) const {
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key_, name, text(twips));
}

void WindowPlacement::restore(ui::Form& form, const Defaults& defaults) const {
  constexpr int32_t most = std::numeric_limits<int32_t>::max();
  // The screens and panels as they are now: they may have changed since the program started.
  ui::Screen::measure();
  const std::optional<int32_t> storedLeft = twips(storedText(MainLeft, defaults.left));
  const std::optional<int32_t> storedTop = twips(storedText(MainTop, defaults.top));
  const int32_t storedWidth = length(MainWidth, defaults.width, 0, most);
  const int32_t storedHeight = length(MainHeight, defaults.height, 0, most);
  int32_t width = std::min(storedWidth, ui::Screen::largestWindowWidth());
  int32_t height = std::min(storedHeight, ui::Screen::largestWindowHeight());
  if (form.WindowState() != ui::vbNormal) return;
  // A place where no part of the window would be on a screen (one that is gone since, or a number
  // no window had) is no place to open at: the window opens at the default place.
  const int32_t defaultLeft = twips(defaults.left).value_or(0);
  const int32_t defaultTop = twips(defaults.top).value_or(0);
  int32_t left = defaultLeft;
  int32_t top = defaultTop;
  if (storedLeft && storedTop && ui::Screen::onScreen(*storedLeft, *storedTop, width, height)) {
    left = *storedLeft;
    top = *storedTop;
  }
  // A window that would reach past what the screens leave to windows gets no more than its
  // screen's usable area; one made smaller than stored, or one at the default place (stored there
  // or not, or stored back from the pixel where the default opened), is moved into that area,
  // title bar and all. Any other keeps its stored place.
  if (!ui::Screen::withinUsableAreas(left, top, width, height)) {
    const QRect area = ui::Screen::usableArea(left, top, width, height);
    width = std::min(width, area.width());
    height = std::min(height, area.height());
    const bool atDefault = samePixel(left, defaultLeft, ui::Screen::TwipsPerPixelX()) &&
                           samePixel(top, defaultTop, ui::Screen::TwipsPerPixelY());
    if (width < storedWidth || height < storedHeight || atDefault) {
      left = static_cast<int32_t>(std::clamp<int64_t>(left, area.x(), int64_t{area.x()} + area.width() - width));
      top = static_cast<int32_t>(std::clamp<int64_t>(top, area.y(), int64_t{area.y()} + area.height() - height));
    }
  }
  place([&] { form.setLeft(left); });
  place([&] { form.setTop(top); });
  place([&] { form.setWidth(width); });
  place([&] { form.setHeight(height); });
}

void WindowPlacement::store(const ui::Form& form) const {
  setLength(MainLeft, form.Left());
  setLength(MainTop, form.Top());
  setLength(MainWidth, form.Width());
  setLength(MainHeight, form.Height());
}
