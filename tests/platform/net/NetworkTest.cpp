// The simulated network: enumeration of providers, domains and computers, connections to
// remote computers, their registries, and the workstation facts.
#include "platform/net/Network.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace net;

namespace {

// Each test gets its own local registry folder in a temporary directory and a fresh Network. PLANT
// holds SRV1 to SRV4, with SRV2 needing a connection, SRV3 refusing logons and SRV4 cancelling
// them. Two more domains sit beside PLANT: " HIDDEN", with a leading space, and BROKEN, which
// fails to open. A second provider holds LAB.
class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous folder is saved before it is changed so that TearDown can restore it.
    previousFolder_ = reg::localFolder();
    reg::setLocalFolder(dir_.path());
    auto n = std::make_unique<Network>();
    n->setOwnDomain("PLANT");
    Provider& p = n->addProvider("Microsoft Windows Network");
    Domain& plant = n->addDomain(p, "PLANT");
    n->addComputer(plant, "SRV1").comment = "Line 1";
    // Given with leading backslashes, yet it is enumerated as \\SRV2 like the other computers.
    Computer& locked = n->addComputer(plant, "\\\\SRV2");
    locked.requiresConnection = true;
    n->addComputer(plant, "SRV3").logon = Computer::Logon::Refuse;
    n->addComputer(plant, "SRV4").logon = Computer::Logon::Cancel;
    n->addDomain(p, " HIDDEN");
    Domain& broken = n->addDomain(p, "BROKEN");
    // Opening BROKEN fails with this code; the text can then be fetched with WNetGetLastErrorA.
    broken.openError = ERROR_EXTENDED_ERROR;
    broken.errorText = "The domain controller does not answer.";
    Provider& other = n->addProvider("Other Network");
    n->addDomain(other, "LAB");
    Network::install(std::move(n));
  }
  void TearDown() override {
    Network::reset();
    reg::setLocalFolder(previousFolder_);
  }

  // Every record of a container, fetched in batches as the callers do.
  DWORD enumerate(const NETRESOURCEA* container, std::vector<NETRESOURCEA>* out, DWORD bufferSize = 650000) {
    HANDLE h = 0;
    DWORD rc = WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container, &h);
    if (rc != NO_ERROR) return rc;
    for (;;) {
      // Both values are reset for every batch, because each call overwrites them with what it
      // delivered or needs.
      DWORD count = 0xFFFFFFFF, size = bufferSize;
      std::vector<NETRESOURCEA> batch;
      rc = WNetEnumResourceA(h, &count, &batch, &size);
      if (rc != NO_ERROR) break;
      EXPECT_EQ(count, batch.size());
      out->insert(out->end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(WNetCloseEnum(h), NO_ERROR);
    return rc == ERROR_NO_MORE_ITEMS ? NO_ERROR : rc;
  }
  static QStringList remoteNames(const std::vector<NETRESOURCEA>& records) {
    QStringList names;
    for (const auto& r : records) names.append(r.lpRemoteName);
    return names;
  }

 private:
  // Removed with the fixture, after TearDown has restored the previous folder.
  QTemporaryDir dir_;
  QString previousFolder_;
};

TEST_F(NetworkTest, ProvidersDomainsAndComputers) {
  std::vector<NETRESOURCEA> providers;
  ASSERT_EQ(enumerate(nullptr, &providers), NO_ERROR);
  EXPECT_EQ(remoteNames(providers), (QStringList{"Microsoft Windows Network", "Other Network"}));
  EXPECT_EQ(providers[0].dwDisplayType, RESOURCEDISPLAYTYPE_NETWORK);
  EXPECT_EQ(providers[0].dwUsage, RESOURCEUSAGE_CONTAINER);
  EXPECT_EQ(providers[0].dwScope, RESOURCE_GLOBALNET);

  std::vector<NETRESOURCEA> domains;
  ASSERT_EQ(enumerate(&providers[0], &domains), NO_ERROR);
  // Domains come in the order they were added, and the leading space of " HIDDEN" is kept.
  EXPECT_EQ(remoteNames(domains), (QStringList{"PLANT", " HIDDEN", "BROKEN"}));
  EXPECT_EQ(domains[0].dwDisplayType, RESOURCEDISPLAYTYPE_DOMAIN);
  EXPECT_EQ(domains[0].lpProvider, "Microsoft Windows Network");

  // The own domain, asked for as the network browser does (display type of a server).
  NETRESOURCEA own;
  own.dwScope = RESOURCE_GLOBALNET;
  own.dwDisplayType = RESOURCEDISPLAYTYPE_SERVER;
  own.dwUsage = RESOURCEUSAGE_CONTAINER;
  own.lpRemoteName = "PLANT";
  std::vector<NETRESOURCEA> computers;
  ASSERT_EQ(enumerate(&own, &computers), NO_ERROR);
  // The local computer comes after the added ones, under its own name.
  const QString here = "\\\\" + Network::localName();
  EXPECT_EQ(remoteNames(computers), (QStringList{"\\\\SRV1", "\\\\SRV2", "\\\\SRV3", "\\\\SRV4", here}));
  EXPECT_EQ(computers[0].dwDisplayType, RESOURCEDISPLAYTYPE_SERVER);
  EXPECT_EQ(computers[0].lpComment, "Line 1");

  std::vector<NETRESOURCEA> none;
  NETRESOURCEA missing = own;
  missing.lpRemoteName = "NOWHERE";
  // The error from opening the unknown container is returned by enumerate.
  EXPECT_EQ(enumerate(&missing, &none), ERROR_BAD_NETPATH);
}

