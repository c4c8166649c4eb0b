// Connecting, groups, items, data changes and the synchronous and asynchronous calls.
#include "OpcFixture.h"

#include "platform/net/Network.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace opc;
using opctest::errorOf;

namespace {

// Installs the default test world before each test, so every test starts with the same servers and
// network.
class ServerTest : public opctest::OpcTest {
 protected:
  void SetUp() override {
    OpcTest::SetUp();
    install();
  }

  // A connected test server with one group holding the given items (client handles 1, 2, ...).
  struct Fixture {
    // Kept in the Fixture so the server outlives the test body's use of the group.
    std::shared_ptr<OPCServer> server;
    std::shared_ptr<OPCGroup> group;
    // Filled by AddItems in the order of ids and indexed from 1; a failed item has handle 0 and a
    // nonzero entry in errors.
    Array<int32_t> handles;
    Array<int32_t> errors;
  };
  // The default active state and update rate are set on the collection before Add because they
  // apply to groups created after that. A rate of 100 equals Test.Sim.1's minimum, so it is not
  // revised. With no ids, AddItems is skipped and handles and errors stay empty.
  Fixture group(const QStringList& ids, bool active = true, bool subscribed = true) {
    Fixture f;
    f.server = connect("Test.Sim.1");
    auto groups = f.server->OPCGroups();
    groups->setDefaultGroupIsActive(active);
    groups->setDefaultGroupUpdateRate(100);
    f.group = groups->Add("G1");
    // Subscription decides whether DataChange callbacks are delivered at all; the tests on
    // synchronous calls turn it off.
    f.group->setIsSubscribed(subscribed);
    Array<QString> itemIds;
    Array<int32_t> clientHandles;
    for (int i = 0; i < ids.size(); ++i) {
      itemIds.push_back(ids[i]);
      // Client handle i + 1 equals the item's position in ids, so the handles in a callback, such
      // as {1, 2, 3}, name the items directly.
      clientHandles.push_back(i + 1);
    }
    if (!itemIds.empty()) f.group->OPCItems()->AddItems(itemIds.size(), itemIds, clientHandles, f.handles, f.errors);
    return f;
  }
};

// A single trailing NUL on the ProgID is ignored, and a node that is only a NUL counts as empty,
// meaning the local computer.
TEST_F(ServerTest, ConnectTakesProgIdAndNodeWithOneNulAndReportsTheServer) {
  auto s = OPCServer::create();
  s->Connect(QStringLiteral("Test.Sim.1") + QChar(0), QString(QChar(0)));
  EXPECT_TRUE(s->isConnected());
  EXPECT_EQ(s->ServerName(), "Test.Sim.1");
  EXPECT_EQ(s->ServerNode(), "");
  EXPECT_EQ(s->VendorInfo(), "Test Vendor");
  // The world's version "3.2.77" is split into major 3, minor 2 and build 77.
  EXPECT_EQ(s->MajorVersion(), 3);
  EXPECT_EQ(s->MinorVersion(), 2);
  EXPECT_EQ(s->BuildNumber(), 77);
  EXPECT_EQ(s->ServerState(), OPCRunning);
  EXPECT_EQ(s->Bandwidth(), -1);
  EXPECT_EQ(s->typeName(), "OPCServer");
  // Times on the virtual clock: fixed epoch 2024-01-01 plus the loop's time.
  EXPECT_DOUBLE_EQ(s->StartTime(), 45292.0);
  // Half a day in milliseconds; times are counted in days, so CurrentTime moves from 45292.0 to
  // 45292.5.
  loop->advance(86400000 / 2);
  EXPECT_DOUBLE_EQ(s->CurrentTime(), 45292.5);
  EXPECT_EQ(errorOf([&] { s->Connect("Test.Sim.1"); }), result::E_FAIL);  // connected already
  s->Disconnect();
  EXPECT_FALSE(s->isConnected());
  EXPECT_EQ(errorOf([&] { s->VendorInfo(); }), result::E_FAIL);
  // After Disconnect the same object can connect again, here with a lower-case ProgID and the
  // local computer given by name.
  s->Connect("test.sim.1", net::Network::localName());  // ProgIDs in any case; this computer by name
  EXPECT_TRUE(s->isConnected());
}

// Every case uses a new, unconnected server, so one failure cannot leave state behind for the next
// case.
TEST_F(ServerTest, ConnectFailuresCarryTheComResults) {
  const struct {
    const char* progId;
    const char* node;
    int32_t code;
  } cases[] = {
      {"No.Such.Server", "", result::REGDB_E_CLASSNOTREG},
      {"", "", result::REGDB_E_CLASSNOTREG},
      {"Test.Sim.1", "NOWHERE", result::RPC_S_SERVER_UNAVAILABLE},
      {"Remote.Sim.1", "SRV3", result::RPC_S_SERVER_UNAVAILABLE},
      {"Remote.Locked.1", "\\\\SRV2", rt::err::PermissionDenied},  // needs a network connection first
      {"Test.Sim.1", "SRV1", result::REGDB_E_CLASSNOTREG},         // not registered there
  };
  for (const auto& c : cases) {
    auto s = OPCServer::create();
    // The ProgID and node are streamed into the failure message, so a failing row identifies
    // itself.
    EXPECT_EQ(errorOf([&] { s->Connect(c.progId, c.node); }), c.code) << c.progId << " on " << c.node;
    EXPECT_FALSE(s->isConnected());
  }
  // The same server connects on SRV1, where it is registered, so SRV3's failure is about reaching
  // the computer and not about registration.
  auto remote = connect("Remote.Sim.1", "SRV1");
  EXPECT_EQ(remote->ServerNode(), "SRV1");
}

// Covers the locales Test.Sim.1 offers (1033 and 1031) and the members reached only by name
// through CallByName.
TEST_F(ServerTest, VersionLocalesAndTheLateBoundMembers) {
  auto s = connect("Test.Sim.1");
  EXPECT_EQ(s->QueryAvailableLocaleIDs(), (Array<int32_t>{1033, 1031}));
  s->setLocaleID(1031);
  EXPECT_EQ(s->LocaleID(), 1031);
  // 1036 is not among the offered locales, so setting it is refused and the locale stays 1031.
  EXPECT_EQ(errorOf([&] { s->setLocaleID(1036); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([&] { s->CallByName("Security"); }), 0);
  // ChangeUser checks the password against the salted digest in the world; a wrong password and an
  // unknown user are both refused with PermissionDenied.
  EXPECT_EQ(errorOf([&] { s->CallByName("ChangeUser", {"operator", "secret", 1}); }), 0);
  EXPECT_EQ(errorOf([&] { s->CallByName("ChangeUser", {"operator", "wrong", 1}); }), rt::err::PermissionDenied);
  EXPECT_EQ(errorOf([&] { s->CallByName("ChangeUser", {"nobody", "secret", 1}); }), rt::err::PermissionDenied);
  // Shutdown cannot be reached by name, so the call reports NoSuchMember rather than a COM result.
  EXPECT_EQ(errorOf([&] { s->CallByName("Shutdown"); }), rt::err::NoSuchMember);
  EXPECT_EQ(s->PublicGroupNames(), (Array<QString>{"Shared"}));

  // The flat server is DA 1.0 and has no security entry in the world, so the same calls fail in
  // three different ways.
  auto da1 = connect("Test.Flat.1");
  EXPECT_EQ(errorOf([&] { da1->QueryAvailableLocaleIDs(); }), result::E_NOINTERFACE);
  EXPECT_EQ(errorOf([&] { da1->CallByName("Security"); }), rt::err::NoSuchMember);
  EXPECT_EQ(errorOf([&] { da1->PublicGroupNames(); }), result::E_NOTIMPL);
}

// Each row requests a default locale before Add. Test.Sim.1 grants 1031 because it offers it,
// answers 1036 with its own 1033, and passes 0 and 2048 through unchanged; the DA 1.0 server keeps
// any requested locale.
TEST_F(ServerTest, AGroupGetsTheServersLocaleWhenTheDefaultOneIsNotOffered) {
  const struct {
    const char* progId;
    int32_t requested;
    int32_t granted;
  } cases[] = {
      {"Test.Sim.1", 1031, 1031},  {"Test.Sim.1", 1036, 1033},  // not offered: the server's own
      {"Test.Sim.1", 0, 0},        {"Test.Sim.1", 2048, 2048},  // neutral and system default
      {"Test.Flat.1", 1036, 1036},                              // a DA 1.0 server takes any locale
  };
  for (const auto& c : cases) {
    auto s = connect(c.progId);
    s->OPCGroups()->setDefaultGroupLocaleID(c.requested);
    std::shared_ptr<OPCGroup> g;
    // ASSERT stops the row at the first failed Add, since g would be empty on the next line.
    ASSERT_EQ(errorOf([&] { g = s->OPCGroups()->Add("G"); }), 0) << c.progId << " " << c.requested;
    EXPECT_EQ(g->LocaleID(), c.granted) << c.progId << " " << c.requested;
  }
}

// A code gets its text from the standard table, from the server's own errorTexts, or, if neither
// has it, from a fallback that writes the code as eight hex digits, so 0x12345 becomes
// "&H00012345".
TEST_F(ServerTest, GetErrorStringHasATextForEveryCode) {
  auto s = connect("Test.Sim.1");
  EXPECT_EQ(s->GetErrorString(result::OPC_E_UNKNOWNITEMID), standardErrorText(result::OPC_E_UNKNOWNITEMID));
  EXPECT_FALSE(s->GetErrorString(result::OPC_E_BADRIGHTS).isEmpty());
  EXPECT_EQ(s->GetErrorString(rt::hresult(0xE0000001)), "The server's own text.");
  EXPECT_EQ(s->GetErrorString(0x12345), "Unknown error &H00012345");
  // Every result that the component and its servers raise has a text of its own.
  const int32_t raised[] = {result::OPC_E_INVALIDHANDLE, result::OPC_E_BADTYPE,
                            result::OPC_E_BADRIGHTS,     result::OPC_E_UNKNOWNITEMID,
                            result::OPC_E_INVALIDITEMID, result::OPC_E_UNKNOWNPATH,
                            result::OPC_E_RANGE,         result::OPC_E_DUPLICATENAME,
                            result::OPC_E_INVALID_PID,   result::E_FAIL,
                            result::E_NOTIMPL,           result::E_NOINTERFACE,
                            result::E_INVALIDARG,        result::E_ACCESSDENIED,
                            result::RPC_E_DISCONNECTED,  result::RPC_S_SERVER_UNAVAILABLE,
                            result::REGDB_E_CLASSNOTREG, result::CO_E_SERVER_EXEC_FAILURE,
                            rt::hresult(0x80040200)};
  // standardErrorText is checked directly, without a server, and a failing code is printed in hex.
  for (int32_t code : raised) EXPECT_FALSE(standardErrorText(code).isEmpty()) << std::hex << code;
  auto unconnected = OPCServer::create();
  // A server that is not connected still answers from the standard table.
  EXPECT_EQ(unconnected->GetErrorString(result::E_FAIL), "Unspecified error.");
}

// An empty node lists the local registrations; the list is sorted first because its order is not
// part of the check.
TEST_F(ServerTest, GetOPCServersListsWhatIsRegisteredOnTheComputer) {
  auto s = OPCServer::create();
  QStringList local;
  for (const auto& p : s->GetOPCServers("")) local.append(p);
  local.sort();
  EXPECT_EQ(local, (QStringList{"Korvane.OPCServer.DA.1", "Test.Flat.1", "Test.Sim.1", "Velmora.OPC.DA1"}));
  EXPECT_EQ(s->GetOPCServers("\\\\SRV1"), (Array<QString>{"Remote.Sim.1"}));
  // SRV2 is marked requiresConnection in the world, so listing fails until a network connection to
  // it exists.
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("SRV2"); }), rt::err::PermissionDenied);
  net::NETRESOURCEA res;
  res.lpRemoteName = "\\\\SRV2";
  // Adds a temporary connection to SRV2 as user PLANT\me with an empty password, after which the
  // same listing succeeds.
  ASSERT_EQ(net::WNetAddConnection3A(0, res, "", "PLANT\\me", net::CONNECT_TEMPORARY), net::NO_ERROR);
  EXPECT_EQ(s->GetOPCServers("SRV2"), (Array<QString>{"Remote.Locked.1"}));
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("SRV3"); }), result::RPC_S_SERVER_UNAVAILABLE);

  // The class registration as the registry view reads it.
  reg::Store& hkcr = reg::localStore();
  // The ProgID's CLSID is its default value (empty value name) and is the key to every other
  // registration entry checked below.
  const QString clsid = *hkcr.string(reg::HKEY_CLASSES_ROOT, "Test.Sim.1\\CLSID", "");
  EXPECT_TRUE(clsid.startsWith('{'));
  EXPECT_EQ(hkcr.string(reg::HKEY_CLASSES_ROOT, "Test.Sim.1\\CurVer", ""), "Test.Sim.1");
  // The ProgID without a version number points through CurVer to the versioned one.
  EXPECT_EQ(hkcr.string(reg::HKEY_CLASSES_ROOT, "Test.Sim\\CurVer", ""), "Test.Sim.1");
  EXPECT_EQ(hkcr.string(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\ProgID", ""), "Test.Sim.1");
  EXPECT_EQ(hkcr.string(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid, "AppID"), clsid);
  // The registry view reads a key's default value as the first of its values.
  const auto classValues = hkcr.values(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid);
  // The class key holds exactly two values, the default one and AppID, and the default one comes
  // first.
  ASSERT_EQ(classValues.size(), 2u);
  EXPECT_EQ(classValues[0].name, "");
  EXPECT_TRUE(hkcr.keyExists(reg::HKEY_CLASSES_ROOT, "AppID\\" + clsid));
  EXPECT_TRUE(hkcr.keyExists(reg::HKEY_CLASSES_ROOT,
                             "CLSID\\" + clsid + "\\Implemented Categories\\{63D5F432-CFE4-11d1-B2C8-0060083BA1FB}"));
  // Unregistering the class makes it unknown to Connect as well.
  hkcr.deleteKey(reg::HKEY_CLASSES_ROOT, "Test.Sim.1");
  EXPECT_EQ(errorOf([&] { connect("Test.Sim.1"); }), result::REGDB_E_CLASSNOTREG);
}

// Test.Sim.1 has minUpdateRate 100 and updateRateStep 50: a request below 100 becomes 100, and any
// other rate is raised to the next multiple of 50, so 120 becomes 150 and 1001 becomes 1050.
TEST_F(ServerTest, GroupsHaveUniqueNamesAndRevisedUpdateRates) {
  auto s = connect("Test.Sim.1");
  auto groups = s->OPCGroups();
  groups->setDefaultGroupIsActive(false);
  const struct {
    int32_t requested;
    int32_t revised;
  } rates[] = {{0, 100}, {10, 100}, {100, 100}, {120, 150}, {1000, 1000}, {1001, 1050}};
  for (const auto& r : rates) {
    groups->setDefaultGroupUpdateRate(r.requested);
    // Each group is named after its rate because group names must be unique.
    auto g = groups->Add(QStringLiteral("Rate%1").arg(r.requested));
    EXPECT_EQ(g->UpdateRate(), r.revised) << r.requested;
    EXPECT_FALSE(g->IsActive());
  }
  auto a = groups->Add("A");
  EXPECT_EQ(errorOf([&] { groups->Add("A"); }), result::OPC_E_DUPLICATENAME);
  auto b = groups->Add();
  EXPECT_FALSE(b->Name().isEmpty());
  EXPECT_EQ(errorOf([&] { b->setName("A"); }), result::OPC_E_DUPLICATENAME);
  b->setName("B");
  EXPECT_EQ(b->Name(), "B");
  a->setUpdateRate(333);
  // 333 is not a multiple of 50, so it is raised to 350.
  EXPECT_EQ(a->UpdateRate(), 350);
  // A deadband of 101 is refused, while 5 and 40 are accepted in the deadband test below.
  EXPECT_EQ(errorOf([&] { a->setDeadBand(101); }), rt::err::InvalidProcedureCall);
  EXPECT_NE(a->ServerHandle(), b->ServerHandle());
  // Six Rate groups plus A and B.
  EXPECT_EQ(groups->Count(), 8);
  EXPECT_EQ(groups->GetOPCGroup(a->ServerHandle()), a);
  EXPECT_EQ(groups->Item("B"), b);
  groups->Remove(a->ServerHandle());
  groups->Remove("B");
  EXPECT_EQ(groups->Count(), 6);
  // A removed group's members fail with E_FAIL even though the test still holds the object.
  EXPECT_EQ(errorOf([&] { a->Name(); }), result::E_FAIL);  // removed
  // Removing a name that no longer exists is a procedure-call error, not a COM result.
  EXPECT_EQ(errorOf([&] { groups->Remove("B"); }), rt::err::InvalidProcedureCall);
  groups->RemoveAll();
  EXPECT_EQ(groups->Count(), 0);
}

// Each row fails or succeeds on its own: an unknown ID, an ID with a control character, a type the
// item cannot take (VT_DISPATCH for the I2 constant), and a branch name rather than a leaf. The
// other four are added, so Count is 4.
TEST_F(ServerTest, AddItemsGivesPerItemHandlesAndResults) {
  auto f = group({});
  auto items = f.group->OPCItems();
  Array<QString> ids{"Analog.Sine",  "Analog.Nothing", QStringLiteral("Bad") + QChar(1), "Analog.Fixed", "Analog",
                     "Digital.Text", "Vector",         "Big.Block007.Tag01234"};
  Array<int32_t> clientHandles{11, 12, 13, 14, 15, 16, 17, 18};
  // A type of 0 asks for none; the item is then delivered in its canonical type.
  Array<int16_t> types{0,          0, 0, rt::VT_DISPATCH, 0, rt::VT_I4, static_cast<int16_t>(rt::VT_ARRAY | rt::VT_R4),
                       rt::VT_BSTR};
  Array<int32_t> handles, errors;
  items->AddItems(8, ids, clientHandles, handles, errors, types);
  EXPECT_EQ(errors, (Array<int32_t>{0, result::OPC_E_UNKNOWNITEMID, result::OPC_E_INVALIDITEMID, result::OPC_E_BADTYPE,
                                    result::OPC_E_UNKNOWNITEMID, 0, 0, 0}));
  EXPECT_NE(handles(1), 0);
  EXPECT_EQ(handles(2), 0);
  EXPECT_EQ(items->Count(), 4);
  auto sine = items->GetOPCItem(handles(1));
  EXPECT_EQ(sine->ItemID(), "Analog.Sine");
  EXPECT_EQ(sine->ClientHandle(), 11);
  EXPECT_EQ(sine->CanonicalDataType(), rt::VT_R8);
  EXPECT_EQ(sine->AccessRights(), OPCReadable);
  EXPECT_EQ(sine->Parent(), f.group);
  EXPECT_EQ(sine->EUType(), OPCAnalog);
  // The canonical type stays the server's R4 even though this item asked for VT_BSTR.
  EXPECT_EQ(items->GetOPCItem(handles(8))->CanonicalDataType(), rt::VT_R4);
  EXPECT_EQ(errorOf([&] { items->GetOPCItem(12345678); }), result::OPC_E_INVALIDHANDLE);
  EXPECT_EQ(errorOf([&] { items->AddItem("Analog.Nothing", 1); }), result::OPC_E_UNKNOWNITEMID);
  // The count of 3 disagrees with arrays of one element, so the whole call is refused before any
  // item is added.
  EXPECT_EQ(errorOf([&] { items->AddItems(3, Array<QString>{"a"}, Array<int32_t>{1}, handles, errors); }),
            rt::err::InvalidProcedureCall);

  Array<int32_t> removeErrors;
  // A removal reports per handle, so the unknown handle does not stop the valid one from going.
  items->Remove(2, Array<int32_t>{handles(1), 999999}, removeErrors);
  EXPECT_EQ(removeErrors, (Array<int32_t>{0, result::OPC_E_INVALIDHANDLE}));
  EXPECT_EQ(items->Count(), 3);

  // After a removal and a later addition every remaining item is still found by its handle, the
  // removed one no longer, and a handle given twice in one removal is refused the second time.
  Array<int32_t> later, laterErrors;
  // Re-adding the sine after its removal gives it a new handle; the old handle is checked below to
  // stay invalid.
  items->AddItems(1, Array<QString>{"Analog.Sine"}, Array<int32_t>{19}, later, laterErrors);
  EXPECT_EQ(errorOf([&] { items->GetOPCItem(handles(1)); }), result::OPC_E_INVALIDHANDLE);
  const struct {
    int32_t handle;
    const char* itemId;
  } found[] = {{handles(6), "Digital.Text"},
               {handles(7), "Vector"},
               {handles(8), "Big.Block007.Tag01234"},
               {later(1), "Analog.Sine"}};
  for (const auto& c : found) EXPECT_EQ(items->GetOPCItem(c.handle)->ItemID(), c.itemId);
  // The same handle twice: the first removes the item, the second finds nothing.
  items->Remove(2, Array<int32_t>{handles(7), handles(7)}, removeErrors);
  EXPECT_EQ(removeErrors, (Array<int32_t>{0, result::OPC_E_INVALIDHANDLE}));
  EXPECT_EQ(items->GetOPCItem(later(1))->ClientHandle(), 19);
  // 4 added, the sine removed (3), re-added (4), then the vector removed (3).
  EXPECT_EQ(items->Count(), 3);

  // An item keeps the access path it was added with, and has none when none was given.
  Array<int32_t> pathHandles, pathErrors;
  // The last argument gives access paths per item; an empty string stores no path, the same as
  // giving no path array at all.
  items->AddItems(2, Array<QString>{"Analog.Ramp", "Analog.Fixed"}, Array<int32_t>{21, 22}, pathHandles, pathErrors,
                  Array<int16_t>{0, 0}, Array<QString>{"Line 2", ""});
  EXPECT_EQ(pathErrors, (Array<int32_t>{0, 0}));
  EXPECT_EQ(items->GetOPCItem(pathHandles(1))->AccessPath(), "Line 2");
  EXPECT_EQ(items->GetOPCItem(pathHandles(2))->AccessPath(), "");
  EXPECT_EQ(items->GetOPCItem(later(1))->AccessPath(), "");
}

TEST_F(ServerTest, DataChangeComesThroughTheLoopForChangedActiveItemsOnly) {
  auto f = group({"Analog.Sine", "Analog.Fixed", "Digital.Toggle"});
  ASSERT_EQ(f.errors, (Array<int32_t>{0, 0, 0}));
  std::vector<std::vector<int32_t>> events;
  Array<rt::Variant> lastValues;
  Array<double> lastStamps;
  // Subscription updates carry transaction id 0, which tells them apart from refreshes; n is the
  // number of client handles that follow.
  f.group->DataChange = [&](int32_t tid, int32_t n, const Array<int32_t>& ch, const Array<rt::Variant>& v,
                            const Array<int32_t>& q, const Array<double>& ts) {
    EXPECT_EQ(tid, 0);
    EXPECT_EQ(n, ch.size());
    for (auto quality : q) EXPECT_EQ(quality, quality::OPC_QUALITY_GOOD);
    events.emplace_back(ch.vector());
    lastValues = v;
    lastStamps = ts;
  };
  // Nothing is delivered while the items are being added; every update goes through the loop.
  EXPECT_TRUE(events.empty());  // nothing inside the calls
  // The first tick at the 100 ms update rate reports every item, changed or not.
  loop->advance(100);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::vector<int32_t>{1, 2, 3}));  // the first update has every item
  EXPECT_EQ(lastValues(2), rt::Variant(int16_t{7}));
  // Timestamps are in days, so 100 ms adds 100 / 86400000 to the start time.
  EXPECT_DOUBLE_EQ(lastStamps(1), 45292.0 + 100.0 / 86400000.0);  // the sine's step began at 100 ms
  loop->advance(100);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], (std::vector<int32_t>{1}));  // the sine moved, the constant and the toggle did not
  // The clock reaches 500 ms, where the toggle's 500 ms step flips it, while the sine moves every
  // 100 ms.
  loop->advance(300);
  EXPECT_EQ(events.back(), (std::vector<int32_t>{1, 3}));  // at 500 ms the toggle flips

  auto items = f.group->OPCItems();
  // With the sine inactive nothing else changes from 500 to 900 ms, since the toggle's next flip
  // is at 1000 ms.
  items->GetOPCItem(f.handles(1))->setIsActive(false);
  const size_t before = events.size();
  loop->advance(400);
  EXPECT_EQ(events.size(), before);  // only the inactive sine would have changed
  // Value and Quality hold the last update the item received.
  EXPECT_EQ(items->GetOPCItem(f.handles(2))->Value(), rt::Variant(int16_t{7}));  // the last value received
  EXPECT_EQ(items->GetOPCItem(f.handles(2))->Quality(), quality::OPC_QUALITY_GOOD);

  // While unsubscribed no callback comes, even though the toggle flips and the reactivated sine
  // moves during this second.
  f.group->setIsSubscribed(false);
  items->GetOPCItem(f.handles(1))->setIsActive(true);
  loop->advance(1000);
  EXPECT_EQ(events.size(), before);
  // The first tick after subscribing again reports every active item, changed or not.
  f.group->setIsSubscribed(true);  // subscribing again sends every active item once
  loop->advance(100);
  EXPECT_EQ(events.back(), (std::vector<int32_t>{1, 2, 3}));
  // An inactive group sends nothing for the whole 2000 ms.
  f.group->setIsActive(false);
  const size_t afterInactive = events.size();
  loop->advance(2000);
  EXPECT_EQ(events.size(), afterInactive);
}

