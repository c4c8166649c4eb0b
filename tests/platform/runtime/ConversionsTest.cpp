/*
 * Tests the runtime's variant conversions. They cover VariantChangeType between text, integer,
 * real, currency, decimal, Boolean, date, array and object types, and the implicit to-methods that
 * raise run-time errors. They also cover Val, Hex and Oct, Fix and Int, date parts, DateSerial and
 * TimeSerial, and formatDate. Conversions read the current RegionalSettings, which setCurrent
 * replaces, so the fixture puts English (United States) back before and after each test. Most
 * tests walk a table: a case either expects an error code, read through errorOf (0 when nothing
 * was raised), or a value compared with ==. Here show() and PrintTo make failing variants
 * readable.
 */
#include "platform/runtime/Conversions.h"
#include "platform/runtime/RuntimeError.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <ostream>

namespace rt {

// Shows a variant as its type code and text in failure messages.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << "vt " << v.vt();
  // Printing must not throw inside a failure message, so a RuntimeError from the text conversion
  // is swallowed and only the type code stays.
  try {
    // Arrays and Null are skipped up front: the tests below expect VariantChangeType to BSTR to
    // fail for both (Null gives a type mismatch, an array cannot become a scalar).
    if (!v.isArray() && !v.isNull()) *os << " \"" << VariantChangeType(v, VT_BSTR).rawString().toStdString() << '"';
  } catch (const RuntimeError&) {
  }
}

namespace {

// Every test runs with the English (United States) settings unless it changes them.
class VariantConversions : public ::testing::Test {
 protected:
  // Both hooks set the same settings so that a test that switches to german() or the system
  // settings cannot leak them into the next test.
  void SetUp() override { RegionalSettings::setCurrent(RegionalSettings::englishUS()); }
  void TearDown() override { RegionalSettings::setCurrent(RegionalSettings::englishUS()); }

