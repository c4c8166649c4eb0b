// The fields before the data type (reference number, length, data-record index, extended PROFINET
// IO addressing) and the scan frame's event and additional numbers.
#include "tests/definition/FieldsFixture.h"

#include "platform/runtime/Conversions.h"

namespace deftest {
namespace {

TEST(IsUnsigned32Test, DigitStringsUpTo4294967295) {
  struct Case {
    QString text;
    bool unsigned32;
  };
  const std::vector<Case> cases = {
      {"0", true},           {"4294967295", true},   {"4294967296", false}, {"000000000001", true},
      {"04294967295", true}, {"14294967295", false}, {"", false},           {"-0", false},
      {"+1", false},         {" 1", false},          {"1 ", false},         {"1e3", false},
      {"&HFF", false},       {"1.0", false},         {"1,000", false},      {"99999999999999999999", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(New20DefinitionForm::IsUnsigned32(c.text), c.unsigned32) << c.text.toStdString();
}

// The reference number judges the exact text a key makes, selection and caret included.
TEST_F(FieldsTest, ReferenceNumberKeys) {
  struct Case {
    const char* what;
    QStringList steps;
    QString text;
  };
  const std::vector<Case> cases = {
      {"the largest number, digit by digit", {"4294967295"}, "4294967295"},
      {"one more digit at the end", {"4294967295", "1"}, "4294967295"},
      {"one more than the largest", {"4294967296"}, "429496729"},
      {"leading zeros count for nothing", {"0000000000001"}, "0000000000001"},
      {"a digit over the whole text", {"4294967295", "<All>", "7"}, "7"},
      {"a zero in front", {"4294967295", "<Caret 0>", "0"}, "04294967295"},
      {"an eleventh digit inside", {"4294967295", "<Caret 1>", "1"}, "4294967295"},
      {"Backspace on an empty field", {"<Back>"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:BRCV"), [&] {
      openWithRange(RefNo, 2, 0, 4294967295LL);
      keys(RefNo, 2, c.steps);
      EXPECT_EQ(box(RefNo, 2).Text(), c.text);
    });
  }
}

// Block receive: the reference number opens the data type, and with it OK and Apply; emptying it
// closes them again.
TEST_F(FieldsTest, TheBlockReceiveReferenceNumberOpensTheDataType) {
  define(QStringLiteral("ZQ:BRCV"), [&] {
    openWithRange(RefNo, 2, 0, 4294967295LL);
    keys(RefNo, 2, {QStringLiteral("5")});
    EXPECT_EQ(state(Type, 2), QStringLiteral("open"));
    EXPECT_TRUE(complete(2));
    keys(RefNo, 2, {QStringLiteral("<Back>")});
    EXPECT_EQ(state(Type, 2), QStringLiteral("closed"));
    EXPECT_FALSE(complete(2));
    EXPECT_FALSE(dialog().AliasName[2].Visible());
  });
}

// Block send, length 1 to 99: the reference number after it opens only for a valid length, and
// every key in the length empties it.
TEST_F(FieldsTest, TheBlockSendLengthOpensTheReferenceNumberWhenValid) {
  struct Case {
    const char* what;
    QStringList steps;
    QString text;
    QString refNo;
  };
  const std::vector<Case> cases = {
      {"0 is below the range", {"0"}, "", "closed \"\""},
      {"a valid length", {"50"}, "50", "open \"\""},
      {"100 is above the range: the valid 10 stays", {"100"}, "10", "open \"\""},
      {"Backspace to an empty field", {"5", "<Back>"}, "", "closed \"\""},
      {"Backspace on an empty field", {"<Back>"}, "", "closed \"\""},
      {"a digit over the whole text", {"50", "<All>", "7"}, "7", "open \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:BSEND"), [&] {
      openWithRange(Length, 3, 1, 99);
      keys(Length, 3, c.steps);
      EXPECT_EQ(box(Length, 3).Text(), c.text);
      EXPECT_EQ(state(RefNo, 3), c.refNo);
      EXPECT_EQ(box(RefNo, 3).Locked(), !c.refNo.startsWith(QStringLiteral("open")));
    });
  }
  define(QStringLiteral("ZQ:BSEND"), [&] {
    openWithRange(Length, 3, 1, 99);
    keys(Length, 3, {QStringLiteral("20")});
    keys(RefNo, 3, {QStringLiteral("7")});
    EXPECT_EQ(state(Type, 3), QStringLiteral("open"));
    keys(Length, 3, {QStringLiteral("1")});  // the focus back in the length closes what follows
    EXPECT_EQ(state(RefNo, 3), QStringLiteral("open \"\""));
    EXPECT_EQ(state(Type, 3), QStringLiteral("closed"));
  });
}

// Data record: the index opens the length (1 to 65535), the length the data type; the reference
// number, typed before them, does not hold them up (an empty one is refused when the definition is
// applied).
TEST_F(FieldsTest, TheDataRecordChainRunsFromIndexToLengthToDataType) {
  define(QStringLiteral("PN:Rec1"), [&] {
    openWithRange(Index, 8, 0, 4294967295LL);
    openWithRange(RefNo, 8, 0, 4294967295LL);
    keys(Index, 8, {QStringLiteral("3")});
    EXPECT_EQ(state(Length, 8), QStringLiteral("open \"\""));
    EXPECT_EQ(rangeOf(Length, 8), QStringLiteral("1..65535"));
    keys(Length, 8, {QStringLiteral("20")});
    EXPECT_EQ(state(Type, 8), QStringLiteral("open"));  // the reference number is still empty
  });
  struct Case {
    const char* what;
    QStringList steps;
    QString text;
    QString length;
  };
  const std::vector<Case> cases = {
      {"the largest index", {"4294967295"}, "4294967295", "open \"\""},
      {"a refused digit closes the length", {"4294967295", "1"}, "4294967295", "closed \"\""},
      {"a digit over the whole text", {"4294967295", "<All>", "7"}, "7", "open \"\""},
      {"Backspace on one digit counts as given", {"4", "<Back>"}, "", "open \"\""},
      {"Backspace on an empty field", {"<Back>"}, "", "closed \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("PN:Rec1"), [&] {
      openWithRange(Index, 8, 0, 4294967295LL);
      keys(Index, 8, c.steps);
      EXPECT_EQ(box(Index, 8).Text(), c.text);
      EXPECT_EQ(state(Length, 8), c.length);
    });
  }
}

// The scan frame ends with the event number (1 to 65535), which opens the additional number
// (0 to 9), which completes the definition.
TEST_F(FieldsTest, ScanEventAndAdditionalNumbers) {
  struct Case {
    const char* what;
    QStringList event;
    QStringList additional;
    QString eventText;
    QString additionalState;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"0 is no event", {"0"}, {}, "", "closed \"\"", false},
      {"the largest event", {"65535"}, {}, "65535", "open \"\"", false},
      {"one above the largest", {"65536"}, {}, "6553", "closed \"\"", false},
      {"a digit over the whole text", {"65535", "<All>", "7"}, {}, "7", "open \"\"", false},
      {"Backspace on one digit still opens", {"5", "<Back>"}, {}, "", "open \"\"", false},
      {"Backspace on an empty field closes", {"<Back>"}, {}, "", "closed \"\"", false},
      {"one digit completes", {"1"}, {"3"}, "1", "open \"3\"", true},
      {"two digits are too many", {"1"}, {"53"}, "1", "open \"5\"", false},
      {"00 is 0", {"1"}, {"00"}, "1", "open \"00\"", true},
      {"Backspace on one digit", {"1"}, {"3", "<Back>"}, "1", "open \"\"", false},
      {"Backspace on two digits", {"1"}, {"00", "<Back>"}, "1", "open \"0\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(QStringLiteral("ZQ:SCAN"), [&] {
      arrangeTypes(4, {{"B", "8"}, {"W", "16"}, {"X", "1"}}, QStringLiteral("W"));
      openWithRange(QStringLiteral("RangeSelectByte"), 4, 0, 98);
      keys(QStringLiteral("RangeSelectByte"), 4, {QStringLiteral("4")});
      keys(QStringLiteral("RangeSelectValues"), 4, {QStringLiteral("1")});
      EXPECT_EQ(state(EventNo, 4), QStringLiteral("open \"\""));
      EXPECT_EQ(rangeOf(EventNo, 4), QStringLiteral("1..65535"));
      keys(EventNo, 4, c.event);
      if (!c.additional.isEmpty()) keys(AdditionalNo, 4, c.additional);
      EXPECT_EQ(box(EventNo, 4).Text(), c.eventText);
      EXPECT_EQ(state(AdditionalNo, 4), c.additionalState);
      EXPECT_EQ(complete(4), c.complete);
    });
  }
}

}  // namespace
}  // namespace deftest
