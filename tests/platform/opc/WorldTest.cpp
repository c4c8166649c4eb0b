// Loading worlds: the built-in one, a file named by VINDLE_WORLD, and files with mistakes.
#include "OpcFixture.h"

#include "platform/net/Network.h"
#include "tests/support/StuckReaderGuard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace opc;
using opctest::errorOf;

namespace {

// Adds nothing to the fixture and, unlike VendorTest, calls no install() in SetUp, so each test
// installs or loads the world it needs.
class WorldTest : public opctest::OpcTest {};

// Copies the 1-based Array into a QStringList and sorts it, so server lists compare without
// depending on the order GetOPCServers returns them in.
QStringList sorted(const Array<QString>& a) {
  QStringList l;
  for (const auto& s : a) l.append(s);
  l.sort();
  return l;
}

TEST_F(WorldTest, TheBuiltInWorldLoadsWithItsServersAndNetwork) {
  // Clears VINDLE_WORLD so the world installed on first use is the built-in one rather than a file
  // named in the environment.
  qunsetenv("VINDLE_WORLD");
  World::current();  // installed on first use
  auto s = OPCServer::create();
  EXPECT_EQ(sorted(s->GetOPCServers("")),
            (QStringList{"Korvane.OPCServer.DA.1", "Velmora.OPCServer.DA1.1", "Vindle.FlatSim.1", "Vindle.LegacySim.1",
                         "Vindle.Restarting.1", "Vindle.Simulation.1"}));
  s->Connect("Vindle.Simulation.1");
  auto b = s->CreateBrowser();
  b->ShowBranches();
  // At least six top-level branches; EXPECT_GE keeps the check passing if the built-in world gains
  // more.
  EXPECT_GE(b->Count(), 6);
  b->MoveTo(Array<QString>{"Big", "Block050"});
  b->ShowLeafs();
  // A generated branch: Block050 holds 10000 leaves, so browsing must handle large counts.
  EXPECT_EQ(b->Count(), 10000);
  // errorOf gives 0 when the late-bound call raises no error.
  EXPECT_EQ(errorOf([&] { s->CallByName("ChangeUser", {"operator", "vindle", 1}); }), 0);

  // Every item of the general server can be added and read.
  auto group = s->OPCGroups()->Add("All");
  Array<QString> ids;
  auto walk = s->CreateBrowser();
  // The walk covers only these five branches; IDs come from GetItemID so they are full item IDs,
  // not bare leaf names.
  for (const QString branch : {"Types", "Arrays", "Dynamic", "Access", "Quality"}) {
    walk->MoveTo(Array<QString>{branch});
    walk->ShowLeafs();
    for (const auto& leaf : *walk) ids.push_back(walk->GetItemID(leaf));
  }
  // Arrays are 1-based, so client handles run from 1 to ids.size() and each index matches the same
  // item in ids, handles and errors.
  Array<int32_t> clients(ids.size()), handles, errors;
  for (int32_t i = 1; i <= ids.size(); ++i) clients(i) = i;
  group->OPCItems()->AddItems(ids.size(), ids, clients, handles, errors);
  // Streams the failing item ID so a refused add names its item.
  for (int32_t i = 1; i <= ids.size(); ++i) EXPECT_EQ(errors(i), 0) << ids(i).toStdString();
  Array<rt::Variant> values;
  Array<int32_t> readErrors;
  group->SyncRead(OPCDevice, handles.size(), handles, values, readErrors);
  int writeOnly = 0;
  // The comparison adds 1 per OPC_E_BADRIGHTS; exactly one item in the five branches may be
  // write-only, and every other read must pass that check.
  for (int32_t i = 1; i <= ids.size(); ++i) writeOnly += readErrors(i) == result::OPC_E_BADRIGHTS;
  EXPECT_EQ(writeOnly, 1);

  // The vendor's server describes every kind of branch.
  auto k = OPCServer::create();
  k->Connect("Korvane.OPCServer.DA.1");
  std::set<int32_t> kinds;
  auto kb = k->CreateBrowser();
  kb->ShowBranches();
  // The connection names are copied out first because MoveTo and ShowBranches change what the
  // browser iterates.
  std::vector<QString> connections(kb->begin(), kb->end());
  for (const auto& c : connections) {
    kb->MoveTo(Array<QString>{c});
    kb->ShowBranches();
    // Same reason: the branch list is copied before GetItemID and property calls use the browser.
    std::vector<QString> branches(kb->begin(), kb->end());
    for (const auto& name : branches) {
      Array<rt::Variant> v;
      Array<int32_t> e;
      k->GetItemProperties(kb->GetItemID(name), 1, Array<int32_t>{prop::ObjectType}, v, e);
      // Only branches that answer ObjectType without error count; a std::set drops duplicate kinds
      // and order.
      if (e(1) == 0) kinds.insert(v(1).rawInt());
    }
  }
  // The exact set of kinds the built-in vendor server's branches must report, over all connections
  // together.
  EXPECT_EQ(kinds, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 20, 21, 22, 23}));
  Array<rt::Variant> v;
  Array<int32_t> e;
  // Two properties in one call come back in the order of the requested IDs: v(1) is AliasOf, v(2)
  // is the value of the aliased item.
  k->GetItemProperties("ZQ:[PLC_1]Motor_Speed", 2, Array<int32_t>{prop::AliasOf, prop::Value}, v, e);
  EXPECT_EQ(v(1), rt::Variant("DB5,W10"));
  EXPECT_EQ(v(2), rt::Variant(uint16_t{1200}));

  // The network: the remote servers and the computers that need a connection or are off.
  EXPECT_EQ(sorted(s->GetOPCServers("PLANT-SRV1")), (QStringList{"Korvane.OPCServer.DA.1", "Vindle.Simulation.1"}));
  // PLANT-SRV2 needs a connection and refuses the listing; PLANT-SRV3 is off and does not answer
  // at all.
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("PLANT-SRV2"); }), rt::err::PermissionDenied);
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("PLANT-SRV3"); }), result::RPC_S_SERVER_UNAVAILABLE);
}

