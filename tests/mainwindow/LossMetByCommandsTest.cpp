// A server call that meets the connected server lost, before the watchdog has noticed the loss,
// tells of the loss there, whatever the command: no error window, no message that blames the
// user's input or that the recovery's window contradicts, the loss noticed at once, and the work
// back whole with the server, saved whole (no command item of the vendor's servers left in it). The
// server is lost before the user's action that makes the call, or during that call, and its calls
// answer 462 or &H80010108. A server that only refuses the same call once, with 462, is not lost:
// each command says what it says of a refusal, and the server stays the user's. One that refuses it
// with &H80010108 and stays ends the command as the loss would, and no recovery comes. Either way
// the group the command suspended updates again (after the recovery, for a lost server).
#include "tests/mainwindow/LossWorldFixture.h"

#include "core/Globals.h"
#include "core/MessageList.h"
#include "navigator/frmNavigator.h"
#include "platform/opc/SimServer.h"
#include "platform/ui/App.h"

#include <QFileInfo>

#include <vector>

namespace losstest {
namespace {

enum class Fault {
  LostBefore,  // the server is lost right before the call
  LostDuring,  // the server is lost while the call waits for its answer
  Refused,     // the server refuses the call once, and stays
  // The server refuses the call once, then announces its shutdown while the command tells of the
  // refusal: the recovery knows it lost while it still answers, until its grace time has passed.
  RefusedThenShutDown,
};

class LossMetTest;

// One command, and the server call of it that meets the fault.
struct Command {
  const char* name;
  const char* member;
  int64_t nth;
  // Runs the command as the user does; arm() comes right before the user's action that makes the
  // call, afterTheCall() right after it.
  void (LossMetTest::*run)();
  // The program starts with the project on its command line, and loads it.
  bool atStart = false;
  // The server of the work.
  const QString* server = &Plain;
  // The calls refused in a row (0: every call from the n-th on).
  int64_t times = 1;
  // Runs at the end, after the recovery for a lost server.
  void (LossMetTest::*afterwards)() = nullptr;
};

struct MetCase {
  Command command;
  Fault fault;
  int32_t code;
};

void PrintTo(const MetCase& c, std::ostream* os) { *os << c.command.name; }

class LossMetTest : public LossWorldTest, public ::testing::WithParamInterface<MetCase> {
 public:
  QString server() const override { return *command().server; }
  int32_t lossCode() const override { return GetParam().code; }
  bool lost() const { return GetParam().fault != Fault::Refused; }
  bool refused() const { return GetParam().fault == Fault::Refused; }
  // Refused with the lost server's own code by a server that stays: the call is taken for one that
  // met the loss, and the loss check finds the server answering.
  bool refusedWithTheLossCode() const { return refused() && GetParam().code == rt::err::RPC_E_DISCONNECTED; }
  const Command& command() const { return GetParam().command; }

  // The fault, on the command's call.
  void arm() {
    const QString member = QString::fromLatin1(command().member);
    switch (GetParam().fault) {
      case Fault::LostBefore:
        faults().atCall(
            server(), member, [this] { lose(); }, command().nth);
        break;
      case Fault::LostDuring:
        faults().slowCall(server(), member, 20, command().nth);
        faults().atCall(
            server(), member, [this] { faults().at(10, [this] { lose(); }); }, command().nth);
        break;
      case Fault::Refused:
        faults().failCall(server(), member, GetParam().code, QString(), command().nth, command().times);
        break;
      case Fault::RefusedThenShutDown:
        faults().failCall(server(), member, GetParam().code, QString(), command().nth);
        break;
    }
  }
  // A lost server is noticed where the call met it; a refusal is not a loss.
  void afterTheCall() { EXPECT_EQ(lossNoticed(), lost()) << "right after the call"; }
  // A window that the command leaves open over the lost server is the recovery's to close.
  void letTheRecoveryCloseIt() {
    if (lost()) loop->advance(1000);
  }

  // ---- The commands ----

  // New group: the name typed, then Done; the first call sets the server's locale.
  void newGroup() {
    openNewGroupDialog([&] {
      driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G3"));
      if (refused())
        headless()
            .expectMsgBox(message(1259) + QStringLiteral(" 462"))
            .title(message(1260) + QStringLiteral(" ") + rt::standardDescription(462));
      arm();
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
      afterTheCall();
      letTheRecoveryCloseIt();
    });
  }

  // The load of the project, at the group's locale, its creation or its items.
  void load() {
    if (refused()) expectRefusalOfTheLoad();
    arm();
    startWithProject();
    afterTheCall();
  }
  void expectRefusalOfTheLoad() {
    const QString member = QString::fromLatin1(command().member);
    if (member == QLatin1String("LocaleID")) {
      headless()
          .expectMsgBox(message(1259) + QStringLiteral(" 462"))
          .title(message(1260) + QStringLiteral(" ") + rt::standardDescription(462));
    } else if (member == QLatin1String("Add")) {
      headless().expectKitError().number(462).answer(rt::kit::AnswerLeave);
    } else {
      // Every item of the group refused, with the reason the server gives.
      headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
        EXPECT_EQ(forms::MessageList->MsgListView.ListItems().Count(), 2);
        driver.click(QStringLiteral("MessageList.Command1"));
      });
    }
  }

