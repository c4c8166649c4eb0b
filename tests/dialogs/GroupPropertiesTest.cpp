// The group properties dialog: the facts it shows, applying rate (with the revised-rate notice),
// dead band and active state with the commands that follow it, renaming (checks of the dialog,
// the server's refusal, and what follows a rename), input that is no number, and the dialog
// without a current group.
#include "dialogs/AddNewGroup.h"
#include "dialogs/GroupProperties.h"
#include "tests/dialogs/DialogsFixture.h"

namespace dialogtest {
namespace {

using namespace grid;

// The dialog is opened through the form's menu. set and click address its controls by the path
// "GroupProperties.<control>", and toolbarButton reads the main form's toolbar by index.
class GroupPropertiesTest : public DialogTest {
 protected:
  // Only meaningful while the dialog is loaded, i.e. inside withProperties.
  GroupProperties& dialog() { return *forms::GroupProperties.peek(); }
  // Opens the dialog from its menu item, runs act while it is open, and returns once it has
  // closed.
  void withProperties(std::function<void()> act) {
    withMenu(QStringLiteral("GroupProperties"), QStringLiteral("Form1.mnuGroupProperties"), std::move(act));
  }
  void set(const char* control, const QString& value) {
    driver.setProp(QStringLiteral("GroupProperties.%1.Text").arg(QLatin1String(control)), value);
  }
  void click(const char* control) { driver.click(QStringLiteral("GroupProperties.%1").arg(QLatin1String(control))); }
  ui::Button& toolbarButton(int index) { return *form().DadOdeToolbar.Buttons().Item(index); }
};

// The dialog first shows G1's facts. cmdDone applies rate, dead band and state and stays open, and
// a later Cancel keeps what was applied. OK then reactivates and closes.
TEST_F(GroupPropertiesTest, ShowsTheGroupAndAppliesRateDeadBandAndState) {
  showItems({QStringLiteral("Level")}, /*active=*/true);
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  withProperties([&] {
    EXPECT_EQ(dialog().GroupName.Text(), QStringLiteral("G1"));
    EXPECT_EQ(dialog().ActiveState.Value(), ui::vbChecked);
    EXPECT_EQ(dialog().UpdateCombo.Text(), QStringLiteral("500"));
    EXPECT_EQ(dialog().RevisedUpdateRate.Caption(), QStringLiteral("500"));
    EXPECT_EQ(dialog().Language.Caption(), Global::LCIDToString(1033));
    // The collapsed height is 3699. Checking ExtendedInformation grows it to 6240, and the frame
    // and OK button follow.
    EXPECT_EQ(dialog().Height(), 3699);
    EXPECT_FALSE(dialog().DeadbandCombo.Visible());
    driver.check(QStringLiteral("GroupProperties.ExtendedInformation"), 1);
    EXPECT_EQ(dialog().Height(), 6240);
    // The frame is the dialog's height less 1080 (6240 - 1080 = 5160), and OK's top is 6240 - 860
    // = 5380.
    EXPECT_EQ(dialog().Frames[0].Height(), 6240 - 1080);
    EXPECT_EQ(dialog().OK.Top(), 6240 - 860);
    EXPECT_EQ(dialog().MySubscribed.Caption(), text(998));
    EXPECT_EQ(dialog().MyPublic.Caption(), QStringLiteral("False"));
    EXPECT_EQ(dialog().ServerGroupHandle.Caption(), QString::number(g->SrvHdl()));
    EXPECT_EQ(dialog().ClientGroupHandle.Caption(), QString::number(g->ClientHdl()));
    EXPECT_EQ(dialog().RequestedUpdateRate.Caption(), QStringLiteral("500"));

    // The server grants multiples of 100: 250 becomes 300, with the notice.
    set("UpdateCombo", QStringLiteral("250"));
    set("DeadbandCombo", QStringLiteral("25"));
    // Clearing the active box is applied together with the rate and dead band on the next command.
    driver.check(QStringLiteral("GroupProperties.ActiveState"), 0);
    headless()
        .expectMsgBox(message(1240) + QStringLiteral("\n\n") + message(1241) + QStringLiteral(" \t250ms\n") +
                      message(1242) + QStringLiteral("\t\t300ms\n\n") + message(1243))
        .title(message(1244))
        .style(ui::vbOKOnly | ui::vbInformation);
    // cmdDone applies without closing, and both the label and the combo then show the revised 300.
    click("cmdDone");
    EXPECT_TRUE(forms::GroupProperties.isLoaded());
    EXPECT_EQ(dialog().RevisedUpdateRate.Caption(), QStringLiteral("300"));
    EXPECT_EQ(dialog().UpdateCombo.Text(), QStringLiteral("300"));
    EXPECT_EQ(dialog().ActiveState.Value(), ui::vbUnchecked);
    // Cancel after cmdDone only closes. The values applied before stay in the group, as the checks
    // below show.
    click("Cancel");
  });
  EXPECT_FALSE(forms::GroupProperties.isLoaded());
  EXPECT_EQ(g->RequestedUpdateRate(), 250);
  EXPECT_EQ(g->RevisedUpdateRate(), 300);
  EXPECT_EQ(g->PercentDeadband(), 25.0f);
  EXPECT_EQ(g->Disp()->DeadBand(), 25.0f);
  EXPECT_EQ(g->MemoryGroupStatus(), 0);
  EXPECT_FALSE(g->Disp()->IsActive());
  // An inactive group enables Activate and checks Deactivate. Toolbar buttons 12 and 13 mirror
  // this, with 12 enabled at Value 0 and 13 disabled at Value 1.
  EXPECT_TRUE(form().mnuGroupActivate.Enabled());
  EXPECT_FALSE(form().mnuGroupActivate.Checked());
  EXPECT_FALSE(form().mnuGroupDeactivate.Enabled());
  EXPECT_TRUE(form().mnuGroupDeactivate.Checked());
  EXPECT_TRUE(toolbarButton(12).Enabled());
  EXPECT_EQ(toolbarButton(12).Value(), 0);
  EXPECT_FALSE(toolbarButton(13).Enabled());
  EXPECT_EQ(toolbarButton(13).Value(), 1);

  // Activating again, with OK, which closes.
  withProperties([&] {
    driver.check(QStringLiteral("GroupProperties.ActiveState"), 1);
    // OK applies the checked box and closes, giving status -1 and disabling button 12 at Value 1.
    click("OK");
  });
  EXPECT_FALSE(forms::GroupProperties.isLoaded());
  EXPECT_TRUE(g->Disp()->IsActive());
  EXPECT_EQ(g->MemoryGroupStatus(), -1);
  EXPECT_FALSE(toolbarButton(12).Enabled());
  EXPECT_EQ(toolbarButton(12).Value(), 1);
}

// An empty message means the rename is accepted. refusedByServer injects a duplicate-name fault
// into the server's Name call.
struct RenameCase {
  const char* what;
  QString name;
  bool refusedByServer;
  QString message;  // empty: renamed
  QString title;
};

TEST_F(GroupPropertiesTest, RenamesOnlyWhatTheServerAccepts) {
  connectWithGroup(QStringLiteral("G1"));
  const QString refusal = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_DUPLICATENAME);
  const RenameCase cases[] = {
      {"a new name", QStringLiteral("Line 2"), false, {}, {}},
      {"126 characters", QString(126, u'n'), false, {}, {}},
      {"127 characters", QString(127, u'n'), false, message(1247), message(1248)},
      {"another group's name", QStringLiteral("G2"), false, message(106) + QStringLiteral(" 'G2' ") + message(1245),
       message(1246)},
      {"refused by the server", QStringLiteral("Refused"), true, refusal, message(1143)},
  };
  // G1 gets two items, and G2 is made through the new-group node, so "another group's name" has an
  // existing holder.
  addItems(QStringLiteral("G1"), {QStringLiteral("Level"), QStringLiteral("Fixed")});
  // The new-group dialog's answer must be set up before the double click opens it. drain lets the
  // queued events run.
  expectNewGroupDialogCreates(QStringLiteral("G2"));
  dblClickNode(ConnectedServerName + NewGroupNodeText);
  loop->drain();

