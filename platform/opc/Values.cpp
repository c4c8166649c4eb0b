/*
 * Turns a leaf's definition into values over time. stepAt maps a moment to a step counted from
 * startMs_, number computes the plain double for that step by the leaf's kind, and fromNumber puts
 * it into the leaf's type, rounding and limiting integers. sample combines these with any written
 * Memory into a Sample, so callers need only sample for a full value. One name table serves the
 * world file's type names in both directions, and fits and asNumber check and read numbers in the
 * same variant types.
 */
#include "platform/opc/Values.h"

#include <cmath>
#include <limits>
#include <vector>

namespace opc::sim {

namespace {

struct TypeName {
  const char* name;
  rt::VarType vt;
};

// Each type code appears once, so a name found here by varTypeFromName is the one varTypeName
// gives back.
constexpr TypeName kTypeNames[] = {
    {"EMPTY", rt::VT_EMPTY},     {"NULL", rt::VT_NULL},
    {"I2", rt::VT_I2},           {"I4", rt::VT_I4},
    {"R4", rt::VT_R4},           {"R8", rt::VT_R8},
    {"CY", rt::VT_CY},           {"DATE", rt::VT_DATE},
    {"BSTR", rt::VT_BSTR},       {"DISPATCH", rt::VT_DISPATCH},
    {"ERROR", rt::VT_ERROR},     {"BOOL", rt::VT_BOOL},
    {"VARIANT", rt::VT_VARIANT}, {"UNKNOWN", rt::VT_UNKNOWN},
    {"DECIMAL", rt::VT_DECIMAL}, {"I1", rt::VT_I1},
    {"UI1", rt::VT_UI1},         {"UI2", rt::VT_UI2},
    {"UI4", rt::VT_UI4},         {"I8", rt::VT_I8},
    {"UI8", rt::VT_UI8},         {"INT", rt::VT_INT},
    {"UINT", rt::VT_UINT},
};

// A reproducible pseudo-random number in [0, 1) for a step.
double unitRandom(uint64_t a, uint64_t b) {
  // The same a and b always give the same number, so a random leaf keeps its value through a step
  // and repeats it on every run.
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Keeps the top 53 bits and divides by 2^53, so the result is exactly representable and below 1.
  return double(x >> 11) / double(1ull << 53);
}

// Hashes the UTF-16 units of a name, so random leaves with different names follow different
// sequences and equal names follow the same one.
uint64_t nameSeed(const QString& s) {
  uint64_t h = 1469598103934665603ull;
  for (QChar c : s) h = (h ^ c.unicode()) * 1099511628211ull;
  return h;
}

// A decimal's 96-bit mantissa is split as hi times 2^64 plus lo; their product, 2^96, is the
// largest magnitude it holds.
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo64 = 18446744073709551616.0;

// x rounded and limited to the range of T; NaN gives 0.
template <class T>
int64_t clampTo(double x) {
  // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // The limits as doubles: 2^63 for int64_t's maximum, so compare below it.
  if (r < double(std::numeric_limits<T>::min())) return static_cast<int64_t>(std::numeric_limits<T>::min());
  // Compared with max + 1 because double(max) of int64_t rounds up to 2^63; 2^63 itself then
  // saturates instead of being cast out of range. For uint8_t, 300.4 rounds to 300, which is at
  // least 256, so it gives 255.
  if (r >= double(std::numeric_limits<T>::max()) + 1.0) return static_cast<int64_t>(std::numeric_limits<T>::max());
  return static_cast<int64_t>(r);
}

}  // namespace

std::optional<ValueKind> valueKindFromName(const QString& name) {
  // Whitespace and case are ignored, and a missing or blank kind counts as Memory.
  const QString n = name.trimmed().toLower();
  if (n == u"constant") return ValueKind::Constant;
  if (n == u"memory" || n.isEmpty()) return ValueKind::Memory;
  if (n == u"ramp") return ValueKind::Ramp;
  if (n == u"sine") return ValueKind::Sine;
  if (n == u"random") return ValueKind::Random;
  if (n == u"counter") return ValueKind::Counter;
  if (n == u"toggle") return ValueKind::Toggle;
  if (n == u"text") return ValueKind::Text;
  return std::nullopt;
}

// Gives an empty string for a value outside the enum.
QString valueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Constant:
      return QStringLiteral("constant");
    case ValueKind::Memory:
      return QStringLiteral("memory");
    case ValueKind::Ramp:
      return QStringLiteral("ramp");
    case ValueKind::Sine:
      return QStringLiteral("sine");
    case ValueKind::Random:
      return QStringLiteral("random");
    case ValueKind::Counter:
      return QStringLiteral("counter");
    case ValueKind::Toggle:
      return QStringLiteral("toggle");
    case ValueKind::Text:
      return QStringLiteral("text");
  }
  return {};
}

