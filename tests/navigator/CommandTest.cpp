// The vendor servers' command items: the command strings named after the tree's selected node
// (every shape of path, the ZQ connections, the root), and running a command item on a DA 1.0
// server (read) and a DA 2.0 server (write), with the procedure's messages and an unknown group.
#include "tests/navigator/VendorFixture.h"

namespace navtest {
namespace {

using namespace navigator;

// ---- Command strings ----------------------------------------------------------------------------------

struct ScopeCase {
  const char* name;
  QStringList path;  // the texts below the root; the last node is selected
  const char* scope;
  const char* value;   // MyValue before the call
  int32_t number;      // MyNumber
  const char* rowTag;  // the Tag of the leaf list's selected row
  const char* command;
  const char* object;  // MyNewStrDevice
  const char* device;  // strDevice
  const char* valueAfter;
};

void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

const QString ND = QStringLiteral("<New definition>");

// clang-format off
const ScopeCase scopeCases[] = {
    {"Root", {}, "&get_scope", "", 0, "", "&get_scope()", "", "", ""},
    {"Connection", {"PLC_1"}, "&get_scope", "", 0, "", "PLC_1&get_scope()", "", "PLC_1", ""},
    {"NewDefinitionBelowABranch", {"PLC_1", "DB", ND}, "&get_scope", "", 0, "",
     "PLC_1&get_scope(DB)", "DB", "PLC_1", ""},
    // The joined DBDB5 loses its first two characters; the node's text is found in any case.
    {"NewDefinitionTwoLevelsDown", {"PLC_1", "DB", "DB5", "<NEW DEFINITION>"}, "&get_scope", "", 0, "",
     "PLC_1&get_scope(DB5)", "DB5", "PLC_1", ""},
    {"BranchWithoutNewDefinition", {"PLC_1", "DB", "DB5"}, "&get_scope", "", 0, "",
     "PLC_1&get_scope(DB5)", "DB5", "PLC_1", ""},
    // Only the first occurrence counts; everything from it on is left out.
    {"NewDefinitionTextTwice", {"PLC_1", "M", "x<new definition>y", ND}, "&get_scope", "", 0, "",
     "PLC_1&get_scope(Mx)", "Mx", "PLC_1", ""},
    {"DefineOnAPlainConnection", {"[DP:Slave_3]", "I", ND}, "&set_object", "B005", 1, "",
     "[DP:Slave_3]&set_object(IB005,1D;yesno)", "I", "[DP:Slave_3]", "B005"},
    {"DefineInADataBlock", {"[ZQ:PLC_2]", "DB", "DB10", ND}, "&set_object", "W012", 4, "",
     "[ZQ:PLC_2]&set_object(DB10,W012,4;yes)", "DB10", "[ZQ:PLC_2]", "W012"},
    {"DefineAMarker", {"[ZQ:PLC_2]", "M", ND}, "&set_object", "W012", 1, "",
     "[ZQ:PLC_2]&set_object(MW012,1;no)", "M", "[ZQ:PLC_2]", "W012"},
    // Timers and counters are named by the value alone; a lower-case t is no timer.
    {"DefineATimer", {"[ZQ:PLC_2]", "T", ND}, "&set_object", "T11", 3, "",
     "[ZQ:PLC_2]&set_object(T11,3;no)", "", "[ZQ:PLC_2]", "T11"},
    {"LowerCaseT", {"[ZQ:PLC_2]", "t", ND}, "&set_object", "11", 1, "",
     "[ZQ:PLC_2]&set_object(t11,1;no)", "t", "[ZQ:PLC_2]", "11"},
    {"ValueStartingWithN", {"[ZQ:PLC_2]", "Z", ND}, "&set_object", "N7", 2, "",
     "[ZQ:PLC_2]&set_object(Z7,2;no)", "", "[ZQ:PLC_2]", "Z7"},
    // The ZQ marker counts only in exactly that letter case.
    {"LowerCaseMarker", {"[zq:PLC_2]", "M", ND}, "&set_object", "W012", 1, "",
     "[zq:PLC_2]&set_object(MW012,1D;yesno)", "M", "[zq:PLC_2]", "W012"},
    {"DeleteOnAPlainConnection", {"[DP:Slave_3]", "I"}, "&del_object", "", 0, "Is__Leaf",
     "[DP:Slave_3]&del_object(I)", "I", "[DP:Slave_3]", ""},
    // On a ZQ connection the object is named below its parent branch.
    {"DeleteInADataBlock", {"[ZQ:PLC_2]", "DB", "DB10"}, "&del_object", "", 0, "Is__Leaf",
     "[ZQ:PLC_2]&del_object(10)", "10", "[ZQ:PLC_2]", ""},
    {"DeleteWithoutALeafRow", {"[ZQ:PLC_2]", "DB", "DB10"}, "&del_object", "", 0, "Other",
     "", "DB10", "[ZQ:PLC_2]", ""},
    {"OtherWord", {"PLC_1", "DB", "DB5"}, "&scope", "", 0, "", "", "DB5", "PLC_1", ""},
};
// clang-format on

class ScopeTest : public NavigatorTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ScopeTest, TheCommandIsNamedAfterTheSelectedNode) {
  const ScopeCase& c = GetParam();
  NewDefinitionNodeText = ND;
  ui::TreeView& tree = nav().NavigatorTreeView;
  ui::NodeRef node = tree.Nodes().Add({}, ui::tvwLast, RootKey, RootKey);
  int key = 0;
  for (const QString& t : c.path) node = tree.Nodes().Add(node, ui::tvwChild, QStringLiteral("k%1").arg(++key), t);
  tree.setSelectedItem(node);
  ui::ListItemRef row = nav().NavigatorListView.ListItems().Add(0, QStringLiteral("xA"), QStringLiteral("A"));
  row->setTag(QString::fromLatin1(c.rowTag));
  row->setSelected(true);
  nav().MyValue = QString::fromLatin1(c.value);
  nav().MyNumber = c.number;