  // Starts from the English settings and changes only the separators, currency symbol, short date
  // and time formats. Month and day names stay English. With these, "1.000,5" reads as 1000.5 and
  // "1.5" as 15.
  static RegionalSettings german() {
    RegionalSettings s = RegionalSettings::englishUS();
    s.decimalSeparator = QStringLiteral(",");
    s.groupSeparator = QStringLiteral(".");
    s.currencySymbol = QStringLiteral("€");
    s.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    s.timeFormat = QStringLiteral("HH:mm:ss");
    return s;
  }
};

using testsupport::errorOf;

// Builds a decimal whose 96-bit mantissa is hi (upper 32 bits) over lo (lower 64 bits), divided by
// 10 to the power scale. For example, dec(15, 1) is 1.5, dec(1, 3, true) is -0.001, and
// dec(UINT64_MAX, 0, false, UINT32_MAX) is 2^96 - 1, the largest decimal.
Decimal dec(uint64_t lo, uint8_t scale, bool negative = false, uint32_t hi = 0) {
  Decimal d;
  d.lo = lo;
  d.hi = hi;
  d.scale = scale;
  d.negative = negative;
  return d;
}

// Empty is named as a word because its text would be blank. Values whose text conversion throws
// (Null, arrays, objects) show their type code with "?".
std::string show(const Variant& v) {
  if (v.isEmpty()) return "Empty";
  try {
    return std::to_string(v.vt()) + ":" + VariantChangeType(v, VT_BSTR).rawString().toStdString();
  } catch (const RuntimeError&) {
    return std::to_string(v.vt()) + ":?";
  }
}

// Short names for the two platform error codes VariantChangeType raises. The implicit conversions
// further down raise err:: run-time numbers instead.
constexpr int32_t OVERFLOW_ = err::DISP_E_OVERFLOW;
constexpr int32_t MISMATCH = err::DISP_E_TYPEMISMATCH;

// A case with error left at 0 must succeed and equal expected. A nonzero error must be raised, and
// expected is then only a placeholder.
struct TextCase {
  const char* text;
  VarType vt;
  Variant expected;  // ignored when error is set
  int32_t error = 0;
};

// The table records the parsing rules. A sign may trail ("5-") or be parentheses ("(5)"), and a
// currency symbol or group separator is skipped. Rounding is half to even, so "32767.5" overflows
// an I2 after rounding to 32768. Hex and octal digits give the target's bit pattern: "&HFFFF" is
// -1 as I2 but 65535 as I4. Two-digit years 0 to 29 fall in the 2000s and 30 to 99 in the 1900s:
// "1 2 29" is 47120 (2029), "1 2 30" is 10960 (1930).
TEST_F(VariantConversions, TextToEveryType) {
  const TextCase cases[] = {
      // whole numbers, ranges and blanks
      {"0", VT_I2, int16_t(0)},
      {"-32768", VT_I2, int16_t(-32768)},
      {"32767", VT_I2, int16_t(32767)},
      {"32768", VT_I2, {}, OVERFLOW_},
      {"-32769", VT_I2, {}, OVERFLOW_},
      {"  12  ", VT_I2, int16_t(12)},
      {"\t7", VT_I2, int16_t(7)},
      {"+5", VT_I2, int16_t(5)},
      {"5-", VT_I2, int16_t(-5)},
      {"(5)", VT_I2, int16_t(-5)},
      {"$5", VT_I2, int16_t(5)},
      {"1,000", VT_I4, int32_t(1000)},
      {"1e3", VT_I4, int32_t(1000)},
      {"1.5E+2", VT_I2, int16_t(150)},
      {"255", VT_UI1, uint8_t(255)},
      {"256", VT_UI1, {}, OVERFLOW_},
      {"-1", VT_UI1, {}, OVERFLOW_},
      {"-1", VT_I1, int8_t(-1)},
      {"128", VT_I1, {}, OVERFLOW_},
      {"65535", VT_UI2, uint16_t(65535)},
      {"2147483647", VT_I4, int32_t(2147483647)},
      {"2147483648", VT_I4, {}, OVERFLOW_},
      {"4294967295", VT_UI4, uint32_t(4294967295u)},
      {"-1", VT_UI4, {}, OVERFLOW_},
      {"-2147483648", VT_INT, Variant::fromInteger(VT_INT, -2147483648LL)},
      {"9223372036854775807", VT_I8, int64_t(9223372036854775807LL)},
      {"9223372036854775808", VT_I8, {}, OVERFLOW_},
      {"-9223372036854775808", VT_I8, int64_t(INT64_MIN)},
      {"-9223372036854775809", VT_I8, {}, OVERFLOW_},
      {"18446744073709551616", VT_UI8, {}, OVERFLOW_},
      {"-1", VT_UI8, {}, OVERFLOW_},
      {"-0.4", VT_UI8, uint64_t(0)},
      {"18446744073709551615", VT_UI8, uint64_t(18446744073709551615ULL)},
      {"1e40", VT_I8, {}, OVERFLOW_},
      // rounding half to even
      {"0.5", VT_I2, int16_t(0)},
      {"1.5", VT_I2, int16_t(2)},
      {"2.5", VT_I2, int16_t(2)},
      {"-0.5", VT_I2, int16_t(0)},
      {"-1.5", VT_I2, int16_t(-2)},
      {"-2.5", VT_I2, int16_t(-2)},
      {"0.6", VT_I2, int16_t(1)},
      {"2.5000001", VT_I2, int16_t(3)},
      {"32767.4", VT_I2, int16_t(32767)},
      {"32767.5", VT_I2, {}, OVERFLOW_},
      {"-0.4", VT_UI1, uint8_t(0)},
      // hexadecimal and octal: the digits are the bit pattern of the type
      {"&HFF", VT_I2, int16_t(255)},
      {"&hff", VT_UI1, uint8_t(255)},
      {"&HFFFF", VT_I2, int16_t(-1)},
      {"&H8000", VT_I2, int16_t(-32768)},
      {"&H10000", VT_I2, {}, OVERFLOW_},
      {"&HFFFF", VT_I4, int32_t(65535)},
      {"&HFFFFFFFF", VT_I4, int32_t(-1)},
      {"&HFFFFFFFF", VT_UI4, uint32_t(4294967295u)},
      {"&H80", VT_I1, int8_t(-128)},
      {"&H100", VT_UI1, {}, OVERFLOW_},
      {"&HFFFFFFFFFFFFFFFF", VT_I8, int64_t(-1)},
      {" &H0A ", VT_I2, int16_t(10)},
      {"&O17", VT_I2, int16_t(15)},
      {"&O177777", VT_I2, int16_t(-1)},
      {"&HFFFF", VT_R8, 65535.0},
      {"&H", VT_I2, {}, MISMATCH},
      {"&HG", VT_I2, {}, MISMATCH},
      {"&O8", VT_I2, {}, MISMATCH},
      // not numbers
      {"", VT_I2, {}, MISMATCH},
      {"   ", VT_I2, {}, MISMATCH},
      {"abc", VT_I2, {}, MISMATCH},
      {"1 2", VT_I2, {}, MISMATCH},
      {"12abc", VT_I4, {}, MISMATCH},
      {"1e", VT_I2, {}, MISMATCH},
      {"-", VT_I2, {}, MISMATCH},
      {"--1", VT_I2, {}, MISMATCH},
      {"(5", VT_I2, {}, MISMATCH},
      {".", VT_R8, {}, MISMATCH},
      {"True", VT_I2, {}, MISMATCH},
      // floating point
      {"0.1", VT_R8, 0.1},
      {".5", VT_R8, 0.5},
      {"1.", VT_R8, 1.0},
      {"1,000.25", VT_R8, 1000.25},
      {"-1.5e-3", VT_R8, -0.0015},
      {"1E+308", VT_R8, 1e308},
      {"1E+309", VT_R8, {}, OVERFLOW_},
      {"1E-400", VT_R8, 0.0},
      {"3.4E+38", VT_R4, 3.4e38f},
      {"3.5E+38", VT_R4, {}, OVERFLOW_},
      {"0.1", VT_R4, 0.1f},
      // too small for a 32-bit real: its nearest, a denormal or 0
      {"1e-30", VT_R4, 1e-30f},
      {"1e-45", VT_R4, 1e-45f},
      {"1e-46", VT_R4, 0.0f},
      {"1e-320", VT_R8, 1e-320},
      // currency: four decimals, half to even
      {"1.23456", VT_CY, Currency{12346}},
      {"0.00005", VT_CY, Currency{0}},
      {"0.00015", VT_CY, Currency{2}},
      {"-1.5", VT_CY, Currency{-15000}},
      {"922337203685477.5807", VT_CY, Currency{INT64_MAX}},
      {"922337203685477.5808", VT_CY, {}, OVERFLOW_},
      {"-922337203685477.5808", VT_CY, Currency{INT64_MIN}},
      {"-922337203685477.5809", VT_CY, {}, OVERFLOW_},
      // decimal: 96-bit mantissa
      {"1.5", VT_DECIMAL, dec(15, 1)},
      {"-0.001", VT_DECIMAL, dec(1, 3, true)},
      {"79228162514264337593543950335", VT_DECIMAL, dec(UINT64_MAX, 0, false, UINT32_MAX)},
      {"79228162514264337593543950336", VT_DECIMAL, {}, OVERFLOW_},
      {"0.00000000000000000000000000015", VT_DECIMAL, dec(2, 28)},
      // Boolean
      {"True", VT_BOOL, true},
      {" false ", VT_BOOL, false},
      {"TRUE", VT_BOOL, true},
      {"#TRUE#", VT_BOOL, true},
      {"#FALSE#", VT_BOOL, false},
      {"#True#", VT_BOOL, {}, MISMATCH},
      {"0", VT_BOOL, false},
      {"-1", VT_BOOL, true},
      {"0.1", VT_BOOL, true},
      {"1e-46", VT_BOOL, true},
      {"Yes", VT_BOOL, {}, MISMATCH},
      // dates
      {"1/2/1970", VT_DATE, Variant::fromDate(25570.0)},
      {"1-2-1970", VT_DATE, Variant::fromDate(25570.0)},
      {"13-1-1970", VT_DATE, Variant::fromDate(25581.0)},
      {"1970-1-13", VT_DATE, Variant::fromDate(25581.0)},
      {"2 Jan 1970", VT_DATE, Variant::fromDate(25570.0)},
      {"January 2, 1970", VT_DATE, Variant::fromDate(25570.0)},
      {"Friday, 2 January 1970", VT_DATE, Variant::fromDate(25570.0)},
      {"35-Jan", VT_DATE, Variant::fromDate(12785.0)},
      {"1 2 29", VT_DATE, Variant::fromDate(47120.0)},
      {"1 2 30", VT_DATE, Variant::fromDate(10960.0)},
      {"1/2/1970 6:00:00 PM", VT_DATE, Variant::fromDate(25570.75)},
      {"18:00 1/2/1970", VT_DATE, Variant::fromDate(25570.75)},
      {"12:00:00 AM", VT_DATE, Variant::fromDate(0.0)},
      {"6:00", VT_DATE, Variant::fromDate(0.25)},
      {"6 pm", VT_DATE, Variant::fromDate(0.75)},
      {"13:00 AM", VT_DATE, Variant::fromDate(13.0 / 24)},
      {"12/29/1899 6:00 AM", VT_DATE, Variant::fromDate(-1.25)},
      {"2/30/1970", VT_DATE, {}, MISMATCH},
      {"24:00", VT_DATE, {}, MISMATCH},
      {"0.0", VT_DATE, {}, MISMATCH},
      {"1", VT_DATE, {}, MISMATCH},
      {"hello", VT_DATE, {}, MISMATCH},
      // text stays text
      {" a ", VT_BSTR, " a "},
  };
  // SCOPED_TRACE adds the source text and target type code to every failure inside the iteration.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " -> " + std::to_string(c.vt));
    // Error cases only check the code and skip the value comparison.
    if (c.error) {
      EXPECT_EQ(errorOf([&] { VariantChangeType(Variant(c.text), c.vt); }), c.error);
      continue;
    }
    Variant got;
    // ASSERT rather than EXPECT: if an expected success throws, got holds nothing to compare, and
    // the test stops there.
    ASSERT_EQ(errorOf([&] { got = VariantChangeType(Variant(c.text), c.vt); }), 0);
    EXPECT_EQ(got, c.expected) << show(got) << " expected " << show(c.expected);
  }
}