  // Item > Remove on row 1.
  void itemRemove() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    if (refused()) headless().expectKitError().number(462).answer(rt::kit::AnswerLeave);
    // The items were not removed, lost server or not: that stays true.
    headless().expectMsgBox(message(1175)).title(message(1176)).answer(ui::vbOK);
    arm();
    driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
    afterTheCall();
  }

  // Item > Add on G1 opens the navigator; `act` runs in it with the root listed. The recovery
  // closes it, or the user cancels it.
  void inNavigator(const std::function<void()>& act) {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this, act](ui::Form& f) {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"),
                  QStringLiteral("Connections"));
      act();
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  }

  // Item > Add on G1: Spare picked in the navigator, then OK.
  void itemAdd() {
    inNavigator([this] {
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), QStringLiteral("xSpare"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      // A refusal lists the item, as every refused item is listed.
      if (refused())
        headless().expectForm(QStringLiteral("MessageList")).act([this](ui::Form&) {
          driver.click(QStringLiteral("MessageList.Command1"));
        });
      arm();
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
      afterTheCall();
    });
    // Nothing was added: a refusal says so in the status bar, a lost server says nothing.
    if (refused())
      EXPECT_EQ(panel(1), text(697));
    else
      EXPECT_NE(panel(1), text(697));
  }

  // Item > Write value on row 1: 3, written once.
  void write() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([this](ui::Form& f) {
      if (refused()) headless().expectMsgBox(message(1137) + QStringLiteral("\n") + rt::standardDescription(462));
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      arm();
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      afterTheCall();
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("WriteValue.Cancel"));
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // Item > Write value on row 1, written asynchronously: its completion asks the server to refresh
  // the group, at once (inside the event) or right after it. A refused refresh says so.
  void asyncWriteRefreshedAtOnce() { asyncWrite(true); }
  void asyncWriteRefreshedAfter() { asyncWrite(false); }
  void asyncWrite(bool atOnce) {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("WriteValue")).act([this, atOnce](ui::Form& f) {
      driver.option(QStringLiteral("WriteValue.WriteSyncAsync(1)"));
      driver.check(QStringLiteral("WriteValue.ServerAsyncEventBlockadeCheckbox"), atOnce ? 1 : 0);
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("3"));
      if (refused() && atOnce) headless().expectMsgBox(text(1382)).contains();
      arm();
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
      loop->advance(100);  // the completion, and the refresh it asks for
      afterTheCall();
      if (refused() && !atOnce) {
        EXPECT_EQ(panel(1), text(1327));
      }
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("WriteValue.Cancel"));
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  }

  // View > Refresh: the read of G1. A refused read says so in the status bar.
  void refresh() {
    arm();
    driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
    afterTheCall();
    expectReadStatus();
  }
  // A refused read says so in the status bar; a lost server's read says nothing.
  void expectReadStatus() {
    if (refused())
      EXPECT_EQ(panel(1), text(1330));
    else
      EXPECT_NE(panel(1), text(1330));
  }

  // Item > Add on G1, cancelled in the navigator: the group is read again all the same.
  void readAfterItemAdd() {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      arm();
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    afterTheCall();
    expectReadStatus();
  }

  // Item > Add on G1, the navigator's first opening: it browses the server's address space. A
  // browser the server refuses says so, and the navigator opens empty. Any other refused call is
  // passed over and the navigator opens at the root: a refused listing lists nothing (not the names
  // the browser listed before it: no root's leaf as a branch, no branch name as a leaf), a refused
  // item ID lists the leaf under its name, and a refused first listing of the branches browses flat;
  // the branches are there all the same unless their listing was refused. A browse that met the lost
  // server ends there, up to the last item ID it asks (the branch's): the navigator does not open;
  // nor does it when the server answers with the lost server's code and stays. After a refusal G1
  // goes on updating, and the navigator opened again lists the whole first level, each leaf under
  // the item ID the server gives.
  void navigatorFirstOpening() {
    firstOpening([] {});
  }
  // The first opening, then, in the navigator opened again, Pump picked and added: G1 gets it under
  // the item ID the server gives, which the server takes.
  void itemAddAfterTheFirstOpening() {
    firstOpening([this] {
      QString pump;
      for (const ui::ListItemRef& row : forms::frmNavigator->NavigatorListView.items())
        if (row->Text() == QStringLiteral("Pump")) pump = row->Key();
      ASSERT_FALSE(pump.isEmpty());
      driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("click"), pump);
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    });
    if (!refused()) return;
    const std::shared_ptr<CGroup> g1 = group(QStringLiteral("G1"));
    ASSERT_TRUE(g1);
    ASSERT_EQ(g1->m_Items.Count(), 3);
    EXPECT_EQ(g1->m_Items.Item(3)->m_Name, QStringLiteral("Unit1.Pump"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Unit1.Pump"));
  }
  // `inTheReopened` acts in the navigator opened again after a refusal; the user then cancels it.
  void firstOpening(const std::function<void()>& inTheReopened) {
    if (refusedWithTheLossCode()) {
      // Nothing opens and nothing is said.
    } else if (refusedCall("CreateBrowser") || refusedCall("Organization")) {
      headless()
          .expectMsgBox(message(1291) + QStringLiteral("\r\n") + message(1292))
          .title(message(1293))
          .answer(ui::vbOK);
      headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
        EXPECT_EQ(forms::frmNavigator->NavigatorTreeView.Nodes().Count(), 0);
        driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      });
    } else if (refused()) {
      const bool flat = refusedCall("ShowBranches") && command().nth == 1;
      QString leaves = rootLeaves();
      if (refusedCall("ShowLeafs"))
        leaves.clear();
      else if (refusedCall("GetItemID") && command().nth == 1)
        leaves = QStringLiteral("Pump=Pump Level=Level Fixed=Fixed Spare=Spare");
      else if (flat)
        leaves = QStringLiteral("Unit1.Pump=Unit1.Pump Level=Level Fixed=Fixed Spare=Spare Area.Flow=Area.Flow");
      // Nothing listed at all.
      if (leaves.isEmpty() && refusedCall("ShowBranches")) headless().expectMsgBox(message(1294));
      headless().expectForm(QStringLiteral("frmNavigator")).act([this, leaves](ui::Form&) {
        EXPECT_EQ(rootListing(), leaves);
        EXPECT_EQ(rootBranches(), refusedCall("ShowBranches") ? QString() : rootBranchKeys());
        driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      });
    }
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    arm();
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    afterTheCall();
    if (!refused()) return;
    expectG1Updates();
    // What the first browse did not list, or listed under a name for want of its item ID, is
    // browsed again.
    headless().expectForm(QStringLiteral("frmNavigator")).act([this, inTheReopened](ui::Form& f) {
      EXPECT_EQ(rootListing(), rootLeaves());
      EXPECT_EQ(rootBranches(), rootBranchKeys());
      inTheReopened();
      if (f.Visible()) driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  }
  // The root's leaves (name=item ID) and first-level branches (by key) of the server.
  QString rootLeaves() const {
    return server() == Plain ? QStringLiteral("Pump=Unit1.Pump Level=Level Fixed=Fixed Spare=Spare") : QString();
  }
  QString rootBranchKeys() const {
    if (server() == Vendor) return QStringLiteral("PLC_1");
    if (server() == VendorDa1) return QStringLiteral("[ZQ:PLC_2]");
    return QStringLiteral("Area");
  }

  // The server changes G1's first item: G1, shown in the grid, shows the new value at its next
  // update.
  void expectG1Updates() {
    const QString itemId = itemsOf(server()).first();
    opc::sim::SimServer& at = simServer(server());
    const opc::sim::LeafRef leaf = at.space().findLeaf(itemId);
    ASSERT_TRUE(leaf);
    ASSERT_EQ(at.write(leaf, itemId, rt::Variant(int32_t{23}), loop->nowMs()), 0);
    loop->advance(1000);
    EXPECT_EQ(cell(1, 1), itemId);
    EXPECT_EQ(cell(1, grid::GridColValue), QStringLiteral("23")) << "G1 does not update";
  }

  // Item > Add on G1, then the flat browse chosen in the navigator's options (the navigator opens
  // browsing by levels): OK browses the server anew, every leaf of the address space listed under
  // the root. A refused listing lists none (not the names the browser listed before it, the root's
  // branches), and says that nothing was found.
  void navigatorFlatBrowse() {
    inNavigator([this] {
      headless().expectForm(QStringLiteral("DadOdeProp1")).act([this](ui::Form&) {
        driver.click(QStringLiteral("DadOdeProp1.flatOption"));
        if (refusedCall("ShowLeafs")) headless().expectMsgBox(message(1294));
        arm();
        driver.click(QStringLiteral("DadOdeProp1.new"));
        afterTheCall();
      });
      driver.click(QStringLiteral("frmNavigator.cmdButtons(2)"));
      if (refused()) {
        EXPECT_EQ(rootListing(), QString());
        EXPECT_EQ(rootBranches(), QString());
      }
    });
  }

  // The rows the navigator lists (name=item ID), after a click on a node of its tree.
  static QString listed() {
    QStringList rows;
    for (const ui::ListItemRef& row : forms::frmNavigator->NavigatorListView.items())
      rows << row->Text() + u'=' + row->SubItems(1);
    return rows.join(u' ');
  }
  QString rootListing() {
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), navigator::RootKey);
    return listed();
  }
  // The branches the navigator shows under its root, by key.
  static QString rootBranches() {
    QStringList keys;
    const ui::NodeRef root = forms::frmNavigator->NavigatorTreeView.Nodes().find(navigator::RootKey);
    for (ui::NodeRef child = root ? root->Child() : nullptr; child; child = child->Next()) keys << child->Key();
    return keys.join(u' ');
  }

  // Item > Add on G1, then Options in the navigator: the group is subscribed again first. A
  // refusal there is passed over, and the options open.
  void navigatorOptions() {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form& f) {
      if (refused())
        headless().expectForm(QStringLiteral("DadOdeProp1")).act([this](ui::Form&) {
          driver.click(QStringLiteral("DadOdeProp1.Cancel"));
        });
      arm();
      driver.click(QStringLiteral("frmNavigator.cmdButtons(2)"));
      afterTheCall();
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  }

  // Item > Add on G1, then a click on the branch Area in the navigator: its level is read, and its
  // leaf Flow listed. A refused call is passed over: refused branches still list the leaf, refused
  // leaves show the branch empty, a refused item ID lists the leaf under its name, and a refused
  // return to the root says that the browser could not go back there. A browse that met the lost
  // server says nothing. Met while the level is read, it shows nothing of it: the branch is not
  // shown empty and lists no leaf; met on the way back to the root, the level read whole is shown.
  void browse() {
    inNavigator([this] {
      if (refusedCall("MoveToRoot")) headless().expectMsgBox(message(1289));
      arm();
      openBranch(QStringLiteral("Area"));
      afterTheCall();
      const ui::NodeRef area = forms::frmNavigator->NavigatorTreeView.Nodes().find(QStringLiteral("Area"));
      ASSERT_TRUE(area);
      const bool levelRead = qstrcmp(command().member, "MoveToRoot") == 0;
      QString leaves = QStringLiteral("Flow=Area.Flow");
      if ((lost() && !levelRead) || refusedCall("ShowLeafs"))
        leaves.clear();
      else if (refusedCall("GetItemID"))
        leaves = QStringLiteral("Flow=Flow");
      EXPECT_EQ(listed(), leaves);
      EXPECT_EQ(area->Image() == navigator::ImageEmpty, refusedCall("ShowLeafs")) << area->Image();
    });
  }

  // Item > Add on G1, then the branch Area opened, whose leaf's item ID the server refuses once:
  // Flow is listed under its name. The navigator opened again browses Area again: Flow is listed
  // under the item ID the server gives, and added from there G1 gets it under that ID, Good.
  void deeperLeafAfterItsItemIDRefused() {
    inNavigator([this] {
      arm();
      openBranch(QStringLiteral("Area"));
      afterTheCall();
      if (refused()) {
        EXPECT_EQ(listed(), QStringLiteral("Flow=Flow"));
      }
    });
    if (!refused()) return;
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      openBranch(QStringLiteral("Area"));
      EXPECT_EQ(listed(), QStringLiteral("Flow=Area.Flow"));
      onRow("click", QStringLiteral("xArea.Flow"));
      driver.click(QStringLiteral("frmNavigator.cmdRight"));
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    const std::shared_ptr<CGroup> g1 = group(QStringLiteral("G1"));
    ASSERT_TRUE(g1);
    ASSERT_EQ(g1->m_Items.Count(), 3);
    EXPECT_EQ(g1->m_Items.Item(3)->m_Name, QStringLiteral("Area.Flow"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Area.Flow"));
    loop->advance(1000);
    EXPECT_EQ(cell(3, grid::GridColQuality), text(1434));
  }

  // Item > Add on G1 of the vendor's DA 2.0 server, then PLC_1 opened, whose first branch's item ID
  // the server refuses once: DB5 is keyed by its name. The navigator opened again browses PLC_1
  // again: DB5 is keyed by the item ID the server gives, and opened it has its new-definition node
  // and lists its leaves under their item IDs.
  void deeperBranchAfterItsItemIDRefused() {
    inNavigator([this] {
      arm();
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"), QStringLiteral("PLC_1"));
      afterTheCall();
      if (refused()) {
        EXPECT_TRUE(forms::frmNavigator->NavigatorTreeView.Nodes().find(QStringLiteral("DB5")));
      }
    });
    if (!refused()) return;
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      const QString db5 = QStringLiteral("ZQ:[PLC_1]DB5");
      ASSERT_TRUE(forms::frmNavigator->NavigatorTreeView.Nodes().find(db5));
      EXPECT_FALSE(forms::frmNavigator->NavigatorTreeView.Nodes().find(QStringLiteral("DB5")));
      openBranch(db5);
      EXPECT_TRUE(newDefinitionBelow(db5));
      EXPECT_EQ(listed(), QStringLiteral("W10=ZQ:[PLC_1]DB5,W10 W12=ZQ:[PLC_1]DB5,W12"));
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  }

  // A server that refuses the same call of the first browse every time (every item ID, or every
  // listing of the branches): the first opening lists what it can, the next Item > Add browses
  // again once, and the one after browses nothing: what the browse again listed stands, and the
  // navigator shows it each time. G1 goes on updating.
  void navigatorRefusingEveryTime() {
    int64_t browsers = 0;
    opc::CallFault counter;
    counter.progId = server();
    counter.member = QStringLiteral("CreateBrowser");
    counter.times = 0;
    counter.action = [&browsers] { ++browsers; };
    faults().add(counter);
    QString first;
    for (int add = 1; add <= 3; ++add) {
      if (add > 1 || !lost())
        headless().expectForm(QStringLiteral("frmNavigator")).act([this, add, &first](ui::Form&) {
          const QString shown = rootListing() + QStringLiteral(" | ") + rootBranches();
          if (add == 1) first = shown;
          EXPECT_EQ(shown, first) << "Item > Add " << add;
          driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
        });
      browsers = 0;
      clickNode(ConnectedServerName + QStringLiteral("G1"));
      if (add == 1) arm();
      driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
      if (add == 1) afterTheCall();
      if (lost()) return;
      EXPECT_EQ(browsers, add <= 2 ? 1 : 0) << "browsers made at Item > Add " << add;
    }
    expectG1Updates();
  }

  // ---- A deeper level whose listing the server refused ----

  // Item > Add on G1, the navigator walked as the user walks it, three times: Area opened and
  // listed, then its Sub. The server refuses the listing of Area's branches or leaves (level 2) or
  // of Sub's (level 3), once or every time. The level is browsed again when the navigator shows
  // next, once: refused once, the second and the third navigator show what a browse that nothing
  // refused shows; refused every time, what the browse again listed stands, and the third browses
  // nothing. G1 goes on updating. A browse that met the lost server ends the walk, and the new
  // connection's navigator shows the whole tree (afterwards).
  void refusedListingAtLevel2() { refusedListing(2); }
  void refusedListingAtLevel3() { refusedListing(3); }
  void refusedListing(int level) {
    const std::shared_ptr<int64_t> browsers = browsersMade();
    QString first;
    inNavigator([&] { first = walk(level); });
    if (lost()) return;
    EXPECT_NE(first, wholeTree()) << "the first navigator shows the refusal";
    QString shown[2];
    for (int add = 2; add <= 3; ++add) {
      *browsers = 0;
      inNavigator([&] { shown[add - 2] = walk(); });
      if (add == 2)
        EXPECT_GT(*browsers, 0) << "the level is browsed again";
      else
        EXPECT_EQ(*browsers, 0) << "browsed again once";
    }
    if (command().times == 0) {
      EXPECT_NE(shown[0], wholeTree()) << "the browse again is refused";
      EXPECT_EQ(shown[1], shown[0]) << "what the browse again listed stands";
    } else {
      EXPECT_EQ(shown[0], wholeTree()) << "the second navigator";
      EXPECT_EQ(shown[1], wholeTree()) << "the third navigator";
    }
    expectG1Updates();
  }
  // Area's listing refused once in the first navigator; the fault meets the call of Area's browse
  // again, as the next Item > Add opens the navigator. Lost there, the navigator does not open;
  // refused again, what the browse again listed stands.
  void refusedListingBrowsedAgain() {
    const std::shared_ptr<int64_t> browsers = browsersMade();
    QString first;
    inNavigator([&] {
      faults().failCall(server(), QString::fromLatin1(command().member), rt::err::RemoteMachineUnavailable);
      first = walk();
    });
    QString shown;
    *browsers = 0;
    if (!lost())
      headless().expectForm(QStringLiteral("frmNavigator")).act([&](ui::Form&) {
        shown = walk();
        driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      });
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    arm();
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    afterTheCall();
    if (lost()) return;
    EXPECT_GT(*browsers, 0) << "the level is browsed again";
    EXPECT_EQ(shown, first);
    *browsers = 0;
    inNavigator([&] { shown = walk(); });
    EXPECT_EQ(shown, first);
    EXPECT_EQ(*browsers, 0) << "browsed again once";
    expectG1Updates();
  }
  // After the recovery from a lost server: the new connection's navigator shows the whole tree.
  void theWholeTreeOfTheNewConnection() {
    if (!lost()) return;
    QString shown;
    inNavigator([&] { shown = walk(); });
    EXPECT_EQ(shown, wholeTree());
  }

  // The walk: Area opened and listed, then its Sub, where the tree shows them; at `faultAt` (2 for
  // Area, 3 for Sub) the fault is armed right before the level is opened, and a lost server ends
  // the walk. What the navigator shows: the leaves listed for each level, then the tree.
  QString walk(int faultAt = 0) {
    QStringList shown;
    const QString levels[] = {QStringLiteral("Area"), QStringLiteral("Area.Sub")};
    for (int level = 2; level <= 3; ++level) {
      const QString& key = levels[level - 2];
      if (!forms::frmNavigator->NavigatorTreeView.Nodes().find(key)) {
        shown << key + QStringLiteral(": not shown");
        continue;
      }
      if (level == faultAt) arm();
      openBranch(key);
      if (level == faultAt) {
        afterTheCall();
        if (lost()) return {};
      }
      shown << key + QStringLiteral(": ") + listed();
    }
    shown << treeShown(forms::frmNavigator->NavigatorTreeView.Nodes().find(navigator::RootKey));
    return shown.join(QStringLiteral(" | "));
  }
  // A node and what is below it: its key (a placeholder as "..."), its image, selected image and
  // expanded image, "+" when it is open, and its children in brackets.
  static QString treeShown(const ui::NodeRef& node) {
    if (!node) return QStringLiteral("(none)");
    if (node->Tag() == navigator::TagDummy) return QStringLiteral("...");
    QString shown = QStringLiteral("%1 %2/%3/%4%5")
                        .arg(node->Key())
                        .arg(node->Image())
                        .arg(node->SelectedImage())
                        .arg(node->ExpandedImage())
                        .arg(node->Expanded() ? QStringLiteral("+") : QString());
    QStringList children;
    for (ui::NodeRef child = node->Child(); child; child = child->Next()) children << treeShown(child);
    if (!children.isEmpty()) shown += QStringLiteral(" [") + children.join(QStringLiteral(", ")) + u']';
    return shown;
  }
  // What the walk shows on the server of three levels when nothing is refused.
  static QString wholeTree() {
    return QStringLiteral(
        "Area: Flow=Area.Flow Temp=Area.Temp | Area.Sub: Deep=Area.Sub.Deep | Connections 15/15/0+ [Area 2/2/1+ "
        "[Area.Sub 2/1/1+ [Area.Sub.Low 23/23/0 [...]], Area.Side 23/23/0 [...]]]");
  }
  // Counts the browsers the navigator makes from now on.
  std::shared_ptr<int64_t> browsersMade() {
    auto browsers = std::make_shared<int64_t>(0);
    opc::CallFault counter;
    counter.progId = server();
    counter.member = QStringLiteral("CreateBrowser");
    counter.times = 0;
    counter.action = [browsers] { ++*browsers; };
    faults().add(counter);
    return browsers;
  }

  // Group > Remove group on G1: the group is deactivated before the question. A refused
  // deactivation says so, the question follows, and No keeps the group.
  void removeGroup() {
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    if (refused()) {
      headless()
          .expectMsgBox(rt::standardDescription(462) + QStringLiteral("\r\n") + message(1110))
          .title(message(1111));
      headless().expectMsgBox(message(1193) + QStringLiteral(" G1?")).title(message(1194)).answer(ui::vbNo);
    }
    arm();
    driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));
    afterTheCall();
  }

  // File > Load items into G1, which is suspended first. A refused suspension says so, and the file
  // is asked for all the same (the user cancels).
  void loadItems() {
    clickNode(ConnectedServerName + QStringLiteral("G1"));
    if (refused()) {
      headless()
          .expectMsgBox(rt::standardDescription(462) + QStringLiteral("\r\n") + message(1110))
          .title(message(1111));
      headless().expectFileDialog().cancel();
    }
    arm();
    driver.menu(QStringLiteral("Form1.mnuFileLoadItems"));
    afterTheCall();
  }

  // File > Load items, appended to G1 from a list of the server's Spare: G1 is unsubscribed while
  // its items change. A refused add goes to the error window, and G1 goes on updating.
  void loadItemsAppended() {
    headless().expectFileDialog().file(itemListOf(server()));
    if (refused()) headless().expectKitError().number(462).answer(rt::kit::AnswerLeave);
    arm();
    driver.menu(QStringLiteral("Form1.mnuFileLoadItemsAppend"));
    afterTheCall();
    if (refused()) expectG1Updates();
  }
  // The file dialog gives the list of another server's Spare, and the user takes it for this server.
  QString expectAnotherServersListChosen() {
    const QString list = itemListOf(QStringLiteral("Loss.Elsewhere.1"));
    headless().expectFileDialog().file(list);
    headless()
        .expectMsgBox(text(1304) + u' ' + list + u' ' + text(1305) + QStringLiteral("\r\n") + text(1306))
        .title(text(1307))
        .answer(ui::vbYes);
    return list;
  }
  // File > Load items, appended to G1 from a list of another server's Spare, taken as the user is
  // asked: G1 is unsubscribed, then Item > Add opens the navigator with Spare in its add list, and
  // its first browse meets the fault. A refused listing is passed over and the navigator opens (the
  // user cancels); answered with the lost server's code by a server that stays, nothing opens and
  // nothing is said. Either way G1 goes on updating.
  void loadItemsOfAnotherServer() {
    expectAnotherServersListChosen();
    if (refused() && !refusedWithTheLossCode())
      headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
        EXPECT_EQ(forms::frmNavigator->addList.ListCount(), 1);
        driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      });
    arm();
    driver.menu(QStringLiteral("Form1.mnuFileLoadItemsAppend"));
    afterTheCall();
    if (refused()) expectG1Updates();
  }
  // The same, where the first browse ends the load before its navigator opens (the lost server's
  // code from a server that stays, or the lost server): nothing was loaded, so the add list holds
  // what it held before and the status bar does not say that the list was loaded; the next Item >
  // Add, on G2, opens with nothing in its add list.
  void loadItemsOfAnotherServerEndedEarly() {
    loadItemsOfAnotherServer();
    if (refused() && !refusedWithTheLossCode()) return;
    EXPECT_EQ(addListEntries(), QStringList());
    EXPECT_FALSE(panel(1).startsWith(text(1410))) << panel(1).toStdString();
    if (lost()) return;
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      EXPECT_EQ(addListEntries(), QStringList());
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    clickNode(ConnectedServerName + QStringLiteral("G2"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  }
  // The same list loaded again into G1: the navigator opens with each of its items once, and the
  // status bar says that the list was loaded (the user cancels).
  void theSameLoadAgain() {
    const QString list = expectAnotherServersListChosen();
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      EXPECT_EQ(addListEntries(), QStringList{QStringLiteral("Spare")});
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    const ui::NodeRef selected = form().DadOdeTreeView.SelectedItem();
    if (!selected || selected->Key() != ConnectedServerName + QStringLiteral("G1"))
      clickNode(ConnectedServerName + QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuFileLoadItemsAppend"));
    EXPECT_EQ(headless().report(), QString());
    EXPECT_EQ(panel(1), text(1410) + u' ' + list + u' ' + text(1411));
  }
  static QStringList addListEntries() {
    QStringList entries;
    if (!forms::frmNavigator.isLoaded()) return entries;
    for (int i = 0; i < forms::frmNavigator->addList.ListCount(); ++i) entries << forms::frmNavigator->addList.List(i);
    return entries;
  }
  // File > Load items, appended to G1 from a list of the server's Spare: G1 is unsubscribed while
  // its items change; the server refuses the add, and while the error window tells of it the server
  // announces that it shuts down. The command does not subscribe G1 again at the server the
  // recovery now knows lost (which still answers until its grace time has passed, and would send
  // its updates to a connection being let go); the recovery brings the work back.
  void loadItemsAppendedAsTheServerShutsDown() {
    headless().expectFileDialog().file(itemListOf(server()));
    auto counting = std::make_shared<bool>(false);
    auto subscriptions = std::make_shared<int>(0);
    headless()
        .expectKitError()
        .number(462)
        .whileOpen([this, counting] {
          faults().shutdown(server(), QStringLiteral("Bye"), DownMs);
          loop->advance(0);
          EXPECT_TRUE(lossNoticed());
          *counting = true;
        })
        .answer(rt::kit::AnswerLeave);
    opc::CallFault seen;
    seen.progId = server();
    seen.member = QStringLiteral("IsSubscribed");
    seen.times = 0;
    seen.action = [counting, subscriptions] {
      if (*counting) ++*subscriptions;
    };
    faults().add(seen);
    arm();
    driver.menu(QStringLiteral("Form1.mnuFileLoadItemsAppend"));
    *counting = false;
    afterTheCall();
    EXPECT_EQ(*subscriptions, 0) << "G1 subscribed again at the server known lost";
    EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->IsSubscribed());
  }
  // An item list of `listServer`, holding Spare.
  QString itemListOf(const QString& listServer) {
    const QString list = QFileInfo(projectPath()).dir().filePath(QStringLiteral("items.opi"));
    QFile file(list);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Server]\r\nName=" + listServer.toUtf8() + "\r\n[Items]\r\nItemCount=1\r\n" +
               "Item1=Spare\tTrue\t0\t3\t3\t250\r\n");
    file.close();
    return list;
  }

  // Change user (F3): a user name and a password for the server. A refused change says why.
  void changeUser() {
    headless().expectForm(QStringLiteral("frmLogin")).act([this](ui::Form&) {
      driver.type(QStringLiteral("frmLogin.txtUserName"), QStringLiteral("operator"));
      driver.type(QStringLiteral("frmLogin.txtPassword"), QStringLiteral("secret"));
      arm();
      driver.click(QStringLiteral("frmLogin.cmdOK"));
    });
    if (refused())
      headless()
          .expectMsgBox(QStringLiteral("Couldn't change user: ") + rt::standardDescription(462))
          .title(ui::App().Title);
    driver.shortcut(QStringLiteral("Form1"), QStringLiteral("F3"));
    afterTheCall();
  }

  // Server > Properties of the connected server. A server that refuses the list of its public
  // groups has none to show, and the window says so.
  void serverProperties() {
    headless().expectForm(QStringLiteral("ServerProperties")).act([this](ui::Form& f) {
      afterTheCall();
      const QString publicGroups = driver.prop(QStringLiteral("ServerProperties.PublicGroups.Text"));
      if (refused())
        EXPECT_EQ(publicGroups, text(1320));
      else
        EXPECT_NE(publicGroups, text(1320));
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("ServerProperties.cmdOK"));
    });
    clickNode(ConnectedServerName);
    arm();
    driver.menu(QStringLiteral("Form1.mnuServerProperties"));
  }

  // Item > Properties of row 1: the item's EU range is asked of the server. A refusal leaves the
  // item without one, and the window says so.
  void itemProperties() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("ItemProperties")).act([this](ui::Form& f) {
      afterTheCall();
      const QString euType = driver.prop(QStringLiteral("ItemProperties.EUType.Caption"));
      if (refused())
        EXPECT_EQ(euType, text(1350));
      else
        EXPECT_NE(euType, text(1350));
      letTheRecoveryCloseIt();
      if (f.Visible()) driver.click(QStringLiteral("ItemProperties.Cancel"));
    });
    arm();
    driver.menu(QStringLiteral("Form1.mnuItemProperties"));
  }

  // A click on G2's node leaves G1.
  void nodeClick() {
    if (refused()) headless().expectKitError().number(462).answer(rt::kit::AnswerLeave);
    arm();
    clickNode(ConnectedServerName + QStringLiteral("G2"));
    afterTheCall();
  }

  // A double-click on G1's node: the command to add items suspends the group first. A refusal
  // there disconnects the server, without a message.
  void nodeDoubleClick() {
    arm();
    dblClickNode(ConnectedServerName + QStringLiteral("G1"));
    afterTheCall();
    if (refused()) {
      EXPECT_FALSE(form().ReturnMyOPCServer());
    }
  }

  // Group > Deactivate on G1, Group > Activate on G2.
  void groupDeactivate() { groupCommand(QStringLiteral("G1"), QStringLiteral("Form1.mnuGroupDeactivate")); }
  void groupActivate() { groupCommand(QStringLiteral("G2"), QStringLiteral("Form1.mnuGroupActivate")); }
  void groupCommand(const QString& group, const QString& menu) {
    clickNode(ConnectedServerName + group);
    if (refused())
      headless()
          .expectMsgBox(rt::standardDescription(462) + QStringLiteral("\r\n") + message(1110))
          .title(message(1111));
    arm();
    driver.menu(menu);
    afterTheCall();
  }

  // The generator writes row 1 every 100 ms; the fault meets its first step, so that the status
  // bar does not yet say that values were generated.
  void generatorStep() {
    form().DadOdeGrid.userCellClick(1, grid::GridColValue);
    headless().expectForm(QStringLiteral("GenerateValue")).act([this](ui::Form& f) {
      driver.select(QStringLiteral("GenerateValue.generationType"), text(1321));
      driver.setProp(QStringLiteral("GenerateValue.fromText.Text"), QStringLiteral("0"));
      driver.setProp(QStringLiteral("GenerateValue.toText.Text"), QStringLiteral("9"));
      driver.setProp(QStringLiteral("GenerateValue.cycleText.Text"), QStringLiteral("1"));
      arm();
      driver.click(QStringLiteral("GenerateValue.startBtn"));
      loop->advance(100);
      afterTheCall();
      // A refused step says so in the dialog and in the status bar; the next one writes again. A
      // step that met the lost server says nothing.
      const QString said = driver.prop(QStringLiteral("GenerateValue.StatusText.Caption"));
      if (refused()) {
        EXPECT_TRUE(said.contains(QStringLiteral("1CE"))) << said.toStdString();
        EXPECT_EQ(panel(1), text(1385));
      } else {
        EXPECT_FALSE(said.contains(text(1298))) << said.toStdString();
        EXPECT_NE(panel(1), text(1385));
      }
      letTheRecoveryCloseIt();
      if (f.Visible()) {
        driver.click(QStringLiteral("GenerateValue.stopBtn"));
        driver.click(QStringLiteral("GenerateValue.Cancel"));
      }
    });
    driver.menu(QStringLiteral("Form1.mnuItemGenerateValue"));
  }

  // ---- The vendor servers' command items ----
  // A command item is added to G1, read (DA 1.0) or written (DA 2.0), and removed again. A refused
  // call is told as the command tells it, with the call's own reason where the command gives one; a
  // refused removal is told and leaves the command item in G1. A lost server's command item goes
  // with the command.

  bool refusedCall(const char* member) const { return refused() && qstrcmp(command().member, member) == 0; }
  // What the command item's own procedure says of the refused call (a read refused as a whole has
  // no item's result to tell).
  void expectRefusalOfTheCommandItem() {
    if (refusedCall("AddItems")) headless().expectMsgBox(message(1812)).title(message(1813));
    if (refusedCall("SyncWrite")) headless().expectMsgBox(rt::standardDescription(462)).title(message(1296));
    if (refusedCall("Remove")) {
      headless().expectKitError().number(462).answer(rt::kit::AnswerLeave);
      headless().expectMsgBox(message(1175)).title(message(1176));
    }
  }
  // Whether the command failed before its item was removed (then it tells of its failure).
  bool commandFailed() const { return refused() && !refusedCall("Remove") && !refusedCall("GetItemID"); }
  void afterTheCommand() {
    afterTheCall();
    EXPECT_EQ(commandItemsIn(QStringLiteral("G1")).size(), refusedCall("Remove") ? 1 : 0)
        << commandItemsIn(QStringLiteral("G1")).join(QLatin1Char(' ')).toStdString();
  }

  void onRow(const char* action, const QString& key) {
    driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QString::fromLatin1(action), key);
  }
  // The new-definition node of a branch, or nothing.
  static ui::NodeRef newDefinitionBelow(const QString& key) {
    const ui::NodeRef branch = forms::frmNavigator->NavigatorTreeView.Nodes().find(key);
    for (ui::NodeRef child = branch ? branch->Child() : nullptr; child; child = child->Next())
      if (child->Text() == NewDefinitionNodeText) return child;
    return nullptr;
  }

  // The alias dialog on the data block's W10: "Count" for it (ZQ:[PLC_1]&aliascreate(Count)).
  void aliasCreate() {
    inNavigator([this] {
      openBranch(QStringLiteral("PLC_1"));
      openBranch(QStringLiteral("ZQ:[PLC_1]DB5"));
      const QString row = QStringLiteral("xZQ:[PLC_1]DB5,W10");
      onRow("click", row);
      headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
      headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
        driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Count"));
        expectRefusalOfTheCommandItem();
        arm();
        driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
        afterTheCommand();
      });
      onRow("rclick", row);
    });
  }

  // The alias menu's delete on Motor_Speed, answered Yes (ZQ:[PLC_1]&aliasdestroy(Motor_Speed)).
  void aliasDestroy() {
    inNavigator([this] {
      openBranch(QStringLiteral("PLC_1"));
      openBranch(QStringLiteral("ZQ:[PLC_1]Aliases"));
      const QString row = QStringLiteral("xZQ:[PLC_1]Motor_Speed");
      onRow("click", row);
      headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesDelete"));
      headless().expectMsgBox(message(1271)).title(message(1272)).answer(ui::vbYes);
      expectRefusalOfTheCommandItem();
      arm();
      onRow("rclick", row);
      afterTheCommand();
    });
  }

  // The marker branch opened on the DA 1.0 server: its scope ([ZQ:PLC_2]&get_scope(M)) gives it the
  // new-definition node.
  void scope() {
    inNavigator([this] {
      openBranch(QStringLiteral("[ZQ:PLC_2]"));
      expectRefusalOfTheCommandItem();
      arm();
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"),
                  QStringLiteral("[ZQ:PLC_2].M"));
      afterTheCommand();
      if (refused()) {
        EXPECT_EQ(newDefinitionBelow(QStringLiteral("[ZQ:PLC_2].M")) != nullptr, !commandFailed());
      }
    });
  }

  // Shift+Ctrl+Alt+D on the data block DB2's leaf ([ZQ:PLC_2]&del_object(2)).
  void deleteObject() {
    inNavigator([this] {
      openBranch(QStringLiteral("[ZQ:PLC_2]"));
      openBranch(QStringLiteral("[ZQ:PLC_2].DB"));
      openBranch(QStringLiteral("[ZQ:PLC_2].DB.DB2"));
      onRow("click", QStringLiteral("x[ZQ:PLC_2]DB2,W0"));
      expectRefusalOfTheCommandItem();
      if (commandFailed()) headless().expectMsgBox(message(1280));
      arm();
      driver.key(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("Ctrl+Shift+Alt+D"));
      afterTheCommand();
    });
  }

  // The older definition dialog on the marker branch: B012, no count ([ZQ:PLC_2]&set_object(MB012,1;no)),
  // then the new leaf's item ID.
  void newDefinition() {
    inNavigator([this] {
      openBranch(QStringLiteral("[ZQ:PLC_2]"));
      openBranch(QStringLiteral("[ZQ:PLC_2].M"));
      const ui::NodeRef node = newDefinitionBelow(QStringLiteral("[ZQ:PLC_2].M"));
      ASSERT_TRUE(node);
      headless().expectForm(QStringLiteral("NewDefinitionForm")).act([this](ui::Form&) {
        driver.item(QStringLiteral("NewDefinitionForm.Datatype(0)"), QStringLiteral("select"), QStringLiteral("B"));
        driver.type(QStringLiteral("NewDefinitionForm.RangeSelect(0)"), QStringLiteral("12"));
        driver.key(QStringLiteral("NewDefinitionForm.RangeSelect(2)"), QStringLiteral("Tab"));
        expectRefusalOfTheCommandItem();
        if (commandFailed()) headless().expectMsgBox(message(1237));
        if (refusedCall("GetItemID")) headless().expectMsgBox(message(1238));
        arm();
        driver.click(QStringLiteral("NewDefinitionForm.cmdOK"));
        afterTheCommand();
        // A lost server gave no item ID to list.
        if (lost()) {
          for (const ui::ListItemRef& row : forms::frmNavigator->NavigatorListView.items())
            EXPECT_FALSE(row->SubItems(1).isEmpty()) << row->Key().toStdString();
        }
      });
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), node->Key());
    });
  }

  // The item-definition dialog of the DA 2.0 server on the timers: T5 (ZQ:[PLC_1]&aliascreate(T5)).
  void new20Definition() {
    inNavigator([this] {
      openBranch(QStringLiteral("PLC_1"));
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"),
                  QStringLiteral("ZQ:[PLC_1]Timers"));
      const ui::NodeRef node = newDefinitionBelow(QStringLiteral("ZQ:[PLC_1]Timers"));
      ASSERT_TRUE(node);
      headless().expectForm(QStringLiteral("New20DefinitionForm")).act([this](ui::Form& f) {
        driver.type(QStringLiteral("New20DefinitionForm.RangeSelectByte(6)"), QStringLiteral("5"));
        expectRefusalOfTheCommandItem();
        arm();
        driver.click(QStringLiteral("New20DefinitionForm.cmdOK"));
        afterTheCommand();
        if (f.Visible()) driver.click(QStringLiteral("New20DefinitionForm.Cancel"));
      });
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), node->Key());
    });
  }
};

