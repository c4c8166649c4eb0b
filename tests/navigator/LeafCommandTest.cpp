// The leaf list's commands on the vendor's servers: the alias popup (which entries an alias and a
// plain leaf offer, rename, properties), creating an alias in the alias dialog and deleting it
// again (with the re-browse of its branch and of the alias branch), select-all, deleting the
// object of a branch on DA 1.0 and DA 2.0 servers, the display switch and the double-click.
#include "tests/navigator/VendorFixture.h"

#include "dialogs/AvailablePropertiesDialog.h"
#include "navigator/AliasCreateOnly.h"

namespace navtest {
namespace {

using namespace navigator;

const QString DB5 = QStringLiteral("ZQ:[PLC_1]DB5");
const QString Aliases = QStringLiteral("ZQ:[PLC_1]Aliases");
const QString DB5Path = QStringLiteral("Connections\\PLC_1\\DB5");
const QString AliasesPath = QStringLiteral("Connections\\PLC_1\\Aliases");

class LeafCommandTest : public VendorTest {
 protected:
  // The DA 2.0 server with its first connection opened (which notes the alias branch) and the
  // data block listed.
  void listDataBlock() {
    browseVendor(VendorDa2);
    open(QStringLiteral("PLC_1"));
    select(DB5);
  }
  // The enabled state of the alias menu's entries while it is open: "property rename create
  // delete", each 1 or 0.
  QString aliasMenuState() {
    auto bit = [](const ui::Menu& m) { return m.Enabled() ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{bit(nav().mnuAliasesProperty), bit(nav().mnuAliasesRename), bit(nav().mnuAliasesCreateAlias),
                       bit(nav().mnuAliasesDelete)}
        .join(QLatin1Char(' '));
  }
  QStringList rowKeys() {
    QStringList keys;
    const ui::ListItemCollection& rows = nav().NavigatorListView.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) keys << rows.Item(i)->Key();
    return keys;
  }
};

TEST_F(LeafCommandTest, AnAliasIsCreatedListedAndDeletedAgain) {
  listDataBlock();
  open(Aliases);
  ASSERT_EQ(cachedIds(AliasesPath), QStringList{QStringLiteral("xMotor")});
  ASSERT_EQ(AliasBranchItemID, Aliases);

  // A plain leaf offers its properties and a new alias.
  QString state;
  onRow("click", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  headless()
      .expectPopupMenu(QStringLiteral("mnuAliases"))
      .whileOpen([&] { state = aliasMenuState(); })
      .choose(QStringLiteral("mnuAliasesCreateAlias"));
  headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
    driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Spd"));
    driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
  });
  onRow("rclick", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  EXPECT_EQ(state, QStringLiteral("1 0 1 0"));
  EXPECT_FALSE(forms::AliasCreateOnly.isLoaded());

  // The alias is on the server, in the list (keyed as the leaf list keys its rows) and in the cache.
  EXPECT_TRUE(serverLeaves(opc::Array<QString>{QStringLiteral("PLC_1"), QStringLiteral("DB5")})
                  .contains(QStringLiteral("Spd")));
  const ui::ListItemRef row = nav().NavigatorListView.ListItems().find(QStringLiteral("xZQ:[PLC_1]Spd"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Text(), QStringLiteral("Spd"));
  EXPECT_EQ(row->Tag(), TagLeaf);
  EXPECT_EQ(row->SmallIcon(), ImageLeaf);
  EXPECT_EQ(QStringList({row->SubItems(1), row->SubItems(2), row->SubItems(3)}),
            QStringList({QStringLiteral("ZQ:[PLC_1]Spd"), QStringLiteral("ZQ:[PLC_1]"), QStringLiteral("DB5,W10")}));
  EXPECT_TRUE(row->Selected());
  EXPECT_EQ(cachedIds(DB5Path).last(), QStringLiteral("ZQ:[PLC_1]Spd"));
  // The alias branch is to be browsed again: its leaves are no longer cached, it has a
  // placeholder, and it is forgotten until its parent level is browsed again.
  EXPECT_EQ(nav().CollectionLeafArray.find(AliasesPath), nullptr);
  EXPECT_EQ(navNode(Aliases)->Image(), ImageUnbrowsed);
  EXPECT_EQ(navNode(Aliases)->Child()->Tag(), TagDummy);
  EXPECT_EQ(AliasBranchItemID, QString());
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("collapse"), Aliases);
  open(Aliases);
  EXPECT_EQ(cachedIds(AliasesPath), (QStringList{QStringLiteral("xMotor"), QStringLiteral("ZQ:[PLC_1]Spd")}));

  // Browsing the connection again notes the alias branch again; the data block lists the alias.
  select(QStringLiteral("PLC_1"));
  headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseThisLevelAgain"));
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), QStringLiteral("PLC_1"));
  open(QStringLiteral("PLC_1"));
  open(Aliases);
  select(DB5);
  ASSERT_TRUE(cachedIds(DB5Path).contains(QStringLiteral("ZQ:[PLC_1]Spd")));
  ASSERT_EQ(AliasBranchItemID, Aliases);

