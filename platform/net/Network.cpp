/*
 * Simulates a network of providers, domains and computers and answers the Windows network calls
 * from it. Network::instance() holds the network in use; until install() supplies one, it has no
 * providers and the enumeration and connection calls report ERROR_NO_NETWORK. WNetOpenEnumA takes
 * a snapshot of matching records under a new handle, WNetEnumResourceA hands them out in
 * buffer-sized batches, and WNetCloseEnum drops the handle. install() also hooks the registry so
 * remote registry access reaches each simulated computer's own store, and reset() undoes both.
 */
#include "platform/net/Network.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

#include <map>

namespace net {

namespace {

// Created lazily by instance(), replaced by install() and cleared by reset().
std::unique_ptr<Network>& current() {
  static std::unique_ptr<Network> network;
  return network;
}

// The records are copied when the enumeration opens; later changes to the network do not affect
// it, and next is the index of the first record not yet delivered.
struct Enumeration {
  std::vector<NETRESOURCEA> records;
  size_t next = 0;
};

struct State {
  std::map<HANDLE, Enumeration> enums;
  // Handles start at 1, so the 0 written on failure never names an open enumeration; reset() does
  // not restart the count.
  HANDLE nextHandle = 1;
  DWORD lastError = 0;
  QString lastErrorText;
  QString lastProvider;
};

State& state() {
  static State s;
  return s;
}

// Only ERROR_EXTENDED_ERROR is recorded; any other code is passed back while the previous record
// stays.
DWORD extendedError(DWORD code, const QString& text, const QString& provider) {
  if (code == ERROR_EXTENDED_ERROR) {
    state().lastError = code;
    state().lastErrorText = text;
    state().lastProvider = provider;
  }
  return code;
}

NETRESOURCEA container(DWORD displayType, const QString& remote, const QString& comment, const QString& provider) {
  NETRESOURCEA r;
  r.dwScope = RESOURCE_GLOBALNET;
  r.dwType = RESOURCETYPE_ANY;
  r.dwDisplayType = displayType;
  r.dwUsage = RESOURCEUSAGE_CONTAINER;
  r.lpRemoteName = remote;
  r.lpComment = comment;
  r.lpProvider = provider;
  return r;
}

// The computer named by a remote name "\\NAME" or "\\NAME\share".
QString computerOfRemoteName(const QString& remote) {
  // For "\\PC1\share", normalize gives "PC1\share" and the part before the backslash is "PC1".
  QString n = Network::normalize(remote);
  const auto slash = n.indexOf(u'\\');
  return slash >= 0 ? n.left(slash) : n;
}

// The user name without a domain or leading backslashes before it.
QString plainUser(const QString& userName) {
  const auto slash = userName.lastIndexOf(u'\\');
  return slash >= 0 ? userName.mid(slash + 1) : userName;
}

bool accountMatches(const Computer& c, const QString& userName, const QString& password) {
  // A computer without an account never matches, so Logon::Credentials refuses every password
  // there.
  if (c.account.isEmpty() || plainUser(userName).compare(plainUser(c.account), Qt::CaseInsensitive) != 0) return false;
  // Hashes the salt followed by the password as UTF-8 and compares the hex text ignoring letter
  // case.
  const QByteArray hash = QCryptographicHash::hash((c.salt + password).toUtf8(), QCryptographicHash::Sha256).toHex();
  return QString::fromLatin1(hash).compare(c.sha256, Qt::CaseInsensitive) == 0;
}

}  // namespace

DWORD recordSize(const NETRESOURCEA& r) {
  // A record with remote "\\PC1" (5 bytes + NUL) and provider "Net" (3 + NUL) needs 32 + 6 + 4 =
  // 42 bytes; empty texts add nothing.
  DWORD size = 32;
  for (const QString* s : {&r.lpLocalName, &r.lpRemoteName, &r.lpComment, &r.lpProvider})
    if (!s->isEmpty()) size += static_cast<DWORD>(s->toLocal8Bit().size() + 1);
  return size;
}

Network::Network() {
  // The local computer gets no registry of its own, so store() falls back to reg::localStore().
  local_ = std::make_shared<Computer>();
  local_->name = localName();
  local_->local = true;
  local_->comment = QStringLiteral("This computer");
}

Network& Network::instance() {
  if (!current()) current() = std::make_unique<Network>();
  return *current();
}

void Network::install(std::unique_ptr<Network> network) {
  current() = std::move(network);
  // Dereferences the network just moved in; a domain named like ownDomain() ("WORKGROUP" when
  // unset) gets this computer unless it is already there by pointer or by a local name.
  Network& n = *current();
  // This computer belongs to the workstation's own domain.
  for (auto& p : n.providers_)
    for (auto& d : p.domains)
      if (d.name.compare(n.ownDomain(), Qt::CaseInsensitive) == 0) {
        bool listed = false;
        for (auto& c : d.computers) listed = listed || c.get() == n.local_.get() || isLocalName(c->name);
        if (!listed) d.computers.push_back(n.local_);
      }
  // Local names reach the real local store; unknown or unreachable computers give nullptr.
  reg::setRemoteResolver([](const QString& machine) -> reg::Store* {
    if (isLocalName(machine)) return &reg::localStore();
    Computer* c = instance().computer(machine);
    if (!c || !c->reachable) return nullptr;
    return &c->store();
  });
}

void Network::reset() {
  reg::setRemoteResolver(nullptr);
  current().reset();
  state().enums.clear();
  state().lastError = 0;
  state().lastErrorText.clear();
  state().lastProvider.clear();
}

QString Network::localName() {
  QString n = QSysInfo::machineHostName();
  const auto dot = n.indexOf(u'.');
  // "pc1.lan" becomes "pc1"; dot > 0 leaves a name starting with a dot whole.
  if (dot > 0) n.truncate(dot);
  return n.isEmpty() ? QStringLiteral("localhost") : n;
}

QString Network::normalize(const QString& name) {
  QString n = name;
  // Trimming comes last, so a name with a leading blank keeps its backslashes.
  if (n.endsWith(QChar(0))) n.chop(1);
  while (n.startsWith(u'\\')) n.remove(0, 1);
  return n.trimmed();
}

bool Network::isLocalName(const QString& name) {
  const QString n = normalize(name);
  // An empty name counts as this computer.
  return n.isEmpty() || n.compare(localName(), Qt::CaseInsensitive) == 0 ||
         n.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0 ||
         n.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || n == u"127.0.0.1" || n == u".";
}

Provider& Network::addProvider(const QString& name) {
  // providers_ is a deque, so references returned here stay valid as more providers are added.
  providers_.emplace_back();
  providers_.back().name = name;
  return providers_.back();
}

Domain& Network::addDomain(Provider& provider, const QString& name) {
  provider.domains.emplace_back();
  provider.domains.back().name = name;
  return provider.domains.back();
}

Computer& Network::addComputer(Domain& domain, const QString& name) {
  auto c = std::make_shared<Computer>();
  // Names are not checked for duplicates; computer() returns the first match in provider and
  // domain order.
  c->name = normalize(name);
  c->registry = reg::makeMemoryStore();
  domain.computers.push_back(c);
  return *c;
}

Computer* Network::computer(const QString& name) {
  // Local names resolve to this computer even when a listed computer carries the same name.
  if (isLocalName(name)) return local_.get();
  const QString n = normalize(name);
  for (auto& p : providers_)
    for (auto& d : p.domains)
      for (auto& c : d.computers)
        if (c->name.compare(n, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

void Network::setReachable(const QString& name, bool reachable) {
  // This computer can never be made unreachable.
  if (Computer* c = computer(name); c && !c->local) c->reachable = reachable;
}

DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, const NETRESOURCEA* lpNetResource, HANDLE* lphEnum) {
  (void)dwType;
  if (!lphEnum) return ERROR_INVALID_PARAMETER;
  *lphEnum = 0;
  Network& net = Network::instance();
  if (net.providers().empty()) return ERROR_NO_NETWORK;
  Enumeration e;
  // Both scopes list only computers marked connected by WNetAddConnection3A.
  if (dwScope == RESOURCE_CONNECTED || dwScope == RESOURCE_REMEMBERED) {
    // Only computers connected to in this session, as connectable resources.
    for (auto& p : net.providers())
      for (auto& d : p.domains)
        for (auto& c : d.computers)
          if (c->connected) {
            NETRESOURCEA r =
                container(RESOURCEDISPLAYTYPE_SERVER, QStringLiteral("\\\\") + c->name, c->comment, p.name);
            r.dwScope = dwScope;
            r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
            e.records.push_back(r);
          }
  } else if (dwScope != RESOURCE_GLOBALNET) {
    return ERROR_INVALID_PARAMETER;
  } else if (!lpNetResource || (lpNetResource->lpRemoteName.isEmpty() && lpNetResource->lpProvider.isEmpty())) {
    // The root of the network: one container per provider, with the provider's name as its remote
    // name.
    for (auto& p : net.providers()) e.records.push_back(container(RESOURCEDISPLAYTYPE_NETWORK, p.name, {}, p.name));
  } else {
    const QString remote =
        lpNetResource->lpRemoteName.isEmpty() ? lpNetResource->lpProvider : lpNetResource->lpRemoteName;
    bool found = false;
    auto listDomains = [&](Provider& p) {
      // A provider's open error ends the call before any record is added.
      if (p.openError) return extendedError(p.openError, p.errorText, p.name);
      for (auto& d : p.domains) e.records.push_back(container(RESOURCEDISPLAYTYPE_DOMAIN, d.name, d.comment, p.name));
      found = true;
      return NO_ERROR;
    };
    // With display type NETWORK a provider of that name is tried first, before a domain of the
    // same name.
    if (lpNetResource->dwDisplayType == RESOURCEDISPLAYTYPE_NETWORK) {
      for (auto& p : net.providers())
        if (!found && p.name.compare(remote, Qt::CaseInsensitive) == 0)
          if (DWORD rc = listDomains(p)) return rc;
    }
    for (auto& p : net.providers()) {
      for (auto& d : p.domains) {
        // The first domain that matches, ignoring blanks and letter case, in any provider, is
        // listed; later matches are skipped.
        if (found || d.name.trimmed().compare(remote.trimmed(), Qt::CaseInsensitive) != 0) continue;
        if (d.openError) return extendedError(d.openError, d.errorText, p.name);
        for (auto& c : d.computers)
          e.records.push_back(
              container(RESOURCEDISPLAYTYPE_SERVER, QStringLiteral("\\\\") + c->name, c->comment, p.name));
        found = true;
      }
    }
    // "\\PC1" that names no domain opens an empty enumeration if the computer exists and is
    // reachable.
    if (!found && remote.startsWith(QLatin1String("\\\\"))) {
      Computer* c = net.computer(computerOfRemoteName(remote));
      if (!c || !c->reachable) return ERROR_BAD_NETPATH;
      found = true;  // a computer: its shares are not part of this network
    }
    // The last resort: a provider of that name, whatever the display type.
    for (auto& p : net.providers())
      if (!found && p.name.compare(remote, Qt::CaseInsensitive) == 0)
        if (DWORD rc = listDomains(p)) return rc;
    if (!found) return ERROR_BAD_NETPATH;
  }
  if (dwUsage == RESOURCEUSAGE_CONNECTABLE) {
    // Containers lack the CONNECTABLE bit and are dropped; dwUsage 0 or CONTAINER keeps every
    // record.
    std::erase_if(e.records, [](const NETRESOURCEA& r) { return !(r.dwUsage & RESOURCEUSAGE_CONNECTABLE); });
  }
  const HANDLE h = state().nextHandle++;
  state().enums[h] = std::move(e);
  *lphEnum = h;
  return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE hEnum, DWORD* lpcCount, std::vector<NETRESOURCEA>* lpBuffer, DWORD* lpBufferSize) {
  auto it = state().enums.find(hEnum);
  // An unknown handle is reported before the other parameters are checked.
  if (it == state().enums.end()) return ERROR_INVALID_HANDLE;
  if (!lpcCount || !lpBuffer || !lpBufferSize) return ERROR_INVALID_PARAMETER;
  Enumeration& e = it->second;
  lpBuffer->clear();
  if (e.next >= e.records.size()) {
    *lpcCount = 0;
    return ERROR_NO_MORE_ITEMS;
  }
  // With a 100-byte buffer and 42-byte records, two fit (84) and the third (126) stops the loop.
  const DWORD wanted = *lpcCount;
  DWORD used = 0;
  DWORD count = 0;
  while (e.next < e.records.size() && count < wanted) {
    const DWORD size = recordSize(e.records[e.next]);
    if (used + size > *lpBufferSize) break;
    used += size;
    lpBuffer->push_back(e.records[e.next++]);
    ++count;
  }
  // Not even one record fit, so the caller learns the size of the next one and the cursor does not
  // move.
  if (count == 0) {
    *lpBufferSize = recordSize(e.records[e.next]);
    *lpcCount = 0;
    return ERROR_MORE_DATA;
  }
  *lpcCount = count;
  return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE hEnum) { return state().enums.erase(hEnum) ? NO_ERROR : ERROR_INVALID_HANDLE; }

DWORD WNetAddConnection3A(intptr_t hwndOwner, const NETRESOURCEA& netResource, const QString& password,
                          const QString& userName, DWORD dwFlags) {
  (void)hwndOwner;
  Network& net = Network::instance();
  if (net.providers().empty()) return ERROR_NO_NETWORK;
  // A remote name of this computer succeeds at once without marking it connected.
  Computer* c = net.computer(computerOfRemoteName(netResource.lpRemoteName));
  if (!c || !c->reachable) return ERROR_BAD_NETPATH;
  if (c->local) return NO_ERROR;
  switch (c->logon) {
    case Computer::Logon::Refuse:
      // A null password, the caller's current credentials, does not count towards failedLogons.
      if (!password.isNull()) ++c->failedLogons;
      return ERROR_LOGON_FAILURE;
    case Computer::Logon::Cancel:
      return (dwFlags & CONNECT_INTERACTIVE) ? ERROR_CANCELLED : ERROR_LOGON_FAILURE;
    case Computer::Logon::Credentials:
      // Current credentials are never accepted here; only a given password is checked against the
      // account.
      if (password.isNull()) return ERROR_LOGON_FAILURE;  // the current credentials are not known there
      if (!accountMatches(*c, userName, password)) {
        ++c->failedLogons;
        return ERROR_LOGON_FAILURE;
      }
      break;
    case Computer::Logon::Accept:
      break;
  }
  // Marks it for RESOURCE_CONNECTED enumerations and for Computer::accessible().
  c->connected = true;
  return NO_ERROR;
}

DWORD WNetGetLastErrorA(DWORD* lpError, QString* lpErrorBuf, DWORD nErrorBufSize, QString* lpNameBuf,
                        DWORD nNameBufSize) {
  if (!lpError || !lpErrorBuf || !lpNameBuf) return ERROR_INVALID_PARAMETER;
  *lpError = state().lastError;
  *lpErrorBuf = state().lastErrorText.left(nErrorBufSize > 0 ? nErrorBufSize - 1 : 0);
  *lpNameBuf = state().lastProvider.left(nNameBufSize > 0 ? nNameBufSize - 1 : 0);
  return NO_ERROR;
}

DWORD NetWkstaGetInfo(const QString& servername, DWORD level, WKSTA_INFO_102* info) {
  if (!Network::isLocalName(servername)) return ERROR_BAD_NETPATH;
  if (level != 102) return ERROR_INVALID_LEVEL;
  if (!info) return ERROR_INVALID_PARAMETER;
  info->wki102_platform_id = PLATFORM_ID_NT;
  info->wki102_computername = Network::localName();
  info->wki102_langroup = Network::instance().ownDomain();
  const QVersionNumber v = QVersionNumber::fromString(QSysInfo::kernelVersion());
  // Parts missing from the kernel version are clamped at zero.
  info->wki102_ver_major = static_cast<DWORD>(std::max(0, v.majorVersion()));
  info->wki102_ver_minor = static_cast<DWORD>(std::max(0, v.minorVersion()));
  info->wki102_lanroot = Network::instance().lanRoot();
  info->wki102_logged_on_users = 1;
  return NO_ERROR;
}

DWORD NetWkstaUserGetInfo(const QString& reserved, DWORD level, WKSTA_USER_INFO_1* info) {
  (void)reserved;
  if (level != 1) return ERROR_INVALID_LEVEL;
  if (!info) return ERROR_INVALID_PARAMETER;
  QString user;
  // The user name comes from the password entry of the effective user, else the USER environment
  // variable; the logon domain and server below are this computer's name.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) user = QString::fromLocal8Bit(pw->pw_name);
  if (user.isEmpty()) user = qEnvironmentVariable("USER");
  info->wkui1_username = user;
  info->wkui1_logon_domain = Network::localName();
  info->wkui1_oth_domains.clear();
  info->wkui1_logon_server = QStringLiteral("\\\\") + Network::localName();
  return NO_ERROR;
}

}  // namespace net
