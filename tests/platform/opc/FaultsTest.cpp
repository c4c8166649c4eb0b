// Faults on demand: failing and slow calls, shutdowns, lost servers and computers, the
// configuration service's state.
#include "OpcFixture.h"

#include "platform/net/Network.h"

using namespace opc;
using opctest::errorOf;

namespace {

// Registry key under HKEY_LOCAL_MACHINE whose RTServerState value holds the service state.
const QString kServicePath = "SOFTWARE\\Velmora\\Tollet\\Service\\General";

class FaultsTest : public opctest::OpcTest {
 protected:
  void SetUp() override {
    OpcTest::SetUp();
    install();
  }
  Faults& faults() { return World::current().faults(); }
  // Empty when the value is absent.
  std::optional<uint32_t> serviceState() {
    return reg::localStore().dword(reg::HKEY_LOCAL_MACHINE, kServicePath, "RTServerState");
  }
};

TEST_F(FaultsTest, ShutdownAsksTheClientThenTheServerIsGoneUntilItComesBack) {
  auto s = connect("Korvane.OPCServer.DA.1");
  auto group = s->OPCGroups()->Add("G");
  QStringList reasons;
  s->ServerShutDown = [&](const QString& reason) { reasons.append(reason); };
  // The state is 3 while the server runs and 1 while it is shut down.
  EXPECT_EQ(serviceState(), 3u);

  // The last argument is the time the server stays down, in milliseconds.
  faults().shutdown("Korvane.OPCServer.DA.1", "Maintenance", 10000);
  EXPECT_TRUE(reasons.isEmpty());  // delivered by the loop, not inside the call
  loop->drain();
  EXPECT_EQ(reasons, QStringList{"Maintenance"});
  // While the client winds down, the server still answers it; new clients are refused.
  EXPECT_EQ(group->Name(), "G");
  EXPECT_EQ(errorOf([&] { connect("Korvane.OPCServer.DA.1"); }), result::CO_E_SERVER_EXEC_FAILURE);
  // Two seconds after the notice the server stops answering the old client too.
  loop->advance(2000);  // the server's grace time is over
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::RPC_E_DISCONNECTED);
  EXPECT_EQ(errorOf([&] { group->setIsActive(true); }), result::RPC_E_DISCONNECTED);
  EXPECT_EQ(errorOf([&] { s->OPCGroups()->RemoveAll(); }), result::RPC_E_DISCONNECTED);
  EXPECT_EQ(serviceState(), 1u);
  s->Disconnect();  // never fails

  // After the ten seconds down the server runs again with a fresh start time.
  loop->advance(10000);
  EXPECT_EQ(serviceState(), 3u);
  auto again = connect("Korvane.OPCServer.DA.1");
  EXPECT_EQ(again->VendorInfo(), "");
  // StartTime counts days, so the 12000 ms of simulated time (2000 + 10000) adds 12000 / 86400000
  // of a day.
  EXPECT_DOUBLE_EQ(again->StartTime(), 45292.0 + 12000.0 / 86400000.0);  // its new run began at 12 s
}

TEST_F(FaultsTest, AShutdownEndsAtOnceWhenTheLastClientDisconnects) {
  auto s = connect("Test.Sim.1");
  // The handler disconnects the only client, which ends the shutdown at once, so one millisecond
  // later a new connection works.
  s->ServerShutDown = [&](const QString&) { s->Disconnect(); };
  faults().shutdown("Test.Sim.1", "Bye", 0);
  loop->drain();
  EXPECT_FALSE(s->isConnected());
  loop->advance(1);
  EXPECT_NO_THROW(connect("Test.Sim.1"));
}

