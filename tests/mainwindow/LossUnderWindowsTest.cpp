// A server lost under an open window or message box, or while a command waits for a server call,
// on the virtual clock: each window and box of the table is open (or the command's call waits) when
// the server goes, and either the loss is noticed meanwhile (the watchdog reads every 5 s) or the
// user confirms it (or the call answers) before the loss is noticed. In every case the program
// neither crashes nor shows an error window; what the window or command was about ends quietly, or
// says once that it failed, the recovery waits for the server, and the groups come back with the
// settings the user gave them.
#include "tests/grid/GridFixture.h"

#include "core/MessageList.h"
#include "core/MyMessageBox.h"
#include "navigator/frmNavigator.h"
#include "platform/ini/Ini.h"
#include "program/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace losstest {
namespace {

using gridtest::message;
using gridtest::text;

const QString Plain = QStringLiteral("Loss.Sim.1");
const QString Vendor = QStringLiteral("Korvane.Loss.DA2");
const QString EnglishOnly = QStringLiteral("Loss.English.1");
// A server with an item whose ID a project file cannot hold (half of a surrogate pair).
const QString Odd = QStringLiteral("Loss.Odd.1");
const QString OddItem = QStringLiteral("Odd") + QChar(0xD800);

// A plain server that revises rates to multiples of 100, a vendor server with a data block, timers
// and an alias branch, and a server that offers the English locale only.
QByteArray lossWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Loss.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100, "updateRateStep": 100,
     "space": {
       "leaves": [
         {"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
         {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
         {"name": "Spare", "type": "I4", "kind": "memory", "value": 1}],
       "branches": [{"name": "Area", "leaves": [{"name": "Flow", "type": "R8", "kind": "constant", "value": 1.5}]}]}},
    {"progId": "Korvane.Loss.DA2", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "PLC_1", "id": "PLC_1", "props": {"5101": "ZQ:[PLC_1]"}, "branches": [
         {"name": "DB5", "id": "ZQ:[PLC_1]DB5",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "DB5,", "5103": 1024, "5105": 2, "5104": "B W"},
          "leaves": [{"name": "W10", "id": "ZQ:[PLC_1]DB5,W10", "type": "UI2", "kind": "memory", "value": 10},
                     {"name": "W12", "id": "ZQ:[PLC_1]DB5,W12", "type": "UI2", "kind": "memory", "value": 12}]},
         {"name": "Timers", "id": "ZQ:[PLC_1]Timers", "props": {"5101": "ZQ:[PLC_1]", "5102": "T", "5103": 256, "5105": 7}},
         {"name": "Aliases", "id": "ZQ:[PLC_1]Aliases", "props": {"5101": "ZQ:[PLC_1]", "5105": 6}}]}]}},
    {"progId": "Loss.English.1", "da": 2, "locales": [1033], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}]}},
    {"progId": "Loss.Odd.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
       {"name": "Odd\ud800", "type": "I2", "kind": "constant", "value": 3}]}}
  ]}
})");
}

// The items of the first group on each server.
QStringList itemsOf(const QString& server) {
  if (server == Vendor) return {QStringLiteral("ZQ:[PLC_1]DB5,W10"), QStringLiteral("ZQ:[PLC_1]DB5,W12")};
  return {QStringLiteral("Level"), QStringLiteral("Fixed")};
}

QString iniValue(const QString& file, const QString& section, const QString& key) {
  QString buffer;
  const int32_t n = ini::GetPrivateProfileStringA(section, key, QStringLiteral("<none>"), buffer, 65536, file);
  return buffer.left(n);
}

// The server is back this long after it was lost.
constexpr int64_t DownMs = 20000;

enum class Moment {
  WhileOpen,      // the watchdog notices the loss while the window or box is open (or the call waits)
  NotYetNoticed,  // the user confirms the window or box (or the call answers) before the loss is noticed
};

class LossTest;

struct LossCase {
  const char* name;
  Moment moment;
  const char* server;
  // Opens the window or box and loses the server in it, as the moment says.
  void (LossTest::*run)();
  // Items of the first group after the recovery, beyond the two it had.
  int newItems = 0;
  // The case starts the program itself, with a project on its command line.
  bool atStart = false;
  // What the lost server's calls answer with.
  int32_t lossCode = rt::err::RPC_E_DISCONNECTED;
};

void PrintTo(const LossCase& c, std::ostream* os) {
  *os << c.name << (c.moment == Moment::WhileOpen ? "/WhileOpen" : "/NotYetNoticed");
}