  QString current = QStringLiteral("G1");
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    showGroup(current);
    const std::shared_ptr<CGroup> g = group(current);
    ASSERT_TRUE(g);
    withProperties([&] {
      set("GroupName", c.name);
      // The fault is injected inside the open dialog, so only this case's OK meets it.
      if (c.refusedByServer) faults().failCall(gridtest::Sim, QStringLiteral("Name"), opc::result::OPC_E_DUPLICATENAME);
      if (!c.message.isEmpty()) headless().expectMsgBox(c.message).title(c.title);
      click("OK");
    });
    // Accepted cases take the typed name, and refused ones keep the current one.
    const QString expected = c.message.isEmpty() ? c.name : current;
    EXPECT_EQ(g->Name(), expected);
    EXPECT_EQ(g->Disp()->Name(), expected);
    // A group node's key is the connected server's name followed by the group name, so it must
    // follow renames.
    ui::NodeRef n = node(ConnectedServerName + expected);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Text(), expected);
    EXPECT_EQ(n, tree().SelectedItem());
    // Grid rows 1 and 2 are G1's two items and show the group name. Row 3 has no group name.
    EXPECT_EQ(form().DadOdeGrid.GridCellText(1, GridColGroupName), expected);
    EXPECT_EQ(form().DadOdeGrid.GridCellText(2, GridColGroupName), expected);
    EXPECT_EQ(form().DadOdeGrid.GridCellText(3, GridColGroupName), QString());
    if (expected != current) {
      // After a rename the node under the old key is gone.
      EXPECT_FALSE(node(ConnectedServerName + current));
      // The renamed group is found by its new node the next time.
      showGroup(expected);
      EXPECT_EQ(CurrentGroup, g);
      EXPECT_EQ(form().DadOdeGrid.GridCellText(1, GridColGroupName), expected);
    }
    current = expected;
  }
}

