// The group commands: activate and deactivate (the server's state, the remembered state, the
// node's images and the status text), suspend and restore around other commands, and removing a
// group: its own node only, after the question, with the server's group and the record.
#include "ConnectionFixture.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/Grid.h"

namespace connectiontest {
namespace {

class GroupCommandsTest : public ConnectionTest {
 protected:
  // The number of groups the server itself holds, as opposed to the program's own GroupList.
  int32_t serverGroupCount() { return form().ReturnMyOPCGroups()->Count(); }

  // Queues the answer to the remove question that names the group. Each test passes vbYes or vbNo.
  void expectRemoveQuestion(const QString& name, int answer) {
    headless()
        .expectMsgBox(QStringLiteral("Do you really want to remove the group ") + name + u'?')
        .title(QStringLiteral("Remove group"))
        .style(276)
        .answer(answer);
  }
};

// ---- Activate and deactivate -------------------------------------------------------------------------

struct SwitchCase {
  // The toolbar index is passed as text to the toolbar's click.
  const char* command;  // a menu entry "Form1.mnuX" or a toolbar button index
  bool active;
  // The node's image and selected image expected after the command.
  int image;
  int selectedImage;
  const char* status;
};

class SwitchTest : public GroupCommandsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, ActivatingAndDeactivatingSetTheServerTheRememberedStateAndTheNode) {
  const SwitchCase& c = GetParam();
  // The group starts in the opposite state, so each command must actually change it.
  startWithGroup(G1, !c.active);  // starts in the other state
  const QString command = QString::fromLatin1(c.command);
  // The "Form1." prefix marks a menu entry; anything else is a toolbar button index.
  if (command.startsWith(QLatin1String("Form1.")))
    driver.menu(command);
  else
    driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), command);

  EXPECT_EQ(opcGroup().IsActive(), c.active);
  // The remembered state is -1 for active and 0 for inactive. It is updated together with the
  // server's state.
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), c.active ? -1 : 0);
  EXPECT_EQ(node(G1Key)->Image(), c.image);
  EXPECT_EQ(node(G1Key)->SelectedImage(), c.selectedImage);
  EXPECT_EQ(status(), QString::fromLatin1(c.status));
  // Only the button for the opposite command is enabled: 12 while inactive, 13 while active.
  EXPECT_EQ(buttonEnabled(12), !c.active);
  EXPECT_EQ(buttonEnabled(13), c.active);
  // Deactivating does not end the subscription; only the active flag changes.
  EXPECT_TRUE(opcGroup().IsSubscribed());
}

INSTANTIATE_TEST_SUITE_P(Commands, SwitchTest,
                         ::testing::Values(SwitchCase{"Form1.mnuGroupActivate", true, 9, 14, "Group G1 activated"},
                                           SwitchCase{"Form1.mnuGroupDeactivate", false, 25, 26,
                                                      "Group G1 deactivated"},
                                           SwitchCase{"12", true, 9, 14, "Group G1 activated"},
                                           SwitchCase{"13", false, 25, 26, "Group G1 deactivated"}));

TEST_F(GroupCommandsTest, WithoutACurrentGroupActivatingChangesNothingButTheSelectedNodesImages) {
  startWithGroup();
  // Leaving the group's node suspends it. The server group is inactive while its remembered state
  // stays -1, as the checks below show.
  clickNode(newGroupKey());  // no group is current now
  const QString statusBefore = status();
  // With no current group, mnuGroupCase(4) leaves the group and the status alone and only sets the
  // selected node's image and mnuGroupSelected.
  form().mnuGroupCase(4);

  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), -1);
  EXPECT_EQ(status(), statusBefore);
  EXPECT_EQ(node(newGroupKey())->Image(), 9);
  EXPECT_EQ(form().mnuGroupSelected, 0);
}