// The world of the lost servers, the work that the recovery must bring back, and what is checked
// after it; the server is given by the test's parameter.
class LossWorldTest : public gridtest::GridTest {
 public:
  void SetUp() override {
    GridTest::SetUp();
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp_.path().toUtf8());
    installWorld(lossWorld());
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTmp_);
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    GridTest::TearDown();
  }

  virtual QString server() const = 0;

  // The locale message that a German user sees for each group made on the English-only server.
  void expectLocaleMessage(std::function<void()> whileOpen = {}) {
    ui::Headless::Expect& e = headless().expectMsgBox(message(1259)).contains();
    if (whileOpen) e.whileOpen(std::move(whileOpen));
  }
  bool localeMessages() const { return server() == EnglishOnly; }

  // A group made in the new-group dialog, as the user makes it.
  void createGroup(const QString& name, const QString& rate, const QString& deadband, bool active) {
    openNewGroupDialog([&] {
      if (localeMessages()) expectLocaleMessage();
      driver.type(QStringLiteral("AddNewGroup.GroupName"), name);
      driver.setProp(QStringLiteral("AddNewGroup.UpdateCombo.Text"), rate);
      driver.check(QStringLiteral("AddNewGroup.ExtendedInformation"), 1);
      driver.setProp(QStringLiteral("AddNewGroup.DeadbandCombo.Text"), deadband);
      driver.check(QStringLiteral("AddNewGroup.ActiveState"), active ? 1 : 0);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    });
  }

  // The work the recovery must bring back: G1 (500 ms, dead band 0, active) with two items, shown
  // in the grid, and G2 (1000 ms, dead band 10, inactive).
  void prepare() {
    if (localeMessages()) lang::LanguageResources::setLanguage(lang::Language::German);
    showMainWindow();
    connect(server());
    createGroup(QStringLiteral("G1"), QStringLiteral("500"), QStringLiteral("0"), true);
    createGroup(QStringLiteral("G2"), QStringLiteral("1000"), QStringLiteral("10"), false);
    addItems(QStringLiteral("G1"), itemsOf(server()));
    showGroup(QStringLiteral("G1"));
    loop->advance(100);
    ASSERT_EQ(headless().report(), QString());
  }

  QStringList tempFiles() const { return QDir(temp_.path()).entryList(QDir::Files); }
  QString projectPath() const { return QDir(files_.path()).filePath(QStringLiteral("plant.opp")); }

  // The groups as the server has them now: name, rate, dead band, active state, item count.
  QString groupAtServer(const QString& name) {
    const std::shared_ptr<CGroup> g = group(name);
    if (!g || !g->Disp()) return QStringLiteral("(none)");
    opc::OPCGroup& at = *g->Disp();
    return QStringLiteral("%1 %2 ms, dead band %3, %4, %5 items")
        .arg(at.Name())
        .arg(at.UpdateRate())
        .arg(at.DeadBand())
        .arg(g->MemoryGroupStatus() != 0 ? QStringLiteral("active") : QStringLiteral("inactive"))
        .arg(g->m_Items.Count());
  }

  // After the recovery: connected again with the work as it was, and nothing left over.
  void expectTheWorkBack(int newItems) {
    EXPECT_EQ(headless().report(), QString());
    ASSERT_TRUE(form().ReturnMyOPCServer());
    EXPECT_EQ(ConnectedServerName, server());
    EXPECT_EQ(simServer(server()).clientCount(), 1u);
    EXPECT_TRUE(form().ServerWatchdog.Enabled());
    EXPECT_FALSE(forms::MyMessageBox.isLoaded());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(GroupList->Count(), 2);
    EXPECT_EQ(groupAtServer(QStringLiteral("G1")),
              QStringLiteral("G1 500 ms, dead band 0, active, %1 items").arg(2 + newItems));
    EXPECT_EQ(groupAtServer(QStringLiteral("G2")), QStringLiteral("G2 1000 ms, dead band 10, inactive, 0 items"));
    EXPECT_EQ(CurrentGroup, group(QStringLiteral("G1")));
    EXPECT_EQ(cell(1, 1), itemsOf(server()).first());
  }

  // The program starts with a project of G1 and G2 on the server.
  void startWithProject() {
    QFile file(projectPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray layout =
        "ColumnWidth=1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\n"
        "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\n";
    file.write("[Server]\nName=" + server().toUtf8() + "\n\n[Groups]\nGroupCount=2\nGroup1=G1\nGroup2=G2\n\n" +
               "[G1]\nItemCount=2\nRevisedUpdateRate=500\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n" +
               layout + "Item1=Level\tTrue\t0\t5\t5\t250\nItem2=Fixed\tTrue\t0\t2\t2\t250\n\n" +
               "[G2]\nItemCount=0\nRevisedUpdateRate=1000\nLCID=1033\nPercentDeadband=10\nMemoryGroupStatus=0\n" +
               layout);
    file.close();
    Program::Start(QStringLiteral("\"") + projectPath() + QStringLiteral("\""));
  }

  // The file holds the whole work: both groups with their settings, and G1's two items.
  void expectWholeWorkIn(const QString& file) {
    EXPECT_EQ(iniValue(file, "Groups", "GroupCount"), "2") << file.toStdString();
    EXPECT_EQ(iniValue(file, "G1", "ItemCount"), "2");
    EXPECT_EQ(iniValue(file, "G1", "Item1").section(QLatin1Char('\t'), 0, 0), itemsOf(server()).first());
    EXPECT_EQ(iniValue(file, "G1", "RevisedUpdateRate"), "500");
    EXPECT_EQ(iniValue(file, "G2", "ItemCount"), "0");
    EXPECT_EQ(iniValue(file, "G2", "RevisedUpdateRate"), "1000");
    EXPECT_EQ(iniValue(file, "G2", "PercentDeadband"), "10");
    EXPECT_EQ(iniValue(file, "G2", "MemoryGroupStatus"), "0");
  }

  // The server goes without a word; it can be connected again DownMs later.
  void lose() { faults().loseServer(server(), DownMs, lossCode()); }
  virtual int32_t lossCode() const { return rt::err::RPC_E_DISCONNECTED; }
  // The next call of `member` waits `ms` for the server's answer, and the server goes `lossMs` into it.
  void loseDuringCall(const QString& member, int32_t ms, int64_t lossMs = 1000) {
    faults().slowCall(server(), member, ms);
    faults().at(lossMs, [this] { lose(); });
  }
  // The watchdog's next read notices the loss (the recovery waits until the window or box is done).
  void letTheLossBeNoticed() {
    loop->advance(10000);
    EXPECT_TRUE(form().TimerMyMessageBox.Enabled());
  }
  bool lossNoticed() { return form().TimerMyMessageBox.Enabled(); }
  // The recovery's window, which tells of the loss and waits for the server.
  static bool reasonBoxShown() { return forms::MyMessageBox.isLoaded() && forms::MyMessageBox->Visible(); }
  // A command met the lost server before the watchdog's read and handed it over: the loss is
  // noticed at once, and the recovery's window follows.
  void expectTheLossHandedOver() {
    EXPECT_TRUE(lossNoticed());
    loop->advance(1000);
    EXPECT_TRUE(reasonBoxShown());
  }

 private:
  QTemporaryDir temp_;
  QTemporaryDir files_;
  QByteArray previousTmp_;
};

class LossTest : public LossWorldTest, public ::testing::WithParamInterface<LossCase> {
 public:
  Moment moment() const { return GetParam().moment; }
  QString server() const override { return QString::fromLatin1(GetParam().server); }
  int32_t lossCode() const override { return GetParam().lossCode; }

  // In the window or box: the loss, noticed while it is open, or the user's `confirm` before that.
  void loseIn(const std::function<void()>& confirm) {
    lose();
    if (moment() == Moment::WhileOpen) {
      letTheLossBeNoticed();
      return;
    }
    EXPECT_FALSE(lossNoticed());
    confirm();
  }
  // A box shown by the user's action; the server is lost while it is open.
  ui::Headless::Expect& expectBoxWithLoss(const QString& text) {
    return headless().expectMsgBox(text).contains().whileOpen([this] {
      lose();
      if (moment() == Moment::WhileOpen) letTheLossBeNoticed();
    });
  }

