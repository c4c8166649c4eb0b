// The conversions of Variant and VariantChangeType, and the run-time's helpers around them.
#include "platform/runtime/Conversions.h"

#include "platform/runtime/RuntimeError.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rt {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// Neither helper returns. Every failed conversion in this file leaves through one of these two
// raises. implicitConvert catches them, maps the overflow code to err::Overflow and maps any other
// code to err::TypeMismatch.
[[noreturn]] void overflow() { raise(err::DISP_E_OVERFLOW); }
[[noreturn]] void mismatch() { raise(err::DISP_E_TYPEMISMATCH); }

// Days between 1970-01-01 and the date's zero day, 1899-12-30.
constexpr int64_t kDateEpochToUnix = 25569;
// The largest 96-bit mantissa a Decimal can hold. decimalFromParsed lowers the scale until the
// rounded mantissa is no larger than this.
constexpr u128 kMax96 = (u128{1} << 96) - 1;

// --- Regional settings -------------------------------------------------------------------------

RegionalSettings& settingsStore() {
  // A function-local static, built from the system locale on first use. setCurrent assigns over
  // this same object, so references returned earlier by current() see the new values.
  static RegionalSettings settings = RegionalSettings::system();
  return settings;
}

// Turns a Qt date/time format into a picture of the system's formatting (see formatDate).
QString pictureFromQt(const QString& qt) {
  // The first pass only decides whether any "A"/"a" appears outside quoted text. If one does, Qt's
  // "h" stays the 12-hour "h"; otherwise it becomes the 24-hour "H".
  bool twelveHour = false;
  for (qsizetype i = 0; i < qt.size(); ++i) {
    if (qt[i] == u'\'') {
      // Steps onto the character after the opening quote and skips to the closing one. The loop's
      // own increment then moves past the closing quote.
      ++i;
      while (i < qt.size() && qt[i] != u'\'') ++i;
    } else if (qt[i] == u'A' || qt[i] == u'a') {
      twelveHour = true;
    }
  }
  QString out;
  // The second pass works on runs of one repeated character, so "hh" or "yyyy" is handled as a
  // single field.
  for (qsizetype i = 0; i < qt.size();) {
    QChar c = qt[i];
    qsizetype run = 1;
    while (i + run < qt.size() && qt[i + run] == c) ++run;
    if (c == u'\'') {
      qsizetype end = qt.indexOf(u'\'', i + 1);
      // An unterminated quote is copied through to the end of the text.
      if (end < 0) end = qt.size() - 1;
      out += qt.mid(i, end - i + 1);
      i = end + 1;
      continue;
    }
    if (c == u'A' || c == u'a') {
      out += QStringLiteral("tt");
      // Qt's "AP"/"ap" counts as one field: the following P is absorbed into the run, so "h:mm AP"
      // becomes "h:mm tt".
      if (i + 1 < qt.size() && (qt[i + 1] == u'P' || qt[i + 1] == u'p')) ++run;
    } else if (c == u'h') {
      // For example, "h:mm" without any AP marker becomes "H:mm", while "h:mm AP" keeps "h". Qt's
      // "H" falls through to the copy branch below and stays "H".
      out += QString(run, twelveHour ? u'h' : u'H');
    } else if (c == u't' || c == u'z') {
      // time zone and milliseconds have no place in the pictures
    } else {
      out += qt.mid(i, run);
    }
    i += run;
  }
  // simplified() removes the blanks left behind by the dropped zone field. For example, "HH:mm:ss
  // t" becomes "HH:mm:ss " and then "HH:mm:ss".
  return out.simplified();
}

// A picture whose years of one or two digits (outside quoted text) are written with four, so that
// a date shown in the short date format is not read back in another century.
QString fourDigitYears(const QString& picture) {
  QString out;
  for (qsizetype i = 0; i < picture.size();) {
    if (picture[i] == u'\'') {
      qsizetype end = picture.indexOf(u'\'', i + 1);
      if (end < 0) end = picture.size() - 1;
      out += picture.mid(i, end - i + 1);
      i = end + 1;
    } else if (picture[i] == u'y') {
      qsizetype run = 1;
      while (i + run < picture.size() && picture[i + run] == u'y') ++run;
      // Runs of one to three "y" become "yyyy", so "M/d/yy" becomes "M/d/yyyy". Runs of four or
      // more are kept as written.
      out += run < 4 ? QStringLiteral("yyyy") : picture.mid(i, run);
      i += run;
    } else {
      out += picture[i++];
    }
  }
  return out;
}

// --- Numbers read from text --------------------------------------------------------------------

// A number read from a text: either "&H"/"&O" digits (their bit pattern in `bits`), or
// `digits` (significant decimal digits without leading or trailing zeros; empty for zero)
// times ten to the `exponent`.
struct ParsedNumber {
  bool negative = false;
  // When true only `bits` is meaningful; digits and exponent stay empty and zero.
  bool based = false;
  uint64_t bits = 0;
  std::string digits;
  // For example, "12.50" is stored as digits "125" with exponent -1, and "300" as digits "3" with
  // exponent 2.
  int exponent = 0;
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Returns -1 for a character that is not a hexadecimal digit, or whose value is not below the
// base. For example, '8' in base 8 gives -1.
int digitValue(QChar c, int base) {
  int d = -1;
  if (c >= u'0' && c <= u'9')
    d = c.unicode() - u'0';
  else if (c >= u'A' && c <= u'F')
    d = c.unicode() - u'A' + 10;
  else if (c >= u'a' && c <= u'f')
    d = c.unicode() - u'a' + 10;
  return d < base ? d : -1;
}

// Moves trailing zeros into the exponent. It also normalises zero to empty digits, exponent 0 and
// not negative, so "-0.00" becomes plain zero and "digits empty" means zero everywhere else in the
// file.
void trimTrailingZeros(ParsedNumber& p) {
  while (!p.digits.empty() && p.digits.back() == '0') {
    p.digits.pop_back();
    ++p.exponent;
  }
  if (p.digits.empty()) {
    p.exponent = 0;
    p.negative = false;
  }
}

// Reads a whole text as a number the way the platform's text-to-number conversion does:
// blanks around it, a sign before or after it, parentheses for a negative number, the
// currency symbol, group separators in the whole part, the decimal separator, an exponent,
// or "&H"/"&O" with hexadecimal or octal digits. False when the text is not a number.
bool parseNumberText(const QString& text, const RegionalSettings& rs, ParsedNumber& out) {
  out = ParsedNumber{};
  QStringView s(text);
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < n && s[i].isSpace()) ++i;
  };
  // An empty token never matches. An empty currency symbol or separator in the settings therefore
  // cannot match or stall the loops below.
  auto at = [&](const QString& token) { return !token.isEmpty() && s.mid(i).startsWith(token); };

  skipBlanks();
  // The "&H"/"&O" form is accepted only right after the leading blanks, with no sign, currency
  // symbol or parenthesis before it.
  if (i + 1 < n && s[i] == u'&') {
    QChar k = s[i + 1].toUpper();
    if (k == u'H' || k == u'O') {
      const int base = k == u'H' ? 16 : 8;
      i += 2;
      u128 v = 0;
      int count = 0;
      for (int d; i < n && (d = digitValue(s[i], base)) >= 0; ++i, ++count) {
        v = v * base + d;
        // Leading zeros cost nothing, but any value above 64 bits fails the parse. For example,
        // "&H10000000000000000" is rejected, which callers turn into a type mismatch.
        if (v > std::numeric_limits<uint64_t>::max()) return false;
      }
      skipBlanks();
      // A bare "&H", or anything other than blanks after the digits, makes the whole text not a
      // number.
      if (count == 0 || i != n) return false;
      out.based = true;
      // The raw bit pattern is kept without a sign. toIntegerType decides later whether the top
      // bit makes it negative for the target width.
      out.bits = static_cast<uint64_t>(v);
      return true;
    }
  }

  // The prefix loop accepts, in any order and with blanks between, at most one sign or one "("
  // (not both) and at most one currency symbol.
  bool sign = false, parens = false, closed = false, currency = false;
  for (;;) {
    skipBlanks();
    if (i >= n) break;
    QChar c = s[i];
    if ((c == u'+' || c == u'-') && !sign && !parens) {
      sign = true;
      out.negative = c == u'-';
      ++i;
    } else if (c == u'(' && !parens && !sign) {
      parens = true;
      out.negative = true;
      ++i;
    } else if (!currency && at(rs.currencySymbol)) {
      currency = true;
      i += rs.currencySymbol.size();
    } else {
      break;
    }
  }

  bool anyDigit = false;
  long exponent = 0;
  // When the group separator equals the decimal separator, grouping is switched off, so that
  // character is read as the decimal point.
  const bool groupUsable = !rs.groupSeparator.isEmpty() && rs.groupSeparator != rs.decimalSeparator;
  while (i < n) {
    if (isDigit(s[i])) {
      anyDigit = true;
      // Leading zeros are dropped, so `digits` always starts with a non-zero digit.
      if (!(out.digits.empty() && s[i] == u'0')) out.digits.push_back(char(s[i].unicode()));
      ++i;
    } else if (anyDigit && groupUsable && at(rs.groupSeparator) && i + rs.groupSeparator.size() < n &&
               isDigit(s[i + rs.groupSeparator.size()])) {
      i += rs.groupSeparator.size();
    } else {
      break;
    }
  }
  if (at(rs.decimalSeparator)) {
    i += rs.decimalSeparator.size();
    for (; i < n && isDigit(s[i]); ++i) {
      anyDigit = true;
      if (!(out.digits.empty() && s[i] == u'0')) out.digits.push_back(char(s[i].unicode()));
      // Every fraction digit lowers the exponent, including zeros dropped as leading. For example,
      // "0.05" drops both zeros but counts down twice, then keeps "5" at exponent -2.
      --exponent;
    }
  }
  // A sign, currency symbol or separator with no digits at all, such as "." or "+", is not a
  // number.
  if (!anyDigit) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    qsizetype j = i + 1;
    bool negativeExponent = false;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) negativeExponent = s[j++] == u'-';
    // An "e" must be followed by digits, after an optional sign. "1e" and "1e+" fail rather than
    // reading as 1.
    if (j >= n || !isDigit(s[j])) return false;
    long e = 0;
    // The exponent's value is capped at one million while it is read, so a very long exponent
    // cannot overflow a long.
    for (; j < n && isDigit(s[j]); ++j) e = std::min(e * 10 + (s[j].unicode() - u'0'), 1000000L);
    exponent += negativeExponent ? -e : e;
    i = j;
  }
  for (;;) {
    skipBlanks();
    if (i >= n) break;
    QChar c = s[i];
    if ((c == u'+' || c == u'-') && !sign && !parens) {
      sign = true;
      out.negative = c == u'-';
      ++i;
    } else if (c == u')' && parens && !closed) {
      closed = true;
      ++i;
    } else if (!currency && at(rs.currencySymbol)) {
      currency = true;
      i += rs.currencySymbol.size();
    } else {
      // Any other character after the number fails the parse, so the whole text must be used up.
      return false;
    }
  }
  if (parens && !closed) return false;
  // The clamp keeps the exponent within int. An extreme exponent still ends up as overflow or zero
  // in the converters that use it.
  out.exponent = static_cast<int>(std::clamp(exponent, -2000000L, 2000000L));
  trimTrailingZeros(out);
  return true;
}

