// The browse options: the navigator's third button opens them with the stored settings; OK stores
// the filters and has the navigator browse the server again with them (leaf names, data type,
// flat); readable and writable can never both be cleared; Cancel discards every change.
#include "tests/navigator/NavigatorFixture.h"

#include "navigator/DadOdeProp1.h"

namespace navtest {
namespace {

using navigator::RootKey;

class BrowseOptionsTest : public NavigatorTest {
 protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    browse();
    // The navigator's buttons act for the group selected in the main tree.
    nav().Hide();
    showGroup(QStringLiteral("G1"));
    nav().Show();
  }
  // The user opens the browse options from the navigator and does `act` in them.
  void options(std::function<void(DadOdeProp1&)> act) {
    headless().expectForm<DadOdeProp1>(std::move(act));
    driver.click(QStringLiteral("frmNavigator.cmdButtons(2)"));
  }
  void ok() { driver.click(QStringLiteral("DadOdeProp1.new")); }
  // The leaves listed for a branch after opening it.
  QStringList leavesOf(const QString& key) {
    open(QStringLiteral("Plant"));
    open(key);
    select(key);
    QStringList names;
    for (const QString& row : listed()) names << row.section(QLatin1Char('|'), 0, 0);
    return names;
  }
};

// The name and data-type filters reach the level browse (the name filter holds for branches too);
// the cache of the earlier browse is gone.
TEST_F(BrowseOptionsTest, OkBrowsesAgainWithTheFilters) {
  EXPECT_EQ(leavesOf(QStringLiteral("Plant.Line1")),
            (QStringList{QStringLiteral("Speed"), QStringLiteral("Temp"), QStringLiteral("Count")}));

  struct Case {
    const char* filter;
    int typeEntry;  // position in the data-type list
    int16_t type;
    QStringList leaves;
  };
  const std::vector<Case> cases = {
      {"*", 4, 3, {QStringLiteral("Speed"), QStringLiteral("Count")}},  // int32
      {"*e*", 4, 3, {QStringLiteral("Speed")}},
      {"*", 0, 0, {QStringLiteral("Speed"), QStringLiteral("Temp"), QStringLiteral("Count")}},  // any type
      {"*e*", 0, 0, {QStringLiteral("Speed"), QStringLiteral("Temp")}},
  };
  for (const Case& c : cases) {
    options([&](DadOdeProp1& d) {
      EXPECT_TRUE(d.new_.Enabled());
      d.szFilter.setText(QString::fromLatin1(c.filter));
      driver.item(QStringLiteral("DadOdeProp1.vtFilter"), QStringLiteral("select"),
                  QStringLiteral("#") + QString::number(c.typeEntry));
      ok();
    });
    EXPECT_EQ(BrowseFilter, QString::fromLatin1(c.filter)) << c.filter;
    EXPECT_EQ(BrowseDataTypeIndex, QString::number(c.typeEntry)) << c.filter;
    EXPECT_EQ(BrowseDataType, c.type) << c.filter;
    // A new browse from the root: only the first level is there again.
    EXPECT_FALSE(navNode(QStringLiteral("Plant.Line1"))) << c.filter;
    EXPECT_EQ(leavesOf(QStringLiteral("Plant.Line1")), c.leaves) << c.filter;
  }
  // OK only hid the window: the next opening finds the last choices, enabled again.
  EXPECT_TRUE(forms::DadOdeProp1.isLoaded());
  options([&](DadOdeProp1& d) {
    EXPECT_TRUE(d.new_.Enabled());
    EXPECT_EQ(d.szFilter.Text(), QStringLiteral("*e*"));
    EXPECT_EQ(d.vtFilter.ListIndex(), 0);
    EXPECT_EQ(d.vtFilter.Text(), text(726));
    driver.click(QStringLiteral("DadOdeProp1.Cancel"));
  });
}

// A data-type text that names no entry keeps the data-type settings; the rest is stored and the
// browse runs.
TEST_F(BrowseOptionsTest, AnUnknownDataTypeKeepsTheStoredOne) {
  BrowseDataTypeIndex = QStringLiteral("9");
  BrowseDataType = 8;
  options([&](DadOdeProp1& d) {
    EXPECT_EQ(d.vtFilter.Text(), text(735));
    d.vtFilter.setText(QStringLiteral("no such type"));
    d.szFilter.setText(QString());
    ok();
  });
  EXPECT_EQ(BrowseDataTypeIndex, QStringLiteral("9"));
  EXPECT_EQ(BrowseDataType, 8);
  EXPECT_EQ(BrowseFilter, QString());
  EXPECT_TRUE(navNode(QStringLiteral("Plant")));
}

// Clearing one of readable and writable ticks the other, so both are never clear; the pair decides
// the access filter of the next browse.
TEST_F(BrowseOptionsTest, ReadableOrWritableStaysTicked) {
  struct Case {
    const char* clicks;
    int readOn, writeOn;
    int32_t rights;
  };
  const std::vector<Case> cases = {{"rOn", 0, 1, 2}, {"wOn", 1, 0, 1}, {"rOn wOn", 1, 0, 1}, {"wOn rOn", 0, 1, 2}};
  for (const Case& c : cases) {
    BrowseReadOn = 1;
    BrowseWriteOn = 1;
    options([&](DadOdeProp1& d) {
      EXPECT_EQ(d.rOn.Value(), ui::vbChecked);
      EXPECT_EQ(d.wOn.Value(), ui::vbChecked);
      for (const QString& box : QString::fromLatin1(c.clicks).split(QLatin1Char(' ')))
        driver.click(QStringLiteral("DadOdeProp1.") + box);
      EXPECT_EQ(d.rOn.Value(), c.readOn) << c.clicks;
      EXPECT_EQ(d.wOn.Value(), c.writeOn) << c.clicks;
      ok();
    });
    EXPECT_EQ(BrowseReadOn, c.readOn) << c.clicks;
    EXPECT_EQ(BrowseWriteOn, c.writeOn) << c.clicks;
    EXPECT_EQ(BrowseAccessRights, c.rights) << c.clicks;
  }
}

// The flat switch: all leaves under the root, no branches; cleared again, the tree comes back.
TEST_F(BrowseOptionsTest, TheFlatSwitchBrowsesFlatAndBack) {
  options([&](DadOdeProp1& d) {
    EXPECT_EQ(d.flatOption.Value(), ui::vbUnchecked);
    EXPECT_TRUE(d.flatOption.Enabled());
    driver.click(QStringLiteral("DadOdeProp1.flatOption"));
    ok();
  });
  EXPECT_EQ(BrowseFlatOption, 1);
  EXPECT_EQ(nav().NavigatorTreeView.Nodes().Count(), 1);
  EXPECT_EQ(cachedIds(RootKey), QString::fromLatin1("Top Plant.Mode Plant.Line1.Speed Plant.Line1.Temp "
                                                    "Plant.Line1.Count Tank.Level")
                                    .split(QLatin1Char(' ')));

  options([&](DadOdeProp1& d) {
    EXPECT_EQ(d.flatOption.Value(), ui::vbChecked);
    driver.click(QStringLiteral("DadOdeProp1.flatOption"));
    ok();
  });
  EXPECT_EQ(BrowseFlatOption, 0);
  EXPECT_TRUE(navNode(QStringLiteral("Plant")));
  EXPECT_EQ(cachedIds(RootKey), QStringList{QStringLiteral("Top")});
}

// Cancel discards every change and unloads the window: the next opening shows the stored settings.
TEST_F(BrowseOptionsTest, CancelDiscardsTheChanges) {
  const int nodes = nav().NavigatorTreeView.Nodes().Count();
  options([&](DadOdeProp1& d) {
    d.szFilter.setText(QStringLiteral("Q*"));
    driver.click(QStringLiteral("DadOdeProp1.flatOption"));
    driver.click(QStringLiteral("DadOdeProp1.wOn"));
    driver.click(QStringLiteral("DadOdeProp1.Cancel"));
  });
  EXPECT_FALSE(forms::DadOdeProp1.isLoaded());
  EXPECT_EQ(BrowseFilter, QStringLiteral("*"));
  EXPECT_EQ(BrowseFlatOption, 0);
  EXPECT_EQ(BrowseWriteOn, 1);
  EXPECT_EQ(nav().NavigatorTreeView.Nodes().Count(), nodes);
  options([&](DadOdeProp1& d) {
    EXPECT_EQ(d.szFilter.Text(), QStringLiteral("*"));
    EXPECT_EQ(d.flatOption.Value(), ui::vbUnchecked);
    EXPECT_EQ(d.wOn.Value(), ui::vbChecked);
    driver.key(QStringLiteral("DadOdeProp1.szFilter"), QStringLiteral("Escape"));
  });
}

}  // namespace
}  // namespace navtest