  // The navigator that the add-items command opens on G1; `act` runs in it with the root listed.
  void inNavigator(std::function<void()> act) {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this, act = std::move(act)](ui::Form& f) {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"),
                  QStringLiteral("Connections"));
      act();
      // The recovery closes the navigator once the loss is noticed.
      if (f.Visible()) letTheLossBeNoticed();
    });
    dblClickNode(ConnectedServerName + QStringLiteral("G1"));
  }
  void openBranch(const QString& key) {
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"), key);
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), key);
  }

  // ---- The windows and boxes ----

  void newGroupDialog() {
    openNewGroupDialog([&] {
      loseIn([&] {
        driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G3"));
        driver.click(QStringLiteral("AddNewGroup.cmdDone"));
        letTheLossBeNoticed();  // the dialog stays until the recovery closes it
      });
    });
  }

  // The new group's server revises 150 ms to 200 ms, and says so.
  void newGroupRevisedRateBox() {
    openNewGroupDialog([&] {
      expectBoxWithLoss(message(1241));
      driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G3"));
      driver.setProp(QStringLiteral("AddNewGroup.UpdateCombo.Text"), QStringLiteral("150"));
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
      letTheLossBeNoticed();
    });
  }

  // A German user's new group on a server that offers English only.
  void newGroupLocaleBox() {
    openNewGroupDialog([&] {
      expectLocaleMessage([&] {
        lose();
        if (moment() == Moment::WhileOpen) letTheLossBeNoticed();
      });
      driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G3"));
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
      letTheLossBeNoticed();
    });
  }

  void groupProperties() {
    headless().expectForm(QStringLiteral("GroupProperties")).act([&](ui::Form&) {
      loseIn([&] {
        driver.setProp(QStringLiteral("GroupProperties.UpdateCombo.Text"), QStringLiteral("2000"));
        driver.check(QStringLiteral("GroupProperties.ActiveState"), 0);
        driver.click(QStringLiteral("GroupProperties.OK"));
      });
    });
    driver.menu(QStringLiteral("Form1.mnuGroupProperties"));
  }

  void itemProperties() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("ItemProperties")).act([&](ui::Form&) {
      loseIn([&] {
        driver.check(QStringLiteral("ItemProperties.ActiveState"), 0);
        driver.click(QStringLiteral("ItemProperties.OK"));
      });
    });
    driver.menu(QStringLiteral("Form1.mnuItemProperties"));
  }

  void writeDialog() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([&](ui::Form&) {
      loseIn([&] {
        driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
        driver.click(QStringLiteral("WriteValue.WriteOnce"));
        letTheLossBeNoticed();
      });
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // Both rows written: Fixed refuses, and its message is open when the server goes.
  void writeRefusalBox() {
    form().DadOdeGrid.userCellDrag(1, grid::GridColValue, 2, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([&](ui::Form&) {
      expectBoxWithLoss(QStringLiteral("Fixed"));
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      letTheLossBeNoticed();
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // The generator writes row 1 every 100 ms; the server goes while it runs.
  void generatorDialog() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("GenerateValue")).act([&](ui::Form&) {
      auto start = [&] {
        driver.select(QStringLiteral("GenerateValue.generationType"), text(1321));
        driver.setProp(QStringLiteral("GenerateValue.fromText.Text"), QStringLiteral("0"));
        driver.setProp(QStringLiteral("GenerateValue.toText.Text"), QStringLiteral("9"));
        driver.setProp(QStringLiteral("GenerateValue.cycleText.Text"), QStringLiteral("1"));
        driver.click(QStringLiteral("GenerateValue.startBtn"));
      };
      if (moment() == Moment::WhileOpen) start();
      loseIn(start);
      letTheLossBeNoticed();
    });
    driver.menu(QStringLiteral("Form1.mnuItemGenerateValue"));
  }

  void navigatorWithPicks() {
    inNavigator([&] {
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), QStringLiteral("xSpare"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      loseIn([&] { driver.click(QStringLiteral("frmNavigator.cmdButtons(0)")); });
    });
  }

  // One picked item is taken, one refused: the refusal list is open when the server goes.
  void navigatorRefusalList() {
    inNavigator([&] {
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), QStringLiteral("xSpare"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      forms::frmNavigator->addList.AddItem(QStringLiteral("No.Such"));
      headless().expectForm(QStringLiteral("MessageList")).act([&](ui::Form&) {
        loseIn([&] { driver.click(QStringLiteral("MessageList.Command1")); });
      });
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    });
  }

  void navigatorAvailableProperties() {
    inNavigator([&] {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), QStringLiteral("Area"));
      headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseProperty"));
      headless().expectForm(QStringLiteral("AvailablePropertiesDialog")).act([&](ui::Form&) {
        loseIn([&] { driver.click(QStringLiteral("AvailablePropertiesDialog.OKButton")); });
      });
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), QStringLiteral("Area"));
    });
  }

  void navigatorCreateAlias() {
    inNavigator([&] {
      openBranch(QStringLiteral("PLC_1"));
      openBranch(QStringLiteral("ZQ:[PLC_1]DB5"));
      const QString row = QStringLiteral("xZQ:[PLC_1]DB5,W10");
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), row);
      headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
      headless().expectForm(QStringLiteral("AliasCreateOnly")).act([&](ui::Form&) {
        loseIn([&] {
          driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Spd"));
          driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
        });
      });
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("rclick"), row);
    });
  }

  void navigatorDefinition() {
    inNavigator([&] {
      openBranch(QStringLiteral("PLC_1"));
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"),
                  QStringLiteral("ZQ:[PLC_1]Timers"));
      ui::NodeRef definition = forms::frmNavigator->NavigatorTreeView.Nodes().find(QStringLiteral("ZQ:[PLC_1]Timers"));
      ASSERT_TRUE(definition);
      definition = definition->Child();
      ASSERT_TRUE(definition);
      headless().expectForm(QStringLiteral("New20DefinitionForm")).act([&](ui::Form&) {
        loseIn([&] {
          driver.type(QStringLiteral("New20DefinitionForm.RangeSelectByte(6)"), QStringLiteral("5\r"));
          if (forms::frmNavigator->Visible()) letTheLossBeNoticed();
        });
      });
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), definition->Key());
    });
  }

  // The tester's crash: the first group's locale message is open when the server goes, 8 s after
  // the start; the user presses OK 12 s after the start, once the watchdog has noticed the loss (or
  // before its next read).
  void projectLocaleBox() {
    lang::LanguageResources::setLanguage(lang::Language::German);
    faults().at(8000, [this] { lose(); });
    expectLocaleMessage([this] {
      loop->advance(moment() == Moment::WhileOpen ? 12000 : 8000);
      EXPECT_EQ(lossNoticed(), moment() == Moment::WhileOpen);
    });
    startWithProject();
  }

  // The server goes 1 s into the first group's AddItems, which waits 12 s for the answer (noticed
  // meanwhile) or 3 s (answered before the watchdog's read).
  void projectAddingItems() {
    lang::LanguageResources::setLanguage(lang::Language::German);
    faults().slowCall(server(), QStringLiteral("AddItems"), moment() == Moment::WhileOpen ? 12000 : 3000);
    expectLocaleMessage([this] { faults().at(1000, [this] { lose(); }); });
    startWithProject();
  }

  // The same while the first group is made. A loss whose calls answer 462 before it is noticed ends
  // the load there, without the error window, and the lost server goes to the recovery at once.
  void projectCreatingGroup() {
    loseDuringCall(QStringLiteral("Add"), moment() == Moment::WhileOpen ? 12000 : 3000);
    startWithProject();
  }

  // Item > Remove on row 1; the server goes while its call waits for the answer, 12 s (noticed
  // meanwhile) or 2 ms: the command meets the lost server and says once that the items could not be
  // removed.
  void itemRemove() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    if (moment() == Moment::WhileOpen)
      loseDuringCall(QStringLiteral("Remove"), 12000);
    else
      loseDuringCall(QStringLiteral("Remove"), 2, 1);
    if (before462()) headless().expectKitError().number(lossCode()).answer(rt::kit::AnswerLeave);
    headless()
        .expectMsgBox(message(1175))
        .title(message(1176))
        .whileOpen([this] { EXPECT_EQ(lossNoticed(), moment() == Moment::WhileOpen); })
        .answer(ui::vbOK);
    driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
  }

  // Group > Deactivate on G1 with the server gone and not yet noticed: the lost server goes to the
  // recovery, noticed at once, and the command says nothing of a closed connection.
  void groupDeactivate() {
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    lose();
    driver.menu(QStringLiteral("Form1.mnuGroupDeactivate"));
    expectTheLossHandedOver();
  }

  // View > Refresh while its read waits for the server (or with the server gone before). A read
  // that meets the lost server before the watchdog's read hands it to the recovery, noticed at
  // once, and says nothing of a closed connection.
  void refresh() {
    if (moment() == Moment::WhileOpen)
      loseDuringCall(QStringLiteral("AsyncRead"), 12000);
    else
      lose();
    driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
    EXPECT_EQ(lossNoticed(), moment() == Moment::WhileOpen || before462());
    if (before462()) expectTheLossHandedOver();
  }

  // A write of row 1 whose call waits for the server (or with the server gone before); the dialog
  // stays until the recovery closes it.
  void writeWaiting() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([&](ui::Form&) {
      if (moment() == Moment::WhileOpen)
        loseDuringCall(QStringLiteral("SyncWrite"), 12000);
      else
        lose();
      // The refusal names the error.
      if (before462())
        headless()
            .expectMsgBox(message(1137) + QStringLiteral("\n") + rt::standardDescription(lossCode()))
            .answer(ui::vbOK);
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      EXPECT_EQ(lossNoticed(), moment() == Moment::WhileOpen || before462());
      letTheLossBeNoticed();
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // A double-click on G1's node, with the server gone and not yet noticed: its click hands the lost
  // server to the recovery, and the add-items command of the double-click meets the noticed loss.
  void nodeDoubleClick() {
    lose();
    dblClickNode(ConnectedServerName + QStringLiteral("G1"));
    expectTheLossHandedOver();
  }
  // A click on G2's node, with the server gone and not yet noticed: leaving G1 meets the lost
  // server, and the click hands it to the recovery, without the error window.
  void nodeClick() {
    lose();
    clickNode(ConnectedServerName + QStringLiteral("G2"));
    expectTheLossHandedOver();
  }
  // The lost server's calls answer 462, and the command meets it before the watchdog's read.
  bool before462() const {
    return lossCode() == rt::err::RemoteMachineUnavailable && moment() == Moment::NotYetNoticed;
  }

  // The navigator's commit of a picked item while its AddItems waits for the server (or with the
  // server gone before).
  void navigatorCommitWaiting() {
    inNavigator([&] {
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), QStringLiteral("xSpare"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      if (moment() == Moment::WhileOpen)
        loseDuringCall(QStringLiteral("AddItems"), 12000);
      else
        lose();
      // The refused item is listed, as every refusal is.
      if (before462())
        headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
          driver.click(QStringLiteral("MessageList.Command1"));
        });
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
      EXPECT_EQ(lossNoticed(), moment() == Moment::WhileOpen);
    });
  }
};