  QString object = QStringLiteral("old");
  QString device = QStringLiteral("old");
  EXPECT_EQ(nav().SetGetScope(QString::fromLatin1(c.scope), object, device), QString::fromLatin1(c.command));
  EXPECT_EQ(object, QString::fromLatin1(c.object));
  EXPECT_EQ(device, QString::fromLatin1(c.device));
  EXPECT_EQ(nav().MyValue, QString::fromLatin1(c.valueAfter));
  EXPECT_EQ(tree.PathSeparator(), TreeSeparator);
}

INSTANTIATE_TEST_SUITE_P(Commands, ScopeTest, ::testing::ValuesIn(scopeCases),
                         [](const ::testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.name); });

// ---- Running a command item ---------------------------------------------------------------------------

class CommandItemTest : public VendorTest {};

// Version 1: the command string is the item ID, read from the cache; the item is there only while
// the command runs, and the group is left unsubscribed.
TEST_F(CommandItemTest, AVersion1ServerAnswersAReadCommand) {
  browseVendor(VendorDa1);
  ASSERT_EQ(ServerOPCVersion, 1);
  NextItemClientHandle = 20;
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_2]&get_scope(DB1)"), QStringLiteral("ignored"),
                                       QStringLiteral("ignored"), QStringLiteral("&aliascreate")),
            QStringLiteral("2\r\nB\r\n0\r\n99\r\nW\r\n0\r\n98"));
  EXPECT_EQ(NextItemClientHandle, 21);
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_EQ(CurrentGroup, g1());
  EXPECT_EQ(g1()->IsSubscribed(), 0);
  EXPECT_FALSE(form().ReturnMyOPCGroup()->IsSubscribed());
  EXPECT_EQ(form().ReturnMyOPCGroup()->OPCItems()->Count(), 0);

  // An object defined by a read command is there afterwards.
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_2]&set_object(MW012,1;no)"), {}, {}, {}),
            QStringLiteral("MW012|UI2"));
  EXPECT_TRUE(serverLeaves(opc::Array<QString>{QStringLiteral("[ZQ:PLC_2]"), QStringLiteral("M")})
                  .contains(QStringLiteral("W012")));
}

