// Saving a project and opening it again: the file's keys and values, the groups, layouts and items
// it brings back; the save that fails (full disk, read-only file or folder) and leaves the old
// project as it was; group names that cannot be saved; the reader's messages; a remote server that
// the tree does not show.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "core/Global.h"
#include "core/MessageList.h"
#include "platform/ini/Ini.h"
#include "tests/support/AccessRights.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>

namespace projecttest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

using testsupport::bytesOf;
using testsupport::value;

void writeFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

class ProjectTest : public connectiontest::ConnectionTest {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }

  // File > Save project as, choosing `file`.
  void saveAs(const QString& file) {
    headless().expectFileDialog().title(LanguageResources::Text(101)).file(file);
    driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  }
  // Opens the project as the command line does (no dialog).
  void openWithoutDialog(const QString& file) {
    form().mnuFileLoadProject_Click(file);
    loop->drain();
  }
  QString writeFailure(const QString& file) {
    return LanguageResources::MessageText(1125) + QLatin1Char(' ') + file + QLatin1Char(' ') +
           LanguageResources::MessageText(1126) + QStringLiteral("\r\n") + LanguageResources::MessageText(1127);
  }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

// ---- Round trip ----------------------------------------------------------------------------------

TEST_F(ProjectTest, SavedProjectOpensWithTheSameGroupsLayoutsAndItems) {
  startWithGroup();  // G1, active, Ramp and Fixed, shown in the grid
  expectNewGroupDialogCreates(QStringLiteral("G2"), false);
  dblClickNode(connectiontest::newGroupKey());
  addItems(QStringLiteral("G2"), {QStringLiteral("Fixed")});
  clickNode(Sim + G1);
  loop->drain();
  // The user's layout of G1: column 5 hidden, Ramp shown in hexadecimal and inactive.
  form().DadOdeGrid.setGridColumnHidden(5, true);
  form().DadOdeGrid.setGridColumnWidth(3, 1500);
  CItem& ramp = *group(G1)->m_Items.Item(1);
  ramp.m_FormatType = Global::FormatHex;
  ramp.m_MemoryStatus = false;

  const QString file = path(QStringLiteral("plant.opp"));
  saveAs(file);
  EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
  EXPECT_EQ(form().openProject().path(), file);
  EXPECT_EQ(status(), QStringLiteral("Project saved: ") + file);
  // Saved again under the remembered name: the same sentence.
  form().DadOdeStatusBar.Panels().Item(1)->setText(QString());
  driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
  EXPECT_EQ(status(), QStringLiteral("Project saved: ") + file);

  EXPECT_EQ(value(file, "Server", "Name"), Sim);
  EXPECT_EQ(value(file, "Groups", "GroupCount"), "2");
  EXPECT_EQ(value(file, "Groups", "Group1"), G1);
  EXPECT_EQ(value(file, "Groups", "Group2"), "G2");
  EXPECT_EQ(value(file, G1, "ItemCount"), "2");
  EXPECT_EQ(value(file, G1, "MemoryGroupStatus"), "-1");
  EXPECT_EQ(value(file, "G2", "MemoryGroupStatus"), "0");
  EXPECT_EQ(value(file, G1, "RevisedUpdateRate"), QString::number(group(G1)->RevisedUpdateRate()));
  EXPECT_EQ(value(file, G1, "PercentDeadband"), "0");
  EXPECT_EQ(value(file, G1, "ColumnHide").split('\t').at(4), "-1");
  EXPECT_EQ(value(file, G1, "ColumnWidth").split('\t').at(2), "1500");
  EXPECT_EQ(value(file, G1, "Item1"), QStringLiteral("Ramp\tFalse\t0\t3\t-250\t%1").arg(ramp.m_LineHigh));
  EXPECT_GE(ramp.m_LineHigh, 26);
  EXPECT_EQ(value(file, "G2", "Item1").section('\t', 0, 1), "Fixed\tTrue");
  EXPECT_EQ(value(file, "G2", "Item2"), "<none>");

  disconnect();
  EXPECT_FALSE(group(G1));
  headless().expectFileDialog().title(LanguageResources::Text(100)).file(file);
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  loop->drain();

  ASSERT_TRUE(group(G1));
  ASSERT_TRUE(group(QStringLiteral("G2")));
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), -1);
  EXPECT_EQ(group(QStringLiteral("G2"))->MemoryGroupStatus(), 0);
  EXPECT_EQ(group(G1)->ColumnHide(5), -1);
  EXPECT_EQ(group(G1)->ColumnWidth(3), 1500);
  ASSERT_EQ(group(G1)->m_Items.Count(), 2);
  const CItem& loaded = *group(G1)->m_Items.Item(1);
  EXPECT_EQ(loaded.m_Name, "Ramp");
  EXPECT_FALSE(loaded.m_MemoryStatus);
  EXPECT_FALSE(loaded.m_Disp->IsActive());
  EXPECT_EQ(loaded.m_FormatType, loaded.m_CanonType);  // shown as received again
  EXPECT_TRUE(group(G1)->m_Items.Item(2)->m_Disp->IsActive());
  EXPECT_NE(loaded.m_ClientHdl, group(G1)->m_Items.Item(2)->m_ClientHdl);
  EXPECT_EQ(node(Sim + G1)->Image(), 9);
  EXPECT_EQ(node(Sim + QStringLiteral("G2"))->Image(), 25);
  EXPECT_EQ(node(Sim + G1)->Tag(), "Is__Group");
  EXPECT_EQ(form().FirstActiveGroupNode, node(Sim + G1));
  EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
  EXPECT_EQ(status(),
            LanguageResources::Text(1422) + QLatin1Char(' ') + file + QLatin1Char(' ') + LanguageResources::Text(1423));
  EXPECT_FALSE(CurrentGroup);
}

