// The command states of menus and toolbar: what each situation's procedure sets (and leaves),
// the tooltips it writes, that it writes only changes, and the adaptation to the grid's rows.
#include "tests/mainwindow/window/WindowFixture.h"

#include "platform/ui/Menu.h"

#include <map>

namespace windowtest {
namespace {

// Every menu entry's Enabled, Visible and Checked and every button's Enabled, Visible, Value and
// ToolTipText, by "name.Property" ("B9.Value" for button 9).
using States = std::map<QString, QString>;

// Builds the text map that the table test compares: menus are found by casting each of the form's
// controls, so any control that is not a menu is skipped, and the sixteen buttons are read by
// their 1-based index. Booleans become "True"/"False" so they can be compared with the table's T
// and F.
States snapshot(Form1& f) {
  States s;
  for (ui::Control* c : f.controls()) {
    auto* m = dynamic_cast<ui::Menu*>(c);
    if (!m) continue;
    s[m->Name() + QStringLiteral(".Enabled")] = m->Enabled() ? QStringLiteral("True") : QStringLiteral("False");
    s[m->Name() + QStringLiteral(".Visible")] = m->Visible() ? QStringLiteral("True") : QStringLiteral("False");
    s[m->Name() + QStringLiteral(".Checked")] = m->Checked() ? QStringLiteral("True") : QStringLiteral("False");
  }
  // Every button from 1 to 16 is read, including button 1 (a separator at start), so a procedure
  // that touches any button is caught.
  for (int i = 1; i <= 16; ++i) {
    ui::ButtonRef b = f.DadOdeToolbar.Buttons().Item(i);
    const QString p = QStringLiteral("B%1.").arg(i);
    s[p + QStringLiteral("Enabled")] = b->Enabled() ? QStringLiteral("True") : QStringLiteral("False");
    s[p + QStringLiteral("Visible")] = b->Visible() ? QStringLiteral("True") : QStringLiteral("False");
    // Value is kept as a number in text, so the tables write "0" and "1" for the states they
    // expect.
    s[p + QStringLiteral("Value")] = QString::number(b->Value());
    s[p + QStringLiteral("ToolTipText")] = b->ToolTipText();
  }
  return s;
}

// Puts every entry and button into one state (`on`: enabled, visible, checked, pressed).
void setAll(Form1& f, bool on) {
  // Sets one extreme for every property. Starting from both extremes makes a cell the procedure
  // forgets to write fail in one of the two passes, even if it would happen to match in the other.
  for (ui::Control* c : f.controls())
    if (auto* m = dynamic_cast<ui::Menu*>(c)) {
      m->setEnabled(on);
      m->setVisible(on);
      m->setChecked(on);
    }
  for (int i = 1; i <= 16; ++i) {
    ui::ButtonRef b = f.DadOdeToolbar.Buttons().Item(i);
    b->setEnabled(on);
    b->setVisible(on);
    b->setValue(on ? ui::tbrPressed : ui::tbrUnpressed);
    // Both extremes use the same tooltip "tip", so a tooltip the procedure does not write must
    // still read "tip" afterwards.
    b->setToolTipText(QStringLiteral("tip"));
  }
}

// The same texts that snapshot writes for booleans, so table cells compare directly with it.
const QString T = QStringLiteral("True"), F = QStringLiteral("False");

// One row of the parameterised table: proc is what Form1Probe::call runs, name labels failures and
// names the instantiated test, and cells builds the expected values.
struct ProcedureCase {
  Form1Probe::Proc proc;
  const char* name;
  // What the procedure sets; every other property keeps its value.
  std::map<QString, QString> (*cells)();
};

// Only withdraws commands: fourteen menu entries and seven buttons are disabled, and nothing is
// hidden, unpressed or retitled.
std::map<QString, QString> setAllToFalse() {
  std::map<QString, QString> c;
  for (const char* m : {"mnuFileSaveProject", "mnuFileSaveProjectAs", "mnuFileLoadItems", "mnuFileLoadItemsAppend",
                        "mnuFileSaveItemsAs", "mnuFilePrintItems", "mnuFilePrintItemsToFile",
                        "mnuFilePrintProjectToFile", "mnuServerConnect", "mnuServerDisconnect", "mnuGroupActivate",
                        "mnuGroupDeactivate", "mnuItemAddItem", "mnuItemRemoveItem"})
    c[QLatin1String(m) + QStringLiteral(".Enabled")] = F;
  // These seven buttons are also the seven writes that the write-counting test expects from a
  // repeated SetAllToFalse.
  for (int b : {6, 9, 10, 12, 13, 15, 16}) c[QStringLiteral("B%1.Enabled").arg(b)] = F;
  return c;
}

// The root hides the server, group and item menus and buttons 12, 13, 15 and 16, unpresses 9 and
// 10 and restores their plain tooltips. Button 15 is both disabled and hidden.
std::map<QString, QString> isRoot() {
  std::map<QString, QString> c;
  for (const char* m : {"mnuFileSaveProject", "mnuFileSaveProjectAs", "mnuFileLoadItems", "mnuFileLoadItemsAppend",
                        "mnuFileSaveItemsAs", "mnuFilePrintItems", "mnuFilePrintItemsToFile",
                        "mnuFilePrintProjectToFile", "mnuServerConnect", "mnuServerDisconnect", "mnuServerProperties"})
    c[QLatin1String(m) + QStringLiteral(".Enabled")] = F;
  for (const char* m : {"mnuServer", "mnuServerSpaceDeleteServer", "mnuServerDeleteServer", "mnuGroup", "mnuItem"})
    c[QLatin1String(m) + QStringLiteral(".Visible")] = F;
  for (int b : {4, 6, 9, 10, 15}) c[QStringLiteral("B%1.Enabled").arg(b)] = F;
  for (int b : {12, 13, 15, 16}) c[QStringLiteral("B%1.Visible").arg(b)] = F;
  c[QStringLiteral("B9.Value")] = QStringLiteral("0");
  c[QStringLiteral("B10.Value")] = QStringLiteral("0");
  c[QStringLiteral("B9.ToolTipText")] = lang::LanguageResources::Text(43);
  c[QStringLiteral("B10.ToolTipText")] = lang::LanguageResources::Text(44);
  return c;
}

// Joins Text(1388), NewGroupNodeText and Text(n) with single blanks. With "<New group>" from SetUp
// this gives "<1388> <New group> <n>"; with an empty node text the two blanks meet.
QString newGroupTip(int n) {
  return lang::LanguageResources::Text(1388) + QStringLiteral(" ") + NewGroupNodeText + QStringLiteral(" ") +
         lang::LanguageResources::Text(n);
}
// For example Text(1391) + " Acme.DA.1" with the server name that SetUp sets.
QString connectedTip(int n) { return lang::LanguageResources::Text(n) + QStringLiteral(" ") + ConnectedServerName; }

// Covers the three server cases with two flags, and the calls below never set both. Connected
// (false,true): the project commands are enabled, Connect is disabled, B9 is disabled but pressed
// ("1") and B10 is enabled and unpressed, with connected tooltips. To connect (true,false): B9 is
// enabled and unpressed, B10 is disabled and pressed, and the tooltips are Text(45) and Text(46).
std::map<QString, QString> serverCells(bool toConnect, bool connected) {
  std::map<QString, QString> c;
  const QString on = connected ? T : F;
  c[QStringLiteral("mnuFileSaveProject.Enabled")] = on;
  c[QStringLiteral("mnuFileSaveProjectAs.Enabled")] = on;
  // A server that is neither connected nor waiting to connect does not write this entry, so the
  // table test checks that it keeps whichever extreme it started in.
  if (toConnect || connected) c[QStringLiteral("mnuFilePrintProjectToFile.Enabled")] = on;
  c[QStringLiteral("mnuServer.Visible")] = T;
  c[QStringLiteral("mnuServerConnect.Enabled")] = toConnect ? T : F;
  c[QStringLiteral("mnuServerDisconnect.Enabled")] = on;
  c[QStringLiteral("mnuServerProperties.Enabled")] = on;
  c[QStringLiteral("B4.Enabled")] = on;
  c[QStringLiteral("B9.Enabled")] = toConnect ? T : F;
  c[QStringLiteral("B9.Value")] = connected ? QStringLiteral("1") : QStringLiteral("0");
  c[QStringLiteral("B10.Enabled")] = on;
  c[QStringLiteral("B10.Value")] = toConnect ? QStringLiteral("1") : QStringLiteral("0");
  c[QStringLiteral("B9.ToolTipText")] = toConnect ? lang::LanguageResources::Text(45) : connectedTip(1391);
  c[QStringLiteral("B10.ToolTipText")] = toConnect ? lang::LanguageResources::Text(46) : connectedTip(1392);
  c[QStringLiteral("B12.ToolTipText")] = newGroupTip(1389);
  c[QStringLiteral("B13.ToolTipText")] = newGroupTip(1390);
  return c;
}
std::map<QString, QString> isServerToConnect() { return serverCells(true, false); }
std::map<QString, QString> isConnectedServer() { return serverCells(false, true); }
std::map<QString, QString> isNotConnectedServer() { return serverCells(false, false); }

// A new group makes the group menu visible and allows only adding a group. Buttons 12 and 13 are
// disabled and unpressed, and they get the same new-group tooltips as in the server cases.
std::map<QString, QString> isNewGroup() {
  std::map<QString, QString> c;
  for (const char* m : {"mnuFileSaveProject", "mnuFileSaveProjectAs", "mnuGroupAddGroup"})
    c[QLatin1String(m) + QStringLiteral(".Enabled")] = T;
  for (const char* m :
       {"mnuGroupRemoveGroup", "mnuGroupAddItem", "mnuGroupActivate", "mnuGroupDeactivate", "mnuGroupProperties"})
    c[QLatin1String(m) + QStringLiteral(".Enabled")] = F;
  c[QStringLiteral("mnuGroup.Visible")] = T;
  c[QStringLiteral("B4.Enabled")] = T;
  for (int b : {12, 13}) {
    c[QStringLiteral("B%1.Enabled").arg(b)] = F;
    c[QStringLiteral("B%1.Value").arg(b)] = QStringLiteral("0");
  }
  c[QStringLiteral("B12.ToolTipText")] = newGroupTip(1389);
  c[QStringLiteral("B13.ToolTipText")] = newGroupTip(1390);
  return c;
}

// The active flag mirrors each pair. An active group has Activate checked but disabled and
// Deactivate enabled, B12 pressed and disabled and B13 unpressed and enabled. An inactive group
// has the reverse.
std::map<QString, QString> groupCells(bool active) {
  std::map<QString, QString> c;
  for (const char* m : {"mnuFileSaveProject", "mnuFileSaveProjectAs", "mnuFileLoadItems", "mnuGroupRemoveGroup",
                        "mnuGroupAddItem", "mnuGroupProperties"})
    c[QLatin1String(m) + QStringLiteral(".Enabled")] = T;
  c[QStringLiteral("mnuGroupAddGroup.Enabled")] = F;
  c[QStringLiteral("mnuGroup.Visible")] = T;
  c[QStringLiteral("mnuGroupActivate.Enabled")] = active ? F : T;
  c[QStringLiteral("mnuGroupActivate.Checked")] = active ? T : F;
  c[QStringLiteral("mnuGroupDeactivate.Enabled")] = active ? T : F;
  c[QStringLiteral("mnuGroupDeactivate.Checked")] = active ? F : T;
  c[QStringLiteral("B4.Enabled")] = T;
  c[QStringLiteral("B12.Visible")] = T;
  c[QStringLiteral("B13.Visible")] = T;
  c[QStringLiteral("B12.Enabled")] = active ? F : T;
  c[QStringLiteral("B12.Value")] = active ? QStringLiteral("1") : QStringLiteral("0");
  c[QStringLiteral("B13.Enabled")] = active ? T : F;
  c[QStringLiteral("B13.Value")] = active ? QStringLiteral("0") : QStringLiteral("1");
  // Must equal the name given to CurrentGroup in SetUp, because the tooltips name the current
  // group.
  const QString name = QStringLiteral("Line 4");
  const QString blank = QStringLiteral(" ");
  using lang::LanguageResources;
  // Active: B12 reads Text(60), the name and Text(1393), and B13 reads Text(1394) and the name.
  // Inactive: B12 reads Text(1395) and the name, and B13 reads Text(60), the name and Text(1396).
  c[QStringLiteral("B12.ToolTipText")] =
      active ? LanguageResources::Text(60) + blank + name + blank + LanguageResources::Text(1393)
             : LanguageResources::Text(1395) + blank + name;
  c[QStringLiteral("B13.ToolTipText")] =
      active ? LanguageResources::Text(1394) + blank + name
             : LanguageResources::Text(60) + blank + name + blank + LanguageResources::Text(1396);
  return c;
}
std::map<QString, QString> isActivatedGroup() { return groupCells(true); }
std::map<QString, QString> isDeactivatedGroup() { return groupCells(false); }

class CommandStatesTest : public WindowTest, public ::testing::WithParamInterface<ProcedureCase> {
 protected:
  // The window is started first, then the globals that the tooltips read are set. The procedures
  // run later, so they see these values.
  void SetUp() override {
    WindowTest::SetUp();
    start();
    NewGroupNodeText = QStringLiteral("<New group>");
    ConnectedServerName = QStringLiteral("Acme.DA.1");
    CurrentGroup = std::make_shared<CGroup>();
    CurrentGroup->setName(QStringLiteral("Line 4"));
  }
};

// From both extreme states, the procedure sets its cells and leaves everything else.
TEST_P(CommandStatesTest, TheProcedureSetsItsCellsAndLeavesTheRest) {
  // The expected cells are built once and used in both passes.
  const ProcedureCase& c = GetParam();
  const std::map<QString, QString> cells = c.cells();
  for (bool on : {true, false}) {
    setAll(form(), on);
    // Starting from the full snapshot means every property missing from the table must come
    // through the call unchanged.
    States expected = snapshot(form());
    for (const auto& [key, value] : cells) {
      // Stops on a misspelled table key: otherwise the key would add a new entry, and the later
      // lookup in actual would throw for a key that snapshot never records.
      ASSERT_TRUE(expected.count(key)) << key.toStdString();
      expected[key] = value;
    }
    Form1Probe::call(form(), c.proc);
    const States actual = snapshot(form());
    // Walks every recorded property, not just the table's cells.
    for (const auto& [key, value] : expected)
      EXPECT_EQ(actual.at(key), value) << c.name << " from " << (on ? "on" : "off") << ": " << key.toStdString();
  }
}

// The lambda uses each row's name as the test name, so the names must stay distinct identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandStatesTest,
    ::testing::Values(ProcedureCase{Form1Probe::SetAllToFalse, "SetAllToFalse", setAllToFalse},
                      ProcedureCase{Form1Probe::IsRoot, "IsRoot", isRoot},
                      ProcedureCase{Form1Probe::IsServerToConnect, "IsServerToConnect", isServerToConnect},
                      ProcedureCase{Form1Probe::IsConnectedServer, "IsConnectedServer", isConnectedServer},
                      ProcedureCase{Form1Probe::IsNotConnectedServer, "IsNotConnectedServer", isNotConnectedServer},
                      ProcedureCase{Form1Probe::IsNewGroup, "IsNewGroup", isNewGroup},
                      ProcedureCase{Form1Probe::IsActivatedGroup, "IsActivatedGroup", isActivatedGroup},
                      ProcedureCase{Form1Probe::IsDeactivatedGroup, "IsDeactivatedGroup", isDeactivatedGroup}),
    [](const ::testing::TestParamInfo<ProcedureCase>& info) { return std::string(info.param.name); });

// Counts the toolbar's change notices (a button notices every write, changed or not).
class CountingView : public ui::ControlView {
 public:
  // Only notices named "Buttons" are counted; notices for other properties are ignored.
  void propertyChanged(const QString& name) override {
    if (name == QLatin1String("Buttons")) ++writes;
  }
  int writes = 0;
};

using CommandStateWritesTest = WindowTest;

// Checks that the family compares before it writes, while SetAllToFalse writes its cells every
// time.
TEST_F(CommandStateWritesTest, TheFamilyWritesOnlyChangesAndSetAllToFalseWritesAlways) {
  start();
  CurrentGroup = std::make_shared<CGroup>();
  CurrentGroup->setName(QStringLiteral("Line 4"));
  CountingView view;
  // The earlier view is kept and put back at the end, because the counting view is a local that
  // dies with the test. Only EXPECTs precede it, so the restore is always reached.
  ui::ControlView* previous = form().DadOdeToolbar.view();
  form().DadOdeToolbar.setView(&view);

  Form1Probe::call(form(), Form1Probe::IsActivatedGroup);
  // From the opening root state, activating a group has to change something.
  EXPECT_GT(view.writes, 0);
  view.writes = 0;
  // A second identical call finds nothing different and writes nothing.
  Form1Probe::call(form(), Form1Probe::IsActivatedGroup);
  EXPECT_EQ(view.writes, 0);

  // Deactivating rewrites only what differs: the two buttons' state and tooltips.
  Form1Probe::call(form(), Form1Probe::IsDeactivatedGroup);
  // Six writes: the Enabled, Value and ToolTipText of both B12 and B13 flip, while their Visible
  // stays true.
  EXPECT_EQ(view.writes, 6);

  view.writes = 0;
  // The first call may change the state, so the counter is cleared and only the repeat is
  // measured. That repeat writes the seven Enabled cells of setAllToFalse's buttons even though
  // they are already false.
  Form1Probe::call(form(), Form1Probe::SetAllToFalse);
  view.writes = 0;
  Form1Probe::call(form(), Form1Probe::SetAllToFalse);
  EXPECT_EQ(view.writes, 7);
  form().DadOdeToolbar.setView(previous);
}

// With NewGroupNodeText empty, newGroupTip gives Text(1388) + " " + "" + " " + Text(1389), hence
// the two blanks.
TEST_F(CommandStateWritesTest, BeforeTheFirstConnectionTheNewGroupTooltipHasTwoBlanks) {
  start();
  // Holds only if nothing earlier in the run left a node text behind.
  ASSERT_EQ(NewGroupNodeText, QString());
  Form1Probe::call(form(), Form1Probe::IsServerToConnect);
  EXPECT_EQ(button(12)->ToolTipText(), text(1388) + QStringLiteral("  ") + text(1389));
  EXPECT_EQ(button(13)->ToolTipText(), text(1388) + QStringLiteral("  ") + text(1390));
}

// The opening state matches the root's cells, plus the fixed parts: button keys, button 1's
// separator style, and menus that are hidden or disabled from the start.
TEST_F(CommandStateWritesTest, TheWindowOpensWithTheCommandsOfTheRoot) {
  start();
  Form1& f = form();
  EXPECT_FALSE(f.mnuServer.Visible());
  EXPECT_FALSE(f.mnuGroup.Visible());
  EXPECT_FALSE(f.mnuItem.Visible());
  EXPECT_FALSE(f.mnuConnection.Visible());
  EXPECT_FALSE(f.mnuFormat.Visible());
  EXPECT_FALSE(f.mnuServerAddRemove.Visible());
  EXPECT_FALSE(f.mnuFileSaveProject.Enabled());
  EXPECT_TRUE(f.mnuFileLoadProject.Enabled());
  EXPECT_TRUE(f.mnuViewToolbar.Checked());
  EXPECT_FALSE(f.mnuViewWebBrowser.Enabled());
  EXPECT_FALSE(f.mnuHelpChangeUser.Enabled());
  EXPECT_FALSE(f.mnuHelpQueryRegistry.Visible());
  EXPECT_TRUE(button(2)->Enabled());
  EXPECT_FALSE(button(9)->Enabled());
  EXPECT_FALSE(button(12)->Visible());
  EXPECT_EQ(button(2)->ToolTipText(), text(40));
  EXPECT_EQ(button(9)->ToolTipText(), text(43));
  EXPECT_EQ(button(9)->Key(), QStringLiteral("ServerConnect"));
  EXPECT_EQ(button(16)->Key(), QStringLiteral("ItemRemove"));
  EXPECT_EQ(button(1)->Style(), ui::tbrSeparator);
}

// ---- ListCountIsNull --------------------------------------------------------------------------------

class ListCountTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start();
    NewGroupNodeText = QStringLiteral("<New group>");
    ui::NodeCollection& nodes = form().DadOdeTreeView.Nodes();
    nodes
        .Add(QStringLiteral("Acme.DA.1"), ui::tvwChild, QStringLiteral("Acme.DA.1<New group>"), NewGroupNodeText, 11,
             11)
        ->setTag(QStringLiteral("Is__<New group>"));
    nodes
        .Add(QStringLiteral("Acme.DA.1<New group>"), ui::tvwPrevious, QStringLiteral("Acme.DA.1Line 4"),
             QStringLiteral("Line 4"), 9, 14)
        ->setTag(QStringLiteral("Is__Group"));
    // The two project commands start in different states, so the tests can see that
    // ListCountIsNull leaves both as they were.
    form().mnuFileSaveProject.setEnabled(true);
    form().mnuFileSaveProjectAs.setEnabled(false);
  }
  void select(const QString& key) { form().DadOdeTreeView.setSelectedItem(node(key)); }
};