  // An alias offers its properties, rename and delete; deleting it asks first.
  onRow("click", QStringLiteral("xZQ:[PLC_1]Spd"));
  headless()
      .expectPopupMenu(QStringLiteral("mnuAliases"))
      .whileOpen([&] { state = aliasMenuState(); })
      .choose(QStringLiteral("mnuAliasesDelete"));
  headless().expectMsgBox(message(1271)).title(message(1272)).style(ui::vbYesNo).answer(ui::vbYes);
  onRow("rclick", QStringLiteral("xZQ:[PLC_1]Spd"));
  EXPECT_EQ(state, QStringLiteral("1 1 0 1"));
  EXPECT_FALSE(rowKeys().contains(QStringLiteral("xZQ:[PLC_1]Spd")));
  EXPECT_FALSE(serverLeaves(opc::Array<QString>{QStringLiteral("PLC_1"), QStringLiteral("DB5")})
                   .contains(QStringLiteral("Spd")));
  // Both branches were browsed again.
  EXPECT_FALSE(cachedIds(DB5Path).contains(QStringLiteral("ZQ:[PLC_1]Spd")));
  EXPECT_EQ(cachedIds(AliasesPath), QStringList{QStringLiteral("xMotor")});
  EXPECT_EQ(headless().report(), QString());
}

// No menu for two selected rows; rename, No to the delete question and a dismissed menu change
// nothing; the properties entry hands the row's item ID to the properties dialog.
TEST_F(LeafCommandTest, ThePopupsOtherWaysChangeNothing) {
  listDataBlock();
  const QString w10 = QStringLiteral("x") + DB5 + QStringLiteral(",W10");
  const QString w12 = QStringLiteral("x") + DB5 + QStringLiteral(",W12");
  onRow("click", w10);
  onRow("ctrlclick", w12);
  onRow("rclick", w12);  // a right click on a selected row keeps both selected: no menu
  EXPECT_EQ(headless().report(), QString());

  onRow("click", w12);
  int properties = 0;
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesProperty"));
  headless().expectForm(QStringLiteral("AvailablePropertiesDialog")).act([&](ui::Form& dialog) {
    properties = dynamic_cast<AvailablePropertiesDialog&>(dialog).PropertyListView.ListItems().Count();
    dialog.unload();
  });
  onRow("rclick", w12);
  EXPECT_GT(properties, 0);  // the properties of the row's item
  EXPECT_EQ(AvailablePropertiesDialogVariable, QString());
  EXPECT_EQ(nav().mnuAliasesSelected, 4);

  headless().expectPopupMenu(QStringLiteral("mnuAliases")).dismiss();
  onRow("rclick", w12);
  EXPECT_EQ(nav().mnuAliasesSelected, -1);

  // An alias: rename does nothing, and No keeps it.
  open(Aliases);
  select(Aliases);
  onRow("click", QStringLiteral("xxMotor"));
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesRename"));
  onRow("rclick", QStringLiteral("xxMotor"));
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesDelete"));
  headless().expectMsgBox(message(1271)).answer(ui::vbNo);
  onRow("rclick", QStringLiteral("xxMotor"));
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("xxMotor")});
  EXPECT_EQ(serverLeaves(opc::Array<QString>{QStringLiteral("PLC_1"), QStringLiteral("Aliases")}),
            QStringList{QStringLiteral("xMotor")});
  EXPECT_EQ(headless().report(), QString());
}

