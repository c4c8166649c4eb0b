// OK and Apply: the item ID of each frame in the vendor's syntax, the count suffix, the creation
// on the server through the navigator, and the guard that composes nothing from a field that is
// empty or outside its range.
#include "tests/definition/DefinitionFixture.h"

namespace deftest {
namespace {

// The fields of one definition, as the user leaves them; nullptr leaves a field as it is.
struct Fields {
  const char* DT = nullptr;
  const char* B = nullptr;
  const char* Bt = nullptr;
  const char* N = nullptr;
  const char* R = nullptr;
  const char* L = nullptr;
  const char* E = nullptr;
  const char* A = nullptr;
  const char* I = nullptr;
  bool extended = false;
};

// Fills the frame's fields from left to right, as the user does, and enables OK and Apply. The
// data type is one of the list's entries (leaving the box throws any other text away).
void fill(New20DefinitionForm& d, const Fields& v) {
  const int f = d.Tag().toInt();
  if (v.extended) d.chkExtended[7].setValue(ui::vbChecked);
  auto put = [&](ui::ControlArray<ui::TextBox>& box, const char* value) {
    if (value) box[f].setText(QString::fromLatin1(value));
  };
  if (f == 3) put(d.RangeSelectLength, v.L);
  put(d.RangeSelectRefNo, v.R);
  put(d.RangeSelectIndex, v.I);
  if (f != 3) put(d.RangeSelectLength, v.L);
  if (v.DT) d.Datatype[f].setText(QString::fromLatin1(v.DT));
  put(d.RangeSelectByte, v.B);
  put(d.RangeSelectBit, v.Bt);
  put(d.RangeSelectValues, v.N);
  put(d.RangeSelectEventNo, v.E);
  put(d.RangeSelectAdditionalNo, v.A);
  d.cmdOK.setEnabled(true);
  d.Apply.setEnabled(true);
}

struct ComposeCase {
  const char* name;
  const char* connection;
  const char* branch;
  Fields fields;
  const char* itemId;   // MyValue after Apply
  int32_t count;        // MyNumber after Apply
  const char* created;  // the item ID the server gains (base + ID + count suffix)
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ComposeCase composeCases[] = {
    {"DpByte", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "B", .B = "12"}, "S3:B12", 1, "[DP:Master]S3:B12,1"},
    {"DpBit", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "X", .B = "12", .Bt = "3"}, "S3:X12.3", 1, "[DP:Master]S3:X12.3,1"},
    {"DpCount", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "W", .B = "2", .N = "4"}, "S3:W2", 4, "[DP:Master]S3:W2,4"},
    {"DpCountOfOne", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "W", .B = "2", .N = "1"}, "S3:W2", 1, "[DP:Master]S3:W2,1"},
    {"DpLetterK", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "B", .B = "K"}, "S3:BK", 1, "[DP:Master]S3:BK,1"},
    {"DpStringHasNoLength", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "STRING", .B = "4", .Bt = "8"}, "S3:STRING4", 1, "[DP:Master]S3:STRING4.1"},
    // A type delivered in lower case is compared as upper case and written as delivered.
    {"DpLowerCaseBit", "[DP:Master]", "[DP:Master]Slave_4", {.DT = "x", .B = "12", .Bt = "3"}, "S4:x12.3", 1, "[DP:Master]S4:x12.3,1"},
    {"ZqTimerType", "PLC_1", "ZQ:[PLC_1]DB6", {.DT = "T", .B = "5"}, "DB6,5", 1, "ZQ:[PLC_1]DB6,5,1"},
    {"ZqCount", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "W", .B = "10", .N = "4"}, "DB5,W10,4", 0, "ZQ:[PLC_1]DB5,W10,4"},
    {"ZqBit", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "X", .B = "2", .Bt = "3"}, "DB5,X2.3", 0, "ZQ:[PLC_1]DB5,X2.3"},
    {"ZqString", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "STRING", .B = "0", .Bt = "8"}, "DB5,STRING0.8", 0, "ZQ:[PLC_1]DB5,STRING0.8"},
    // "string" in lower case is the string type too, and keeps its length.
    {"ZqLowerCaseString", "PLC_1", "ZQ:[PLC_1]DB6", {.DT = "string", .B = "0", .Bt = "8"}, "DB6,string0.8", 0, "ZQ:[PLC_1]DB6,string0.8"},
    {"BlockReceiveWithoutType", "PLC_1", "ZQ:[PLC_1]BRCV_5", {.R = "7"}, "BRCV,7", 0, "ZQ:[PLC_1]BRCV,7"},
    {"BlockReceiveWithType", "PLC_1", "ZQ:[PLC_1]BRCV_5", {.DT = "B", .B = "0", .N = "16", .R = "7"}, "BRCV,7,B0,16", 0, "ZQ:[PLC_1]BRCV,7,B0,16"},
    {"BlockSendWithoutType", "PLC_1", "ZQ:[PLC_1]BSEND", {.R = "7", .L = "32"}, "BSEND32,7", 0, "ZQ:[PLC_1]BSEND32,7"},
    {"BlockSendWithType", "PLC_1", "ZQ:[PLC_1]BSEND", {.DT = "W", .B = "2", .R = "7", .L = "32"}, "BSEND32,7,W2", 0, "ZQ:[PLC_1]BSEND32,7,W2"},
    {"Scan", "PLC_1", "ZQ:[PLC_1]Scan", {.DT = "B", .B = "0", .E = "3", .A = "1"}, "SCAN,3,DATA1,B0", 1, "ZQ:[PLC_1]SCAN,3,DATA1,B0,1"},
    {"ScanBit", "PLC_1", "ZQ:[PLC_1]Scan", {.DT = "X", .B = "0", .Bt = "7", .E = "3", .A = "1"}, "SCAN,3,DATA1,X0.7", 1, "ZQ:[PLC_1]SCAN,3,DATA1,X0.7,1"},
    {"ScanCount", "PLC_1", "ZQ:[PLC_1]Scan", {.DT = "W", .B = "0", .N = "5", .E = "3", .A = "1"}, "SCAN,3,DATA1,W0", 5, "ZQ:[PLC_1]SCAN,3,DATA1,W0,5"},
    {"AliasBranch", "PLC_1", "ZQ:[PLC_1]Aliases", {.DT = "B", .B = "9"}, "ALB9", 1, "ZQ:[PLC_1]ALB9,1"},
    {"TimersAndCounters", "PLC_1", "ZQ:[PLC_1]Timers", {.B = "11"}, "T11", 0, "ZQ:[PLC_1]T11"},
    {"ProfinetIo", "PROFINET", "PN:[Controller]Device_2", {.DT = "INT", .B = "2"}, "D2/INT2", 0, "PN:[Controller]D2/INT2"},
    // The length is fixed to an eighth of the object size (128).
    {"ProfinetIoExtended", "PROFINET", "PN:[Controller]Device_2", {.DT = "W", .B = "4", .N = "2", .R = "100", .L = "16", .extended = true},
     "D2/B100,16,W4,2", 0, "PN:[Controller]D2/B100,16,W4,2"},
    {"DataRecordWithoutType", "PROFINET", "PN:[Controller]Records_1", {.R = "100", .L = "40", .I = "5"}, "R1/100,DATA5,40", 0, "PN:[Controller]R1/100,DATA5,40"},
    {"DataRecordWithType", "PROFINET", "PN:[Controller]Records_1", {.DT = "W", .B = "8", .N = "3", .R = "100", .L = "40", .I = "5"},
     "R1/100,DATA5,40,W8,3", 0, "PN:[Controller]R1/100,DATA5,40,W8,3"},
};
// clang-format on

