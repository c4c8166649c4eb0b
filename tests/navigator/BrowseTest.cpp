// Browsing: the tree model of a hierarchical and of a flat server (node kinds, keys, Tags, images,
// placeholders), opening a branch once, listing a node's leaves from the leaf cache, browsing a
// level again, and a server that fails while a level is read.
#include "dialogs/AvailablePropertiesDialog.h"
#include "tests/navigator/NavigatorFixture.h"

namespace navtest {
namespace {

using namespace navigator;

TEST_F(NavigatorTest, TheFirstLevelHasUnbrowsedBranchesWithPlaceholders) {
  const int32_t dummiesBefore = DummyNodeCounter;
  browse();

  const ui::NodeRef root = navNode(RootKey);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Text(), RootKey);
  EXPECT_EQ(root->Tag(), QString());
  EXPECT_EQ(root->Image(), ImageRoot);
  EXPECT_TRUE(root->Expanded());
  EXPECT_EQ(cachedIds(RootKey), QStringList{QStringLiteral("Top")});
  EXPECT_EQ(DummyNodeCounter, dummiesBefore + 2);

  for (const QString& key : {QStringLiteral("Plant"), QStringLiteral("Tank")}) {
    const ui::NodeRef branch = navNode(key);
    ASSERT_TRUE(branch) << key.toStdString();
    EXPECT_EQ(branch->Parent(), root);
    EXPECT_EQ(branch->Tag(), TagFirstLevelBranch);
    EXPECT_EQ(branch->Image(), ImageUnbrowsed);
    EXPECT_EQ(branch->SelectedImage(), ImageUnbrowsed);
    ASSERT_EQ(branch->Children(), 1);
    const ui::NodeRef dummy = branch->Child();
    EXPECT_EQ(dummy->Tag(), TagDummy);
    EXPECT_EQ(dummy->Text(), TagDummy);
    EXPECT_TRUE(dummy->Key().startsWith(TagDummy));
    EXPECT_EQ(dummy->BackColor(), DummyColor);
    EXPECT_EQ(dummy->ForeColor(), DummyColor);
  }
}

TEST_F(NavigatorTest, OpeningABranchBrowsesItOnceAndSelectingItListsItsLeaves) {
  browse();
  open(QStringLiteral("Plant"));

  // The placeholder made way for the level: deeper branches, themselves unbrowsed.
  const ui::NodeRef plant = navNode(QStringLiteral("Plant"));
  EXPECT_EQ(plant->Image(), ImageBranch);
  EXPECT_EQ(plant->ExpandedImage(), ImageBranchOpen);
  ASSERT_EQ(plant->Children(), 2);
  const ui::NodeRef line = navNode(QStringLiteral("Plant.Line1"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Tag(), TagBranch);
  EXPECT_EQ(line->Image(), ImageUnbrowsed);
  EXPECT_EQ(line->Child()->Tag(), TagDummy);
  // The leaves are cached under the node's path, with the tree's own separator; their base is the
  // branch's vendor property.
  EXPECT_EQ(cachedIds(QStringLiteral("Connections\\Plant")), QStringList{QStringLiteral("Plant.Mode")});
  EXPECT_EQ(nav().CollectionLeafArray.find(QStringLiteral("Connections\\Plant"))->front().base,
            QStringLiteral("PLC1."));
  EXPECT_EQ(nav().NavigatorTreeView.PathSeparator(), TreeSeparator);

  // An empty branch shows that it is empty.
  open(QStringLiteral("Plant.Empty"));
  const ui::NodeRef empty = navNode(QStringLiteral("Plant.Empty"));
  EXPECT_EQ(empty->Image(), ImageEmpty);
  EXPECT_EQ(empty->SelectedImage(), ImageEmpty);
  EXPECT_EQ(empty->ExpandedImage(), ImageEmpty);
  EXPECT_EQ(empty->Children(), 0);

  // Selecting a branch that was not opened browses it and lists its leaves in cache order.
  select(QStringLiteral("Plant.Line1"));
  EXPECT_EQ(listed(),
            (QStringList{QStringLiteral("Speed|Plant.Line1.Speed||"), QStringLiteral("Temp|Plant.Line1.Temp||"),
                         QStringLiteral("Count|Plant.Line1.Count||")}));
  const ui::ListItemRef row = nav().NavigatorListView.ListItems().find(QStringLiteral("xPlant.Line1.Speed"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Tag(), TagLeaf);
  EXPECT_EQ(row->SmallIcon(), ImageLeaf);
  EXPECT_EQ(nav().DadOdeStatusBar.Panels().Item(1)->Text(), QStringLiteral("Line1 ") + text(1316));
  EXPECT_EQ(nav().CollectionLeafArray.Count(), 4);  // root, Plant, Plant.Empty, Plant.Line1

  // Opening it again reads nothing new.
  const int32_t counter = BrowseCounter;
  open(QStringLiteral("Plant.Line1"));
  EXPECT_EQ(BrowseCounter, counter);
}

// A flat server, and the flat option on a hierarchical one: no branch nodes; every leaf of the
// address space is cached under the root, named by its item ID, with an empty base.
struct FlatCase {
  const char* name;
  const char* server;
  int16_t flatOption;
  const char* ids;
};

class FlatTest : public NavigatorTest, public ::testing::WithParamInterface<FlatCase> {};

TEST_P(FlatTest, AllLeavesAreListedUnderTheRoot) {
  const FlatCase& c = GetParam();
  BrowseFlatOption = c.flatOption;
  browse(QString::fromLatin1(c.server));
  BrowseFlatOption = 0;
  EXPECT_EQ(nav().NavigatorTreeView.Nodes().Count(), 1);
  EXPECT_FALSE(FlatAddressSpace);
  const QStringList ids = QString::fromLatin1(c.ids).split(QLatin1Char(' '));
  EXPECT_EQ(cachedIds(RootKey), ids);
  select(RootKey);
  ASSERT_EQ(listed().size(), ids.size());
  EXPECT_EQ(listed().front(), ids.front() + QLatin1Char('|') + ids.front() + QStringLiteral("||"));
}

INSTANTIATE_TEST_SUITE_P(
    Browse, FlatTest,
    ::testing::Values(FlatCase{"FlatServer", "Nav.Flat.1", 0, "Dev.Alpha Dev.Beta"},
                      FlatCase{"FlatOption", "Nav.Sim.1", 1,
                               "Top Plant.Mode Plant.Line1.Speed Plant.Line1.Temp Plant.Line1.Count Tank.Level"}),
    [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, AnEmptyAddressSpaceLeavesOnlyTheRoot) {
  connectWithGroup(QStringLiteral("G1"), true, QStringLiteral("Nav.Void.1"));
  headless().expectMsgBox(message(1294)).style(ui::vbOKOnly);
  nav().SetServer(form().ReturnMyOPCServer());
  EXPECT_EQ(nav().NavigatorTreeView.Nodes().Count(), 1);
  EXPECT_TRUE(navNode(RootKey));
}

// A server without a browser: the message; the old tree stays, its leaves are no longer cached,
// and the browse options cannot be chosen.
TEST_F(NavigatorTest, AServerWithoutABrowserIsTold) {
  browse();
  faults().failCall(NavSim, QStringLiteral("CreateBrowser"), opc::result::E_FAIL);
  headless().expectMsgBox(message(1291) + QStringLiteral("\r\n") + message(1292)).title(message(1293));
  nav().SetServer(form().ReturnMyOPCServer());
  EXPECT_TRUE(navNode(QStringLiteral("Plant")));
  EXPECT_EQ(nav().CollectionLeafArray.Count(), 0);
  select(RootKey);
  EXPECT_EQ(listed(), QStringList());

  nav().Hide();
  showGroup(QStringLiteral("G1"));
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    EXPECT_FALSE(nav().cmdButtons[2].Enabled());
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  nav().AddItemstoGroup(QStringLiteral("G1"));
}

// A server that fails while a level is read: what it did read is kept; the tree's separator and
// the browser's position are back, so that the next level is read as usual.
struct FailCase {
  const char* member;
  int children;     // of Plant afterwards
  const char* ids;  // cached for Plant
};

class FailingLevelTest : public NavigatorTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingLevelTest, TheNextBrowseStartsFromAKnownPlace) {
  const FailCase& c = GetParam();
  browse();
  faults().failCall(NavSim, QString::fromLatin1(c.member), opc::result::E_FAIL);
  open(QStringLiteral("Plant"));
  EXPECT_EQ(nav().NavigatorTreeView.PathSeparator(), TreeSeparator);
  EXPECT_EQ(navNode(QStringLiteral("Plant"))->Children(), c.children);
  const QString ids = QString::fromLatin1(c.ids);
  EXPECT_EQ(cachedIds(QStringLiteral("Connections\\Plant")), ids.isEmpty() ? QStringList() : ids.split(u' '));

  open(QStringLiteral("Tank"));
  EXPECT_EQ(cachedIds(QStringLiteral("Connections\\Tank")), QStringList{QStringLiteral("Tank.Level")});
  EXPECT_EQ(nav().NavigatorTreeView.PathSeparator(), TreeSeparator);
}

INSTANTIATE_TEST_SUITE_P(Browse, FailingLevelTest,
                         ::testing::Values(FailCase{"ShowBranches", 0, "Plant.Mode"}, FailCase{"ShowLeafs", 2, ""},
                                           // the level of the root: its branches are in the tree already
                                           FailCase{"MoveTo", 0, "Top"}),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.member); });

// The browse menu: a level browsed again loses its children and their cached leaves and is read
// anew; the list shows the node's leaves as first cached. Properties opens the available
// properties of the branch.
TEST_F(NavigatorTest, TheBrowseMenuBrowsesALevelAgain) {
  browse();
  open(QStringLiteral("Plant"));
  select(QStringLiteral("Plant.Line1"));  // browses Plant.Line1
  ASSERT_FALSE(cachedIds(QStringLiteral("Connections\\Plant\\Line1")).isEmpty());

  select(QStringLiteral("Plant"));
  headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseThisLevelAgain"));
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), QStringLiteral("Plant"));
  EXPECT_EQ(cachedIds(QStringLiteral("Connections\\Plant\\Line1")), QStringList());
  EXPECT_EQ(navNode(QStringLiteral("Plant.Line1"))->Image(), ImageUnbrowsed);
  EXPECT_EQ(navNode(QStringLiteral("Plant.Line1"))->Child()->Tag(), TagDummy);
  EXPECT_EQ(listed(), QStringList{QStringLiteral("Mode|Plant.Mode|PLC1.|")});
  EXPECT_EQ(nav().mnuBrowseSelected, 1);

  headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseProperty"));
  headless().expectForm(QStringLiteral("AvailablePropertiesDialog")).act([](ui::Form& dialog) { dialog.unload(); });
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), QStringLiteral("Plant"));
  EXPECT_EQ(AvailablePropertiesDialogVariable, QString());

  // Closed without a choice: nothing happens.
  headless().expectPopupMenu(QStringLiteral("mnuBrowse")).dismiss();
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), QStringLiteral("Plant"));
  EXPECT_EQ(listed().size(), 1);
}