TEST_P(LossTest, NothingFailsAndTheGroupsComeBackWithTheirSettings) {
  if (!GetParam().atStart) prepare();
  (this->*GetParam().run)();
  if (localeMessages()) {  // the reload makes both groups again
    expectLocaleMessage();
    expectLocaleMessage();
  }
  loop->advance(60000);
  expectTheWorkBack(GetParam().newItems);
  if (GetParam().atStart) {
    EXPECT_EQ(form().openProject().path(), projectPath());
    EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + projectPath());
    // File > Save project writes the whole work over the project.
    driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
    EXPECT_EQ(headless().report(), QString());
    expectWholeWorkIn(projectPath());
  }
}

// clang-format off
const LossCase lossCases[] = {
    {"NewGroupDialog", Moment::WhileOpen, "Loss.Sim.1", &LossTest::newGroupDialog},
    {"NewGroupDialog", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::newGroupDialog},
    {"NewGroupRevisedRateBox", Moment::WhileOpen, "Loss.Sim.1", &LossTest::newGroupRevisedRateBox},
    {"NewGroupRevisedRateBox", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::newGroupRevisedRateBox},
    {"NewGroupLocaleBox", Moment::WhileOpen, "Loss.English.1", &LossTest::newGroupLocaleBox},
    {"NewGroupLocaleBox", Moment::NotYetNoticed, "Loss.English.1", &LossTest::newGroupLocaleBox},
    {"GroupProperties", Moment::WhileOpen, "Loss.Sim.1", &LossTest::groupProperties},
    {"GroupProperties", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::groupProperties},
    {"ItemProperties", Moment::WhileOpen, "Loss.Sim.1", &LossTest::itemProperties},
    {"ItemProperties", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::itemProperties},
    {"WriteDialog", Moment::WhileOpen, "Loss.Sim.1", &LossTest::writeDialog},
    {"WriteDialog", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::writeDialog},
    {"WriteRefusalBox", Moment::WhileOpen, "Loss.Sim.1", &LossTest::writeRefusalBox},
    {"WriteRefusalBox", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::writeRefusalBox},
    {"GeneratorDialog", Moment::WhileOpen, "Loss.Sim.1", &LossTest::generatorDialog},
    {"GeneratorDialog", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::generatorDialog},
    {"NavigatorWithPicks", Moment::WhileOpen, "Loss.Sim.1", &LossTest::navigatorWithPicks},
    {"NavigatorWithPicks", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::navigatorWithPicks},
    {"NavigatorRefusalList", Moment::WhileOpen, "Loss.Sim.1", &LossTest::navigatorRefusalList, 1},
    {"NavigatorRefusalList", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::navigatorRefusalList, 1},
    {"NavigatorAvailableProperties", Moment::WhileOpen, "Loss.Sim.1", &LossTest::navigatorAvailableProperties},
    {"NavigatorAvailableProperties", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::navigatorAvailableProperties},
    {"NavigatorCreateAlias", Moment::WhileOpen, "Korvane.Loss.DA2", &LossTest::navigatorCreateAlias},
    {"NavigatorCreateAlias", Moment::NotYetNoticed, "Korvane.Loss.DA2", &LossTest::navigatorCreateAlias},
    {"NavigatorDefinition", Moment::WhileOpen, "Korvane.Loss.DA2", &LossTest::navigatorDefinition},
    {"NavigatorDefinition", Moment::NotYetNoticed, "Korvane.Loss.DA2", &LossTest::navigatorDefinition},
    {"ProjectLocaleBox", Moment::WhileOpen, "Loss.English.1", &LossTest::projectLocaleBox, 0, true},
    {"ProjectLocaleBox", Moment::NotYetNoticed, "Loss.English.1", &LossTest::projectLocaleBox, 0, true},
    {"ProjectAddingItems", Moment::WhileOpen, "Loss.English.1", &LossTest::projectAddingItems, 0, true},
    {"ProjectAddingItems", Moment::NotYetNoticed, "Loss.English.1", &LossTest::projectAddingItems, 0, true},
    {"ProjectCreatingGroup", Moment::WhileOpen, "Loss.Sim.1", &LossTest::projectCreatingGroup, 0, true},
    {"ProjectCreatingGroup", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::projectCreatingGroup, 0, true},
    {"ProjectCreatingGroupWith462", Moment::WhileOpen, "Loss.Sim.1", &LossTest::projectCreatingGroup, 0, true,
     rt::err::RemoteMachineUnavailable},
    {"ItemRemove", Moment::WhileOpen, "Loss.Sim.1", &LossTest::itemRemove},
    {"ItemRemove", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::itemRemove},
    {"Refresh", Moment::WhileOpen, "Loss.Sim.1", &LossTest::refresh},
    {"Refresh", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::refresh},
    {"WriteWaiting", Moment::WhileOpen, "Loss.Sim.1", &LossTest::writeWaiting},
    {"WriteWaiting", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::writeWaiting},
    {"NavigatorCommitWaiting", Moment::WhileOpen, "Loss.Sim.1", &LossTest::navigatorCommitWaiting},
    {"NavigatorCommitWaiting", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::navigatorCommitWaiting},
    // A lost server whose calls answer 462: a command that meets it does not disconnect it, and once
    // the loss is noticed no error of it opens the error window.
    {"ProjectCreatingGroupWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::projectCreatingGroup, 0, true,
     rt::err::RemoteMachineUnavailable},
    {"ProjectAddingItemsWith462", Moment::WhileOpen, "Loss.English.1", &LossTest::projectAddingItems, 0, true,
     rt::err::RemoteMachineUnavailable},
    {"ItemRemoveWith462", Moment::WhileOpen, "Loss.Sim.1", &LossTest::itemRemove, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"ItemRemoveWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::itemRemove, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"RefreshWith462", Moment::WhileOpen, "Loss.Sim.1", &LossTest::refresh, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"RefreshWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::refresh, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"WriteWaitingWith462", Moment::WhileOpen, "Loss.Sim.1", &LossTest::writeWaiting, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"WriteWaitingWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::writeWaiting, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"NavigatorCommitWaitingWith462", Moment::WhileOpen, "Loss.Sim.1", &LossTest::navigatorCommitWaiting, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"NavigatorCommitWaitingWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::navigatorCommitWaiting, 0,
     false, rt::err::RemoteMachineUnavailable},
    {"GroupDeactivateWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::groupDeactivate, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"NodeDoubleClickWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::nodeDoubleClick, 0, false,
     rt::err::RemoteMachineUnavailable},
    {"NodeClickWith462", Moment::NotYetNoticed, "Loss.Sim.1", &LossTest::nodeClick, 0, false,
     rt::err::RemoteMachineUnavailable},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Windows, LossTest, ::testing::ValuesIn(lossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                           return std::string(info.param.name) +
                                  (info.param.moment == Moment::WhileOpen ? "WhileOpen" : "NotYetNoticed");
                         });