class SuspendTest : public GroupCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SuspendTest, SuspendAndRestoreReturnToTheRememberedState) {
  const bool active = GetParam();
  startWithGroup(G1, active);
  // Suspending always makes the server group inactive but keeps the remembered state, -1 or 0.
  form().GroupStatusMemory(false);
  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), active ? -1 : 0);
  // Restoring sets the server back to the remembered state, so an inactive group stays inactive.
  form().GroupStatusMemory(true);
  EXPECT_EQ(opcGroup().IsActive(), active);
  form().GroupStatusMemory(true);  // restoring again changes nothing
  EXPECT_EQ(opcGroup().IsActive(), active);
}

INSTANTIATE_TEST_SUITE_P(RememberedStates, SuspendTest, ::testing::Bool());

// ---- Removing a group -------------------------------------------------------------------------------

TEST_F(GroupCommandsTest, RemovingAGroupTakesItFromTheServerTheListTheGridAndTheTree) {
  startWithGroup();
  expectRemoveQuestion(G1, ui::vbYes);
  driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));

  EXPECT_EQ(serverGroupCount(), 0);
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_FALSE(CurrentGroup);
  EXPECT_FALSE(node(G1Key));
  // After the removal the grid keeps only one row.
  EXPECT_EQ(form().DadOdeGrid.GridRowLimit(), 1);
  // The selection moves to the new-group node, so the menus follow that node's commands.
  EXPECT_EQ(form().DadOdeTreeView.SelectedItem()->Key(), newGroupKey());
  EXPECT_TRUE(form().mnuGroupAddGroup.Enabled());  // the new-group node's commands
  EXPECT_FALSE(form().mnuGroupRemoveGroup.Enabled());
}

TEST_F(GroupCommandsTest, AnsweringNoLeavesTheGroupDeactivatedWithItsNode) {
  startWithGroup();
  expectRemoveQuestion(G1, ui::vbNo);
  driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));

  // The group is deactivated before the question, so answering No keeps it on the server and in
  // the tree but inactive, with remembered state 0.
  EXPECT_EQ(serverGroupCount(), 1);
  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), 0);
  ASSERT_TRUE(node(G1Key));
  EXPECT_EQ(node(G1Key)->Image(), 20);  // the images are not changed
}

// The group's node key is Sim + name while the server node's key is just name. Removal must use
// the group's key and leave the server node alone.
TEST_F(GroupCommandsTest, RemovingAGroupNamedLikeAServerRemovesOnlyTheGroupsNode) {
  const QString name = QStringLiteral("Other.Server.1");  // the ProgID of another local server
  startWithGroup(name);
  const int nodesBefore = form().DadOdeTreeView.Nodes().Count();
  expectRemoveQuestion(name, ui::vbYes);
  driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));

  EXPECT_FALSE(node(Sim + name));
  ASSERT_TRUE(node(name));  // the server's node stays
  EXPECT_EQ(node(name)->Tag(), QStringLiteral("Is__Server"));
  // Exactly one node goes: the group's.
  EXPECT_EQ(form().DadOdeTreeView.Nodes().Count(), nodesBefore - 1);
  EXPECT_EQ(serverGroupCount(), 0);
  EXPECT_EQ(form().DadOdeTreeView.SelectedItem()->Key(), newGroupKey());
}

TEST_F(GroupCommandsTest, ASelectedNodeThatNamesNoGroupIsReportedAfterTheGroupIsDeactivated) {
  startWithGroup();
  // The node's text no longer names any group, so the lookup for removal finds none.
  node(G1Key)->setText(QStringLiteral("Nope"));
  headless().expectMsgBox(QStringLiteral("The selected group was not found.")).style(ui::vbOKOnly).answer(ui::vbOK);
  driver.menu(QStringLiteral("Form1.mnuGroupRemoveGroup"));

  // The group was already deactivated before the lookup. It stays on the server and in the list,
  // but inactive with remembered state 0.
  EXPECT_EQ(serverGroupCount(), 1);
  EXPECT_EQ(GroupList->Count(), 1);
  EXPECT_FALSE(opcGroup().IsActive());
  EXPECT_EQ(group(G1)->MemoryGroupStatus(), 0);
  EXPECT_TRUE(node(G1Key));
}

}  // namespace
}  // namespace connectiontest