// A large group's update reaches the client in slices, in the items' order; input that waits is
// handled between them, and a group made inactive meanwhile gets no further slice.
TEST_F(ServerTest, ALargeUpdateComesInSlicesWithWaitingInputBetweenThem) {
  // The ids run through Block001 Tag00001 to Tag10000 and then Block002 Tag00001 to Tag02000; for
  // example i = 10001 gives block 10000 / 10000 + 1 = 2 and tag 10000 % 10000 + 1 = 1.
  QStringList ids;
  for (int i = 1; i <= 12000; ++i)
    ids << QStringLiteral("Big.Block%1.Tag%2")
               .arg((i - 1) / 10000 + 1, 3, 10, QLatin1Char('0'))
               .arg((i - 1) % 10000 + 1, 5, 10, QLatin1Char('0'));
  auto f = group(ids);
  // All 12000 items must be added, or the slice boundaries below would not line up.
  ASSERT_EQ(std::count(f.errors.begin(), f.errors.end(), 0), 12000);
  std::vector<std::pair<int32_t, int32_t>> slices;  // first and last client handle
  std::vector<size_t> inputRanAfter;                // slices delivered when the input ran
  bool stopAfterFirst = false;
  f.group->DataChange = [&](int32_t, int32_t n, const Array<int32_t>& ch, const Array<rt::Variant>&,
                            const Array<int32_t>&, const Array<double>&) {
    ASSERT_EQ(n, ch.size());
    // Each slice holds consecutive client handles, so first and last describe it fully.
    for (int i = 2; i <= n; ++i) ASSERT_EQ(ch(i), ch(i - 1) + 1);
    slices.emplace_back(ch(1), ch(n));
    // Work posted while the first slice is delivered records how many slices had arrived when it
    // ran.
    if (slices.size() == 1) loop->post([&] { inputRanAfter.push_back(slices.size()); });
    // Deactivating the group from inside the callback is how the second run checks that no later
    // slice follows.
    if (stopAfterFirst) f.group->setIsActive(false);
  };
  loop->advance(100);
  using Slices = std::vector<std::pair<int32_t, int32_t>>;
  // 12000 items in slices of at most 5000: 5000, 5000 and 2000.
  EXPECT_EQ(slices, (Slices{{1, 5000}, {5001, 10000}, {10001, 12000}}));
  // The posted work ran after the first slice and before the second.
  EXPECT_EQ(inputRanAfter, std::vector<size_t>{1});

  slices.clear();
  stopAfterFirst = true;
  // The ramps step every 1000 ms, so advancing from 100 to 1100 ms gives one more update of all
  // 12000 items.
  loop->advance(1000);  // the ramps move once a second
  EXPECT_EQ(slices, (Slices{{1, 5000}}));
}

