// A window's place, size and lengths in its settings key (WindowPlacement.h).
#include "core/WindowPlacement.h"

#include "core/RegistryHandler.h"
#include "platform/registry/ProgramKey.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Form.h"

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

// The names of the place and size.
const QString MainLeft = QStringLiteral("MainLeft");
const QString MainTop = QStringLiteral("MainTop");
const QString MainWidth = QStringLiteral("MainWidth");
const QString MainHeight = QStringLiteral("MainHeight");

}  // namespace

WindowPlacement::WindowPlacement(QStringView settingsKey) : key_(reg::programKey(settingsKey)) {}

int32_t WindowPlacement::twips(const QString& text) {
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::nearbyint(std::clamp(rt::Val(text), lowest, highest)));
}

QString WindowPlacement::text(int32_t twips) { return QString::number(twips); }

int32_t WindowPlacement::length(const QString& name, const QString& fallback) const {
  return twips(RegistryHandler::GetRegStringDefault(reg::HKEY_CURRENT_USER, key_, name, fallback));
}

void WindowPlacement::setLength(const QString& name, int32_t twips) const {
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key_, name, text(twips));
}

void WindowPlacement::restore(ui::Form& form, const Defaults& defaults) const {
  int32_t left = length(MainLeft, defaults.left);
  int32_t top = length(MainTop, defaults.top);
  const int32_t width = length(MainWidth, defaults.width);
  const int32_t height = length(MainHeight, defaults.height);
  if (form.WindowState() != ui::vbNormal) return;
  // A place where no part of the window would be on a screen (one that is gone since, or a number
  // no window had) is no place to open at: the window opens at the default place.
  if (!ui::Screen::onScreen(left, top, width >= 0 ? width : form.Width(), height >= 0 ? height : form.Height())) {
    left = twips(defaults.left);
    top = twips(defaults.top);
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
