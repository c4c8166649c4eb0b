// The numbers the dialogs read from their text fields, converted as the platform converts a text
// (regional settings, rounding to the type); nothing when the text is no number of that type or
// lies outside its range. The dialogs answer such input with a message of their own instead of
// letting the conversion's error reach the error window.
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace dialogs {

inline std::optional<int32_t> longOf(const QString& text) {
  try {
    return rt::Variant(text).toLong();
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

inline std::optional<float> singleOf(const QString& text) {
  try {
    return rt::Variant(text).toSingle();
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

inline std::optional<double> doubleOf(const QString& text) {
  try {
    return rt::Variant(text).toDouble();
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace dialogs
