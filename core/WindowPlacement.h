// WindowPlacement: where a window was, kept per user in the window's own key of the program's
// registry settings (the settings key, such as "NavigatorSettings"): its left and top edges, its
// width and its height as "MainLeft", "MainTop", "MainWidth" and "MainHeight", and further lengths
// of the window (splitter positions, column widths) under names of its own.
//
// Every value is a text holding a number of twips, written as the number's decimal text and read
// back as the number at the start of the text (0 when it has none), to the nearest whole twip
// (halves to the even neighbour). Reading a value that is missing or empty writes its default to it.
//
// A window uses a stored value only when it is a length that the window can use: a number within
// the range of a 32-bit length (not one past it, such as "1e400") and within the range the value
// has in the window (a size not negative, a splitter within the window, a column width from none
// to the widest window). Any other value gives the window its default for it; the value stays
// stored until the window stores its own.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace ui {
class Form;
}

class WindowPlacement {
 public:
  // The texts a window's place and size start from when nothing is stored.
  struct Defaults {
    QString left, top, width, height;
  };

  explicit WindowPlacement(QStringView settingsKey);

  // The names of the lengths that windows of every kind keep: the positions of a window's first
  // and second splitter.
  static inline const QString SliderPosition = QStringLiteral("SliderPosition");
  static inline const QString SliderPosition2 = QStringLiteral("SliderPosition2");

  // The stored length `name` from `lowest` to `highest`, else its default `fallback` (written to
  // the value when it is missing).
  int32_t length(const QString& name, const QString& fallback, int32_t lowest, int32_t highest) const;
  // Any stored length `name` (within the range of a 32-bit length), else its default.
  int32_t length(const QString& name, const QString& fallback) const;
  // The stored position of one of the window's splitters: from its left edge to its right edge.
  int32_t splitterPosition(const QString& name, const QString& fallback, const ui::Form& form) const;
  // The stored width of a list column: from none to the widest window the screens can show.
  int32_t columnWidth(const QString& name, const QString& fallback) const;
  // A stored text as a list column's width, as columnWidth takes it and at most `most`.
  static int32_t columnWidthFromText(const QString& text, const QString& fallback, int32_t most);
  void setLength(const QString& name, int32_t twips) const;

  // Places the window from its stored place and size: the four values are read, then the left, top,
  // width and height placed, in this order, by the screens and their panels as they are when it is
  // placed (ui::Screen::measure). A negative size is taken as the default's; a size larger than the
  // screens can show is made as large as they can (ui::Screen). A place where no part of the
  // window, at that size, would lie on a screen is taken as the default's place. A window that
  // would then reach past the areas the screens leave to windows (without their panels) is made no
  // larger than the usable area of its screen; when it is then smaller than stored, or at the
  // default's place (stored there or not; a place at the pixel where the default's opens counts as
  // it, as the window stores its place in whole pixels), it is moved into that area, so that all of
  // it shows, its title bar too (its place and size are its outer edges). A window that lies within
  // that area already, or any other one at its stored place and at its stored size, keeps them. A
  // window that is minimized or maximized cannot be placed: the values are read, and the window
  // keeps its place and size for its next normal state. A value that the window refuses is left as
  // it is, and the others are still placed.
  void restore(ui::Form& form, const Defaults& defaults) const;
  // Stores the window's place and size, in this order. The window decides whether it stores them
  // in every state or only in its normal state.
  void store(const ui::Form& form) const;

  // A stored text as a length (nothing when its number lies beyond the range of a 32-bit length),
  // and a length as the text stored.
  static std::optional<int32_t> twips(const QString& text);
  static QString text(int32_t twips);

 private:
  // The stored text `name`; its default `fallback` is written to it when it is missing.
  QString storedText(const QString& name, const QString& fallback) const;

  QString key_;
};