TEST_F(NetworkTest, BatchesFollowTheBufferSize) {
  NETRESOURCEA plant;
  plant.lpRemoteName = "PLANT";
  HANDLE h = 0;
  ASSERT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &plant, &h), NO_ERROR);
  std::vector<NETRESOURCEA> batch;
  // Ten bytes are too small for even the first record.
  DWORD count = 0xFFFFFFFF, size = 10;
  EXPECT_EQ(WNetEnumResourceA(h, &count, &batch, &size), ERROR_MORE_DATA);
  // 32 + 7 + 7 + 26 = 72, where the provider name has 25 characters.
  EXPECT_EQ(size, 32u + 7 + 7 + 26);  // the record, "\\SRV1", "Line 1" and the provider, each with a NUL
  // Limits the batch to two records; the next call returns the remaining three of the five
  // computers.
  count = 2;
  size = 650000;
  EXPECT_EQ(WNetEnumResourceA(h, &count, &batch, &size), NO_ERROR);
  EXPECT_EQ(count, 2u);
  count = 0xFFFFFFFF;
  EXPECT_EQ(WNetEnumResourceA(h, &count, &batch, &size), NO_ERROR);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(WNetEnumResourceA(h, &count, &batch, &size), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(WNetCloseEnum(h), NO_ERROR);
  // A closed handle is invalid for a second close and for enumeration.
  EXPECT_EQ(WNetCloseEnum(h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WNetEnumResourceA(h, &count, &batch, &size), ERROR_INVALID_HANDLE);
}

TEST_F(NetworkTest, ExtendedErrorsAndNoNetwork) {
  NETRESOURCEA broken;
  broken.lpRemoteName = "BROKEN";
  HANDLE h = 0;
  EXPECT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &broken, &h), ERROR_EXTENDED_ERROR);
  DWORD code = 0;
  QString text, provider;
  // The last error keeps the code, the text and the provider of the failed open.
  EXPECT_EQ(WNetGetLastErrorA(&code, &text, 1024, &provider, 1024), NO_ERROR);
  EXPECT_EQ(code, ERROR_EXTENDED_ERROR);
  EXPECT_EQ(text, "The domain controller does not answer.");
  EXPECT_EQ(provider, "Microsoft Windows Network");

  // Replacing the network with an empty one makes even the top-level open fail.
  Network::install(std::make_unique<Network>());  // a network without providers
  EXPECT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &h), ERROR_NO_NETWORK);
}

TEST_F(NetworkTest, ConnectionsToRemoteComputers) {
  const struct {
    const char* remote;
    DWORD flags;
    DWORD result;
  } cases[] = {
      {"\\\\SRV2", CONNECT_TEMPORARY | CONNECT_INTERACTIVE, NO_ERROR},
      {"\\\\SRV1\\IPC$", CONNECT_TEMPORARY, NO_ERROR},
      {"\\\\SRV3", CONNECT_TEMPORARY | CONNECT_INTERACTIVE, ERROR_LOGON_FAILURE},
      {"\\\\SRV4", CONNECT_TEMPORARY | CONNECT_INTERACTIVE, ERROR_CANCELLED},
      {"\\\\SRV4", CONNECT_TEMPORARY, ERROR_LOGON_FAILURE},
      {"\\\\NOWHERE", CONNECT_TEMPORARY, ERROR_BAD_NETPATH},
  };
  // SRV2 requires a connection, so it is not accessible before one is made.
  EXPECT_FALSE(Network::instance().computer("SRV2")->accessible());
  for (const auto& c : cases) {
    NETRESOURCEA r;
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
    r.lpRemoteName = c.remote;
    // SRV4 reports a cancel only when the call is interactive; otherwise the same refusal is a
    // logon failure.
    EXPECT_EQ(WNetAddConnection3A(0, r, "", "PLANT\\me", c.flags), c.result) << c.remote;
  }
  // The lookup ignores case.
  EXPECT_TRUE(Network::instance().computer("srv2")->accessible());
  // Once unreachable, SRV2 is not accessible even though it was connected, and a new connection
  // gives ERROR_BAD_NETPATH.
  Network::instance().setReachable("SRV2", false);
  EXPECT_FALSE(Network::instance().computer("SRV2")->accessible());
  NETRESOURCEA r;
  r.lpRemoteName = "\\\\SRV2";
  EXPECT_EQ(WNetAddConnection3A(0, r, "", "PLANT\\me", CONNECT_TEMPORARY), ERROR_BAD_NETPATH);
}

