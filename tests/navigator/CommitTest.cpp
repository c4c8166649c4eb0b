// Committing the add list to a group: one call for all, client handles from the program's counter,
// the accepted items recorded, the refused ones back in the add list and in the error list (the
// navigator then stays open); OK on an empty list, Cancel, a group that is gone. The navigator's
// item operations by name, and the main window's remove, activate and deactivate commands on the
// grid's selection; a removal that the server refuses once, under Item > Remove and under the
// replacing load of an item list, retried, skipped or ending the program.
#include "tests/navigator/NavigatorFixture.h"

#include "core/MessageList.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace navtest {
namespace {

class CommitTest : public NavigatorTest {
 protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    browse();
    nav().Hide();
    showGroup(QStringLiteral("G1"));
  }
  // The navigator opened on the group; `act` runs while it is shown.
  void addItemsTo(const QString& groupName, const std::function<void()>& act) {
    headless().expectForm(QStringLiteral("frmNavigator")).act([act](ui::Form&) { act(); });
    nav().AddItemstoGroup(groupName);
  }
  void fill(const QStringList& entries) {
    for (const QString& e : entries) nav().addList.AddItem(e);
  }
  // The rows of the error list while it is shown: "item ID|reason|group".
  void expectErrorList(QStringList* rows) {
    headless().expectForm(QStringLiteral("MessageList")).act([this, rows](ui::Form& f) {
      auto& list = dynamic_cast<MessageList&>(f);
      for (int i = 1; i <= list.MsgListView.ListItems().Count(); ++i) {
        ui::ListItemRef row = list.MsgListView.ListItems().Item(i);
        *rows << row->Text() + QLatin1Char('|') + row->SubItems(1) + QLatin1Char('|') + row->SubItems(2);
      }
      driver.click(QStringLiteral("MessageList.Command1"));
    });
  }
  std::shared_ptr<CGroup> g1() { return group(QStringLiteral("G1")); }
};

TEST_F(CommitTest, TheRefusedItemsStayInTheAddListAndTheOthersAreRecorded) {
  NextItemClientHandle = 40;
  QStringList refusedRows;
  QStringList kept;
  bool shownAfterOk = false;
  bool canceledAfterOk = true;
  addItemsTo(QStringLiteral("G1"), [&] {
    fill({QStringLiteral("Plant.Line1.Speed"), QStringLiteral("No.Such"), QStringLiteral("Tank.Level"),
          QStringLiteral("Also.Missing")});
    expectErrorList(&refusedRows);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    shownAfterOk = nav().Visible();
    canceledAfterOk = NavigatorCanceled;
    kept = addListEntries();
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });

  EXPECT_TRUE(shownAfterOk);
  EXPECT_FALSE(canceledAfterOk);
  EXPECT_EQ(kept, (QStringList{QStringLiteral("No.Such"), QStringLiteral("Also.Missing")}));
  const QString unknown = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(refusedRows, (QStringList{QStringLiteral("No.Such|") + unknown + QStringLiteral("|G1"),
                                      QStringLiteral("Also.Missing|") + unknown + QStringLiteral("|G1")}));
  EXPECT_EQ(forms::MessageList->MsgListView.ListItems().Count(), 0);

  // Cancel emptied the add list and hid the navigator.
  EXPECT_FALSE(nav().Visible());
  EXPECT_TRUE(NavigatorCanceled);
  EXPECT_EQ(nav().addList.ListCount(), 0);

  ASSERT_EQ(g1()->m_Items.Count(), 2);
  const CItem& speed = *g1()->m_Items.Item(1);
  EXPECT_EQ(speed.m_Name, QStringLiteral("Plant.Line1.Speed"));
  EXPECT_EQ(speed.m_ClientHdl, 40);
  EXPECT_EQ(g1()->m_Items.Item(2)->m_ClientHdl, 42);  // the refused item used up its handle
  EXPECT_EQ(NextItemClientHandle, 44);
  EXPECT_EQ(speed.m_ReqDataType, rt::VT_BSTR);
  EXPECT_EQ(speed.m_CanonType, rt::VT_I4);
  EXPECT_EQ(speed.m_FormatType, speed.m_CanonType);
  EXPECT_EQ(speed.m_LineHigh, 250);
  EXPECT_TRUE(speed.m_MemoryStatus);
  EXPECT_EQ(speed.m_SrvHdl, speed.m_Disp->ServerHandle());
  EXPECT_EQ(speed.m_GroupName, QStringLiteral("G1"));
  // Suspended while items are added: subscribed and inactive until the main window restores it.
  EXPECT_TRUE(g1()->Disp()->IsSubscribed());
  EXPECT_FALSE(g1()->Disp()->IsActive());
}