// With no grid rows, the group's images change to 20 and 21 and only loading items is offered.
TEST_F(ListCountTest, AGroupWithoutItemsGetsTheEmptyGroupImagesAndTheLoadCommand) {
  select(QStringLiteral("Acme.DA.1Line 4"));
  form().ListCountIsNull();
  Form1& f = form();
  EXPECT_EQ(node(QStringLiteral("Acme.DA.1Line 4"))->Image(), 20);
  EXPECT_EQ(node(QStringLiteral("Acme.DA.1Line 4"))->SelectedImage(), 21);
  EXPECT_TRUE(f.mnuItem.Visible());
  EXPECT_TRUE(f.mnuFileLoadItems.Enabled());
  EXPECT_FALSE(f.mnuFileLoadItemsAppend.Enabled());
  EXPECT_FALSE(f.mnuViewRefresh.Enabled());
  EXPECT_FALSE(f.mnuItemActivate.Enabled());
  EXPECT_TRUE(f.mnuFileSaveProject.Enabled());  // the project commands keep their state
  EXPECT_FALSE(f.mnuFileSaveProjectAs.Enabled());
  EXPECT_FALSE(button(6)->Enabled());
  EXPECT_TRUE(button(15)->Enabled());
  EXPECT_TRUE(button(15)->Visible());
  EXPECT_FALSE(button(16)->Enabled());
  EXPECT_TRUE(button(16)->Visible());
  // The commands that need a selected item are withdrawn.
  EXPECT_FALSE(f.mnuGroupAddItem.Enabled());
  EXPECT_FALSE(f.mnuItemWriteValue.Enabled());
  EXPECT_TRUE(f.mnuItemAddItem.Enabled());
}