// Under german() the comma is the decimal point and the dot groups digits. "2,5" therefore rounds
// half to even to 2 as an I2, and a trailing "€" is skipped like a leading "$" in English. Output
// text uses the same separators, so 1.5 becomes "1,5".
TEST_F(VariantConversions, TextFollowsTheRegionalSeparators) {
  RegionalSettings::setCurrent(german());
  EXPECT_EQ(VariantChangeType(Variant("1,5"), VT_R8), Variant(1.5));
  EXPECT_EQ(VariantChangeType(Variant("1.000,5"), VT_R8), Variant(1000.5));
  EXPECT_EQ(VariantChangeType(Variant("1.5"), VT_R8), Variant(15.0));  // "." groups digits here
  EXPECT_EQ(VariantChangeType(Variant("2,5"), VT_I2), Variant(int16_t(2)));
  EXPECT_EQ(VariantChangeType(Variant("5 €"), VT_I2), Variant(int16_t(5)));
  EXPECT_EQ(VariantChangeType(Variant("02.01.1970"), VT_DATE), Variant::fromDate(25570.0));
  EXPECT_EQ(VariantChangeType(Variant(1.5), VT_BSTR), Variant("1,5"));
  EXPECT_EQ(Variant(Currency{-15000}).toString(), QStringLiteral("-1,5"));
  EXPECT_EQ(Variant::fromDate(25570.75).toString(), QStringLiteral("02.01.1970 18:00:00"));
  // The same dotted date text parses under the German short date format.
  EXPECT_EQ(errorOf([] { VariantChangeType(Variant("02.01.1970"), VT_DATE); }), 0);
  RegionalSettings::setCurrent(RegionalSettings::englishUS());
  // Once the English settings are back, the dotted text is no longer a date, which shows that
  // parsing follows the current settings rather than guessing.
  EXPECT_EQ(errorOf([] { VariantChangeType(Variant("02.01.1970"), VT_DATE); }), MISMATCH);
}

// One value and the text both text conversions must give for it.
struct ToTextCase {
  Variant value;
  const char* text;
};

