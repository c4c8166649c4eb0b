// A lost server on the virtual clock: the shutdown request and the watchdog notice it; the work is
// kept in a temporary project while the program waits, and comes back when the server does; the
// user's cancel, the end of the wait and a temporary project that cannot be written each end in the
// offer to save; a modal window open at the loss is closed first.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "core/MyMessageBox.h"
#include "platform/ini/Ini.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/resource.h>

namespace serverlosstest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

const QString CRLF = QStringLiteral("\r\n");
const QString ServiceKey = QStringLiteral("SOFTWARE\\Velmora\\Tollet\\Service\\General");

using testsupport::value;

class ServerLossTest : public connectiontest::ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", tempFolder().toUtf8());
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTmp_);
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }

  QString tempFolder() const { return temp_.path(); }
  QStringList tempFiles() const { return QDir(temp_.path()).entryList(QDir::Files); }
  QString path(const QString& name) const { return QDir(files_.path()).filePath(name); }

  // File > Save project as, choosing `file`.
  void saveAs(const QString& file) {
    headless().expectFileDialog().title(LanguageResources::Text(101)).file(file);
    driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  }

  // What the reason box shows while the program waits, looked at `afterMs` from now.
  struct Seen {
    bool shown = false;
    QString reason;
    QString button;
    QStringList tempFiles;
    QFileDevice::Permissions permissions;
    bool connected = true;
  };
  std::shared_ptr<Seen> lookAtTheWait(int64_t afterMs) {
    auto seen = std::make_shared<Seen>();
    opc::World::current().faults().at(afterMs, [this, seen] {
      seen->shown = forms::MyMessageBox.isLoaded() && forms::MyMessageBox->Visible();
      if (seen->shown) {
        seen->reason = forms::MyMessageBox->ReasonText.Text();
        seen->button = forms::MyMessageBox->cmdOK.Caption();
      }
      seen->tempFiles = tempFiles();
      if (!seen->tempFiles.isEmpty())
        seen->permissions = QFile::permissions(QDir(tempFolder()).filePath(seen->tempFiles.first()));
      seen->connected = form().ReturnMyOPCServer() != nullptr;
    });
    return seen;
  }

  static QString saveQuestion() { return LanguageResources::MessageText(1109); }

  QTemporaryDir temp_;
  QTemporaryDir files_;
  QByteArray previousTmp_;
};

// ---- Shutdown, wait, reconnect ----------------------------------------------------------------------

TEST_F(ServerLossTest, AShutdownSavesWaitsAndReloadsTheProjectWhenTheServerIsBack) {
  startWithGroup();  // G1, active, Ramp and Fixed, shown in the grid
  expectNewGroupDialogCreates(QStringLiteral("G2"), false);
  dblClickNode(connectiontest::newGroupKey());
  clickNode(Sim + G1);
  loop->drain();
  const QString project = path(QStringLiteral("plant.opp"));
  saveAs(project);
  const QString caption = form().Caption();

  opc::World::current().faults().shutdown(Sim, QStringLiteral("Maintenance"), 20000);
  const auto seen = lookAtTheWait(8000);
  loop->advance(60000);

  // While waiting: the reason, the wait text and Cancel; the work in the temporary project only.
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(seen->reason, QStringLiteral("Maintenance") + CRLF + CRLF + LanguageResources::Text(1518));
  EXPECT_EQ(seen->button, LanguageResources::Text(1501));
  ASSERT_EQ(seen->tempFiles.size(), 1);
  EXPECT_EQ(seen->permissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                   QFileDevice::WriteUser);  // the user's own
  EXPECT_FALSE(seen->connected);

  // Back: the same groups and items, the caption from before, the active group selected and shown;
  // only the program's own connection is left at the server, and the temporary project is gone.
  ASSERT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(simServer(Sim).clientCount(), 1u);
  ASSERT_TRUE(group(G1));
  ASSERT_TRUE(group(QStringLiteral("G2")));
  ASSERT_EQ(group(G1)->m_Items.Count(), 2);
  EXPECT_EQ(group(G1)->m_Items.Item(1)->m_Name, QStringLiteral("Ramp"));
  EXPECT_EQ(group(QStringLiteral("G2"))->MemoryGroupStatus(), 0);
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_EQ(form().openProject().path(), project);
  EXPECT_EQ(form().DadOdeTreeView.SelectedItem(), node(Sim + G1));
  EXPECT_EQ(CurrentGroup, group(G1));
  EXPECT_EQ(form().DadOdeGrid.GridCellText(1, 1), QStringLiteral("Ramp"));
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
  EXPECT_TRUE(form().ServerWatchdog.Enabled());
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_EQ(headless().report(), QString());
}

