// The controller notations of integer values: hexadecimal B#16#FF, W#16#00FF, DW#16#000000FF and
// binary B#2#1111.1111 with the bits in groups of four, for the item's data type.
#include "core/Global.h"

#include "platform/runtime/RuntimeError.h"

#include <QStringList>

namespace Global {

namespace {

struct Notation {
  int bytes;
  const char* hexPrefix;
  const char* binPrefix;
};

// The notation of a data type, or nothing for a type without one.
const Notation* notationOf(int32_t vt) {
  static const Notation byteNotation{1, "B#16#", "B#2#"};
  static const Notation wordNotation{2, "W#16#", "W#2#"};
  static const Notation dwordNotation{4, "DW#16#", "DW#2#"};
  switch (vt) {
    case rt::VT_I1:
    case rt::VT_UI1:
      return &byteNotation;
    case rt::VT_I2:
    case rt::VT_UI2:
      return &wordNotation;
    case rt::VT_I4:
    case rt::VT_UI4:
      return &dwordNotation;
    default:
      return nullptr;
  }
}

// The value of a hexadecimal digit, or -1.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

bool isSigned(int32_t vt) { return vt == rt::VT_I1 || vt == rt::VT_I2 || vt == rt::VT_I4; }

rt::Variant changeType(const rt::Variant& value, int32_t vt) {
  return rt::VariantChangeType(value, static_cast<rt::VarType>(vt));
}

// Reads hexadecimal digits as the platform reads "&H" followed by them as a 32-bit integer
// (13 when they are no hexadecimal number, 6 when they need more than 32 bits), and gives the
// decimal text of the value in the item's type. Digits that fit the type's width are its bit
// pattern, read as a two's complement number for the signed types.
QString hexDigitsToDecimal(QString digits, int32_t vt) {
  while (digits.endsWith(QLatin1Char(' '))) digits.chop(1);
  if (digits.isEmpty()) rt::raise(rt::err::TypeMismatch);
  uint64_t value = 0;
  for (QChar c : digits) {
    const int digit = hexDigit(c);
    if (digit < 0) rt::raise(rt::err::TypeMismatch);
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) rt::raise(rt::err::Overflow);
  }

  const Notation* notation = notationOf(vt);
  const int bits = notation ? notation->bytes * 8 : 0;
  if (notation && (bits == 32 || value < (uint64_t{1} << bits))) {
    int64_t number = static_cast<int64_t>(value);
    if (isSigned(vt) && (value >> (bits - 1)) != 0) number -= int64_t{1} << bits;
    return changeType(rt::Variant(number), vt).toString();
  }
  // Wider than the type, or a type without a notation: the platform's 32-bit reading.
  const auto number = static_cast<int32_t>(static_cast<uint32_t>(value));
  return changeType(rt::Variant(number), vt).toString();
}

QString bitsOfHexDigit(QChar c) { return QString::number(hexDigit(c), 2).rightJustified(4, QLatin1Char('0')); }

}  // namespace

QString Dez2Hex(QString text, int32_t vt) {
  const rt::Variant value = changeType(rt::Variant(text), vt);
  const Notation* notation = notationOf(vt);
  if (!notation) return {};
  const int width = notation->bytes * 2;
  const auto pattern = static_cast<uint32_t>(static_cast<uint64_t>(value.toInt64()));
  QString digits = QString::number(pattern, 16).toUpper();
  if (digits.size() > width) digits = digits.right(width);
  return QLatin1String(notation->hexPrefix) + digits.rightJustified(width, QLatin1Char('0'));
}

QString Dez2Bin(QString text, int32_t vt) {
  const QString hex = Dez2Hex(text, vt);
  const Notation* notation = notationOf(vt);
  if (!notation) rt::raise(rt::err::InvalidProcedureCall);  // no group of bits to write
  QStringList groups;
  for (QChar c : hex.right(notation->bytes * 2)) groups.append(bitsOfHexDigit(c));
  return QLatin1String(notation->binPrefix) + groups.join(QLatin1Char('.'));
}

QString Hex2Dez(QString text, int32_t vt) {
  if (const Notation* notation = notationOf(vt)) text.remove(QLatin1String(notation->hexPrefix), Qt::CaseSensitive);
  return hexDigitsToDecimal(text, vt);
}

QString Bin2Dez(QString text, int32_t vt) {
  const Notation* notation = notationOf(vt);
  if (notation) text.remove(QLatin1String(notation->binPrefix), Qt::CaseSensitive);
  const QStringList groups = text.isEmpty() ? QStringList{} : text.split(QLatin1Char('.'));
  const int expected = notation ? notation->bytes * 2 : 0;
  if (groups.size() != expected) {
    rt::raise(-1, QStringLiteral("Bin2Dez"), QStringLiteral("Wrong number of bytes"));
  }
  static const QStringList fields = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                     "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
  QString digits;
  for (int i = 0; i < groups.size(); ++i) {
    const auto digit = fields.indexOf(groups[i]);
    if (digit < 0) {
      rt::raise(-1, QStringLiteral("Bin2Dez"),
                QStringLiteral("Bit field %1 ('%2') is not valid").arg(i).arg(groups[i]));
    }
    digits += QString::number(digit, 16).toUpper();
  }
  return hexDigitsToDecimal(digits, vt);
}

QString Bin2Hex(QString text, int32_t vt) { return Dez2Hex(Bin2Dez(text, vt), vt); }

QString Hex2Bin(QString text, int32_t vt) { return Dez2Bin(Hex2Dez(text, vt), vt); }

}  // namespace Global
