// WindowPlacement: where a window was, kept per user in the window's own key of the program's
// registry settings (the settings key, such as "NavigatorSettings"): its left and top edges, its
// width and its height as "MainLeft", "MainTop", "MainWidth" and "MainHeight", and further lengths
// of the window (splitter positions, column widths) under names of its own.
//
// Every value is a text holding a number of twips, written as the number's decimal text and read
// back as the number at the start of the text (0 when it has none), to the nearest whole twip
// (halves to the even neighbour) and within the range of a 32-bit length. Reading a value that is
// missing or empty writes its default to it.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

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

  // The stored length `name`, or its default `fallback` (written to the value when it is missing).
  int32_t length(const QString& name, const QString& fallback) const;
  void setLength(const QString& name, int32_t twips) const;

  // Places the window from its stored place and size: the four values are read, then the left,
  // top, width and height placed, in this order. A place where no part of the window would lie on
  // a screen is taken as the default's place (the stored values stay until the window stores its
  // own). A window that is minimized or maximized cannot be placed: the values are read, and the
  // window keeps its place and size for its next normal state. A value that the window refuses (a
  // negative size) is left as it is, and the others are still placed.
  void restore(ui::Form& form, const Defaults& defaults) const;
  // Stores the window's place and size, in this order. The window decides whether it stores them
  // in every state or only in its normal state.
  void store(const ui::Form& form) const;

  // A stored text as a length, and a length as the text stored.
  static int32_t twips(const QString& text);
  static QString text(int32_t twips);

 private:
  QString key_;
};