TEST_F(NetworkTest, AComputerOfOneAccountTakesOnlyItsPasswordAndCountsTheWrongOnes) {
  Computer& c = *Network::instance().computer("SRV1");
  c.logon = Computer::Logon::Credentials;
  c.account = "operator";
  c.salt = "pepper";
  // The stored hash is the hex SHA-256 of the salt followed by the password.
  c.sha256 = QString::fromLatin1(QCryptographicHash::hash("peppers3cret", QCryptographicHash::Sha256).toHex());
  const struct {
    QString user, password;
    DWORD result;
    int failedLogons;
  } cases[] = {
      {QString(), QString(), ERROR_LOGON_FAILURE, 0},  // the current credentials: no password sent
      {"PLANT\\operator", "", ERROR_LOGON_FAILURE, 1}, {"PLANT\\operator", "wrong", ERROR_LOGON_FAILURE, 2},
      {"someone", "s3cret", ERROR_LOGON_FAILURE, 3},   {"PLANT\\Operator", "s3cret", NO_ERROR, 3},
  };
  NETRESOURCEA r;
  r.lpRemoteName = "\\\\SRV1";
  for (const auto& k : cases) {
    EXPECT_EQ(WNetAddConnection3A(0, r, k.password, k.user, CONNECT_TEMPORARY), k.result) << k.user.toStdString();
    EXPECT_EQ(c.failedLogons, k.failedLogons) << k.user.toStdString();
  }
  EXPECT_TRUE(c.connected);
}

TEST_F(NetworkTest, RemoteRegistriesAreReachedThroughTheNetwork) {
  // The value is written into SRV1's own store, which a remote registry connection opens.
  Network::instance().computer("SRV1")->store().setString(reg::HKEY_CLASSES_ROOT, "A.B.1", "", "Remote");
  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegConnectRegistryA("\\\\SRV1", reg::HKEY_CLASSES_ROOT, &key), reg::ERROR_SUCCESS);
  reg::RegCloseKey(key);
  EXPECT_NE(reg::RegConnectRegistryA("\\\\NOWHERE", reg::HKEY_CLASSES_ROOT, &key), reg::ERROR_SUCCESS);
  Network::instance().setReachable("SRV1", false);
  EXPECT_NE(reg::RegConnectRegistryA("SRV1", reg::HKEY_CLASSES_ROOT, &key), reg::ERROR_SUCCESS);
  // The local computer's registry is reached by its local name.
  ASSERT_EQ(reg::RegConnectRegistryA(Network::localName(), reg::HKEY_CLASSES_ROOT, &key), reg::ERROR_SUCCESS);
  reg::RegCloseKey(key);
}

TEST_F(NetworkTest, WorkstationFactsComeFromThisSystem) {
  WKSTA_INFO_102 info;
  ASSERT_EQ(NetWkstaGetInfo("", 102, &info), NO_ERROR);
  EXPECT_EQ(info.wki102_platform_id, PLATFORM_ID_NT);
  EXPECT_EQ(info.wki102_computername, Network::localName());
  // The reported name is a prefix of the host name; the domain is the own domain set in SetUp.
  EXPECT_TRUE(QSysInfo::machineHostName().startsWith(info.wki102_computername));
  EXPECT_EQ(info.wki102_langroup, "PLANT");
  // Only level 102 and, for users, level 1 are answered, and only for the local computer.
  EXPECT_EQ(NetWkstaGetInfo("", 100, &info), ERROR_INVALID_LEVEL);
  EXPECT_EQ(NetWkstaGetInfo("\\\\SRV1", 102, &info), ERROR_BAD_NETPATH);

  WKSTA_USER_INFO_1 user;
  ASSERT_EQ(NetWkstaUserGetInfo("", 1, &user), NO_ERROR);
  EXPECT_FALSE(user.wkui1_username.isEmpty());
  // The logon domain is the local computer, as for a local account.
  EXPECT_EQ(user.wkui1_logon_domain, Network::localName());
  EXPECT_EQ(user.wkui1_logon_server, "\\\\" + Network::localName());
  EXPECT_EQ(NetWkstaUserGetInfo("", 2, &user), ERROR_INVALID_LEVEL);
}

}  // namespace