TEST_F(ServerTest, DeadBandHoldsBackSmallChangesOfAnalogItems) {
  // Each call builds a new server and group on the same loop, so the three counts come from
  // separate groups.
  auto countChanges = [&](float deadband) {
    auto f = group({"Analog.Sine"});
    f.group->setDeadBand(deadband);
    int changes = 0;
    f.group->DataChange = [&](int32_t, int32_t, const Array<int32_t>&, const Array<rt::Variant>&, const Array<int32_t>&,
                              const Array<double>&) { ++changes; };
    // One 10000 ms period with a step every 100 ms gives at most about 100 changes.
    loop->advance(10000);  // one period of the sine, a step every 100 ms
    // Disconnecting stops this group's updates, so the later runs count only their own group.
    f.server->Disconnect();
    return changes;
  };
  const int none = countChanges(0);
  const int some = countChanges(5);
  const int wide = countChanges(40);
  // No deadband reports nearly every step. A larger deadband reports fewer, yet even 40 still lets
  // the full swing from -100 to 100 through at least twice.
  EXPECT_GE(none, 95);
  EXPECT_LT(some, none);
  EXPECT_GT(some, wide);
  EXPECT_GE(wide, 2);
}

TEST_F(ServerTest, AsyncCallsPassTheTransactionIdBackAfterTheCallReturned) {
  // The item at handle 3 is write-only, so it can be written but not read.
  auto f = group({"Analog.Setpoint", "Analog.Fixed", "Digital.WriteOnly"}, true, true);
  std::vector<int32_t> order;
  int32_t readTid = 0, writeTid = 0, refreshTid = -1, cancelled = 0;
  Array<int32_t> readHandles, readErrors, writeErrors, refreshHandles;
  Array<rt::Variant> readValues;
  f.group->AsyncReadComplete = [&](int32_t tid, int32_t, const Array<int32_t>& ch, const Array<rt::Variant>& v,
                                   const Array<int32_t>&, const Array<double>&, const Array<int32_t>& e) {
    order.push_back(1);
    readTid = tid;
    readHandles = ch;
    readValues = v;
    readErrors = e;
  };
  f.group->AsyncWriteComplete = [&](int32_t tid, int32_t, const Array<int32_t>& ch, const Array<int32_t>& e) {
    order.push_back(2);
    writeTid = tid;
    EXPECT_EQ(ch, (Array<int32_t>{1, 3}));
    writeErrors = e;
  };
  f.group->DataChange = [&](int32_t tid, int32_t, const Array<int32_t>& ch, const Array<rt::Variant>&,
                            const Array<int32_t>&, const Array<double>&) {
    if (tid != 0) {
      refreshTid = tid;
      refreshHandles = ch;
    }
  };
  f.group->AsyncCancelComplete = [&](int32_t id) { cancelled = id; };

  // The group's server handle is used only as a number to pass through and compare; tid + 1 and
  // tid + 2 keep the three requests apart.
  const int32_t tid = f.group->ServerHandle();
  Array<int32_t> errors;
  int32_t cancelRead = 0, cancelWrite = 0, cancelRefresh = 0;
  f.group->AsyncRead(3, f.handles, errors, tid, cancelRead);
  // Refused items never reach the completion; only handles 1 and 2 appear in it.
  EXPECT_EQ(errors, (Array<int32_t>{0, 0, result::OPC_E_BADRIGHTS}));  // the write-only item is refused at once
  // 2000 goes to the setpoint and fails later in the completion; the constant Fixed is refused at
  // once, and the write-only item accepts 5.
  f.group->AsyncWrite(3, f.handles, Array<rt::Variant>{2000.0, 1, 5}, errors, tid + 1, cancelWrite);
  EXPECT_EQ(errors, (Array<int32_t>{0, result::OPC_E_BADRIGHTS, 0}));
  f.group->AsyncRefresh(OPCDevice, tid + 2, cancelRefresh);
  // No completion runs inside the calls; all three wait on the loop.
  EXPECT_TRUE(order.empty());
  EXPECT_NE(cancelRead, cancelWrite);
  // Draining runs all posted work, so the read completes before the write, in the order they were
  // issued.
  loop->drain();
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(readTid, tid);
  EXPECT_EQ(readHandles, (Array<int32_t>{1, 2}));
  EXPECT_EQ(readValues(1), rt::Variant(12.5));
  EXPECT_EQ(readErrors, (Array<int32_t>{0, 0}));
  EXPECT_EQ(writeTid, tid + 1);
  // Only the items accepted at the call (handles 1 and 3) appear in the completion, and 2000 lies
  // above the setpoint's EU high of 1000.
  EXPECT_EQ(writeErrors, (Array<int32_t>{result::OPC_E_RANGE, 0}));  // 2000 is outside the EU range 0..1000
  EXPECT_EQ(refreshTid, tid + 2);
  // The refresh reaches the client through DataChange with its own nonzero transaction id, unlike
  // subscription updates.
  EXPECT_EQ(refreshHandles, (Array<int32_t>{1, 2}));  // the write-only item cannot be read

  // A request cancelled before it completed: only the cancel completion arrives.
  order.clear();
  // A count of 1 reads only the first handle; the cancel is issued before the loop runs.
  f.group->AsyncRead(1, f.handles, errors, 77, cancelRead);
  f.group->AsyncCancel(cancelRead);
  loop->drain();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(cancelled, cancelRead);
  // Once cancelled, the request is gone, so a second cancel fails.
  EXPECT_EQ(errorOf([&] { f.group->AsyncCancel(cancelRead); }), result::E_FAIL);

  // Asynchronous calls need the subscription; a refresh needs active items.
  f.group->setIsSubscribed(false);
  EXPECT_EQ(errorOf([&] { f.group->AsyncRead(1, f.handles, errors, 1, cancelRead); }), rt::hresult(0x80040200));
  f.group->setIsSubscribed(true);
  f.group->setIsActive(false);
  // With the group inactive, a refresh has no active items and fails at once.
  EXPECT_EQ(errorOf([&] { f.group->AsyncRefresh(OPCCache, 1, cancelRefresh); }), result::E_FAIL);
}