std::optional<rt::VarType> varTypeFromName(const QString& name) {
  // The "[]" suffix is removed before the "VT_" prefix, so "vt_r4[]" gives VT_R4 with VT_ARRAY.
  QString n = name.trimmed().toUpper();
  rt::VarType array = 0;
  if (n.endsWith(u"[]")) {
    array = rt::VT_ARRAY;
    n.chop(2);
  }
  if (n.startsWith(u"VT_")) n.remove(0, 3);
  bool ok = false;
  int code = n.toInt(&ok);
  // A decimal code is taken as it is, without checking it against the table: "8[]" gives code 8 as
  // an array. Negative codes and codes above 16 bits are refused.
  if (ok) {
    if (code < 0 || code > 0xFFFF) return std::nullopt;
    return static_cast<rt::VarType>(code | array);
  }
  for (const auto& t : kTypeNames)
    if (n == QLatin1String(t.name)) return static_cast<rt::VarType>(t.vt | array);
  return std::nullopt;
}

QString varTypeName(rt::VarType vt) {
  // A base type missing from the table is written as its decimal code, which varTypeFromName reads
  // back.
  rt::VarType base = vt & rt::VT_TYPEMASK;
  QString s;
  for (const auto& t : kTypeNames)
    if (t.vt == base) s = QLatin1String(t.name);
  if (s.isEmpty()) s = QString::number(base);
  if (vt & rt::VT_ARRAY) s += QStringLiteral("[]");
  return s;
}

bool ValueModel::changes(const LeafDef& leaf) const {
  // Constant and memory values change only when written; every other kind moves with time.
  return leaf.kind != ValueKind::Constant && leaf.kind != ValueKind::Memory;
}

int64_t ValueModel::stepAt(const LeafDef& leaf, int64_t nowMs) const {
  if (!changes(leaf)) return -1;
  // Moments before the start count as step 0. With stepMs 1000, 2500 ms after the start is step 2;
  // a stepMs of zero or less gives one step per millisecond.
  int64_t t = nowMs - startMs_;
  if (t < 0) t = 0;
  return leaf.stepMs > 0 ? t / leaf.stepMs : t;
}

double ValueModel::number(const LeafDef& leaf, int64_t index, int64_t step, int element) const {
  const double span = leaf.high - leaf.low;
  // index and element shift the phase, so the leaves of a generated range and the elements of an
  // array do not move in lockstep.
  const int64_t phase = index + element;
  const int64_t stepMs = leaf.stepMs > 0 ? leaf.stepMs : 1;
  switch (leaf.kind) {
    case ValueKind::Ramp: {
      // The range is cut into periodMs / stepMs equal parts (at least one), and high itself is
      // never reached. With low 0, high 100, period 10000 and step 1000 there are 10 parts, and
      // step 13 gives k 3 and the value 30.
      int64_t steps = std::max<int64_t>(1, leaf.periodMs / stepMs);
      int64_t k = (step + phase) % steps;
      return leaf.low + span * double(k) / double(steps);
    }
    case ValueKind::Sine: {
      double period = leaf.periodMs > 0 ? double(leaf.periodMs) : 1.0;
      // The time in ms of the step, plus a sixteenth of a period for each unit of phase; the wave
      // is centred between low and high with half the span as amplitude.
      double t = double(step * stepMs) + double(phase) * period / 16.0;
      return leaf.low + span / 2.0 + span / 2.0 * std::sin(2.0 * M_PI * t / period);
    }
    case ValueKind::Random:
      return leaf.low + span * unitRandom(nameSeed(leaf.name) + uint64_t(phase), uint64_t(step));
    case ValueKind::Counter: {
      // The counter wraps at span + increment (1 when the increment is not positive), so high is
      // reached. With low 0, high 10 and increment 1 the range is 11: steps 0 to 10 give 0 to 10,
      // and step 11 gives 0 again.
      double range = span + (leaf.increment > 0 ? leaf.increment : 1.0);
      double v = std::fmod(double(step + phase) * leaf.increment, range);
      // fmod keeps the sign of its first operand, so a negative increment is brought back into [0,
      // range).
      if (v < 0) v += range;
      return leaf.low + v;
    }
    case ValueKind::Toggle:
      return ((step + phase) % 2) ? leaf.high : leaf.low;
    default:
      break;
  }
  // Constant, memory and text kinds give their initial value when it is numeric, else 0.
  return leaf.initial.isNumeric() ? asNumber(leaf.initial).value_or(0) : 0;
}

