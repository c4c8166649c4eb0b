// Choosing a data type: the byte offset's range from the object size, the lowest offset and the
// element size of the type, per frame; the frame-8 empty type; the bit label; entering and leaving
// the box.
#include "tests/definition/DefinitionFixture.h"

namespace deftest {
namespace {

struct TypeCase {
  const char* name;
  const char* connection;
  const char* branch;
  const char* type;
  const char* length;  // the length field's text (frames 3, 7 extended, 8), or nullptr
  bool extended;
  const char* rangeText;  // the byte offset's range text, "" when it stays as it was
  const char* rangeBox;   // the bounds its range box shows
  bool byteOpen;
  const char* byteText;  // the byte offset's text afterwards
  bool locked;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TypeCase typeCases[] = {
    {"ZqWord", "PLC_1", "ZQ:[PLC_1]DB5", "W", nullptr, false, "0|1022", "0|1022", true, "", false},
    {"ZqReal", "PLC_1", "ZQ:[PLC_1]DB5", "REAL", nullptr, false, "0|1020", "0|1020", true, "", false},
    // A text list brings no widths: a type without one leaves the whole object size.
    {"ZqTypeWithoutWidth", "PLC_1", "ZQ:[PLC_1]DB6", "b", nullptr, false, "0|256", "0|256", true, "", false},
    // No object size: 0 to 65535 for every type.
    {"ZqWithoutSize", "PLC_1", "ZQ:[PLC_1]Inputs", "W", nullptr, false, "0|65535", "0|65535", true, "", false},
    // The lowest offset comes from the fixed reference number.
    {"BlockReceive", "PLC_1", "ZQ:[PLC_1]BRCV_5", "W", nullptr, false, "5|515", "5|515", true, "", false},
    {"BlockSend", "PLC_1", "ZQ:[PLC_1]BSEND", "W", "32", false, "0|98", "0|98", true, "", false},
    {"ScanTextList", "PLC_1", "ZQ:[PLC_1]Scan", "B", nullptr, false, "0|64", "0|64", true, "", false},
    // PROFINET IO: the offset is fixed at the lowest one, within an eighth of the object size.
    {"ProfinetIo", "PROFINET", "PN:[Controller]Device_1", "W", nullptr, false, "256|262", "256|256", true, "256", true},
    {"ProfinetIoExtended", "PROFINET", "PN:[Controller]Device_2", "REAL", "10", true, "0|6", "0|6", true, "", false},
    {"DataRecord", "PROFINET", "PN:[Controller]Records_1", "W", "20", false, "0|18", "0|18", true, "", false},
    // An empty length gives no range: the byte offset stays closed.
    {"DataRecordWithoutLength", "PROFINET", "PN:[Controller]Records_1", "W", "", false, "", "", false, "", false},
};
// clang-format on

class TypeChoiceTest : public DefinitionTest, public ::testing::WithParamInterface<TypeCase> {};

QString lines(const char* bounds, const QString& between = {}) {
  QStringList parts = QString::fromLatin1(bounds).split(u'|');
  if (parts.size() != 2) return QString();
  return parts[0] + QStringLiteral("\r\n") + (between.isEmpty() ? QString() : between + QStringLiteral("\r\n")) +
         parts[1];
}

TEST_P(TypeChoiceTest, TheTypeSetsTheByteOffsetsRange) {
  const TypeCase& c = GetParam();
  openDialog(QString::fromLatin1(c.connection), QString::fromLatin1(c.branch), [&](New20DefinitionForm& d) {
    const int f = d.Tag().toInt();
    if (c.extended) d.chkExtended[7].setValue(ui::vbChecked);
    if (c.length) d.RangeSelectLength[f].setText(QString::fromLatin1(c.length));
    d.Datatype[f].setEnabled(true);
    d.Datatype[f].setLocked(false);
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(%1)").arg(f), QString::fromLatin1(c.type));
    const ui::TextBox& byte = d.RangeSelectByte[f];
    EXPECT_EQ(byte.Tag(), lines(c.rangeText));
    EXPECT_EQ(d.RangeByte[f].Text(), lines(c.rangeBox, text(1315)));
    EXPECT_EQ(byte.Enabled(), c.byteOpen);
    EXPECT_EQ(byte.BackColor(), c.byteOpen ? ui::vbWindowBackground : ui::vbButtonFace);
    EXPECT_EQ(byte.Text(), QString::fromLatin1(c.byteText));
    EXPECT_EQ(byte.Locked(), c.locked);
    EXPECT_EQ(d.RangeBitLabel[f].Caption(), text(655));
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(headless().report(), QString());
}

INSTANTIATE_TEST_SUITE_P(Frames, TypeChoiceTest, ::testing::ValuesIn(typeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefinitionTest, TheStringTypeRelabelsTheBitFieldAndAFractionIsWrittenWithAPoint) {
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]DB5"), [&](New20DefinitionForm& d) {
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(1)"), QStringLiteral("STRING"));
    EXPECT_EQ(d.RangeBitLabel[1].Caption(), text(1515));
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(1)"), QStringLiteral("B"));
    EXPECT_EQ(d.RangeBitLabel[1].Caption(), text(655));
    d.Cancel.setValue(true);
  });
  // A type wider than what is left of the object opens nothing and keeps the last range.
  simServer(Vendor).space().findBranch(QStringLiteral("ZQ:[PLC_1]DB5"))->props[5103] = rt::Variant(1);
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]DB5"), [&](New20DefinitionForm& d) {
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(1)"), QStringLiteral("B"));
    EXPECT_EQ(d.RangeSelectByte[1].Tag(), QStringLiteral("0\r\n0"));
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(1)"), QStringLiteral("W"));
    EXPECT_FALSE(d.RangeSelectByte[1].Enabled());
    EXPECT_EQ(d.RangeSelectByte[1].Tag(), QStringLiteral("0\r\n0"));
    d.Cancel.setValue(true);
  });
  // An object of 100 bytes in PROFINET IO: the highest offset of a 16-bit type is 100 / 8 - 2.
  simServer(Vendor).space().findBranch(QStringLiteral("PN:[Controller]Device_2"))->props[5103] = rt::Variant(100);
  openDialog(QStringLiteral("PROFINET"), QStringLiteral("PN:[Controller]Device_2"), [&](New20DefinitionForm& d) {
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(7)"), QStringLiteral("W"));
    EXPECT_EQ(d.RangeSelectByte[7].Tag(), QStringLiteral("0\r\n10.5"));
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(headless().report(), QString());
}

// A server's limit beyond the largest one the dialog takes (near the end of the number range) is
// refused where it is read, with error 6 (overflow): choosing a type opens no byte offset, and no
// range is made of it.
TEST_F(DefinitionTest, ALimitNearTheEndOfTheNumberRangeOpensNoByteOffset) {
  const struct {
    const char* branch;
    int32_t property;
    const char* value;
  } cases[] = {
      {"ZQ:[PLC_1]BRCV_5", 5107, "922337203685477"},    // the lowest offset
      {"ZQ:[PLC_1]DB5", 5103, "922337203685477.5807"},  // the object size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.branch);
    const QString branch = QString::fromLatin1(c.branch);
    simServer(Vendor).space().findBranch(branch)->props[c.property] = rt::Variant(QString::fromLatin1(c.value));
    openDialog(QStringLiteral("PLC_1"), branch, [&](New20DefinitionForm& d) {
      const int f = d.Tag().toInt();
      d.Datatype[f].setEnabled(true);
      d.Datatype[f].setLocked(false);
      headless().expectKitError().number(rt::err::Overflow);
      driver.select(QStringLiteral("New20DefinitionForm.Datatype(%1)").arg(f), QStringLiteral("W"));
      EXPECT_FALSE(d.RangeSelectByte[f].Enabled());
      EXPECT_EQ(d.RangeSelectByte[f].Tag(), QString());
      EXPECT_EQ(d.RangeByte[f].Text(), QString());
      d.Cancel.setValue(true);
    });
  }
  EXPECT_EQ(headless().report(), QString());
}

// The empty type of a data record completes the definition at once; entering the box again takes
// that back except OK and Apply, leaving it hides the alias box.
TEST_F(DefinitionTest, TheEmptyTypeOfADataRecordIsComplete) {
  openDialog(QStringLiteral("PROFINET"), QStringLiteral("PN:[Controller]Records_1"), [&](New20DefinitionForm& d) {
    d.Datatype[8].setEnabled(true);
    d.Datatype[8].setLocked(false);
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(8)"), QString());
    EXPECT_TRUE(d.cmdOK.Enabled() && d.Apply.Enabled());
    EXPECT_TRUE(d.AliasName[8].Visible());
    EXPECT_FALSE(d.RangeSelectByte[8].Enabled());
    EXPECT_EQ(d.RangeByte[8].Text(), QString());
    driver.click(QStringLiteral("New20DefinitionForm.Cancel"));
  });
  EXPECT_EQ(headless().report(), QString());
}

// A text that is no entry is thrown away when the box is left, with the fields after it.
TEST_F(DefinitionTest, LeavingTheBoxWithAnUnknownTypeEmptiesIt) {
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]DB5"), [&](New20DefinitionForm& d) {
    driver.select(QStringLiteral("New20DefinitionForm.Datatype(1)"), QStringLiteral("W"));
    EXPECT_TRUE(d.RangeSelectByte[1].Enabled());
    d.Datatype[1].setText(QStringLiteral("WX"));
    EXPECT_TRUE(d.Datatype[1].Locked());
    d.RangeSelectByte[1].SetFocus();
    EXPECT_EQ(d.Datatype[1].Text(), QString());
    EXPECT_FALSE(d.RangeSelectByte[1].Enabled());
    EXPECT_EQ(d.RangeByte[1].Text(), QString());
    // The range text stays until the next choice.
    EXPECT_EQ(d.RangeSelectByte[1].Tag(), QStringLiteral("0\r\n1022"));
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace deftest