TEST_P(LossMetTest, ALostServerIsToldAsALossWhereItIsMetAndARefusalAsARefusal) {
  if (!command().atStart) prepare();
  (this->*command().run)();
  EXPECT_EQ(headless().report(), QString());
  const bool reasonShown = advanceSeeingTheReasonBox(60000);
  if (lost()) {
    EXPECT_TRUE(reasonShown) << "the recovery's window tells of the loss";
    expectTheWorkBack(0);
    expectG1Updates();
    if (command().atStart) {
      EXPECT_EQ(form().openProject().path(), projectPath());
    }
    expectTheWorkSavedWhole();
  } else {
    // The server was never lost: no recovery came.
    EXPECT_FALSE(reasonShown);
    EXPECT_EQ(headless().report(), QString());
    EXPECT_FALSE(forms::MyMessageBox.isLoaded());
    EXPECT_TRUE(tempFiles().isEmpty());
  }
  if (command().afterwards) (this->*command().afterwards)();
}

// clang-format off
const Command commands[] = {
    {"NewGroup", "LocaleID", 1, &LossMetTest::newGroup},
    {"LoadAtTheLocale", "LocaleID", 2, &LossMetTest::load, true},
    {"LoadAtTheSecondGroup", "Add", 2, &LossMetTest::load, true},
    {"LoadAtTheItems", "AddItems", 1, &LossMetTest::load, true},
    {"ItemRemove", "Remove", 1, &LossMetTest::itemRemove},
    {"ItemAdd", "AddItems", 1, &LossMetTest::itemAdd},
    {"Write", "SyncWrite", 1, &LossMetTest::write},
    {"AsyncWriteRefreshedAtOnce", "AsyncRefresh", 1, &LossMetTest::asyncWriteRefreshedAtOnce},
    {"AsyncWriteRefreshedAfter", "AsyncRefresh", 1, &LossMetTest::asyncWriteRefreshedAfter},
    {"Refresh", "AsyncRead", 1, &LossMetTest::refresh},
    {"ReadAfterItemAdd", "AsyncRead", 1, &LossMetTest::readAfterItemAdd},
    {"NavigatorFirstOpeningAtTheBrowser", "CreateBrowser", 1, &LossMetTest::navigatorFirstOpening},
    {"NavigatorFirstOpeningAtTheOrganization", "Organization", 1, &LossMetTest::navigatorFirstOpening},
    {"NavigatorFirstOpeningAtTheLeaves", "ShowLeafs", 1, &LossMetTest::navigatorFirstOpening},
    {"NavigatorFirstOpeningAtTheItemID", "GetItemID", 1, &LossMetTest::navigatorFirstOpening},
    {"ItemAddAfterTheFirstOpeningAtTheItemID", "GetItemID", 1, &LossMetTest::itemAddAfterTheFirstOpening},
    // The root's four leaves come first: the fifth item ID is the first-level branch Area's.
    {"NavigatorFirstOpeningAtTheBranchItemID", "GetItemID", 5, &LossMetTest::navigatorFirstOpening},
    // The first listing of the branches, with the user's filters, tells whether the server lists
    // branches at all; the second lists the root's branches.
    {"NavigatorFirstOpeningAtTheFilteredBranches", "ShowBranches", 1, &LossMetTest::navigatorFirstOpening},
    {"NavigatorFirstOpeningAtTheBranches", "ShowBranches", 2, &LossMetTest::navigatorFirstOpening},
    {"NavigatorFirstOpeningAtTheBranchesOfTheVendorDa2", "ShowBranches", 2, &LossMetTest::navigatorFirstOpening, false, &Vendor},
    {"NavigatorFirstOpeningAtTheBranchesOfTheVendorDa1", "ShowBranches", 2, &LossMetTest::navigatorFirstOpening, false, &VendorDa1},
    {"NavigatorFlatBrowseAtTheLeaves", "ShowLeafs", 1, &LossMetTest::navigatorFlatBrowse},
    {"NavigatorOptions", "IsSubscribed", 1, &LossMetTest::navigatorOptions},
    {"BrowseAtTheBranches", "ShowBranches", 1, &LossMetTest::browse},
    {"BrowseAtTheLeaves", "ShowLeafs", 1, &LossMetTest::browse},
    {"BrowseAtTheItemID", "GetItemID", 1, &LossMetTest::browse},
    {"BrowseAtTheReturnToRoot", "MoveToRoot", 1, &LossMetTest::browse},
    {"DeeperLeafAtTheItemID", "GetItemID", 1, &LossMetTest::deeperLeafAfterItsItemIDRefused},
    // PLC_1's first branch is DB5.
    {"DeeperBranchAtTheItemID", "GetItemID", 1, &LossMetTest::deeperBranchAfterItsItemIDRefused, false, &Vendor},
    {"NavigatorRefusingEveryItemID", "GetItemID", 1, &LossMetTest::navigatorRefusingEveryTime, false, &Plain, 0},
    {"NavigatorRefusingEveryListingOfTheBranches", "ShowBranches", 1, &LossMetTest::navigatorRefusingEveryTime, false, &Plain, 0},
    // A deeper level whose listing is refused, once or every time: Area's (level 2) or its Sub's
    // (level 3), on DA 2.0 and DA 1.0.
    {"AreaBranches", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel2, false, &Levels, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"AreaBranches", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel2, false, &Levels, 0},
    {"AreaLeaves", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel2, false, &Levels, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"AreaLeaves", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel2, false, &Levels, 0},
    {"SubBranches", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel3, false, &Levels, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"SubBranches", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel3, false, &Levels, 0},
    {"SubLeaves", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel3, false, &Levels, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"SubLeaves", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel3, false, &Levels, 0},
    {"AreaBranchesDa1", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel2, false, &LevelsDa1, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"AreaBranchesDa1", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel2, false, &LevelsDa1, 0},
    {"AreaLeavesDa1", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel2, false, &LevelsDa1, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"AreaLeavesDa1", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel2, false, &LevelsDa1, 0},
    {"SubBranchesDa1", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel3, false, &LevelsDa1, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"SubBranchesDa1", "ShowBranches", 1, &LossMetTest::refusedListingAtLevel3, false, &LevelsDa1, 0},
    {"SubLeavesDa1", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel3, false, &LevelsDa1, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"SubLeavesDa1", "ShowLeafs", 1, &LossMetTest::refusedListingAtLevel3, false, &LevelsDa1, 0},
    // Area's branches refused once; the fault meets the call of their browse again.
    {"AreaBranchesBrowsedAgain", "ShowBranches", 1, &LossMetTest::refusedListingBrowsedAgain, false, &Levels, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"AreaBranchesBrowsedAgainDa1", "ShowBranches", 1, &LossMetTest::refusedListingBrowsedAgain, false, &LevelsDa1, 1, &LossMetTest::theWholeTreeOfTheNewConnection},
    {"RemoveGroup", "IsActive", 1, &LossMetTest::removeGroup},
    {"LoadItems", "IsActive", 1, &LossMetTest::loadItems},
    {"LoadItemsAtTheItems", "AddItems", 1, &LossMetTest::loadItemsAppended},
    {"LoadItemsAtTheItemsAsTheServerShutsDown", "AddItems", 1, &LossMetTest::loadItemsAppendedAsTheServerShutsDown},
    {"LoadItemsOfAnotherServerAtTheFirstBrowse", "ShowLeafs", 1, &LossMetTest::loadItemsOfAnotherServer},
    {"LoadItemsOfAnotherServerEndedAtTheFirstBrowse", "ShowLeafs", 1, &LossMetTest::loadItemsOfAnotherServerEndedEarly, false, &Plain, 1, &LossMetTest::theSameLoadAgain},
    {"ChangeUser", "ChangeUser", 1, &LossMetTest::changeUser},
    {"ServerProperties", "PublicGroupNames", 1, &LossMetTest::serverProperties},
    {"ItemProperties", "GetItemProperties", 1, &LossMetTest::itemProperties},
    {"NodeClick", "IsSubscribed", 1, &LossMetTest::nodeClick},
    {"NodeDoubleClick", "IsSubscribed", 1, &LossMetTest::nodeDoubleClick},
    {"GroupDeactivate", "IsActive", 1, &LossMetTest::groupDeactivate},
    {"GroupActivate", "IsActive", 1, &LossMetTest::groupActivate},
    {"GeneratorStep", "SyncWrite", 1, &LossMetTest::generatorStep},
    {"AliasCreateAtTheAdd", "AddItems", 1, &LossMetTest::aliasCreate, false, &Vendor},
    {"AliasCreateAtTheWrite", "SyncWrite", 1, &LossMetTest::aliasCreate, false, &Vendor},
    {"AliasCreateAtTheRemoval", "Remove", 1, &LossMetTest::aliasCreate, false, &Vendor},
    {"AliasDestroyAtTheAdd", "AddItems", 1, &LossMetTest::aliasDestroy, false, &Vendor},
    {"AliasDestroyAtTheWrite", "SyncWrite", 1, &LossMetTest::aliasDestroy, false, &Vendor},
    {"AliasDestroyAtTheRemoval", "Remove", 1, &LossMetTest::aliasDestroy, false, &Vendor},
    {"New20DefinitionAtTheAdd", "AddItems", 1, &LossMetTest::new20Definition, false, &Vendor},
    {"New20DefinitionAtTheWrite", "SyncWrite", 1, &LossMetTest::new20Definition, false, &Vendor},
    {"New20DefinitionAtTheRemoval", "Remove", 1, &LossMetTest::new20Definition, false, &Vendor},
    {"NewDefinitionAtTheAdd", "AddItems", 1, &LossMetTest::newDefinition, false, &VendorDa1},
    {"NewDefinitionAtTheRead", "SyncRead", 1, &LossMetTest::newDefinition, false, &VendorDa1},
    {"NewDefinitionAtTheRemoval", "Remove", 1, &LossMetTest::newDefinition, false, &VendorDa1},
    {"NewDefinitionAtTheNewLeaf", "GetItemID", 1, &LossMetTest::newDefinition, false, &VendorDa1},
    {"DeleteObjectAtTheAdd", "AddItems", 1, &LossMetTest::deleteObject, false, &VendorDa1},
    {"DeleteObjectAtTheRead", "SyncRead", 1, &LossMetTest::deleteObject, false, &VendorDa1},
    {"DeleteObjectAtTheRemoval", "Remove", 1, &LossMetTest::deleteObject, false, &VendorDa1},
    {"ScopeAtTheAdd", "AddItems", 1, &LossMetTest::scope, false, &VendorDa1},
    {"ScopeAtTheRead", "SyncRead", 1, &LossMetTest::scope, false, &VendorDa1},
    {"ScopeAtTheRemoval", "Remove", 1, &LossMetTest::scope, false, &VendorDa1},
};
// clang-format on