TEST_F(VariantConversions, NumbersAndDatesToText) {
  const ToTextCase cases[] = {
      {Variant(), ""},
      {int16_t(-5), "-5"},
      {uint32_t(4294967295u), "4294967295"},
      {int64_t(INT64_MIN), "-9223372036854775808"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {100.0, "100"},
      {-2.5, "-2.5"},
      {-0.0, "0"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e-300, "1.5E-300"},
      {1e100, "1E+100"},
      {0.1f, "0.1"},
      {1.0f / 3, "0.3333333"},
      {16777216.0f, "1.677722E+07"},
      {1000000.0f, "1000000"},
      {Currency{15000}, "1.5"},
      {Currency{9}, "0.0009"},
      {Currency{-15000}, "-1.5"},
      {Currency{INT64_MAX}, "922337203685477.5807"},
      {dec(100, 2), "1"},
      {dec(15, 1, true), "-1.5"},
      {dec(1, 10), "0.0000000001"},
      {dec(UINT64_MAX, 0, false, UINT32_MAX), "79228162514264337593543950335"},
      {Variant::fromDate(0.0), "12:00:00 AM"},
      {Variant::fromDate(3.34), "1/2/1900 8:09:36 AM"},
      {Variant::fromDate(365.0), "12/30/1900"},
      {Variant::fromDate(1461.5), "12/31/1903 12:00:00 PM"},
      {Variant::fromDate(0.75), "6:00:00 PM"},
      {Variant::fromDate(-49192.24), "4/24/1765 5:45:36 AM"},
      {Variant::fromDate(-657434.0), "1/1/100"},
      {Variant::fromDate(2958465.0), "12/31/9999"},
      {Variant::fromDate(25569.999999999), "1/2/1970"},  // rounds to the next midnight
  };
  // VariantChangeType to BSTR and toString must agree for every case in this table.
  for (const ToTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VariantChangeType(c.value, VT_BSTR), Variant(c.text));
    EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.text));
  }
  // Booleans: numbers for the platform's conversion, words for the implicit one.
  EXPECT_EQ(VariantChangeType(Variant(true), VT_BSTR), Variant("-1"));
  // Booleans are where the two paths differ: the platform conversion gives "-1" while toString
  // gives the word.
  EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
  EXPECT_EQ(Variant(false).toString(), QStringLiteral("False"));
  EXPECT_EQ(Variant::fromError(5).toString(), QStringLiteral("Error 5"));
}

// Empty converts to the zero of any type, while Null converts only to Null and otherwise is a type
// mismatch. True is -1 in every numeric type, so as currency it is -10000 in ten-thousandths.
// Currency{25000} is 2.5, which rounds to 2, while 35000 (3.5) rounds to 4. A NaN double overflows
// any integer. The date range ends at -657434 and 2958465.x, so -657435 and 1e9 overflow.
TEST_F(VariantConversions, BetweenNumericTypes) {
  struct Case {
    Variant value;
    VarType vt;
    Variant expected;
    int32_t error = 0;
  };
  // dec(123456, 5) is 1.23456, which rounds to the four currency decimals as Currency{12346}. The
  // double 0.1 becomes dec(1, 1), the shortest decimal for it, not its binary expansion.
  const Case cases[] = {
      {Variant(), VT_I4, int32_t(0)},
      {Variant(), VT_R8, 0.0},
      {Variant(), VT_BOOL, false},
      {Variant(), VT_DATE, Variant::fromDate(0)},
      {Variant::null(), VT_I4, {}, MISMATCH},
      {Variant::null(), VT_BSTR, {}, MISMATCH},
      {Variant::null(), VT_NULL, Variant::null()},
      {true, VT_I2, int16_t(-1)},
      {true, VT_CY, Currency{-10000}},
      {int32_t(70000), VT_I2, {}, OVERFLOW_},
      {uint32_t(4000000000u), VT_I4, {}, OVERFLOW_},
      {int32_t(-1), VT_UI4, {}, OVERFLOW_},
      {uint64_t(UINT64_MAX), VT_I8, {}, OVERFLOW_},
      {2.5, VT_I4, int32_t(2)},
      {3.5, VT_I4, int32_t(4)},
      {-2.5, VT_I4, int32_t(-2)},
      {2147483647.5, VT_I4, {}, OVERFLOW_},
      {std::nan(""), VT_I4, {}, OVERFLOW_},
      {1e300, VT_I8, {}, OVERFLOW_},
      {Variant::fromDate(1.5), VT_I4, int32_t(2)},
      {Currency{25000}, VT_I2, int16_t(2)},
      {Currency{35000}, VT_I2, int16_t(4)},
      {Currency{-25000}, VT_I2, int16_t(-2)},
      {Currency{12345}, VT_R8, 1.2345},
      {dec(25, 1), VT_I4, int32_t(2)},
      {dec(35, 1, true), VT_I4, int32_t(-4)},
      {dec(12345, 4), VT_CY, Currency{12345}},
      {dec(123456, 5), VT_CY, Currency{12346}},
      {dec(15, 1), VT_R8, 1.5},
      {Currency{15000}, VT_DECIMAL, dec(15000, 4)},
      {0.1, VT_DECIMAL, dec(1, 1)},
      {int32_t(-7), VT_DECIMAL, dec(7, 0, true)},
      {1e40, VT_R4, {}, OVERFLOW_},
      {1e-46, VT_R4, 0.0f},
      {9223372036854775808.0, VT_I8, {}, OVERFLOW_},
      {18446744073709551616.0, VT_UI8, {}, OVERFLOW_},
      {-0.4, VT_UI8, uint64_t(0)},
      {1e-46, VT_BOOL, true},
      {dec(1, 28), VT_R4, 1e-28f},
      {1.0e100, VT_CY, {}, OVERFLOW_},
      {0.00005, VT_CY, Currency{0}},
      {1.00009, VT_CY, Currency{10001}},
      {1e9, VT_DATE, {}, OVERFLOW_},
      {-657435.0, VT_DATE, {}, OVERFLOW_},
      {2958465.5, VT_DATE, Variant::fromDate(2958465.5)},
      {0.0, VT_BOOL, false},
      {-0.5, VT_BOOL, true},
      {Currency{1}, VT_BOOL, true},
      {Variant::fromError(5), VT_I4, {}, MISMATCH},
      {Variant::fromError(5), VT_ERROR, Variant::fromError(5)},
      {int16_t(5), VT_VARIANT, int16_t(5)},
      {int16_t(5), VT_EMPTY, {}, MISMATCH},
      {Variant(), VT_NULL, Variant::null()},
  };
  // Same loop as the text table; the trace shows the source through show() because it need not be
  // text.
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.value) + " -> " + std::to_string(c.vt));
    if (c.error) {
      EXPECT_EQ(errorOf([&] { VariantChangeType(c.value, c.vt); }), c.error);
      continue;
    }
    Variant got;
    ASSERT_EQ(errorOf([&] { got = VariantChangeType(c.value, c.vt); }), 0);
    EXPECT_EQ(got, c.expected) << show(got);
  }
}