TEST_F(CommitTest, OkOnAnEmptyListTellsAndCancelEmptiesTheList) {
  bool shownAfterOk = false;
  addItemsTo(QStringLiteral("G1"), [&] {
    headless().expectMsgBox(message(1276)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    shownAfterOk = nav().Visible();
    fill({QStringLiteral("Tank.Level")});
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  EXPECT_TRUE(shownAfterOk);
  EXPECT_EQ(nav().addList.ListCount(), 0);
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_TRUE(NavigatorCanceled);
}

// The leaf list of a closed navigator holds no rows (a branch may list a great many); shown again,
// the navigator lists the leaves of the same node from its cache, after OK and after Cancel alike.
TEST_F(CommitTest, AClosedNavigatorHoldsNoLeafRowsAndListsThemAgainWhenShown) {
  QStringList first, afterOk, afterCancel;
  addItemsTo(QStringLiteral("G1"), [&] {
    open(QStringLiteral("Plant"));
    select(QStringLiteral("Plant.Line1"));
    first = listed();
    fill({QStringLiteral("Plant.Line1.Speed")});
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
  });
  EXPECT_FALSE(nav().Visible());
  EXPECT_EQ(nav().NavigatorListView.ListItems().Count(), 0);
  addItemsTo(QStringLiteral("G1"), [&] {
    afterOk = listed();
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  EXPECT_EQ(nav().NavigatorListView.ListItems().Count(), 0);
  addItemsTo(QStringLiteral("G1"), [&] {
    afterCancel = listed();
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });

  EXPECT_EQ(first, (QStringList{QStringLiteral("Speed|Plant.Line1.Speed||"), QStringLiteral("Temp|Plant.Line1.Temp||"),
                                QStringLiteral("Count|Plant.Line1.Count||")}));
  EXPECT_EQ(afterOk, first);
  EXPECT_EQ(afterCancel, first);
  EXPECT_EQ(g1()->m_Items.Count(), 1);
}

// The selected node of the main tree names no group: the navigator hides and tells.
TEST_F(CommitTest, AGroupThatIsGoneIsTold) {
  clickNode(ConnectedServerName);
  addItemsTo(QStringLiteral("G1"), [&] {
    fill({QStringLiteral("Tank.Level")});
    headless().expectMsgBox(message(1277)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
  });
  EXPECT_FALSE(nav().Visible());
  EXPECT_TRUE(NavigatorCanceled);
  EXPECT_EQ(nav().addList.ListCount(), 0);
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_EQ(NextItemClientHandle, 1);
}

// The navigator closed by its close box with refused items in the add list: the next add, into
// another group, lists only its own refusals. An entry the user picked after the refusal stays in
// the add list, as closing only hides the navigator.
TEST_F(CommitTest, AClosedNavigatorDoesNotCarryItsRefusalsIntoTheNextAdd) {
  expectNewGroupDialogCreates(QStringLiteral("G2"));
  dblClickNode(ConnectedServerName + NewGroupNodeText);
  loop->drain();
  showGroup(QStringLiteral("G1"));
  QStringList firstRows, secondRows;
  addItemsTo(QStringLiteral("G1"), [&] {
    fill({QStringLiteral("No.Such"), QStringLiteral("Plant.Mode")});
    expectErrorList(&firstRows);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    fill({QStringLiteral("Tank.Level")});
    nav().userClose();
  });
  EXPECT_FALSE(nav().Visible());
  showGroup(QStringLiteral("G2"));
  QStringList shown;
  addItemsTo(QStringLiteral("G2"), [&] {
    shown = addListEntries();
    fill({QStringLiteral("Also.Missing")});
    expectErrorList(&secondRows);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });

  const QString unknown = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(firstRows, QStringList{QStringLiteral("No.Such|") + unknown + QStringLiteral("|G1")});
  EXPECT_EQ(shown, QStringList{QStringLiteral("Tank.Level")});
  EXPECT_EQ(secondRows, QStringList{QStringLiteral("Also.Missing|") + unknown + QStringLiteral("|G2")});
  ASSERT_EQ(group(QStringLiteral("G2"))->m_Items.Count(), 1);
  EXPECT_EQ(group(QStringLiteral("G2"))->m_Items.Item(1)->m_Name, QStringLiteral("Tank.Level"));
}

// The call fails as a whole: every item counts as refused, without a reason.
TEST_F(CommitTest, AFailedCallRefusesEveryItem) {
  QStringList refusedRows;
  QStringList kept;
  faults().failCall(NavSim, QStringLiteral("AddItems"), opc::result::E_FAIL);
  addItemsTo(QStringLiteral("G1"), [&] {
    fill({QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode")});
    expectErrorList(&refusedRows);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(0)"));
    kept = addListEntries();
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  EXPECT_EQ(refusedRows, (QStringList{QStringLiteral("Tank.Level||G1"), QStringLiteral("Plant.Mode||G1")}));
  EXPECT_EQ(kept, (QStringList{QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode")}));
  EXPECT_EQ(g1()->m_Items.Count(), 0);
}

// DelItem finds the item by its server handle alone and removes the first one; a handle that no
// item has is told.
TEST_F(CommitTest, DelItemRemovesTheFirstItemWithTheServerHandle) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode")});
  const int32_t level = g1()->m_Items.Item(1)->m_SrvHdl;

  headless().expectMsgBox(message(1284)).style(ui::vbOKOnly);
  EXPECT_FALSE(nav().DelItem(QStringLiteral("G1"), QStringLiteral("Tank.Level"), -5));
  headless().expectMsgBox(message(1284));
  EXPECT_FALSE(nav().DelItem(QStringLiteral("NoGroup"), QStringLiteral("Tank.Level"), level));
  EXPECT_EQ(g1()->m_Items.Count(), 2);

  // A second record with the same handle: only the first goes.
  g1()->m_Items.Add(std::make_shared<CItem>(*g1()->m_Items.Item(1)));
  g1()->m_Items.Item(3)->m_Name = QStringLiteral("Copy");
  EXPECT_TRUE(nav().DelItem(QStringLiteral("G1"), QStringLiteral("another name"), level));
  ASSERT_EQ(g1()->m_Items.Count(), 2);
  EXPECT_EQ(g1()->m_Items.Item(1)->m_Name, QStringLiteral("Plant.Mode"));
  EXPECT_EQ(g1()->m_Items.Item(2)->m_Name, QStringLiteral("Copy"));
  EXPECT_EQ(CurrentGroup, g1());
  // Gone from the server's group too.
  EXPECT_THROW(g1()->Disp()->OPCItems()->GetOPCItem(level), rt::RuntimeError);
}

TEST_F(CommitTest, ItemsAreSwitchedByName) {
  addItems(QStringLiteral("G1"), {QStringLiteral("Tank.Level")});
  const std::shared_ptr<opc::OPCItem> item = g1()->m_Items.Item(1)->m_Disp;
  EXPECT_TRUE(nav().DeactivateItem(QStringLiteral("G1"), QStringLiteral("Tank.Level")));
  EXPECT_FALSE(item->IsActive());
  EXPECT_TRUE(nav().ActivateItem(QStringLiteral("G1"), QStringLiteral("Tank.Level")));
  EXPECT_TRUE(item->IsActive());
  headless().expectMsgBox(message(1286));
  EXPECT_FALSE(nav().ActivateItem(QStringLiteral("G1"), QStringLiteral("tank.level")));
  headless().expectMsgBox(message(1287));
  EXPECT_FALSE(nav().DeactivateItem(QStringLiteral("G9"), QStringLiteral("Tank.Level")));
  EXPECT_EQ(CurrentOPCItem, nullptr);
}

// ---- The main window's commands on the grid's selection ---------------------------------------------

class SelectionCommandsTest : public CommitTest {
 protected:
  void SetUp() override {
    CommitTest::SetUp();
    addItems(QStringLiteral("G1"), {QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode"), QStringLiteral("Top")});
    showGroup(QStringLiteral("G1"));
    ASSERT_EQ(rowLimit(), 4);
  }
  void selectRows(int first, int last) { form().DadOdeGrid.GridSetSelection(first, 1, last, 12); }
  QStringList itemNames() {
    QStringList names;
    for (const std::shared_ptr<CItem>& item : g1()->m_Items) names << item->m_Name;
    return names;
  }
};

TEST_F(SelectionCommandsTest, RemoveTakesTheSelectedRowsItems) {
  selectRows(1, 2);
  form().mnuItemCase(2);
  EXPECT_EQ(itemNames(), QStringList{QStringLiteral("Top")});
  EXPECT_EQ(rowLimit(), 2);
  EXPECT_EQ(cell(1, grid::GridColItemID), QStringLiteral("Top"));
  EXPECT_EQ(panel(1), text(1427));
  EXPECT_TRUE(g1()->Disp()->IsActive());  // the remembered state is back

  // Only the spare row: nothing removed, the message, the grid refilled all the same.
  selectRows(rowLimit(), rowLimit());
  headless().expectMsgBox(message(1175)).title(message(1176)).style(ui::vbOKOnly);
  form().mnuItemCase(2);
  EXPECT_EQ(itemNames(), QStringList{QStringLiteral("Top")});

  // The toolbar's button removes the same way.
  selectRows(1, 1);
  form().DadOdeToolbar.Buttons().Item(16)->setEnabled(true);
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("16"));
  EXPECT_EQ(itemNames(), QStringList());
  EXPECT_EQ(rowLimit(), 1);
}

TEST_F(SelectionCommandsTest, DeactivatingMarksTheQualityOnceAndActivatingSwitchesBack) {
  selectRows(2, 2);
  form().mnuItemCase(6);
  form().mnuItemCase(6);
  const CItem& mode = *g1()->m_Items.Item(2);
  EXPECT_FALSE(mode.m_Disp->IsActive());
  EXPECT_FALSE(mode.m_MemoryStatus);
  const QString marker = text(1384) + QStringLiteral(" ");
  EXPECT_TRUE(cell(2, grid::GridColQuality).startsWith(marker));
  EXPECT_EQ(cell(2, grid::GridColQuality).count(text(1384)), 1);
  EXPECT_TRUE(g1()->m_Items.Item(1)->m_Disp->IsActive());
  EXPECT_FALSE(form().mnuItemDeactivate.Enabled());
  EXPECT_TRUE(form().mnuItemDeactivate.Checked());

  form().mnuItemCase(5);
  EXPECT_TRUE(mode.m_Disp->IsActive());
  EXPECT_TRUE(mode.m_MemoryStatus);
  EXPECT_TRUE(form().mnuItemActivate.Checked());
  EXPECT_FALSE(form().mnuItemActivate.Enabled());
  EXPECT_TRUE(cell(2, grid::GridColQuality).startsWith(marker));  // until the grid rewrites it
}

// The grid's rows 1 to 4 with a second record of row 1's item (same server handle) shown in row 4,
// and the rows `rows` selected in that order, each as a range of its own (a click, then
// Ctrl+clicks).
class DuplicateHandleTest : public SelectionCommandsTest {
 protected:
  void SetUp() override {
    SelectionCommandsTest::SetUp();
    g1()->m_Items.Add(std::make_shared<CItem>(*g1()->m_Items.Item(1)));
    g1()->m_Items.Item(4)->m_Name = QStringLiteral("Copy");
    showGroup(QStringLiteral("G1"));
    ASSERT_EQ(rowLimit(), 5);
  }
  void clickRows(std::initializer_list<int> rows) {
    bool first = true;
    for (int row : rows) {
      driver.item(QStringLiteral("Form1.DadOdeGrid"), first ? QStringLiteral("click") : QStringLiteral("ctrlclick"),
                  QStringLiteral("%1,1").arg(row));
      first = false;
    }
    ASSERT_EQ(form().DadOdeGrid.GridSelectionCount(), static_cast<int>(rows.size()));
  }
  CItem& item(int position) { return *g1()->m_Items.Item(position); }
};

// Each selected row switches every item with its server handle, in the order of the group's
// list, whatever the order of the rows: deactivating marks the quality of the row once per row
// (the second item of a handle finds the row marked already), and a row met twice is marked
// again in its item's record. The selection takes the colour of the last change.
TEST_F(DuplicateHandleTest, EverySelectedRowSwitchesEachItemWithItsHandle) {
  const QString marker = text(1384) + QStringLiteral(" ");
  const QString quality = item(1).m_Quality;
  clickRows({4, 2, 1});
  form().mnuItemCase(6);

  EXPECT_FALSE(item(1).m_Disp->IsActive());
  EXPECT_FALSE(item(1).m_MemoryStatus);
  EXPECT_FALSE(item(4).m_MemoryStatus);
  EXPECT_FALSE(item(2).m_MemoryStatus);
  EXPECT_TRUE(item(3).m_MemoryStatus);
  EXPECT_TRUE(item(3).m_Disp->IsActive());
  // Row 4 marked Tank.Level's record; row 1, unmarked still, marked it once more.
  EXPECT_EQ(item(1).m_Quality, marker + marker + quality);
  EXPECT_EQ(item(4).m_Quality, quality);
  EXPECT_EQ(cell(1, grid::GridColQuality), marker + marker + quality);
  EXPECT_EQ(cell(4, grid::GridColQuality), marker + quality);
  EXPECT_TRUE(cell(2, grid::GridColQuality).startsWith(marker));
  EXPECT_FALSE(cell(3, grid::GridColQuality).startsWith(marker));
  for (int row : {1, 2, 4}) EXPECT_EQ(form().DadOdeGrid.cellColor(row, 1), 0xFF0000) << row;
  EXPECT_NE(form().DadOdeGrid.cellColor(3, 1), 0xFF0000);

  // Activating again: a row marked already keeps its text and the selection turns black.
  clickRows({2, 4});
  form().mnuItemCase(5);
  EXPECT_TRUE(item(1).m_Disp->IsActive());
  EXPECT_TRUE(item(1).m_MemoryStatus);
  EXPECT_TRUE(item(4).m_MemoryStatus);
  EXPECT_TRUE(item(2).m_MemoryStatus);
  EXPECT_EQ(form().DadOdeGrid.cellColor(2, 1), 0);
  EXPECT_EQ(form().DadOdeGrid.cellColor(4, 1), 0);
  EXPECT_EQ(form().DadOdeGrid.cellColor(1, 1), 0xFF0000);
  EXPECT_EQ(CurrentOPCItem, nullptr);
}

// Removing takes, for each selected row in the order of the selection, the first item left with
// the row's server handle: row 1 after row 4 takes the second record of the same handle.
TEST_F(DuplicateHandleTest, RemovingTakesTheFirstItemLeftWithEachRowsHandle) {
  clickRows({4, 2, 1});
  form().mnuItemCase(2);
  EXPECT_EQ(itemNames(), QStringList{QStringLiteral("Top")});
  EXPECT_EQ(g1()->Disp()->OPCItems()->Count(), 1);
  EXPECT_EQ(rowLimit(), 2);
}

// A row whose item is gone is told, and the walk goes on; the list is whole when the message
// shows (the records removed before it are out of it); a range whose last removal failed ends
// the walk with the command's own message.
TEST_F(DuplicateHandleTest, ARowWithoutItsItemIsToldAndTheListIsWholeMeanwhile) {
  form().DadOdeGrid.setGridCellText(2, grid::GridColServerHandle, QStringLiteral("999999"));
  clickRows({1, 2, 3});
  QStringList whileTold;
  headless().expectMsgBox(message(1284)).style(ui::vbOKOnly).whileOpen([&] { whileTold = itemNames(); });
  headless().expectMsgBox(message(1175)).title(message(1176));
  form().mnuItemCase(2);
  EXPECT_EQ(whileTold, (QStringList{QStringLiteral("Plant.Mode"), QStringLiteral("Top"), QStringLiteral("Copy")}));
  // Row 2's range failed: row 3 was not reached.
  EXPECT_EQ(itemNames(), (QStringList{QStringLiteral("Plant.Mode"), QStringLiteral("Top"), QStringLiteral("Copy")}));
  EXPECT_EQ(g1()->Disp()->OPCItems()->Count(), 2);
}

// The group goes while a row's message is open (a server loss disconnects meanwhile): the next row
// ends the command with an error for the kit, and the rows removed before are out of the list.
TEST_F(DuplicateHandleTest, AGroupGoneWhileARowIsToldEndsTheCommandWithAnError) {
  const std::shared_ptr<CGroup> g = g1();
  form().DadOdeGrid.setGridCellText(2, grid::GridColServerHandle, QStringLiteral("999999"));
  form().DadOdeGrid.GridSetSelection(1, 1, 3, 12);
  headless().expectMsgBox(message(1284)).whileOpen([] { CurrentGroup.reset(); });
  headless().expectKitError().number(rt::err::ObjectNotSet).answer(rt::kit::AnswerNext);
  form().RemoveItem();
  QStringList names;
  for (const std::shared_ptr<CItem>& item : g->m_Items) names << item->m_Name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("Plant.Mode"), QStringLiteral("Top"), QStringLiteral("Copy")}));
}

// A selection that reaches into the spare row: the rows above it are switched, the menus stay.
TEST_F(SelectionCommandsTest, ASelectionIntoTheSpareRowStopsThere) {
  form().mnuItemDeactivate.setChecked(false);
  selectRows(3, 4);
  form().mnuItemCase(6);
  EXPECT_FALSE(g1()->m_Items.Item(3)->m_Disp->IsActive());
  EXPECT_TRUE(g1()->m_Items.Item(2)->m_Disp->IsActive());
  EXPECT_FALSE(form().mnuItemDeactivate.Checked());
  EXPECT_FALSE(form().mnuItemRemoveItem.Enabled());  // the selection holds no valid item
}

// ---- A removal that the server refuses once ----------------------------------------------------------

// The server of these tests holds writable items; G1 shows A, B, C and D in rows 1 to 4.
QByteArray writableWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Nav.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "A", "type": "I4", "kind": "memory", "value": 1},
       {"name": "B", "type": "I4", "kind": "memory", "value": 2},
       {"name": "C", "type": "I4", "kind": "memory", "value": 3},
       {"name": "D", "type": "I4", "kind": "memory", "value": 4},
       {"name": "E", "type": "I4", "kind": "memory", "value": 5}
     ]}}
  ]}
})");
}

class RemovalRefusedOnceTest : public NavigatorTest {
 protected:
  QByteArray world() override { return writableWorld(); }
  void SetUp() override {
    NavigatorTest::SetUp();
    connectWithGroup(QStringLiteral("G1"), true, NavSim);
    addItems(QStringLiteral("G1"),
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    showGroup(QStringLiteral("G1"));
    ASSERT_EQ(rowLimit(), 5);
  }
  std::shared_ptr<CGroup> g1() { return group(QStringLiteral("G1")); }
  QStringList itemNames() {
    QStringList names;
    for (const std::shared_ptr<CItem>& item : g1()->m_Items) names << item->m_Name;
    return names;
  }
  QStringList gridIds() {
    QStringList ids;
    for (int row = 1; row < rowLimit(); ++row) ids << cell(row, grid::GridColItemID);
    return ids;
  }
  QStringList serverIds() {
    QStringList ids;
    for (const auto& item : *g1()->Disp()->OPCItems()) ids << item->ItemID();
    ids.sort();
    return ids;
  }
  // The list of E, picked in the file dialog that File > Load item list opens next.
  void expectListOfE() {
    const QString file = QDir(files_.path()).filePath(QStringLiteral("e.opi"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Server]\r\nName=" + ConnectedServerName.toUtf8() +
            "\r\n[Items]\r\nItemCount=1\r\nItem1=E\tTrue\t0\t2\t2\t250\r\n");
    f.close();
    headless().expectFileDialog().title(text(102)).file(file);
  }
  // The server refuses the second removal from now on, once.
  void refuseSecondRemoval() { faults().failCall(NavSim, QStringLiteral("Remove"), opc::result::E_FAIL, {}, 2); }
  QTemporaryDir files_;
};

// Item > Remove on rows 1 to 3, or File > Load item list replacing the group's items by the list
// of E; the server refuses the second removal once, and the user answers the error window.
struct RefusedRemoval {
  const char* name;
  bool load;
  int answer;
  QStringList left;  // the group's items afterwards, in the grid and at the server
};

class RefusedRemovalTest : public RemovalRefusedOnceTest, public ::testing::WithParamInterface<RefusedRemoval> {};

TEST_P(RefusedRemovalTest, RetryRemovesTheRowAndNextKeepsIt) {
  const RefusedRemoval& c = GetParam();
  refuseSecondRemoval();
  if (c.load)
    expectListOfE();
  else
    form().DadOdeGrid.userCellDrag(1, grid::GridColValue, 3, grid::GridColValue);
  QStringList whileAsked;
  headless().expectKitError().number(opc::result::E_FAIL).answer(c.answer).whileOpen([&] { whileAsked = itemNames(); });
  driver.menu(c.load ? QStringLiteral("Form1.mnuFileLoadItems") : QStringLiteral("Form1.mnuItemRemoveItem"));
  loop->drain();
  EXPECT_EQ(headless().report(), QString());
  // While the error window is open, the list holds no record removed at the server.
  EXPECT_EQ(whileAsked, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));

  EXPECT_EQ(itemNames(), c.left);
  EXPECT_EQ(gridIds(), c.left);
  EXPECT_EQ(serverIds(), c.left);

  // Every row left takes a write.
  form().DadOdeGrid.userCellDrag(1, grid::GridColValue, rowLimit() - 1, grid::GridColValue);
  headless().expectForm(QStringLiteral("WriteValue")).act([this](ui::Form&) {
    driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), QStringLiteral("42"));
    driver.click(QStringLiteral("WriteValue.WriteOnce"));
  });
  driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
  EXPECT_EQ(headless().report(), QString());
  EXPECT_EQ(panel(1), text(1373));
  for (const std::shared_ptr<CItem>& item : g1()->m_Items) {
    rt::Variant value;
    item->m_Disp->Read(opc::OPCDevice, &value);
    EXPECT_EQ(value.toInt64(), 42) << item->m_Name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedRemovalTest,
    ::testing::Values(
        RefusedRemoval{"RemoveRetry", false, rt::kit::AnswerRetry, {QStringLiteral("D")}},
        RefusedRemoval{"RemoveNext", false, rt::kit::AnswerNext, {QStringLiteral("B"), QStringLiteral("D")}},
        RefusedRemoval{"LoadRetry", true, rt::kit::AnswerRetry, {QStringLiteral("E")}},
        RefusedRemoval{"LoadNext", true, rt::kit::AnswerNext, {QStringLiteral("B"), QStringLiteral("E")}}),
    [](const ::testing::TestParamInfo<RefusedRemoval>& info) { return std::string(info.param.name); });