class ComposeTest : public DefinitionTest, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(ComposeTest, ApplyComposesAndCreatesTheItem) {
  const ComposeCase& c = GetParam();
  const QString branch = QString::fromLatin1(c.branch);
  openDialog(QString::fromLatin1(c.connection), branch, [&](New20DefinitionForm& d) {
    fill(d, c.fields);
    driver.click(QStringLiteral("New20DefinitionForm.Apply"));
    EXPECT_EQ(nav().MyValue, QString::fromLatin1(c.itemId));
    EXPECT_EQ(nav().MyNumber, c.count);
    // Apply leaves the dialog open with every button enabled.
    EXPECT_TRUE(d.Visible());
    EXPECT_TRUE(d.cmdOK.Enabled() && d.Apply.Enabled() && d.Cancel.Enabled());
    d.Cancel.setValue(true);
  });
  EXPECT_TRUE(serverLeaves(branch).contains(QString::fromLatin1(c.created)))
      << serverLeaves(branch).join(u' ').toStdString();
  EXPECT_EQ(headless().report(), QString());
}

INSTANTIATE_TEST_SUITE_P(Frames, ComposeTest, ::testing::ValuesIn(composeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A field that the frame's item ID needs, empty or outside its range: message 1236, nothing is
// created, and OK and Apply stay as they were.
struct IncompleteCase {
  const char* name;
  const char* connection;
  const char* branch;
  Fields fields;
  const char* byteRange;  // a range for the byte offset, or nullptr
};

void PrintTo(const IncompleteCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const IncompleteCase incompleteCases[] = {
    {"DpWithoutByteOffset", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "B"}, nullptr},
    {"DpBitWithoutBitNumber", "[DP:Master]", "[DP:Master]Slave_3", {.DT = "X", .B = "1"}, nullptr},
    {"ZqWithoutByteOffset", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "W"}, nullptr},
    {"ZqStringWithoutLength", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "STRING", .B = "0"}, nullptr},
    {"ZqByteOffsetAboveItsRange", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "W", .B = "99"}, "0\r\n98"},
    {"ZqByteOffsetNoNumber", "PLC_1", "ZQ:[PLC_1]DB5", {.DT = "W", .B = "K"}, nullptr},
    {"BlockReceiveWithoutReference", "PLC_1", "ZQ:[PLC_1]BRCV_5", {.DT = "B", .B = "0"}, nullptr},
    {"BlockReceiveTypeWithoutByteOffset", "PLC_1", "ZQ:[PLC_1]BRCV_5", {.DT = "B", .R = "7"}, nullptr},
    {"ScanWithoutEventNumber", "PLC_1", "ZQ:[PLC_1]Scan", {.DT = "B", .B = "0", .A = "1"}, nullptr},
    {"TimersWithoutByteOffset", "PLC_1", "ZQ:[PLC_1]Timers", {}, nullptr},
    {"ExtendedWithoutReference", "PROFINET", "PN:[Controller]Device_2", {.DT = "W", .B = "4", .L = "16", .extended = true}, nullptr},
    {"ExtendedWithoutLength", "PROFINET", "PN:[Controller]Device_2", {.DT = "W", .B = "4", .R = "100", .L = "", .extended = true}, nullptr},
    {"DataRecordWithoutIndex", "PROFINET", "PN:[Controller]Records_1", {.R = "100", .L = "40"}, nullptr},
};
// clang-format on