// The definition dialog composes an item ID from a branch's prefix in the syntax of the branch's
// kind and has it created with "&aliascreate" on the branch's base; the built-in vendor server
// must place every such definition in its branch and list it there.
TEST_F(WorldTest, TheBuiltInVendorServerTakesADefinitionInEveryKindOfBranch) {
  // Installs the built-in world from its JSON directly, so the result does not depend on
  // VINDLE_WORLD or earlier tests.
  World::install(World::fromJson(World::builtInJson(), "built-in world"));
  auto s = OPCServer::create();
  s->Connect("Korvane.OPCServer.DA.1");
  auto group = s->OPCGroups()->Add("Definitions");
  const struct {
    QStringList branch;
    const char* definition;
    rt::VarType type;
  } cases[] = {
      {{"PLC_1", "DB5"}, "DB5,W12,1", rt::VT_UI2},                  // ZQ data
      {{"PLC_1", "Markers"}, "MW10,4", rt::VT_ARRAY | rt::VT_UI2},  // ZQ data with a count
      {{"PLC_1", "Timers"}, "T11", rt::VT_I4},                      // timers and counters
      {{"PLC_1", "Counters"}, "Z11", rt::VT_UI2},
      {{"PLC_1", "BRCV_5"}, "BRCV,5,B0,16", rt::VT_ARRAY | rt::VT_UI1},                  // block receive
      {{"PLC_1", "BSEND_7"}, "BSEND32,7,W2", rt::VT_UI2},                                // block send
      {{"PLC_1", "Scan"}, "SCAN,3,DATA1,X0.1,1", rt::VT_BOOL},                           // scan
      {{"DP_Master", "Slave_3"}, "S3:X12.3,1", rt::VT_BOOL},                             // DP
      {{"PROFINET", "Device_2"}, "D2/B100,20,DWORD4,2", rt::VT_ARRAY | rt::VT_UI4},      // PROFINET IO
      {{"PROFINET", "Records_1"}, "R1/100,DATA5,40,REAL8,3", rt::VT_ARRAY | rt::VT_R4},  // data record
  };
  for (const auto& c : cases) {
    auto b = s->CreateBrowser();
    b->MoveTo(Array<QString>(std::vector<QString>(c.branch.begin(), c.branch.end())));
    Array<rt::Variant> v;
    Array<int32_t> e;
    // Asks the branch for its Base property; the create command must go on that base, not on the
    // branch itself.
    s->GetItemProperties(b->CurrentPosition(), 1, Array<int32_t>{prop::Base}, v, e);
    // Builds base + "&aliascreate(" + definition + ")", for example the base followed by
    // "&aliascreate(DB5,W12,1)".
    const QString command = v(1).rawString() + "&aliascreate(" + c.definition + ")";
    Array<int32_t> handles, errors;
    // The command item is requested as VT_BSTR so the definition text is written as a string.
    group->OPCItems()->AddItems(1, Array<QString>{command}, Array<int32_t>{1}, handles, errors,
                                Array<int16_t>{rt::VT_BSTR});
    ASSERT_EQ(errors(1), 0) << c.definition;
    // For a definition the written text equals the name in the parentheses; this is what separates
    // it from an alias.
    group->SyncWrite(1, handles, Array<rt::Variant>{rt::Variant(QString(c.definition))}, errors);
    EXPECT_EQ(errors(1), 0) << c.definition;
    // The command item is removed so each case adds its own fresh command.
    group->OPCItems()->Remove(1, handles, errors);

    b->ShowLeafs();
    // The definition must appear as a leaf of the branch its prefix belongs to, under exactly its
    // own text.
    EXPECT_TRUE(std::find(b->begin(), b->end(), QString(c.definition)) != b->end()) << c.definition;
    const QString itemId = b->GetItemID(c.definition);
    // The full item ID of a definition is the base followed by the definition text.
    EXPECT_EQ(itemId, v(1).rawString() + c.definition);
    group->OPCItems()->AddItems(1, Array<QString>{itemId}, Array<int32_t>{2}, handles, errors);
    ASSERT_EQ(errors(1), 0) << c.definition;
    // The data type follows from the definition: "DB5,W12,1" with count 1 stays a scalar VT_UI2,
    // while "MW10,4" becomes an array of VT_UI2.
    EXPECT_EQ(group->OPCItems()->GetOPCItem(handles(1))->CanonicalDataType(), c.type) << c.definition;
  }
}