// Any Object subclass would do: the test needs only an object-typed variant to convert.
struct NamedObject : Object {
  QString typeName() const override { return QStringLiteral("OPCItem"); }
};

// Arrays convert element by element into a new array of the target element type and keep the lower
// bound (1 here). The text "2.5" becomes 2 under half-to-even rounding.
TEST_F(VariantConversions, ArraysElementByElement) {
  SafeArray texts = SafeArray::vector(VT_VARIANT, 1, {Variant("1"), Variant("2.5"), Variant(int32_t(7))});
  Variant converted = VariantChangeType(Variant(texts), VT_ARRAY | VT_I2);
  ASSERT_EQ(converted.vt(), VT_ARRAY | VT_I2);
  const SafeArray& a = converted.array();
  EXPECT_EQ(a.lbound(), 1);
  EXPECT_EQ(a.ubound(), 3);
  EXPECT_EQ(a.at(1), Variant(int16_t(1)));
  EXPECT_EQ(a.at(2), Variant(int16_t(2)));
  EXPECT_EQ(a.at(3), Variant(int16_t(7)));

  // Two dimensions keep their bounds and their element positions.
  SafeArray grid(VT_R8, {ArrayBound{0, 2}, ArrayBound{5, 2}});
  // Each ArrayBound gives a lower bound and a count: the grid's indices run 0 to 1 and 5 to 6.
  grid.at({0, 5}) = 1.5;
  grid.at({1, 5}) = 2.5;
  grid.at({0, 6}) = 3.5;
  grid.at({1, 6}) = 4.5;
  Variant textGrid = VariantChangeType(Variant(grid), VT_ARRAY | VT_BSTR);
  EXPECT_EQ(textGrid.array().bounds(), grid.bounds());
  EXPECT_EQ(textGrid.array().at({1, 5}), Variant("2.5"));
  EXPECT_EQ(textGrid.array().at({0, 6}), Variant("3.5"));

  // One element that does not convert fails the whole conversion.
  SafeArray bad = SafeArray::vector(VT_VARIANT, 0, {Variant("1"), Variant("x")});
  // One element that does not parse makes the whole conversion raise, with that element's error.
  EXPECT_EQ(errorOf([&] { VariantChangeType(Variant(bad), VT_ARRAY | VT_I4); }), MISMATCH);
  SafeArray big = SafeArray::vector(VT_I4, 0, {Variant(int32_t(1)), Variant(int32_t(300))});
  // 300 does not fit a byte, so the array conversion overflows instead of converting the element
  // that fits.
  EXPECT_EQ(errorOf([&] { VariantChangeType(Variant(big), VT_ARRAY | VT_UI1); }), OVERFLOW_);

  // Scalars and arrays do not convert into each other; VT_VARIANT takes anything.
  EXPECT_EQ(errorOf([] { VariantChangeType(Variant(int32_t(1)), VT_ARRAY | VT_I4); }), MISMATCH);
  // An array cannot convert to a scalar type, the mirror of the line above.
  EXPECT_EQ(errorOf([&] { VariantChangeType(Variant(texts), VT_I4); }), MISMATCH);
  // VT_VARIANT accepts the array unchanged.
  EXPECT_EQ(VariantChangeType(Variant(texts), VT_VARIANT), Variant(texts));

  // Objects convert only to object types.
  Variant object(ObjectRef(std::make_shared<NamedObject>()));
  // Objects have no text form here, even though this one has a type name.
  EXPECT_EQ(errorOf([&] { VariantChangeType(object, VT_BSTR); }), MISMATCH);
  // Converting to VT_DISPATCH returns the same object.
  EXPECT_EQ(VariantChangeType(object, VT_DISPATCH), object);
}

