// The definition dialog's decimal number: texts it reads and writes in one form whatever the
// locale, property values, and the quotient that keeps four decimals.
#include "definition/Decimal4.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <gtest/gtest.h>

namespace {

using definition::Decimal4;

TEST(Decimal4Test, ReadsTextsInOneForm) {
  const struct {
    const char* text;
    std::optional<int64_t> scaled;
  } cases[] = {
      {"0", 0},
      {"4294967295", 42949672950000},
      {"-3", -30000},
      {"50.5", 505000},
      {"0.0625", 625},
      {"007", 70000},
      {"1.", 10000},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"K", std::nullopt},
      {"1 2", std::nullopt},
      {"1,5", std::nullopt},  // the decimal separator is always the point
      {"1.5.1", std::nullopt},
      {"0.00001", std::nullopt},          // a fifth decimal
      {"922337203685478", std::nullopt},  // beyond the 64-bit range
      {"-922337203685477.5808", -9223372036854775807LL - 1},
  };
  for (const auto& c : cases) {
    const std::optional<Decimal4> d = Decimal4::fromText(QString::fromLatin1(c.text));
    ASSERT_EQ(d.has_value(), c.scaled.has_value()) << c.text;
    if (d) {
      EXPECT_EQ(d->scaled(), *c.scaled) << c.text;
    }
  }
}

TEST(Decimal4Test, WritesThePlainForm) {
  const struct {
    int64_t scaled;
    const char* text;
  } cases[] = {{0, "0"},         {400000, "40"},  {-30000, "-3"},
               {505000, "50.5"}, {625, "0.0625"}, {-9223372036854775807LL - 1, "-922337203685477.5808"}};
  for (const auto& c : cases) EXPECT_EQ(Decimal4::fromScaled(c.scaled).toText(), QString::fromLatin1(c.text));
}

TEST(Decimal4Test, QuotientsFloorsAndPropertyValues) {
  EXPECT_EQ((Decimal4::whole(100) / Decimal4::whole(8)).toText(), QStringLiteral("12.5"));
  EXPECT_EQ((Decimal4::whole(2) / Decimal4::whole(3)).toText(), QStringLiteral("0.6667"));
  EXPECT_EQ((Decimal4::whole(-2) / Decimal4::whole(3)).toText(), QStringLiteral("-0.6667"));
  EXPECT_EQ(Decimal4::fromScaled(35000).floor(), 3);
  EXPECT_EQ(Decimal4::fromScaled(-35000).floor(), -4);
  EXPECT_THROW(Decimal4::whole(1) / Decimal4(), rt::RuntimeError);

  EXPECT_EQ(Decimal4::fromVariant(rt::Variant()), Decimal4());
  EXPECT_EQ(Decimal4::fromVariant(rt::Variant(int32_t{1024})), Decimal4::whole(1024));
  EXPECT_EQ(Decimal4::fromVariant(rt::Variant(12.5)).toText(), QStringLiteral("12.5"));
  EXPECT_EQ(Decimal4::fromVariant(rt::Variant(QStringLiteral(" 40 "))), Decimal4::whole(40));
  EXPECT_THROW(Decimal4::fromVariant(rt::Variant(QStringLiteral("forty"))), rt::RuntimeError);
}

// A server's limits come in as property values: beyond 10^12 either way they are refused with
// error 6, so that the dialog's sums and differences of limits stay within the scaled range.
TEST(Decimal4Test, PropertyValuesBeyondTheLargestLimitOverflow) {
  const struct {
    rt::Variant value;
    int32_t error;  // 0: read
  } cases[] = {
      {rt::Variant(QStringLiteral("1000000000000")), 0},
      {rt::Variant(QStringLiteral("-1000000000000")), 0},
      {rt::Variant(1e12), 0},
      {rt::Variant(QStringLiteral("1000000000000.0001")), rt::err::Overflow},
      {rt::Variant(QStringLiteral("922337203685477")), rt::err::Overflow},
      {rt::Variant(QStringLiteral("-922337203685477.5808")), rt::err::Overflow},
      {rt::Variant(922337203685477.0), rt::err::Overflow},
      {rt::Variant(-922337203685477.0), rt::err::Overflow},
      {rt::Variant(int64_t{1000000000001}), rt::err::Overflow},
  };
  for (const auto& c : cases) {
    int32_t error = 0;
    try {
      EXPECT_EQ(Decimal4::fromVariant(c.value).scaled() / Decimal4::Scale,
                c.value.toDouble() < 0 ? -1000000000000 : 1000000000000);
    } catch (const rt::RuntimeError& e) {
      error = e.Number;
    }
    EXPECT_EQ(error, c.error) << c.value.toString().toStdString();
  }
}

}  // namespace