// The built-in world's restarting server lets a user watch a lost server come back: it asks its
// clients to disconnect two minutes after the start and every three minutes after that, and it is
// away for 20 s, while the configuration service's state says so.
TEST_F(WorldTest, TheBuiltInRestartingServerShutsDownAgainAndAgain) {
  World::install(World::fromJson(World::builtInJson(), "built-in world"));
  // Reads RTServerState from the local registry store: 3 while the server runs, 1 while it is
  // away, as the checks below show.
  const auto state = [] {
    return reg::localStore().dword(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora\\Tollet\\Service\\General",
                                   "RTServerState");
  };
  auto s = OPCServer::create();
  s->Connect("Vindle.Restarting.1");
  QStringList reasons;
  // The handler disconnects as a client is asked to, and records each reason so the number of
  // shutdowns can be counted.
  s->ServerShutDown = [&](const QString& reason) {
    reasons << reason;
    s->Disconnect();
  };
  // 119 s is one second before the first shutdown at 120 s; nothing must have fired yet.
  loop->advance(119000);
  EXPECT_TRUE(reasons.isEmpty());
  EXPECT_EQ(state(), 3u);
  // Crossing 120 s (at 121 s now) fires the first shutdown and marks the service as away.
  loop->advance(2000);
  EXPECT_EQ(reasons, QStringList{"Vindle.Restarting.1 restarts for maintenance and is back in 20 seconds."});
  EXPECT_EQ(state(), 1u);
  // During the 20 s absence a new connection fails to start the server.
  EXPECT_EQ(errorOf([&] { OPCServer::create()->Connect("Vindle.Restarting.1"); }), result::CO_E_SERVER_EXEC_FAILURE);
  // 121 + 20 = 141 s: the server is back and the state returns to 3.
  loop->advance(20000);
  EXPECT_EQ(state(), 3u);
  s->Connect("Vindle.Restarting.1");
  // 141 + 165 = 306 s, past the second shutdown at 120 + 180 = 300 s and still inside its 20 s
  // absence, so state is 1 again.
  loop->advance(165000);  // the next shutdown at 300 s
  EXPECT_EQ(reasons.size(), 2);
  EXPECT_EQ(state(), 1u);
}

