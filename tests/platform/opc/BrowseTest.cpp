// Browsing address spaces: positions, filters, organisations and a million-leaf space.
#include "OpcFixture.h"

using namespace opc;
using opctest::errorOf;

namespace {

// Each test starts with a browser at the root of Test.Sim.1 in the installed default world.
class BrowseTest : public opctest::OpcTest {
 protected:
  void SetUp() override {
    OpcTest::SetUp();
    install();
    server = connect("Test.Sim.1");
    browser = server->CreateBrowser();
  }
  // Lists the names from the last ShowBranches or ShowLeafs, in order.
  QStringList shown() const {
    QStringList names;
    for (const auto& n : *browser) names.append(n);
    return names;
  }
  std::shared_ptr<OPCServer> server;
  std::shared_ptr<OPCBrowser> browser;
};

TEST_F(BrowseTest, HierarchicalPositionsAndItemIds) {
  EXPECT_EQ(browser->Organization(), OPCHierarchical);
  EXPECT_EQ(browser->CurrentPosition(), "");
  browser->ShowBranches();
  EXPECT_EQ(shown(), (QStringList{"Analog", "Digital", "Big"}));
  EXPECT_EQ(browser->Count(), 3);
  // Item counts from 1.
  EXPECT_EQ(browser->Item(2), "Digital");
  browser->ShowLeafs();
  EXPECT_EQ(shown(), (QStringList{"Status", "Vector"}));

  browser->MoveDown("Analog");
  EXPECT_EQ(browser->CurrentPosition(), "Analog");
  browser->ShowLeafs();
  EXPECT_EQ(shown(), (QStringList{"Sine", "Ramp", "Setpoint", "Fixed"}));
  EXPECT_EQ(browser->GetItemID("Sine"), "Analog.Sine");
  EXPECT_EQ(browser->GetItemID(""), "Analog");  // an empty name names the position itself
  // A name of one NUL character is treated like an empty one.
  EXPECT_EQ(browser->GetItemID(QString(QChar(0))), "Analog");
  browser->ShowBranches();
  EXPECT_TRUE(shown().isEmpty());
  // An unknown branch raises an error and leaves the position as it was.
  EXPECT_EQ(errorOf([&] { browser->MoveDown("Nowhere"); }), rt::err::InvalidProcedureCall);
  browser->MoveUp();
  EXPECT_EQ(browser->CurrentPosition(), "");
  // MoveUp at the root fails.
  EXPECT_EQ(errorOf([&] { browser->MoveUp(); }), result::E_FAIL);
  EXPECT_EQ(browser->GetItemID("Analog"), "Analog");
  EXPECT_EQ(browser->GetItemID(""), "");

  // MoveTo takes the full path from the root; an empty array means the root.
  browser->MoveTo(Array<QString>{"Big", "Block042"});
  EXPECT_EQ(browser->CurrentPosition(), "Big.Block042");
  EXPECT_EQ(errorOf([&] { browser->MoveTo(Array<QString>{"Big", "Block999"}); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(browser->CurrentPosition(), "Big.Block042");  // a failed move leaves the position
  browser->MoveTo(Array<QString>{});
  EXPECT_EQ(browser->CurrentPosition(), "");
  browser->MoveDown("Digital");
  browser->MoveToRoot();
  EXPECT_EQ(browser->CurrentPosition(), "");
}

TEST_F(BrowseTest, FiltersOnNameDataTypeAndAccessRights) {
  browser->MoveDown("Analog");
  const struct {
    QString filter;
    int16_t type;
    int32_t rights;
    QStringList expected;
  } cases[] = {
      {"*", 0, 0, {"Sine", "Ramp", "Setpoint", "Fixed"}},
      {"", 0, 0, {"Sine", "Ramp", "Setpoint", "Fixed"}},
      {QString(QChar(0)), 0, 0, {"Sine", "Ramp", "Setpoint", "Fixed"}},  // one NUL matches everything
      {"S*", 0, 0, {"Sine", "Setpoint"}},
      {"?amp", 0, 0, {"Ramp"}},
      {"[FR]*", 0, 0, {"Ramp", "Fixed"}},
      {"[!FR]*", 0, 0, {"Sine", "Setpoint"}},
      {"s*", 0, 0, {}},  // names are compared with their case
      {"*", rt::VT_R8, 0, {"Sine", "Setpoint"}},
      {"*", 0, OPCWritable, {"Setpoint"}},
      {"*", 0, OPCReadable, {"Sine", "Ramp", "Setpoint", "Fixed"}},
  };
  // Filter, data type and access rights act together at the next ShowLeafs, and 0 means no
  // restriction. Patterns support *, ?, [..] and [!..] and keep case. VT_R8 keeps the double
  // leaves and OPCWritable keeps only Setpoint.
  for (const auto& c : cases) {
    browser->setFilter(c.filter);
    browser->setDataType(c.type);
    browser->setAccessRights(c.rights);
    browser->ShowLeafs();
    EXPECT_EQ(shown(), c.expected) << c.filter.toStdString() << " " << c.type << " " << c.rights;
  }
  browser->MoveToRoot();
  browser->setFilter("Dig*");
  browser->setDataType(0);
  browser->setAccessRights(0);
  // The name filter applies to branches too.
  browser->ShowBranches();
  EXPECT_EQ(shown(), (QStringList{"Digital"}));
  // An access rights value of 4 is outside the allowed ones.
  EXPECT_EQ(errorOf([&] { browser->setAccessRights(4); }), rt::err::InvalidProcedureCall);
}

TEST_F(BrowseTest, FlatShowLeafsListsEveryItemIdBelowThePosition) {
  browser->MoveDown("Digital");
  // Flat listing gives the full item IDs of every leaf below the position, and GetItemID returns
  // such an ID unchanged.
  browser->ShowLeafs(true);
  EXPECT_EQ(shown(), (QStringList{"Digital.Toggle", "Digital.Text", "Digital.Counter", "Digital.WriteOnly"}));
  EXPECT_EQ(browser->GetItemID("Digital.Text"), "Digital.Text");

  // A flat server has no branches, its filter works on full IDs, and MoveDown fails.
  auto flat = connect("Test.Flat.1");
  auto fb = flat->CreateBrowser();
  EXPECT_EQ(fb->Organization(), OPCFlat);
  fb->ShowBranches();
  EXPECT_EQ(fb->Count(), 0);
  fb->setFilter("Unit1.*");
  fb->ShowLeafs();
  QStringList names;
  for (const auto& n : *fb) names.append(n);
  EXPECT_EQ(names, (QStringList{"Unit1.Temp", "Unit1.Level"}));
  EXPECT_EQ(errorOf([&] { fb->MoveDown("Unit1"); }), rt::err::InvalidProcedureCall);
}

TEST_F(BrowseTest, AMillionLeavesBrowseLevelByLevel) {
  browser->MoveDown("Big");
  browser->ShowBranches();
  // Big holds Block001 to Block100, each with leaves Tag00001 to Tag10000, and no leaves of its
  // own.
  EXPECT_EQ(browser->Count(), 100);
  EXPECT_EQ(browser->Item(1), "Block001");
  browser->ShowLeafs();
  EXPECT_EQ(browser->Count(), 0);
  browser->MoveDown("Block100");
  browser->ShowLeafs();
  ASSERT_EQ(browser->Count(), 10000);
  EXPECT_EQ(browser->Item(10000), "Tag10000");
  EXPECT_EQ(browser->GetItemID("Tag00077"), "Big.Block100.Tag00077");
  // # matches one digit, so Tag00001 to Tag00009 match; Tag00000 does not exist, which gives 9.
  browser->setFilter("Tag0000#");
  browser->ShowLeafs();
  EXPECT_EQ(browser->Count(), 9);

  // Items of a block not yet browsed are found by their IDs; IDs outside the ranges are not.
  auto group = server->OPCGroups()->Add("Big");
  Array<int32_t> handles, errors;
  // Block101 and Tag10001 lie outside the ranges, and Block7 lacks the zero padding, so only the
  // first ID is known.
  group->OPCItems()->AddItems(
      4,
      Array<QString>{"Big.Block007.Tag00001", "Big.Block101.Tag00001", "Big.Block007.Tag10001", "Big.Block7.Tag00001"},
      Array<int32_t>{1, 2, 3, 4}, handles, errors);
  EXPECT_EQ(errors,
            (Array<int32_t>{0, result::OPC_E_UNKNOWNITEMID, result::OPC_E_UNKNOWNITEMID, result::OPC_E_UNKNOWNITEMID}));
}

// A generated branch is made alone when it is looked at, by browsing or by an item ID; listing
// the level names every branch and makes none.
TEST_F(BrowseTest, LookingAtOneGeneratedBranchLeavesItsSiblingsUnmade) {
  sim::Node* big = World::current().server("Test.Sim.1")->space().findBranch("Big");
  ASSERT_NE(big, nullptr);
  browser->MoveTo(Array<QString>{"Big", "Block042"});
  browser->ShowLeafs();
  EXPECT_EQ(browser->Count(), 10000);
  browser->MoveUp();
  browser->ShowBranches();
  ASSERT_EQ(browser->Count(), 100);
  EXPECT_EQ(browser->Item(42), "Block042");
  auto group = server->OPCGroups()->Add("Big");
  Array<int32_t> handles, errors;
  group->OPCItems()->AddItems(1, Array<QString>{"Big.Block007.Tag00001"}, Array<int32_t>{1}, handles, errors);
  EXPECT_EQ(errors, Array<int32_t>{0});
  std::vector<int64_t> made;
  // Keys start at 0: Block042 is 41 and Block007 is 6. Listing Big's branches after MoveUp added
  // none.
  for (const auto& [number, branch] : big->generated) made.push_back(number);
  EXPECT_EQ(made, (std::vector<int64_t>{6, 41}));
}

TEST_F(BrowseTest, BrowsingALostServerFails) {
  World::current().faults().loseServer("Test.Sim.1");
  // Browsing needs the server, so a lost server fails the listing.
  EXPECT_EQ(errorOf([&] { browser->ShowBranches(); }), result::RPC_E_DISCONNECTED);
}

}  // namespace