// A name that would give the group's node the key of another node (the new-group node's text, or
// the connected server's own name for an empty one) is refused before anything is applied, and the
// dialog stays open; keys differ in case, so the same text in other letters is a name like any other.
TEST_F(GroupPropertiesTest, ANameWhoseNodeKeyIsTakenIsRefusedAndTheDialogStaysOpen) {
  // holder is the node text that already owns the key. Empty means the rename goes through.
  struct Case {
    const char* what;
    QString name;
    QString holder;  // empty: renamed
  };
  showItems({QStringLiteral("Level")}, /*active=*/true);
  const ui::NodeRef serverNode = node(ConnectedServerName);
  ASSERT_TRUE(serverNode);
  // An empty name gives key ConnectedServerName + "" = the server node's key. Keys differ in case,
  // so the capitalised text is accepted.
  const Case cases[] = {
      {"the new-group node's text", NewGroupNodeText, NewGroupNodeText},
      {"no name: the server's own key", QString(), serverNode->Text()},
      {"the new-group node's text in capitals", NewGroupNodeText.toUpper(), {}},
  };
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  const ui::NodeRef groupNode = node(ConnectedServerName + QStringLiteral("G1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    withProperties([&] {
      // The state and rate are changed along with the name, so a refused rename can show that none
      // of them was applied.
      driver.check(QStringLiteral("GroupProperties.ActiveState"), 0);
      set("UpdateCombo", QStringLiteral("1000"));
      set("GroupName", c.name);
      if (!c.holder.isEmpty()) {
        // Message 1226 gets the typed name and the holder filled into its two placeholders.
        headless().expectMsgBox(message(1226).arg(c.name, c.holder)).title(message(1246)).style(ui::vbOKOnly);
        click("OK");
        // After the refusal box the dialog is still loaded, and Cancel closes it without applying.
        EXPECT_TRUE(forms::GroupProperties.isLoaded());
        click("Cancel");
      } else {
        click("OK");
      }
    });
    const QString expected = c.holder.isEmpty() ? c.name : QStringLiteral("G1");
    EXPECT_EQ(g->Name(), expected);
    EXPECT_EQ(g->Disp()->Name(), expected);
    EXPECT_EQ(groupNode->Text(), expected);
    EXPECT_EQ(groupNode->Key(), ConnectedServerName + expected);
    EXPECT_EQ(form().DadOdeGrid.GridCellText(1, GridColGroupName), expected);
    // The new-group node keeps its text and key, and is the only node with its text.
    const ui::NodeRef newGroupNode = node(ConnectedServerName + NewGroupNodeText);
    ASSERT_TRUE(newGroupNode);
    EXPECT_EQ(newGroupNode->Text(), NewGroupNodeText);
    int withThatText = 0;
    // Nodes are counted with 1-based indices up to Count().
    for (int i = 1; i <= tree().Nodes().Count(); ++i)
      if (tree().Nodes().Item(i)->Text() == NewGroupNodeText) ++withThatText;
    EXPECT_EQ(withThatText, 1);
    // Refused: nothing else was applied either; renamed: everything was.
    EXPECT_EQ(g->Disp()->IsActive(), !c.holder.isEmpty());
    EXPECT_EQ(g->Disp()->UpdateRate(), c.holder.isEmpty() ? 1000 : 500);
    if (c.holder.isEmpty()) {
      // Back to the first state for the next case.
      withProperties([&] {
        driver.check(QStringLiteral("GroupProperties.ActiveState"), 1);
        set("UpdateCombo", QStringLiteral("500"));
        set("GroupName", QStringLiteral("G1"));
        click("OK");
      });
    }
  }
}