// Lines the reader reads whole however long they are, a group whose items were all refused, and
// items of one or two fields, each with a client handle of its own.
TEST_F(ProjectTest, LongLinesAreReadWholeAndEveryItemHasItsOwnHandle) {
  start();
  const QString file = path(QStringLiteral("long.opp"));
  const QByteArray zeros(300, '0');
  writeFile(file, "[Server]\r\nName=" + Sim.toUtf8() +
                      "\r\n[Groups]\r\nGroupCount=2\r\nGroup1=A\r\nGroup2=B\r\n"
                      "[A]\r\nItemCount=3\r\nRevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
                      "ColumnHide=0 0 0 0 0 0 0 0 0 0 0 0\r\nItem1=Ramp\tTrue\t" +
                      zeros +
                      "3\t3\t3\t250\r\nItem2=Fixed\r\nItem3=Fixed\tTrue\r\n"
                      "[B]\r\nItemCount=1\r\nRevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=0\r\n"
                      "ColumnHide=0 0 0 0 0 0 0 0 0 0 0 0\r\nItem1=Nowhere\tTrue\t0\t0\t0\t250\r\n");
  QStringList refused;
  headless().expectForm(QStringLiteral("MessageList")).act([&](ui::Form& f) {
    auto& list = dynamic_cast<MessageList&>(f);
    for (int i = 1; i <= list.MsgListView.ListItems().Count(); ++i)
      refused << list.MsgListView.ListItems().Item(i)->Text() + '|' + list.MsgListView.ListItems().Item(i)->SubItems(2);
    driver.click(QStringLiteral("MessageList.Command1"));
  });
  openWithoutDialog(file);

  EXPECT_EQ(refused, QStringList({"Invalid ASCII Characters in ItemID2|A", "Nowhere|B"}));
  std::shared_ptr<CGroup> a = group(QStringLiteral("A"));
  ASSERT_TRUE(a);
  ASSERT_EQ(a->m_Items.Count(), 2);
  EXPECT_EQ(a->m_Items.Item(1)->m_ReqDataType, 3);
  EXPECT_NE(a->m_Items.Item(2)->m_ClientHdl, 0);
  EXPECT_NE(a->m_Items.Item(1)->m_ClientHdl, a->m_Items.Item(2)->m_ClientHdl);
  EXPECT_EQ(a->ColumnWidth(1), 1000);                       // no ColumnWidth: every column 1000
  EXPECT_EQ(node(Sim + QStringLiteral("B"))->Image(), 20);  // every item refused
}