// The item ID of a row comes from its first sub-item, not from its key: a row keyed "xMotor" may
// stand for the item "xMotor".
TEST_F(LeafCommandTest, TheItemIdOfARowIsItsFirstSubItem) {
  listDataBlock();
  ui::ListItemRef row = nav().NavigatorListView.ListItems().Add(0, QStringLiteral("xMotor"), QStringLiteral("xMotor"));
  row->setTag(TagLeaf);
  row->setSubItems(1, QStringLiteral("xMotor"));
  onRow("click", QStringLiteral("xMotor"));
  QString state;
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).whileOpen([&] { state = aliasMenuState(); }).dismiss();
  onRow("rclick", QStringLiteral("xMotor"));
  EXPECT_EQ(state, QStringLiteral("1 1 0 1"));  // an alias
  EXPECT_EQ(headless().report(), QString());
}

// Creating an alias that exists already, once the branch's leaves were listed afresh, replaces its
// row: the list shows the alias once.
TEST_F(LeafCommandTest, AnAliasCreatedAgainIsListedOnce) {
  listDataBlock();
  const QString w10 = QStringLiteral("x") + DB5 + QStringLiteral(",W10");
  const QString spd = QStringLiteral("ZQ:[PLC_1]Spd");
  auto createSpd = [&] {
    onRow("click", w10);
    headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
    headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
      driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Spd"));
      driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
    });
    onRow("rclick", w10);
  };
  auto spdRows = [&] { return listed().filter(QStringLiteral("|") + spd + QStringLiteral("|")); };
  createSpd();
  ASSERT_EQ(spdRows().size(), 1);
  select(QStringLiteral("PLC_1"));
  select(DB5);
  ASSERT_TRUE(rowKeys().contains(QStringLiteral("x") + spd));
  createSpd();
  EXPECT_EQ(spdRows(), QStringList{QStringLiteral("Spd|ZQ:[PLC_1]Spd|ZQ:[PLC_1]|DB5,W10")});
  EXPECT_TRUE(nav().NavigatorListView.ListItems().find(QStringLiteral("x") + spd)->Selected());
  EXPECT_EQ(headless().report(), QString());
}

// Cancel closes the dialog and changes nothing; OK with an empty name sends no command but still
// marks the alias branch; a leaf whose item ID does not hold the branch's base empties the name.
TEST_F(LeafCommandTest, TheAliasDialogSendsNothingWithoutAName) {
  listDataBlock();
  const int32_t handles = NextItemClientHandle;
  onRow("click", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
  headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
    driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Spd"));
    driver.key(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Escape"));
  });
  onRow("rclick", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  EXPECT_FALSE(forms::AliasCreateOnly.isLoaded());
  EXPECT_EQ(NextItemClientHandle, handles);
  EXPECT_EQ(AliasBranchItemID, Aliases);

  onRow("click", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
  headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
    driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
  });
  onRow("rclick", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  EXPECT_EQ(NextItemClientHandle, handles);
  EXPECT_EQ(AliasBranchItemID, QString());
  EXPECT_EQ(navNode(Aliases)->Image(), ImageUnbrowsed);

  // The alias branch's own leaf xMotor has an item ID without the base "ZQ:[PLC_1]".
  open(Aliases);
  select(Aliases);
  ASSERT_EQ(rowKeys(), QStringList{QStringLiteral("xxMotor")});
  nav().NavigatorListView.ListItems().Item(1)->setSubItems(1, QStringLiteral("nothing"));  // no alias: create
  onRow("click", QStringLiteral("xxMotor"));
  headless().expectPopupMenu(QStringLiteral("mnuAliases")).choose(QStringLiteral("mnuAliasesCreateAlias"));
  headless().expectForm(QStringLiteral("AliasCreateOnly")).act([this](ui::Form&) {
    driver.type(QStringLiteral("AliasCreateOnly.AliasName"), QStringLiteral("Other"));
    driver.click(QStringLiteral("AliasCreateOnly.cmdOK"));
  });
  onRow("rclick", QStringLiteral("xxMotor"));
  EXPECT_EQ(NextItemClientHandle, handles);
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("xxMotor")});
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(LeafCommandTest, CtrlASelectsEveryRowOnceOneIsSelected) {
  listDataBlock();
  auto selectedRows = [this] {
    int n = 0;
    const ui::ListItemCollection& rows = nav().NavigatorListView.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) n += rows.Item(i)->Selected() ? 1 : 0;
    return n;
  };
  nav().NavigatorListView.setSelectedItem(nullptr);
  keyOnList(QStringLiteral("Ctrl+A"));
  EXPECT_EQ(selectedRows(), 0);
  onRow("click", QStringLiteral("x") + DB5 + QStringLiteral(",W12"));
  keyOnList(QStringLiteral("Shift+A"));
  EXPECT_EQ(selectedRows(), 1);
  keyOnList(QStringLiteral("Ctrl+A"));
  EXPECT_EQ(selectedRows(), 2);
}