// The implicit conversions raise run-time error numbers (err::) rather than the DISP_E codes of
// VariantChangeType. Null gives InvalidUseOfNull here, where VariantChangeType gives a type
// mismatch. Hex text takes the width of the target: "&HFFFF" is -1 through toInteger but 65535
// through toLong. Success cases check their value inside the lambda and expect errorOf to report
// 0.
TEST_F(VariantConversions, ImplicitConversionsRaiseRunTimeErrors) {
  SafeArray array = SafeArray::vector(VT_I2, 0, {Variant(int16_t(1))});
  Variant object(ObjectRef(std::make_shared<NamedObject>()));
  struct Case {
    const char* name;
    std::function<void()> fn;
    int32_t error;
  };
  const Case cases[] = {
      {"CInt text", [] { EXPECT_EQ(Variant(" 12 ").toInteger(), 12); }, 0},
      {"CInt hex", [] { EXPECT_EQ(Variant("&HFFFF").toInteger(), -1); }, 0},
      {"CInt half", [] { EXPECT_EQ(Variant(2.5).toInteger(), 2); }, 0},
      {"CInt half odd", [] { EXPECT_EQ(Variant(3.5).toInteger(), 4); }, 0},
      {"CInt Empty", [] { EXPECT_EQ(Variant().toInteger(), 0); }, 0},
      {"CInt True", [] { EXPECT_EQ(Variant(true).toInteger(), -1); }, 0},
      {"CInt no number", [] { Variant("abc").toInteger(); }, err::TypeMismatch},
      {"CInt empty text", [] { Variant("").toInteger(); }, err::TypeMismatch},
      {"CInt too big text", [] { Variant("40000").toInteger(); }, err::Overflow},
      {"CInt too big", [] { Variant(int32_t(40000)).toInteger(); }, err::Overflow},
      {"CInt Null", [] { Variant::null().toInteger(); }, err::InvalidUseOfNull},
      {"CInt error value", [] { Variant::fromError(5).toInteger(); }, err::TypeMismatch},
      {"CInt array", [&] { Variant(array).toInteger(); }, err::TypeMismatch},
      {"CInt object", [&] { object.toInteger(); }, err::TypeMismatch},
      {"CLng hex", [] { EXPECT_EQ(Variant("&HFFFF").toLong(), 65535); }, 0},
      {"CLng hex 32", [] { EXPECT_EQ(Variant("&HFFFFFFFF").toLong(), -1); }, 0},
      {"CLng currency", [] { EXPECT_EQ(Variant(Currency{-25000}).toLong(), -2); }, 0},
      {"CLng too big", [] { Variant(2147483648.0).toLong(); }, err::Overflow},
      {"CLng Null", [] { Variant::null().toLong(); }, err::InvalidUseOfNull},
      {"CStr Null", [] { Variant::null().toString(); }, err::InvalidUseOfNull},
      {"CStr array", [&] { Variant(array).toString(); }, err::TypeMismatch},
      {"CStr object", [&] { object.toString(); }, err::TypeMismatch},
      {"CSng", [] { EXPECT_EQ(Variant("0.5").toSingle(), 0.5f); }, 0},
      {"CSng too big", [] { Variant(1e39).toSingle(); }, err::Overflow},
      {"CDbl text", [] { EXPECT_EQ(Variant("1,000.5").toDouble(), 1000.5); }, 0},
      {"CDbl no number", [] { Variant("1.2.3").toDouble(); }, err::TypeMismatch},
      {"CBool text", [] { EXPECT_TRUE(Variant("True").toBool()); }, 0},
      {"CBool zero", [] { EXPECT_FALSE(Variant(0.0).toBool()); }, 0},
      {"CBool word", [] { Variant("maybe").toBool(); }, err::TypeMismatch},
      {"CDate text", [] { EXPECT_EQ(Variant("1/2/1970").toDate(), 25570.0); }, 0},
      {"CDate too far", [] { Variant(3e6).toDate(); }, err::Overflow},
      {"CDate no date", [] { Variant("soon").toDate(); }, err::TypeMismatch},
      {"CCur", [] { EXPECT_EQ(Variant("1.5").toCurrency(), Currency{15000}); }, 0},
      {"CCur too big", [] { Variant(1e20).toCurrency(); }, err::Overflow},
      {"CByte", [] { EXPECT_EQ(Variant("255").toByte(), 255); }, 0},
      {"CByte negative", [] { Variant(int32_t(-1)).toByte(); }, err::Overflow},
      {"Int64", [] { EXPECT_EQ(Variant("-9223372036854775808").toInt64(), INT64_MIN); }, 0},
  };
  // errorOf runs the lambda, so the EXPECTs inside success cases are checked here too, under this
  // trace.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(c.fn), c.error);
  }
}

// Val reads as much of a number as it can and returns 0 when there is none. Blanks, tabs and
// newlines are skipped even between digits ("1615 198th" gives 1615198). It stops at the first
// other character, including a comma ("1,000" gives 1) or a second point. "d" works like "e" as
// the exponent letter. Hex of up to four digits is read as 16 bits (&HFFFF is -1, &H8000 is
// -32768), and longer hex as 32 bits (&H10000 is 65536, &HFFFFFFFF is -1).
TEST_F(VariantConversions, ValReadsTheLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"123", 123},       {"  1 2 3", 123},   {"1615 198th Street N.E.", 1615198},
      {"12abc", 12},      {"abc", 0},         {"", 0},
      {"-", 0},           {"-1.5e2", -150},   {"+7", 7},
      {".5", 0.5},        {"1.2.3", 1.2},     {"1,000", 1},
      {"1d2", 100},       {"1e", 1},          {"\t-\n4", -4},
      {"&HFF", 255},      {"&hff", 255},      {"&HFFFF", -1},
      {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&H1G", 1},        {"&H", 0},          {"&O17", 15},
      {"&O177777", -1},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Val(QString::fromUtf8(text)), value);
  }
  // Hex beyond 32 bits and an exponent beyond the double range raise Overflow, while a tiny
  // exponent just gives 0.
  EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), err::Overflow);
  EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e999")); }), err::Overflow);
  EXPECT_EQ(Val(QStringLiteral("1e-999")), 0.0);
  RegionalSettings::setCurrent(german());
  // Val uses "." as the decimal point whatever the settings, so under german() "1,5" stops at the
  // comma.
  EXPECT_EQ(Val(QStringLiteral("1,5")), 1.0);  // Val ignores the regional separators
  EXPECT_EQ(Val(QStringLiteral("1.5")), 1.5);
}