// The status line says that items were removed only when some were: after a range whose last
// removal the server refused (Next in the error window, then the command's message), it says so
// when an earlier row went, and repeats the refusal when none did.
TEST_F(RemovalRefusedOnceTest, TheStatusLineSaysItemsWereRemovedOnlyWhenSomeWere) {
  const struct {
    const char* what;
    int lastRow;     // rows 1 to lastRow are selected
    int64_t refuse;  // the first refused removal; every one from it on is refused
    QStringList left;
    QString status;
  } cases[] = {
      {"none removed",
       2,
       1,
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
       message(1175)},
      {"one removed before the refusal",
       2,
       2,
       {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
       text(1427)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    faults().failCall(NavSim, QStringLiteral("Remove"), opc::result::E_FAIL, {}, c.refuse, 0);
    form().DadOdeGrid.userCellDrag(1, grid::GridColValue, c.lastRow, grid::GridColValue);
    for (int64_t n = c.refuse; n <= c.lastRow; ++n)
      headless().expectKitError().number(opc::result::E_FAIL).answer(rt::kit::AnswerNext);
    headless().expectMsgBox(message(1175)).title(message(1176));
    driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
    loop->drain();
    EXPECT_EQ(headless().report(), QString());
    EXPECT_EQ(itemNames(), c.left);
    EXPECT_EQ(gridIds(), c.left);
    EXPECT_EQ(serverIds(), c.left);
    EXPECT_EQ(panel(1), c.status);
    faults().clear();
  }
}

// Without a bracket, Retry takes out the record that was removed at the server, also when the
// list changed while the error window was open.
TEST_F(RemovalRefusedOnceTest, DelItemsRetryTakesOutItsOwnRecord) {
  faults().failCall(NavSim, QStringLiteral("Remove"), opc::result::E_FAIL);
  headless().expectKitError().number(opc::result::E_FAIL).answer(rt::kit::AnswerRetry).whileOpen([this] {
    g1()->m_Items.Remove(1);
  });
  EXPECT_TRUE(nav().DelItem(QStringLiteral("G1"), QStringLiteral("B"), g1()->m_Items.Item(2)->m_SrvHdl));
  EXPECT_EQ(itemNames(), (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_EQ(serverIds(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

// The error window's End ends the program from within the removal: the record removed at the
// server before has left the list, the refused one and the rest are there.
TEST_F(RemovalRefusedOnceTest, TheErrorWindowsEndLeavesTheListWhole) {
  refuseSecondRemoval();
  form().DadOdeGrid.userCellDrag(1, grid::GridColValue, 3, grid::GridColValue);
  headless().expectKitError().number(opc::result::E_FAIL).answer(rt::kit::AnswerEndProgram);
  EXPECT_THROW(driver.menu(QStringLiteral("Form1.mnuItemRemoveItem")), rt::EndProgram);
  EXPECT_EQ(itemNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_EQ(serverIds(), itemNames());
}

}  // namespace
}  // namespace navtest
