// Clicks on the server tree: selecting a group subscribes it, shows its items and gives it its
// remembered active state; any other node leaves it unsubscribed and inactive with the remembered
// state kept; the current group's own node again changes nothing; a node that only carries the
// group's name (a server's ProgID) leaves it. Context menus and the no-local-servers hint.
#include "ConnectionFixture.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/Grid.h"

namespace connectiontest {
namespace {

using lang::LanguageResources;

class NodeSelectionTest : public ConnectionTest {
 protected:
  ui::Grid& grid() { return form().DadOdeGrid; }
};

TEST_F(NodeSelectionTest, SelectingAGroupShowsItsItemsSubscribesItAndGivesItItsRememberedState) {
  startWithGroup();

  EXPECT_EQ(CurrentGroup, group(G1));
  EXPECT_EQ(CurrentGroupName, G1);
  EXPECT_EQ(form().ReturnMyOPCGroup(), group(G1)->Disp());
  EXPECT_TRUE(opcGroup().IsSubscribed());
  EXPECT_EQ(group(G1)->IsSubscribed(), -1);
  EXPECT_TRUE(opcGroup().IsActive());  // created inactive, remembered active
  EXPECT_TRUE(GroupShownInGrid);
  EXPECT_EQ(status(), LanguageResources::Text(1000));
  EXPECT_EQ(grid().GridCellText(1, 1), QStringLiteral("Ramp"));
  EXPECT_EQ(grid().GridCellText(2, 1), QStringLiteral("Fixed"));
  EXPECT_EQ(grid().GridCellText(2, 2), QStringLiteral("7"));  // the first read
  EXPECT_TRUE(buttonEnabled(13));                             // deactivate offered
  EXPECT_FALSE(buttonEnabled(12));

  // Its values change live.
  const QString before = grid().GridCellText(1, 2);
  loop->advance(1000);
  EXPECT_NE(grid().GridCellText(1, 2), before);
}

// The node clicked, by a function of the node texts of the language.
class LeavingTest : public NodeSelectionTest, public ::testing::WithParamInterface<QString (*)()> {};

TEST_P(LeavingTest, AnyOtherNodeLeavesTheGroupUnsubscribedAndInactiveWithItsRememberedState) {
  startWithGroup();
  grid().setGridColumnWidth(3, 1234);
  clickNode(GetParam()());

  EXPECT_FALSE(opcGroup().IsSubscribed());
  EXPECT_EQ(group(G1)->IsSubscribed(), 0);
  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), -1);
  EXPECT_FALSE(CurrentGroup);
  EXPECT_FALSE(GroupShownInGrid);
  EXPECT_EQ(group(G1)->ColumnWidth(3), 1234);  // the layout is kept in the record
  EXPECT_EQ(grid().GridRowLimit(), 1);         // and the grid emptied
  loop->advance(1000);
  EXPECT_EQ(grid().GridCellText(1, 1), QString());  // no more values arrive

  // Selected again, it is shown, subscribed and active again.
  clickNode(G1Key);
  EXPECT_TRUE(opcGroup().IsSubscribed());
  EXPECT_TRUE(opcGroup().IsActive());
  EXPECT_EQ(grid().GridCellText(1, 1), QStringLiteral("Ramp"));
}

INSTANTIATE_TEST_SUITE_P(Nodes, LeavingTest,
                         ::testing::Values(
                             +[] { return Sim; },                             // its server
                             +[] { return newGroupKey(); },                   // the new-group node
                             +[] { return LanguageResources::Text(500); },    // the root
                             +[] { return QStringLiteral("Test.Old.1"); }));  // another server

TEST_F(NodeSelectionTest, AGroupRememberedInactiveIsSelectedInactive) {
  startWithGroup(G1, false);
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), 0);
  EXPECT_TRUE(opcGroup().IsSubscribed());
  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_TRUE(buttonEnabled(12));  // activate offered
  EXPECT_FALSE(buttonEnabled(13));
  EXPECT_TRUE(form().mnuGroupActivate.Enabled());
  EXPECT_FALSE(form().mnuGroupDeactivate.Enabled());
}

TEST_F(NodeSelectionTest, TheCurrentGroupsNodeClickedAgainChangesNothing) {
  startWithGroup();
  grid().setGridCellText(1, 8, QStringLiteral("mark"));  // a refill would empty it
  clickNode(G1Key);

  EXPECT_EQ(CurrentGroup, group(G1));
  EXPECT_TRUE(opcGroup().IsSubscribed());
  EXPECT_TRUE(opcGroup().IsActive());
  EXPECT_TRUE(GroupShownInGrid);
  EXPECT_EQ(grid().GridCellText(1, 8), QStringLiteral("mark"));
}

