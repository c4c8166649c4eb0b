// The order in which each frame's fields open, from the opening of the dialog through the data
// type and the fields before and after it to a complete definition.
#include "tests/definition/FieldsFixture.h"

namespace deftest {
namespace {

struct Step {
  QString control;  // a field, Datatype (chosen from the list) or chkExtended (set)
  QString input;
  bool complete;  // OK and Apply enabled and the alias box shown afterwards
};

TEST_F(FieldsTest, EachFrameOpensItsFieldsInOrder) {
  struct Case {
    const char* what;
    QString branch;
    int frame;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"DP: type, offset, count", "[DP]Slave3", 0, {{Type, "W", false}, {Byte, "4", false}, {Count, "2", true}}},
      {"DP: the letter K", "[DP]Slave3", 0, {{Type, "B", false}, {Byte, "K", true}}},
      {"ZQ: a bit", "ZQ:DB1", 1, {{Type, "X", false}, {Byte, "10", false}, {Bit, "3", true}}},
      {"ZQ: strings",
       "ZQ:DB1",
       1,
       {{Type, "STRING", false}, {Byte, "0", false}, {Bit, "10", true}, {Count, "5", true}}},
      {"block receive",
       "ZQ:BRCV",
       2,
       {{RefNo, "5", true}, {Type, "W", false}, {Byte, "10", false}, {Count, "3", true}}},
      {"block send",
       "ZQ:BSEND",
       3,
       {{Length, "20", false}, {RefNo, "7", true}, {Type, "W", false}, {Byte, "2", false}, {Count, "3", true}}},
      {"scan",
       "ZQ:SCAN",
       4,
       {{Type, "W", false}, {Byte, "4", false}, {Count, "1", false}, {EventNo, "7", false}, {AdditionalNo, "3", true}}},
      {"timers and counters", "ZQ:T", 6, {{Byte, "5", true}}},
      {"PROFINET IO: the offset is fixed", "PN:Dev1", 7, {{Type, "W", true}}},
      {"PROFINET IO, extended",
       "PN:Dev2",
       7,
       {{Extended, "1", false},
        {RefNo, "3", false},
        {Length, "<Focus>", false},
        {Type, "W", false},
        {Byte, "2", false},
        {Count, "1", true}}},
      {"data record",
       "PN:Rec1",
       8,
       {{RefNo, "9", false},
        {Index, "1", false},
        {Length, "20", false},
        {Type, "W", false},
        {Byte, "4", false},
        {Count, "2", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    define(c.branch, [&] {
      for (const Step& s : c.steps) {
        SCOPED_TRACE(s.control.toStdString() + " " + s.input.toStdString());
        if (s.control == Type)
          chooseType(c.frame, s.input);
        else if (s.control == Extended)
          driver.check(path(Extended, c.frame), s.input.toInt());
        else
          keys(s.control, c.frame, {s.input});
        EXPECT_EQ(complete(c.frame), s.complete);
      }
    });
  }
}

}  // namespace
}  // namespace deftest
