// Opening the definition dialog: the branch's object type chooses the frame, its caption and the
// dialog's size; an object type without a frame opens nothing; every activation resets the frame,
// fills the data-type list and writes the first ranges.
#include "tests/definition/DefinitionFixture.h"

namespace deftest {
namespace {

struct FrameCase {
  const char* name;
  const char* connection;
  const char* branch;
  int frame;
  int caption;  // language text of the frame's caption
  int width, height, okLeft;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const FrameCase frameCases[] = {
    {"Dp", "[DP:Master]", "[DP:Master]Slave_3", 0, 647, 5735, 3465, 2140},
    {"DpType12", "[DP:Master]", "[DP:Master]Slave_4", 0, 1337, 5735, 3465, 2140},
    {"DpType16", "[DP:Master]", "[DP:Master]Slave_5", 0, 1337, 5735, 3465, 2140},
    {"ZqData", "PLC_1", "ZQ:[PLC_1]DB5", 1, 649, 5735, 3465, 2140},
    {"ZqType8", "PLC_1", "ZQ:[PLC_1]Markers", 1, 1333, 5735, 3465, 2140},
    {"ZqType9", "PLC_1", "ZQ:[PLC_1]Inputs", 1, 1334, 5735, 3465, 2140},
    {"ZqType10", "PLC_1", "ZQ:[PLC_1]Outputs", 1, 1335, 5735, 3465, 2140},
    {"ZqType11", "PLC_1", "ZQ:[PLC_1]Peripheral", 1, 1336, 5735, 3465, 2140},
    {"BlockReceive", "PLC_1", "ZQ:[PLC_1]BRCV_5", 2, 651, 7100, 3465, 3505},
    {"BlockSend", "PLC_1", "ZQ:[PLC_1]BSEND", 3, 652, 8465, 3465, 4870},
    {"Scan", "PLC_1", "ZQ:[PLC_1]Scan", 4, 665, 8465, 3465, 4870},
    {"AliasBranch", "PLC_1", "ZQ:[PLC_1]Aliases", 5, 1332, 4370, 3465, 775},
    {"TimersAndCounters", "PLC_1", "ZQ:[PLC_1]Timers", 6, 650, 4370, 3465, 775},
    {"ProfinetIo", "PROFINET", "PN:[Controller]Device_1", 7, 1511, 8465, 3810, 4870},
    {"ProfinetIoType21", "PROFINET", "PN:[Controller]Device_2", 7, 1511, 8465, 3810, 4870},
    {"DataRecord", "PROFINET", "PN:[Controller]Records_1", 8, 1512, 9785, 3450, 6190},
    {"DataRecordType23", "PROFINET", "PN:[Controller]Records_2", 8, 1512, 9785, 3450, 6190},
};
// clang-format on

class FrameTest : public DefinitionTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, TheObjectTypeChoosesFrameCaptionAndSize) {
  const FrameCase& c = GetParam();
  bool opened = false;
  openDialog(QString::fromLatin1(c.connection), QString::fromLatin1(c.branch), [&](New20DefinitionForm& d) {
    opened = true;
    EXPECT_EQ(d.Tag(), QString::number(c.frame));
    EXPECT_EQ(d.Caption(), text(646));
    for (int f = 0; f < 9; ++f) EXPECT_EQ(d.OBJECTTYPE[f].Visible(), f == c.frame) << f;
    const ui::Frame& frame = d.OBJECTTYPE[c.frame];
    EXPECT_EQ(frame.Caption(), text(c.caption));
    EXPECT_EQ(frame.Left(), 0);
    EXPECT_EQ(frame.Top(), 0);
    EXPECT_EQ(d.Width(), c.width);
    EXPECT_EQ(d.Height(), c.height);
    EXPECT_EQ(d.cmdOK.Left(), c.okLeft);
    EXPECT_EQ(d.Cancel.Left(), c.okLeft + 1165);
    EXPECT_EQ(d.Apply.Left(), c.okLeft + 2330);
    EXPECT_EQ(d.Apply.Top(), frame.Height() + 100);
    EXPECT_EQ(d.cmdOK.Top(), d.Apply.Top());
    // Opened, nothing is complete yet: OK and Apply wait, the alias box is hidden.
    EXPECT_FALSE(d.cmdOK.Enabled());
    EXPECT_FALSE(d.Apply.Enabled());
    EXPECT_FALSE(d.AliasName[c.frame].Visible());
    EXPECT_EQ(nav().MyValue, QStringLiteral("Fehler"));
    driver.click(QStringLiteral("New20DefinitionForm.Cancel"));
  });
  EXPECT_TRUE(opened);
  // Closing hands nothing over.
  EXPECT_EQ(nav().MyValue, QString());
  EXPECT_FALSE(forms::New20DefinitionForm.isLoaded());
  EXPECT_EQ(headless().report(), QString());
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameTest, ::testing::ValuesIn(frameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A branch whose object type has no frame, or that reports none, opens no dialog and shows nothing,
// whether it is clicked or double-clicked.
TEST_F(DefinitionTest, ABranchWithoutAFrameOpensNothing) {
  for (const char* branch : {"ZQ:[PLC_1]Odd", "ZQ:[PLC_1]Plain"}) {
    const QString key = newDefinitionNode(QStringLiteral("PLC_1"), QString::fromLatin1(branch));
    select(key);
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("dblclick"), key);
    loop->drain();
    EXPECT_FALSE(forms::New20DefinitionForm.isLoaded()) << branch;
  }
  EXPECT_EQ(headless().report(), QString());
  // A later opening on a branch with a frame chooses it afresh.
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]Scan"), [&](New20DefinitionForm& d) {
    EXPECT_EQ(d.Tag(), QStringLiteral("4"));
    d.Cancel.setValue(true);
  });
}