TEST_F(WorldTest, TheEnvironmentNamesAnotherWorldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("small.json");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A minimal world: one server with one I2 leaf, and its own epoch.
  f.write(R"({"epoch": "2030-06-01T12:00:00Z",
             "local": {"servers": [{"progId": "Only.One.1", "space": {"leaves": [{"name": "A", "type": "I2"}]}}]}})");
  f.close();
  // The variable is set only around loadDefault and cleared right after, so later tests do not
  // read this temporary file.
  qputenv("VINDLE_WORLD", path.toUtf8());
  World::install(World::loadDefault());
  qunsetenv("VINDLE_WORLD");
  auto s = OPCServer::create();
  // The file replaces the servers entirely; none of the built-in ones remain registered.
  EXPECT_EQ(s->GetOPCServers(""), (Array<QString>{"Only.One.1"}));
  s->Connect("Only.One.1");
  // The server clock comes from the file's epoch field, not from the host's time.
  EXPECT_DOUBLE_EQ(s->CurrentTime(), 47635.5);  // the world's own epoch
  // Without a network, remote computers are unknown.
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("ANY"); }), result::RPC_S_SERVER_UNAVAILABLE);
}

// Only a regular file (or a link to one) is read as a world: a FIFO would block the start, a
// link to /dev/zero would never end, and a folder is no world either; each is named with why.
TEST_F(WorldTest, AWorldFileThatIsNoRegularFileIsNamed) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.json");
  // Builds a FIFO, a link to /dev/zero and a folder, all with a .json name, so none of them is
  // turned away by the name alone.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.filePath("zero.json");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString folder = dir.filePath("folder.json");
  ASSERT_TRUE(QDir().mkdir(folder));
  const testsupport::StuckReaderGuard guard(fifo);
  for (const QString& path : {fifo, zero, folder}) {
    SCOPED_TRACE(path.toStdString());
    try {
      // Each must be refused before any read; a read would block on the FIFO or never end on
      // /dev/zero.
      World::load(path);
      ADD_FAILURE() << "loaded";
    } catch (const rt::RuntimeError& e) {
      // The error is PathNotFound, and its text carries both the path and the reason.
      EXPECT_EQ(e.Number, rt::err::PathNotFound);
      EXPECT_TRUE(e.Description.contains(path)) << e.Description.toStdString();
      EXPECT_TRUE(e.Description.contains("not a regular file")) << e.Description.toStdString();
    }
  }
  const QString real = dir.filePath("real.json");
  QFile f(real);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"local": {"servers": [{"progId": "Linked.One.1"}]}})");
  f.close();
  const QString link = dir.filePath("link.json");
  ASSERT_TRUE(QFile::link(real, link));
  // A link to a regular file is followed and loaded like the file itself.
  World::install(World::load(link));
  EXPECT_EQ(OPCServer::create()->GetOPCServers(""), (Array<QString>{"Linked.One.1"}));
}

TEST_F(WorldTest, MistakesInAWorldFileAreNamed) {
  const struct {
    const char* json;
    const char* mentions;
  } cases[] = {
      {"{", "line 1"},
      {"{\n  \"local\": {\"servers\": [\n    {\"progId\": }]}}", "line 3"},
      {"[]", "an object is expected"},
      {R"({"local": {"servers": [{"space": {}}]}})", "progId is missing"},
      {R"({"local": {"servers": [{"progId": "A", "space": {"leaves": [{"name": "x", "type": "R16"}]}}]}})", "R16"},
      {R"({"local": {"servers": [{"progId": "A", "space": {"leaves": [{"name": "x", "kind": "wobble"}]}}]}})",
       "wobble"},
      {R"({"local": {"servers": [{"progId": "A"}, {"progId": "a"}]}})", "twice"},
      {R"({"faults": [{"action": "explode"}]})", "explode"},
      {R"({"local": {"servers": [{"progId": "A", "space": {"leaves": [{"name": "x", "aliasOf": "y"}]}}]}})", "alias"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // The second argument is the name used in every error message, which the check below looks
      // for.
      World::fromJson(c.json, "bad.json");
      ADD_FAILURE() << c.json;
    } catch (const rt::RuntimeError& e) {
      // Content mistakes raise InvalidProcedureCall, while a file that cannot be opened raises
      // PathNotFound, as the last check shows.
      EXPECT_EQ(e.Number, rt::err::InvalidProcedureCall);
      EXPECT_TRUE(e.Description.contains("bad.json")) << e.Description.toStdString();
      EXPECT_TRUE(e.Description.contains(c.mentions)) << e.Description.toStdString();
    }
  }
  EXPECT_EQ(errorOf([] { World::load("/no/such/world.json"); }), rt::err::PathNotFound);
}

