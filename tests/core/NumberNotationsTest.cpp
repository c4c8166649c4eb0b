/*
 * Runs table-driven checks of the Global functions that convert number text between decimal,
 * hexadecimal and binary for a given variant type. The type sets the width: one byte gives the
 * prefix B#, two bytes W# and four bytes DW#, followed by 16# or 2#. Binary digits come in groups
 * of four separated by dots. Failures arrive as rt::RuntimeError, whose Number, Source and
 * Description are compared. A round-trip test ties the six functions together for each integer
 * type.
 */
#include "core/Global.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Conversion = QString (*)(QString, int32_t);

struct Case {
  const char* name;
  Conversion convert;
  const char* text;
  int32_t vt;
  const char* expected;
};

// Number, Source and Description of the expected RuntimeError; a null source or description is not
// compared.
struct ErrorCase {
  const char* name;
  Conversion convert;
  const char* text;
  int32_t vt;
  int32_t number;
  const char* source;       // nullptr: not checked
  const char* description;  // nullptr: not checked
};

constexpr int32_t I1 = rt::VT_I1, UI1 = rt::VT_UI1, I2 = rt::VT_I2, UI2 = rt::VT_UI2, I4 = rt::VT_I4, UI4 = rt::VT_UI4,
                  R4 = rt::VT_R4, R8 = rt::VT_R8;

// Negative values show as two's complement of the type's width: −56 as I1 is 256 − 56 = 200 =
// 0xC8, giving B#16#C8. Hex2Dez also takes text without a prefix, in lower case or with extra
// leading zeros. Dez2Hex returns empty text for R4 and R8.
const Case cases[] = {
    {"Dez2Hex", Global::Dez2Hex, "255", UI1, "B#16#FF"},
    {"Dez2Hex", Global::Dez2Hex, "0", UI1, "B#16#00"},
    {"Dez2Hex", Global::Dez2Hex, "-1", I2, "W#16#FFFF"},
    {"Dez2Hex", Global::Dez2Hex, "65535", UI2, "W#16#FFFF"},
    {"Dez2Hex", Global::Dez2Hex, "10", I4, "DW#16#0000000A"},
    {"Dez2Hex", Global::Dez2Hex, "-56", I1, "B#16#C8"},
    {"Dez2Hex", Global::Dez2Hex, "-2147483648", I4, "DW#16#80000000"},
    {"Dez2Hex", Global::Dez2Hex, "4294967295", UI4, "DW#16#FFFFFFFF"},
    {"Dez2Hex", Global::Dez2Hex, "3.5", R4, ""},
    {"Dez2Hex", Global::Dez2Hex, "12", R8, ""},

    {"Dez2Bin", Global::Dez2Bin, "5", UI1, "B#2#0000.0101"},
    {"Dez2Bin", Global::Dez2Bin, "-1", I2, "W#2#1111.1111.1111.1111"},
    {"Dez2Bin", Global::Dez2Bin, "10", I4, "DW#2#0000.0000.0000.0000.0000.0000.0000.1010"},
    {"Dez2Bin", Global::Dez2Bin, "-128", I1, "B#2#1000.0000"},

    {"Hex2Dez", Global::Hex2Dez, "W#16#00FF", I2, "255"},
    {"Hex2Dez", Global::Hex2Dez, "FF", UI1, "255"},
    {"Hex2Dez", Global::Hex2Dez, "ff", UI1, "255"},
    {"Hex2Dez", Global::Hex2Dez, "DW#16#0000000A", I4, "10"},
    {"Hex2Dez", Global::Hex2Dez, "W#16#FFFF", I2, "-1"},
    {"Hex2Dez", Global::Hex2Dez, "W#16#FFFF", UI2, "65535"},
    {"Hex2Dez", Global::Hex2Dez, "B#16#80", I1, "-128"},
    {"Hex2Dez", Global::Hex2Dez, "DW#16#FFFFFFFF", I4, "-1"},
    {"Hex2Dez", Global::Hex2Dez, "DW#16#FFFFFFFF", UI4, "4294967295"},
    {"Hex2Dez", Global::Hex2Dez, "0000000000FF", UI1, "255"},
    {"Hex2Dez", Global::Hex2Dez, "FF", R8, "255"},

    {"Bin2Dez", Global::Bin2Dez, "B#2#0000.0101", UI1, "5"},
    {"Bin2Dez", Global::Bin2Dez, "B#2#1000.0000", I1, "-128"},
    {"Bin2Dez", Global::Bin2Dez, "W#2#1111.1111.1111.1111", I2, "-1"},
    {"Bin2Dez", Global::Bin2Dez, "W#2#1111.1111.1111.1111", UI2, "65535"},
    {"Bin2Dez", Global::Bin2Dez, "DW#2#0000.0000.0000.0000.0000.0000.0000.1010", UI4, "10"},

    {"Bin2Hex", Global::Bin2Hex, "B#2#1111.0000", UI1, "B#16#F0"},
    {"Hex2Bin", Global::Hex2Bin, "W#16#0102", UI2, "W#2#0000.0001.0000.0010"},
};

