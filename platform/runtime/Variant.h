// The VARIANT value of the run-time: Empty, Null, the numeric and text types, dates, currency,
// decimal, object references and arrays, with the platform's conversion rules.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace rt {

using VarType = uint16_t;

// Type codes of VARIANT (VT_*); an array is VT_ARRAY plus the element type.
constexpr VarType VT_EMPTY = 0;
constexpr VarType VT_NULL = 1;
constexpr VarType VT_I2 = 2;
constexpr VarType VT_I4 = 3;
constexpr VarType VT_R4 = 4;
constexpr VarType VT_R8 = 5;
constexpr VarType VT_CY = 6;
constexpr VarType VT_DATE = 7;
constexpr VarType VT_BSTR = 8;
constexpr VarType VT_DISPATCH = 9;
constexpr VarType VT_ERROR = 10;
constexpr VarType VT_BOOL = 11;
constexpr VarType VT_VARIANT = 12;
constexpr VarType VT_UNKNOWN = 13;
constexpr VarType VT_DECIMAL = 14;
constexpr VarType VT_I1 = 16;
constexpr VarType VT_UI1 = 17;
constexpr VarType VT_UI2 = 18;
constexpr VarType VT_UI4 = 19;
constexpr VarType VT_I8 = 20;
constexpr VarType VT_UI8 = 21;
constexpr VarType VT_INT = 22;
constexpr VarType VT_UINT = 23;
constexpr VarType VT_ARRAY = 0x2000;
constexpr VarType VT_TYPEMASK = 0x0FFF;

constexpr int16_t VARIANT_TRUE = -1;
constexpr int16_t VARIANT_FALSE = 0;

// Currency: a 64-bit integer scaled by 10,000.
struct Currency {
  int64_t scaled = 0;
  friend bool operator==(const Currency&, const Currency&) = default;
};

// Decimal: a 96-bit unsigned mantissa, a sign and a power-of-ten scale from 0 to 28.
struct Decimal {
  uint32_t hi = 0;  // upper 32 bits of the mantissa
  uint64_t lo = 0;  // lower 64 bits of the mantissa
  uint8_t scale = 0;
  bool negative = false;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Base of every object a variant can refer to (VT_DISPATCH / VT_UNKNOWN).
class Object {
 public:
  virtual ~Object() = default;
  // The type name as the run-time's TypeName shows it, for example "OPCItem".
  virtual QString typeName() const = 0;
};
using ObjectRef = std::shared_ptr<Object>;

class SafeArray;

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(int16_t v);
  Variant(int32_t v);
  Variant(int64_t v);
  Variant(int8_t v);
  Variant(uint8_t v);
  Variant(uint16_t v);
  Variant(uint32_t v);
  Variant(uint64_t v);
  Variant(float v);
  Variant(double v);
  Variant(bool v);
  Variant(const QString& v);
  Variant(const char* v);
  Variant(Currency v);
  Variant(const Decimal& v);
  Variant(ObjectRef v);
  Variant(const SafeArray& v);
  Variant(SafeArray&& v);
  // Defined out of line: inlined, the moves of the value's storage draw false
  // "may be used uninitialized" warnings from GCC 12 in callers.
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  static Variant null();
  static Variant fromDate(double days);     // VT_DATE: days since 1899-12-30
  static Variant fromError(int32_t scode);  // VT_ERROR
  // A value of the given integer type code (I1, UI1, I2, UI2, I4, UI4, I8, UI8, INT, UINT, BOOL, ERROR).
  static Variant fromInteger(VarType vt, int64_t v);

  VarType vt() const { return vt_; }
  VarType elementType() const { return vt_ & VT_TYPEMASK; }
  bool isEmpty() const { return vt_ == VT_EMPTY; }
  bool isNull() const { return vt_ == VT_NULL; }
  bool isArray() const { return (vt_ & VT_ARRAY) != 0; }
  bool isObject() const { return vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN; }
  bool isString() const { return vt_ == VT_BSTR; }
  // Numeric in the run-time's sense: the integer, float, currency, decimal, date and Boolean types.
  bool isNumeric() const;

  // The stored value without conversion. Calling the wrong one is a programming error.
  int64_t rawInt() const;    // I1..I8, INT, BOOL (-1/0), ERROR, CY (scaled)
  uint64_t rawUInt() const;  // UI1..UI8, UINT
  double rawDouble() const;  // R4, R8, DATE
  const QString& rawString() const;
  const Decimal& rawDecimal() const;
  Currency rawCurrency() const;
  ObjectRef rawObject() const;
  const SafeArray& array() const;
  SafeArray& array();

  // The run-time's implicit conversions; they raise run-time errors
  // (13 type mismatch, 6 overflow, 94 invalid use of Null).
  QString toString() const;   // CStr
  int16_t toInteger() const;  // CInt, rounding half to even
  int32_t toLong() const;     // CLng, rounding half to even
  float toSingle() const;     // CSng
  double toDouble() const;    // CDbl
  bool toBool() const;        // CBool
  double toDate() const;      // CDate, as days since 1899-12-30
  Currency toCurrency() const;
  int64_t toInt64() const;
  uint8_t toByte() const;

  // Identity of type and value (not the run-time's loose comparison); for tests and caches.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  using Storage =
      std::variant<std::monostate, int64_t, uint64_t, double, QString, Decimal, std::shared_ptr<SafeArray>, ObjectRef>;
  VarType vt_ = VT_EMPTY;
  Storage data_;
};

// Bounds of one dimension of an array.
struct ArrayBound {
  int32_t lbound = 0;
  uint32_t count = 0;
  int32_t ubound() const { return lbound + static_cast<int32_t>(count) - 1; }
  friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// SAFEARRAY: elements of one type (VT_VARIANT holds any), one or more dimensions with bounds,
// stored in column-major order as the platform does.
class SafeArray {
 public:
  SafeArray() = default;
  SafeArray(VarType elementType, std::vector<ArrayBound> bounds);
  // A one-dimensional array with the given lower bound holding the values.
  static SafeArray vector(VarType elementType, int32_t lbound, std::vector<Variant> values);

  VarType elementType() const { return elementType_; }
  int dims() const { return static_cast<int>(bounds_.size()); }
  int32_t lbound(int dim = 1) const;  // raises 9 for a missing dimension
  int32_t ubound(int dim = 1) const;
  size_t size() const { return elements_.size(); }
  // Element by index in one dimension, or by indices in several; raises 9 out of range.
  const Variant& at(int32_t index) const;
  Variant& at(int32_t index);
  const Variant& at(const std::vector<int32_t>& indices) const;
  Variant& at(const std::vector<int32_t>& indices);
  const std::vector<Variant>& elements() const { return elements_; }
  const std::vector<ArrayBound>& bounds() const { return bounds_; }
  friend bool operator==(const SafeArray&, const SafeArray&) = default;

 private:
  size_t offset(const std::vector<int32_t>& indices) const;
  VarType elementType_ = VT_VARIANT;
  std::vector<ArrayBound> bounds_;
  std::vector<Variant> elements_;
};

// VariantChangeType: converts to the type code vt (arrays: element by element), with the
// platform's rules: text to every type with surrounding blanks ignored, "&H"/"&O" prefixes and
// the regional separators; rounding half to even. Raises the COM results
// &H8002000A (DISP_E_OVERFLOW) and &H80020005 (DISP_E_TYPEMISMATCH) as run-time errors.
Variant VariantChangeType(const Variant& v, VarType vt);

}  // namespace rt