// Whether the command's call is one of the navigator's first opening.
bool atTheFirstOpening(const Command& c) {
  return c.run == &LossMetTest::navigatorFirstOpening || c.run == &LossMetTest::itemAddAfterTheFirstOpening ||
         c.run == &LossMetTest::loadItemsOfAnotherServer || c.run == &LossMetTest::loadItemsOfAnotherServerEndedEarly;
}

// Whether the table holds the same command refused once: refused every time, it meets the lost
// server as that one does.
bool refusedOnceToo(const Command& c) {
  if (c.times != 0) return false;
  for (const Command& once : commands)
    if (once.times == 1 && once.run == c.run && once.server == c.server && once.nth == c.nth &&
        qstrcmp(once.member, c.member) == 0)
      return true;
  return false;
}

// Each command lost before and during its call, with either code, and refused (once, or every time
// where it says so); the first opening's calls also refused with the lost server's own code. A
// command refused every time is lost only where the table does not hold it refused once.
std::vector<MetCase> metCases() {
  std::vector<MetCase> cases;
  for (const Command& c : commands) {
    if (c.run == &LossMetTest::loadItemsAppendedAsTheServerShutsDown) {
      cases.push_back({c, Fault::RefusedThenShutDown, rt::err::RemoteMachineUnavailable});
      continue;
    }
    if (refusedOnceToo(c)) {
      cases.push_back({c, Fault::Refused, rt::err::RemoteMachineUnavailable});
      continue;
    }
    for (Fault f : {Fault::LostBefore, Fault::LostDuring})
      for (int32_t code : {rt::err::RemoteMachineUnavailable, rt::err::RPC_E_DISCONNECTED})
        cases.push_back({c, f, code});
    cases.push_back({c, Fault::Refused, rt::err::RemoteMachineUnavailable});
    if (atTheFirstOpening(c)) cases.push_back({c, Fault::Refused, rt::err::RPC_E_DISCONNECTED});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, LossMetTest, ::testing::ValuesIn(metCases()),
                         [](const ::testing::TestParamInfo<MetCase>& info) {
                           const MetCase& c = info.param;
                           std::string name = c.command.name;
                           switch (c.fault) {
                             case Fault::LostBefore:
                               name += "LostBefore";
                               break;
                             case Fault::LostDuring:
                               name += "LostDuring";
                               break;
                             case Fault::Refused:
                               name += c.command.times == 0 ? "RefusedEveryTime" : "RefusedOnce";
                               if (c.code == rt::err::RemoteMachineUnavailable) return name;
                               break;
                             case Fault::RefusedThenShutDown:
                               return name + "RefusedThenShutDown";
                           }
                           return name + (c.code == rt::err::RemoteMachineUnavailable ? "With462" : "With80010108");
                         });

}  // namespace
}  // namespace losstest