TEST_F(ServerTest, SyncReadAndWriteGiveResultsPerItem) {
  // The group is inactive and unsubscribed, so only synchronous calls deliver anything here.
  auto f = group({"Analog.Setpoint", "Analog.Fixed", "Digital.WriteOnly", "Digital.Text"}, false, false);
  Array<rt::Variant> values;
  Array<int32_t> errors, qualities;
  Array<double> stamps;
  // Values still come from the cache of an inactive group, but their quality is out of service;
  // the write-only item is refused per item.
  f.group->SyncRead(OPCCache, 4, f.handles, values, errors, &qualities, &stamps);
  EXPECT_EQ(errors, (Array<int32_t>{0, 0, result::OPC_E_BADRIGHTS, 0}));
  EXPECT_EQ(values(1), rt::Variant(12.5));
  EXPECT_EQ(values(4), rt::Variant("alpha"));
  EXPECT_EQ(qualities(1), quality::OPC_QUALITY_OUT_OF_SERVICE);  // the cache of an inactive group
  // A device read gives good quality; the timestamps argument is left out.
  f.group->SyncRead(OPCDevice, 1, f.handles, values, errors, &qualities);
  EXPECT_EQ(qualities(1), quality::OPC_QUALITY_GOOD);
  // The item remembers what was read.
  EXPECT_EQ(f.group->OPCItems()->GetOPCItem(f.handles(1))->Value(), rt::Variant(12.5));

  // The string "250.5" is converted to the setpoint's R8; the constant and the text item refuse
  // writes, and the write-only item takes 9.
  f.group->SyncWrite(4, f.handles, Array<rt::Variant>{"250.5", 1, 9, "x"}, errors);
  EXPECT_EQ(errors, (Array<int32_t>{0, result::OPC_E_BADRIGHTS, 0, result::OPC_E_BADRIGHTS}));
  f.group->SyncRead(OPCDevice, 1, f.handles, values, errors);
  EXPECT_EQ(values(1), rt::Variant(250.5));
  // Each row writes only the setpoint: text that is not a number and an empty value are bad types,
  // -1 is below the EU low of 0, and 1000 equals the high limit and is accepted.
  const struct {
    rt::Variant value;
    int32_t result;
  } writes[] = {{rt::Variant("abc"), result::OPC_E_BADTYPE},
                {rt::Variant(-1.0), result::OPC_E_RANGE},
                {rt::Variant(), result::OPC_E_BADTYPE},
                {rt::Variant(int32_t{1000}), 0}};
  for (const auto& w : writes) {
    f.group->SyncWrite(1, f.handles, Array<rt::Variant>{w.value}, errors);
    EXPECT_EQ(errors(1), w.result);
  }
  // 3 is not a data source this call accepts, and a count of 0 is refused outright, not answered
  // with empty results.
  EXPECT_EQ(errorOf([&] { f.group->SyncRead(3, 1, f.handles, values, errors); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([&] { f.group->SyncRead(OPCCache, 0, f.handles, values, errors); }), rt::err::InvalidProcedureCall);
  // An unknown handle is reported in errors instead of thrown.
  f.group->SyncRead(OPCDevice, 1, Array<int32_t>{424242}, values, errors);
  EXPECT_EQ(errors(1), result::OPC_E_INVALIDHANDLE);
}

TEST_F(ServerTest, RequestedDataTypesConvertTheValues) {
  auto f = group({"Analog.Fixed"}, true, true);
  auto item = f.group->OPCItems()->GetOPCItem(f.handles(1));
  // The constant I2 value 7 is converted to a string on reading.
  item->setRequestedDataType(rt::VT_BSTR);
  rt::Variant value;
  item->Read(OPCDevice, &value);
  EXPECT_EQ(value, rt::Variant("7"));
  // An array type cannot be requested for a scalar item.
  EXPECT_EQ(errorOf([&] { item->setRequestedDataType(static_cast<int16_t>(rt::VT_ARRAY | rt::VT_I4)); }),
            result::OPC_E_BADTYPE);
  // The constant cannot be written to, whatever type was requested.
  EXPECT_EQ(errorOf([&] { item->Write(rt::Variant(1)); }), result::OPC_E_BADRIGHTS);
}

// The items of one update that carry equal numbers asked as the same type get equal values; a
// single and a double of the same bits, or the same number asked as another type, each get their own.
TEST_F(ServerTest, EqualNumbersOfAnUpdateAreConvertedAlikeAndOthersEachTheirOwnWay) {
  // Replaces the world that SetUp installed with five constants, all on a server with minimum rate
  // 100.
  install(R"({"local": {"servers": [{"progId": "Test.Sim.1", "minUpdateRate": 100, "space": {"leaves": [
      {"name": "A", "type": "R8", "kind": "constant", "value": 2.5},
      {"name": "B", "type": "R8", "kind": "constant", "value": 2.5},
      {"name": "S", "type": "R4", "kind": "constant", "value": 0.1},
      {"name": "D", "type": "R8", "kind": "constant", "value": 0.10000000149011612},
      {"name": "N", "type": "I4", "kind": "constant", "value": 3}]}}]}})");
  // A and N are each added twice so that the same value can be requested as two types.
  auto f = group({"A", "B", "S", "D", "A", "N", "N"});
  ASSERT_EQ(f.errors, Array<int32_t>(7));
  const std::vector<int16_t> requested{rt::VT_BSTR, rt::VT_BSTR, rt::VT_BSTR, rt::VT_BSTR,
                                       rt::VT_I4,   rt::VT_BSTR, rt::VT_R8};
  for (int i = 1; i <= 7; ++i)
    f.group->OPCItems()->GetOPCItem(f.handles(i))->setRequestedDataType(requested[static_cast<size_t>(i - 1)]);
  Array<rt::Variant> values;
  f.group->DataChange = [&](int32_t, int32_t, const Array<int32_t>&, const Array<rt::Variant>& v, const Array<int32_t>&,
                            const Array<double>&) { values = v; };
  loop->advance(100);
  // Traced by position: A and B give "2.5"; the R4 0.1 gives "0.1", while the R8 with the same
  // bits gives all its digits; A asked as I4 gives 2; N gives "3" as text and 3.0 as R8.
  EXPECT_EQ(values, (Array<rt::Variant>{rt::Variant("2.5"), rt::Variant("2.5"), rt::Variant("0.1"),
                                        rt::Variant("0.100000001490116"), rt::Variant(int32_t{2}), rt::Variant("3"),
                                        rt::Variant(3.0)}));
}