// ---- Events that overlap the recovery ----------------------------------------------------------------

// How the case ends: the work back at the server; the server back without groups; disconnected as
// the user asked; the program closed; the user's other project open on its own server.
enum class Outcome { WorkBack, NoGroupsBack, Disconnected, Closed, OtherProjectOpen };

class OverlapTest;

struct OverlapCase {
  const char* name;
  const char* server;
  void (OverlapTest::*run)();
  Outcome outcome;
  // What else the case must leave behind, checked at its end.
  void (OverlapTest::*check)() = nullptr;
  // What the lost server's calls answer with.
  int32_t lossCode = rt::err::RPC_E_DISCONNECTED;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

// A loss overlapped by a second loss or by the user's own command. Each case checks that no
// question comes beyond what the work needs, that no connection is made that the user did not ask
// for, that the groups come back with their settings and items, and that no file is written with
// less than the work.
class OverlapTest : public LossWorldTest, public ::testing::WithParamInterface<OverlapCase> {
 public:
  QString server() const override { return QString::fromLatin1(GetParam().server); }
  int32_t lossCode() const override { return GetParam().lossCode; }

  // The work of prepare(), saved by the user as plant.opp.
  void prepareProject() {
    prepare();
    saveAs(projectPath());
  }
  void saveAs(const QString& file) {
    headless().expectFileDialog().title(text(101)).file(file);
    driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  }
  QString otherPath() const { return QDir(temp_.path()).filePath(QStringLiteral("other.opp")); }