// Dez2Bin with R8 raises InvalidProcedureCall, whereas Dez2Hex with R8 returns empty text. The
// Bin2Dez errors carry number −1 and name the dot-separated field, counted from 0 with the prefix
// part of field 0. An error from Bin2Hex names Bin2Dez as its source. Hex2Dez raises Overflow for
// 100000000 with I4 but DISP_E_OVERFLOW for 1FF with UI1.
const ErrorCase errorCases[] = {
    {"Dez2Hex", Global::Dez2Hex, "256", UI1, rt::err::DISP_E_OVERFLOW, nullptr, nullptr},
    {"Dez2Hex", Global::Dez2Hex, "abc", I2, rt::err::DISP_E_TYPEMISMATCH, nullptr, nullptr},
    {"Dez2Bin", Global::Dez2Bin, "1", R8, rt::err::InvalidProcedureCall, nullptr, nullptr},
    {"Dez2Bin", Global::Dez2Bin, "abc", R8, rt::err::DISP_E_TYPEMISMATCH, nullptr, nullptr},
    {"Dez2Bin", Global::Dez2Bin, "-129", I1, rt::err::DISP_E_OVERFLOW, nullptr, nullptr},

    // Only the prefix of a one-byte type is removed, so the word prefix is no number.
    {"Hex2Dez", Global::Hex2Dez, "W#16#00FF", UI1, rt::err::TypeMismatch, nullptr, nullptr},
    {"Hex2Dez", Global::Hex2Dez, "", UI1, rt::err::TypeMismatch, nullptr, nullptr},
    {"Hex2Dez", Global::Hex2Dez, "B#16#", UI1, rt::err::TypeMismatch, nullptr, nullptr},
    {"Hex2Dez", Global::Hex2Dez, "12G4", I2, rt::err::TypeMismatch, nullptr, nullptr},
    {"Hex2Dez", Global::Hex2Dez, "100000000", I4, rt::err::Overflow, nullptr, nullptr},
    {"Hex2Dez", Global::Hex2Dez, "1FF", UI1, rt::err::DISP_E_OVERFLOW, nullptr, nullptr},

    {"Bin2Dez", Global::Bin2Dez, "B#2#0101", UI1, -1, "Bin2Dez", "Wrong number of bytes"},
    {"Bin2Dez", Global::Bin2Dez, "W#2#0000.0000.0000.0000.0000", UI2, -1, "Bin2Dez", "Wrong number of bytes"},
    {"Bin2Dez", Global::Bin2Dez, "0101", R8, -1, "Bin2Dez", "Wrong number of bytes"},
    {"Bin2Dez", Global::Bin2Dez, "W#2#0000.0000.0012.0000", I2, -1, "Bin2Dez", "Bit field 2 ('0012') is not valid"},
    {"Bin2Dez", Global::Bin2Dez, "b#2#0000.0101", UI1, -1, "Bin2Dez", "Bit field 0 ('b#2#0000') is not valid"},
    {"Bin2Dez", Global::Bin2Dez, "B#2#0000.101", UI1, -1, "Bin2Dez", "Bit field 1 ('101') is not valid"},
    {"Bin2Dez", Global::Bin2Dez, "", R8, rt::err::TypeMismatch, nullptr, nullptr},

    {"Bin2Hex", Global::Bin2Hex, "B#2#0000", UI1, -1, "Bin2Dez", "Wrong number of bytes"},
    {"Hex2Bin", Global::Hex2Bin, "W#16#0102", UI1, rt::err::TypeMismatch, nullptr, nullptr},
};