// The sine has an analog EU range and units, so it offers properties 100 to 103 besides the
// standard 1 to 8.
TEST_F(ServerTest, ItemPropertiesStandardAndMissing) {
  auto s = connect("Test.Sim.1");
  int32_t count = 0;
  Array<int32_t> ids;
  Array<QString> descriptions;
  Array<int16_t> types;
  s->QueryAvailableProperties("Analog.Sine", count, ids, descriptions, types);
  EXPECT_EQ(ids, (Array<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 100, 101, 102, 103}));
  EXPECT_EQ(count, 12);
  // Property 1 has type VT_I2, and for Analog.Fixed its value is the canonical type VT_I2.
  EXPECT_EQ(types(1), rt::VT_I2);
  Array<rt::Variant> values;
  Array<int32_t> errors;
  // The order of the requested ids is kept in values: 103 gives -100, 102 gives 100 and 100 gives
  // "bar", while 5107 is not offered and leaves an empty value with OPC_E_INVALID_PID.
  s->GetItemProperties("Analog.Sine", 4, Array<int32_t>{103, 102, 100, 5107}, values, errors);
  EXPECT_EQ(values(1), rt::Variant(-100.0));
  EXPECT_EQ(values(2), rt::Variant(100.0));
  EXPECT_EQ(values(3), rt::Variant("bar"));
  EXPECT_TRUE(values(4).isEmpty());
  EXPECT_EQ(errors, (Array<int32_t>{0, 0, 0, result::OPC_E_INVALID_PID}));
  // Analog.Fixed has no EU range, so 103 is invalid there while 1 succeeds.
  s->GetItemProperties("Analog.Fixed", 2, Array<int32_t>{103, 1}, values, errors);
  EXPECT_EQ(errors, (Array<int32_t>{result::OPC_E_INVALID_PID, 0}));
  EXPECT_EQ(values(2), rt::Variant(int16_t{rt::VT_I2}));
  // An unknown item fails the whole call instead of each property.
  EXPECT_EQ(errorOf([&] { s->GetItemProperties("Nothing", 1, Array<int32_t>{1}, values, errors); }),
            result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(errorOf([&] { s->QueryAvailableProperties("Nothing", count, ids, descriptions, types); }),
            result::OPC_E_UNKNOWNITEMID);
}

