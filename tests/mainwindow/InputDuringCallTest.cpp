// The user's input while a command waits for a slow server call, on the virtual clock: each kind of
// input is given three times during the wait (1 s, 6 s and 7 s into it) while each of the
// commands waits. Nothing of it runs: no question, no window, the connection, the main window and
// the tree's selection stay as they are. The second input, once the call has been pending for
// 5 s, shows the notice of the pending call, once. The command then ends as it would have without
// the input, and the work and the project file are whole.
#include "tests/grid/GridFixture.h"

#include "platform/runtime/EventLoop.h"
#include "program/Program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace inputtest {
namespace {

using gridtest::message;
using gridtest::text;

const QString Server = QStringLiteral("Input.Sim.1");
const QString OtherServer = QStringLiteral("Input.Other.1");

QByteArray inputWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Input.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
       {"name": "Spare", "type": "I4", "kind": "memory", "value": 1}]}},
    {"progId": "Input.Other.1", "da": 2}
  ]}
})");
}

// The slow call lasts this long; the inputs come this far into it.
constexpr int CallMs = 10000;
constexpr int64_t InputsAtMs[] = {1000, 6000, 7000};
// The lost server is back this long after it went.
constexpr int64_t DownMs = 20000;

class InputDuringCallTest;

struct InputKind {
  const char* name;
  // Gives the input, aimed at the window in which the user works (`window`).
  void (*give)(InputDuringCallTest& test, const QString& window);
};

struct WaitingCommand {
  const char* name;
  // Starts the command with its slow call; the inputs come meanwhile.
  void (InputDuringCallTest::*run)();
  // The window in which the user works while the command waits.
  const char* window;
  // Items of G1 once the command has ended.
  int itemsAfter;
};

struct Case {
  InputKind input;
  WaitingCommand command;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.command.name << "/" << c.input.name; }

class InputDuringCallTest : public gridtest::GridTest, public ::testing::WithParamInterface<Case> {
 public:
  void SetUp() override {
    GridTest::SetUp();
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp_.path().toUtf8());
    installWorld(inputWorld());
    writeProject();
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTmp_);
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    GridTest::TearDown();
  }

  ui::UserDriver& user() { return driver; }
  QString projectPath() const { return QDir(files_.path()).filePath(QStringLiteral("plant.opp")); }
  QByteArray projectBytes() const {
    QFile file(projectPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The project: G1 (500 ms, active) with Level and Fixed, G2 (1000 ms, inactive) without items.
  void writeProject() {
    QFile file(projectPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray layout =
        "ColumnWidth=1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\n"
        "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\n";
    file.write("[Server]\nName=" + Server.toUtf8() + "\n\n[Groups]\nGroupCount=2\nGroup1=G1\nGroup2=G2\n\n" +
               "[G1]\nItemCount=2\nRevisedUpdateRate=500\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n" +
               layout + "Item1=Level\tTrue\t0\t5\t5\t250\nItem2=Fixed\tTrue\t0\t2\t2\t250\n\n" +
               "[G2]\nItemCount=0\nRevisedUpdateRate=1000\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=0\n" +
               layout);
    file.close();
    project_ = projectBytes();
  }

  // The program started with the project, G1 shown in the grid.
  void startWithProject() {
    Program::Start(QStringLiteral("\"") + projectPath() + QStringLiteral("\""));
    loop->drain();
    ASSERT_TRUE(group(QStringLiteral("G1")));
    showGroup(QStringLiteral("G1"));
    loop->advance(100);
    ASSERT_EQ(headless().report(), QString());
  }

  // Once a call holds the input, the inputs are given at their times into the wait, and the
  // notice is expected.
  void giveInputsWhileHeld() {
    const rt::TimerId watch = loop->startTimer(10, false, [this] {
      if (!rt::EventLoop::inputHeld() || heldFrom_ >= 0) return;
      heldFrom_ = loop->nowMs() - rt::EventLoop::heldForMs();
      headless()
          .expectMsgBox(text(2001))
          .style(ui::vbOKOnly)
          .whileOpen([this] { noticeAt_ = loop->nowMs(); })
          .answer(ui::vbOK);
      for (int64_t at : InputsAtMs)
        loop->startTimer(static_cast<int>(heldFrom_ + at - loop->nowMs()), true, [this] {
          ++given_;
          GetParam().input.give(*this, QString::fromLatin1(GetParam().command.window));
        });
    });
    watches_.push_back(watch);
  }

  // ---- The commands ----

  // File > Load project, not connected; the first AddItems is slow.
  void userLoad() {
    showMainWindow();
    faults().slowCall(Server, QStringLiteral("AddItems"), CallMs);
    headless().expectFileDialog().title(text(100)).file(projectPath());
    giveInputsWhileHeld();
    driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  }

  // The server goes; when it is back, the recovery's first AddItems is slow.
  void recoveryReopen() {
    startWithProject();
    faults().loseServer(Server, DownMs);
    faults().at(DownMs - 1000, [this] { faults().slowCall(Server, QStringLiteral("AddItems"), CallMs); });
    giveInputsWhileHeld();
    loop->advance(DownMs + 2 * CallMs);
  }

  // Item > Remove on row 1; the Remove is slow.
  void itemRemove() {
    startWithProject();
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    faults().slowCall(Server, QStringLiteral("Remove"), CallMs);
    giveInputsWhileHeld();
    driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
  }

  // Item > Write value on row 1 (Level) writes 3; the write is slow.
  void write() {
    startWithProject();
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([this](ui::Form& f) {
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      faults().slowCall(Server, QStringLiteral("SyncWrite"), CallMs);
      giveInputsWhileHeld();
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      if (f.isLoaded() && f.Visible()) driver.click(QStringLiteral("WriteValue.Cancel"));
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // The navigator on G1 adds Spare; its AddItems is slow.
  void navigatorCommit() {
    startWithProject();
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"),
                  QStringLiteral("Connections"));
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), QStringLiteral("xSpare"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      faults().slowCall(Server, QStringLiteral("AddItems"), CallMs);
      giveInputsWhileHeld();
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    });
    dblClickNode(ConnectedServerName + QStringLiteral("G1"));
  }

  // ---- What is checked ----

  void expectNothingRanAndTheWorkWhole() {
    EXPECT_EQ(given_, 3);
    EXPECT_GE(noticeAt_ - heldFrom_, 5000) << "the notice came before the call had been pending 5 s";
    EXPECT_EQ(headless().report(), QString());
    ASSERT_TRUE(forms::Form1.isLoaded());
    ASSERT_TRUE(form().ReturnMyOPCServer());
    EXPECT_EQ(ConnectedServerName, Server);
    EXPECT_EQ(simServer(Server).clientCount(), 1u);
    ASSERT_TRUE(tree().SelectedItem());
    EXPECT_NE(tree().SelectedItem()->Key(), OtherServer);
    ASSERT_TRUE(GroupList);
    EXPECT_EQ(GroupList->Count(), 2);
    const std::shared_ptr<CGroup> g1 = group(QStringLiteral("G1"));
    ASSERT_TRUE(g1);
    EXPECT_EQ(g1->m_Items.Count(), GetParam().command.itemsAfter);
    EXPECT_EQ(g1->Disp()->OPCItems()->Count(), GetParam().command.itemsAfter);
    EXPECT_TRUE(group(QStringLiteral("G2")));
    EXPECT_EQ(projectBytes(), project_);
    EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::Files).isEmpty());
  }

  int given_ = 0;
  int64_t heldFrom_ = -1;
  int64_t noticeAt_ = -1;
  std::vector<rt::TimerId> watches_;

 private:
  QTemporaryDir temp_;
  QTemporaryDir files_;
  QByteArray previousTmp_;
  QByteArray project_;
};