// ---- Failing saves -----------------------------------------------------------------------------

enum class Failure { FullDisk, ReadOnlyFile, ReadOnlyFolder };

std::string failureName(Failure f) {
  return f == Failure::FullDisk ? "FullDisk" : f == Failure::ReadOnlyFile ? "ReadOnlyFile" : "ReadOnlyFolder";
}

class FailingSaveTest : public ProjectTest, public ::testing::WithParamInterface<Failure> {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    getrlimit(RLIMIT_FSIZE, &previous_);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &previous_);
    QFile::setPermissions(files_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProjectTest::TearDown();
  }
  rlimit previous_{};
};

TEST_P(FailingSaveTest, LeavesTheOldProjectAsItWasAndForgetsThePath) {
  startWithGroup();
  const QString file = path(QStringLiteral("old.opp"));
  saveAs(file);
  const QByteArray old = bytesOf(file);
  ASSERT_FALSE(old.isEmpty());
  addItems(G1, {QStringLiteral("Ramp")});  // the project has changed since

  std::optional<testsupport::AccessRightsBind> bind;
  switch (GetParam()) {
    case Failure::FullDisk: {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit small = previous_;
      small.rlim_cur = 64;  // a write beyond 64 bytes fails as on a full disk
      setrlimit(RLIMIT_FSIZE, &small);
      break;
    }
    case Failure::ReadOnlyFile:
      QFile::setPermissions(file, QFileDevice::ReadOwner);
      break;
    case Failure::ReadOnlyFolder:
      QFile::setPermissions(files_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      bind.emplace();  // binds the super-user too
      break;
  }
  headless().expectMsgBox(writeFailure(file)).title(LanguageResources::MessageText(1128)).style(ui::vbOKOnly);
  driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
  setrlimit(RLIMIT_FSIZE, &previous_);
  QFile::setPermissions(files_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  EXPECT_EQ(bytesOf(file), old);
  EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.opp"});
  EXPECT_FALSE(form().openProject().isOpen());
  // The caption stays; the next save asks.
  EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
  headless().expectFileDialog().title(LanguageResources::Text(101)).cancel();
  driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
  EXPECT_EQ(bytesOf(file), old);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailingSaveTest,
                         ::testing::Values(Failure::FullDisk, Failure::ReadOnlyFile, Failure::ReadOnlyFolder),
                         [](const auto& info) { return failureName(info.param); });

TEST_F(ProjectTest, GroupNamesThatCannotStandAsSectionsAreNotSaved) {
  // Names that end in a Unicode blank would be trimmed as sections but not as the "Group" values.
  for (const QString& name : {QStringLiteral("a]b"), QStringLiteral("server"), QStringLiteral("g1"),
                              QStringLiteral("G2\u00a0"), QStringLiteral("G2\u3000"), QStringLiteral("\u0085G2")}) {
    SCOPED_TRACE(name.toStdString());
    if (!group(G1)) startWithGroup();
    expectNewGroupDialogCreates(name, true);
    dblClickNode(connectiontest::newGroupKey());
    const QString file = path(QStringLiteral("names.opp"));
    headless().expectFileDialog().file(file);
    headless()
        .expectMsgBox(LanguageResources::MessageText(1991) + QStringLiteral(" '") + name + QStringLiteral("'"))
        .contains();
    driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
    EXPECT_FALSE(QFile::exists(file));
    // The group goes again for the next name.
    headless().expectMsgBox(QString()).contains().answer(ui::vbYes);
    clickNode(Sim + name);
    driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));
    loop->drain();
  }
}