// A level whose leaves the server refused is browsed again as the navigator shows next: its
// branches are made anew, unbrowsed. The list shows the level's new leaves, where the tree's
// selection went from the branch listed when the navigator closed, and that branch, clicked, is
// browsed and lists its leaves.
TEST_F(NavigatorTest, ABranchListedBelowALevelBrowsedAgainListsItsLeavesWhenClicked) {
  browse();
  nav().Hide();
  showGroup(QStringLiteral("G1"));
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    faults().failCall(NavSim, QStringLiteral("ShowLeafs"), opc::result::E_FAIL);
    open(QStringLiteral("Plant"));
    select(QStringLiteral("Plant.Line1"));
    EXPECT_EQ(cachedIds(QStringLiteral("Connections\\Plant")), QStringList());
    EXPECT_EQ(listed().size(), 3);
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  nav().AddItemstoGroup(QStringLiteral("G1"));
  headless().expectForm(QStringLiteral("frmNavigator")).act([this](ui::Form&) {
    EXPECT_EQ(nav().NavigatorTreeView.SelectedItem(), navNode(QStringLiteral("Plant")));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Mode|Plant.Mode|PLC1.|")});
    select(QStringLiteral("Plant.Line1"));
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("Speed|Plant.Line1.Speed||"), QStringLiteral("Temp|Plant.Line1.Temp||"),
                           QStringLiteral("Count|Plant.Line1.Count||")}));
    driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
  });
  nav().AddItemstoGroup(QStringLiteral("G1"));
}