  static QString saveQuestion() { return message(1109); }

  // ---- The cases ----

  // Back after DownMs; the reopen's first AddItems takes 6 s, and the server is lost again 3 s
  // into it, to come back DownMs later.
  void secondLossDuringReopen() {
    prepareProject();
    lose();
    faults().at(DownMs - 1000, [this] { faults().slowCall(server(), QStringLiteral("AddItems"), 6000); });
    faults().at(DownMs + 3000, [this] { lose(); });
  }

  // `act` runs once, at the first millisecond of the next 10 s at which `when` holds.
  void onceWhen(std::function<bool()> when, std::function<void()> act, int64_t msLeft = 10000) {
    faults().at(1, [this, when = std::move(when), act = std::move(act), msLeft]() mutable {
      if (when()) return act();
      if (msLeft > 1) onceWhen(std::move(when), std::move(act), msLeft - 1);
    });
  }
  // The reason box shows, and the recovery waits, after the second loss of secondLossDuringReopen.
  void afterTheLossInTheReopen(std::function<bool()> when, std::function<void()> act) {
    faults().at(DownMs + 3001, [this, when = std::move(when), act = std::move(act)]() mutable {
      onceWhen(std::move(when), std::move(act));
    });
  }

  // As in SecondLossDuringReopen, the user chooses File > Save project once the reopen has ended, if
  // its half made connection (G1 without items, no G2) is still there under his file.
  void saveAfterALossInTheReopen() {
    secondLossDuringReopen();
    afterTheLossInTheReopen([this] { return reasonBoxShown() && form().ReturnMyOPCServer() != nullptr; },
                            [this] { driver.menu(QStringLiteral("Form1.mnuFileSaveProject")); });
  }

  // As in SecondLossDuringReopen, the user opens another project, on another server, as soon as the
  // reason box shows again: the work kept aside is offered first, and the other project stays.
  void otherProjectAfterALossInTheReopen() {
    secondLossDuringReopen();
    QFile file(otherPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Server]\nName=" + EnglishOnly.toUtf8() +
               "\n\n[Groups]\nGroupCount=1\nGroup1=B1\n\n"
               "[B1]\nItemCount=0\nRevisedUpdateRate=100\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n");
    file.close();
    afterTheLossInTheReopen(reasonBoxShown, [this] {
      headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
      headless().expectFileDialog().title(text(100)).file(otherPath());
      driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
    });
  }

  // A German user on the English-only server: the reopen's locale message for G1 is open when the
  // server is lost again, and stays open until the loss has been noticed.
  void secondLossUnderABoxOfTheReopen() {
    prepareProject();
    lose();
    expectLocaleMessage([this] {
      lose();
      loop->advance(10000);
    });
    // The reopen after the second loss makes both groups again.
    expectLocaleMessage();
    expectLocaleMessage();
  }

  void twoLossesInARow() {
    prepareProject();
    lose();
    loop->advance(60000);
    ASSERT_TRUE(form().ReturnMyOPCServer());
    lose();
  }

  // The question `text` is answered with `answer` once the loss has been noticed under it.
  void answerWithLossNoticed(const QString& text, int answer) {
    headless()
        .expectMsgBox(text)
        .whileOpen([this] {
          lose();
          letTheLossBeNoticed();
        })
        .answer(answer);
  }

  // Server > Disconnect; its question is open while the loss is noticed.
  void disconnectNo() {
    prepareProject();
    answerWithLossNoticed(saveQuestion(), ui::vbNo);
    driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
  }

  void disconnectYes() {
    prepareProject();
    answerWithLossNoticed(saveQuestion(), ui::vbYes);
    headless().expectFileDialog().title(text(101)).file(otherPath());
    driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
  }

  // File > Load project; its question is open while the loss is noticed, the file dialog is
  // cancelled.
  void projectOpen() {
    prepareProject();
    answerWithLossNoticed(message(1123), ui::vbNo);
    headless().expectFileDialog().title(text(100)).cancel();
    driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  }

  // File > Exit; the close question is open while the loss is noticed.
  void close() {
    prepareProject();
    answerWithLossNoticed(text(1303), ui::vbNo);
    driver.menu(QStringLiteral("Form1.mnuFileExit"));
  }

  // The user right-clicks G1 and closes its menu; later the server is lost with nothing open.
  void rightClickBefore() {
    prepareProject();
    headless().expectPopupMenu(QStringLiteral("mnuGroup")).dismiss();
    rightClickNode(ConnectedServerName + QStringLiteral("G1"));
    lose();
  }

  // The user opens the network browser from the menu of a right-click on "<Add remote server>",
  // and closes it; later the server is lost with nothing open.
  void networkBrowserByRightClickBefore() {
    prepareProject();
    headless()
        .expectPopupMenu(QStringLiteral("mnuServerAddRemove"))
        .choose(QStringLiteral("mnuServerAddRemoveBrowseforServers"));
    headless().expectMsgBox(message(1268)).answer(ui::vbOK);  // this world has no network
    headless().expectForm(QStringLiteral("NetBrowser")).act([this](ui::Form&) {
      driver.click(QStringLiteral("NetBrowser.cmdButtons(1)"));
    });
    rightClickNode(text(1811));
    lose();
  }

  // Connected without a group (the new-group dialog cancelled).
  void withoutGroups() {
    showMainWindow();
    connect(server());
    lose();
  }