// Hex writes the two's complement bits at the width of the value's type: int16 -1 is "FFFF", int8
// -56 is "C8", and True is 16-bit -1. Doubles are first rounded half to even to a 32-bit integer
// (2.5 to 2, -1.0 to "FFFFFFFF"), and text is converted to a number first. Empty gives "0".
TEST_F(VariantConversions, HexAndOctOfIntegers) {
  const std::pair<Variant, const char*> hex[] = {
      {Variant(), "0"},
      {int32_t(0), "0"},
      {int32_t(255), "FF"},
      {int32_t(10), "A"},
      {int16_t(-1), "FFFF"},
      {int16_t(-32768), "8000"},
      {int32_t(-1), "FFFFFFFF"},
      {int32_t(-56), "FFFFFFC8"},
      {int8_t(-56), "C8"},
      {uint8_t(255), "FF"},
      {uint32_t(4294967295u), "FFFFFFFF"},
      {int64_t(-1), "FFFFFFFFFFFFFFFF"},
      {true, "FFFF"},
      {2.5, "2"},
      {3.5, "4"},
      {-1.0, "FFFFFFFF"},
      {Variant("255"), "FF"},
  };
  for (const auto& [value, text] : hex) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Hex(value), QString::fromUtf8(text));
  }
  // Oct follows the same widths: int16 -1 is six octal digits.
  EXPECT_EQ(Oct(int32_t(8)), QStringLiteral("10"));
  EXPECT_EQ(Oct(int16_t(-1)), QStringLiteral("177777"));
  EXPECT_EQ(errorOf([] { Hex(Variant::null()); }), err::InvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Hex(Variant("x")); }), err::TypeMismatch);
  // 1e10 does not fit the 32-bit integer a double becomes, so it overflows.
  EXPECT_EQ(errorOf([] { Hex(1e10); }), err::Overflow);
}

// Fix cuts toward zero while Int rounds down, so the two differ only for negative fractions:
// Fix(-1.5) is -1, Int(-1.5) is -2.
TEST_F(VariantConversions, FixAndInt) {
  EXPECT_EQ(Fix(2.7), 2.0);
  EXPECT_EQ(Fix(-1.5), -1.0);
  EXPECT_EQ(Int(-1.5), -2.0);
  EXPECT_EQ(Int(-0.5), -1.0);
  EXPECT_EQ(Int(3.5), 3.0);
}

// dayOfWeek counts from 0 for Sunday: date 0 is Saturday 1899-12-30 (6), and 1970-01-02 is a
// Friday (5). The fraction of -1.25 counts forward from 1899-12-29, giving 6 AM. dateToParts
// returns false past 9999-12-31, before 100-01-01 (-657434) and for NaN.
TEST_F(VariantConversions, DateParts) {
  DateParts p;
  ASSERT_TRUE(dateToParts(0.0, p));
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.dayOfWeek), std::make_tuple(1899, 12, 30, 6));
  ASSERT_TRUE(dateToParts(25570.75, p));
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second, p.dayOfWeek),
            std::make_tuple(1970, 1, 2, 18, 0, 0, 5));
  ASSERT_TRUE(dateToParts(-1.25, p));
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour), std::make_tuple(1899, 12, 29, 6));
  ASSERT_TRUE(dateToParts(2958465.0, p));
  EXPECT_EQ(std::tie(p.year, p.month, p.day), std::make_tuple(9999, 12, 31));
  EXPECT_FALSE(dateToParts(2958466.0, p));
  EXPECT_FALSE(dateToParts(-657435.0, p));
  EXPECT_FALSE(dateToParts(std::nan(""), p));

  // Milliseconds survive the way through a date value.
  for (int ms : {0, 5, 42, 999}) {
    DateParts in;
    in.year = 2024, in.month = 3, in.day = 14, in.hour = 9, in.minute = 5, in.second = 7, in.millisecond = ms;
    double date = 0;
    ASSERT_TRUE(partsToDate(in, date));
    DateParts out;
    ASSERT_TRUE(dateToParts(date, out));
    EXPECT_EQ(std::tie(out.year, out.month, out.day, out.hour, out.minute, out.second, out.millisecond),
              std::tie(in.year, in.month, in.day, in.hour, in.minute, in.second, in.millisecond));
    EXPECT_EQ(out.dayOfWeek, 4);  // a Thursday
  }
  // Unlike DateSerial, partsToDate rejects a day that does not exist, such as 29 February 2023.
  DateParts bad;
  bad.year = 2023, bad.month = 2, bad.day = 29;
  double date = 0;
  EXPECT_FALSE(partsToDate(bad, date));
  // A two-digit year in parts is expected to equal DateSerial(1999, 1, 1).
  bad.year = 99, bad.month = 1, bad.day = 1;
  ASSERT_TRUE(partsToDate(bad, date));
  EXPECT_EQ(date, DateSerial(1999, 1, 1));
}

