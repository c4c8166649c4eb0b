// Extended PROFINET IO addressing, and the guards where a field would otherwise go on with a
// missing or impossible value: a width the type table lacks, a scan branch without the bit type,
// a block send without a length, the block receive count's bound, pasted text.
#include "tests/definition/FieldsFixture.h"

#include "platform/runtime/Conversions.h"

namespace deftest {
namespace {

const std::vector<TypeDef> Types = {{"B", "8"}, {"W", "16"}, {"DW", "32"}, {"X", "1"}};

// Setting extended addressing on a branch with a fixed reference number (40) and an object of 100
// bits: both are fixed and shown, the length as 12.5 whatever the user's decimal separator.
TEST_F(FieldsTest, ExtendedAddressingWithAFixedReferenceNumberAndLength) {
  const rt::RegionalSettings saved = rt::RegionalSettings::current();
  rt::RegionalSettings german = saved;
  german.decimalSeparator = QStringLiteral(",");
  german.groupSeparator = QStringLiteral(".");
  rt::RegionalSettings::setCurrent(german);
  define(QStringLiteral("PN:Dev1"), [&] {
    driver.check(path(Extended, 7), 1);
    EXPECT_TRUE(box(RefNo, 7).Visible());
    EXPECT_TRUE(box(Length, 7).Visible());
    EXPECT_EQ(box(RefNo, 7).Text(), QStringLiteral("40"));
    EXPECT_TRUE(box(RefNo, 7).Locked());
    EXPECT_EQ(box(Length, 7).Text(), QStringLiteral("12.5"));
    EXPECT_TRUE(box(Length, 7).Locked());
    EXPECT_EQ(rangeOf(Length, 7), QStringLiteral("12.5..12.5"));
    EXPECT_EQ(dialog().RangeByteLabel[7].Caption(), lang::LanguageResources::Text(1514));
    EXPECT_EQ(state(Type, 7), QStringLiteral("open"));  // the fixed length is valid

    driver.check(path(Extended, 7), 0);
    EXPECT_FALSE(box(RefNo, 7).Visible());
    EXPECT_FALSE(box(Length, 7).Visible());
    EXPECT_EQ(dialog().RangeByteLabel[7].Caption(), lang::LanguageResources::Text(654));
    EXPECT_EQ(state(Type, 7), QStringLiteral("open"));
    EXPECT_EQ(dialog().ActiveControl(), &dialog().Datatype[7]);
  });
  rt::RegionalSettings::setCurrent(saved);
}

// Without a fixed reference number: the byte offset of a "B" becomes the reference number; any
// other type closes the data type and the fields after it, and the branch's fixed length opens the
// data type again (a missing reference number is refused when the definition is applied).
TEST_F(FieldsTest, ExtendedAddressingWithAFreeReferenceNumber) {
  define(QStringLiteral("PN:Dev2"), [&] {
    arrangeTypes(7, Types, QStringLiteral("B"));
    driver.setProp(path(Byte, 7) + QStringLiteral(".Text"), QStringLiteral("0"));
    driver.check(path(Extended, 7), 1);
    EXPECT_EQ(box(RefNo, 7).Text(), QStringLiteral("0"));
    EXPECT_FALSE(box(RefNo, 7).Locked());
    EXPECT_EQ(rangeOf(RefNo, 7), QStringLiteral("0..4294967295"));
    EXPECT_EQ(box(Byte, 7).Text(), QStringLiteral("0"));
    EXPECT_EQ(rangeOf(Byte, 7), QStringLiteral("0..7"));
    EXPECT_EQ(box(Length, 7).Text(), QStringLiteral("8"));
    EXPECT_EQ(rangeOf(Length, 7), QStringLiteral("1..8"));
    EXPECT_EQ(state(Type, 7), QStringLiteral("open"));
  });
  define(QStringLiteral("PN:Dev2"), [&] {
    arrangeTypes(7, Types, QStringLiteral("W"));
    driver.check(path(Extended, 7), 1);
    EXPECT_EQ(box(RefNo, 7).Text(), QString());
    EXPECT_EQ(state(Type, 7), QStringLiteral("open"));
    EXPECT_EQ(state(Byte, 7), QStringLiteral("closed \"\""));
    EXPECT_EQ(state(Count, 7), QStringLiteral("closed \"\""));
  });
}

// Guards where the chain would go on with a missing or impossible value.
TEST_F(FieldsTest, AWidthMissingFromTheTableCountsAsAnyOtherWidth) {
  // The types come as text, without widths: a "W" takes the whole object, and the count runs
  // to the byte maximum.
  define(QStringLiteral("ZQ:DB2"), [&] {
    arrangeTypes(1, Types, QStringLiteral("W"));
    dialog().TypeBits.clear();
    openWithRange(Byte, 1, 0, 100);
    keys(Byte, 1, {QStringLiteral("3")});
    EXPECT_EQ(rangeOf(Count, 1), QStringLiteral("1..101"));
    EXPECT_EQ(state(Count, 1), QStringLiteral("open \"\""));
  });
}

TEST_F(FieldsTest, WithoutTheBitTypeTheScanOffsetOpensTheEventNumber) {
  define(QStringLiteral("ZQ:SCAN2"), [&] {
    arrangeTypes(4, {{"B", "8"}, {"W", "16"}}, QStringLiteral("W"), false);
    openWithRange(Byte, 4, 0, 98);
    keys(Byte, 4, {QStringLiteral("4")});
    EXPECT_EQ(state(EventNo, 4), QStringLiteral("open \"\""));
    EXPECT_EQ(rangeOf(EventNo, 4), QStringLiteral("1..65535"));
    EXPECT_EQ(state(Count, 4), QStringLiteral("closed \"\""));
    EXPECT_FALSE(complete(4));
    keys(Byte, 4, {QStringLiteral("<Back>")});
    EXPECT_EQ(state(EventNo, 4), QStringLiteral("closed \"\""));
    keys(Byte, 4, {QStringLiteral("4")});
    keys(EventNo, 4, {QStringLiteral("1")});
    keys(AdditionalNo, 4, {QStringLiteral("0")});
    EXPECT_TRUE(complete(4));
  });
}

TEST_F(FieldsTest, WithoutALengthTheBlockSendCountHasNoRange) {
  define(QStringLiteral("ZQ:BSEND"), [&] {
    arrangeTypes(3, Types, QStringLiteral("W"));
    openWithRange(Byte, 3, 0, 98);
    keys(Byte, 3, {QStringLiteral("2")});
    keys(Count, 3, {QStringLiteral("1")});
    EXPECT_EQ(rangeOf(Count, 3), QString());
    EXPECT_EQ(dialog().RangeNoValues[3].Text(), QString());
    EXPECT_EQ(box(Count, 3).Text(), QString());
    EXPECT_FALSE(complete(3));
  });
}

// Block receive: the count's range comes from the bound the byte offset wrote, on every visit.
TEST_F(FieldsTest, TheBlockReceiveCountRangeIsTheSameOnEveryVisit) {
  define(QStringLiteral("ZQ:BRCV"), [&] {
    arrangeTypes(2, Types, QStringLiteral("DW"));
    openWithRange(Byte, 2, 0, 96);
    keys(Byte, 2, {QStringLiteral("10")});
    EXPECT_EQ(rangeOf(Count, 2), QStringLiteral("0..96"));
    keys(Count, 2, {QStringLiteral("5")});
    EXPECT_EQ(rangeOf(Count, 2), QStringLiteral("1..21"));  // Int(86 / 4) - 1 = 20
    EXPECT_TRUE(complete(2));
    driver.click(path(QStringLiteral("AliasName"), 2));
    driver.click(path(Count, 2));
    EXPECT_EQ(rangeOf(Count, 2), QStringLiteral("1..21"));
  });
}

// Pasted text reaches a field only through its key filter.
TEST_F(FieldsTest, PastedTextGoesThroughTheKeyFilter) {
  define(QStringLiteral("ZQ:DB1"), [&] {
    arrangeTypes(1, Types, QStringLiteral("W"));
    openWithRange(Byte, 1, 0, 998);
    driver.paste(path(Byte, 1), QStringLiteral("1x2-3 4"));
    EXPECT_EQ(box(Byte, 1).Text(), QStringLiteral("123"));  // 1234 is above 998
    EXPECT_EQ(state(Count, 1), QStringLiteral("open \"\""));
  });
  define(QStringLiteral("ZQ:BRCV"), [&] {
    openWithRange(RefNo, 2, 0, 4294967295LL);
    driver.paste(path(RefNo, 2), QStringLiteral("42949672951"));
    EXPECT_EQ(box(RefNo, 2).Text(), QStringLiteral("4294967295"));
  });
}

}  // namespace
}  // namespace deftest
