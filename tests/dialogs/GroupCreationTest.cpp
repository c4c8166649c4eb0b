// Creating a group: the record and the server's group, the group's locale, names and update-rate
// texts, the notice of a revised rate (and of none that cannot be read), settings taken from a
// project file, the error table, and a failure after the server made the group, which must leave
// neither a record nor a server group.
#include "tests/grid/GridFixture.h"

#include "platform/ini/Ini.h"
#include "platform/ui/App.h"

#include <QDir>

namespace gridtest {
namespace {

// Each test starts from a started and connected program, so the dialog's function always has a
// server to talk to. While projectFile_ stays empty, groups are built from the dialog's own
// controls.
class GroupCreationTest : public GridTest {
 protected:
  // The base SetUp must run before start and connect. Tests that need another interface language
  // reset everything and run start and connect again themselves.
  void SetUp() override {
    GridTest::SetUp();
    start();
    connect();
  }
  AddNewGroup& dialog() { return *forms::AddNewGroup; }
  // The group made from the dialog, or, with a project file, from the file as the project reader
  // reads it.
  QString create(QString name, const QString& rate = QStringLiteral("500")) {
    // The rate goes in as combo text, not as a number, so tests can pass text that is no number
    // ("abc") or has too many digits ("1234567890").
    dialog().UpdateCombo.setText(rate);
    // Without a project file, the one-argument form is used. Otherwise a snapshot of the file is
    // handed over by pointer, and it lives only until this call returns.
    if (projectFile_.isEmpty()) return dialog().AddNewGroup_Func(name);
    const ini::Snapshot project(projectFile_);
    return dialog().AddNewGroup_Func(name, &project);
  }
  // The server side's group count. Tests compare it with GroupList->Count() to show that a refusal
  // leaves neither a record nor a server group.
  int serverGroups() { return form().ReturnMyOPCGroups()->Count(); }
  // The server's own text for a result code. The refusal table expects it as the message text for
  // server faults.
  QString serverText(int32_t code) { return form().ReturnMyOPCServer()->GetErrorString(code); }
  // The project file whose settings a group made in project mode takes.
  QString projectFile_;
  // Message 1108, then the name in single quotes, e.g. for "G1" the text ends in " 'G1'".
  static QString groupTitle(const QString& name) {
    return message(1108) + QStringLiteral(" '") + name + QStringLiteral("'");
  }
};

// Grid layout and the active box are set before the call and carried into the new group. A checked
// box gives MemoryGroupStatus -1 while the server group stays inactive; an unchecked box gives 0.
TEST_F(GroupCreationTest, CreatesTheGroupInactiveAndMakesItCurrent) {
  // Column 2's width of 2222 and column 9's hidden flag must reappear in the group as
  // ColumnWidth(2) == 2222 and ColumnHide(9) == -1.
  form().DadOdeGrid.setGridColumnWidth(2, 2222);
  form().DadOdeGrid.setGridColumnHidden(9, true);
  dialog().ActiveState.setValue(ui::vbChecked);

  EXPECT_EQ(create(QStringLiteral("G1")), QStringLiteral("G1"));
  ASSERT_EQ(GroupList->Count(), 1);
  const std::shared_ptr<CGroup> g = GroupList->Item(1);
  EXPECT_EQ(CurrentGroup, g);
  EXPECT_EQ(g->Name(), QStringLiteral("G1"));
  ASSERT_TRUE(g->Disp());
  EXPECT_FALSE(g->Disp()->IsActive());
  EXPECT_EQ(g->MemoryGroupStatus(), -1);
  EXPECT_EQ(g->SrvHdl(), g->Disp()->ServerHandle());
  EXPECT_EQ(g->ClientHdl(), g->Disp()->ClientHandle());
  // The last client handle follows the group just made, so the next group gets a handle after it.
  EXPECT_EQ(LastGroupClientHandle, g->Disp()->ClientHandle());
  EXPECT_EQ(g->RequestedUpdateRate(), 500);
  EXPECT_EQ(g->RevisedUpdateRate(), 500);
  EXPECT_EQ(g->PercentDeadband(), 0.0f);
  EXPECT_EQ(g->LCID(), 1033);
  EXPECT_EQ(g->Disp()->LocaleID(), 1033);
  EXPECT_EQ(form().ReturnMyOPCServer()->LocaleID(), 1033);
  EXPECT_EQ(g->ColumnWidth(2), 2222);
  EXPECT_EQ(g->ColumnHide(9), -1);
  EXPECT_EQ(g->IsSubscribed(), 0);
  // The form's event source is now the new server group, so its events reach the form.
  EXPECT_EQ(Form1Probe::eventGroup(form()), g->Disp());
  EXPECT_EQ(serverGroups(), 1);

  // The second group is made with the box cleared. It also becomes current, replacing G1.
  dialog().ActiveState.setValue(ui::vbUnchecked);
  EXPECT_EQ(create(QStringLiteral("G2")), QStringLiteral("G2"));
  EXPECT_EQ(GroupList->Item(2)->MemoryGroupStatus(), 0);
  EXPECT_EQ(CurrentGroup, GroupList->Item(2));
}

// The language must be chosen before start, so every piece of program state is reset first. Under
// German the record and the server group both get 1031, where the default setup gives 1033.
TEST_F(GroupCreationTest, TheGermanInterfaceGivesTheGermanLocale) {
  ui::FormRefBase::resetAll();
  resetProgramState();
  opc::World::reset();
  lang::LanguageResources::reset();
  lang::LanguageResources::setLanguage(lang::Language::German);
  start();
  connect();
  EXPECT_EQ(create(QStringLiteral("G1")), QStringLiteral("G1"));
  EXPECT_EQ(CurrentGroup->LCID(), 1031);
  EXPECT_EQ(CurrentGroup->Disp()->LocaleID(), 1031);
}

// With an empty name the server picks one, and the record and the server group carry the same
// text.
TEST_F(GroupCreationTest, AnEmptyNameTakesTheServersName) {
  const QString name = create(QString());
  EXPECT_FALSE(name.isEmpty());
  EXPECT_EQ(CurrentGroup->Name(), name);
  EXPECT_EQ(CurrentGroup->Disp()->Name(), name);
}

// 127 characters pass unchanged. 128 give a notice and are cut to 127, and the caller's own string
// is cut too.
TEST_F(GroupCreationTest, ANameOfMoreThan127CharactersIsShortenedWithANotice) {
  QString name127(127, QLatin1Char('n'));
  EXPECT_EQ(dialog().AddNewGroup_Func(name127), name127);

  // The 128th character differs from the others, so the cut shows: only the 127 'm's may remain.
  QString name128 = QString(127, QLatin1Char('m')) + QLatin1Char('X');
  headless()
      .expectMsgBox(message(1247) + QStringLiteral("\n\n") + message(1255) + QLatin1Char(' ') + ui::App().Title +
                    QStringLiteral(".\n\n") + message(1257))
      .title(message(1258));
  EXPECT_EQ(dialog().AddNewGroup_Func(name128), QString(127, QLatin1Char('m')));
  // The function shortens the variable it was given, not only its return value.
  EXPECT_EQ(name128, QString(127, QLatin1Char('m')));
}

TEST_F(GroupCreationTest, ARevisedUpdateRateIsNoticed) {
  // The expected box is registered before the call because it appears during the call. Here 75
  // asked is revised to 100, both shown with tabs before "ms".
  headless()
      .expectMsgBox(message(1240) + QStringLiteral("\n\n") + message(1241) + QStringLiteral(" \t75ms\n") +
                    message(1242) + QStringLiteral("\t\t100ms\n\n") + message(1243))
      .title(message(1244))
      .style(ui::vbOKOnly | ui::vbInformation);
  EXPECT_EQ(create(QStringLiteral("Fast"), QStringLiteral("75")), QStringLiteral("Fast"));
  EXPECT_EQ(CurrentGroup->RequestedUpdateRate(), 75);
  EXPECT_EQ(CurrentGroup->RevisedUpdateRate(), 100);

  // Nine digits are still a rate.
  EXPECT_EQ(create(QStringLiteral("Slow"), QStringLiteral("123456789")), QStringLiteral("Slow"));
}

TEST_F(GroupCreationTest, ARefusedDefaultIsToldAndTheGroupIsStillMade) {
  // LocaleID on the simulated server fails with E_FAIL and the text "No locale.". The box shows
  // the code, its title carries the text, and the group is still made.
  faults().failCall(Sim, QStringLiteral("LocaleID"), opc::result::E_FAIL, QStringLiteral("No locale."));
  headless()
      .expectMsgBox(message(1259) + QLatin1Char(' ') + QString::number(opc::result::E_FAIL))
      .title(message(1260) + QStringLiteral(" No locale."));
  EXPECT_EQ(create(QStringLiteral("G1")), QStringLiteral("G1"));

  // A negative rate is refused as the collection's default: the group gets the default before.
  headless().expectMsgBox(message(1262) + QStringLiteral(" 5"));
  // contains() only requires the box text to include message 1240, i.e. the revision notice. The
  // requested -5 is kept while the revised rate is 500.
  headless().expectMsgBox(message(1240)).contains();
  EXPECT_EQ(create(QStringLiteral("G2"), QStringLiteral("-5")), QStringLiteral("G2"));
  EXPECT_EQ(CurrentGroup->RequestedUpdateRate(), -5);
  EXPECT_EQ(CurrentGroup->RevisedUpdateRate(), 500);
  EXPECT_EQ(GroupList->Count(), 2);
}

// One refusal row: the name and rate text typed, faults to inject, and builders for the expected
// box text and title.
struct RefusalCase {
  const char* name;
  const char* rate;
  int32_t addFault;       // raised by OPCGroups.Add; 0 for none
  int32_t isActiveFault;  // raised by the new group's IsActive; 0 for none
  // The message's text and title, given the name and the server's text for the fault.
  QString (*text)(const QString& serverText);
  QString (*title)(const QString& name);
};

// Lets gtest print a row by its name in failure output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

QString serverTextOnly(const QString& serverText) { return serverText; }
QString titledByGroup(const QString& name) { return message(1108) + QStringLiteral(" '") + name + "'"; }

class GroupRefusalTest : public GroupCreationTest, public ::testing::WithParamInterface<RefusalCase> {};

// G1 is made first, then the row's create must fail. It must return an empty name, leave one
// record, one server group and G1 current, and leave the dialog enabled with pointer 0.
TEST_P(GroupRefusalTest, NothingIsLeftBehind) {
  const RefusalCase& c = GetParam();
  // G1 already exists before the row runs, which is what the duplicate-name row collides with.
  ASSERT_EQ(create(QStringLiteral("G1")), QStringLiteral("G1"));
  const std::shared_ptr<CGroup> before = CurrentGroup;
  const QString name = QString::fromLatin1(c.name);
  if (c.addFault) faults().failCall(Sim, QStringLiteral("Add"), c.addFault, QStringLiteral("Refused."));
  if (c.isActiveFault) faults().failCall(Sim, QStringLiteral("IsActive"), c.isActiveFault, QStringLiteral("Refused."));
  // The server text comes from the Add fault if set, else the IsActive fault, else the
  // duplicate-name code. The "NoRate" and "LongRate" rows also land on that code, but their
  // builders ignore it.
  const int32_t code = c.addFault ? c.addFault : c.isActiveFault ? c.isActiveFault : opc::result::OPC_E_DUPLICATENAME;
  headless().expectMsgBox(c.text(serverText(code))).title(c.title(name));

  EXPECT_EQ(create(name, QString::fromLatin1(c.rate)), QString());
  EXPECT_EQ(GroupList->Count(), 1);
  EXPECT_EQ(serverGroups(), 1);
  EXPECT_EQ(CurrentGroup, before);
  // Even after a refusal the dialog is enabled again and the mouse pointer is back to 0.
  EXPECT_TRUE(dialog().Enabled());
  EXPECT_EQ(dialog().MousePointer(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupRefusalTest,
    ::testing::Values(RefusalCase{"G1", "500", 0, 0, serverTextOnly, titledByGroup},  // a duplicate name
                      RefusalCase{"Failed", "500", opc::result::E_FAIL, 0, serverTextOnly, titledByGroup},
                      RefusalCase{"Denied", "500", opc::result::E_ACCESSDENIED, 0,
                                  [](const QString&) { return QStringLiteral("Refused.\n\n") + message(1142); },
                                  titledByGroup},
                      RefusalCase{"NotMade", "500", rt::hresult(0xFFFD0108), 0,
                                  [](const QString&) { return message(1001); }, titledByGroup},
                      RefusalCase{"NoRate", "abc", 0, 0, [](const QString&) { return message(1249); },
                                  [](const QString&) { return message(1250); }},
                      RefusalCase{"LongRate", "1234567890", 0, 0,
                                  [](const QString&) {
                                    // Ten digits are refused with a message naming the
                                    // application. Nine digits still pass as a rate.
                                    return message(1254) + QStringLiteral("\n\n") + message(1255) + QLatin1Char(' ') +
                                           ui::App().Title + QLatin1Char('.');
                                  },
                                  [](const QString&) { return message(1256); }},
                      // The server made the group, then failed: its group must not stay behind.
                      RefusalCase{"Orphan", "500", 0, opc::result::E_FAIL, serverTextOnly, titledByGroup}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      // Test names come from each row's name. Only the first row gets a suffix, giving
      // "G1Duplicate".
      return std::string(info.param.name) + (info.index == 0 ? "Duplicate" : "");
    });

// An unexpected IsActive failure goes to the error kit. AnswerLeave abandons creation and the
// server group already made is removed; AnswerNext continues past the failure and the group is
// made.
TEST_F(GroupCreationTest, AnUnexpectedFailureAfterTheServerMadeTheGroupLeavesNothingBehind) {
  const int32_t unexpected = rt::hresult(0x80040200);
  faults().failCall(Sim, QStringLiteral("IsActive"), unexpected);
  // The kit's error box is expected with that number and answered with Leave.
  headless().expectKitError().number(unexpected).answer(rt::kit::AnswerLeave);
  EXPECT_EQ(create(QStringLiteral("G1")), QString());
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_EQ(serverGroups(), 0);
  EXPECT_FALSE(CurrentGroup);

  // Going on with the next statement makes the group after all.
  faults().failCall(Sim, QStringLiteral("IsActive"), unexpected);
  headless().expectKitError().number(unexpected).answer(rt::kit::AnswerNext);
  EXPECT_EQ(create(QStringLiteral("G1")), QStringLiteral("G1"));
  EXPECT_EQ(GroupList->Count(), 1);
  EXPECT_EQ(serverGroups(), 1);
}

// A revised rate that cannot be read (the user goes on past the error) is no rate of the server's:
// the group keeps the rate asked for, and no revision is told.
TEST_F(GroupCreationTest, ARevisedRateThatCannotBeReadLeavesTheRateAskedFor) {
  // UpdateRate fails when the revised rate is read back, and the kit is answered with Next.
  const int32_t unexpected = rt::hresult(0x80040200);
  faults().failCall(Sim, QStringLiteral("UpdateRate"), unexpected);
  headless().expectKitError().number(unexpected).answer(rt::kit::AnswerNext);
  EXPECT_EQ(create(QStringLiteral("G1"), QStringLiteral("750")), QStringLiteral("G1"));
  // An empty report means no box was shown, so no revision notice appeared.
  EXPECT_EQ(headless().report(), QString());
  EXPECT_EQ(CurrentGroup->RequestedUpdateRate(), 750);
  EXPECT_EQ(CurrentGroup->RevisedUpdateRate(), 750);
}

// Writes a project file into a temporary folder. Line1 has every setting, and Line2 lacks
// RevisedUpdateRate. A non-empty projectFile_ puts create() into project mode.
class ProjectGroupTest : public GroupCreationTest {
 protected:
  void SetUp() override {
    GroupCreationTest::SetUp();
    // The temporary folder must exist before the file path is built inside it.
    ASSERT_TRUE(files_.isValid());
    projectFile_ = QDir(files_.path()).filePath(QStringLiteral("plant.opp"));
    write(QStringLiteral("Line1"), QStringLiteral("MemoryGroupStatus"), QStringLiteral("False"));
    write(QStringLiteral("Line1"), QStringLiteral("RevisedUpdateRate"), QStringLiteral("250"));
    write(QStringLiteral("Line1"), QStringLiteral("PercentDeadband"), QStringLiteral("5"));
    write(QStringLiteral("Line1"), QStringLiteral("LCID"), QStringLiteral("1031"));
    write(QStringLiteral("Line2"), QStringLiteral("MemoryGroupStatus"), QStringLiteral("True"));
    write(QStringLiteral("Line2"), QStringLiteral("PercentDeadband"), QStringLiteral("0"));
    // Written values must reach the file before create() takes its snapshot, or the reader would
    // miss them.
    ini::flushAll();
  }
  void write(const QString& section, const QString& key, const QString& value) {
    ini::WritePrivateProfileStringA(section, key, value, projectFile_);
  }
  QTemporaryDir files_;
};

// The file beats the dialog: the box is checked and 1000 typed, yet "False" gives status 0 and
// both rates become 250. The dead band becomes 5.
TEST_F(ProjectGroupTest, TakesTheGroupsSettingsFromTheProjectFile) {
  dialog().ActiveState.setValue(ui::vbChecked);
  EXPECT_EQ(create(QStringLiteral("Line1"), QStringLiteral("1000")), QStringLiteral("Line1"));
  EXPECT_EQ(CurrentGroup->MemoryGroupStatus(), 0);
  EXPECT_EQ(CurrentGroup->RequestedUpdateRate(), 250);
  EXPECT_EQ(CurrentGroup->RevisedUpdateRate(), 250);
  EXPECT_EQ(CurrentGroup->PercentDeadband(), 5.0f);
  // The file's 1031 is not used for the locale.
  EXPECT_EQ(CurrentGroup->LCID(), 1033);  // by the interface language, not the file
}

// Line2 has no RevisedUpdateRate, so creation is refused and no server group stays behind.
TEST_F(ProjectGroupTest, AMissingSettingIsAnInvalidSetting) {
  headless().expectMsgBox(message(1249)).title(message(1250));
  EXPECT_EQ(create(QStringLiteral("Line2")), QString());
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_EQ(serverGroups(), 0);
}

// Each of the three settings the function reads, missing from a section that has the other two,
// leaves no group behind.
class MissingProjectSettingTest : public ProjectGroupTest, public ::testing::WithParamInterface<const char*> {};

// Line3 gets each of the three keys except the parameter, all set to "1". For "PercentDeadband",
// only MemoryGroupStatus and RevisedUpdateRate are written.
TEST_P(MissingProjectSettingTest, IsAnInvalidSetting) {
  const QString section = QStringLiteral("Line3");
  for (const char* key : {"MemoryGroupStatus", "RevisedUpdateRate", "PercentDeadband"})
    if (QLatin1String(key) != QLatin1String(GetParam())) write(section, QString::fromLatin1(key), QStringLiteral("1"));
  // Flushed again because this section is written after the fixture's own flush.
  ini::flushAll();
  headless().expectMsgBox(message(1249)).title(message(1250));
  EXPECT_EQ(create(section), QString());
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_EQ(serverGroups(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MissingProjectSettingTest,
                         ::testing::Values("MemoryGroupStatus", "RevisedUpdateRate", "PercentDeadband"));

}  // namespace
}  // namespace gridtest
