// The add-items command: the user opens the navigator on a group (double-click on the group's
// node, toolbar, Group and Item menus), picks leaves of the address space and commits them; the
// grid then shows the accepted items, the group gets back its remembered state and the new items
// are read and follow the server's changes. The first adding after connecting has the navigator
// browse the server; a server that is gone ends the command in a disconnect without a message.
#include "tests/grid/GridFixture.h"

#include "core/MessageList.h"
#include "navigator/frmNavigator.h"

#include <algorithm>

namespace gridtest {
namespace {

using namespace grid;

// The grid tests' server and a Korvane server (its group is never read).
QByteArray itemWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Ramp", "type": "I4", "kind": "ramp", "low": 0, "high": 1000, "periodMs": 100000, "stepMs": 100},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
       {"name": "Triple", "type": "I2[]", "length": 3, "kind": "constant", "value": [1, 2, 3]}
     ]}},
    {"progId": "Korvane.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [{"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}]}}
  ]}
})");
}

class ItemCommandsTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start(itemWorld());
  }

  QString groupKey(const QString& name) { return ConnectedServerName + name; }

  // The navigator that the add-items command opens: the user lists the root's leaves, picks the
  // named ones with the arrow button and presses OK. IDs that the address space does not list
  // stand for entries typed into the add list. When the server refuses some, the refused rows of
  // the error list are collected, and the navigator, which keeps the refused IDs, is cancelled.
  void expectNavigator(const QString& picked, QStringList* refusedRows = nullptr, QString* keptIds = nullptr) {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this, picked, refusedRows, keptIds](ui::Form&) {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"),
                  QStringLiteral("Connections"));
      bool first = true;
      QStringList typed;
      for (const QString& id : picked.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
        if (!navigator().NavigatorListView.ListItems().find(QStringLiteral("x") + id)) {
          typed << id;
          continue;
        }
        driver.item(QStringLiteral("frmNavigator.NavigatorListView"),
                    first ? QStringLiteral("click") : QStringLiteral("ctrlclick"), QStringLiteral("x") + id);
        first = false;
      }
      if (!first) driver.click(QStringLiteral("frmNavigator.cmdRight"));
      for (const QString& id : typed) navigator().addList.AddItem(id);
      if (refusedRows) {
        headless().expectForm(QStringLiteral("MessageList")).act([this, refusedRows](ui::Form& f) {
          auto& list = dynamic_cast<MessageList&>(f);
          for (int i = 1; i <= list.MsgListView.ListItems().Count(); ++i) {
            ui::ListItemRef row = list.MsgListView.ListItems().Item(i);
            *refusedRows << row->Text() + QLatin1Char('|') + row->SubItems(1) + QLatin1Char('|') + row->SubItems(2);
          }
          driver.click(QStringLiteral("MessageList.Command1"));
        });
      }
      driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
      if (refusedRows) {
        if (keptIds) {
          QStringList kept;
          for (int i = 0; i < navigator().addList.ListCount(); ++i) kept << navigator().addList.List(i);
          *keptIds = kept.join(QLatin1Char('\r'));
        }
        driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      }
    });
  }
  void expectNavigatorCancelled() {
    headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
  }

  // The double-click on a group's node, and the values that then arrive.
  void addByDoubleClick(const QString& groupName) {
    dblClickNode(groupKey(groupName));
    loop->drain();
  }

  frmNavigator& navigator() { return *forms::frmNavigator; }
  int navigatorNodes() { return navigator().NavigatorTreeView.Nodes().Count(); }

  // How often a procedure was entered since the trace was started.
  static int entries(const char* procedure) {
    const std::vector<rt::kit::TraceRecord> trace = rt::kit::trace();
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [procedure](const rt::kit::TraceRecord& r) {
      return r.kind == rt::kit::TraceRecord::Entry && r.procedure == QLatin1String(procedure);
    }));
  }
  static void startTrace() {
    rt::kit::setTraceEnabled(true);
    rt::kit::clearTrace();
  }
};