// The flat list of the root, listed again by the browse menu and refused there: the next Item >
// Add browses the server anew, and the one after browses nothing.
TEST_F(NavigatorTest, ARefusedFlatListIsBrowsedAgainOnceAtTheNextAdd) {
  const QString flat = QStringLiteral("Nav.Flat.1");
  connectWithGroup(QStringLiteral("G1"), true, flat);
  int64_t browsers = 0;
  opc::CallFault counter;
  counter.progId = flat;
  counter.member = QStringLiteral("CreateBrowser");
  counter.times = 0;
  counter.action = [&browsers] { ++browsers; };
  faults().add(counter);
  for (int add = 1; add <= 3; ++add) {
    browsers = 0;
    headless().expectForm(QStringLiteral("frmNavigator")).act([this, add, &flat](ui::Form&) {
      select(RootKey);
      EXPECT_EQ(listed().size(), 2) << "Item > Add " << add;
      if (add == 1) {
        faults().failCall(flat, QStringLiteral("ShowLeafs"), opc::result::E_FAIL);
        headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseThisLevelAgain"));
        driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), RootKey);
      }
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
    showGroup(QStringLiteral("G1"));
    driver.menu(QStringLiteral("Form1.mnuGroupAddItem"));
    // The first: the browse, and the browse menu's.
    EXPECT_EQ(browsers, add == 1 ? 2 : add == 2 ? 1 : 0) << "browsers made at Item > Add " << add;
  }
}

