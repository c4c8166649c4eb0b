// A server lost under an open window or message box, or while a command waits for a server call,
// on the virtual clock: each window and box of the table is open (or the command's call waits) when
// the server goes, and either the loss is noticed meanwhile (the watchdog reads every 5 s) or the
// user confirms it (or the call answers) before the loss is noticed. In every case the program
// neither crashes nor shows an error window; what the window or command was about ends quietly, or
// says once that it failed, the recovery waits for the server, and the groups come back with the
// settings the user gave them.
#include "tests/mainwindow/LossWorldFixture.h"

#include "core/MessageList.h"
#include "navigator/frmNavigator.h"

#include <QFileInfo>

namespace losstest {
namespace {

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
  // meanwhile) or 2 ms (noticed where the call meets it): the command says once that the items could
  // not be removed.
  void itemRemove() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    if (moment() == Moment::WhileOpen)
      loseDuringCall(QStringLiteral("Remove"), 12000);
    else
      loseDuringCall(QStringLiteral("Remove"), 2, 1);
    headless()
        .expectMsgBox(message(1175))
        .title(message(1176))
        .whileOpen([this] { EXPECT_TRUE(lossNoticed()); })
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
    expectTheLossHandedOver();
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
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      EXPECT_TRUE(lossNoticed());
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
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
      EXPECT_TRUE(lossNoticed());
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

// ---- The close with a server lost before its notice ---------------------------------------------

// The program is closed right after the server went, before the watchdog's read: File > Exit, the
// close box, or the restart after a change of language. Whatever the user answers to the save
// question and whatever code the lost server's calls answer with, the lost server is let go without
// the error window and without a recovery, the program ends (or restarts), and a saved project holds
// the whole work. A server that only refuses the close's removal of its groups once, and stays, is
// not lost: the error window tells of the refusal, and the close goes on and disconnects it.
enum class CloseBy { Exit, CloseBox, LanguageRestart };

struct CloseCase {
  CloseBy by;
  int answer;  // to the save question
  int32_t code;
  bool refused = false;  // the server refuses the removal of its groups once, and stays
};

class CloseWithLossTest : public LossWorldTest, public ::testing::WithParamInterface<CloseCase> {
 public:
  QString server() const override { return Plain; }
  int32_t lossCode() const override { return GetParam().code; }
  QString savedPath() const { return QDir(temp_.path()).filePath(QStringLiteral("saved.opp")); }

  void closeTheProgram() {
    switch (GetParam().by) {
      case CloseBy::Exit:
        driver.menu(QStringLiteral("Form1.mnuFileExit"));
        break;
      case CloseBy::CloseBox:
        driver.close(QStringLiteral("Form1"));
        break;
      case CloseBy::LanguageRestart:
        driver.menu(QStringLiteral("Form1.mnuSPRACHE"));
        driver.option(QStringLiteral("LngSwitch.Option2"));
        driver.click(QStringLiteral("LngSwitch.Command1"));
        break;
    }
  }

 private:
  QTemporaryDir temp_;
};

TEST_P(CloseWithLossTest, TheCloseLetsTheLostServerGoQuietly) {
  prepare();
  const bool refused = GetParam().refused;
  if (refused)
    faults().failCall(server(), QStringLiteral("RemoveAll"), GetParam().code);
  else
    lose();
  // The restart, when the language changes, asks first.
  if (GetParam().by == CloseBy::LanguageRestart)
    headless().expectMsgBox(lang::LanguageResources::MessageText(3001)).contains().answer(ui::vbYes);
  headless().expectMsgBox(text(1303)).answer(GetParam().answer);
  if (GetParam().answer == ui::vbYes) headless().expectFileDialog().title(text(101)).file(savedPath());
  if (refused) headless().expectKitError().number(GetParam().code).answer(rt::kit::AnswerNext);
  closeTheProgram();
  loop->advance(30000);

  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(forms::Form1.isLoaded());
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
  EXPECT_EQ(restarts, GetParam().by == CloseBy::LanguageRestart ? 1 : 0);
  EXPECT_TRUE(tempFiles().isEmpty());
  if (GetParam().answer == ui::vbYes) expectWholeWorkIn(savedPath());
  if (refused) {
    EXPECT_EQ(simServer(server()).clientCount(), 0u) << "the server that stayed is disconnected";
  }
}

std::vector<CloseCase> closeCases() {
  std::vector<CloseCase> cases;
  for (CloseBy by : {CloseBy::Exit, CloseBy::CloseBox, CloseBy::LanguageRestart})
    for (int answer : {ui::vbNo, ui::vbYes})
      for (int32_t code : {rt::err::RemoteMachineUnavailable, rt::err::RPC_E_DISCONNECTED})
        cases.push_back({by, answer, code});
  cases.push_back({CloseBy::Exit, ui::vbNo, rt::err::RemoteMachineUnavailable, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseWithLossTest, ::testing::ValuesIn(closeCases()),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           const CloseCase& c = info.param;
                           std::string name = c.by == CloseBy::Exit       ? "Exit"
                                              : c.by == CloseBy::CloseBox ? "CloseBox"
                                                                          : "LanguageRestart";
                           name += c.answer == ui::vbYes ? "SaveYes" : "SaveNo";
                           if (c.refused) name += "RefusedOnce";
                           return name + (c.code == rt::err::RemoteMachineUnavailable ? "With462" : "With80010108");
                         });

// ---- A second failure while the loss check waits -------------------------------------------------

// Two asynchronous writes whose completions each ask the server to refresh the group at once. The
// first refresh fails without an answer, and the loss check's read of the server's time waits for a
// slow server; meanwhile the second completion's refresh fails alike. The server goes during that
// wait. Neither refresh is told as a refusal: the second failure is checked in its own right, and
// both are the loss, which the recovery's window tells.
class SlowCheckTest : public LossWorldTest {
 public:
  QString server() const override { return Plain; }
  int32_t lossCode() const override { return rt::err::RemoteMachineUnavailable; }
};

TEST_F(SlowCheckTest, AFailureMetWhileTheLossCheckWaitsIsTheLossToo) {
  prepare();
  form().DadOdeGrid.userCellClick(1, grid::GridColValue);
  headless().expectForm(QStringLiteral("WriteValue")).act([this](ui::Form& f) {
    driver.option(QStringLiteral("WriteValue.WriteSyncAsync(1)"));
    driver.check(QStringLiteral("WriteValue.ServerAsyncEventBlockadeCheckbox"), 1);
    driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
    faults().failCall(server(), QStringLiteral("AsyncRefresh"), rt::err::RemoteMachineUnavailable, QString(), 1, 2);
    faults().slowCall(server(), QStringLiteral("CurrentTime"), 2000, 1, 2);
    faults().atCall(server(), QStringLiteral("AsyncRefresh"), [this] { faults().at(1000, [this] { lose(); }); });
    // Written twice, the dialog staying open.
    driver.click(QStringLiteral("WriteValue.WriteMultible"));
    driver.click(QStringLiteral("WriteValue.WriteMultible"));
    loop->advance(100);  // both completions, and the first refresh's check
    EXPECT_TRUE(lossNoticed());
    loop->advance(1000);
    if (f.Visible()) driver.click(QStringLiteral("WriteValue.Cancel"));
  });
  driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  EXPECT_EQ(headless().report(), QString());
  EXPECT_NE(panel(1), text(1327));
  EXPECT_TRUE(advanceSeeingTheReasonBox(60000));
  expectTheWorkBack(0);
}

}  // namespace
}  // namespace losstest
