// The definition dialog's decimal number: a signed fixed-point number with four decimal places,
// held as a 64-bit integer scaled by 10000. It is exact for every whole number the dialog uses (up
// to 4294967295), and a quotient such as 100 / 8 keeps its fraction (12.5).
//
// Texts are read and written in one form, whatever the user's locale, because range texts go
// into item IDs: an optional "-", digits, and optionally "." with up to four decimals; no blanks,
// no thousands separators. Anything else (an empty text, a letter, a fifth decimal, a value
// outside the 64-bit range) is no number. Every operation is O(1); the text ones are linear in
// the text's length.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace rt {
class Variant;
}

namespace definition {

class Decimal4 {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Decimal4() = default;
  // A whole number (it must fit the scaled range; the dialog's numbers are far inside it).
  static constexpr Decimal4 whole(int64_t v) { return fromScaled(v * Scale); }
  static constexpr Decimal4 fromScaled(int64_t scaled) {
    Decimal4 d;
    d.scaled_ = scaled;
    return d;
  }
  // The text as a number, or nothing when it is no number in the form above.
  static std::optional<Decimal4> fromText(QStringView text);
  // A property value as the dialog reads it: Empty gives 0; a number converts (rounded to four
  // decimals); a text must be a number in the form above. Anything else raises run-time error 13
  // (type mismatch), a value beyond LargestProperty either way error 6 (overflow).
  static Decimal4 fromVariant(const rt::Variant& v);
  // The largest magnitude of a property value. The server's limits come in as property values;
  // limits up to this size can be added, subtracted and multiplied by 8 as the dialog does without
  // leaving the scaled range.
  static constexpr int64_t LargestProperty = 1000000000000;

  // The plain form: "40", "-3", "50.5", "0.0625".
  QString toText() const;
  int64_t scaled() const { return scaled_; }
  bool isWhole() const { return scaled_ % Scale == 0; }
  // The largest whole number not above the value.
  int64_t floor() const;

  friend constexpr Decimal4 operator+(Decimal4 a, Decimal4 b) { return fromScaled(a.scaled_ + b.scaled_); }
  friend constexpr Decimal4 operator-(Decimal4 a, Decimal4 b) { return fromScaled(a.scaled_ - b.scaled_); }
  // The quotient rounded to four decimals, half away from zero; raises error 11 for a zero divisor.
  friend Decimal4 operator/(Decimal4 a, Decimal4 b);
  friend constexpr auto operator<=>(Decimal4 a, Decimal4 b) = default;
  friend constexpr bool operator==(Decimal4 a, Decimal4 b) = default;

 private:
  int64_t scaled_ = 0;
};

}  // namespace definition