class IncompleteTest : public DefinitionTest, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(IncompleteTest, GivesMessage1236AndCreatesNothing) {
  const IncompleteCase& c = GetParam();
  const QString branch = QString::fromLatin1(c.branch);
  const QStringList before = serverLeaves(branch);
  openDialog(QString::fromLatin1(c.connection), branch, [&](New20DefinitionForm& d) {
    fill(d, c.fields);
    if (c.byteRange) d.RangeSelectByte[d.Tag().toInt()].setTag(QString::fromLatin1(c.byteRange));
    headless().expectMsgBox(message(1236));
    driver.click(QStringLiteral("New20DefinitionForm.Apply"));
    EXPECT_EQ(nav().MyValue, QStringLiteral("Fehler"));
    EXPECT_TRUE(d.cmdOK.Enabled() && d.Apply.Enabled());
    // OK closes the dialog all the same.
    headless().expectMsgBox(message(1236));
    driver.click(QStringLiteral("New20DefinitionForm.cmdOK"));
  });
  EXPECT_FALSE(forms::New20DefinitionForm.isLoaded());
  EXPECT_EQ(serverLeaves(branch), before);
  EXPECT_EQ(headless().report(), QString());
}

INSTANTIATE_TEST_SUITE_P(Guards, IncompleteTest, ::testing::ValuesIn(incompleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deftest
