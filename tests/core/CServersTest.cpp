/*
 * Tests the server list on the simulated world of CoreWorldTest. Creating a CServers enumerates
 * the local servers through the OPC component and drops any ProgID that differs from an earlier
 * one only in letter case. Add, item and Remove work by a key that is compared without case, or by
 * a position counted from 1. Broken world files are reported through a message box, standard error
 * and the error log. IsKorvaneServer judges the global CurrentServer, so those tests put a list
 * into the global ServerList and set CurrentServer before each call.
 */
#include "core/CServers.h"
#include "core/Globals.h"

#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Dialogs.h"
#include "tests/core/CoreWorldFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using coretest::errorOf;

// Names in the list's iteration order, so the comparisons check order as well as content.
QStringList namesOf(const CServers& list) {
  QStringList names;
  for (const auto& server : list) names << server->Name;
  return names;
}

class ServerListTest : public coretest::CoreWorldTest {};

TEST_F(ServerListTest, CreationListsTheLocalServersOnceEach) {
  // Five entries: the four servers of the world plus TWICE.SERVER.1, which the fixture registers
  // under a second class.
  const QStringList progIds = enumerated();
  ASSERT_EQ(progIds.size(), 5);

  CServers list;
  // In the component's order; of the two spellings of one ProgID the first stays.
  QStringList expected;
  // Keeps the first of any ProgIDs equal without case; Twice.Server.1 and TWICE.SERVER.1 collapse
  // to one, which turns the five entries into four.
  for (const QString& progId : progIds) {
    bool known = false;
    for (const QString& name : expected) known = known || name.compare(progId, Qt::CaseInsensitive) == 0;
    if (!known) expected << progId;
  }
  EXPECT_EQ(namesOf(list), expected);
  EXPECT_EQ(list.Count(), 4);
  for (const auto& server : list) {
    EXPECT_EQ(server->ProgID, server->Name);
    EXPECT_EQ(server->ServerNode, QString());
    EXPECT_FALSE(server->KorvaneServer);  // until the test has run on it
  }
}

TEST_F(ServerListTest, FailingEnumerationGivesAnEmptyListSilently) {
  // Enumeration fails with E_FAIL; no message box is expected here, and the list stays empty.
  opc::World::current().faults().failCall(QString(), QStringLiteral("GetOPCServers"), rt::err::E_FAIL);
  CServers list;
  EXPECT_EQ(list.Count(), 0);
  // The next creation enumerates again.
  EXPECT_EQ(CServers().Count(), 4);
}

// A world file that cannot be used is told, with the file, the place and the reason, in a
// message box, on standard error and in the error log; the program goes on without the world's
// servers.
TEST_F(ServerListTest, AWorldFileThatCannotBeUsedIsToldAndItsServersAreGone) {
  // Each case writes its own file in the temporary folder; the missing case writes nothing.
  QTemporaryDir dir;
  const struct {
    const char* file;
    const char* json;  // nullptr: the file does not exist
    const char* mentions;
  } cases[] = {
      {"broken.json", "{\n  \"local\": {\"servers\": [\n    {\"progId\": }]}}", "line 3"},
      {"wrong.json", R"({"local": {"servers": "x"}})", "local.servers: a list is expected"},
      {"range.json", R"({"local": {"servers": [{"progId": "A", "space": {"leaves": [{"name": "x", "type": "CY",
          "value": 1e300}]}}]}})",
       "local.servers[0].space.leaves[0].value"},
      {"missing.json", nullptr, "Cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    if (c.json) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.json);
    }
    // The world is reset and pointed at the case's file through VINDLE_WORLD, so the next creation
    // reads that file.
    opc::World::reset();
    qputenv("VINDLE_WORLD", path.toUtf8());
    // One message box is expected whose text contains message 9101, with OK only and the
    // exclamation style.
    headless()
        .expectMsgBox(lang::LanguageResources::MessageText(9101))
        .contains()
        .style(ui::vbOKOnly | ui::vbExclamation)
        .answer(ui::vbOK);
    ::testing::internal::CaptureStderr();
    CServers list;
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    qunsetenv("VINDLE_WORLD");
    // None of the world's servers; the class the fixture registered by hand stays registered.
    const QStringList outsideTheWorld = {QStringLiteral("TWICE.SERVER.1")};
    // TWICE.SERVER.1 stays because the fixture wrote it into the registry directly; the servers of
    // the world do not.
    EXPECT_EQ(namesOf(list), outsideTheWorld);
    EXPECT_TRUE(err.contains(path) && err.contains(QLatin1String(c.mentions))) << err.toStdString();
    // The same file path and reason must also appear in the error log.
    QFile log(rt::kit::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(path) && logged.contains(QLatin1String(c.mentions))) << logged.toStdString();
    // Told once: the program goes on with an empty world.
    EXPECT_EQ(namesOf(CServers()), outsideTheWorld);
  }
}