TEST_F(FaultsTest, ALostServerFailsEveryCallAndComesBackForNewConnections) {
  auto s = connect("Test.Sim.1");
  auto group = s->OPCGroups()->Add("G");
  // The server stays lost for 5000 ms.
  faults().loseServer("Test.Sim.1", 5000);
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::RPC_E_DISCONNECTED);
  EXPECT_EQ(errorOf([&] { group->UpdateRate(); }), result::RPC_E_DISCONNECTED);
  EXPECT_EQ(s->GetErrorString(result::RPC_E_DISCONNECTED), "The object invoked has disconnected from its clients.");
  EXPECT_EQ(errorOf([&] { connect("Test.Sim.1"); }), result::CO_E_SERVER_EXEC_FAILURE);
  loop->advance(5000);
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::RPC_E_DISCONNECTED);  // old objects stay dead
  s->Connect("Test.Sim.1");                                                   // the same object can connect again
  EXPECT_NO_THROW(s->CurrentTime());

  // -1 keeps the server lost with the given code until restoreServer.
  faults().loseServer("Test.Sim.1", -1, result::RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::RPC_S_SERVER_UNAVAILABLE);
  loop->advance(60000);
  EXPECT_EQ(errorOf([&] { connect("Test.Sim.1"); }), result::CO_E_SERVER_EXEC_FAILURE);
  faults().restoreServer("Test.Sim.1");
  EXPECT_NO_THROW(connect("Test.Sim.1"));
}

TEST_F(FaultsTest, AnUnreachableComputerAndItsReturn) {
  auto s = connect("Remote.Sim.1", "SRV1");
  auto group = s->OPCGroups()->Add("G");
  Array<int32_t> handles, errors;
  group->OPCItems()->AddItems(1, Array<QString>{"Speed"}, Array<int32_t>{1}, handles, errors);
  group->setIsSubscribed(true);
  int changes = 0;
  // Counts change events; the first one arrives one second after subscribing.
  group->DataChange = [&](int32_t, int32_t, const Array<int32_t>&, const Array<rt::Variant>&, const Array<int32_t>&,
                          const Array<double>&) { ++changes; };
  loop->advance(1000);
  EXPECT_EQ(changes, 1);

  faults().setComputerReachable("SRV1", false);
  // Existing objects raise the run-time's error, while new connections, server lists and the
  // remote registry fail with RPC_S_SERVER_UNAVAILABLE.
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), rt::err::RemoteMachineUnavailable);
  Array<rt::Variant> values;
  EXPECT_EQ(errorOf([&] { group->SyncRead(OPCDevice, 1, handles, values, errors); }),
            rt::err::RemoteMachineUnavailable);
  EXPECT_EQ(errorOf([&] { connect("Remote.Sim.1", "SRV1"); }), result::RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(errorOf([&] { s->GetOPCServers("SRV1"); }), result::RPC_S_SERVER_UNAVAILABLE);
  reg::HKEY key = 0;
  EXPECT_NE(reg::RegConnectRegistryA("\\\\SRV1", reg::HKEY_CLASSES_ROOT, &key), reg::ERROR_SUCCESS);

  faults().setComputerReachable("SRV1", true);
  EXPECT_NO_THROW(s->CurrentTime());
  // The written value changes the item, so the next update delivers a second event.
  group->SyncWrite(1, handles, Array<rt::Variant>{5.0}, errors);
  loop->advance(1000);
  EXPECT_EQ(changes, 2);
}

TEST_F(FaultsTest, ChosenCallsFailWithTheChosenResult) {
  auto s = connect("Test.Sim.1");
  auto group = s->OPCGroups()->Add("G");
  // As the test shows, only the second AddItems call fails, with this code and description; the
  // third succeeds again.
  faults().failCall("Test.Sim.1", "AddItems", result::E_FAIL, "Disk full", 2, 1);
  Array<int32_t> handles, errors;
  auto add = [&] { group->OPCItems()->AddItems(1, Array<QString>{"Analog.Sine"}, Array<int32_t>{1}, handles, errors); };
  EXPECT_EQ(errorOf(add), 0);
  try {
    add();
    ADD_FAILURE() << "the second call should fail";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.Number, result::E_FAIL);
    EXPECT_EQ(e.Description, "Disk full");
  }
  EXPECT_EQ(errorOf(add), 0);

  // An empty server and "*" hit every member of every server, including a connection to another
  // server.
  faults().failCall({}, "*", result::RPC_E_CANTCALLOUT_ININPUTSYNCCALL, {}, 1, 0);  // every call of every server
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::RPC_E_CANTCALLOUT_ININPUTSYNCCALL);
  EXPECT_EQ(errorOf([&] { connect("Test.Flat.1"); }), result::RPC_E_CANTCALLOUT_ININPUTSYNCCALL);
  // clear removes all faults at once.
  faults().clear();
  EXPECT_NO_THROW(s->CurrentTime());
  // Access denied reaches the program as the run-time's "permission denied".
  faults().failCall("Test.Sim.1", "SyncWrite", result::E_ACCESSDENIED);
  EXPECT_EQ(errorOf([&] { group->SyncWrite(1, handles, Array<rt::Variant>{1.0}, errors); }), rt::err::PermissionDenied);
}

