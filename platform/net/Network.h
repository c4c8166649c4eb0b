// The network of providers, domains and computers, with the Windows network functions on top:
// enumeration of network containers, connections to remote computers, and the facts of this
// workstation and its logged-on user.
#pragma once

#include "platform/registry/Registry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace net {

using DWORD = uint32_t;
using HANDLE = intptr_t;

constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_REM_NOT_LIST = 51;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_NOT_CONTAINER = 1207;
constexpr DWORD ERROR_EXTENDED_ERROR = 1208;
constexpr DWORD ERROR_NO_NETWORK = 1222;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_LOGON_FAILURE = 1326;

constexpr DWORD RESOURCE_CONNECTED = 1;
constexpr DWORD RESOURCE_GLOBALNET = 2;
constexpr DWORD RESOURCE_REMEMBERED = 3;

constexpr DWORD RESOURCETYPE_ANY = 0;
constexpr DWORD RESOURCETYPE_DISK = 1;
constexpr DWORD RESOURCETYPE_PRINT = 2;

constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;
constexpr DWORD RESOURCEDISPLAYTYPE_FILE = 4;
constexpr DWORD RESOURCEDISPLAYTYPE_GROUP = 5;
constexpr DWORD RESOURCEDISPLAYTYPE_NETWORK = 6;
constexpr DWORD RESOURCEDISPLAYTYPE_ROOT = 7;
constexpr DWORD RESOURCEDISPLAYTYPE_TREE = 10;

constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;
constexpr DWORD RESOURCEUSAGE_CONTAINER = 2;
constexpr DWORD RESOURCEUSAGE_ALL = 0;

constexpr DWORD CONNECT_UPDATE_PROFILE = 1;
constexpr DWORD CONNECT_TEMPORARY = 4;
constexpr DWORD CONNECT_INTERACTIVE = 8;

constexpr DWORD PLATFORM_ID_NT = 500;

// NETRESOURCEA. Each record of an enumeration takes 32 bytes of the caller's buffer, and every
// text that is not empty its length plus a NUL.
struct NETRESOURCEA {
  DWORD dwScope = 0;
  DWORD dwType = 0;
  DWORD dwDisplayType = 0;
  DWORD dwUsage = 0;
  QString lpLocalName;
  QString lpRemoteName;
  QString lpComment;
  QString lpProvider;
  friend bool operator==(const NETRESOURCEA&, const NETRESOURCEA&) = default;
};

// Bytes that one record needs in an enumeration buffer.
DWORD recordSize(const NETRESOURCEA& r);

// dwUsage 0 means every resource. lpNetResource nullptr (or without remote name) is the root
// of the network: its providers.
DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, const NETRESOURCEA* lpNetResource, HANDLE* lphEnum);
// lpcCount: in, the most records wanted (0xFFFFFFFF: as many as fit); out, the records
// delivered. lpBufferSize: in, the buffer's size in bytes; out, the size needed when not even
// one record fits (ERROR_MORE_DATA). Returns ERROR_NO_MORE_ITEMS at the end.
DWORD WNetEnumResourceA(HANDLE hEnum, DWORD* lpcCount, std::vector<NETRESOURCEA>* lpBuffer, DWORD* lpBufferSize);
DWORD WNetCloseEnum(HANDLE hEnum);
// Connects to a remote computer ("\\NAME" or "\\NAME\share"). A null password (and user name)
// logs on with the caller's current credentials; any other password, the empty one too, is
// checked as given. The password is only checked, never kept.
DWORD WNetAddConnection3A(intptr_t hwndOwner, const NETRESOURCEA& netResource, const QString& password,
                          const QString& userName, DWORD dwFlags);
// The provider's extended error of the last call that returned ERROR_EXTENDED_ERROR.
DWORD WNetGetLastErrorA(DWORD* lpError, QString* lpErrorBuf, DWORD nErrorBufSize, QString* lpNameBuf,
                        DWORD nNameBufSize);