// Containers of another type, and numbers that do not fit their field or type, are errors that
// name the field; nothing is read as empty, wrapped or cut.
TEST_F(WorldTest, ContainersAndNumbersOfTheWrongKindAreNamed) {
  // Wraps extra fields into a single leaf at local.servers[0].space.leaves[0], so each case states
  // only what it tests.
  const auto leaf = [](const char* fields) {
    return QStringLiteral(R"({"local": {"servers": [{"progId": "A", "space": {"leaves": [{"name": "x", %1}]}}]}})")
        .arg(QLatin1String(fields));
  };
  // Likewise wraps fields into the generate object of the first branch.
  const auto generate = [](const char* fields) {
    return QStringLiteral(R"({"local": {"servers": [{"progId": "A", "space": {"branches": [{"name": "B",
        "generate": {%1}}]}}]}})")
        .arg(QLatin1String(fields));
  };
  // The path prefixes every expected message starts from, for example leaf0 + ".value".
  const QString leaf0 = QStringLiteral("local.servers[0].space.leaves[0]");
  const QString gen0 = QStringLiteral("local.servers[0].space.branches[0].generate");
  const struct {
    QString json;
    QString mentions;
  } cases[] = {
      {R"({"local": {"servers": "x"}})", "local.servers: a list is expected"},
      {R"({"local": []})", "local: an object is expected"},
      {R"({"local": {"servers": [7]}})", "local.servers[0]: an object is expected"},
      {R"({"network": {"providers": [{"domains": {}}]}})", "network.providers[0].domains: a list is expected"},
      {R"({"faults": ["x"]})", "faults[0]: an object is expected"},
      {R"({"local": {"servers": [{"progId": "A", "space": []}]}})", "local.servers[0].space: an object is expected"},
      {R"({"local": {"servers": [{"progId": "A", "space": {"leaves": 1}}]}})",
       "local.servers[0].space.leaves: a list is expected"},
      {leaf(R"("type": "CY", "value": 1e15)"), leaf0 + ".value: 1e+15 is out of the range of CY"},
      {leaf(R"("type": "DECIMAL", "value": -1e25)"), leaf0 + ".value: -1e+25 is out of the range of DECIMAL"},
      {leaf(R"("type": "I2", "value": 40000)"), leaf0 + ".value: 40000 is out of the range of I2"},
      {leaf(R"("type": "UI1[]", "value": [1, 256])"), leaf0 + ".value[1]: 256 is out of the range of UI1"},
      {leaf(R"("type": "I4", "kind": "ramp", "high": 1e10)"), leaf0 + ".high: 1e+10 is out of the range of I4"},
      {leaf(R"("type": "R8[]", "length": 1e9)"), leaf0 + ".length: 1000000000 is out of range"},
      {leaf(R"("periodMs": 1e300)"), leaf0 + ".periodMs: the number is out of range"},
      {leaf(R"("quality": 1.5)"), leaf0 + ".quality: a whole number is expected"},
      {leaf(R"("low": "zero")"), leaf0 + ".low: a number is expected"},
      {generate(R"("branches": 1e9, "leaves": 10)"), gen0 + ".branches: 1000000000 is out of range"},
      {generate(R"("leaves": 10, "start": 9.2e18)"), gen0 + ".start: 9200000000000000000 is out of range"},
      {generate(R"("leaves": 10, "start": -1)"), gen0 + ".start: -1 is out of range"},
      {R"({"local": {"servers": [{"progId": "A", "version": "1.99999.0"}]}})", "local.servers[0].version"},
      {R"({"local": {"servers": [{"progId": "A", "minUpdateRate": 3e9}]}})", "local.servers[0].minUpdateRate"},
      {R"({"local": {"servers": [{"progId": "A", "errorTexts": {"0x1FFFFFFFF": "t"}}]}})",
       "local.servers[0].errorTexts: 8589934591 is out of range"},
      {R"({"faults": [{"action": "restore", "at": 1e20}]})", "faults[0].at: the number is out of range"},
      {R"({"faults": [{"action": "fail", "member": "Connect", "code": 1, "nth": 0}]})",
       "faults[0].nth: 0 is out of range"},
      {R"({"serviceState": -1})", "serviceState: -1 is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    try {
      World::fromJson(c.json.toUtf8(), "bad.json");
      ADD_FAILURE() << "read without an error";
    } catch (const rt::RuntimeError& e) {
      // Every message begins with the file name and ": ", then the field path; numbers are printed
      // as in "1e+15" for 1e15.
      EXPECT_TRUE(e.Description.startsWith("bad.json: ")) << e.Description.toStdString();
      EXPECT_TRUE(e.Description.contains(c.mentions)) << e.Description.toStdString();
    }
  }
}