rt::Variant ValueModel::fromNumber(double x, rt::VarType vt) {
  switch (vt) {
    // Integer types saturate through clampTo: 70000 as VT_I2 gives 32767.
    case rt::VT_I1:
      return rt::Variant::fromInteger(vt, clampTo<int8_t>(x));
    case rt::VT_I2:
      return rt::Variant::fromInteger(vt, clampTo<int16_t>(x));
    case rt::VT_I4:
    case rt::VT_INT:
      return rt::Variant::fromInteger(vt, clampTo<int32_t>(x));
    case rt::VT_I8:
      return rt::Variant::fromInteger(vt, clampTo<int64_t>(x));
    case rt::VT_UI1:
      return rt::Variant::fromInteger(vt, clampTo<uint8_t>(x));
    case rt::VT_UI2:
      return rt::Variant::fromInteger(vt, clampTo<uint16_t>(x));
    case rt::VT_UI4:
    case rt::VT_UINT:
      return rt::Variant::fromInteger(vt, clampTo<uint32_t>(x));
    case rt::VT_UI8:
      // Negative numbers give 0; positive ones are limited to the range of int64_t.
      return rt::Variant(static_cast<uint64_t>(x < 0 ? 0 : clampTo<int64_t>(x)));
    case rt::VT_R4:
      return rt::Variant(static_cast<float>(x));
    case rt::VT_BOOL:
      return rt::Variant(x != 0);
    case rt::VT_CY:
      // Currency holds ten-thousandths, so 1.23456 becomes 12346.
      return rt::Variant(rt::Currency{clampTo<int64_t>(x * 10000.0)});
    case rt::VT_DATE:
      return rt::Variant::fromDate(x);
    case rt::VT_BSTR:
      // Ten significant digits.
      return rt::Variant(QString::number(x, 'g', 10));
    case rt::VT_ERROR:
      return rt::Variant::fromError(static_cast<int32_t>(clampTo<int32_t>(x)));
    case rt::VT_DECIMAL: {
      // Four decimals in the 96-bit mantissa; beyond it the largest mantissa.
      rt::Decimal d;
      d.scale = 4;
      // Works on the rounded magnitude in ten-thousandths; NaN gives a zero decimal with scale 4.
      const double scaled = std::round(std::fabs(x) * 10000.0);
      if (std::isnan(scaled)) return rt::Variant(d);
      if (scaled >= kTwo64 * kTwo32) {
        d.hi = std::numeric_limits<uint32_t>::max();
        d.lo = std::numeric_limits<uint64_t>::max();
      } else {
        // Example: -1.5 gives scaled 15000, hi 0, lo 15000, negative.
        d.hi = static_cast<uint32_t>(std::floor(scaled / kTwo64));
        d.lo = static_cast<uint64_t>(scaled - double(d.hi) * kTwo64);
      }
      // A value that rounds to zero, such as -0.00001, is never marked negative.
      d.negative = x < 0 && (d.lo != 0 || d.hi != 0);
      return rt::Variant(d);
    }
    case rt::VT_EMPTY:
      return rt::Variant();
    case rt::VT_NULL:
      return rt::Variant::null();
    default:
      // VT_R8 and types not listed keep the double.
      return rt::Variant(x);
  }
}

