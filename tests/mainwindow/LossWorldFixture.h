// The world of the tests of a lost server on the virtual clock: a plain server, the vendor's DA 2.0
// and DA 1.0 servers, an English-only one and one with an item ID that no project file can hold;
// the work that the recovery must bring back (two groups, the first with two items, shown in the
// grid), how the server is lost, and what is checked after the recovery.
#pragma once

#include "tests/grid/GridFixture.h"

#include "core/MyMessageBox.h"
#include "navigator/NavigatorTags.h"
#include "platform/ini/Ini.h"
#include "program/Program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace losstest {

using gridtest::message;
using gridtest::text;

inline const QString Plain = QStringLiteral("Loss.Sim.1");
inline const QString Vendor = QStringLiteral("Korvane.Loss.DA2");
inline const QString VendorDa1 = QStringLiteral("Korvane.Loss.DA1");
// A plain server of three levels below its root, on DA 2.0 and on DA 1.0.
inline const QString Levels = QStringLiteral("Loss.Levels.2");
inline const QString LevelsDa1 = QStringLiteral("Loss.Levels.1");
inline const QString EnglishOnly = QStringLiteral("Loss.English.1");
// A server with an item whose ID a project file cannot hold (half of a surrogate pair).
inline const QString Odd = QStringLiteral("Loss.Odd.1");
inline const QString OddItem = QStringLiteral("Odd") + QChar(0xD800);

// A plain server that revises rates to multiples of 100, a DA 2.0 vendor server with a data block,
// timers and an alias branch holding one alias, a DA 1.0 vendor server whose connection has data
// blocks and markers with scopes, a plain server of three levels on either version, and a server
// that offers the English locale only. The plain server takes a change of user to "operator" with
// the password "secret"; the first leaf of its root, Pump, has an item ID other than its name. The
// server of three levels has the branch Area with the leaves Flow and Temp and the branches Sub
// (the leaf Deep and the branch Low) and Side.
inline QByteArray lossWorld() {
  const QByteArray levels = QByteArrayLiteral(R"("space": {
       "leaves": [
         {"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
         {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}],
       "branches": [{"name": "Area",
         "leaves": [{"name": "Flow", "type": "R8", "kind": "constant", "value": 1.5},
                    {"name": "Temp", "type": "R8", "kind": "constant", "value": 20.5}],
         "branches": [
           {"name": "Sub", "leaves": [{"name": "Deep", "type": "I2", "kind": "constant", "value": 3}],
            "branches": [{"name": "Low", "leaves": [{"name": "Bottom", "type": "I2", "kind": "constant", "value": 4}]}]},
           {"name": "Side", "leaves": [{"name": "Edge", "type": "I2", "kind": "constant", "value": 5}]}]}]})");
  return QByteArray(R"({
  "local": {"servers": [
    {"progId": "Loss.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100, "updateRateStep": 100,
     "security": {"users": [{"name": "operator", "salt": "s1",
                             "sha256": "f9b1214b8df1807692f471b9644de543bee606254884c13ba2e18f598eb2924d"}]},
     "space": {
       "leaves": [
         {"name": "Pump", "id": "Unit1.Pump", "type": "I2", "kind": "memory", "value": 0},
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
         {"name": "Aliases", "id": "ZQ:[PLC_1]Aliases", "props": {"5101": "ZQ:[PLC_1]", "5105": 6},
          "leaves": [{"name": "Motor_Speed", "id": "ZQ:[PLC_1]Motor_Speed", "type": "UI2",
                      "aliasOf": "ZQ:[PLC_1]DB5,W12", "props": {"5100": "DB5,W12"}}]}]}]}},
    {"progId": "Korvane.Loss.DA1", "da": 1, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "[ZQ:PLC_2]", "branches": [
         {"name": "DB", "objectKey": "DB", "branches": [
           {"name": "DB2", "objectKey": "DB2", "scope": [["B", "0", "9"]],
            "leaves": [{"name": "DB2,W0", "id": "[ZQ:PLC_2]DB2,W0", "type": "UI2", "kind": "memory", "value": 7}]}]},
         {"name": "M", "objectKey": "M", "scope": [["B", "0", "255"]],
          "leaves": [{"name": "W10", "id": "[ZQ:PLC_2]MW10", "type": "UI2", "kind": "memory", "value": 1},
                     {"name": "W12", "id": "[ZQ:PLC_2]MW12", "type": "UI2", "kind": "memory", "value": 2}]}]}]}},
    {"progId": "Loss.Levels.2", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100, )") +
         levels + R"(},
    {"progId": "Loss.Levels.1", "da": 1, "locales": [1033, 1031], "minUpdateRate": 100, )" +
         levels + R"(},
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
})";
}

// The items of the first group on each server.
inline QStringList itemsOf(const QString& server) {
  if (server == Vendor) return {QStringLiteral("ZQ:[PLC_1]DB5,W10"), QStringLiteral("ZQ:[PLC_1]DB5,W12")};
  if (server == VendorDa1) return {QStringLiteral("[ZQ:PLC_2]MW10"), QStringLiteral("[ZQ:PLC_2]MW12")};
  return {QStringLiteral("Level"), QStringLiteral("Fixed")};
}

inline QString iniValue(const QString& file, const QString& section, const QString& key) {
  QString buffer;
  const int32_t n = ini::GetPrivateProfileStringA(section, key, QStringLiteral("<none>"), buffer, 65536, file);
  return buffer.left(n);
}

// The server is back this long after it was lost.
inline constexpr int64_t DownMs = 20000;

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

  // Whether an item ID is a command item of the vendor's servers: a command word and its argument.
  static bool isCommandItem(const QString& itemId) {
    for (const QString& word : {navigator::CommandGetScope, navigator::CommandSetObject, navigator::CommandDelObject,
                                navigator::CommandAliasCreate, navigator::CommandAliasDestroy})
      if (itemId.contains(word + u'(')) return true;
    return false;
  }
  // The command items recorded in a group.
  QStringList commandItemsIn(const QString& name) {
    QStringList found;
    if (const std::shared_ptr<CGroup> g = group(name))
      for (const std::shared_ptr<CItem>& item : g->m_Items)
        if (isCommandItem(item->m_Name)) found << item->m_Name;
    return found;
  }

  // File > Save project (Save project as, for work of no project file, into a file of its own): the
  // file holds the whole work, and no command item.
  void expectTheWorkSavedWhole() {
    QString file = form().openProject().path();
    if (file.isEmpty()) {
      file = QDir(files_.path()).filePath(QStringLiteral("saved.opp"));
      headless().expectFileDialog().title(text(101)).file(file);
      driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
    } else {
      driver.menu(QStringLiteral("Form1.mnuFileSaveProject"));
    }
    EXPECT_EQ(headless().report(), QString());
    expectWholeWorkIn(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(saved.readAll()).split(u'\n'))
      EXPECT_FALSE(isCommandItem(line)) << line.toStdString();
  }

  // In the navigator: a branch of the tree opened and selected.
  void openBranch(const QString& key) {
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"), key);
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), key);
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
  // Lets `ms` pass on the clock; true when the recovery's window was shown at some moment of it.
  bool advanceSeeingTheReasonBox(int64_t ms) {
    bool seen = reasonBoxShown();
    for (int64_t passed = 0; passed < ms; passed += 100) {
      loop->advance(std::min<int64_t>(100, ms - passed));
      seen = seen || reasonBoxShown();
    }
    return seen;
  }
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

}  // namespace losstest