// The road from a double-click on the group's node to live values.
TEST_F(ItemCommandsTest, PickedItemsBecomeRowsThatReadAndFollowTheServer) {
  connectWithGroup(QStringLiteral("G1"));
  ASSERT_EQ(navigatorNodes(), 0);
  QStringList refused;
  QString kept;
  expectNavigator(QStringLiteral("Ramp\rFixed\rNo.Such"), &refused, &kept);
  addByDoubleClick(QStringLiteral("G1"));

  // The refused ID is listed with the server's reason and kept for the user; it used up a handle.
  const QString unknown = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(refused, QStringList{QStringLiteral("No.Such|") + unknown + QStringLiteral("|G1")});
  EXPECT_EQ(kept, QStringLiteral("No.Such"));
  EXPECT_FALSE(forms::MessageList.isLoaded() && forms::MessageList->MsgListView.ListItems().Count() > 0);

  // One row per accepted item, in add-list order, with its client handle.
  EXPECT_EQ(rowLimit(), 3);
  EXPECT_EQ(cell(1, GridColItemID), QStringLiteral("Ramp"));
  EXPECT_EQ(cell(1, GridColClientHandle), QStringLiteral("1"));
  EXPECT_EQ(cell(2, GridColItemID), QStringLiteral("Fixed"));
  EXPECT_EQ(cell(2, GridColClientHandle), QStringLiteral("2"));
  EXPECT_EQ(cell(2, GridColGroupName), QStringLiteral("G1"));
  EXPECT_EQ(NextItemClientHandle, 4);
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  ASSERT_EQ(g->m_Items.Count(), 2);
  EXPECT_EQ(g->m_Items.Item(1)->m_LineHigh, 250);
  EXPECT_EQ(g->m_Items.Item(2)->m_ReqDataType, rt::VT_BSTR);  // every commit asks for text
  EXPECT_EQ(panel(1), text(1003));

  // The active group is active, subscribed and shown so again; the read brought the values.
  EXPECT_TRUE(g->Disp()->IsActive());
  EXPECT_TRUE(g->Disp()->IsSubscribed());
  EXPECT_EQ(g->IsSubscribed(), -1);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->Image(), 9);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->SelectedImage(), 14);
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("7"));
  bool ok = false;
  const int first = cell(1, GridColValue).toInt(&ok);
  ASSERT_TRUE(ok) << cell(1, GridColValue).toStdString();

  // The data changes move the ramp on at the group's rate.
  loop->advance(2000);
  const int later = cell(1, GridColValue).toInt(&ok);
  ASSERT_TRUE(ok);
  EXPECT_GE(later, first + 15);
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("7"));

  // The first adding after connecting gave the navigator the server and showed the browse caption.
  EXPECT_EQ(navigatorNodes(), 1);
  EXPECT_TRUE(navigator().NavigatorTreeView.Nodes().find(QStringLiteral("Connections")));
  EXPECT_EQ(form().DizIzaProgressBarFrame.Caption(), text(901) + QStringLiteral(" 'Test.Sim.1' !"));
  EXPECT_EQ(CurrentProgressBarFrame, nullptr);
}

// Every way the user reaches the command adds to the group of the selected node.
TEST_F(ItemCommandsTest, MenusAndToolbarAddItemsToo) {
  connectWithGroup(QStringLiteral("G1"));
  expectNavigator(QStringLiteral("Fixed"));
  addByDoubleClick(QStringLiteral("G1"));
  ASSERT_EQ(rowLimit(), 2);

  expectNavigator(QStringLiteral("Ramp"));
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("15"));
  loop->drain();
  EXPECT_EQ(rowLimit(), 3);

  // The Group menu's entry, once the group's node has been clicked again.
  clickNode(groupKey(QStringLiteral("G1")));
  expectNavigator(QStringLiteral("Fixed"));
  driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
  loop->drain();
  EXPECT_EQ(rowLimit(), 4);

  expectNavigator(QStringLiteral("Ramp"));
  driver.menu(QStringLiteral("Form1.mnuItemAddItem"));
  loop->drain();
  EXPECT_EQ(rowLimit(), 5);
  EXPECT_EQ(cell(4, GridColItemID), QStringLiteral("Ramp"));
  EXPECT_EQ(cell(4, GridColClientHandle), QStringLiteral("4"));
  EXPECT_EQ(form().mnuItemSelected, 0);

  // While the grid's context menu is open, the entry only records its code.
  form().mnuItemSelected = -1;
  driver.menu(QStringLiteral("Form1.mnuItemAddItem"));
  EXPECT_EQ(form().mnuItemSelected, 1);
  form().mnuItemCase(-1);  // the menu closed without a choice: nothing runs
  EXPECT_EQ(form().mnuItemSelected, 0);
  EXPECT_EQ(rowLimit(), 5);
}