TEST(NumberNotations, ConvertsBetweenNotations) {
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1(%2, %3)").arg(c.name, c.text).arg(c.vt).toStdString());
    // A raised error becomes a failure showing its number and description, so the loop carries on
    // with the remaining cases.
    try {
      EXPECT_EQ(c.convert(QString::fromUtf8(c.text), c.vt), QString::fromUtf8(c.expected));
    } catch (const rt::RuntimeError& e) {
      ADD_FAILURE() << "raised " << e.Number << " " << e.Description.toStdString();
    }
  }
}

TEST(NumberNotations, RaisesTheDocumentedErrors) {
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE(QStringLiteral("%1(%2, %3)").arg(c.name, c.text).arg(c.vt).toStdString());
    try {
      // A call that returns normally fails the case and shows the result it gave.
      const QString result = c.convert(QString::fromUtf8(c.text), c.vt);
      ADD_FAILURE() << "no error, result " << result.toStdString();
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.Number, c.number);
      if (c.source) {
        EXPECT_EQ(e.Source, QString::fromUtf8(c.source));
      }
      if (c.description) {
        EXPECT_EQ(e.Description, QString::fromUtf8(c.description));
      }
    }
  }
}

// The write dialog switches a typed value between the notations and writes the decimal text:
// every value of a type must come back unchanged through each notation.
TEST(NumberNotations, ValuesSurviveTheRoundTripThroughBothNotations) {
  // Each type is tried at its lowest and highest values and around its sign boundary, where the
  // two's complement forms change.
  const struct {
    int32_t vt;
    std::vector<const char*> values;
  } types[] = {
      {I1, {"-128", "-1", "0", "1", "127"}},
      {UI1, {"0", "1", "128", "255"}},
      {I2, {"-32768", "-1", "0", "255", "32767"}},
      {UI2, {"0", "32768", "65535"}},
      {I4, {"-2147483648", "-1", "0", "65536", "2147483647"}},
      {UI4, {"0", "2147483648", "4294967295"}},
  };
  for (const auto& type : types) {
    for (const char* value : type.values) {
      SCOPED_TRACE(QStringLiteral("%1 as %2").arg(QString::fromUtf8(value)).arg(type.vt).toStdString());
      const QString decimal = QString::fromUtf8(value);
      // Decimal must come back unchanged through hex and through binary; converting binary to hex,
      // or hex to binary, must match the direct conversion from decimal.
      EXPECT_EQ(Global::Hex2Dez(Global::Dez2Hex(decimal, type.vt), type.vt), decimal);
      EXPECT_EQ(Global::Bin2Dez(Global::Dez2Bin(decimal, type.vt), type.vt), decimal);
      EXPECT_EQ(Global::Bin2Hex(Global::Dez2Bin(decimal, type.vt), type.vt), Global::Dez2Hex(decimal, type.vt));
      EXPECT_EQ(Global::Hex2Bin(Global::Dez2Hex(decimal, type.vt), type.vt), Global::Dez2Bin(decimal, type.vt));
    }
  }
}

}  // namespace