TEST_P(InputDuringCallTest, NothingRunsTheNoticeShowsOnceAndTheWorkIsWhole) {
  (this->*GetParam().command.run)();
  loop->advance(3 * CallMs);
  for (rt::TimerId id : watches_) loop->stopTimer(id);
  expectNothingRanAndTheWorkWhole();
}

// clang-format off
const InputKind inputs[] = {
    {"ServerDisconnectMenu",
     [](InputDuringCallTest& t, const QString&) { t.user().menu(QStringLiteral("Form1.mnuServerDisconnect")); }},
    {"DisconnectToolbarButton",
     [](InputDuringCallTest& t, const QString&) {
       t.user().item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("10"));
     }},
    {"CloseBox", [](InputDuringCallTest& t, const QString& window) { t.user().close(window); }},
    {"TreeClick",
     [](InputDuringCallTest& t, const QString&) {
       t.user().item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("click"), OtherServer);
     }},
    {"Key",
     [](InputDuringCallTest& t, const QString& window) {
       if (window == QLatin1String("Form1"))
         t.user().key(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("F1"));  // Help > About
       else
         t.user().key(window, QStringLiteral("Escape"));
     }},
};

const WaitingCommand commands[] = {
    {"UserLoad", &InputDuringCallTest::userLoad, "Form1", 2},
    {"RecoveryReopen", &InputDuringCallTest::recoveryReopen, "Form1", 2},
    {"ItemRemove", &InputDuringCallTest::itemRemove, "Form1", 1},
    {"Write", &InputDuringCallTest::write, "WriteValue", 2},
    {"NavigatorCommit", &InputDuringCallTest::navigatorCommit, "frmNavigator", 3},
};
// clang-format on

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const WaitingCommand& command : commands)
    for (const InputKind& input : inputs) cases.push_back({input, command});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, InputDuringCallTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.command.name) + "_" + info.param.input.name;
                         });

}  // namespace
}  // namespace inputtest