struct WKSTA_INFO_102 {
  DWORD wki102_platform_id = 0;
  QString wki102_computername;
  QString wki102_langroup;
  DWORD wki102_ver_major = 0;
  DWORD wki102_ver_minor = 0;
  QString wki102_lanroot;
  DWORD wki102_logged_on_users = 0;
};

struct WKSTA_USER_INFO_1 {
  QString wkui1_username;
  QString wkui1_logon_domain;
  QString wkui1_oth_domains;
  QString wkui1_logon_server;
};

// Facts of this workstation (level 102) and of the logged-on user (level 1), from the system.
// servername: empty (or this computer's name) only.
DWORD NetWkstaGetInfo(const QString& servername, DWORD level, WKSTA_INFO_102* info);
DWORD NetWkstaUserGetInfo(const QString& reserved, DWORD level, WKSTA_USER_INFO_1* info);

// ---- The simulated network ----

struct Computer {
  // Accept: every logon; Refuse: none; Cancel: the user cancels the system's logon dialog (a call
  // that may not ask gets a logon failure); Credentials: only the account below, by its password,
  // never the caller's current credentials.
  enum class Logon { Accept, Refuse, Cancel, Credentials };
  QString name;
  QString comment;
  bool local = false;
  bool reachable = true;
  bool requiresConnection = false;  // its servers can be listed only after WNetAddConnection3A
  Logon logon = Logon::Accept;
  // The account of Logon::Credentials: its name (any letter case, with or without a domain and
  // "\\" before it) and the hex SHA-256 of salt + password.
  QString account, salt, sha256;
  int failedLogons = 0;  // logons refused for a wrong (or empty) password; the lockout counter
  bool connected = false;
  std::unique_ptr<reg::Store> registry;  // remote computers; this computer uses reg::localStore()

  reg::Store& store() { return registry ? *registry : reg::localStore(); }
  // Reachable and, where needed, connected.
  bool accessible() const { return local || (reachable && (!requiresConnection || connected)); }
};

struct Domain {
  QString name;
  QString comment;
  DWORD openError = 0;  // opening the domain fails with this code
  QString errorText;    // ... and, for ERROR_EXTENDED_ERROR, this provider text
  std::vector<std::shared_ptr<Computer>> computers;
};

struct Provider {
  QString name;
  DWORD openError = 0;
  QString errorText;
  std::deque<Domain> domains;
};

class Network {
 public:
  Network();

  // The network in use (an empty one, without providers, until one is installed).
  static Network& instance();
  // Makes a network the one in use and lets RegConnectRegistryA reach its computers.
  static void install(std::unique_ptr<Network> network);
  static void reset();

  // This computer's name (the system's host name).
  static QString localName();
  // A computer name as callers pass it: leading backslashes and one trailing NUL removed.
  static QString normalize(const QString& name);
  static bool isLocalName(const QString& name);

  Provider& addProvider(const QString& name);
  Domain& addDomain(Provider& provider, const QString& name);
  Computer& addComputer(Domain& domain, const QString& name);

  // The workstation's own domain (empty: "WORKGROUP").
  void setOwnDomain(const QString& name) { ownDomain_ = name; }
  QString ownDomain() const { return ownDomain_.isEmpty() ? QStringLiteral("WORKGROUP") : ownDomain_; }
  // The workstation's LAN root (this system has none of its own: empty unless a world names one).
  void setLanRoot(const QString& path) { lanRoot_ = path; }
  QString lanRoot() const { return lanRoot_; }

  // A computer by name (any letter case; backslashes allowed); this computer included.
  Computer* computer(const QString& name);
  Computer& localComputer() { return *local_; }
  std::deque<Provider>& providers() { return providers_; }

  // Faults: a computer that is not reachable behaves as if it were switched off.
  void setReachable(const QString& name, bool reachable);

 private:
  std::deque<Provider> providers_;
  QString ownDomain_;
  QString lanRoot_;
  std::shared_ptr<Computer> local_;
};

}  // namespace net