TEST_F(NodeSelectionTest, AServerNodeNamedLikeTheCurrentGroupLeavesTheGroup) {
  const QString name = QStringLiteral("Other.Server.1");  // the ProgID of another local server
  startWithGroup(name);
  ASSERT_TRUE(opcGroup(name).IsSubscribed());

  clickNode(name);  // the server's node, whose text is the group's name

  EXPECT_FALSE(CurrentGroup);
  EXPECT_FALSE(opcGroup(name).IsSubscribed());
  EXPECT_FALSE(opcGroup(name).IsActive());
  EXPECT_EQ(group(name)->MemoryGroupStatus(), -1);
  EXPECT_EQ(grid().GridRowLimit(), 1);
}

TEST_F(NodeSelectionTest, AGroupNodeThatNamesNoGroupShowsAMessageAndNoMenu) {
  startWithGroup();
  clickNode(Sim);
  node(G1Key)->setText(QStringLiteral("Nope"));
  headless().expectMsgBox(QStringLiteral("The group Nope was not found.")).style(ui::vbOKOnly).answer(ui::vbOK);
  rightClickNode(G1Key);  // no context menu follows

  EXPECT_FALSE(CurrentGroup);
  EXPECT_FALSE(GroupShownInGrid);
}

TEST_F(NodeSelectionTest, TheGroupsContextMenuRunsTheChosenCommandAfterItHasClosed) {
  startWithGroup();
  headless().expectPopupMenu(QStringLiteral("mnuGroup")).choose(QStringLiteral("mnuGroupDeactivate"));
  rightClickNode(G1Key);

  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), 0);
  EXPECT_EQ(node(G1Key)->Image(), 25);
  EXPECT_EQ(node(G1Key)->SelectedImage(), 26);
  EXPECT_EQ(form().mnuGroupSelected, 0);

  // Closed without a choice: nothing runs, and the menu bar's entries run at once again.
  headless().expectPopupMenu(QStringLiteral("mnuGroup")).dismiss();
  rightClickNode(G1Key);
  EXPECT_EQ(form().mnuGroupSelected, 0);
  EXPECT_FALSE(opcGroup().IsActive());
  driver.menu(QStringLiteral("Form1.mnuGroupActivate"));
  EXPECT_TRUE(opcGroup().IsActive());
}

TEST_F(NodeSelectionTest, ADoubleClickOnTheNewGroupNodeOffersANewGroup) {
  startWithGroup();
  expectNewGroupDialogCreates(QStringLiteral("G2"));
  dblClickNode(newGroupKey());

  ASSERT_TRUE(group(QStringLiteral("G2")));
  ASSERT_TRUE(node(Sim + QStringLiteral("G2")));
  EXPECT_EQ(node(Sim + QStringLiteral("G2"))->Next()->Key(), newGroupKey());
  EXPECT_EQ(CurrentGroup, group(QStringLiteral("G2")));
  EXPECT_FALSE(opcGroup().IsSubscribed());  // the click before the double-click left G1
}

TEST_F(NodeSelectionTest, WithoutLocalServersTheFirstClickOnTheLocalServersNodeShowsAHint) {
  start(QByteArrayLiteral(R"({"local": {"servers": []}})"), {});
  const QString localRoot = LanguageResources::Text(501);
  headless()
      .expectMsgBox(QStringLiteral("No OPC server was found on this computer.\r\n\r\n"
                                   "To use OPC Vindle with a server on this computer, install an OPC Data Access "
                                   "server first.\r\n\r\n"
                                   "You can also add a server of another computer under \"Remote servers\".\r\n\r\n"
                                   "This hint is shown only once."))
      .style(ui::vbOKOnly)
      .answer(ui::vbOK);
  clickNode(localRoot);
  clickNode(localRoot);  // once only
}

TEST_F(NodeSelectionTest, AClickOnAnotherNodeFirstClearsTheHint) {
  start(QByteArrayLiteral(R"({"local": {"servers": []}})"), {});
  clickNode(LanguageResources::Text(500));
  clickNode(LanguageResources::Text(501));
  EXPECT_EQ(headless().shown(), QStringList());  // the hint is not shown
}

}  // namespace
}  // namespace connectiontest