// runUntil runs the loop until the predicate holds, much as a modal window does.
TEST_F(ServerTest, EventsReachTheProgramInsideANestedLoopToo) {
  auto f = group({"Analog.Sine"});
  int changes = 0;
  f.group->DataChange = [&](int32_t, int32_t, const Array<int32_t>&, const Array<rt::Variant>&, const Array<int32_t>&,
                            const Array<double>&) { ++changes; };
  // A modal window runs a nested loop until it closes.
  bool closed = false;
  loop->startTimer(1000, true, [&] { closed = true; });
  // Updates keep arriving while the nested loop runs, so 1000 ms of the 100 ms sine gives at least
  // 9 changes.
  EXPECT_TRUE(loop->runUntil([&] { return closed; }));
  EXPECT_GE(changes, 9);
}

// The items collection and one item are kept after the group is removed and released.
TEST_F(ServerTest, TheItemsOfAGroupThatIsGoneFailAsTheGroupDoes) {
  auto f = group({"Analog.Fixed"});
  auto items = f.group->OPCItems();
  auto item = items->Item(1);
  f.server->OPCGroups()->RemoveAll();
  f.group.reset();
  Array<int32_t> handles, errors;
  // Every call on the orphaned collection or item fails with E_FAIL instead of reaching a group
  // that is gone.
  EXPECT_EQ(errorOf([&] { items->AddItems(1, Array<QString>{"Analog.Sine"}, Array<int32_t>{5}, handles, errors); }),
            result::E_FAIL);
  EXPECT_EQ(errorOf([&] { items->Remove(1, f.handles, errors); }), result::E_FAIL);
  EXPECT_EQ(errorOf([&] { items->SetActive(1, f.handles, false, errors); }), result::E_FAIL);
  EXPECT_EQ(errorOf([&] { item->Write(rt::Variant(1)); }), result::E_FAIL);
  // The item's parent reads as null once the group is gone.
  EXPECT_EQ(item->Parent(), nullptr);
}

TEST_F(ServerTest, ReleasingTheServerWithoutDisconnectEndsItsGroups) {
  std::weak_ptr<OPCGroup> weakGroup;
  {
    // The fixture goes out of scope without Disconnect; releasing the server must end its group
    // too.
    auto f = group({"Analog.Sine"});
    weakGroup = f.group;
  }
  EXPECT_TRUE(weakGroup.expired());
  // No timer is left running on the loop once the group has ended.
  EXPECT_EQ(loop->activeTimers(), 0u);
}

}  // namespace
