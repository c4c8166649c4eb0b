// The bit number and string length field: opened by a valid byte offset for "X" and "STRING", it
// sets the count's range from the bytes left after the offset.
#include "tests/definition/FieldsFixture.h"

namespace deftest {
namespace {

// Types and widths as a ZQ branch of 1000 bytes offers them; every offset 0 to 999 fits.
const std::vector<TypeDef> Types = {{"B", "8"}, {"W", "16"}, {"X", "1"}, {"STRING", "8"}};

// Type "X" on 1000 bytes, offset 992: 8 bytes left.
TEST_F(FieldsTest, BitNumberKeys) {
  struct Case {
    const char* what;
    QStringList steps;
    QString text;
    bool valid;     // OK and Apply enabled, the alias box shown
    QString count;  // the count's range afterwards
    QString countState;
  };
  const std::vector<Case> cases = {
      {"8 is above the highest bit", {"8"}, "", false, "", "closed \"\""},
      {"bit 0 opens the count for every bit of the 8 bytes", {"0"}, "0", true, "1..64", "open \"\""},
      {"another bit leaves the count closed, its range 1 to 0", {"3"}, "3", true, "1..0", "closed \"\""},
      {"59 is judged after 5", {"5", "9"}, "5", false, "1..0", "closed \"\""},
      {"00 is 0", {"00"}, "00", true, "1..64", "open \"\""},
      {"Backspace on one digit", {"3", "<Back>"}, "", false, "1..0", "closed \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:DB1"), [&] {
      arrangeTypes(1, Types, QStringLiteral("X"));
      openWithRange(Byte, 1, 0, 999);
      keys(Byte, 1, {QStringLiteral("992")});
      EXPECT_EQ(state(Bit, 1), QStringLiteral("open \"\""));
      EXPECT_EQ(rangeOf(Bit, 1), QStringLiteral("0..7"));
      EXPECT_EQ(dialog().RangeBit[1].Text(), QStringLiteral("0\r\n %1 \r\n7").arg(lang::LanguageResources::Text(1315)));
      keys(Bit, 1, c.steps);
      EXPECT_EQ(box(Bit, 1).Text(), c.text);
      EXPECT_EQ(complete(1), c.valid);
      EXPECT_EQ(rangeOf(Count, 1), c.count);
      EXPECT_EQ(state(Count, 1), c.countState);
    });
  }
}

// The count of bits must be a multiple of 8 from a byte boundary.
TEST_F(FieldsTest, ABitCountAboveOneIsAMultipleOf8) {
  struct Case {
    QString keys;
    bool complete;
  };
  const std::vector<Case> cases = {{"1", true}, {"12", false}, {"16", true}, {"8", true}, {"9", false}, {"64", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.toStdString());
    define(QStringLiteral("ZQ:DB1"), [&] {
      arrangeTypes(1, Types, QStringLiteral("X"));
      openWithRange(Byte, 1, 0, 999);
      keys(Byte, 1, {QStringLiteral("992")});
      keys(Bit, 1, {QStringLiteral("0")});
      keys(Count, 1, {c.keys});
      EXPECT_EQ(box(Count, 1).Text(), c.keys);
      EXPECT_EQ(complete(1), c.complete);
    });
  }
}

// Type "STRING" on 1000 bytes: the string length runs to the bytes left, at most 254, and the
// count is the number of whole strings that fit.
TEST_F(FieldsTest, StringLengthKeys) {
  struct Case {
    const char* what;
    QString offset;
    QStringList steps;
    QString lengthRange;
    QString text;
    QString count;
    QString countText;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"three bytes a string of 10 bytes left", "990", {"3"}, "1..10", "3", "1..3", "", true},
      {"one string of the whole rest", "990", {"10"}, "1..10", "10", "1..1", "1", true},
      {"at most 254", "0", {"254"}, "1..254", "254", "1..3", "", true},
      {"255 is too long: discarded, the length no longer counts", "0", {"255"}, "1..254", "25", "1..40", "", false},
      {"the caret in front: judged as 15, shown as 51",
       "980",
       {"1", "<Caret 0>", "5"},
       "1..20",
       "51",
       "1..1",
       "1",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:DB1"), [&] {
      arrangeTypes(1, Types, QStringLiteral("STRING"));
      openWithRange(Byte, 1, 0, 999);
      keys(Byte, 1, {c.offset});
      EXPECT_EQ(rangeOf(Bit, 1), c.lengthRange);
      keys(Bit, 1, c.steps);
      EXPECT_EQ(box(Bit, 1).Text(), c.text);
      EXPECT_EQ(rangeOf(Count, 1), c.count);
      EXPECT_EQ(box(Count, 1).Text(), c.countText);
      EXPECT_EQ(complete(1), c.complete);
    });
  }
}

// A string length of 0 is no length: a Backspace that leaves "0" of "05" makes the field invalid
// instead of dividing by it.
TEST_F(FieldsTest, AStringLengthOf0IsInvalid) {
  define(QStringLiteral("ZQ:DB1"), [&] {
    arrangeTypes(1, Types, QStringLiteral("STRING"));
    openWithRange(Byte, 1, 0, 999);
    keys(Byte, 1, {QStringLiteral("0")});
    keys(Bit, 1, {QStringLiteral("5"), QStringLiteral("<Caret 0>"), QStringLiteral("0")});
    EXPECT_EQ(box(Bit, 1).Text(), QStringLiteral("05"));
    EXPECT_TRUE(complete(1));
    driver.control<ui::TextBox>(path(Bit, 1)).userSelect(2, 0);
    keys(Bit, 1, {QStringLiteral("<Back>")});
    EXPECT_EQ(box(Bit, 1).Text(), QStringLiteral("0"));
    EXPECT_FALSE(complete(1));
  });
}

// Typed into the byte offset, the offset that completes a one-byte string sets the count from
// itself, not from the text the field held before the key.
TEST_F(FieldsTest, TheBytesLeftComeFromTheOffsetBeingTyped) {
  define(QStringLiteral("ZQ:DB1"), [&] {
    arrangeTypes(1, Types, QStringLiteral("STRING"));
    openWithRange(Byte, 1, 0, 999);
    keys(Byte, 1, {QStringLiteral("999")});
    EXPECT_EQ(box(Bit, 1).Text(), QStringLiteral("1"));
    EXPECT_EQ(rangeOf(Count, 1), QStringLiteral("1..1"));
    EXPECT_EQ(box(Count, 1).Text(), QStringLiteral("1"));
    EXPECT_TRUE(complete(1));
  });
}

}  // namespace
}  // namespace deftest
