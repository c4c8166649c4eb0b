// The new-group dialog: one group and its tree node, several groups in a row, refused names, the
// dead-band check and the two layouts, the project mode it clears, and a group whose node cannot be
// inserted, which is taken away again.
#include "tests/grid/GridFixture.h"

namespace gridtest {
namespace {

// Every test starts with a running, connected server node, under which the dialog adds its groups.
class NewGroupDialogTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start();
    connect();
  }
  QString newGroupKey() { return ConnectedServerName + NewGroupNodeText; }
  // The texts of the server's child nodes, in order.
  QStringList serverChildren() {
    QStringList texts;
    // Walks the sibling chain from the first child through Next until it is null, so the list
    // keeps the tree's order.
    for (ui::NodeRef n = node(ConnectedServerName)->Child(); n; n = n->Next()) texts << n->Text();
    return texts;
  }
  // Dereferences the loaded dialog, so it is only called inside the callbacks, while the dialog is
  // open.
  AddNewGroup& dialog() { return *forms::AddNewGroup.peek(); }
};

TEST_F(NewGroupDialogTest, DoneCreatesTheGroupWithItsNodeAndCloses) {
  // Each callback here ends by clicking Done or Cancel, which closes the dialog.
  openNewGroupDialog([this] {
    // The defaults are an empty name, active checked, an update rate of 500, a dead band of 0, and
    // the compact height of 3500.
    EXPECT_EQ(dialog().GroupName.Text(), QString());
    EXPECT_EQ(dialog().ActiveState.Value(), ui::vbChecked);
    EXPECT_EQ(dialog().UpdateCombo.Text(), QStringLiteral("500"));
    EXPECT_EQ(dialog().DeadbandCombo.Text(), QStringLiteral("0"));
    EXPECT_EQ(dialog().Height(), 3500);
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("Line 1"));
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });

  EXPECT_FALSE(forms::AddNewGroup.isLoaded());
  ui::NodeRef n = node(ConnectedServerName + QStringLiteral("Line 1"));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Text(), QStringLiteral("Line 1"));
  EXPECT_EQ(n->Tag(), QStringLiteral("Is__Group"));
  EXPECT_EQ(n->Image(), 20);
  EXPECT_EQ(n->SelectedImage(), 21);
  // The group's node is inserted just before the new-group node, so that node stays last among the
  // server's children.
  EXPECT_EQ(n->Next(), node(newGroupKey()));
  // The marker for the last added node is cleared once the group and its node exist.
  EXPECT_FALSE(LastAddedNode);
  ASSERT_TRUE(CurrentGroup);
  EXPECT_EQ(CurrentGroup->Name(), QStringLiteral("Line 1"));
}

TEST_F(NewGroupDialogTest, CreateMoreMakesSeveralGroupsInARowAndStaysOpen) {
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("A"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));
    // Create more leaves the name in the box, so the next name replaces the whole text through the
    // property rather than being typed.
    EXPECT_EQ(dialog().GroupName.Text(), QStringLiteral("A"));
    driver.setProp(QStringLiteral("AddNewGroup.GroupName.Text"), QStringLiteral("B"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));
    EXPECT_TRUE(forms::AddNewGroup.isLoaded());
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });

  // A and B sit in creation order because each is placed before the new-group node.
  EXPECT_EQ(serverChildren(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), NewGroupNodeText}));
  EXPECT_EQ(node(ConnectedServerName + QStringLiteral("B"))->Tag(), QStringLiteral("Is__Group"));
  EXPECT_EQ(GroupList->Count(), 2);
}

TEST_F(NewGroupDialogTest, ARefusedNameIsToldAndTheDialogStaysOpen) {
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("A"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));

    // Create more: only the creation's own message.
    const QString duplicate = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_DUPLICATENAME);
    // A second "A" is a duplicate. Create more shows only the server's error text, titled message
    // 1108 followed by the quoted name.
    headless().expectMsgBox(duplicate).title(message(1108) + QStringLiteral(" 'A'"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));

    // Done: the creation's message, then the dialog's.
    headless().expectMsgBox(duplicate);
    // Done also adds the dialog's own message, built from 1188 and 1189 and titled 1190, and keeps
    // the dialog open.
    headless().expectMsgBox(message(1188) + QStringLiteral("\n\n") + message(1189)).title(message(1190));
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    EXPECT_TRUE(forms::AddNewGroup.isLoaded());
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
  // Only the first "A" was created; both refused attempts added nothing.
  EXPECT_EQ(GroupList->Count(), 1);
  EXPECT_EQ(serverChildren(), (QStringList{QStringLiteral("A"), NewGroupNodeText}));
}

TEST_F(NewGroupDialogTest, CancelCreatesNothing) {
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("A"));
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
  EXPECT_FALSE(forms::AddNewGroup.isLoaded());
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_EQ(serverChildren(), QStringList{NewGroupNodeText});
}

