/*
 * Converts the fixed-point number from text and from property values, back to text, and down to
 * its floor, and divides two of them. Text is parsed digit by digit into a negative accumulator
 * and then scaled up to four decimals. Property values are range-checked against LargestProperty.
 * Division works in 128 bits so that the scaled product cannot overflow before rounding.
 */
#include "definition/Decimal4.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <limits>

namespace definition {

std::optional<Decimal4> Decimal4::fromText(QStringView text) {
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text[0] == u'-';
  if (negative) ++i;
  // The magnitude is gathered as a negative number, which reaches the type's lowest value too.
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  // decimals counts the digits after the point. digits counts all digits, and both are needed
  // below.
  int64_t value = 0;
  int digits = 0;
  int decimals = -1;  // -1: no decimal point seen
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'.') {
      // A second decimal point makes the text no number.
      if (decimals >= 0) return std::nullopt;
      decimals = 0;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    // The fifth digit after the point makes the text no number.
    if (decimals >= 0 && ++decimals > 4) return std::nullopt;
    const int d = c.unicode() - u'0';
    // With truncating division, value * 10 - d stays at or above the lowest value exactly when
    // value is at least (lowest + d) / 10.
    if (value < (lowest + d) / 10) return std::nullopt;
    value = value * 10 - d;
    ++digits;
  }
  // "", "-", "." and "-." have no digits.
  if (digits == 0) return std::nullopt;
  // Scales to four decimals. For "50.5", the digits give -505 with one decimal, and three
  // multiplications give -505000, which is 50.5 scaled by 10000.
  for (int k = decimals < 0 ? 0 : decimals; k < 4; ++k) {
    if (value < lowest / 10) return std::nullopt;
    value *= 10;
  }
  // The lowest value's magnitude is one beyond the largest positive value, so only a negative text
  // may reach it.
  if (!negative && value == lowest) return std::nullopt;
  return fromScaled(negative ? value : -value);
}

Decimal4 Decimal4::fromVariant(const rt::Variant& v) {
  // Empty gives 0.
  if (v.isEmpty()) return {};
  Decimal4 d;
  if (v.isString()) {
    // Unlike fromText, a text in a property value may have blanks around it.
    const std::optional<Decimal4> read = fromText(v.rawString().trimmed());
    if (!read) rt::raise(rt::err::TypeMismatch);
    d = *read;
  } else {
    if (v.isArray() || v.isObject()) rt::raise(rt::err::TypeMismatch);
    d = fromScaled(v.toCurrency().scaled);
  }
  // LargestProperty × Scale is 10^16, well inside the 64-bit range.
  if (d.scaled_ > LargestProperty * Scale || d.scaled_ < -LargestProperty * Scale) rt::raise(rt::err::Overflow);
  return d;
}

QString Decimal4::toText() const {
  // The magnitude as unsigned, so that the lowest value prints too.
  const bool negative = scaled_ < 0;
  // Subtracting in unsigned arithmetic avoids negating the lowest value, which has no positive
  // counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled_) : static_cast<uint64_t>(scaled_);
  QString out = QString::number(magnitude / Scale);
  uint64_t fraction = magnitude % Scale;
  if (fraction != 0) {
    // Scaled 625 gives "0625", so "0.0625". A fraction of 5000 gives "5000", trimmed to "5".
    QString decimals = QString::number(fraction).rightJustified(4, u'0');
    while (decimals.endsWith(u'0')) decimals.chop(1);
    out += u'.' + decimals;
  }
  return negative ? u'-' + out : out;
}

int64_t Decimal4::floor() const {
  int64_t q = scaled_ / Scale;
  // Division truncates toward zero, so a negative remainder steps down. For -1.5, scaled -15000
  // gives -1 with remainder -5000, so the result is -2.
  if (scaled_ % Scale < 0) --q;
  return q;
}

Decimal4 operator/(Decimal4 a, Decimal4 b) {
  if (b.scaled_ == 0) rt::raise(rt::err::DivisionByZero);
  // (a / b) scaled = a.scaled * Scale / b.scaled, in 128 bits, rounded half away from zero.
  const __int128 num = static_cast<__int128>(a.scaled_) * Decimal4::Scale;
  const __int128 den = b.scaled_;
  __int128 q = num / den;
  const __int128 r = num % den;
  const __int128 twice = (r < 0 ? -r : r) * 2;
  // For 2 / 3, num = 2×10^8 and den = 30000, so q = 6666 and r = 20000. Twice r is 40000, which is
  // at least 30000, so q becomes 6667 and the result is 0.6667. For 1 / 3, twice r is 20000 and
  // the result stays 0.3333.
  if (twice >= (den < 0 ? -den : den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
  // A quotient outside the 64-bit scaled range raises error 6.
  if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) rt::raise(rt::err::Overflow);
  return Decimal4::fromScaled(static_cast<int64_t>(q));
}

}  // namespace definition
