/*
 * Implements Variant, a tagged value: vt_ names the COM-style type, and data_ holds one of a few
 * storage kinds. Signed integers, booleans, error codes and currency go in int64_t, unsigned
 * integers in uint64_t, and floats and dates in double. Strings, decimals and object references
 * are stored as they are, and arrays through a shared pointer. Constructors and the from*
 * factories choose the tag and widen the value, and the raw accessors read it back with std::get,
 * which throws when the storage does not match. SafeArray keeps all its elements in one flat
 * vector addressed by offset.
 */
#include "platform/runtime/Variant.h"

#include "platform/runtime/RuntimeError.h"

#include <cmath>
#include <stdexcept>

namespace rt {

Variant::Variant(int16_t v) : vt_(VT_I2), data_(int64_t{v}) {}
Variant::Variant(int32_t v) : vt_(VT_I4), data_(int64_t{v}) {}
Variant::Variant(int64_t v) : vt_(VT_I8), data_(v) {}
Variant::Variant(int8_t v) : vt_(VT_I1), data_(int64_t{v}) {}
Variant::Variant(uint8_t v) : vt_(VT_UI1), data_(uint64_t{v}) {}
Variant::Variant(uint16_t v) : vt_(VT_UI2), data_(uint64_t{v}) {}
Variant::Variant(uint32_t v) : vt_(VT_UI4), data_(uint64_t{v}) {}
Variant::Variant(uint64_t v) : vt_(VT_UI8), data_(v) {}
Variant::Variant(float v) : vt_(VT_R4), data_(double{v}) {}
Variant::Variant(double v) : vt_(VT_R8), data_(v) {}
// True is stored as VARIANT_TRUE, not 1, the same value fromInteger stores for any nonzero input.
Variant::Variant(bool v) : vt_(VT_BOOL), data_(int64_t{v ? VARIANT_TRUE : VARIANT_FALSE}) {}
Variant::Variant(const QString& v) : vt_(VT_BSTR), data_(v) {}
Variant::Variant(const char* v) : vt_(VT_BSTR), data_(QString::fromUtf8(v)) {}
Variant::Variant(Currency v) : vt_(VT_CY), data_(v.scaled) {}
Variant::Variant(const Decimal& v) : vt_(VT_DECIMAL), data_(v) {}
Variant::Variant(ObjectRef v) : vt_(v ? VT_DISPATCH : VT_EMPTY), data_(std::move(v)) {
  // A null object reference makes an Empty Variant, with data_ reset so no null ObjectRef is kept.
  if (vt_ == VT_EMPTY) data_ = std::monostate{};
}
Variant::Variant(const SafeArray& v)
    : vt_(static_cast<VarType>(VT_ARRAY | v.elementType())), data_(std::make_shared<SafeArray>(v)) {}
Variant::Variant(SafeArray&& v)
    : vt_(static_cast<VarType>(VT_ARRAY | v.elementType())), data_(std::make_shared<SafeArray>(std::move(v))) {}

Variant::Variant(const Variant& other) = default;
Variant::Variant(Variant&& other) noexcept = default;
Variant& Variant::operator=(const Variant& other) = default;
Variant& Variant::operator=(Variant&& other) noexcept = default;
Variant::~Variant() = default;

Variant Variant::null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

Variant Variant::fromDate(double days) {
  // Built as an R8 and then retagged, so a date keeps its day count in the double storage.
  Variant v(days);
  v.vt_ = VT_DATE;
  return v;
}

Variant Variant::fromError(int32_t scode) {
  // The int64_t wrapper picks the 64-bit constructor, so the code is kept sign-extended before the
  // tag becomes VT_ERROR.
  Variant v(int64_t{scode});
  v.vt_ = VT_ERROR;
  return v;
}

Variant Variant::fromInteger(VarType vt, int64_t value) {
  Variant v;
  v.vt_ = vt;
  // Narrowing casts wrap values outside the type's range: for VT_I1, 200 becomes -56; for VT_UI1,
  // -1 becomes 255.
  switch (vt) {
    case VT_I1:
      v.data_ = int64_t{static_cast<int8_t>(value)};
      break;
    case VT_I2:
      v.data_ = int64_t{static_cast<int16_t>(value)};
      break;
    case VT_I4:
    case VT_INT:
      v.data_ = int64_t{static_cast<int32_t>(value)};
      break;
    case VT_I8:
      v.data_ = value;
      break;
    case VT_ERROR:
      v.data_ = int64_t{static_cast<int32_t>(value)};
      break;
    case VT_BOOL:
      v.data_ = int64_t{value ? VARIANT_TRUE : VARIANT_FALSE};
      break;
    case VT_UI1:
      v.data_ = uint64_t{static_cast<uint8_t>(value)};
      break;
    case VT_UI2:
      v.data_ = uint64_t{static_cast<uint16_t>(value)};
      break;
    case VT_UI4:
    case VT_UINT:
      v.data_ = uint64_t{static_cast<uint32_t>(value)};
      break;
    case VT_UI8:
      v.data_ = static_cast<uint64_t>(value);
      break;
    default:
      throw std::logic_error("Variant::fromInteger: not an integer type");
  }
  return v;
}

bool Variant::isNumeric() const {
  switch (vt_) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
}

int64_t Variant::rawInt() const { return std::get<int64_t>(data_); }
uint64_t Variant::rawUInt() const { return std::get<uint64_t>(data_); }
double Variant::rawDouble() const { return std::get<double>(data_); }
const QString& Variant::rawString() const { return std::get<QString>(data_); }
const Decimal& Variant::rawDecimal() const { return std::get<Decimal>(data_); }
Currency Variant::rawCurrency() const { return Currency{std::get<int64_t>(data_)}; }
ObjectRef Variant::rawObject() const {
  if (auto p = std::get_if<ObjectRef>(&data_)) return *p;
  return nullptr;
}
const SafeArray& Variant::array() const { return *std::get<std::shared_ptr<SafeArray>>(data_); }
SafeArray& Variant::array() {
  auto& p = std::get<std::shared_ptr<SafeArray>>(data_);
  // Copies of a Variant share one SafeArray. The first non-const access while it is shared clones
  // it, so writes never reach the other copies.
  if (p.use_count() > 1) p = std::make_shared<SafeArray>(*p);  // arrays are values
  return *p;
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.vt_ != b.vt_) return false;
  // Arrays compare by contents and objects by reference identity. Anything else compares by
  // storage once the tags match, so 1 as VT_I2 and 1 as VT_I4 are unequal.
  if (a.isArray()) return a.array() == b.array();
  if (a.isObject()) return a.rawObject() == b.rawObject();
  return a.data_ == b.data_;
}