// File > Load project while connected, saving first under the remembered name: a save that fails
// keeps the connection and loads nothing.
TEST_F(ProjectTest, LoadingAfterAFailedSaveKeepsTheConnection) {
  startWithGroup();
  const QString file = path(QStringLiteral("kept.opp"));
  saveAs(file);
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  headless().expectMsgBox(LanguageResources::MessageText(1123)).answer(ui::vbYes);
  headless().expectMsgBox(writeFailure(file));
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  loop->drain();
  EXPECT_EQ(status(), LanguageResources::Text(1378));
  EXPECT_TRUE(form().ReturnMyOPCServer());
  EXPECT_TRUE(group(G1));
}

// The temporary project of a lost connection, copied under a name of the user's choice; the
// temporary file itself stays for its owner to delete. The copy is kept aside: no project is
// opened, and the caption stays.
TEST_F(ProjectTest, TheTemporaryProjectIsCopiedUnderTheChosenName) {
  start();
  const QString caption = form().Caption();
  const QString temp = path(QStringLiteral("temp.opp"));
  writeFile(temp, "[Server]\r\nName=Test.Sim.1\r\n");
  const QString chosen = path(QStringLiteral("kept.opp"));
  headless().expectFileDialog().title(LanguageResources::Text(101)).file(chosen);
  EXPECT_TRUE(form().SaveTempFileAs(temp));
  EXPECT_EQ(bytesOf(chosen), bytesOf(temp));
  EXPECT_TRUE(QFile::exists(temp));
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_EQ(status(), QStringLiteral("Project saved: ") + chosen);

  headless().expectFileDialog().cancel();
  EXPECT_FALSE(form().SaveTempFileAs(temp));
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_EQ(status(), LanguageResources::Text(1426));

  // A name longer than the file system takes is named as such, and nothing is written.
  const QString tooLong = path(QString(252, QLatin1Char('n')) + QStringLiteral(".opp"));
  headless().expectFileDialog().title(LanguageResources::Text(101)).file(tooLong);
  headless()
      .expectMsgBox(LanguageResources::MessageText(1981) + QLatin1Char(' ') + tooLong)
      .title(LanguageResources::MessageText(1128))
      .style(ui::vbOKOnly);
  EXPECT_FALSE(form().SaveTempFileAs(temp));
  EXPECT_EQ(headless().report(), "");
  EXPECT_EQ(QDir(QFileInfo(chosen).absolutePath()).entryList({QStringLiteral("nnn*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
  EXPECT_TRUE(QFile::exists(temp));
}

// ---- Reader messages -------------------------------------------------------------------------------

struct ReaderCase {
  const char* name;
  std::optional<QByteArray> content;  // nothing: no such file
  int text;                           // message text, or language text when negative
  int title;
  bool withPath;
  bool crlfSecond = false;  // the message's second text after a line break
  int second = 0;
};

const QByteArray head = "[Server]\r\nName=Test.Sim.1\r\n";
const QByteArray settings = "RevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n";
const QByteArray group1 = "[Groups]\r\nGroupCount=1\r\nGroup1=A\r\n[A]\r\n" + settings;
const QByteArray hide = "ColumnHide=0 0 0 0 0 0 0 0 0 0 0 0\r\n";

class ReaderMessageTest : public ProjectTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderMessageTest, EndsTheLoadWithItsMessage) {
  const ReaderCase& c = GetParam();
  start();
  showNode(Sim);
  const QString file = path(QStringLiteral("p.opp"));
  if (c.content) writeFile(file, *c.content);
  QString text = LanguageResources::MessageText(c.text);
  if (c.withPath) text += QLatin1Char(' ') + file;
  if (c.crlfSecond) text += QStringLiteral("\r\n") + LanguageResources::MessageText(c.second);
  headless().expectMsgBox(text).title(LanguageResources::MessageText(c.title));
  openWithoutDialog(file);
  EXPECT_EQ(QFile::exists(file), c.content.has_value());  // a missing file is not created
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ReaderMessageTest,
    ::testing::Values(
        ReaderCase{"NoServerName", QByteArray("[Groups]\r\nGroupCount=0\r\n"), 1144, 1154, false},
        ReaderCase{"NoGroupCount", head, 1155, 1157, false, true, 1156},
        // A count of more than 32 bits is no count, even where its low 32 bits fit the file.
        ReaderCase{"GroupCountBeyond32Bits",
                   head + "[Groups]\r\nGroupCount=4294967298\r\nGroup1=A\r\nGroup2=B\r\n[A]\r\nItemCount=0\r\n" +
                       settings + "[B]\r\nItemCount=0\r\n" + settings,
                   1155, 1157, false, true, 1156},
        // Below -2^31: the low 32 bits of -4294967294 are 2, and the file has two groups.
        ReaderCase{"GroupCountBelow32Bits",
                   head + "[Groups]\r\nGroupCount=-4294967294\r\nGroup1=A\r\nGroup2=B\r\n[A]\r\nItemCount=0\r\n" +
                       settings + "[B]\r\nItemCount=0\r\n" + settings,
                   1155, 1157, false, true, 1156},
        ReaderCase{"GroupKeyMissing",
                   head + "[Groups]\r\nGroupCount=2\r\nGroup1=A\r\n[A]\r\nItemCount=0\r\n" + settings, 1158, 1150,
                   true},
        ReaderCase{"NoItemCount", head + group1, 1159, 1148, false, true, 1160},
        ReaderCase{"ItemCountBeyond32Bits",
                   head + group1 + "ItemCount=4294967298\r\n" + hide +
                       "Item1=Ramp\tTrue\t0\t3\t3\t250\r\nItem2=Fixed\tTrue\t0\t2\t2\t250\r\n",
                   1159, 1148, false, true, 1160},
        ReaderCase{"ItemCountBelow32Bits",
                   head + group1 + "ItemCount=-4294967294\r\n" + hide +
                       "Item1=Ramp\tTrue\t0\t3\t3\t250\r\nItem2=Fixed\tTrue\t0\t2\t2\t250\r\n",
                   1159, 1148, false, true, 1160},
        ReaderCase{"ItemCountJustBelow32Bits",
                   head + group1 + "ItemCount=-2147483649\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n", 1159,
                   1148, false, true, 1160},
        ReaderCase{"ItemMissing", head + group1 + "ItemCount=2\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n", 1161,
                   1150, true},
        // A count the lines do not bear out, beyond what a 16-bit count holds.
        ReaderCase{"CountBeyondItsLines",
                   head + group1 + "ItemCount=2000000000\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n", 1161, 1150,
                   true},
        ReaderCase{"NoColumnHide", head + group1 + "ItemCount=1\r\nItem1=Ramp\tTrue\t0\t3\t3\t250\r\n", 1162, 1150,
                   false},
        ReaderCase{"FieldNoNumber", head + group1 + "ItemCount=1\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\tx\t250\r\n",
                   1162, 1150, false},
        ReaderCase{"MissingFile", std::nullopt, 1993, 1814, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A group whose node's key (the server's name and the group's) another node of the tree holds: the
// new-group node ("<New group>" is a group name like any other in German), or a local server whose
// name is the project's server's followed by the group's. The group is refused with a message that
// names it, without the error window; it is gone from the server and the group list; the groups
// after it are loaded, each with its node; the load is not complete, so no project is open.
struct TakenKeyCase {
  const char* name;
  int groupText;       // the group's name: a language text, or 0 for "2"
  const char* holder;  // the text of the node that holds the key; nothing: the group's name
};

// The test world with a local server more, "Test.Sim.12", whose node holds the key of the group
// "2" of Test.Sim.1.
QByteArray takenKeyWorld() {
  QByteArray world = connectiontest::testWorld();
  world.replace(R"({"progId": "Other.Server.1", "da": 2})",
                R"({"progId": "Other.Server.1", "da": 2}, {"progId": "Test.Sim.12", "da": 2})");
  return world;
}

class TakenKeyTest : public ProjectTest, public ::testing::WithParamInterface<TakenKeyCase> {};

TEST_P(TakenKeyTest, TheGroupIsRefusedAndTheLoadGoesOn) {
  const TakenKeyCase& c = GetParam();
  const QString name = c.groupText ? LanguageResources::Text(c.groupText) : QStringLiteral("2");
  const QString holder = c.holder ? QString::fromLatin1(c.holder) : name;
  start(takenKeyWorld());
  const QString file = path(QStringLiteral("taken.opp"));
  const QByteArray section = name.toUtf8();
  writeFile(file, head + "[Groups]\r\nGroupCount=3\r\nGroup1=A\r\nGroup2=" + section +
                      "\r\nGroup3=B\r\n[A]\r\nItemCount=1\r\n" + settings + hide +
                      "Item1=Fixed\tTrue\t0\t2\t2\t250\r\n[" + section + "]\r\nItemCount=1\r\n" + settings + hide +
                      "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n[B]\r\nItemCount=1\r\n" + settings + hide +
                      "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n");
  headless()
      .expectMsgBox(LanguageResources::MessageText(1227).arg(name, holder))
      .title(LanguageResources::MessageText(1108) + QStringLiteral(" '") + name + QStringLiteral("'"))
      .style(ui::vbOKOnly);
  openWithoutDialog(file);

  EXPECT_EQ(headless().report(), "");
  EXPECT_FALSE(group(name));
  ASSERT_TRUE(node(Sim + name));
  EXPECT_EQ(node(Sim + name)->Text(), holder);  // the holder keeps its key
  for (const QString& loaded : {QStringLiteral("A"), QStringLiteral("B")}) {
    SCOPED_TRACE(loaded.toStdString());
    const std::shared_ptr<CGroup> g = group(loaded);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->m_Items.Count(), 1);
    ASSERT_TRUE(node(Sim + loaded));
    EXPECT_EQ(node(Sim + loaded)->Tag(), "Is__Group");
  }
  EXPECT_EQ(GroupList->Count(), 2);
  EXPECT_EQ(form().ReturnMyOPCServer()->OPCGroups()->Count(), 2);
  EXPECT_FALSE(form().openProject().isOpen());
}

INSTANTIATE_TEST_SUITE_P(Holders, TakenKeyTest,
                         ::testing::Values(TakenKeyCase{"NewGroupNode", 3012, nullptr},
                                           TakenKeyCase{"LocalServer", 0, "Test.Sim.12"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The load's end ------------------------------------------------------------------------------

// Every way a load ends that does not complete it leaves a status line that no longer says it
// loads: the server it leaves connected, or none. The load makes no open project.
class LoadEndTest;

struct LoadEndCase {
  const char* name;
  void (LoadEndTest::*load)();
  bool connected;  // the load leaves its server connected
};

void PrintTo(const LoadEndCase& c, std::ostream* os) { *os << c.name; }

class LoadEndTest : public ProjectTest, public ::testing::WithParamInterface<LoadEndCase> {
 public:
  QString file() { return path(QStringLiteral("end.opp")); }
  void write(const QByteArray& content) { writeFile(file(), content); }

  // Both groups refused, each named: the new-group node and Test.Sim.12 hold their keys.
  void allGroupsRefused() {
    start(takenKeyWorld());
    const QByteArray newGroup = LanguageResources::Text(3012).toUtf8();
    write(head + "[Groups]\r\nGroupCount=2\r\nGroup1=" + newGroup + "\r\nGroup2=2\r\n[" + newGroup +
          "]\r\nItemCount=0\r\n" + settings + "[2]\r\nItemCount=0\r\n" + settings);
    headless().expectMsgBox(
        LanguageResources::MessageText(1227).arg(LanguageResources::Text(3012), LanguageResources::Text(3012)));
    headless().expectMsgBox(
        LanguageResources::MessageText(1227).arg(QStringLiteral("2"), QStringLiteral("Test.Sim.12")));
    openWithoutDialog(file());
  }

  // The server refuses the group's one item, which the list of refused items names.
  void itemsRefused() {
    start();
    write(head + group1 + "ItemCount=1\r\n" + hide + "Item1=Nowhere\tTrue\t0\t0\t0\t250\r\n");
    headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
      driver.click(QStringLiteral("MessageList.Command1"));
    });
    openWithoutDialog(file());
  }

  // The file names two groups and holds one: the message, after the first group.
  void groupKeyMissing() {
    start();
    write(head + "[Groups]\r\nGroupCount=2\r\nGroup1=A\r\n[A]\r\nItemCount=0\r\n" + settings);
    headless().expectMsgBox(LanguageResources::MessageText(1158) + QLatin1Char(' ') + file());
    openWithoutDialog(file());
  }

  // The group's second item line is missing: the message, in the middle of the group.
  void itemMissing() {
    start();
    write(head + group1 + "ItemCount=2\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n");
    headless().expectMsgBox(LanguageResources::MessageText(1161) + QLatin1Char(' ') + file());
    openWithoutDialog(file());
  }

  // The file's server is not in the tree, and the user does not load it on the selected one.
  void otherServerDeclined() {
    start();
    clickNode(Sim);
    write("[Server]\r\nName=Local.Unknown.1\r\n" + group1 + "ItemCount=0\r\n");
    headless()
        .expectMsgBox(LanguageResources::Text(1313) + QLatin1Char(' ') + file() + QLatin1Char(' ') +
                      LanguageResources::Text(1314) + QStringLiteral("\r\n") + LanguageResources::Text(1306))
        .answer(ui::vbNo);
    openWithoutDialog(file());
  }

  // File > Load project while connected: the project is saved, the server let go, and the file
  // dialog cancelled.
  void dialogCancelledAfterTheSave() {
    startWithGroup();
    saveAs(path(QStringLiteral("saved.opp")));
    headless().expectMsgBox(LanguageResources::MessageText(1123)).answer(ui::vbYes);
    headless().expectFileDialog().title(LanguageResources::Text(100)).cancel();
    driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
    loop->drain();
  }

  // The group's items meet the lost server's error: the load is cut short.
  void cutByTheLoss() {
    start();
    write(head + group1 + "ItemCount=1\r\n" + hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n");
    opc::World::current().faults().failCall(Sim, QStringLiteral("AddItems"), rt::err::RPC_E_DISCONNECTED);
    openWithoutDialog(file());
  }
};

TEST_P(LoadEndTest, TheStatusNoLongerSaysThatItLoads) {
  (this->*GetParam().load)();
  EXPECT_EQ(headless().report(), "");
  EXPECT_FALSE(form().openProject().isOpen());
  const QString expected =
      GetParam().connected ? LanguageResources::Text(1414) + QLatin1Char(' ') + Sim : LanguageResources::Text(1001);
  EXPECT_EQ(status().toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Ends, LoadEndTest,
                         ::testing::Values(LoadEndCase{"AllGroupsRefused", &LoadEndTest::allGroupsRefused, true},
                                           LoadEndCase{"ItemsRefused", &LoadEndTest::itemsRefused, true},
                                           LoadEndCase{"GroupKeyMissing", &LoadEndTest::groupKeyMissing, true},
                                           LoadEndCase{"ItemMissing", &LoadEndTest::itemMissing, true},
                                           LoadEndCase{"OtherServerDeclined", &LoadEndTest::otherServerDeclined, false},
                                           LoadEndCase{"DialogCancelledAfterTheSave",
                                                       &LoadEndTest::dialogCancelledAfterTheSave, false},
                                           LoadEndCase{"CutByTheLoss", &LoadEndTest::cutByTheLoss, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// File > Load project with nothing connected, its dialog cancelled: nothing was let go nor loaded,
// and the status says what it said.
TEST_F(ProjectTest, ALoadCancelledWithNothingConnectedLeavesTheStatusAsItWas) {
  start();
  const QString before = status();
  ASSERT_NE(before, LanguageResources::Text(1001));
  headless().expectFileDialog().title(LanguageResources::Text(100)).cancel();
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  EXPECT_EQ(headless().report(), "");
  EXPECT_EQ(status().toStdString(), before.toStdString());
}

TEST_F(ProjectTest, AFolderThatDoesNotExistIsNamed) {
  start();
  const QString file = path(QStringLiteral("gone/p.opp"));
  headless().expectMsgBox(LanguageResources::MessageText(1819) + QLatin1Char(' ') + file);
  openWithoutDialog(file);
  EXPECT_FALSE(QDir(path(QStringLiteral("gone"))).exists());
}

// ---- The file's server ---------------------------------------------------------------------------

// The file names a server of this computer that the tree does not show: the question whether to
// go on with the selected server waits while another project is put at the file's path. The load
// reads the file it opened, the group's settings too, not the one put there meanwhile.
TEST_F(ProjectTest, AProjectReplacedWhileTheQuestionWaitsIsNotRead) {
  start();
  clickNode(Sim);
  const QString file = path(QStringLiteral("plant.opp"));
  writeFile(file,
            "[Server]\r\nName=Local.Unknown.1\r\n[Groups]\r\nGroupCount=1\r\nGroup1=A\r\n"
            "[A]\r\nItemCount=1\r\nRevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n" +
                hide + "Item1=Fixed\tTrue\t0\t2\t2\t250\r\n");
  const QString replacement = path(QStringLiteral("replacement.opp"));
  writeFile(replacement,
            "[Server]\r\nName=Local.Unknown.1\r\n[Groups]\r\nGroupCount=1\r\nGroup1=A\r\n"
            "[A]\r\nItemCount=1\r\nRevisedUpdateRate=2000\r\nPercentDeadband=0\r\nMemoryGroupStatus=0\r\n" +
                hide + "Item1=Ramp\tTrue\t0\t3\t3\t250\r\n");
  headless().expectFileDialog().title(LanguageResources::Text(100)).file(file);
  headless()
      .expectMsgBox(LanguageResources::Text(1313) + QLatin1Char(' ') + file + QLatin1Char(' ') +
                    LanguageResources::Text(1314) + QStringLiteral("\r\n") + LanguageResources::Text(1306))
      .title(LanguageResources::Text(1307))
      .whileOpen([&] {
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
      })
      .answer(ui::vbYes);
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  loop->drain();

  EXPECT_EQ(value(file, "A", "Item1").section('\t', 0, 0), "Ramp");  // the file was replaced
  EXPECT_EQ(ConnectedServerName, Sim);
  const std::shared_ptr<CGroup> a = group(QStringLiteral("A"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->RequestedUpdateRate(), 1000);
  EXPECT_EQ(a->MemoryGroupStatus(), -1);
  ASSERT_EQ(a->m_Items.Count(), 1);
  EXPECT_EQ(a->m_Items.Item(1)->m_Name, "Fixed");
}

TEST_F(ProjectTest, ARemoteServerTheTreeDoesNotShowIsAddedAndConnected) {
  start(connectiontest::testWorld(), {});
  const QString remote = QStringLiteral("\\\\SRV1\\Remote.Sim.1");
  ASSERT_FALSE(node(remote));
  const QString file = path(QStringLiteral("remote.opp"));
  writeFile(file, "[Server]\r\nName=" + remote.toUtf8() + "\r\n[Groups]\r\nGroupCount=0\r\n");
  openWithoutDialog(file);

  ui::NodeRef computer = node(QStringLiteral("xSRV1"));
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->Text(), " SRV1");
  EXPECT_EQ(computer->Tag(), "Is__Remote__Root");
  ASSERT_TRUE(node(remote));
  EXPECT_EQ(node(remote)->Text(), "Remote.Sim.1");
  EXPECT_EQ(node(remote)->Parent(), computer);
  EXPECT_EQ(ConnectedServerName, remote);
  EXPECT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(status(), LanguageResources::Text(1415));
}

}  // namespace
}  // namespace projecttest