// Numbers of every type keep their value up to the edge of the type's range; beyond it (values a
// changing item computes) they stop at the edge instead of coming out as other numbers.
TEST_F(WorldTest, CurrencyAndDecimalValuesKeepTheirNumbersToTheEdgeOfTheirRange) {
  const struct {
    rt::VarType vt;
    double in;
    // out is the expected read-back: 1e300 as CY stops at 922337203685477.5807, and -5 as UI4
    // stops at 0 rather than wrapping.
    double out;
  } cases[] = {
      {rt::VT_CY, -123.4567, -123.4567},         {rt::VT_CY, 922337203685477.0, 922337203685477.0},
      {rt::VT_CY, 1e300, 922337203685477.5807},  {rt::VT_CY, -1e300, -922337203685477.5808},
      {rt::VT_DECIMAL, -123.4567, -123.4567},    {rt::VT_DECIMAL, 5e20, 5e20},
      {rt::VT_DECIMAL, -7.9e24, -7.9e24},        {rt::VT_DECIMAL, 1e300, 79228162514264337593543950335.0 / 10000.0},
      {rt::VT_I8, 1e300, 9223372036854775807.0}, {rt::VT_UI4, -5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << sim::varTypeName(c.vt).toStdString() << " " << c.in);
    // fromNumber must keep the requested type even when it clamps.
    const rt::Variant v = sim::ValueModel::fromNumber(c.in, c.vt);
    EXPECT_EQ(v.vt(), c.vt);
    // value_or(-1) turns a non-numeric result into -1, which matches no expected value here and so
    // fails.
    const double out = sim::ValueModel::asNumber(v).value_or(-1);
    // The tolerance is relative to the expected value, so for an expected 0 the match must be
    // exact.
    EXPECT_NEAR(out, c.out, std::fabs(c.out) * 1e-15);
  }
  // The world's own values in these types read back as written.
  auto world = World::fromJson(R"({"local": {"servers": [{"progId": "Big.Values.1", "space": {"leaves": [
      {"name": "Cy", "type": "CY", "value": -922337203685477}, {"name": "Dec", "type": "DECIMAL", "value": 7.5e24}]}}]}})");
  // server() gives a pointer that is null when no server has that progId, hence the check before
  // use.
  sim::SimServer* server = world->server("Big.Values.1");
  ASSERT_NE(server, nullptr);
  // The initial values must read back as written; the Cy value is compared exactly.
  EXPECT_EQ(sim::ValueModel::asNumber(server->space().findLeaf("Cy").def->initial), -922337203685477.0);
  EXPECT_NEAR(*sim::ValueModel::asNumber(server->space().findLeaf("Dec").def->initial), 7.5e24, 7.5e24 * 1e-15);
}

TEST_F(WorldTest, InstallingAnotherWorldReplacesTheRegistrations) {
  // The fixture's default world registers four servers.
  install();
  auto s = OPCServer::create();
  EXPECT_EQ(s->GetOPCServers("").size(), 4);
  install(R"({"local": {"servers": [{"progId": "Next.Server.1"}]}})");
  EXPECT_EQ(s->GetOPCServers(""), (Array<QString>{"Next.Server.1"}));
  // Replacing the world removes the old server's registrations, both the versioned progId and the
  // one without a version.
  EXPECT_FALSE(reg::localStore().keyExists(reg::HKEY_CLASSES_ROOT, "Test.Sim.1"));
  EXPECT_FALSE(reg::localStore().keyExists(reg::HKEY_CLASSES_ROOT, "Test.Sim"));
  // The same world again finds its registrations in place and writes nothing.
  const QString hive = reg::localFolder() + "/HKEY_CLASSES_ROOT.txt";
  // The hive file's modification time shows whether install wrote to it.
  const QDateTime written = QFileInfo(hive).lastModified();
  {
    // Moves the time 100 s back inside a block so the file is closed again before the next
    // install.
    QFile f(hive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(written.addSecs(-100), QFileDevice::FileModificationTime));
  }
  install(R"({"local": {"servers": [{"progId": "Next.Server.1"}]}})");
  // An unchanged, backdated time means the second install of the same world wrote nothing.
  EXPECT_EQ(QFileInfo(hive).lastModified(), written.addSecs(-100));
}

}  // namespace