// The new-group node's images stay 11 and 11 even though it has no items.
TEST_F(ListCountTest, TheNewGroupNodeKeepsItsImages) {
  select(QStringLiteral("Acme.DA.1<New group>"));
  form().ListCountIsNull();
  EXPECT_EQ(node(QStringLiteral("Acme.DA.1<New group>"))->Image(), 11);
  EXPECT_EQ(node(QStringLiteral("Acme.DA.1<New group>"))->SelectedImage(), 11);
  EXPECT_TRUE(form().mnuItem.Visible());
}

// A row limit of 3 gives the grid rows, which brings on the file, view and item commands and
// leaves the node's images unchanged.
TEST_F(ListCountTest, ItemRowsOfferTheFileViewAndItemCommands) {
  select(QStringLiteral("Acme.DA.1Line 4"));
  form().DadOdeGrid.setGridRowLimit(3);
  form().ListCountIsNull();
  Form1& f = form();
  for (ui::Menu* m : {&f.mnuFileLoadItems, &f.mnuFileLoadItemsAppend, &f.mnuFileSaveItemsAs, &f.mnuFileSaveProject,
                      &f.mnuFileSaveProjectAs, &f.mnuFilePrintItems, &f.mnuFilePrintItemsToFile,
                      &f.mnuFilePrintProjectToFile, &f.mnuViewRefresh})
    EXPECT_TRUE(m->Enabled()) << m->Name().toStdString();
  EXPECT_TRUE(f.mnuItem.Visible());
  EXPECT_TRUE(button(4)->Enabled());
  EXPECT_TRUE(button(6)->Enabled());
  EXPECT_TRUE(button(15)->Enabled());
  EXPECT_FALSE(button(16)->Enabled());
  EXPECT_TRUE(button(16)->Visible());
  EXPECT_EQ(node(QStringLiteral("Acme.DA.1Line 4"))->Image(), 9);  // the node's images stay
}

// The item menu is shown first so that hiding it can be observed. The project command keeps the
// state that SetUp gave it.
TEST_F(ListCountTest, WithoutItemsOrAChildNodeOnlyTheItemCommandsAreWithdrawn) {
  select(text(500));
  form().mnuItem.setVisible(true);
  form().ListCountIsNull();
  EXPECT_FALSE(form().mnuItem.Visible());
  EXPECT_FALSE(form().mnuFileLoadItems.Enabled());
  EXPECT_TRUE(form().mnuFileSaveProject.Enabled());
}

}  // namespace
}  // namespace windowtest