// Ctrl+Shift+Alt+D deletes the object of the selected branch: on a DA 1.0 server judged by the
// answer read, on a DA 2.0 server by the result of the write. The tree loses the branch; the
// list keeps its rows.
TEST_F(LeafCommandTest, TheDeleteKeyDeletesTheBranchsObject) {
  browseVendor(VendorDa1);
  open(QStringLiteral("[ZQ:PLC_2]"));
  const ui::NodeRef db = navNode(QStringLiteral("[ZQ:PLC_2]"))->Child();
  open(db->Key());
  ui::NodeRef db1;
  for (ui::NodeRef c = db->Child(); c; c = c->Next())
    if (c->Text() == QStringLiteral("DB1")) db1 = c;
  ASSERT_TRUE(db1);
  const QString db1Key = db1->Key();
  select(db1Key);
  onRow("click", QStringLiteral("x[ZQ:PLC_2]DB1,W0"));
  keyOnList(QStringLiteral("Ctrl+Shift+Alt+D"));
  EXPECT_FALSE(navNode(db1Key));
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("x[ZQ:PLC_2]DB1,W0")});
  EXPECT_EQ(serverLeaves(opc::Array<QString>{QStringLiteral("[ZQ:PLC_2]"), QStringLiteral("DB")}), QStringList{});

  // A refused delete: the server's reason, then the failure; the tree keeps the branch.
  const ui::NodeRef marker = db->Next();
  ASSERT_EQ(marker->Text(), QStringLiteral("M"));
  select(marker->Key());
  onRow("click", QStringLiteral("x[ZQ:PLC_2]MW10"));
  const QString noObject = form().ReturnMyOPCServer()->GetErrorString(opc::sim::vendor::E_NOOBJECT);
  headless().expectMsgBox(message(1295) + QStringLiteral("\r\n") + noObject);
  headless().expectMsgBox(message(1280)).style(ui::vbOKOnly);
  keyOnList(QStringLiteral("Ctrl+Shift+Alt+D"));
  EXPECT_TRUE(navNode(marker->Key()));
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(LeafCommandTest, OnADa2ServerTheWritesResultTellsWhetherTheObjectWentAway) {
  listDataBlock();
  onRow("click", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  keyOnList(QStringLiteral("Ctrl+Shift+Alt+D"));
  EXPECT_FALSE(navNode(DB5));
  EXPECT_EQ(serverLeaves(opc::Array<QString>{QStringLiteral("PLC_1")}), QStringList{});
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(LeafCommandTest, TheColumnHeadersAndTheTitleSwitchTheDisplay) {
  listDataBlock();
  ui::ListView& list = nav().NavigatorListView;
  driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("columnclick"), QStringLiteral("1"));
  EXPECT_EQ(list.View(), ui::lvwList);
  EXPECT_TRUE(nav().lblTitle[1].Visible());
  EXPECT_EQ(list.Top(), nav().NavigatorTreeView.Top());
  EXPECT_EQ(list.Height(), nav().NavigatorTreeView.Height());

  driver.click(QStringLiteral("frmNavigator.lblTitle(1)"));
  EXPECT_EQ(list.View(), ui::lvwReport);
  EXPECT_FALSE(nav().lblTitle[1].Visible());
  EXPECT_EQ(list.Top(), nav().lblTitle[0].Top());
  EXPECT_EQ(list.Height(), nav().NavigatorTreeView.Height() + nav().lblTitle[0].Height() - 40);
}

// A double-click on a leaf row does nothing; on a row whose Tag names a branch it lists that
// branch.
TEST_F(LeafCommandTest, ADoubleClickOpensOnlyARowThatNamesABranch) {
  listDataBlock();
  onRow("dblclick", QStringLiteral("x") + DB5 + QStringLiteral(",W10"));
  EXPECT_EQ(nav().NavigatorTreeView.SelectedItem(), navNode(DB5));
  EXPECT_EQ(rowKeys().size(), 2);

  ui::ListItemRef row = nav().NavigatorListView.ListItems().Add(0, QStringLiteral("toAliases"), QStringLiteral("A"));
  row->setTag(Aliases);
  onRow("dblclick", QStringLiteral("toAliases"));
  EXPECT_EQ(nav().NavigatorTreeView.SelectedItem(), navNode(Aliases));
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("xxMotor")});
}

}  // namespace
}  // namespace navtest