// The procedure's own messages: a refused add, a refused read (with the server's reason), a
// refused write (the server's reason under its own title), and a group that is not there.
TEST_F(CommandItemTest, RefusedCommandsAreToldAndGiveAnEmptyAnswer) {
  browseVendor(VendorDa1);
  NextItemClientHandle = 30;
  // A server that denies the browser before the command item is added: the denial is told as the
  // group's error, and nothing is added.
  faults().failCall(VendorDa1, QStringLiteral("CreateBrowser"), opc::result::E_ACCESSDENIED, QStringLiteral("Denied."));
  headless()
      .expectMsgBox(QStringLiteral("Denied.\r\n\r\n") + message(1107))
      .title(message(1108) + QStringLiteral(" '") + NewGroupNodeText + QStringLiteral("'"))
      .style(ui::vbOKOnly);
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_2]&get_scope(DB1)"), {}, {}, {}), QString());
  EXPECT_EQ(form().ReturnMyOPCGroup()->OPCItems()->Count(), 0);
  EXPECT_EQ(NextItemClientHandle, 31);

  headless().expectMsgBox(message(1812)).title(message(1813)).style(ui::vbOKOnly);
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_9]&get_scope()"), {}, {}, {}), QString());
  EXPECT_EQ(NextItemClientHandle, 32);  // a refused add uses up its handle
  EXPECT_EQ(g1()->m_Items.Count(), 0);

  const QString noObject = form().ReturnMyOPCServer()->GetErrorString(opc::sim::vendor::E_NOOBJECT);
  headless().expectMsgBox(message(1295) + QStringLiteral("\r\n") + noObject).style(ui::vbOKOnly);
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_2]&set_object(DB99,W012,1;yes)"), {}, {}, {}),
            QString());
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_EQ(form().ReturnMyOPCGroup()->OPCItems()->Count(), 0);

  // No group of that name: nothing is added and no handle is used.
  CurrentGroupName = QStringLiteral("g1");
  headless().expectMsgBox(message(1297)).style(ui::vbOKOnly);
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("[ZQ:PLC_2]&get_scope(DB1)"), {}, {}, {}), QString());
  EXPECT_EQ(NextItemClientHandle, 33);
  EXPECT_EQ(headless().report(), QString());
}

// Version 2: the item ID is base, word and definition; the original name is written and returned
// when the server accepts it.
TEST_F(CommandItemTest, AVersion2ServerTakesAWrittenCommand) {
  browseVendor(VendorDa2);
  ASSERT_EQ(ServerOPCVersion, 2);
  NextItemClientHandle = 50;
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("Spd"), QStringLiteral("ZQ:[PLC_1]"), QStringLiteral("DB5,W10"),
                                       QStringLiteral("&aliascreate")),
            QStringLiteral("DB5,W10"));
  EXPECT_EQ(NextItemClientHandle, 51);
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_EQ(serverLeaves(opc::Array<QString>{QStringLiteral("PLC_1"), QStringLiteral("Aliases")}),
            (QStringList{QStringLiteral("xMotor"), QStringLiteral("Spd")}));

  const QString noTarget = form().ReturnMyOPCServer()->GetErrorString(opc::sim::vendor::E_NOTARGET);
  headless().expectMsgBox(noTarget).title(message(1296)).style(ui::vbOKOnly);
  EXPECT_EQ(nav().AddItemNewDefinition(QStringLiteral("Ghost"), QStringLiteral("ZQ:[PLC_1]"), QStringLiteral("DB5,W99"),
                                       QStringLiteral("&aliascreate")),
            QString());
  EXPECT_EQ(g1()->m_Items.Count(), 0);
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace navtest