// Work never saved as a project comes back without a project's name: the caption from before the
// loss, and a status that names no project.
TEST_F(ServerLossTest, WithoutAProjectFileTheReloadNamesNoProject) {
  startWithGroup();
  const QString caption = form().Caption();
  opc::World::current().faults().shutdown(Sim, QStringLiteral("Bye"), 3000);
  loop->advance(20000);
  ASSERT_TRUE(group(G1));
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_FALSE(form().openProject().isOpen());
  const QString status = form().DadOdeStatusBar.Panels().Item(1)->Text();
  EXPECT_FALSE(status.contains(LanguageResources::Text(1422))) << status.toStdString();
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(ServerLossTest, AReloadThatFailsOffersTheTemporaryProjectBeforeItIsDeleted) {
  startWithGroup();
  const QString caption = form().Caption();
  opc::World::current().faults().shutdown(Sim, QStringLiteral("Bye"), 3000);
  // The trial connection is taken; the reload's connection is refused.
  opc::World::current().faults().failCall(Sim, QStringLiteral("Connect"), rt::hresult(0xE0001234),
                                          QStringLiteral("Refused by the test."), 2);
  headless().expectMsgBox(QStringLiteral("Refused by the test.")).contains().answer(ui::vbOK);
  const QString copy = path(QStringLiteral("kept.opp"));
  headless().expectMsgBox(saveQuestion()).answer(ui::vbYes);
  headless().expectFileDialog().title(LanguageResources::Text(101)).file(copy);
  loop->advance(20000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(value(copy, "Groups", "Group1"), G1);
  EXPECT_EQ(value(copy, G1, "ItemCount"), "2");
  // The copy is kept aside: without a connection no project is open.
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_TRUE(tempFiles().isEmpty());
}

// ---- The watchdog -------------------------------------------------------------------------------------

struct WatchdogCase {
  int32_t code;
  const char* description;
  const char* reason;  // nullptr: the tick changes nothing
  lang::Language language = lang::Language::English;
};

class WatchdogTest : public ServerLossTest, public ::testing::WithParamInterface<WatchdogCase> {};

TEST_P(WatchdogTest, AFailingTickGivesTheReason) {
  LanguageResources::setLanguage(GetParam().language);
  start();
  connectWithoutGroup(Sim);
  opc::World::current().faults().failCall(Sim, QStringLiteral("CurrentTime"), GetParam().code,
                                          QString::fromLatin1(GetParam().description));
  loop->advance(4999);
  EXPECT_FALSE(form().TimerMyMessageBox.Enabled());
  loop->advance(1);  // the tick; the recovery would start 1 ms later
  if (!GetParam().reason) {
    EXPECT_FALSE(form().TimerMyMessageBox.Enabled());
    EXPECT_FALSE(forms::MyMessageBox.isLoaded());
    return;
  }
  EXPECT_TRUE(form().TimerMyMessageBox.Enabled());
  EXPECT_EQ(form().TimerMyMessageBox.Interval(), 1);
  EXPECT_EQ(forms::MyMessageBox->ReasonText.Text(), QString::fromUtf8(GetParam().reason));
  EXPECT_FALSE(forms::MyMessageBox->Visible());
  form().TimerMyMessageBox.setEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, WatchdogTest,
    ::testing::Values(WatchdogCase{rt::err::RPC_E_DISCONNECTED, "gone",
                                   "The object invoked has disconnected from its clients.\r\n-2147417848"},
                      // The system's text of the disconnection follows the interface language.
                      WatchdogCase{rt::err::RPC_E_DISCONNECTED, "gone",
                                   "Das aufgerufene Objekt wurde von den Clients getrennt.\r\n-2147417848",
                                   lang::Language::German},
                      WatchdogCase{rt::hresult(0x80004005), "Unspecified error", "Unspecified error\r\n-2147467259"},
                      WatchdogCase{rt::err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL, "busy", nullptr}));

// A remote server whose computer is no longer reached: the reason is the system's text of error
// 462, in the interface language.
class UnreachableComputerTest : public ServerLossTest, public ::testing::WithParamInterface<lang::Language> {};

TEST_P(UnreachableComputerTest, TheReasonIsInTheInterfaceLanguage) {
  LanguageResources::setLanguage(GetParam());
  start();
  connectWithoutGroup(QStringLiteral("\\\\SRV1\\Remote.Sim.1"));
  ASSERT_TRUE(form().ReturnMyOPCServer());
  opc::World::current().faults().setComputerReachable(QStringLiteral("SRV1"), false);
  loop->advance(5000);  // the watchdog's tick
  ASSERT_TRUE(form().TimerMyMessageBox.Enabled());
  const QString text = GetParam() == lang::Language::German
                           ? QStringLiteral("Der Remote-Server-Computer existiert nicht oder ist nicht verfügbar")
                           : QStringLiteral("The remote server machine does not exist or is unavailable");
  EXPECT_EQ(forms::MyMessageBox->ReasonText.Text(), text + CRLF + QStringLiteral("462"));
  form().TimerMyMessageBox.setEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, UnreachableComputerTest,
                         ::testing::Values(lang::Language::English, lang::Language::German), [](const auto& info) {
                           return std::string(info.param == lang::Language::German ? "German" : "English");
                         });

// ---- Whichever code the lost server answers with ---------------------------------------------------------

// The server lost with the code its calls answer with afterwards, or its remote computer gone: the
// recovery lets the connection go without a message or the error window, and the work comes back
// when the server does; the close after the notice lets it go as quietly.
struct LossCodeCase {
  const char* name;
  int32_t code;  // 0: the remote computer is no longer reached
};

class LossCodeTest : public ServerLossTest, public ::testing::WithParamInterface<LossCodeCase> {
 protected:
  // G1 on the local simulation server, or on the remote computer's server when its computer goes.
  void startAndLose() {
    if (GetParam().code != 0) {
      startWithGroup();
      opc::World::current().faults().loseServer(Sim, 20000, GetParam().code);
      return;
    }
    start();
    expectNewGroupDialogCreates(G1);
    connectServer(Remote);
    clickNode(Remote + LanguageResources::Text(3012));  // leaves the group the dialog made current
    clickNode(Remote + G1);
    loop->drain();
    opc::World::current().faults().setComputerReachable(QStringLiteral("SRV1"), false);
    opc::World::current().faults().at(
        20000, [] { opc::World::current().faults().setComputerReachable(QStringLiteral("SRV1"), true); });
  }
  static inline const QString Remote = QStringLiteral("\\\\SRV1\\Remote.Sim.1");
};

TEST_P(LossCodeTest, TheRecoveryLetsTheLostServerGoQuietly) {
  startAndLose();
  const QString caption = form().Caption();
  const auto seen = lookAtTheWait(12000);
  loop->advance(60000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_TRUE(seen->shown);
  EXPECT_FALSE(seen->connected);
  ASSERT_TRUE(form().ReturnMyOPCServer());
  ASSERT_TRUE(group(G1));
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
}

TEST_P(LossCodeTest, TheCloseAfterTheNoticeLetsTheLostServerGoQuietly) {
  startAndLose();
  headless()
      .expectMsgBox(LanguageResources::Text(1303))
      .whileOpen([this] {
        loop->advance(10000);
        EXPECT_TRUE(form().TimerMyMessageBox.Enabled());  // noticed
      })
      .answer(ui::vbNo);
  driver.menu(QStringLiteral("Form1.mnuFileExit"));

  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(forms::Form1.isLoaded());
  EXPECT_TRUE(tempFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Codes, LossCodeTest,
                         ::testing::Values(LossCodeCase{"Disconnected", rt::err::RPC_E_DISCONNECTED},
                                           LossCodeCase{"RemoteMachineUnavailable", rt::err::RemoteMachineUnavailable},
                                           LossCodeCase{"ServerUnavailable", rt::err::RPC_S_SERVER_UNAVAILABLE},
                                           LossCodeCase{"ComputerUnreachable", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cancel, end of the wait ----------------------------------------------------------------------------

TEST_F(ServerLossTest, CancelOffersTheTemporaryProjectUntilItIsCopied) {
  startWithGroup();
  const QString caption = form().Caption();
  opc::World::current().faults().loseServer(Sim);  // never back
  // The user presses Cancel 12.5 s after the loss, between two of the wait's passes.
  const int64_t pressAt = loop->nowMs() + 12500;
  int64_t cancelledAt = -1;
  int64_t askedAt = -1;
  opc::World::current().faults().at(12500, [&] {
    cancelledAt = loop->nowMs();
    driver.click(QStringLiteral("MyMessageBox.cmdOK"));
  });
  // A cancelled dialog asks again; the second answer copies the temporary project.
  const QString copy = path(QStringLiteral("kept.opp"));
  headless()
      .expectMsgBox(saveQuestion())
      .title(QStringLiteral("OPC Vindle"))
      .style(ui::vbYesNo | ui::vbQuestion)
      .whileOpen([&] { askedAt = loop->nowMs(); })
      .answer(ui::vbYes);
  headless().expectFileDialog().title(LanguageResources::Text(101)).cancel();
  headless().expectMsgBox(saveQuestion()).answer(ui::vbYes);
  headless().expectFileDialog().title(LanguageResources::Text(101)).file(copy);
  loop->advance(20000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(value(copy, "Server", "Name"), Sim);
  EXPECT_EQ(value(copy, "Groups", "Group1"), G1);
  EXPECT_EQ(value(copy, G1, "ItemCount"), "2");
  // The copy is kept aside: without a connection no project is open.
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_EQ(form().DadOdeStatusBar.Panels().Item(1)->Text(), QStringLiteral("Project saved: ") + copy);
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
  // The window answers during the wait, and Cancel is seen at once, not at the next of the wait's
  // passes a second apart.
  EXPECT_EQ(cancelledAt, pressAt);
  EXPECT_GE(askedAt, cancelledAt);
  EXPECT_LT(askedAt - cancelledAt, 50);
}

TEST_F(ServerLossTest, WithoutTheServiceStateNoTrialIsMadeAndTheWaitEndsAfterAboutSeventeenMinutes) {
  startWithGroup();
  const QString caption = form().Caption();
  registry().deleteValue(reg::HKEY_LOCAL_MACHINE, ServiceKey, QStringLiteral("RTServerState"));
  opc::World::current().faults().shutdown(Sim, QStringLiteral("Bye"), 1000);  // back soon, but unseen
  const int64_t begin = loop->nowMs();
  int64_t asked = 0;
  headless().expectMsgBox(saveQuestion()).whileOpen([&] { asked = loop->nowMs(); }).answer(ui::vbNo);
  loop->advance(1100000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_GE(asked - begin, 1000000);
  EXPECT_LE(asked - begin, 1010000);
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().Caption(), caption);
  EXPECT_TRUE(tempFiles().isEmpty());
}

// ---- No waiting -------------------------------------------------------------------------------------------

// The recovery lets go of the connection only once no other procedure is under way: a modal window
// open at the loss is closed, as the disconnect closes it, and the work comes back as without it.
TEST_F(ServerLossTest, AModalWindowOpenAtTheLossIsClosedAndTheWorkComesBack) {
  startWithGroup();
  bool closedByTheRecovery = false;
  headless().expectForm(QStringLiteral("frmAbout")).act([&](ui::Form& about) {
    opc::World::current().faults().shutdown(Sim, QStringLiteral("Going down"), 20000);
    loop->advance(1000);
    closedByTheRecovery = !about.isLoaded();
    EXPECT_FALSE(forms::MyMessageBox->Visible());  // nothing let go yet
    EXPECT_TRUE(form().ReturnMyOPCServer());
  });
  driver.menu(QStringLiteral("Form1.mnuHelpAboutOPCVindle"));
  loop->advance(60000);

  EXPECT_TRUE(closedByTheRecovery);
  EXPECT_EQ(headless().report(), QString());
  ASSERT_TRUE(form().ReturnMyOPCServer());
  ASSERT_TRUE(group(G1));
  EXPECT_EQ(group(G1)->m_Items.Count(), 2);
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
}

TEST_F(ServerLossTest, ATemporaryProjectThatCannotBeWrittenLeadsToTheOrdinarySaveOffer) {
  startWithGroup();
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  opc::World::current().faults().shutdown(Sim, QStringLiteral("Bye"), 1000);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 64;  // a write beyond 64 bytes fails as on a full disk
  setrlimit(RLIMIT_FSIZE, &small);
  headless()
      .expectMsgBox(LanguageResources::MessageText(1126))
      .contains()
      .title(LanguageResources::MessageText(1128))
      .whileOpen([&] { setrlimit(RLIMIT_FSIZE, &previous); })
      .answer(ui::vbOK);
  headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
  const int64_t begin = loop->nowMs();
  loop->advance(500);  // the reason box, and the save 110 ms later
  setrlimit(RLIMIT_FSIZE, &previous);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_LT(loop->nowMs() - begin, 1000);  // no waiting
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
  EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(ServerLossTest, AUserWhoConnectsDuringTheWaitKeepsHisConnection) {
  startWithGroup();
  opc::World::current().faults().loseServer(Sim);
  expectNewGroupDialogCancelled();
  opc::World::current().faults().at(12000, [this] {
    clickNode(QStringLiteral("Test.Old.1"));
    form().ServerConnect();
  });
  headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
  loop->advance(20000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_EQ(form().mnuServerConnect.Tag(), QStringLiteral("Test.Old.1"));
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
}

}  // namespace
}  // namespace serverlosstest
