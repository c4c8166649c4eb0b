// The byte offset, bit or string length and count fields of the definition dialog: each key judged
// against the field's range (appended wherever the caret stands, alone over a whole selection,
// Backspace by the text it leaves), the letter "K" of DP branches, and what a valid or invalid
// value opens after it.
#include "tests/definition/FieldsFixture.h"

namespace deftest {
namespace {

struct KeyCase {
  const char* what;
  QStringList steps;
  QString text;  // the field's text afterwards
  QString next;  // the state of the field after it
};

// Range 10 to 20 (object size 11 from the lowest offset 10, type "B"), frame 1: a valid offset
// opens the count.
TEST_F(FieldsTest, ByteOffsetKeysAgainstARangeAboveZero) {
  const std::vector<KeyCase> cases = {
      {"below the minimum: passes, not valid", {"1"}, "1", "closed \"\""},
      {"into the range", {"15"}, "15", "open \"\""},
      {"above the maximum: discarded, still valid", {"159"}, "15", "open \"\""},
      {"Backspace below the minimum", {"15", "<Back>"}, "1", "closed \"\""},
      {"Backspace on an empty field", {"<Back>"}, "", "closed \"\""},
      {"letters and signs never arrive", {"a-+ K1"}, "1", "closed \"\""},
      {"a digit over the whole text is judged alone", {"15", "<All>", "2"}, "2", "closed \"\""},
      {"whole text replaced by a valid one", {"15", "<All>", "17"}, "17", "open \"\""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:DB3"), [&] {
      arrangeTypes(1, {{"B", "8"}, {"X", "1"}}, QStringLiteral("B"));
      openWithRange(Byte, 1, 10, 20);
      keys(Byte, 1, c.steps);
      EXPECT_EQ(box(Byte, 1).Text(), c.text);
      EXPECT_EQ(state(Count, 1), c.next);
    });
  }
}

// Range 0 to 999 (type "B" on 1000 bytes), frame 1.
TEST_F(FieldsTest, ByteOffsetKeysAreJudgedAsAppended) {
  const std::vector<KeyCase> cases = {
      {"the caret inside: judged as 123, inserted at the caret", {"12", "<Caret 1>", "3"}, "132", "open \"\""},
      {"the caret inside: judged as 1000, discarded", {"100", "<Caret 0>", "0"}, "100", "open \"\""},
      {"Backspace leaves a valid number", {"12", "<Back>"}, "1", "open \"\""},
      {"Backspace empties a one-digit field", {"7", "<Back>"}, "", "closed \"\""},
      {"Backspace over a selection is judged as taking the last digit", {"12", "<All>", "<Back>"}, "", "open \"\""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:DB1"), [&] {
      arrangeTypes(1, {{"B", "8"}, {"X", "1"}}, QStringLiteral("B"));
      openWithRange(Byte, 1, 0, 999);
      keys(Byte, 1, c.steps);
      EXPECT_EQ(box(Byte, 1).Text(), c.text);
      EXPECT_EQ(state(Count, 1), c.next);
    });
  }
}

// In a DP branch the byte offset of a "B" or "W" may be the letter K, which completes the
// definition at once; nowhere else does the letter enter the field.
TEST_F(FieldsTest, TheLetterKOfDpBranches) {
  struct Case {
    const char* what;
    QString branch;
    int frame;
    QString type;
    QStringList steps;
    QString text;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"a lower-case k becomes K", "[DP]Slave3", 0, "W", {"k"}, "K", true},
      {"with the type B", "[DP]Slave3", 0, "B", {"K"}, "K", true},
      {"a digit after K is discarded, the definition stays complete", "[DP]Slave3", 0, "W", {"K5"}, "K", true},
      {"K after a digit is discarded", "[DP]Slave3", 0, "W", {"5K"}, "5", false},
      {"not for the type X", "[DP]Slave3", 0, "X", {"k"}, "", false},
      {"not outside a DP branch", "PB:Slave4", 0, "W", {"k"}, "", false},
      {"not in a ZQ branch", "ZQ:DB1", 1, "W", {"K"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(c.branch, [&] {
      arrangeTypes(c.frame, {{"B", "8"}, {"W", "16"}, {"X", "1"}}, c.type);
      openWithRange(Byte, c.frame, 0, 98);
      keys(Byte, c.frame, c.steps);
      EXPECT_EQ(box(Byte, c.frame).Text(), c.text);
      EXPECT_EQ(complete(c.frame), c.complete);
    });
  }
}

// Leaving the byte offset tidies a text that the dialog's own code left in it: a k of a DP
// branch becomes "K", a text that is no number loses its last character, once.
TEST_F(FieldsTest, LeavingTheByteOffsetTidiesItsText) {
  define(QStringLiteral("[DP]Slave3"), [&] {
    arrangeTypes(0, {{"B", "8"}, {"W", "16"}, {"X", "1"}}, QStringLiteral("B"));
    openWithRange(Byte, 0, 0, 98);
    keys(Byte, 0, {QStringLiteral("K")});
    driver.setProp(path(Byte, 0) + QStringLiteral(".Text"), QStringLiteral("k"));
    driver.click(path(QStringLiteral("AliasName"), 0));
    EXPECT_EQ(box(Byte, 0).Text(), QStringLiteral("K"));
  });
  define(QStringLiteral("ZQ:DB1"), [&] {
    arrangeTypes(1, {{"B", "8"}, {"W", "16"}, {"X", "1"}}, QStringLiteral("W"));
    openWithRange(Byte, 1, 0, 998);
    keys(Byte, 1, {QStringLiteral("12")});
    driver.setProp(path(Byte, 1) + QStringLiteral(".Text"), QStringLiteral("12kk"));
    driver.click(path(Count, 1));
    EXPECT_EQ(box(Byte, 1).Text(), QStringLiteral("12k"));
  });
}

struct CountCase {
  const char* what;
  QStringList steps;
  QString text;
  bool complete;
};

// Type "W" on 1000 bytes with the offset 980: N = (998 - 980) / 2 = 9, the count 1 to 10.
TEST_F(FieldsTest, CountKeys) {
  const std::vector<CountCase> cases = {
      {"0 is below the range", {"0"}, "", false},
      {"one value", {"1"}, "1", true},
      {"ten values", {"10"}, "10", true},
      {"105 is above the range: discarded, no longer complete", {"105"}, "10", false},
      {"Backspace on two digits stays valid", {"10", "<Back>"}, "1", true},
      {"Backspace on one digit", {"7", "<Back>"}, "", false},
      {"Backspace over the whole text counts as valid", {"10", "<All>", "<Back>"}, "", true},
      {"a digit over the whole text is judged alone", {"10", "<All>", "5"}, "5", true},
      {"letters and signs never arrive", {"a-+ 3"}, "3", true},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:DB1"), [&] {
      arrangeTypes(1, {{"B", "8"}, {"W", "16"}, {"X", "1"}}, QStringLiteral("W"));
      openWithRange(Byte, 1, 0, 998);
      keys(Byte, 1, {QStringLiteral("980")});
      EXPECT_EQ(rangeOf(Count, 1), QStringLiteral("1..10"));
      keys(Count, 1, c.steps);
      EXPECT_EQ(box(Count, 1).Text(), c.text);
      EXPECT_EQ(complete(1), c.complete);
    });
  }
}

}  // namespace
}  // namespace deftest