  // Another project, B, on the same server: one group B1 without items.
  void writeOtherProject() {
    QFile file(otherPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Server]\nName=" + server().toUtf8() +
               "\n\n[Groups]\nGroupCount=1\nGroup1=B1\n\n"
               "[B1]\nItemCount=0\nRevisedUpdateRate=100\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n");
  }
  void expectOtherProjectUntouched() {
    EXPECT_EQ(iniValue(otherPath(), "Groups", "GroupCount"), "1");
    EXPECT_EQ(iniValue(otherPath(), "Groups", "Group1"), "B1");
    EXPECT_EQ(iniValue(otherPath(), "G1", "ItemCount"), "<none>");
  }

  // While the program waits, the user opens B; B's server is still down, so its connect fails.
  // The work kept aside is offered first, then B's open goes on as usual.
  void projectOpenedDuringTheWait() {
    prepareProject();
    writeOtherProject();
    lose();
    loop->advance(12000);
    ASSERT_TRUE(forms::MyMessageBox.isLoaded());
    headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
    headless().expectFileDialog().title(text(100)).file(otherPath());
    headless().expectMsgBox(message(1517)).contains().answer(ui::vbOK);
    driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
    EXPECT_EQ(headless().report(), QString());
  }

  // The server is back, but refuses to create G2 again: the whole work is offered once, then the
  // half made connection goes.
  void reopenRefusesAGroup() {
    prepareProject();
    lose();
    faults().at(DownMs - 1000,
                [this] { faults().failCall(server(), QStringLiteral("Add"), rt::err::E_FAIL, QString(), 2); });
    headless().expectMsgBox(QString()).contains().title(message(1108) + QStringLiteral(" 'G2'"));
    headless().expectMsgBox(saveQuestion()).answer(ui::vbNo);
  }

  // The server is back, but refuses the items of G1: after the list of refused items the whole work
  // is offered, and kept where the user says; then the half made connection goes.
  void reopenRefusesItems() {
    prepareProject();
    lose();
    faults().at(DownMs - 1000,
                [this] { faults().failCall(server(), QStringLiteral("AddItems"), rt::err::E_FAIL, QString(), 1); });
    headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
      EXPECT_EQ(forms::MessageList->MsgListView.ListItems().Count(), 2);
      driver.click(QStringLiteral("MessageList.Command1"));
    });
    headless().expectMsgBox(saveQuestion()).answer(ui::vbYes);
    // The dialog proposes the work's own file.
    headless().expectFileDialog().title(text(101)).file(otherPath()).whileOpen([this] {
      EXPECT_EQ(form().DadOdeCommonDialog.FileName(), QStringLiteral("plant.opp"));
      EXPECT_EQ(QDir(form().DadOdeCommonDialog.InitDir()), QFileInfo(projectPath()).dir());
    });
  }

  // The half made connection went, and with it the open project: the caption names none.
  void expectNoProjectOpen() {
    EXPECT_FALSE(form().openProject().isOpen());
    EXPECT_EQ(form().Caption(), mainwindow::OpenProject::idleCaption());
  }

  // The main window is closed while the program waits for the work that was never saved: the
  // work is offered, and kept where the user says.
  void closeDuringTheWait() {
    prepare();
    lose();
    loop->advance(12000);
    ASSERT_TRUE(forms::MyMessageBox.isLoaded());
    headless().expectMsgBox(saveQuestion()).answer(ui::vbYes);
    // Work of no file: the dialog proposes the instance's name.
    headless().expectFileDialog().title(text(101)).file(otherPath()).whileOpen([this] {
      EXPECT_EQ(form().DadOdeCommonDialog.FileName(), CaptionInstanceText + QString::number(InstanceCounter));
    });
    driver.menu(QStringLiteral("Form1.mnuFileExit"));
  }
  void expectTheWorkKeptInOther() { expectWholeWorkIn(otherPath()); }

  // A read of the saved project meets the lost server before the watchdog's read: it does not
  // disconnect, nor say so; the lost server is the recovery's, and the work comes back with it.
  void readMeetsTheLoss() {
    prepareProject();
    faults().loseServer(server(), DownMs, rt::err::RemoteMachineUnavailable);
    driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
    expectTheLossHandedOver();
  }

  // G1 holds an item whose ID no project file can hold: the temporary project keeps everything
  // else; the message, in the user's language, says that every group comes back with the server
  // and names the item that does not; and the recovery goes on.
  void anItemTheFileCannotHold() { anItemThatCannotBeKept(lang::Language::English); }
  void anItemTheFileCannotHoldInGerman() { anItemThatCannotBeKept(lang::Language::German); }
  void anItemThatCannotBeKept(lang::Language language) {
    lang::LanguageResources::setLanguage(language);
    prepareProject();
    addItems(QStringLiteral("G1"), {OddItem});
    lose();
    const QString said =
        language == lang::Language::English
            ? QStringLiteral(
                  "Every group is kept with its settings and its items while OPC Vindle waits for the "
                  "server, and comes back with it, except the items listed below: OPC Vindle cannot keep "
                  "an item ID that holds a TAB, a line break or an incomplete character (half of a UTF-16 "
                  "surrogate pair). These items do not come back (group: item ID):")
            : QStringLiteral(
                  "Jede Gruppe wird mit ihren Einstellungen und ihren Items aufbewahrt, während OPC Vindle "
                  "auf den Server wartet, und kommt mit ihm zurück, außer den unten genannten Items: OPC "
                  "Vindle kann keine Item-ID aufbewahren, die einen TAB, einen Zeilenumbruch oder ein "
                  "unvollständiges Zeichen (die Hälfte eines UTF-16-Surrogatpaars) enthält. Diese Items "
                  "kommen nicht zurück (Gruppe: Item-ID):");
    headless()
        .expectMsgBox(said + QStringLiteral("\r\n\r\nG1: '") + OddItem + QStringLiteral("'"))
        .style(ui::vbOKOnly | ui::vbExclamation)
        .answer(ui::vbOK);
  }

 private:
  QTemporaryDir temp_;
};