// Each case types text that is no valid number into rate or dead band: "-", "5-3", an empty rate,
// "abc", and an 11-digit rate. The active box is cleared too, to show nothing is applied.
TEST_F(GroupPropertiesTest, InputThatIsNoNumberIsRefusedBeforeAnythingIsApplied) {
  struct Case {
    const char* rate;
    const char* deadband;
  };
  const Case cases[] = {{"-", "0"}, {"5-3", "0"}, {"", "0"}, {"500", "abc"}, {"99999999999", "0"}};
  showItems({QStringLiteral("Level")}, /*active=*/true);
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  withProperties([&] {
    // Extended information is shown so the dead band combo, hidden before, can be typed into.
    driver.check(QStringLiteral("GroupProperties.ExtendedInformation"), 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rate + std::string(" / ") + c.deadband);
      driver.check(QStringLiteral("GroupProperties.ActiveState"), 0);
      set("UpdateCombo", QString::fromLatin1(c.rate));
      set("DeadbandCombo", QString::fromLatin1(c.deadband));
      headless().expectMsgBox(message(1249)).title(message(1250));
      click("OK");
      // A refusal keeps the dialog open. ASSERT stops the loop if it closed, since later cases
      // need it.
      ASSERT_TRUE(forms::GroupProperties.isLoaded());
      EXPECT_TRUE(g->Disp()->IsActive());
      EXPECT_EQ(g->MemoryGroupStatus(), -1);
      EXPECT_EQ(g->Disp()->UpdateRate(), 500);
      // The box is checked again so the next case starts from the same state.
      driver.check(QStringLiteral("GroupProperties.ActiveState"), 1);
    }

    // The dead band's own check sets text that is no number back to 0, like one out of range.
    for (const char* value : {"abc", "100.5", "-1"}) {
      set("DeadbandCombo", QString::fromLatin1(value));
      // Clicking the combo and then the name field moves the focus off the dead band, which is
      // when its check runs. Each value is answered with 1252 and 1187 and set back to "0".
      driver.click(QStringLiteral("GroupProperties.DeadbandCombo"));
      headless().expectMsgBox(message(1252) + QStringLiteral("\n") + message(1187));
      driver.click(QStringLiteral("GroupProperties.GroupName"));
      EXPECT_EQ(dialog().DeadbandCombo.Text(), QStringLiteral("0"));
    }
    click("Cancel");
  });
}

// After connecting there is no current group. Menu case 6 opens the dialog after message 1253,
// with OK and cmdDone disabled and an empty name.
TEST_F(GroupPropertiesTest, WithoutACurrentGroupOnlyCancelIsLeft) {
  connect();
  headless().expectMsgBox(message(1253));
  withDialog(
      QStringLiteral("GroupProperties"), [&] { form().mnuGroupCase(6); },
      [&] {
        EXPECT_FALSE(dialog().OK.Enabled());
        EXPECT_FALSE(dialog().cmdDone.Enabled());
        EXPECT_EQ(dialog().GroupName.Text(), QString());
        click("Cancel");
      });
  EXPECT_FALSE(forms::GroupProperties.isLoaded());
}

// A German user reads the dialog's title and the public flag in German.
TEST_F(GroupPropertiesTest, TitleAndPublicFlagAreInTheInterfaceLanguage) {
  // The language is set before the form is built by showItems, so the captions come out in German.
  lang::LanguageResources::setLanguage(lang::Language::German);
  showItems({QStringLiteral("Level")});
  withProperties([&] {
    EXPECT_EQ(dialog().Caption(), QStringLiteral("Gruppeneigenschaften"));
    driver.check(QStringLiteral("GroupProperties.ExtendedInformation"), 1);
    EXPECT_EQ(dialog().MyPublic.Caption(), QStringLiteral("Falsch"));
    click("Cancel");
  });
}

TEST_F(GroupPropertiesTest, AServerWithoutPublicGroupsIsNamedSo) {
  showItems({QStringLiteral("Level")});
  // IsPublic fails with 445, and the public line then shows text 1352 instead of a true/false
  // word.
  faults().failCall(gridtest::Sim, QStringLiteral("IsPublic"), 445);
  withProperties([&] {
    EXPECT_EQ(dialog().MyPublic.Caption(), text(1352));
    click("Cancel");
  });
}