TEST_F(NewGroupDialogTest, TheDeadBandLiesBetween0And100) {
  openNewGroupDialog([this] {
    // The extended layout grows the dialog from 3500 to 4000 and shows the dead-band combo.
    driver.check(QStringLiteral("AddNewGroup.ExtendedInformation"), 1);
    EXPECT_EQ(dialog().Height(), 4000);
    // Both bounds are accepted, and so are fractions such as 37.5.
    for (const char* value : {"100", "0", "37.5"}) {
      driver.setProp(QStringLiteral("AddNewGroup.DeadbandCombo.Text"), QString::fromLatin1(value));
      // The check runs when focus leaves the combo, so the message is expected before the click on
      // the name box.
      driver.click(QStringLiteral("AddNewGroup.DeadbandCombo"));
      driver.click(QStringLiteral("AddNewGroup.GroupName"));
      EXPECT_EQ(dialog().DeadbandCombo.Text(), QString::fromLatin1(value));
    }
    for (const char* value : {"100.5", "-1"}) {
      driver.setProp(QStringLiteral("AddNewGroup.DeadbandCombo.Text"), QString::fromLatin1(value));
      driver.click(QStringLiteral("AddNewGroup.DeadbandCombo"));
      headless().expectMsgBox(message(1186) + QStringLiteral("\n") + message(1187)).style(ui::vbOKOnly);
      driver.click(QStringLiteral("AddNewGroup.GroupName"));
      // An out-of-range value such as 100.5 or -1 is reset to 0.
      EXPECT_EQ(dialog().DeadbandCombo.Text(), QStringLiteral("0"));
    }
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
}

TEST_F(NewGroupDialogTest, TheCompactLayoutHidesAndResetsTheDeadBand) {
  openNewGroupDialog([this] {
    EXPECT_FALSE(dialog().DeadbandCombo.Visible());
    driver.check(QStringLiteral("AddNewGroup.ExtendedInformation"), 1);
    EXPECT_TRUE(dialog().DeadbandCombo.Visible());
    // The frame's height is the dialog's height minus 1150, and Done's top is the height minus
    // 900. For 4000 these are 2850 and 3100.
    EXPECT_EQ(dialog().Frames[0].Height(), 4000 - 1150);
    EXPECT_EQ(dialog().cmdDone.Top(), 4000 - 900);
    driver.select(QStringLiteral("AddNewGroup.DeadbandCombo"), QStringLiteral("25"));
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("Banded"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));
    EXPECT_EQ(dialog().DeadbandCombo.Text(), QStringLiteral("25"));
    // The group is created with the chosen dead band of 25.
    EXPECT_EQ(CurrentGroup->PercentDeadband(), 25.0f);

    driver.check(QStringLiteral("AddNewGroup.ExtendedInformation"), 0);
    EXPECT_EQ(dialog().Height(), 3500);
    EXPECT_EQ(dialog().cmdDone.Top(), 3500 - 900);
    // Going back to the compact layout hides the combo and resets it to 0, so a hidden dead band
    // is not applied to later groups.
    EXPECT_EQ(dialog().DeadbandCombo.Text(), QStringLiteral("0"));
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
}

TEST_F(NewGroupDialogTest, AGroupWhoseNodeCannotBeInsertedIsTakenAwayAgain) {
  openNewGroupDialog([this] {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("Kept"));
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));
    // The new-group node is gone: no group node can be placed before it.
    form().DadOdeTreeView.Nodes().Remove(newGroupKey());

    driver.setProp(QStringLiteral("AddNewGroup.GroupName.Text"), QStringLiteral("Lost1"));
    headless().expectMsgBox(message(1191)).title(message(1192));
    // The group is created on the server, but its node cannot be inserted. Message 1191, titled
    // 1192, is shown, and Create more keeps the dialog open.
    driver.click(QStringLiteral("AddNewGroup.CreateMultible"));
    EXPECT_TRUE(forms::AddNewGroup.isLoaded());

    driver.setProp(QStringLiteral("AddNewGroup.GroupName.Text"), QStringLiteral("Lost2"));
    headless().expectMsgBox(message(1191)).title(message(1192));
    // Done closes the dialog even after the same failure.
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });
  EXPECT_FALSE(forms::AddNewGroup.isLoaded());
  // Lost1 and Lost2 are gone from the group list, from the server's group collection and from the
  // event group, which all point back to Kept.
  ASSERT_EQ(GroupList->Count(), 1);
  EXPECT_EQ(GroupList->Item(1)->Name(), QStringLiteral("Kept"));
  EXPECT_EQ(CurrentGroup, GroupList->Item(1));
  EXPECT_EQ(form().ReturnMyOPCGroups()->Count(), 1);
  EXPECT_EQ(Form1Probe::eventGroup(form()), GroupList->Item(1)->Disp());
  EXPECT_FALSE(LastAddedNode);
}

TEST_F(NewGroupDialogTest, AGroupNamedLikeTheNewGroupNodeIsTakenAwayAgain) {
  openNewGroupDialog([this] {
    // A group named like the new-group node would take that node's key, so its node cannot be
    // inserted.
    driver.type(QStringLiteral("AddNewGroup.GroupName"), NewGroupNodeText);
    headless().expectMsgBox(message(1191)).title(message(1192));
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });
  EXPECT_EQ(GroupList->Count(), 0);
  EXPECT_EQ(form().ReturnMyOPCGroups()->Count(), 0);
  EXPECT_FALSE(CurrentGroup);
  EXPECT_EQ(serverChildren(), QStringList{NewGroupNodeText});
  // The new-group node is untouched and keeps its tag, "Is__" followed by its text.
  EXPECT_EQ(node(newGroupKey())->Tag(), QStringLiteral("Is__") + NewGroupNodeText);
}

}  // namespace
}  // namespace gridtest