SafeArray::SafeArray(VarType elementType, std::vector<ArrayBound> bounds)
    : elementType_(elementType), bounds_(std::move(bounds)) {
  // An array with no dimensions holds no elements; otherwise the size is the product of every
  // dimension's count, for example counts 3 and 4 give 12.
  size_t n = bounds_.empty() ? 0 : 1;
  for (auto& b : bounds_) n *= b.count;
  elements_.resize(n);
}

SafeArray SafeArray::vector(VarType elementType, int32_t lbound, std::vector<Variant> values) {
  SafeArray a;
  a.elementType_ = elementType;
  a.bounds_ = {ArrayBound{lbound, static_cast<uint32_t>(values.size())}};
  a.elements_ = std::move(values);
  return a;
}

int32_t SafeArray::lbound(int dim) const {
  if (dim < 1 || dim > dims()) raise(err::SubscriptOutOfRange);
  return bounds_[dim - 1].lbound;
}

int32_t SafeArray::ubound(int dim) const {
  if (dim < 1 || dim > dims()) raise(err::SubscriptOutOfRange);
  return bounds_[dim - 1].ubound();
}

size_t SafeArray::offset(const std::vector<int32_t>& indices) const {
  if (indices.size() != bounds_.size()) raise(err::SubscriptOutOfRange);
  size_t off = 0, stride = 1;
  for (size_t d = 0; d < bounds_.size(); ++d) {
    // The index is computed in 64 bits, so an index far from a negative lower bound cannot
    // overflow before the range check.
    int64_t i = int64_t{indices[d]} - bounds_[d].lbound;
    if (i < 0 || i >= int64_t{bounds_[d].count}) raise(err::SubscriptOutOfRange);
    // The first index varies fastest. With counts 3 and 4 and lower bounds 1, indices (2,3) give
    // (2-1)*1 + (3-1)*3 = 7.
    off += static_cast<size_t>(i) * stride;
    stride *= bounds_[d].count;
  }
  return off;
}

// A single index goes through the same offset check, so it raises Subscript out of range on an
// array with more than one dimension.
const Variant& SafeArray::at(int32_t index) const { return elements_[offset({index})]; }
Variant& SafeArray::at(int32_t index) { return elements_[offset({index})]; }
const Variant& SafeArray::at(const std::vector<int32_t>& indices) const { return elements_[offset(indices)]; }
Variant& SafeArray::at(const std::vector<int32_t>& indices) { return elements_[offset(indices)]; }

}  // namespace rt