// The tree leaves room for the new-definition node of the vendor's servers: a click on it lists
// its branch's leaves and opens the definition dialog only for a branch with an object type; it
// has no browse menu.
TEST_F(NavigatorTest, ANewDefinitionNodeListsItsBranchsLeaves) {
  browse();
  open(QStringLiteral("Plant"));
  ServerOPCVersion = 2;
  const ui::NodeRef node = nav().NavigatorTreeView.Nodes().Add(
      QStringLiteral("Plant"), ui::tvwChild, NewDefinitionNodeText + QStringLiteral("1"), NewDefinitionNodeText,
      ImageNewDefinition, ImageNewDefinition);
  node->setTag(TagNewDefinition);
  // A branch without an object type has no definition frame: the dialog does not open.
  select(node->Key());
  const ui::Form* dialog = ui::FormRefBase::find(QStringLiteral("New20DefinitionForm"))->peekForm();
  EXPECT_TRUE(!dialog || !dialog->isLoaded());
  EXPECT_EQ(listed(), QStringList{QStringLiteral("Mode|Plant.Mode|PLC1.|")});
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"), node->Key());  // no menu
  EXPECT_EQ(nav().MousePointer(), ui::vbDefault);
}

// The cached leaves come back exactly as they were added, whether their names end their item IDs
// or not, with empty texts, bases before the name or of their own, and alias targets.
TEST(LeafCacheTest, ListsGiveBackTheLeavesAsAdded) {
  auto t = [](const char* text) { return QString::fromUtf8(text); };
  const std::vector<LeafEntry> leaves = {
      {t("Tag1"), t("Plant.Tag1"), t("PLC1."), {}},  {t("Tag2"), t("Plant.Tag2"), t("PLC1."), {}},
      {t("Tag3"), t("Plant.Tag3"), t("Plant."), {}}, {t("Tag4"), t("Plant.Tag4"), t("Plant."), t("Plant.Tag1")},
      {t("Other"), t("Plant.Tag5"), t("PLC1."), {}}, {{}, t("Plant.Tag6"), {}, {}},
      {t("Tag7"), t("Tag7"), t("Tag7"), {}},         {t("x"), {}, {}, t("y")},
      {t("Plant.Tag8"), t("Plant.Tag8"), {}, {}},    {t("Tag9"), t("Plant.Tag9"), t("Other."), t("Plant.Tag9")},
  };
  LeafList list;
  for (const LeafEntry& leaf : leaves) list.push_back(leaf);
  LeafCache cache;
  ASSERT_TRUE(cache.Add(QStringLiteral("Connections\\Plant"), list));
  const LeafList* cached = cache.find(QStringLiteral("Connections\\Plant"));
  ASSERT_TRUE(cached);
  ASSERT_EQ(cached->size(), leaves.size());
  size_t i = 0;
  for (const LeafEntry& got : *cached) {
    const LeafEntry& want = leaves[i++];
    EXPECT_EQ(got.name, want.name) << i;
    EXPECT_EQ(got.itemId, want.itemId) << i;
    EXPECT_EQ(got.base, want.base) << i;
    EXPECT_EQ(got.aliasOf, want.aliasOf) << i;
  }
}

TEST(LeafCacheTest, TheFirstListUnderAKeyStays) {
  LeafCache cache;
  EXPECT_TRUE(cache.Add(QStringLiteral("Connections\\A"), {{QStringLiteral("x"), QStringLiteral("A.x"), {}, {}}}));
  EXPECT_FALSE(cache.Add(QStringLiteral("Connections\\A"), {{QStringLiteral("y"), QStringLiteral("A.y"), {}, {}}}));
  ASSERT_TRUE(cache.find(QStringLiteral("Connections\\A")));
  EXPECT_EQ(cache.find(QStringLiteral("Connections\\A"))->front().itemId, QStringLiteral("A.x"));
  cache.Remove(QStringLiteral("Connections\\A"));
  cache.Remove(QStringLiteral("missing"));
  EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
}  // namespace navtest