TEST_F(FaultsTest, ASlowCallKeepsTheLoopRunning) {
  auto s = connect("Test.Sim.1");
  // Only the first VendorInfo call is slowed, by 3000 ms of simulated time.
  faults().slowCall("Test.Sim.1", "VendorInfo", 3000);
  bool posted = false;
  loop->post([&] { posted = true; });
  const int64_t before = loop->nowMs();
  // The slow call runs the loop, so posted work is done and the clock moves during the call.
  s->VendorInfo();
  EXPECT_TRUE(posted);
  EXPECT_EQ(loop->nowMs() - before, 3000);
  s->VendorInfo();  // only the first call was slow
  EXPECT_EQ(loop->nowMs() - before, 3000);
}

TEST_F(FaultsTest, ItemQualityAndServiceStateOnDemand) {
  auto s = connect("Test.Sim.1");
  auto group = s->OPCGroups()->Add("G");
  Array<int32_t> handles, errors;
  group->OPCItems()->AddItems(1, Array<QString>{"Analog.Fixed"}, Array<int32_t>{9}, handles, errors);
  group->setIsSubscribed(true);
  std::vector<int32_t> qualities;
  group->DataChange = [&](int32_t, int32_t, const Array<int32_t>&, const Array<rt::Variant>&, const Array<int32_t>& q,
                          const Array<double>&) { qualities.push_back(q(1)); };
  loop->advance(1000);
  // Set quality 192 turns into 24 for the comm failure; std::nullopt restores it.
  faults().setItemQuality("Test.Sim.1", "Analog.Fixed", quality::OPC_QUALITY_COMM_FAILURE);
  loop->advance(1000);
  faults().setItemQuality("Test.Sim.1", "Analog.Fixed", std::nullopt);
  loop->advance(1000);
  EXPECT_EQ(qualities, (std::vector<int32_t>{192, 24, 192}));

  // Writes the state into the same registry value.
  faults().setServiceState(2);
  EXPECT_EQ(serviceState(), 2u);
}

TEST_F(FaultsTest, FaultsScriptedInTheWorldFile) {
  // Reset first, so the scripted world replaces the one installed in SetUp.
  World::reset();
  install(R"({
    "serviceState": 1,
    "local": {"servers": [{"progId": "Script.Sim.1", "service": true,
                           "space": {"leaves": [{"name": "X", "type": "I4"}]}}]},
    "faults": [
      {"at": 1000, "action": "shutdown", "server": "Script.Sim.1", "reason": "Update", "downMs": 5000},
      {"action": "fail", "server": "Script.Sim.1", "member": "CurrentTime", "code": "0x80004005", "nth": 2},
      {"at": 500, "action": "serviceState", "state": 3}
    ]})");
  EXPECT_EQ(serviceState(), 1u);
  auto s = connect("Script.Sim.1");
  QString reason;
  s->ServerShutDown = [&](const QString& r) { reason = r; };
  EXPECT_NO_THROW(s->CurrentTime());
  // The fail entry has no time, so it holds from the start and hits the second CurrentTime.
  EXPECT_EQ(errorOf([&] { s->CurrentTime(); }), result::E_FAIL);
  loop->advance(600);
  EXPECT_EQ(serviceState(), 3u);
  // The state entry at 500 ms has run by now, and the shutdown notice at 1000 ms is delivered once
  // the loop passes it.
  loop->advance(600);
  EXPECT_EQ(reason, "Update");
}

}  // namespace