// Add returns nullptr when the key is already present, and the record stored first is the one
// kept.
TEST_F(ServerListTest, AddKeepsTheFirstRecordOfAKey) {
  CServers list;
  const QString remote = QStringLiteral("\\\\SRV1\\Remote.Sim.1");
  const auto added = list.Add(remote, remote);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name, remote);
  added->ProgID = QStringLiteral("Remote.Sim.1");
  added->ServerNode = QStringLiteral("SRV1");

  // A lower-case copy of the remote key counts as a duplicate, and so does ACME.DA.1 against the
  // local Acme.DA.1.
  EXPECT_EQ(list.Add(QStringLiteral("other"), remote.toLower()), nullptr);
  EXPECT_EQ(list.Add(QStringLiteral("other"), QStringLiteral("ACME.DA.1")), nullptr);
  EXPECT_EQ(list.item(remote)->ProgID, QStringLiteral("Remote.Sim.1"));
  // A lookup without case finds the local record, which keeps its own spelling of the name.
  EXPECT_EQ(list.item(QStringLiteral("acme.da.1"))->Name, QStringLiteral("Acme.DA.1"));

  // Without a key a record is always stored.
  EXPECT_NE(list.Add(QStringLiteral("loose"), QString()), nullptr);
  EXPECT_NE(list.Add(QStringLiteral("loose"), QString()), nullptr);
  // 4 local records, the remote one and the two loose ones make 7.
  EXPECT_EQ(list.Count(), 7);
  // Local servers first, then the added ones in their order.
  EXPECT_EQ(namesOf(list).mid(4), QStringList({remote, "loose", "loose"}));
  // Positions count from 1: positions 1 to 4 hold the local servers, so the first added record is
  // at 5.
  EXPECT_EQ(list.item(5)->Name, remote);
}

TEST_F(ServerListTest, ItemRaisesTheCollectionErrors) {
  CServers list;
  // A missing key raises InvalidProcedureCall; positions 0 and Count+1 both lie outside the range
  // 1..Count.
  EXPECT_EQ(errorOf([&] { list.item(QStringLiteral("No.Such.1")); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([&] { list.item(0); }), rt::err::SubscriptOutOfRange);
  EXPECT_EQ(errorOf([&] { list.item(list.Count() + 1); }), rt::err::SubscriptOutOfRange);
}

TEST_F(ServerListTest, RemoveByKeyOrPosition) {
  CServers list;
  // Removal by key ignores case; removal by position then drops a second record, leaving 4 − 2 =
  // 2.
  list.Remove(QStringLiteral("velmora.opc.1"));
  EXPECT_FALSE(namesOf(list).contains(QStringLiteral("Velmora.OPC.1")));
  const QString second = list.item(2)->Name;
  list.Remove(2);
  EXPECT_FALSE(namesOf(list).contains(second));
  EXPECT_EQ(list.Count(), 2);
  // The key is free again.
  EXPECT_NE(list.Add(QStringLiteral("Velmora.OPC.1"), QStringLiteral("Velmora.OPC.1")), nullptr);
}

TEST_F(ServerListTest, RemoveOfAMissingRecordShowsAMessageAndKeepsTheList) {
  CServers list;
  const QStringList before = namesOf(list);
  // One message expectation is queued for each failed Remove, in the order of the calls.
  headless().expectMsgBox(lang::LanguageResources::MessageText(1299)).style(ui::vbOKOnly).answer(ui::vbOK);
  headless().expectMsgBox(lang::LanguageResources::MessageText(1299)).style(ui::vbOKOnly).answer(ui::vbOK);
  list.Remove(QStringLiteral("No.Such.1"));
  list.Remove(99);
  EXPECT_EQ(namesOf(list), before);
}

TEST_F(ServerListTest, KorvaneServersByTheWordsOfTheirProgID) {
  // IsKorvaneServer works on the globals, so a fresh list is put into ServerList.
  ServerList = std::make_shared<CServers>();
  const struct {
    const char* progId;
    bool korvane;
  } cases[] = {
      {"Velmora.OPC.1", true}, {"XYZ.KORVANE.Server", true}, {"abcmutonxyz", true}, {"Pelvo.Gate", true},
      {"DarSK.1", true},       {"Acme.DA.1", false},         {"Korvan.1", false},   {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    // An empty key means every Add stores a record, so each case gets its own record.
    CurrentServer = ServerList->Add(QStringLiteral("x"), QString());
    CurrentServer->ProgID = QString::fromUtf8(c.progId);
    // The flag starts opposite to the expected result, which shows that the call overwrites it.
    CurrentServer->KorvaneServer = !c.korvane;
    int32_t image = 0;
    int32_t selectedImage = 0;
    EXPECT_EQ(ServerList->IsKorvaneServer(image, selectedImage), c.korvane);
    EXPECT_EQ(image, c.korvane ? 17 : 15);
    EXPECT_EQ(selectedImage, 19);
    EXPECT_EQ(CurrentServer->KorvaneServer, c.korvane);
  }

  // Only the ProgID counts, not the name or the computer.
  CurrentServer = ServerList->Add(QStringLiteral("\\\\KORVANE\\Acme.DA.1"), QString());
  CurrentServer->ServerNode = QStringLiteral("KORVANE");
  CurrentServer->ProgID = QStringLiteral("Acme.DA.1");
  int32_t image = 0;
  int32_t selectedImage = 0;
  // The name and the computer both contain KORVANE, yet only the ProgID is judged.
  EXPECT_FALSE(ServerList->IsKorvaneServer(image, selectedImage));

  CurrentServer.reset();
  // With no current server the call raises ObjectNotSet.
  EXPECT_EQ(errorOf([&] { ServerList->IsKorvaneServer(image, selectedImage); }), rt::err::ObjectNotSet);
}

TEST_F(ServerListTest, ANewListEnumeratesTheLocalServersAgain) {
  ServerList = std::make_shared<CServers>();
  ServerList->Add(QStringLiteral("\\\\SRV1\\Remote.Sim.1"), QStringLiteral("\\\\SRV1\\Remote.Sim.1"));
  // The weak pointer expiring shows that the global was the list's only owner.
  const std::weak_ptr<CServers> released = ServerList;
  ServerList.reset();
  EXPECT_TRUE(released.expired());
  ServerList = std::make_shared<CServers>();
  // A new list holds just the 4 enumerated local servers; the remote record added before is gone.
  EXPECT_EQ(ServerList->Count(), 4);
  EXPECT_FALSE(namesOf(*ServerList).contains(QStringLiteral("\\\\SRV1\\Remote.Sim.1")));
}

}  // namespace