// The navigator browses once per connection, and again when its tree has been emptied.
TEST_F(ItemCommandsTest, TheNavigatorGetsTheServerOncePerConnection) {
  connectWithGroup(QStringLiteral("G1"));
  startTrace();
  expectNavigator(QStringLiteral("Fixed"));
  addByDoubleClick(QStringLiteral("G1"));
  EXPECT_EQ(entries("Sub SetServer"), 1);

  rt::kit::clearTrace();
  form().DizIzaProgressBarFrame.setCaption(QStringLiteral("unchanged"));
  expectNavigator(QStringLiteral("Fixed"));
  addByDoubleClick(QStringLiteral("G1"));
  EXPECT_EQ(entries("Sub SetServer"), 0);
  EXPECT_EQ(form().DizIzaProgressBarFrame.Caption(), QStringLiteral("unchanged"));

  // A navigator whose tree was emptied browses again.
  rt::kit::clearTrace();
  navigator().NavigatorTreeView.Nodes().Clear();
  expectNavigatorCancelled();
  addByDoubleClick(QStringLiteral("G1"));
  EXPECT_EQ(entries("Sub SetServer"), 1);
  EXPECT_EQ(navigatorNodes(), 1);

  // After a disconnect, the next connection's first adding browses again.
  headless().expectMsgBox(message(1109)).answer(ui::vbNo);
  driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
  loop->drain();
  EXPECT_FALSE(NavigatorBrowsed);
  EXPECT_EQ(navigatorNodes(), 0);
  connectWithGroup(QStringLiteral("G2"));
  rt::kit::clearTrace();
  expectNavigatorCancelled();
  addByDoubleClick(QStringLiteral("G2"));
  EXPECT_EQ(entries("Sub SetServer"), 1);
  rt::kit::setTraceEnabled(false);
}

// The group's remembered state comes back after the entry closes, and decides how often the new
// items are read: an inactive group is read twice, an active one once, a Korvane server's never.
struct RestoreCase {
  const char* name;
  const char* server;
  bool active;
  int reads;
  int image;
  int selectedImage;
};

class RestoreTest : public ItemCommandsTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, TheRememberedStateComesBack) {
  const RestoreCase& c = GetParam();
  connectWithGroup(QStringLiteral("G1"), c.active, QString::fromLatin1(c.server));
  startTrace();
  expectNavigator(QStringLiteral("Fixed"));
  addByDoubleClick(QStringLiteral("G1"));
  rt::kit::setTraceEnabled(false);

  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  EXPECT_EQ(rowLimit(), 2);
  EXPECT_EQ(entries("Sub ReadAsync"), c.reads);
  EXPECT_EQ(g->Disp()->IsActive(), c.active);
  EXPECT_TRUE(g->Disp()->IsSubscribed());
  EXPECT_EQ(g->MemoryGroupStatus(), c.active ? -1 : 0);
  EXPECT_EQ(g->IsSubscribed(), c.active ? -1 : 0);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->Image(), c.image);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->SelectedImage(), c.selectedImage);
  // A group that is read shows the value at once, also while it is inactive.
  if (c.reads > 0) {
    EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, RestoreTest,
                         ::testing::Values(RestoreCase{"Active", "Test.Sim.1", true, 1, 9, 14},
                                           RestoreCase{"Inactive", "Test.Sim.1", false, 2, 25, 26},
                                           RestoreCase{"KorvaneActive", "Korvane.Sim.1", true, 0, 9, 14},
                                           RestoreCase{"KorvaneInactive", "Korvane.Sim.1", false, 0, 25, 26}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) {
                           return std::string(info.param.name);
                         });

// Closing the entry without adding anything: no read of an empty group, whose node shows it empty.
TEST_F(ItemCommandsTest, CancelledOnAnEmptyGroupReadsNothing) {
  connectWithGroup(QStringLiteral("G1"), false);
  startTrace();
  expectNavigatorCancelled();
  addByDoubleClick(QStringLiteral("G1"));
  rt::kit::setTraceEnabled(false);
  EXPECT_EQ(entries("Sub ReadAsync"), 0);
  EXPECT_EQ(rowLimit(), 1);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->Image(), 20);
  EXPECT_EQ(node(groupKey(QStringLiteral("G1")))->SelectedImage(), 21);
  EXPECT_FALSE(group(QStringLiteral("G1"))->Disp()->IsActive());
}