// The new-group dialog's dead band check answers text that is no number too.
TEST_F(GroupPropertiesTest, TheNewGroupDialogSetsADeadBandThatIsNoNumberBackTo0) {
  connect();
  // The act runs when AddNewGroup opens from the double click below. "abc", "5-3" and empty each
  // get 1186 and 1187 and are set back to "0".
  headless().expectForm(QStringLiteral("AddNewGroup")).act([&](ui::Form&) {
    driver.check(QStringLiteral("AddNewGroup.ExtendedInformation"), 1);
    for (const char* value : {"abc", "5-3", ""}) {
      driver.setProp(QStringLiteral("AddNewGroup.DeadbandCombo.Text"), QString::fromLatin1(value));
      driver.click(QStringLiteral("AddNewGroup.DeadbandCombo"));
      headless().expectMsgBox(message(1186) + QStringLiteral("\n") + message(1187));
      driver.click(QStringLiteral("AddNewGroup.GroupName"));
      EXPECT_EQ(forms::AddNewGroup->DeadbandCombo.Text(), QStringLiteral("0"));
    }
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
  // The double click opens the new-group dialog, and drain runs the event loop until the
  // registered act has finished.
  dblClickNode(ConnectedServerName + NewGroupNodeText);
  loop->drain();
}

// Both group dialogs offer the same update rates and dead bands and check a typed dead band alike,
// each with its own message; the values that pass are kept as typed.
TEST_F(GroupPropertiesTest, BothGroupDialogsOfferTheSameListsAndCheckTheDeadBandAlike) {
  // The expected entries in order. Both dialogs must open showing "500" and "0".
  const QStringList rates = {"250", "500", "750", "1000", "1500", "2000", "2500", "5000", "10000", "60000"};
  const QStringList deadbands = {"0", "5", "10", "20", "25", "50", "75", "100"};
  struct Check {
    const char* value;
    bool accepted;
  };
  // 0, 100 and 37.5 pass. 100.5, -0.01, "abc" and an empty text are refused.
  const Check checks[] = {{"0", true},      {"100", true},  {"37.5", true}, {"100.5", false},
                          {"-0.01", false}, {"abc", false}, {"", false}};
  // Collects a combo's entries by 0-based List index, in list order.
  auto entries = [](const ui::ComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.ListCount(); ++i) texts << list.List(i);
    return texts;
  };
  // The lists of the dialog `name` as it opens, then each check: a refused value is answered
  // with `refusal` and message 1187 when the list loses the focus, and set back to "0".
  auto tryDialog = [&](const QString& name, ui::ComboBox& rateList, ui::ComboBox& deadbandList,
                       const QString& refusal) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(entries(rateList), rates);
    EXPECT_EQ(rateList.Text(), QStringLiteral("500"));
    EXPECT_EQ(entries(deadbandList), deadbands);
    EXPECT_EQ(deadbandList.Text(), QStringLiteral("0"));
    driver.check(name + QStringLiteral(".ExtendedInformation"), 1);
    for (const Check& c : checks) {
      SCOPED_TRACE(c.value);
      driver.setProp(name + QStringLiteral(".DeadbandCombo.Text"), QString::fromLatin1(c.value));
      driver.click(name + QStringLiteral(".DeadbandCombo"));
      // The refusal box is registered before the focus leaves the combo, which is when it appears.
      if (!c.accepted) headless().expectMsgBox(refusal + QStringLiteral("\n") + message(1187)).style(ui::vbOKOnly);
      driver.click(name + QStringLiteral(".GroupName"));
      // Accepted text stays exactly as typed, e.g. "37.5" is not rewritten. A refused value
      // becomes "0".
      EXPECT_EQ(deadbandList.Text(), c.accepted ? QString::fromLatin1(c.value) : QStringLiteral("0"));
    }
    driver.click(name + QStringLiteral(".Cancel"));
  };

  showItems({QStringLiteral("Level")});
  withProperties([&] {
    // The properties dialog answers with 1252 and the new-group dialog with 1186, each followed by
    // 1187.
    tryDialog(QStringLiteral("GroupProperties"), dialog().UpdateCombo, dialog().DeadbandCombo, message(1252));
  });
  // The new-group act must be registered before the double click that opens that dialog.
  headless().expectForm(QStringLiteral("AddNewGroup")).act([&](ui::Form&) {
    AddNewGroup& newGroup = *forms::AddNewGroup.peek();
    tryDialog(QStringLiteral("AddNewGroup"), newGroup.UpdateCombo, newGroup.DeadbandCombo, message(1186));
  });
  dblClickNode(ConnectedServerName + NewGroupNodeText);
  loop->drain();
  // Both dialogs have closed by Cancel once the loop has drained.
  EXPECT_FALSE(forms::GroupProperties.isLoaded());
  EXPECT_FALSE(forms::AddNewGroup.isLoaded());
}

}  // namespace
}  // namespace dialogtest
