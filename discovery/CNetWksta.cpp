/*
 * Reads the workstation and user facts through NetWkstaGetInfo (level 102) and NetWkstaUserGetInfo
 * (level 1). This happens only when the version query reports the NT platform. Otherwise IsNT_
 * stays false, and Refresh returns without reading anything.
 */
#include "discovery/CNetWksta.h"

#include "platform/net/Network.h"
#include "platform/system/SystemInfo.h"

CNetWksta::CNetWksta() {
  sys::OsVersionInfo info;
  info.dwOSVersionInfoSize = 148;
  if (sys::GetVersionExA(info) && info.dwPlatformId == sys::VER_PLATFORM_WIN32_NT) {
    IsNT_ = true;
    Refresh();
  }
}

void CNetWksta::Refresh() {
  if (!IsNT_) return;
  net::WKSTA_INFO_102 wksta;
  // An empty server name asks about the local computer. Each record is read on its own, so one
  // failing call does not stop the other.
  if (net::NetWkstaGetInfo(QString(), 102, &wksta) == net::NO_ERROR) {
    PlatformId_ = static_cast<int32_t>(wksta.wki102_platform_id);
    ComputerName_ = wksta.wki102_computername;
    Domain_ = wksta.wki102_langroup;
    VerMajor_ = static_cast<int32_t>(wksta.wki102_ver_major);
    VerMinor_ = static_cast<int32_t>(wksta.wki102_ver_minor);
    LanRoot_ = wksta.wki102_lanroot;
    LoggedOnUsers_ = static_cast<int32_t>(wksta.wki102_logged_on_users);
  }
  net::WKSTA_USER_INFO_1 user;
  if (net::NetWkstaUserGetInfo(QString(), 1, &user) == net::NO_ERROR) {
    UserName_ = user.wkui1_username;
    LogonDomain_ = user.wkui1_logon_domain;
    OtherDomains_ = user.wkui1_oth_domains;
    LogonServer_ = user.wkui1_logon_server;
  }
}