// Shifts the number by `shift` decimal places and rounds it to a whole number, half to even.
// False when the result has more than 36 digits (beyond every type's range).
bool roundedInteger(const ParsedNumber& p, int shift, i128& out) {
  out = 0;
  if (p.digits.empty()) return true;
  const long nd = static_cast<long>(p.digits.size());
  const long intLen = nd + p.exponent + shift;
  // Callers treat false as overflow. Thirty-six digits stay well inside the range of u128.
  if (intLen > 36) return false;
  u128 v = 0;
  // When intLen exceeds the digit count, zeros are appended, which handles a positive exponent.
  // When intLen is zero or negative the loop does nothing and v stays 0.
  for (long k = 0; k < intLen; ++k) v = v * 10 + (k < nd ? p.digits[k] - '0' : 0);
  // Only the digit right after the whole part decides the rounding. With intLen 0, 0.6 rounds to
  // 1. With intLen below 0, the value is under 0.1 and stays 0.
  if (intLen < nd && intLen >= 0) {
    const int first = p.digits[intLen] - '0';
    const bool restNonZero = intLen < nd - 1;  // the last digit is never 0
    if (first > 5 || (first == 5 && (restNonZero || (v & 1)))) ++v;
  }
  out = p.negative ? -static_cast<i128>(v) : static_cast<i128>(v);
  return true;
}

// The digits and exponent of a double rounded to `precision` significant digits.
ParsedNumber parsedFromDouble(double v, int precision) {
  ParsedNumber p;
  // Zero, NaN and infinity all return the empty zero value. toDecimalType rejects non-finite
  // values before calling this.
  if (v == 0 || !std::isfinite(v)) return p;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  std::string s(buf, r.ptr);
  size_t k = 0;
  if (s[k] == '-') {
    p.negative = true;
    ++k;
  }
  size_t e = s.find('e');
  for (; k < e; ++k)
    if (s[k] != '.') p.digits.push_back(s[k]);
  int exponent = std::stoi(s.substr(e + 1));
  p.exponent = exponent - static_cast<int>(p.digits.size()) + 1;
  trimTrailingZeros(p);
  return p;
}

double doubleFromParsed(const ParsedNumber& p) {
  // The bits are read as an unsigned number, so "&HFFFF" gives 65535 here, not -1.
  if (p.based) return static_cast<double>(p.bits);
  if (p.digits.empty()) return 0.0;
  std::string s = p.digits + "e" + std::to_string(p.exponent);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // If the count of digits plus the exponent is above zero, the value is at least 1, so an
    // out-of-range result is too large and raises overflow. Otherwise it is too small and becomes
    // zero.
    if (p.exponent + static_cast<long>(p.digits.size()) > 0) overflow();
    v = 0.0;
  }
  return p.negative ? -v : v;
}

// --- Decimal -------------------------------------------------------------------------------------

u128 mantissa(const Decimal& d) { return (u128{d.hi} << 64) | d.lo; }

// The caller must keep m within 96 bits, because the top part is cast to 32 bits. The sign is
// dropped for a zero mantissa, so no negative zero is made.
Decimal makeDecimal(u128 m, int scale, bool negative) {
  Decimal d;
  d.hi = static_cast<uint32_t>(m >> 64);
  d.lo = static_cast<uint64_t>(m);
  d.scale = static_cast<uint8_t>(scale);
  d.negative = negative && m != 0;
  return d;
}

