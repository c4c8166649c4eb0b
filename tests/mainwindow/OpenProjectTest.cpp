// The open project: File > Save project and the toolbar's Save button write without asking only to
// the project file last loaded whole or saved, while the groups shown are that file's work. Each case
// parts the work shown from the user's project file P (a load that stops half-way or whose items
// the server refused, another server after a disconnect, the lost work kept in a copy or offered
// while the user has a connection of his own, a close whose save was cancelled before the work came
// back): then the caption names no project, both ways of saving ask for a file, and P (and a kept
// copy) stay as they were.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/MyMessageBox.h"
#include "platform/ini/Ini.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>

namespace openprojecttest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

const QString Old = QStringLiteral("Test.Old.1");

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

using testsupport::bytesOf;
using testsupport::value;

class OpenProjectTest : public connectiontest::ConnectionTest {
 public:
  void SetUp() override {
    ConnectionTest::SetUp();
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp_.path().toUtf8());
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTmp_);
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }

  QString path(const QString& name) const { return QDir(files_.path()).filePath(name); }
  QString project() const { return path(QStringLiteral("plant.opp")); }
  QString kept() const { return path(QStringLiteral("kept.opp")); }
  QString caption() { return form().Caption(); }
  QString idleCaption() const { return ProgramTitle + CaptionInstanceText + QString::number(InstanceCounter); }
  QString namedCaption(const QString& file) const { return ProgramTitle + QStringLiteral(" - ") + file; }

  // G1 (Ramp and Fixed) and G2 (no items) on the simulation server, saved by the user as P.
  void prepareProject() {
    startWithGroup();
    expectNewGroupDialogCreates(QStringLiteral("G2"), false);
    dblClickNode(connectiontest::newGroupKey());
    clickNode(Sim + G1);
    loop->drain();
    headless().expectFileDialog().title(text(101)).file(project());
    driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
    ASSERT_EQ(caption(), namedCaption(project()));
    ASSERT_EQ(value(project(), "Groups", "GroupCount"), "2");
  }
  // File > Load project of P; `then` scripts what follows the choice of the file.
  void loadProject(const std::function<void()>& then = {}) {
    headless().expectFileDialog().title(text(100)).file(project());
    if (then) then();
    driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
    loop->drain();
  }
  void save() { driver.menu(QStringLiteral("Form1.mnuFileSaveProject")); }
  void saveByToolbar() {
    driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("4"));
  }
  static QString saveQuestion() { return message(1109); }
  // Server > Connect on the other server, while the program waits for the lost one.
  void connectDuringTheWait() {
    clickNode(Old);
    driver.menu(QStringLiteral("Form1.mnuServerConnect"));
  }

  // The user's files that no save may write from here on.
  void keep(const QString& file) { keptFiles_.push_back({file, bytesOf(file)}); }
  void expectKeptFilesUntouched() {
    for (const auto& [file, bytes] : keptFiles_)
      EXPECT_TRUE(bytesOf(file) == bytes) << file.toStdString() << " written";
  }

  // ---- The cases: each ends with the work shown parted from P ----

  // The server refuses to make the second group of P: G1 stays, with its items.
  void loadRefusedHalfWay() {
    prepareProject();
    keep(project());
    disconnect();
    opc::World::current().faults().failCall(Sim, QStringLiteral("Add"), rt::err::E_FAIL, QString(), 2);
    loadProject(
        [this] { headless().expectMsgBox(QString()).contains().title(message(1108) + QStringLiteral(" 'G2'")); });
    ASSERT_TRUE(group(G1));
    ASSERT_FALSE(group(QStringLiteral("G2")));
  }

  // The server refuses G1's items: they are listed, and both groups stay.
  void loadWithItemsRefused() {
    prepareProject();
    keep(project());
    disconnect();
    opc::World::current().faults().failCall(Sim, QStringLiteral("AddItems"), rt::err::E_FAIL);
    loadProject([this] {
      headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
        driver.click(QStringLiteral("MessageList.Command1"));
      });
    });
    ASSERT_TRUE(group(G1));
    ASSERT_TRUE(group(QStringLiteral("G2")));
    EXPECT_FALSE(form().openProject().isOpen());
  }

  // The load is cut short by the connected server's loss while G1's items are added.
  void loadCutShortByTheLoss() {
    prepareProject();
    keep(project());
    disconnect();
    opc::World::current().faults().failCall(Sim, QStringLiteral("AddItems"), rt::err::RPC_E_DISCONNECTED);
    loadProject();
    ASSERT_TRUE(form().ReturnMyOPCServer());
    ASSERT_TRUE(group(G1));
  }

  // The user disconnects from P's server, connects another one and makes a group there.
  void anotherServerAfterADisconnect() {
    prepareProject();
    keep(project());
    disconnect();
    EXPECT_EQ(caption(), idleCaption());
    expectNewGroupDialogCreates(QStringLiteral("U1"));
    connectServer(Old);
    ASSERT_TRUE(group(QStringLiteral("U1")));
  }

  // The server is lost for good; during the wait the user connects another server and makes a
  // group there. The offer that follows keeps the lost work in a copy.
  void workKeptInACopyWhileTheUserIsConnected() {
    prepareProject();
    keep(project());
    opc::World::current().faults().loseServer(Sim);
    expectNewGroupDialogCreates(QStringLiteral("U1"));
    opc::World::current().faults().at(12000, [this] { connectDuringTheWait(); });
    headless().expectMsgBox(saveQuestion()).answer(ui::vbYes);
    headless().expectFileDialog().title(text(101)).file(kept());
    loop->advance(20000);
    ASSERT_EQ(form().mnuServerConnect.Tag(), Old);
    ASSERT_FALSE(forms::MyMessageBox.isLoaded());
    // The copy holds the lost work.
    EXPECT_EQ(value(kept(), "Server", "Name"), Sim);
    EXPECT_EQ(value(kept(), "Groups", "GroupCount"), "2");
    EXPECT_EQ(value(kept(), G1, "ItemCount"), "2");
    keep(kept());
  }

  // The server is lost for good; during the wait the user connects another server and at once
  // chooses File > Load project: the lost work is offered (declined), then his connection's
  // question is cancelled.
  void projectOpenedWhileTheUserIsConnected() {
    prepareProject();
    keep(project());
    opc::World::current().faults().loseServer(Sim);
    expectNewGroupDialogCreates(QStringLiteral("U1"));
    QString captionOfTheOffer;
    opc::World::current().faults().at(12000, [&] {
      connectDuringTheWait();
      headless().expectMsgBox(saveQuestion()).whileOpen([&] { captionOfTheOffer = caption(); }).answer(ui::vbNo);
      headless().expectMsgBox(message(1123)).answer(ui::vbCancel);
      driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
    });
    loop->advance(20000);
    ASSERT_EQ(form().mnuServerConnect.Tag(), Old);
    ASSERT_FALSE(forms::MyMessageBox.isLoaded());
    EXPECT_EQ(captionOfTheOffer, idleCaption());  // the user's connection's, not the lost project's
  }

  // The server is lost for good; during the wait the user connects another server, makes a group
  // there and presses Cancel in the reason box before the next pass. The lost work is offered
  // (declined), and the user's connection stays with what it has.
  void cancelAfterTheUserConnected() {
    prepareProject();
    keep(project());
    opc::World::current().faults().loseServer(Sim);
    expectNewGroupDialogCreates(QStringLiteral("U1"));
    opc::World::current().faults().at(12000, [&] {
      connectDuringTheWait();
      driver.click(QStringLiteral("MyMessageBox.cmdOK"));
    });
    headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
    loop->advance(20000);
    ASSERT_EQ(form().mnuServerConnect.Tag(), Old);
    ASSERT_TRUE(group(QStringLiteral("U1")));
    ASSERT_FALSE(forms::MyMessageBox.isLoaded());
  }

  // The user closes the main window; the server is lost while the close's question is open, and
  // noticed there. Yes, and the save dialog cancelled, keeps the window; the work comes back when
  // the server does.
  void closeWhoseSaveWasCancelled() {
    prepareProject();
    keep(project());
    headless()
        .expectMsgBox(text(1303))
        .whileOpen([this] {
          opc::World::current().faults().loseServer(Sim, 20000);
          loop->advance(10000);
          EXPECT_TRUE(form().TimerMyMessageBox.Enabled());  // noticed
        })
        .answer(ui::vbYes);
    headless().expectFileDialog().title(text(101)).cancel();
    driver.menu(QStringLiteral("Form1.mnuFileExit"));
    ASSERT_TRUE(forms::Form1.isLoaded());
    loop->advance(60000);
    ASSERT_TRUE(form().ReturnMyOPCServer());
    ASSERT_TRUE(group(G1));
    ASSERT_EQ(group(G1)->m_Items.Count(), 2);
    ASSERT_FALSE(forms::MyMessageBox.isLoaded());
  }

 private:
  QTemporaryDir files_;
  QTemporaryDir temp_;
  QByteArray previousTmp_;
  std::vector<std::pair<QString, QByteArray>> keptFiles_;
};