namespace navtest {
namespace {

// ---- The new-definition node ----------------------------------------------------------------------------

// The child of a branch with the new-definition node's text, or nullptr.
ui::NodeRef newDefinitionBelow(const ui::NodeRef& branch) {
  for (ui::NodeRef child = branch ? branch->Child() : nullptr; child; child = child->Next())
    if (child->Text() == NewDefinitionNodeText) return child;
  return nullptr;
}

// Version 1: a branch whose scope command answers gets the node, with the scope as its Tag (on
// other than ZQ connections less the object part that leads the answer); one without a scope gets
// none. The scope asked for is the opened branch's, whichever node is selected.
TEST_F(CommandItemTest, Version1BranchesWithAScopeGetTheNewDefinitionNode) {
  browseVendor(VendorDa1);
  select(QStringLiteral("[ZQ:PLC_2]"));
  open(QStringLiteral("[ZQ:PLC_2]"));
  const ui::NodeRef db = nav().NavigatorTreeView.Nodes().Item(QStringLiteral("[ZQ:PLC_2]"))->Child();
  ASSERT_TRUE(db);
  ASSERT_EQ(db->Text(), QStringLiteral("DB"));
  EXPECT_FALSE(newDefinitionBelow(navNode(QStringLiteral("[ZQ:PLC_2]"))));
  select(db->Key());
  EXPECT_FALSE(newDefinitionBelow(db));  // the data blocks as a whole have no scope

  ui::NodeRef db1;
  for (ui::NodeRef c = db->Child(); c; c = c->Next())
    if (c->Text() == QStringLiteral("DB1")) db1 = c;
  ASSERT_TRUE(db1);
  open(db1->Key());  // opened with its plus button while DB stays selected
  EXPECT_EQ(nav().NavigatorTreeView.SelectedItem(), db);
  const ui::NodeRef node = newDefinitionBelow(db1);
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->Key().startsWith(NewDefinitionNodeText));
  EXPECT_EQ(node->Image(), ImageNewDefinition);
  EXPECT_EQ(node->ExpandedImage(), ImageNewDefinition);
  EXPECT_EQ(node->Tag(), QStringLiteral("2\r\nB\r\n0\r\n99\r\nW\r\n0\r\n98"));
  // The node is no child for the branch's images, and browsing it again adds no second one.
  EXPECT_EQ(db1->Image(), ImageBranch);
  EXPECT_EQ(g1()->m_Items.Count(), 0);

  open(QStringLiteral("[DP:Slave_3]"));
  const ui::NodeRef input = navNode(QStringLiteral("[DP:Slave_3]"))->Child();
  ASSERT_TRUE(input);
  select(input->Key());
  ASSERT_TRUE(newDefinitionBelow(input));
  EXPECT_EQ(newDefinitionBelow(input)->Tag(), QStringLiteral("1\r\nB\r\n0\r\n31"));
  EXPECT_EQ(headless().report(), QString());
}

// Version 2: the node stays below branches whose object kind is a number other than 6.
TEST_F(CommandItemTest, Version2BranchesOfAnObjectKindGetTheNewDefinitionNode) {
  browseVendor(VendorDa2);
  open(QStringLiteral("PLC_1"));
  EXPECT_FALSE(newDefinitionBelow(navNode(QStringLiteral("PLC_1"))));  // no object kind
  EXPECT_EQ(AliasBranchItemID, QStringLiteral("ZQ:[PLC_1]Aliases"));
  open(QStringLiteral("ZQ:[PLC_1]DB5"));
  EXPECT_TRUE(newDefinitionBelow(navNode(QStringLiteral("ZQ:[PLC_1]DB5"))));
  open(QStringLiteral("ZQ:[PLC_1]Aliases"));
  EXPECT_FALSE(newDefinitionBelow(navNode(QStringLiteral("ZQ:[PLC_1]Aliases"))));

  // Browsing the level again gives it one node again.
  select(QStringLiteral("ZQ:[PLC_1]DB5"));
  headless().expectPopupMenu(QStringLiteral("mnuBrowse")).choose(QStringLiteral("mnuBrowseThisLevelAgain"));
  driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("rclick"),
              QStringLiteral("ZQ:[PLC_1]DB5"));
  int nodes = 0;
  for (ui::NodeRef c = navNode(QStringLiteral("ZQ:[PLC_1]DB5"))->Child(); c; c = c->Next())
    nodes += c->Text() == NewDefinitionNodeText ? 1 : 0;
  EXPECT_EQ(nodes, 1);
  EXPECT_EQ(headless().report(), QString());
}

// A DA 1.0 server of another maker takes no command item: it is not asked, and gets no node.
TEST_F(CommandItemTest, OtherVersion1ServersAreNotAsked) {
  browseVendor(QStringLiteral("Nav.Legacy.1"));
  ASSERT_EQ(ServerOPCVersion, 1);
  const int32_t handles = NextItemClientHandle;
  open(QStringLiteral("Area"));
  EXPECT_FALSE(newDefinitionBelow(navNode(QStringLiteral("Area"))));
  EXPECT_EQ(NextItemClientHandle, handles);
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace navtest