TEST_P(OverlapTest, NoQuestionNoConnectionNotAskedForAndTheWholeWork) {
  (this->*GetParam().run)();
  loop->advance(120000);
  EXPECT_EQ(headless().report(), QString());
  EXPECT_TRUE(tempFiles().isEmpty());
  if (QFile::exists(projectPath())) expectWholeWorkIn(projectPath());
  switch (GetParam().outcome) {
    case Outcome::WorkBack:
      expectTheWorkBack(0);
      EXPECT_EQ(form().openProject().path(), projectPath());
      EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + projectPath());
      EXPECT_EQ(panel(1), text(1422) + QStringLiteral(" ") + projectPath() + QStringLiteral(" ") + text(1423));
      // File > Save project writes the whole work over the project.
      driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
      EXPECT_EQ(headless().report(), QString());
      expectWholeWorkIn(projectPath());
      break;
    case Outcome::NoGroupsBack:
      ASSERT_TRUE(form().ReturnMyOPCServer());
      EXPECT_EQ(simServer(server()).clientCount(), 1u);
      EXPECT_EQ(GroupList ? GroupList->Count() : 0, 0);
      EXPECT_FALSE(forms::MyMessageBox.isLoaded());
      break;
    case Outcome::Disconnected:
      EXPECT_FALSE(form().ReturnMyOPCServer());
      EXPECT_EQ(simServer(server()).clientCount(), 0u);
      EXPECT_FALSE(forms::MyMessageBox.isLoaded());
      break;
    case Outcome::Closed:
      EXPECT_FALSE(forms::Form1.isLoaded());
      EXPECT_EQ(simServer(server()).clientCount(), 0u);
      break;
    case Outcome::OtherProjectOpen:
      ASSERT_TRUE(form().ReturnMyOPCServer());
      EXPECT_EQ(ConnectedServerName, EnglishOnly);
      EXPECT_EQ(simServer(server()).clientCount(), 0u);
      EXPECT_EQ(simServer(EnglishOnly).clientCount(), 1u);
      EXPECT_EQ(GroupList ? GroupList->Count() : 0, 1);
      EXPECT_TRUE(group(QStringLiteral("B1")));
      EXPECT_EQ(form().openProject().path(), otherPath());
      EXPECT_FALSE(forms::MyMessageBox.isLoaded());
      break;
  }
  if (GetParam().check) (this->*GetParam().check)();
}

// clang-format off
const OverlapCase overlapCases[] = {
    {"SecondLossDuringReopen", "Loss.Sim.1", &OverlapTest::secondLossDuringReopen, Outcome::WorkBack},
    {"SecondLossDuringReopenWith462", "Loss.Sim.1", &OverlapTest::secondLossDuringReopen, Outcome::WorkBack, nullptr,
     rt::err::RemoteMachineUnavailable},
    {"SaveAfterALossInTheReopen", "Loss.Sim.1", &OverlapTest::saveAfterALossInTheReopen, Outcome::WorkBack},
    {"OtherProjectAfterALossInTheReopen", "Loss.Sim.1", &OverlapTest::otherProjectAfterALossInTheReopen,
     Outcome::OtherProjectOpen},
    {"SecondLossUnderABoxOfTheReopen", "Loss.English.1", &OverlapTest::secondLossUnderABoxOfTheReopen, Outcome::WorkBack},
    {"TwoLossesInARow", "Loss.Sim.1", &OverlapTest::twoLossesInARow, Outcome::WorkBack},
    {"DisconnectAnsweredNo", "Loss.Sim.1", &OverlapTest::disconnectNo, Outcome::Disconnected},
    {"DisconnectAnsweredYes", "Loss.Sim.1", &OverlapTest::disconnectYes, Outcome::Disconnected,
     &OverlapTest::expectTheWorkKeptInOther},
    {"ProjectOpen", "Loss.Sim.1", &OverlapTest::projectOpen, Outcome::Disconnected},
    {"Close", "Loss.Sim.1", &OverlapTest::close, Outcome::Closed},
    {"RightClickBefore", "Loss.Sim.1", &OverlapTest::rightClickBefore, Outcome::WorkBack},
    {"NetworkBrowserByRightClickBefore", "Loss.Sim.1", &OverlapTest::networkBrowserByRightClickBefore, Outcome::WorkBack},
    {"WithoutGroups", "Loss.Sim.1", &OverlapTest::withoutGroups, Outcome::NoGroupsBack},
    {"ProjectOpenedDuringTheWait", "Loss.Sim.1", &OverlapTest::projectOpenedDuringTheWait, Outcome::Disconnected,
     &OverlapTest::expectOtherProjectUntouched},
    {"ReopenRefusesAGroup", "Loss.Sim.1", &OverlapTest::reopenRefusesAGroup, Outcome::Disconnected,
     &OverlapTest::expectNoProjectOpen},
    {"ReopenRefusesItems", "Loss.Sim.1", &OverlapTest::reopenRefusesItems, Outcome::Disconnected,
     &OverlapTest::expectTheWorkKeptInOther},
    {"CloseDuringTheWait", "Loss.Sim.1", &OverlapTest::closeDuringTheWait, Outcome::Closed,
     &OverlapTest::expectTheWorkKeptInOther},
    {"ReadMeetsTheLoss", "Loss.Sim.1", &OverlapTest::readMeetsTheLoss, Outcome::WorkBack},
    {"AnItemTheFileCannotHold", "Loss.Odd.1", &OverlapTest::anItemTheFileCannotHold, Outcome::WorkBack},
    {"AnItemTheFileCannotHoldInGerman", "Loss.Odd.1", &OverlapTest::anItemTheFileCannotHoldInGerman, Outcome::WorkBack},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Overlaps, OverlapTest, ::testing::ValuesIn(overlapCases),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- A box held longer than the wait around it ---------------------------------------------------

// A German user on the English-only server, whose groups each show the locale message.
class HeldBoxTest : public LossWorldTest {
 public:
  QString server() const override { return EnglishOnly; }
};

// The reopen's locale message for G1 is held open for two minutes, past the end of the 30 s in
// which the recovery showed it: time goes on from where the box left it, so the watchdog keeps
// its pace afterwards and notices the next loss within its 5 s.
TEST_F(HeldBoxTest, TheWatchdogKeepsItsPaceAfterABoxHeldPastTheWait) {
  prepare();
  lose();
  int64_t closedAt = -1;
  expectLocaleMessage([&] {
    loop->advance(120000);
    closedAt = loop->nowMs();
  });
  expectLocaleMessage();
  loop->advance(30000);  // noticed, the server back after 20 s, the project opened again
  EXPECT_GE(loop->nowMs(), closedAt);
  expectTheWorkBack(0);

  lose();
  letTheLossBeNoticed();
}

}  // namespace
}  // namespace losstest