bool ValueModel::fits(double x, rt::VarType vt) {
  // Infinities and NaN fit no type, not even those that take any finite number.
  if (!std::isfinite(x)) return false;
  auto within = [x](double lo, double hi) { return x >= lo && x <= hi; };
  switch (vt) {
    case rt::VT_I1:
      return within(-128, 127);
    case rt::VT_I2:
      return within(-32768, 32767);
    case rt::VT_I4:
    case rt::VT_INT:
    case rt::VT_ERROR:
      return within(-2147483648.0, 2147483647.0);
    case rt::VT_I8:
      // The upper bound is exclusive because 2^63 is a double but not an int64_t.
      return x >= -9223372036854775808.0 && x < 9223372036854775808.0;
    case rt::VT_UI1:
      return within(0, 255);
    case rt::VT_UI2:
      return within(0, 65535);
    case rt::VT_UI4:
    case rt::VT_UINT:
      return within(0, 4294967295.0);
    case rt::VT_UI8:
      return x >= 0 && x < 9223372036854775808.0;  // what the simulation's integers hold
    case rt::VT_R4:
      return within(-double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
    case rt::VT_CY:
      // Matches fromNumber: the scaled value must fit an int64_t.
      return std::fabs(x) * 10000.0 < 9223372036854775808.0;
    case rt::VT_DECIMAL:
      // The scaled magnitude must stay below the 2^96 that fromNumber saturates at.
      return std::fabs(x) * 10000.0 < kTwo64 * kTwo32;
    case rt::VT_DATE:
      return within(-657434.0, 2958465.999999);  // the years 100 to 9999
    default:
      return true;
  }
}

std::optional<double> ValueModel::asNumber(const rt::Variant& v) {
  switch (v.vt()) {
    case rt::VT_I1:
    case rt::VT_I2:
    case rt::VT_I4:
    case rt::VT_I8:
    case rt::VT_INT:
    case rt::VT_ERROR:
      return double(v.rawInt());
    case rt::VT_BOOL:
      // A nonzero boolean reads as -1, not 1.
      return v.rawInt() ? -1.0 : 0.0;
    case rt::VT_UI1:
    case rt::VT_UI2:
    case rt::VT_UI4:
    case rt::VT_UI8:
    case rt::VT_UINT:
      return double(v.rawUInt());
    case rt::VT_R4:
    case rt::VT_R8:
    case rt::VT_DATE:
      return v.rawDouble();
    case rt::VT_CY:
      return double(v.rawCurrency().scaled) / 10000.0;
    case rt::VT_DECIMAL: {
      const auto& d = v.rawDecimal();
      // Mantissa over 10^scale; a mantissa above 2^53 loses its lowest digits.
      double m = double(d.hi) * 18446744073709551616.0 + double(d.lo);
      m /= std::pow(10.0, d.scale);
      return d.negative ? -m : m;
    }
    default:
      // Texts, empty values and arrays have no numeric reading.
      return std::nullopt;
  }
}

bool ValueModel::isNumericType(rt::VarType vt) {
  // The same types that asNumber reads, including VT_BOOL and VT_ERROR.
  switch (vt) {
    case rt::VT_I1:
    case rt::VT_I2:
    case rt::VT_I4:
    case rt::VT_I8:
    case rt::VT_INT:
    case rt::VT_UI1:
    case rt::VT_UI2:
    case rt::VT_UI4:
    case rt::VT_UI8:
    case rt::VT_UINT:
    case rt::VT_R4:
    case rt::VT_R8:
    case rt::VT_CY:
    case rt::VT_DATE:
    case rt::VT_DECIMAL:
    case rt::VT_BOOL:
    case rt::VT_ERROR:
      return true;
    default:
      return false;
  }
}

Sample ValueModel::sample(const LeafDef& leaf, int64_t index, int64_t nowMs, const Memory* memory) const {
  Sample s;
  // The quality always comes from the leaf definition, also for written values.
  s.quality = leaf.quality;
  const int64_t step = stepAt(leaf, nowMs);
  // A written value holds for good on a constant or memory leaf, but on a changing leaf only
  // within the step it was written; from the next step the generated value returns.
  if (memory && (step < 0 || memory->step == step)) {
    s.value = memory->value;
    s.timeStamp = memory->timeStamp;
    return s;
  }
  // An unwritten constant or memory leaf shows its initial value, stamped with the start date.
  if (step < 0) {
    s.value = leaf.initial;
    s.timeStamp = dateAt(startMs_);
    return s;
  }
  // Stamped with the start of the current step, not the moment of reading, so every read within a
  // step sees the same time stamp.
  s.timeStamp = dateAt(startMs_ + step * (leaf.stepMs > 0 ? leaf.stepMs : 1));
  const rt::VarType base = leaf.type & rt::VT_TYPEMASK;
  auto element = [&](int e) -> rt::Variant {
    if (leaf.kind == ValueKind::Text || base == rt::VT_BSTR) {
      if (!leaf.texts.isEmpty()) {
        int64_t n = leaf.texts.size();
        // The double remainder keeps the position non-negative even when the sum is negative.
        return rt::Variant(leaf.texts[static_cast<int>(((step + index + e) % n + n) % n)]);
      }
      // A text leaf without texts shows its step number as text; a BSTR leaf of another kind
      // without texts falls through to a number written by fromNumber.
      if (leaf.kind == ValueKind::Text) return rt::Variant(QString::number(step + index + e));
    }
    rt::VarType vt = base;
    // VARIANT and EMPTY leaves take their numbers as VT_R8.
    if (vt == rt::VT_VARIANT || vt == rt::VT_EMPTY) vt = rt::VT_R8;
    return fromNumber(number(leaf, index, step, e), vt);
  };
  if (leaf.type & rt::VT_ARRAY) {
    std::vector<rt::Variant> values;
    // An array length of zero or less gives one element.
    const int n = leaf.arrayLength > 0 ? leaf.arrayLength : 1;
    values.reserve(n);
    for (int e = 0; e < n; ++e) {
      if (base == rt::VT_VARIANT) {
        // Mixed elements: a number, an integer and a text in turn.
        double x = number(leaf, index, step, e);
        if (e % 3 == 0)
          values.push_back(rt::Variant(x));
        else if (e % 3 == 1)
          values.push_back(fromNumber(x, rt::VT_I4));
        else
          values.push_back(rt::Variant(QString::number(x, 'g', 6)));
      } else {
        values.push_back(element(e));
      }
    }
    s.value = rt::Variant(rt::SafeArray::vector(base, 0, std::move(values)));
  } else {
    s.value = element(0);
  }
  return s;
}

}  // namespace opc::sim