// Every commit asks for the values as text: an item whose type the server cannot give as text (an
// array here) is refused with the server's reason, the others are added as text.
TEST_F(ItemCommandsTest, ItemsAreAskedForAsText) {
  connectWithGroup(QStringLiteral("G1"));
  QStringList refused;
  expectNavigator(QStringLiteral("Fixed\rTriple"), &refused);
  addByDoubleClick(QStringLiteral("G1"));
  const QString badType = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_BADTYPE);
  EXPECT_EQ(refused, QStringList{QStringLiteral("Triple|") + badType + QStringLiteral("|G1")});
  ASSERT_EQ(rowLimit(), 2);
  const CItem& item = *group(QStringLiteral("G1"))->m_Items.Item(1);
  EXPECT_EQ(item.m_ReqDataType, rt::VT_BSTR);
  EXPECT_EQ(item.m_CanonType, rt::VT_I2);
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
}

// The selected node names no group: the message, and the navigator is not opened.
TEST_F(ItemCommandsTest, NoGroupOfTheSelectedNodeIsTold) {
  connectWithGroup(QStringLiteral("G1"));
  clickNode(ConnectedServerName);
  headless().expectMsgBox(message(1171)).style(ui::vbOKOnly);
  form().AddItem();
  EXPECT_FALSE(navigator().Visible());
  EXPECT_EQ(form().mnuServerConnect.Tag(), ConnectedServerName);  // still connected
  EXPECT_EQ(CurrentProgressBarFrame, nullptr);
}

// The navigator cannot tell which group receives the items when the list of groups is gone: the
// messages, the error for the kit, and the navigator hides without adding anything.
TEST_F(ItemCommandsTest, ANavigatorWithoutGroupsTellsAndHides) {
  connectWithGroup(QStringLiteral("G1"));
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    navigator().addList.AddItem(QStringLiteral("Fixed"));
    const std::shared_ptr<RecordList<CGroup>> groups = GroupList;
    GroupList.reset();
    headless().expectMsgBox(message(1278) + QStringLiteral(" \r\n") + message(1279)).style(ui::vbOKOnly);
    headless().expectKitError().number(rt::err::ObjectNotSet).answer(rt::kit::AnswerNext);
    headless().expectMsgBox(message(1277)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    GroupList = groups;
  });
  addByDoubleClick(QStringLiteral("G1"));
  EXPECT_FALSE(navigator().Visible());
  EXPECT_EQ(group(QStringLiteral("G1"))->m_Items.Count(), 0);
  EXPECT_EQ(NextItemClientHandle, 1);
}

// A server that has gone away: the command does not disconnect it, shows nothing of its own and
// opens no navigator; the lost server goes to the recovery, which notices the loss at once, and the
// work stays shown for it.
TEST_F(ItemCommandsTest, AServerThatIsGoneGoesToTheRecovery) {
  connectWithGroup(QStringLiteral("G1"));
  expectNavigator(QStringLiteral("Fixed"));
  addByDoubleClick(QStringLiteral("G1"));
  ASSERT_EQ(rowLimit(), 2);

  simServer().stop(-1, rt::err::RemoteMachineUnavailable);
  startTrace();
  form().AddItem();
  rt::kit::setTraceEnabled(false);
  EXPECT_EQ(entries("Sub AddItemSub"), 0);
  EXPECT_EQ(entries("Sub ServerDisconnect"), 0);
  EXPECT_FALSE(navigator().Visible());
  EXPECT_TRUE(form().TimerMyMessageBox.Enabled());
  EXPECT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().mnuServerConnect.Tag(), ConnectedServerName);
  ASSERT_TRUE(GroupList);
  EXPECT_EQ(rowLimit(), 2);
  form().TimerMyMessageBox.setEnabled(false);
}

// The status line says what the navigator did: "Items added" when the commit added items, "Items
// not added" when it added none (every item refused, or the navigator cancelled).
struct StatusCase {
  const char* name;
  const char* picked;  // "": the navigator is cancelled
  int statusText;
};

class NavigatorStatusTest : public ItemCommandsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NavigatorStatusTest, TheStatusLineSaysWhatHappened) {
  connectWithGroup(QStringLiteral("G1"));
  const QString picked = QString::fromLatin1(GetParam().picked);
  QStringList refused;
  if (picked.isEmpty())
    expectNavigatorCancelled();
  else
    expectNavigator(picked, &refused);
  addByDoubleClick(QStringLiteral("G1"));
  EXPECT_EQ(headless().report(), QString());
  EXPECT_EQ(panel(1), text(GetParam().statusText));
}

INSTANTIATE_TEST_SUITE_P(Commits, NavigatorStatusTest,
                         ::testing::Values(StatusCase{"SomeAdded", "Fixed\rNo.Such", 1003},
                                           StatusCase{"AllRefused", "No.Such\rNo.Other", 697},
                                           StatusCase{"Cancelled", "", 697}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gridtest