struct OwnerCase {
  const char* name;
  void (OpenProjectTest::*run)();
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class PartedWorkTest : public OpenProjectTest, public ::testing::WithParamInterface<OwnerCase> {};

// The caption names no project, and both ways of saving ask. A file chosen then holds the work
// shown and is the open project: the next save writes it without asking.
TEST_P(PartedWorkTest, NamesNoProjectAndSaveAsks) {
  (this->*GetParam().run)();
  ASSERT_EQ(headless().report(), QString());
  ASSERT_TRUE(GroupList);

  EXPECT_EQ(caption(), idleCaption());
  headless().expectFileDialog().title(text(101)).cancel();
  save();
  EXPECT_EQ(headless().report(), QString());
  expectKeptFilesUntouched();

  const QString chosen = path(QStringLiteral("chosen.opp"));
  headless().expectFileDialog().title(text(101)).file(chosen);
  saveByToolbar();
  EXPECT_EQ(headless().report(), QString());
  EXPECT_EQ(caption(), namedCaption(chosen));
  EXPECT_EQ(value(chosen, "Server", "Name"), ConnectedServerName);
  EXPECT_EQ(value(chosen, "Groups", "GroupCount"), QString::number(GroupList->Count()));
  EXPECT_EQ(value(chosen, "Groups", "Group1"), GroupList->Item(1)->Name());
  expectKeptFilesUntouched();

  // Written again without a question, by both ways.
  QFile::remove(chosen);
  save();
  EXPECT_EQ(value(chosen, "Groups", "Group1"), GroupList->Item(1)->Name());
  QFile::remove(chosen);
  saveByToolbar();
  EXPECT_EQ(value(chosen, "Groups", "Group1"), GroupList->Item(1)->Name());
  EXPECT_EQ(headless().report(), QString());
  expectKeptFilesUntouched();
}

// clang-format off
const OwnerCase partedCases[] = {
    {"LoadRefusedHalfWay", &OpenProjectTest::loadRefusedHalfWay},
    {"LoadWithItemsRefused", &OpenProjectTest::loadWithItemsRefused},
    {"CancelAfterTheUserConnected", &OpenProjectTest::cancelAfterTheUserConnected},
    {"LoadCutShortByTheLoss", &OpenProjectTest::loadCutShortByTheLoss},
    {"AnotherServerAfterADisconnect", &OpenProjectTest::anotherServerAfterADisconnect},
    {"WorkKeptInACopyWhileTheUserIsConnected", &OpenProjectTest::workKeptInACopyWhileTheUserIsConnected},
    {"ProjectOpenedWhileTheUserIsConnected", &OpenProjectTest::projectOpenedWhileTheUserIsConnected},
    {"CloseWhoseSaveWasCancelled", &OpenProjectTest::closeWhoseSaveWasCancelled},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, PartedWorkTest, ::testing::ValuesIn(partedCases),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// The server is back, but the reopen's own connect fails: the lost work is offered (declined), and
// with nothing connected the caption is the idle one and no project is open.
TEST_F(OpenProjectTest, AReopenWhoseConnectFailsEndsWithTheIdleCaption) {
  prepareProject();
  keep(project());
  opc::World::current().faults().loseServer(Sim, 20000);
  // Once the server is back, the wait's trial connection is the first Connect; the reopen's is the
  // second.
  opc::CallFault reopenConnect;
  reopenConnect.progId = Sim;
  reopenConnect.member = QStringLiteral("Connect");
  reopenConnect.code = rt::err::E_FAIL;
  reopenConnect.fromMs = loop->nowMs() + 20000;
  reopenConnect.nth = 2;
  opc::World::current().faults().add(reopenConnect);
  headless().expectMsgBox(QString()).contains().title(message(1809) + QStringLiteral(" '") + Sim + u'\'');
  headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
  loop->advance(60000);
  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_EQ(caption(), idleCaption());
  expectKeptFilesUntouched();
}

}  // namespace
}  // namespace openprojecttest
