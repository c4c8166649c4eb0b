// Creating a definition through the navigator: the server gains the item (and its alias), the leaf
// list and the leaf cache show them, the alias branch is marked for browsing anew; and what happens
// when the item is listed already, the alias command fails, or the browser is not on the branch.
#include "tests/definition/DefinitionFixture.h"

#include "core/Globals.h"
#include "navigator/BrowseState.h"

namespace deftest {
namespace {

using namespace navigator;

const QString DB5 = QStringLiteral("ZQ:[PLC_1]DB5");
const QString Base = QStringLiteral("ZQ:[PLC_1]");

// Chooses a type, fills the byte offset, and lets the definition be complete.
void define(New20DefinitionForm& d, const QString& type, const QString& byte, const QString& alias = {}) {
  d.Datatype[1].setText(type);
  d.RangeSelectByte[1].setText(byte);
  d.AliasName[1].setVisible(true);
  d.AliasName[1].setText(alias);
  d.cmdOK.setEnabled(true);
  d.Apply.setEnabled(true);
}

TEST_F(DefinitionTest, OkCreatesTheItemAndItsAliasAndListsBoth) {
  AliasBranchItemID = QStringLiteral("ZQ:[PLC_1]Aliases");
  int dummies = 0;
  openDialog(QStringLiteral("PLC_1"), DB5, [&](New20DefinitionForm& d) {
    dummies = DummyNodeCounter;
    define(d, QStringLiteral("W"), QStringLiteral("20"), QStringLiteral("Pump_Speed"));
    driver.click(QStringLiteral("New20DefinitionForm.cmdOK"));
  });
  EXPECT_FALSE(forms::New20DefinitionForm.isLoaded());
  EXPECT_EQ(nav().MyValue, QString());
  // The server has the item and the alias.
  const QStringList leaves = serverLeaves(DB5);
  EXPECT_TRUE(leaves.contains(Base + QStringLiteral("DB5,W20"))) << leaves.join(u' ').toStdString();
  EXPECT_TRUE(leaves.contains(Base + QStringLiteral("Pump_Speed"))) << leaves.join(u' ').toStdString();
  // The leaf list shows both, the alias selected last; the cache holds both for the next listing.
  const ui::ListItemCollection& rows = nav().NavigatorListView.ListItems();
  const ui::ListItemRef item = rows.Item(LeafKeyPrefix + Base + QStringLiteral("DB5,W20"));
  EXPECT_EQ(item->Text(), QStringLiteral("DB5,W20"));
  EXPECT_EQ(item->Tag(), TagLeaf);
  EXPECT_EQ(item->SubItems(1), Base + QStringLiteral("DB5,W20"));
  EXPECT_EQ(item->SubItems(2), Base);
  const ui::ListItemRef alias = rows.Item(LeafKeyPrefix + Base + QStringLiteral("Pump_Speed"));
  EXPECT_EQ(alias->Text(), QStringLiteral("Pump_Speed"));
  EXPECT_EQ(alias->SubItems(3), QStringLiteral("DB5,W20"));
  EXPECT_TRUE(alias->Selected());
  const QStringList cached = cachedIds(navNode(DB5)->FullPath());
  EXPECT_TRUE(cached.contains(Base + QStringLiteral("DB5,W20")));
  EXPECT_TRUE(cached.contains(Base + QStringLiteral("Pump_Speed")));
  EXPECT_EQ(navNode(DB5)->Image(), ImageBranch);
  // The alias branch is browsed again when it is next opened.
  const ui::NodeRef aliases = navNode(QStringLiteral("ZQ:[PLC_1]Aliases"));
  EXPECT_EQ(aliases->Image(), ImageUnbrowsed);
  EXPECT_EQ(DummyNodeCounter, dummies + 1);
  EXPECT_TRUE(navNode(TagDummy + QString::number(DummyNodeCounter)));
  EXPECT_EQ(AliasBranchItemID, QString());
  EXPECT_EQ(nav().NavigatorTreeView.PathSeparator(), TreeSeparator);
  EXPECT_EQ(headless().report(), QString());
}

// An item listed already (here defined a second time; the scenario definition_listed_already
// defines one the server had before) is not a failure: the list and the cache keep one entry for
// it, its row is selected again, and no message says that it could not be listed.
TEST_F(DefinitionTest, ADefinitionListedAlreadyIsSelectedAndListedOnce) {
  const QString b7 = Base + QStringLiteral("DB5,B7");
  openDialog(QStringLiteral("PLC_1"), DB5, [&](New20DefinitionForm& d) {
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE(time);
      define(d, QStringLiteral("B"), QStringLiteral("7"));
      driver.click(QStringLiteral("New20DefinitionForm.Apply"));
      const ui::ListItemRef selected = nav().NavigatorListView.SelectedItem();
      ASSERT_TRUE(selected);
      EXPECT_EQ(selected->Key(), LeafKeyPrefix + b7);
      EXPECT_EQ(selected->Tag(), TagLeaf);
      EXPECT_EQ(selected->SubItems(1), b7);
    }
    EXPECT_TRUE(d.Apply.Enabled() && d.cmdOK.Enabled() && d.Cancel.Enabled());
    EXPECT_TRUE(d.Enabled());
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(cachedIds(navNode(DB5)->FullPath()).count(b7), 1);
  const QStringList rows = listed();
  EXPECT_EQ(rows.filter(QStringLiteral("|") + b7 + QStringLiteral("|")).size(), 1) << rows.join(u' ').toStdString();
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(DefinitionTest, AFailedAliasIsNotListed) {
  openDialog(QStringLiteral("PLC_1"), DB5, [&](New20DefinitionForm& d) {
    define(d, QStringLiteral("B"), QStringLiteral("8"), QStringLiteral("Bad(Name"));
    // The command's own message, titled with text 1296, gives the server's reason.
    headless().expectMsgBox(QStringLiteral("The alias name is not valid.")).title(message(1296));
    driver.click(QStringLiteral("New20DefinitionForm.Apply"));
    d.Cancel.setValue(true);
  });
  const QStringList cached = cachedIds(navNode(DB5)->FullPath());
  EXPECT_TRUE(cached.contains(Base + QStringLiteral("DB5,B8")));
  EXPECT_EQ(cached.filter(QStringLiteral("Bad")), QStringList());
  for (int i = 1; i <= nav().NavigatorListView.ListItems().Count(); ++i)
    EXPECT_FALSE(nav().NavigatorListView.ListItems().Item(i)->Text().contains(QStringLiteral("Bad")));
  EXPECT_EQ(headless().report(), QString());
}

// When the browser does not reach the branch, the user is told which branch, and nothing is
// created there.
TEST_F(DefinitionTest, ABranchTheBrowserDoesNotReachCreatesNothing) {
  const QStringList before = serverLeaves(DB5);
  openDialog(QStringLiteral("PLC_1"), DB5, [&](New20DefinitionForm& d) {
    define(d, QStringLiteral("B"), QStringLiteral("9"));
    navNode(DB5)->setKey(QStringLiteral("ZQ:[PLC_1]Elsewhere"));
    headless().expectMsgBox(message(1269) + QStringLiteral("ZQ:[PLC_1]Elsewhere"));
    driver.click(QStringLiteral("New20DefinitionForm.Apply"));
    EXPECT_TRUE(d.Apply.Enabled() && d.cmdOK.Enabled());
    d.Cancel.setValue(true);
  });
  EXPECT_EQ(serverLeaves(DB5), before);
  EXPECT_EQ(headless().report(), QString());
}

}  // namespace
}  // namespace deftest