// ---- The starting state of each frame ----------------------------------------------------------

QStringList listOf(const ui::ComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.ListCount(); ++i) items << box.List(i);
  return items;
}

bool isOpen(const ui::Control& c) { return c.Enabled() && c.BackColor() == ui::vbWindowBackground; }

TEST_F(DefinitionTest, EachFrameStartsWithItsTypesAndFirstRanges) {
  const QString crlf = QStringLiteral("\r\n");
  const QString word = crlf + text(1315) + crlf;
  // ZQ data: the data types of the property's table; the data type is where the user starts.
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]DB5"), [&](New20DefinitionForm& d) {
    EXPECT_EQ(listOf(d.Datatype[1]), (QStringList{"B", "W", "X", "REAL", "STRING"}));
    EXPECT_EQ(d.TypeBits, (QStringList{"8", "16", "1", "32", "8"}));
    EXPECT_NE(d.BitTypeOffered, 0);
    EXPECT_TRUE(isOpen(d.Datatype[1]));
    EXPECT_FALSE(d.Datatype[1].Locked());
    for (ui::Control* c :
         {static_cast<ui::Control*>(&d.RangeSelectByte[1]), static_cast<ui::Control*>(&d.RangeSelectBit[1]),
          static_cast<ui::Control*>(&d.RangeSelectValues[1])})
      EXPECT_FALSE(isOpen(*c)) << c->Name().toStdString();
    d.Cancel.setValue(true);
  });
  // Block send: the length opens first, from 1 to the object size in elements of the first type
  // less one; it takes the focus, which closes the reference number until a valid length is typed.
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]BSEND"), [&](New20DefinitionForm& d) {
    EXPECT_TRUE(isOpen(d.RangeSelectLength[3]));
    EXPECT_EQ(d.RangeSelectLength[3].Tag(), QStringLiteral("1") + crlf + QStringLiteral("99"));
    EXPECT_EQ(d.RangeLength[3].Text(), QStringLiteral("1") + word + QStringLiteral("99"));
    EXPECT_EQ(d.ActiveControl(), &d.RangeSelectLength[3]);
    EXPECT_FALSE(d.RangeSelectRefNo[3].Enabled());
    EXPECT_EQ(d.RangeSelectRefNo[3].BackColor(), ui::vbButtonFace);
    EXPECT_EQ(d.RangeSelectRefNo[3].Tag(), QString());
    EXPECT_FALSE(d.Datatype[3].Enabled());
    EXPECT_TRUE(d.Datatype[3].Locked());
    d.Cancel.setValue(true);
  });
  // Timers and counters: the byte offset, from 0 to the object size (no data types: unchanged).
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]Timers"), [&](New20DefinitionForm& d) {
    EXPECT_TRUE(isOpen(d.RangeSelectByte[6]));
    EXPECT_FALSE(d.Datatype[6].Visible());
    EXPECT_EQ(d.RangeByte[6].Text(), QStringLiteral("0") + word + QStringLiteral("256"));
    d.Cancel.setValue(true);
  });
  // PROFINET IO without a data-type property: the built-in table, and the bit type is offered.
  openDialog(QStringLiteral("PROFINET"), QStringLiteral("PN:[Controller]Device_1"), [&](New20DefinitionForm& d) {
    EXPECT_EQ(listOf(d.Datatype[7]),
              (QStringList{"B", "W", "DWORD", "CHAR", "INT", "DINT", "X", "REAL", "LREAL", "STRING"}));
    EXPECT_EQ(d.BitTypeOffered, 1);
    EXPECT_TRUE(isOpen(d.Datatype[7]));
    d.Cancel.setValue(true);
  });
  // Data record: the built-in table starts with the empty type; the reference number is fixed by
  // the branch, the index opens with the free range.
  openDialog(QStringLiteral("PROFINET"), QStringLiteral("PN:[Controller]Records_2"), [&](New20DefinitionForm& d) {
    EXPECT_EQ(listOf(d.Datatype[8]).first(), QString());
    EXPECT_EQ(d.TypeBits.first(), QStringLiteral("0"));
    EXPECT_EQ(d.RangeSelectRefNo[8].Text(), QStringLiteral("100"));
    EXPECT_TRUE(d.RangeSelectRefNo[8].Locked());
    EXPECT_EQ(d.RangeRefNo[8].Text(), QStringLiteral("100") + word + QStringLiteral("100"));
    EXPECT_TRUE(isOpen(d.RangeSelectIndex[8]));
    EXPECT_FALSE(d.Datatype[8].Enabled());
    d.Cancel.setValue(true);
  });
  // A data-type list given as text: its names split at blanks, and the flag where " X" begins.
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]Scan"), [&](New20DefinitionForm& d) {
    EXPECT_EQ(listOf(d.Datatype[4]), (QStringList{"B", "W", "DW", "X"}));
    EXPECT_EQ(d.BitTypeOffered, 7);
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace deftest

namespace deftest {
namespace {

// Activated again without a selected node in the navigator (its tree was cleared meanwhile): the
// user is told, and the dialog closes.
TEST_F(DefinitionTest, AnActivationWithoutASelectedNodeClosesTheDialog) {
  openDialog(QStringLiteral("PLC_1"), QStringLiteral("ZQ:[PLC_1]DB5"), [&](New20DefinitionForm& d) {
    nav().NavigatorTreeView.Nodes().Clear();
    headless().expectMsgBox(message(1235));
    d.Form_Activate();
  });
  EXPECT_FALSE(forms::New20DefinitionForm.isLoaded());
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace deftest