// Repeated multiplication. Exponents up to 38 fit in u128; this file uses at most 28.
u128 pow10(int k) {
  u128 p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// Starts with as many decimals as the number has, capped at 28, and drops one decimal at a time
// until the rounded mantissa fits 96 bits. "1.5" gives mantissa 15 at scale 1. A value that does
// not fit even at scale 0 raises overflow. An "&H"/"&O" value is taken as a non-negative whole
// number.
Decimal decimalFromParsed(const ParsedNumber& p) {
  if (p.based) return makeDecimal(p.bits, 0, false);
  if (p.digits.empty()) return Decimal{};
  int scale = std::clamp(-p.exponent, 0, 28);
  for (;; --scale) {
    i128 v;
    if (roundedInteger(p, scale, v)) {
      u128 m = v < 0 ? static_cast<u128>(-v) : static_cast<u128>(v);
      if (m <= kMax96) return makeDecimal(m, scale, v < 0);
    }
    if (scale == 0) overflow();
  }
}

// Builds the decimal text one digit at a time from the least significant end, because
// std::to_string has no overload for u128.
std::string digitsOf(u128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v) {
    s.insert(s.begin(), char('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}

// For example, mantissa 1500 at scale 3 gives digits "1500" and exponent -3, which trims to "15"
// with exponent -1.
ParsedNumber parsedFromDecimal(const Decimal& d) {
  ParsedNumber p;
  p.digits = digitsOf(mantissa(d));
  if (p.digits == "0") p.digits.clear();
  p.exponent = -d.scale;
  p.negative = d.negative;
  trimTrailingZeros(p);
  return p;
}

// Whole number of m / 10^scale, rounded half to even.
u128 divideRounded(u128 m, int scale) {
  if (scale <= 0) return m;
  const u128 p = pow10(scale);
  u128 q = m / p, r = m % p, half = p / 2;
  if (r > half || (r == half && (q & 1))) ++q;
  return q;
}

// Text of an unscaled whole number with `scale` decimals, trailing zeros dropped.
QString scaledToString(bool negative, u128 m, int scale) {
  std::string s = digitsOf(m);
  if (scale > 0) {
    // Left-pads with zeros so that at least one whole digit stays before the fraction.
    if (static_cast<int>(s.size()) <= scale) s.insert(0, scale - s.size() + 1, '0');
    std::string frac = s.substr(s.size() - scale);
    s.resize(s.size() - scale);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    QString out = QString::fromLatin1(s);
    if (!frac.empty()) out += RegionalSettings::current().decimalSeparator + QString::fromLatin1(frac);
    return (negative && m != 0 ? QStringLiteral("-") : QString()) + out;
  }
  return (negative && m != 0 ? QStringLiteral("-") : QString()) + QString::fromLatin1(s);
}

// --- Numbers to text -----------------------------------------------------------------------------

QString formatSignificant(double v, int precision) {
  // NaN and infinity get fixed texts, not digits. Zero is handled here so the digit reading below
  // always sees a non-zero first digit.
  if (std::isnan(v)) return QStringLiteral("1.#QNAN");
  if (std::isinf(v)) return v < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
  if (v == 0) return QStringLiteral("0");
  // "d.ddde+XX" with precision significant digits, read in place: the digits without their point
  // and trailing zeros, and the exponent of the first digit.
  char buf[48];
  // to_chars rounds to `precision` significant digits in one step, so 0.1+0.2 at 15 digits comes
  // out as 3.00000000000000e-01.
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  char digits[24];
  int nd = 0;
  for (const char* c = buf; c < e; ++c)
    if (*c >= '0' && *c <= '9') digits[nd++] = *c;
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  int x = 0;
  // The exponent's digits start two characters after the 'e', skipping its sign, which is read on
  // the next line.
  for (const char* c = e + 2; c < end; ++c) x = x * 10 + (*c - '0');
  if (e[1] == '-') x = -x;

  const QString& sep = RegionalSettings::current().decimalSeparator;
  char16_t out[128];  // a sign, at most 17 digits and 16 zeros, a separator of at most 64, the exponent
  int n = 0;
  auto put = [&](char c) { out[n++] = static_cast<char16_t>(c); };
  auto putDigits = [&](int from, int to) {
    for (int i = from; i < to; ++i) put(digits[i]);
  };
  // The separator is cut to 64 characters so that the fixed buffer cannot be overrun by a long
  // regional setting.
  const qsizetype sepLength = std::min<qsizetype>(sep.size(), 64);
  auto putSep = [&]() {
    for (qsizetype i = 0; i < sepLength; ++i) out[n++] = sep[i].unicode();
  };
  if (v < 0) put('-');
  // Scientific notation is used when the first digit's exponent is below -4 or at least the
  // precision. With 15 digits, 0.0001 prints as "0.0001", 0.00001 as "1E-05" and 1e15 as "1E+15".
  // The exponent always has at least two digits.
  if (x < -4 || x >= precision) {
    put(digits[0]);
    if (nd > 1) {
      putSep();
      putDigits(1, nd);
    }
    put('E');
    put(x < 0 ? '-' : '+');
    const int ax = std::abs(x);
    if (ax >= 100) put(static_cast<char>('0' + ax / 100));
    put(static_cast<char>('0' + ax / 10 % 10));
    put(static_cast<char>('0' + ax % 10));
  } else if (x >= 0) {
    // A whole number is padded with zeros, for example digits "12" with exponent 3 become "1200".
    // Otherwise the separator goes after the first x+1 digits, so "125" with exponent 0 becomes
    // "1.25".
    if (nd <= x + 1) {
      putDigits(0, nd);
      for (int i = nd; i < x + 1; ++i) put('0');
    } else {
      putDigits(0, x + 1);
      putSep();
      putDigits(x + 1, nd);
    }
  } else {
    // A number below one gets "0", the separator and -x-1 zeros. For example, digits "5" with
    // exponent -2 become "0.05".
    put('0');
    putSep();
    for (int i = 0; i < -x - 1; ++i) put('0');
    putDigits(0, nd);
  }
  return QString(reinterpret_cast<const QChar*>(out), n);
}

// --- Dates ---------------------------------------------------------------------------------------

int64_t daysFromCivil(int64_t y, int m, int d) {
  // Counts days from 1970-01-01 in the proleptic Gregorian calendar, using years that start in
  // March so the leap day comes last. Adding kDateEpochToUnix turns the count into a date serial:
  // 1899-12-30 gives -25569 and then 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  // The inverse of daysFromCivil. It takes a day count from 1970-01-01 and fills in the year,
  // month and day.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Years 0-29 map to 2000-2029 and years 30-99 to 1930-1999. For example, 29 becomes 2029 and 30
// becomes 1930; any other year is returned unchanged.
int windowYear(int y) { return y < 30 ? 2000 + y : y < 100 ? 1900 + y : y; }

bool dayInRange(int64_t day) { return day >= static_cast<int64_t>(kMinDate) && day <= static_cast<int64_t>(kMaxDate); }

// The date of a day number and a time of day in milliseconds.
double composeDate(int64_t day, int64_t ms) {
  // The whole part gives the day and the fraction gives the time after midnight, with the fraction
  // taken away from negative days. For example, day -1 at 06:00 (21600000 ms) gives -1.25.
  const double time = static_cast<double>(ms) / 86400000.0;
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

bool splitDate(double date, DateParts& p, int64_t unitMs, int64_t* dayNumber = nullptr) {
  // The negated comparison also rejects NaN.
  if (!(date > kMinDate - 1.0 && date < kMaxDate + 1.0)) return false;
  const double whole = std::trunc(date);
  int64_t day = static_cast<int64_t>(whole);
  // The time is read from the absolute fraction, matching composeDate's rule, so -1.25 and 1.25
  // both mean 06:00.
  int64_t ms = std::llround(std::fabs(date - whole) * 86400000.0);
  // Rounds to the nearest unit: with unitMs 1000, 1499 ms becomes 1000 and 1500 becomes 2000.
  if (unitMs > 1) ms = (ms + unitMs / 2) / unitMs * unitMs;
  // Rounding up can reach midnight. It then carries into the next day, and that day is checked
  // against the range again.
  if (ms >= 86400000) {
    ms -= 86400000;
    ++day;
  }
  if (!dayInRange(day)) return false;
  if (dayNumber) *dayNumber = day;
  civilFromDays(day - kDateEpochToUnix, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  // 0 means Sunday, matching the order of the day name lists. Day 0 (1899-12-30) gives 6,
  // Saturday, and day -1 gives 5.
  p.dayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7);
  return true;
}

// The value is rounded to whole seconds first. Day 0 prints only the time, midnight prints only
// the date, and any other value prints the date, a space and the time.
QString dateToText(double date) {
  DateParts p;
  int64_t day = 0;
  if (!splitDate(date, p, 1000, &day)) overflow();
  const RegionalSettings& rs = RegionalSettings::current();
  const bool hasTime = p.hour || p.minute || p.second;
  const bool hasDate = day != 0;
  if (hasDate && !hasTime) return formatDate(p, rs.shortDateFormat);
  if (!hasDate) return formatDate(p, rs.timeFormat);
  return formatDate(p, rs.shortDateFormat) + u' ' + formatDate(p, rs.timeFormat);
}

// --- Date text -----------------------------------------------------------------------------------

struct DateToken {
  // Words lose their dots while being read. Blanks and commas become a single Sep holding " ".
  enum Kind { Number, Word, Sep } kind;
  int value = 0;   // number
  int length = 0;  // digits of a number
  QString text;    // word, or the separator character
};

// Looks in the current settings first, then in English. In each, it compares full names and then
// abbreviations with dots removed, ignoring case. It returns the month from 1 to 12, or 0 if none
// matches.
int monthOfName(const QString& word, const RegionalSettings& rs) {
  static const RegionalSettings english = RegionalSettings::englishUS();
  for (const RegionalSettings* s : {&rs, &english}) {
    for (int i = 0; i < 12; ++i) {
      if (i < s->monthNames.size() && word.compare(s->monthNames[i], Qt::CaseInsensitive) == 0) return i + 1;
      if (i < s->abbrevMonthNames.size() &&
          word.compare(QString(s->abbrevMonthNames[i]).remove(u'.'), Qt::CaseInsensitive) == 0)
        return i + 1;
    }
  }
  return 0;
}

// Day names are only recognised, so that parseDateText can skip a word like "Monday" in a date.
bool isDayName(const QString& word, const RegionalSettings& rs) {
  static const RegionalSettings english = RegionalSettings::englishUS();
  for (const RegionalSettings* s : {&rs, &english}) {
    for (const QString& name : s->dayNames)
      if (word.compare(name, Qt::CaseInsensitive) == 0) return true;
    for (const QString& name : s->abbrevDayNames)
      if (word.compare(QString(name).remove(u'.'), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// 1 for AM, 2 for PM, 0 for neither.
int meridiemOf(const QString& word, const RegionalSettings& rs) {
  // Empty regional designators are skipped, so an empty setting cannot match every word. The
  // English "AM"/"PM" and "A"/"P" are always accepted too.
  for (const QString& am : {rs.amDesignator, QStringLiteral("AM"), QStringLiteral("A")})
    if (!am.isEmpty() && word.compare(am, Qt::CaseInsensitive) == 0) return 1;
  for (const QString& pm : {rs.pmDesignator, QStringLiteral("PM"), QStringLiteral("P")})
    if (!pm.isEmpty() && word.compare(pm, Qt::CaseInsensitive) == 0) return 2;
  return 0;
}

bool validDate(int y, int m, int d) {
  // Years below 100 are refused, so every two-digit year must be widened with windowYear before
  // this check.
  return m >= 1 && m <= 12 && y >= 100 && y <= 9999 && d >= 1 && d <= daysInMonth(y, m);
}

// The order of day, month and year in the short date picture: "MDY", "DMY" or "YMD".
QString dateOrder(const RegionalSettings& rs) {
  // Takes the first "d", "M" and "y" in the picture, in the order they appear. For example,
  // "dd.MM.yyyy" gives "DMY"; a picture missing any of them falls back to "MDY".
  QString order;
  for (QChar c : rs.shortDateFormat) {
    QChar k = c == u'd' ? u'D' : c == u'M' ? u'M' : c == u'y' ? u'Y' : QChar();
    if (!k.isNull() && !order.contains(k)) order += k;
  }
  return order.size() == 3 ? order : QStringLiteral("MDY");
}

bool parseDateText(const QString& text, double& result) {
  const RegionalSettings& rs = RegionalSettings::current();
  // A "." is allowed between date numbers only when the short date picture itself uses one.
  const bool pointInDates = rs.shortDateFormat.contains(u'.');
  std::vector<DateToken> tokens;
  QStringView s(text);
  for (qsizetype i = 0; i < s.size();) {
    QChar c = s[i];
    if (c.isSpace() || c == u',') {
      ++i;
      if (tokens.empty() || tokens.back().kind != DateToken::Sep)
        tokens.push_back({DateToken::Sep, 0, 0, QStringLiteral(" ")});
    } else if (isDigit(c)) {
      DateToken t{DateToken::Number, 0, 0, {}};
      for (; i < s.size() && isDigit(s[i]); ++i) {
        // Numbers longer than five digits are rejected just below, so the value never holds more
        // than five digits.
        if (t.length < 6) t.value = t.value * 10 + (s[i].unicode() - u'0');
        ++t.length;
      }
      if (t.length > 5) return false;
      tokens.push_back(t);
    } else if (c.isLetter()) {
      DateToken t{DateToken::Word, 0, 0, {}};
      for (; i < s.size() && (s[i].isLetter() || s[i] == u'.'); ++i)
        if (s[i] != u'.') t.text += s[i];
      tokens.push_back(t);
    } else if (c == u'/' || c == u'-' || c == u':' || c == u'.') {
      tokens.push_back({DateToken::Sep, 0, 0, QString(c)});
      ++i;
    } else {
      return false;
    }
  }

  // The time: numbers joined by ":", and an AM/PM word after it or after a lone number.
  int hour = -1, minute = 0, second = 0, meridiem = 0;
  std::vector<DateToken> rest;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const DateToken& t = tokens[i];
    // A number followed by ":" and another number starts a time. Only the first such group is
    // taken, since hour is then no longer negative.
    const bool colonNext = i + 2 < tokens.size() && tokens[i + 1].kind == DateToken::Sep &&
                           tokens[i + 1].text == QStringLiteral(":") && tokens[i + 2].kind == DateToken::Number;
    auto nextWord = [&](size_t k) -> int {
      while (k < tokens.size() && tokens[k].kind == DateToken::Sep && tokens[k].text == QStringLiteral(" ")) ++k;
      return k < tokens.size() && tokens[k].kind == DateToken::Word ? static_cast<int>(k) : -1;
    };
    if (t.kind == DateToken::Number && hour < 0 && colonNext) {
      int parts[3] = {t.value, 0, 0};
      int count = 1;
      size_t k = i + 1;
      // Collects up to three parts, so "10:30:15" gives the hour, minute and second.
      while (count < 3 && k + 1 < tokens.size() && tokens[k].text == QStringLiteral(":") &&
             tokens[k + 1].kind == DateToken::Number) {
        parts[count++] = tokens[k + 1].value;
        k += 2;
      }
      // A fourth colon, or a colon with no number after it, makes the text invalid.
      if (k < tokens.size() && tokens[k].text == QStringLiteral(":")) return false;
      hour = parts[0];
      minute = parts[1];
      second = parts[2];
      int w = nextWord(k);
      // An AM/PM word after the time is used up here; blank separators in between are skipped by
      // nextWord.
      if (w >= 0 && (meridiem = meridiemOf(tokens[w].text, rs)) != 0) k = w + 1;
      // The loop's increment then moves to the first token after the time.
      i = k - 1;
      continue;
    }
    if (t.kind == DateToken::Number && hour < 0) {
      int w = nextWord(i + 1);
      int mer = w >= 0 ? meridiemOf(tokens[w].text, rs) : 0;
      // A lone number followed by an AM/PM word is an hour, so "3 PM" gives hour 15 after the
      // adjustment below. Any other number stays for the date.
      if (mer) {
        hour = t.value;
        meridiem = mer;
        i = w;
        continue;
      }
    }
    rest.push_back(t);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  // Only hours 0 to 12 are adjusted: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. "13 PM"
  // stays 13.
  if (meridiem && hour >= 0 && hour <= 12) hour = hour % 12 + (meridiem == 2 ? 12 : 0);

  // The date: numbers and month names between separators.
  std::vector<int> numbers;
  std::vector<int> lengths;
  int monthName = 0;
  for (const DateToken& t : rest) {
    if (t.kind == DateToken::Sep) {
      if (t.text == QStringLiteral(":")) return false;
      if (t.text == QStringLiteral(".") && !pointInDates) return false;
    } else if (t.kind == DateToken::Number) {
      numbers.push_back(t.value);
      lengths.push_back(t.length);
    } else if (int m = monthOfName(t.text, rs); m && !monthName) {
      monthName = m;
    } else if (!isDayName(t.text, rs)) {
      return false;
    }
  }

  int y = 0, m = 0, d = 0;
  const int thisYear = QDate::currentDate().year();
  const size_t count = numbers.size() + (monthName ? 1 : 0);
  // A time with no date numbers gets date zero, 1899-12-30. An empty text, or one with no time and
  // no date, fails.
  if (count == 0) {
    if (hour < 0) return false;
    y = 1899, m = 12, d = 30;
  } else if (monthName) {
    // With a month name the other numbers are the day and the year: a number of three or more
    // digits, or one above 31, is the year; otherwise the first number is the day.
    m = monthName;
    if (numbers.size() == 1) {
      const int v = numbers[0];
      // With a single number, a value of one or two digits that fits the month in the current year
      // is the day: "March 5" gives this year's 5 March. Otherwise the number is the year and the
      // day is 1: "March 2021" gives 1 March 2021, and "March 45" gives 1 March 1945.
      if (lengths[0] <= 2 && v >= 1 && v <= daysInMonth(thisYear, m)) {
        y = thisYear, d = v;
      } else {
        y = lengths[0] <= 2 ? windowYear(v) : v, d = 1;
      }
    } else if (numbers.size() == 2) {
      // For example, "2021 March 5" has the year first. In "March 5 21" the first number is the
      // day, and the year becomes windowYear(21) = 2021.
      const bool firstIsYear = lengths[0] >= 3 || numbers[0] > 31;
      const int yearAt = firstIsYear ? 0 : 1;
      d = numbers[1 - yearAt];
      y = lengths[yearAt] <= 2 ? windowYear(numbers[yearAt]) : numbers[yearAt];
    } else {
      return false;
    }
  } else if (numbers.size() == 2) {
    const int a = numbers[0], b = numbers[1];
    // Two numbers without a month name are tried as day and month in the current year, first in
    // the order of the regional picture and then swapped. In "MDY" order, "2/13" is 13 February
    // and "13/2" succeeds only when swapped. If neither fits, they are read as year and month with
    // day 1, so "5/2021" gives 1 May 2021.
    const bool dayFirst = dateOrder(rs).indexOf(u'D') < dateOrder(rs).indexOf(u'M');
    auto fits = [&](int mm, int dd) { return mm >= 1 && mm <= 12 && dd >= 1 && dd <= daysInMonth(thisYear, mm); };
    if (fits(dayFirst ? b : a, dayFirst ? a : b)) {
      y = thisYear, m = dayFirst ? b : a, d = dayFirst ? a : b;
    } else if (fits(dayFirst ? a : b, dayFirst ? b : a)) {
      y = thisYear, m = dayFirst ? a : b, d = dayFirst ? b : a;
    } else if (b >= 1 && b <= 12) {
      y = windowYear(a), m = b, d = 1;
    } else if (a >= 1 && a <= 12) {
      y = windowYear(b), m = a, d = 1;
    } else {
      return false;
    }
  } else if (numbers.size() == 3) {
    // A first number of three or more digits forces year-month-day order to be tried first. The
    // orders are tried in turn and the first valid date wins. With "MDY", "13/2/2021" fails as
    // month 13 and is read as 13 February 2021.
    QString order = lengths[0] >= 3 ? QStringLiteral("YMD") : dateOrder(rs);
    const QString orders[] = {order, QStringLiteral("MDY"), QStringLiteral("DMY"), QStringLiteral("YMD")};
    bool found = false;
    for (const QString& o : orders) {
      int yy = numbers[o.indexOf(u'Y')], mm = numbers[o.indexOf(u'M')], dd = numbers[o.indexOf(u'D')];
      if (lengths[o.indexOf(u'Y')] <= 2) yy = windowYear(yy);
      if (validDate(yy, mm, dd)) {
        y = yy, m = mm, d = dd;
        found = true;
        break;
      }
    }
    if (!found) return false;
  } else {
    // A lone number without a month name, or four or more numbers, is not a date.
    return false;
  }
  if (!validDate(y, m, d)) return false;
  const int64_t day = daysFromCivil(y, m, d) + kDateEpochToUnix;
  if (!dayInRange(day)) return false;
  // With no time in the text (hour still -1), the date is taken at midnight.
  const int64_t ms = hour < 0 ? 0 : (int64_t{hour} * 3600 + minute * 60 + second) * 1000;
  result = composeDate(day, ms);
  return true;
}

// --- VariantChangeType ---------------------------------------------------------------------------

struct IntRange {
  i128 lo, hi;
  // The width in bits, used to check the size of "&H"/"&O" values and to extend their sign.
  int bits;
  bool isSigned;
};

// VT_INT and VT_UINT are given the 32-bit ranges. Every other type returns false and goes to the
// non-integer conversions.
bool integerRange(VarType vt, IntRange& r) {
  switch (vt) {
    case VT_I1:
      r = {-128, 127, 8, true};
      return true;
    case VT_UI1:
      r = {0, 255, 8, false};
      return true;
    case VT_I2:
      r = {-32768, 32767, 16, true};
      return true;
    case VT_UI2:
      r = {0, 65535, 16, false};
      return true;
    case VT_I4:
    case VT_INT:
      r = {INT32_MIN, INT32_MAX, 32, true};
      return true;
    case VT_UI4:
    case VT_UINT:
      r = {0, UINT32_MAX, 32, false};
      return true;
    case VT_I8:
      r = {INT64_MIN, INT64_MAX, 64, true};
      return true;
    case VT_UI8:
      r = {0, static_cast<i128>(UINT64_MAX), 64, false};
      return true;
    default:
      return false;
  }
}

Variant makeInteger(VarType vt, const IntRange& r, i128 v) {
  // Out-of-range values overflow. Unsigned values are passed on as the same 64-bit pattern in an
  // int64_t.
  if (v < r.lo || v > r.hi) overflow();
  if (r.isSigned) return Variant::fromInteger(vt, static_cast<int64_t>(v));
  return Variant::fromInteger(vt, static_cast<int64_t>(static_cast<uint64_t>(v)));
}

// The whole number of a numeric value, rounded half to even; false beyond 128 bits.
bool numericToInteger(const Variant& v, i128& out) {
  switch (v.vt()) {
    case VT_EMPTY:
      out = 0;
      return true;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_BOOL:
      // Boolean values are read with the signed integers.
      out = v.rawInt();
      return true;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      out = v.rawUInt();
      return true;
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
      const double d = v.rawDouble();
      // Values at or above 1e37 are refused, so the cast to i128 (whose range is about 1.7e38) is
      // always defined. In the default rounding mode nearbyint rounds half to even: 2.5 gives 2
      // and 3.5 gives 4.
      if (!std::isfinite(d) || std::fabs(d) >= 1e37) return false;
      out = static_cast<i128>(std::nearbyint(d));
      return true;
    }
    case VT_CY: {
      const int64_t s = v.rawInt();
      // The value is negated in 128 bits so that INT64_MIN has a magnitude; the raw value is in
      // units of 1/10000. For example, raw 25000 (2.5) rounds to 2.
      const u128 m = s < 0 ? static_cast<u128>(-static_cast<i128>(s)) : static_cast<u128>(s);
      const u128 q = divideRounded(m, 4);
      out = s < 0 ? -static_cast<i128>(q) : static_cast<i128>(q);
      return true;
    }
    case VT_DECIMAL: {
      const Decimal& d = v.rawDecimal();
      // The Decimal's scale gives the power of ten to divide by. The result is rounded half to
      // even and then given its sign again.
      const u128 q = divideRounded(mantissa(d), d.scale);
      out = d.negative ? -static_cast<i128>(q) : static_cast<i128>(q);
      return true;
    }
    default:
      // Strings are handled by the callers before this point; any other type is a type mismatch.
      mismatch();
  }
}

double numericToDouble(const Variant& v) {
  switch (v.vt()) {
    case VT_EMPTY:
      return 0.0;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_BOOL:
      return static_cast<double>(v.rawInt());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return static_cast<double>(v.rawUInt());
    case VT_R4:
    case VT_R8:
    case VT_DATE:
      return v.rawDouble();
    case VT_CY:
      // Currency is stored as ten-thousandths, so raw 12500 gives 1.25.
      return static_cast<double>(v.rawInt()) / 10000.0;
    case VT_DECIMAL:
      // Goes through decimal digits, so from_chars rounds the exact decimal value to the nearest
      // double.
      return doubleFromParsed(parsedFromDecimal(v.rawDecimal()));
    default:
      mismatch();
  }
}

ParsedNumber parseOrMismatch(const QString& text) {
  ParsedNumber p;
  if (!parseNumberText(text, RegionalSettings::current(), p)) mismatch();
  return p;
}

Variant toIntegerType(const Variant& v, VarType vt, const IntRange& r) {
  i128 value;
  if (v.vt() == VT_BSTR) {
    ParsedNumber p = parseOrMismatch(v.rawString());
    // "&H"/"&O" values must fit the target's width. For signed targets a set top bit means a
    // negative number. For example, "&HFFFF" gives -1 as VT_I2 and 65535 as VT_UI2, "&H8000" gives
    // -32768, and "&H10000" overflows VT_I2. 64-bit targets skip the width check because the bits
    // already fit.
    if (p.based) {
      if (r.bits < 64 && p.bits >> r.bits) overflow();
      value = p.bits;
      if (r.isSigned && (value >> (r.bits - 1)) & 1) value -= i128{1} << r.bits;
      return makeInteger(vt, r, value);
    }
    // Decimal text rounds half to even, so "2.5" gives 2. More than 36 digits is reported as
    // overflow before the range check in makeInteger.
    if (!roundedInteger(p, 0, value)) overflow();
  } else if (!numericToInteger(v, value)) {
    overflow();
  }
  return makeInteger(vt, r, value);
}

Variant toDoubleType(const Variant& v) {
  if (v.vt() == VT_BSTR) return Variant(doubleFromParsed(parseOrMismatch(v.rawString())));
  return Variant(numericToDouble(v));
}

Variant toSingleType(const Variant& v) {
  double d;
  switch (v.vt()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_BOOL:
      // Integers are cast straight to float, so they are rounded once and not through a double
      // first.
      return Variant(static_cast<float>(v.rawInt()));
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return Variant(static_cast<float>(v.rawUInt()));
    case VT_BSTR:
      d = doubleFromParsed(parseOrMismatch(v.rawString()));
      break;
    default:
      d = numericToDouble(v);
      break;
  }
  const float f = static_cast<float>(d);
  // Only a finite double that becomes infinite as a float is an overflow. NaN and infinity pass
  // through unchanged.
  if (std::isinf(f) && std::isfinite(d)) overflow();
  return Variant(f);
}

Variant toCurrencyType(const Variant& v) {
  constexpr i128 lo = INT64_MIN, hi = INT64_MAX;
  i128 scaled = 0;
  switch (v.vt()) {
    case VT_BSTR: {
      ParsedNumber p = parseOrMismatch(v.rawString());
      if (p.based) {
        scaled = static_cast<i128>(p.bits) * 10000;
      } else if (!roundedInteger(p, 4, scaled)) {
        overflow();
      }
      break;
    }
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
      const double d = v.rawDouble() * 10000.0;
      // The limit is a little above INT64_MAX (about 9.22e18), which keeps the cast defined. The
      // range check at the end then decides whether it overflows.
      if (!std::isfinite(d) || std::fabs(d) >= 9.3e18) overflow();
      scaled = static_cast<i128>(std::nearbyint(d));
      break;
    }
    case VT_CY:
      return v;
    case VT_DECIMAL: {
      const Decimal& d = v.rawDecimal();
      u128 m = mantissa(d);
      if (d.scale <= 4) {
        // A scale of 4 or less is padded: 1.25 (mantissa 125 at scale 2) becomes 12500. A larger
        // scale is rounded: 1.234567 becomes 12346.
        m *= pow10(4 - d.scale);
      } else {
        m = divideRounded(m, d.scale - 4);
      }
      scaled = d.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
      break;
    }
    default: {
      i128 whole;
      // The remaining types are Empty, Boolean and the integers, for which numericToInteger
      // returns true; any other type raises a mismatch inside it.
      numericToInteger(v, whole);
      scaled = whole * 10000;
      break;
    }
  }
  if (scaled < lo || scaled > hi) overflow();
  return Variant(Currency{static_cast<int64_t>(scaled)});
}

Variant toDecimalType(const Variant& v) {
  switch (v.vt()) {
    case VT_BSTR:
      return Variant(decimalFromParsed(parseOrMismatch(v.rawString())));
    case VT_R4:
      if (!std::isfinite(v.rawDouble())) overflow();
      // Singles keep 7 significant digits and doubles or dates keep 15, so 0.1f becomes exactly
      // 0.1 and not its binary expansion.
      return Variant(decimalFromParsed(parsedFromDouble(v.rawDouble(), 7)));
    case VT_R8:
    case VT_DATE:
      if (!std::isfinite(v.rawDouble())) overflow();
      return Variant(decimalFromParsed(parsedFromDouble(v.rawDouble(), 15)));
    case VT_CY: {
      const int64_t s = v.rawInt();
      const u128 m = s < 0 ? static_cast<u128>(-static_cast<i128>(s)) : static_cast<u128>(s);
      // Currency becomes a Decimal with scale 4, with its magnitude taken in 128 bits.
      return Variant(makeDecimal(m, 4, s < 0));
    }
    case VT_DECIMAL:
      return v;
    default: {
      i128 whole;
      numericToInteger(v, whole);
      const u128 m = whole < 0 ? static_cast<u128>(-whole) : static_cast<u128>(whole);
      return Variant(makeDecimal(m, 0, whole < 0));
    }
  }
}

Variant toDateType(const Variant& v) {
  double d;
  if (v.vt() == VT_BSTR) {
    if (!parseDateText(v.rawString(), d)) mismatch();
    return Variant::fromDate(d);
  }
  // Currency and Decimal values come here as doubles; the result must be inside the date range.
  d = numericToDouble(v);
  if (!(d > kMinDate - 1.0 && d < kMaxDate + 1.0)) overflow();
  return Variant::fromDate(d);
}

Variant toBoolType(const Variant& v) {
  switch (v.vt()) {
    case VT_BSTR: {
      const QString& s = v.rawString();
      const QString t = s.trimmed();
      // After trimming, "#TRUE#" and "#FALSE#" must match exactly, while "True" and "False" may be
      // in any case. Any other text must be a number, and is true when it is not zero, so "0.0"
      // gives False and "abc" raises a mismatch.
      if (t == QStringLiteral("#TRUE#") || t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return Variant(true);
      if (t == QStringLiteral("#FALSE#") || t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return Variant(false);
      ParsedNumber p = parseOrMismatch(s);
      return Variant(p.based ? p.bits != 0 : !p.digits.empty());
    }
    case VT_R4:
    case VT_R8:
    case VT_DATE:
      return Variant(v.rawDouble() != 0.0);
    case VT_DECIMAL:
      return Variant(mantissa(v.rawDecimal()) != 0);
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return Variant(v.rawUInt() != 0);
    case VT_EMPTY:
      return Variant(false);
    default:
      // The signed integer types and Boolean.
      return Variant(v.rawInt() != 0);
  }
}

QString numberText(const Variant& v) {
  switch (v.vt()) {
    case VT_EMPTY:
      return QString();
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_BOOL:
      // Boolean gives its stored integer here as a number; Variant::toString writes "True"/"False"
      // instead.
      return QString::number(v.rawInt());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return QString::number(v.rawUInt());
    case VT_R4:
      // Singles are written with 7 significant digits and doubles with 15; currency and Decimal
      // are written in fixed point using the current decimal separator.
      return singleToString(static_cast<float>(v.rawDouble()));
    case VT_R8:
      return doubleToString(v.rawDouble());
    case VT_DATE:
      return dateToText(v.rawDouble());
    case VT_CY: {
      const int64_t s = v.rawInt();
      const u128 m = s < 0 ? static_cast<u128>(-static_cast<i128>(s)) : static_cast<u128>(s);
      return scaledToString(s < 0, m, 4);
    }
    case VT_DECIMAL: {
      const Decimal& d = v.rawDecimal();
      return scaledToString(d.negative, mantissa(d), d.scale);
    }
    default:
      mismatch();
  }
}

// Calls fn(flat position, indices) for every element of the array, in storage order.
template <class Fn>
void forEachIndex(const SafeArray& a, Fn fn) {
  std::vector<int32_t> idx;
  // Each index starts at its dimension's lower bound.
  for (const ArrayBound& b : a.bounds()) idx.push_back(b.lbound);
  for (size_t k = 0; k < a.size(); ++k) {
    fn(k, idx);
    // Counts up like an odometer with the first dimension changing fastest. For bounds 0..1 by
    // 0..2 the order is (0,0), (1,0), (0,1), (1,1) and so on.
    for (size_t d = 0; d < idx.size(); ++d) {
      if (++idx[d] <= a.bounds()[d].ubound()) break;
      idx[d] = a.bounds()[d].lbound;
    }
  }
}

Variant changeArray(const Variant& v, VarType vt) {
  if (!v.isArray()) mismatch();
  // Masking removes the array flag and leaves the element type.
  const VarType element = vt & VT_TYPEMASK;
  const SafeArray& a = v.array();
  if (element == VT_EMPTY || element == VT_NULL) mismatch();
  // An array that already has the element type is returned as it is. Variant arrays are always
  // rebuilt.
  if (a.elementType() == element && element != VT_VARIANT) return v;
  SafeArray out(element, a.bounds());
  forEachIndex(a, [&](size_t k, const std::vector<int32_t>& idx) {
    const Variant& e = a.elements()[k];
    // Each element is converted with VariantChangeType, so a failing element raises and the partly
    // built array is thrown away. Elements of a variant target are copied unconverted.
    out.at(idx) = element == VT_VARIANT ? e : VariantChangeType(e, element);
  });
  return Variant(std::move(out));
}

// VB's implicit conversion: Null raises 94, errors, objects and arrays 13, and the
// platform's overflow and mismatch results become 6 and 13.
Variant implicitConvert(const Variant& v, VarType vt) {
  if (v.isNull()) raise(err::InvalidUseOfNull);
  // These are rejected before VariantChangeType, so they can never report overflow.
  if (v.vt() == VT_ERROR || v.isObject() || v.isArray()) raise(err::TypeMismatch);
  try {
    return VariantChangeType(v, vt);
  } catch (const RuntimeError& e) {
    // Any error raised by the conversion is turned into Overflow or TypeMismatch, so callers see
    // only these two or InvalidUseOfNull.
    raise(e.Number == err::DISP_E_OVERFLOW ? err::Overflow : err::TypeMismatch);
  }
}

// Gives the value's bit pattern at the width of its own type. VT_I2 -1 gives FFFF, VT_I4 -1 gives
// FFFFFFFF and VT_I8 -1 gives sixteen F's.
uint64_t unsignedBits(const Variant& v, int& bits) {
  switch (v.vt()) {
    case VT_EMPTY:
      bits = 64;
      return 0;
    case VT_NULL:
      raise(err::InvalidUseOfNull);
    case VT_I1:
      bits = 8;
      return static_cast<uint8_t>(v.rawInt());
    case VT_I2:
    case VT_BOOL:
      bits = 16;
      return static_cast<uint16_t>(v.rawInt());
    case VT_I4:
    case VT_INT:
      bits = 32;
      return static_cast<uint32_t>(v.rawInt());
    case VT_I8:
      bits = 64;
      return static_cast<uint64_t>(v.rawInt());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      bits = 64;
      return v.rawUInt();
    default:
      // Other types, such as doubles, currency and strings, are converted to a 32-bit Long first,
      // rounding half to even. So 255.5 gives 256, and "-1" gives FFFFFFFF.
      bits = 32;
      return static_cast<uint32_t>(v.toLong());
  }
}

QString digitsInBase(const Variant& v, int base) {
  int bits = 0;
  uint64_t u = unsignedBits(v, bits);
  if (u == 0) return QStringLiteral("0");
  return QString::number(u, base).toUpper();
}

}  // namespace

// --- RegionalSettings ----------------------------------------------------------------------------

RegionalSettings RegionalSettings::englishUS() {
  RegionalSettings s;
  s.monthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                  QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                  QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                  QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
  // Abbreviations are the first three letters, such as "Jan" and "Sun".
  for (const QString& m : s.monthNames) s.abbrevMonthNames << m.left(3);
  s.dayNames = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                QStringLiteral("Saturday")};
  for (const QString& d : s.dayNames) s.abbrevDayNames << d.left(3);
  return s;
}

RegionalSettings RegionalSettings::system() { return of(QLocale::system()); }

RegionalSettings RegionalSettings::of(const QLocale& loc) {
  RegionalSettings s = englishUS();
  // The C locale keeps the English defaults with no changes.
  if (loc.language() == QLocale::C) return s;
  s.decimalSeparator = loc.decimalPoint();
  s.groupSeparator = loc.groupSeparator();
  s.currencySymbol = loc.currencySymbol();
  // The short date picture gets four-digit years. The time picture comes from the long format, so
  // it includes seconds.
  s.shortDateFormat = fourDigitYears(pictureFromQt(loc.dateFormat(QLocale::ShortFormat)));
  s.timeFormat = pictureFromQt(loc.timeFormat(QLocale::LongFormat));
  s.amDesignator = loc.amText();
  s.pmDesignator = loc.pmText();
  s.monthNames.clear();
  s.abbrevMonthNames.clear();
  for (int m = 1; m <= 12; ++m) {
    s.monthNames << loc.monthName(m, QLocale::LongFormat);
    s.abbrevMonthNames << loc.monthName(m, QLocale::ShortFormat);
  }
  s.dayNames.clear();
  s.abbrevDayNames.clear();
  // Qt numbers days from Monday (1) to Sunday (7). Starting at 7 puts Sunday first, to match
  // dayOfWeek 0 from splitDate.
  for (int d : {7, 1, 2, 3, 4, 5, 6}) {
    s.dayNames << loc.dayName(d, QLocale::LongFormat);
    s.abbrevDayNames << loc.dayName(d, QLocale::ShortFormat);
  }
  return s;
}

const RegionalSettings& RegionalSettings::current() { return settingsStore(); }

// Overwrites the shared settings used by every conversion in this file.
void RegionalSettings::setCurrent(const RegionalSettings& settings) { settingsStore() = settings; }

// --- Numbers -------------------------------------------------------------------------------------

double Val(const QString& text) {
  std::string s;
  s.reserve(text.size());
  for (QChar c : text) {
    // Spaces, tabs and line feeds are removed anywhere, so "1 2 3" reads as 123. Non-ASCII
    // characters become '?', which ends the number.
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    s.push_back(c.unicode() < 128 ? char(c.unicode()) : '?');
  }
  size_t i = 0;
  // The prefix is recognised only at the very start, after blanks are removed. Digits are read
  // until the first invalid one, with no error for what follows.
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    u128 v = 0;
    for (i = 2; i < s.size(); ++i) {
      const int d = digitValue(QChar(s[i]), base);
      if (d < 0) break;
      v = v * base + d;
      // Values beyond 32 bits raise Overflow while the digits are read.
      if (v > 0xFFFFFFFFu) raise(err::Overflow);
    }
    // Values up to 0xFFFF are read as signed 16-bit and larger ones as signed 32-bit. For example,
    // "&HFFFF" gives -1, "&H10000" gives 65536 and "&HFFFFFFFF" gives -1.
    if (v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') num.push_back('-');
    ++i;
  }
  bool digits = false;
  // The decimal point is always '.', whatever the regional settings. Reading stops at the first
  // other character, so "12abc" gives 12.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) num.push_back(s[i]);
  if (i < s.size() && s[i] == '.') {
    num.push_back('.');
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) num.push_back(s[i]);
  }
  // Text with no digits, such as "abc" or "-.", gives 0 and not an error.
  if (!digits) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e.push_back(s[j++]);
    // "d"/"D" count as exponent letters too, so "2D3" gives 2000. An exponent letter with no
    // digits after it is ignored, so "1e" gives 1.
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) e.push_back(s[j]);
      num += e;
    }
  }
  double v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    const size_t e = num.find('e');
    // A result out of range with no exponent, or a positive one, raises Overflow, as with "1e999".
    // A negative exponent gives 0.
    if (e == std::string::npos || num[e + 1] != '-') raise(err::Overflow);
    v = 0.0;
  }
  return v;
}

QString Hex(const Variant& value) { return digitsInBase(value, 16); }
QString Oct(const Variant& value) { return digitsInBase(value, 8); }

// Fix truncates toward zero (-2.5 gives -2) and Int rounds down (-2.5 gives -3).
double Fix(double value) { return std::trunc(value); }
double Int(double value) { return std::floor(value); }

QString doubleToString(double value) { return formatSignificant(value, 15); }
QString singleToString(float value) { return formatSignificant(static_cast<double>(value), 7); }

// --- Dates ---------------------------------------------------------------------------------------

bool dateToParts(double date, DateParts& parts) { return splitDate(date, parts, 1); }

bool partsToDate(const DateParts& p, double& date) {
  // Years 0-99 are windowed. Any field out of range returns false rather than raising, and
  // milliseconds are kept.
  const int year = p.year >= 0 && p.year < 100 ? windowYear(p.year) : p.year;
  if (!validDate(year, p.month, p.day)) return false;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
      p.millisecond < 0 || p.millisecond > 999)
    return false;
  const int64_t day = daysFromCivil(year, p.month, p.day) + kDateEpochToUnix;
  if (!dayInRange(day)) return false;
  date = composeDate(day, (int64_t{p.hour} * 3600 + p.minute * 60 + p.second) * 1000 + p.millisecond);
  return true;
}

double DateSerial(int year, int month, int day) {
  const int64_t y = year >= 0 && year < 100 ? windowYear(year) : year;
  // Months are counted in one total and split with floor division, so extra months roll over. For
  // example, (2021, 13, 1) gives January 2022, and month 0 gives December of the year before.
  const int64_t months = y * 12 + (int64_t{month} - 1);
  const int64_t yy = months >= 0 ? months / 12 : (months - 11) / 12;
  const int mm = static_cast<int>(months - yy * 12) + 1;
  // Years up to 10000 are let through because the day offset may still bring the date back into
  // range. The check below decides.
  if (yy < 0 || yy > 10000) raise(err::InvalidProcedureCall);
  // The day is added as an offset from the first of the month, so day 0 is the last day of the
  // month before. For example, (2000, 1, 1) gives 10957 + 25569 = 36526.
  const int64_t serial = daysFromCivil(yy, mm, 1) + (int64_t{day} - 1) + kDateEpochToUnix;
  if (!dayInRange(serial)) raise(err::InvalidProcedureCall);
  return static_cast<double>(serial);
}

double TimeSerial(int hour, int minute, int second) {
  const int64_t total = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  // The total is not limited to one day. For example, (25, 0, 0) gives about 1.0417, and negative
  // totals give negative values.
  const double date = static_cast<double>(total) / 86400.0;
  if (!(date > kMinDate - 1.0 && date < kMaxDate + 1.0)) raise(err::InvalidProcedureCall);
  return date;
}

double Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  DateParts p;
  p.year = d.year(), p.month = d.month(), p.day = d.day();
  p.hour = t.hour(), p.minute = t.minute(), p.second = t.second(), p.millisecond = t.msec();
  double date = 0;
  // partsToDate returns false only for parts outside its ranges; in that case the function returns
  // 0.
  partsToDate(p, date);
  return date;
}

QString formatDate(double date, const QString& picture) {
  DateParts p;
  // Rounds to whole seconds before formatting, and raises InvalidProcedureCall when the date is
  // out of range.
  if (!splitDate(date, p, 1000)) raise(err::InvalidProcedureCall);
  return formatDate(p, picture);
}

QString formatDate(const DateParts& p, const QString& picture) {
  // Only these letters are read as fields. Others, including "g", are copied as written.
  return formatDate(p, picture, RegionalSettings::current(), u"dMyhHmst");
}

QString formatDate(const DateParts& p, const QString& picture, const RegionalSettings& rs, QStringView fields) {
  auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
  auto name = [](const QStringList& list, int i) { return i >= 0 && i < list.size() ? list[i] : QString(); };
  QString out;
  for (qsizetype i = 0; i < picture.size();) {
    const QChar c = picture[i];
    // Text between single quotes is copied as it stands. A doubled quote inside it gives one
    // quote, and an unterminated quote runs to the end.
    if (c == u'\'') {
      qsizetype j = i + 1;
      for (; j < picture.size(); ++j) {
        if (picture[j] == u'\'') {
          if (j + 1 < picture.size() && picture[j + 1] == u'\'') {
            out += u'\'';
            ++j;
            continue;
          }
          break;
        }
        out += picture[j];
      }
      // An empty literal, two quotes with nothing between them, gives one quote.
      if (j == i + 1 && j < picture.size()) out += u'\'';  // '' outside a literal
      i = j + 1;
      continue;
    }
    qsizetype run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (!fields.contains(c)) {
      out += QString(run, c);
      i += run;
      continue;
    }
    // Converts to the 12-hour clock: hour 0 gives 12 and hour 13 gives 1.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const QString& meridiem = p.hour < 12 ? rs.amDesignator : rs.pmDesignator;
    switch (c.unicode()) {
      case u'd':
        // One letter gives no padding, two give two digits, three give the short day name and four
        // or more the full name; "M" follows the same rule with month names.
        out += run == 1   ? QString::number(p.day)
               : run == 2 ? two(p.day)
               : run == 3 ? name(rs.abbrevDayNames, p.dayOfWeek)
                          : name(rs.dayNames, p.dayOfWeek);
        break;
      case u'M':
        out += run == 1   ? QString::number(p.month)
               : run == 2 ? two(p.month)
               : run == 3 ? name(rs.abbrevMonthNames, p.month - 1)
                          : name(rs.monthNames, p.month - 1);
        break;
      case u'y':
        // One "y" gives the last two digits unpadded (2005 gives "5"), two give "05", and three or
        // more give the full year.
        out += run == 1 ? QString::number(p.year % 100) : run == 2 ? two(p.year % 100) : QString::number(p.year);
        break;
      case u'h':
        out += run == 1 ? QString::number(hour12) : two(hour12);
        break;
      case u'H':
        out += run == 1 ? QString::number(p.hour) : two(p.hour);
        break;
      case u'm':
        out += run == 1 ? QString::number(p.minute) : two(p.minute);
        break;
      case u's':
        out += run == 1 ? QString::number(p.second) : two(p.second);
        break;
      case u't':
        // A single "t" gives only the first letter of the designator.
        out += run == 1 ? meridiem.left(1) : meridiem;
        break;
      case u'g':
        out += QStringLiteral("A.D.");
        break;
      default:
        out += QString(run, c);
        break;
    }
    i += run;
  }
  return out;
}

bool parseDate(const QString& text, double& date) { return parseDateText(text, date); }

// --- Variant conversions -------------------------------------------------------------------------

Variant VariantChangeType(const Variant& v, VarType vt) {
  // The order of checks matters. Array targets come first, then the VT_VARIANT pass-through, then
  // array sources are refused, then a value already of the target type is returned as it is.
  if (vt & VT_ARRAY) return changeArray(v, vt);
  if (vt == VT_VARIANT) return v;
  if (v.isArray()) mismatch();
  const VarType from = v.vt();
  if (from == vt) return v;
  // Null converts only to Null; Empty converts to Null or to a value type.
  if (from == VT_NULL) {
    if (vt == VT_NULL) return v;
    mismatch();
  }
  if (vt == VT_EMPTY) {
    if (from == VT_EMPTY) return v;
    mismatch();
  }
  if (vt == VT_NULL) {
    if (from == VT_EMPTY) return Variant::null();
    mismatch();
  }
  if (v.isObject() || from == VT_ERROR || vt == VT_ERROR || vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    // Objects are returned unchanged for VT_DISPATCH or VT_UNKNOWN, and refused for every other
    // target. Error values never convert.
    if (v.isObject() && (vt == VT_DISPATCH || vt == VT_UNKNOWN)) return v;
    mismatch();
  }
  // From here on the source is Empty, a string or a number.
  if (from != VT_EMPTY && from != VT_BSTR && !v.isNumeric()) mismatch();

  IntRange range;
  if (integerRange(vt, range)) return toIntegerType(v, vt, range);
  switch (vt) {
    case VT_R4:
      return toSingleType(v);
    case VT_R8:
      return toDoubleType(v);
    case VT_CY:
      return toCurrencyType(v);
    case VT_DECIMAL:
      return toDecimalType(v);
    case VT_DATE:
      return toDateType(v);
    case VT_BOOL:
      return toBoolType(v);
    case VT_BSTR:
      return Variant(numberText(v));
    default:
      mismatch();
  }
}

QString Variant::toString() const {
  // Booleans give "True"/"False" and errors give "Error n". Strings are returned directly, and
  // Null raises InvalidUseOfNull through implicitConvert.
  if (vt_ == VT_BOOL) return rawInt() ? QStringLiteral("True") : QStringLiteral("False");
  if (vt_ == VT_ERROR) return QStringLiteral("Error %1").arg(rawInt());
  if (vt_ == VT_BSTR) return rawString();
  return implicitConvert(*this, VT_BSTR).rawString();
}

// Each accessor converts with range checks through implicitConvert, then narrows the stored raw
// value to its return type. toBool is true for any non-zero value.
int16_t Variant::toInteger() const { return static_cast<int16_t>(implicitConvert(*this, VT_I2).rawInt()); }
int32_t Variant::toLong() const { return static_cast<int32_t>(implicitConvert(*this, VT_I4).rawInt()); }
float Variant::toSingle() const { return static_cast<float>(implicitConvert(*this, VT_R4).rawDouble()); }
double Variant::toDouble() const { return implicitConvert(*this, VT_R8).rawDouble(); }
bool Variant::toBool() const { return implicitConvert(*this, VT_BOOL).rawInt() != 0; }
double Variant::toDate() const { return implicitConvert(*this, VT_DATE).rawDouble(); }
Currency Variant::toCurrency() const { return implicitConvert(*this, VT_CY).rawCurrency(); }
int64_t Variant::toInt64() const { return implicitConvert(*this, VT_I8).rawInt(); }
uint8_t Variant::toByte() const { return static_cast<uint8_t>(implicitConvert(*this, VT_UI1).rawUInt()); }

}  // namespace rt