// DateSerial rolls excess months and days over into neighbouring ones. Month 13 of 1969 is January
// 1970. In February 1970, day 0 is 31 January, so day -29 is 2 January. Years 0 to 29 map to
// 2000s, 30 to 99 to 1900s, and year 10000 raises InvalidProcedureCall.
TEST_F(VariantConversions, DateSerialRollsOver) {
  EXPECT_EQ(DateSerial(1970, 1, 2), 25570.0);
  EXPECT_EQ(DateSerial(1969, 13, 2), 25570.0);
  EXPECT_EQ(DateSerial(1970, 2, -29), 25570.0);
  EXPECT_EQ(DateSerial(29, 1, 2), DateSerial(2029, 1, 2));
  EXPECT_EQ(DateSerial(30, 1, 2), DateSerial(1930, 1, 2));
  EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::InvalidProcedureCall);
  // TimeSerial also rolls over: 90 minutes is 1.5 hours, 1.5/24 of a day.
  EXPECT_EQ(TimeSerial(6, 0, 0), 0.25);
  EXPECT_EQ(TimeSerial(0, 90, 0), 1.5 / 24);
  // Only checks that Now reads a plausible clock, since its value changes.
  EXPECT_GT(Now(), DateSerial(2020, 1, 1));
}

// The pictures quote literal text in single quotes, and a doubled quote is one apostrophe. "tt"
// gives AM/PM and "t" its first letter. A lone "y" gives the two-digit year. The time is
// 9:05:07.042 on Thursday, 14 March 2024.
TEST_F(VariantConversions, FormatDatePictures) {
  double date = 0;
  DateParts p;
  p.year = 2024, p.month = 3, p.day = 14, p.hour = 9, p.minute = 5, p.second = 7, p.millisecond = 42;
  ASSERT_TRUE(partsToDate(p, date));
  const std::pair<const char*, const char*> cases[] = {
      {"MM'/'dd'/'yyyy", "03/14/2024"},
      {"HH':'mm':'ss", "09:05:07"},
      {"M/d/yy", "3/14/24"},
      {"dddd, MMMM d, yyyy", "Thursday, March 14, 2024"},
      {"ddd MMM", "Thu Mar"},
      {"h:mm tt", "9:05 AM"},
      {"hh t", "09 A"},
      {"'It''s' yyyy", "It's 2024"},
      {"''", "'"},
      {"y", "24"},
  };
  for (const auto& [picture, text] : cases) {
    SCOPED_TRACE(picture);
    EXPECT_EQ(formatDate(date, QString::fromUtf8(picture)), QString::fromUtf8(text));
  }
  // "h" is the 12-hour clock and "H" the 24-hour one. Midnight shows as 12 AM, not 0.
  EXPECT_EQ(formatDate(0.75, QStringLiteral("h:mm tt H")), QStringLiteral("6:00 PM 18"));
  EXPECT_EQ(formatDate(0.0, QStringLiteral("h tt")), QStringLiteral("12 AM"));
  // The parts form shows the parts as they are; the date form rounds to the second.
  p.millisecond = 999;
  ASSERT_TRUE(partsToDate(p, date));
  EXPECT_EQ(formatDate(p, QStringLiteral("ss")), QStringLiteral("07"));
  EXPECT_EQ(formatDate(date, QStringLiteral("ss")), QStringLiteral("08"));
  // 3e6 lies past the last date, so formatting raises InvalidProcedureCall rather than returning
  // text.
  EXPECT_EQ(errorOf([] { formatDate(3e6, QStringLiteral("yyyy")); }), err::InvalidProcedureCall);
}

// The system settings are unknown in advance, so only their shape is checked: a decimal separator,
// 12 month names and 7 day names.
TEST_F(VariantConversions, SystemSettingsAreUsable) {
  const RegionalSettings s = RegionalSettings::system();
  EXPECT_FALSE(s.decimalSeparator.isEmpty());
  EXPECT_EQ(s.monthNames.size(), 12);
  EXPECT_EQ(s.dayNames.size(), 7);
  RegionalSettings::setCurrent(s);
  // Whatever the system's settings, a number survives the way to text and back.
  EXPECT_EQ(VariantChangeType(VariantChangeType(Variant(1234.5), VT_BSTR), VT_R8), Variant(1234.5));
}

// The short date format of a locale writes the year with two digits (German dd.MM.yy, English
// M/d/yy): the settings show it with four, so that the last day of the range reads as itself and
// comes back as itself, not in another century.
TEST_F(VariantConversions, ShortDatesOfALocaleShowTheirYearWithFourDigits) {
  // Each case pairs a locale with the short date picture the settings must derive from it and the
  // text of the last date.
  struct Case {
    QLocale locale;
    const char* picture;
    const char* lastDay;
  };
  const Case cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy", "31.12.9999"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "12/31/9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    // RegionalSettings::of builds the settings from the locale; the fixture restores English
    // afterwards.
    RegionalSettings::setCurrent(RegionalSettings::of(c.locale));
    EXPECT_EQ(RegionalSettings::current().shortDateFormat, QString::fromUtf8(c.picture));
    const Variant lastDay = Variant::fromDate(kMaxDate);
    EXPECT_EQ(lastDay.toString(), QString::fromUtf8(c.lastDay));
    // The text of the last day must parse back to the same date; with a two-digit year it would
    // land in another century.
    EXPECT_EQ(VariantChangeType(Variant(lastDay.toString()), VT_DATE), lastDay);
  }
}

}  // namespace
}  // namespace rt
