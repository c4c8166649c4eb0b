// CNetWksta: the facts of this workstation (its name, domain, LAN root, version, number of
// logged-on users) and of the user logged on to it (name, logon domain and server, other
// domains), as the network functions report them. Reading is cheap (a few system calls); the
// facts are read when the object is made, on a system of the NT family, and again by Refresh.
#pragma once

#include <QString>

#include <cstdint>

class CNetWksta {
 public:
  // Class_Initialize: notes whether the system is of the NT family and then reads the facts.
  CNetWksta();

  QString ComputerName() const { return ComputerName_; }
  QString Domain() const { return Domain_; }
  QString LanRoot() const { return LanRoot_; }
  int32_t LoggedOnUsers() const { return LoggedOnUsers_; }
  int32_t PlatformId() const { return PlatformId_; }
  int32_t VerMajor() const { return VerMajor_; }
  int32_t VerMinor() const { return VerMinor_; }
  QString LogonDomain() const { return LogonDomain_; }
  QString LogonServer() const { return LogonServer_; }
  QString OtherDomains() const { return OtherDomains_; }
  QString UserName() const { return UserName_; }

  // Reads the facts again (nothing on other systems). A call that fails leaves the facts of its
  // record as they were.
  void Refresh();

 private:
  bool IsNT_ = false;
  QString ComputerName_;
  QString Domain_;
  QString LanRoot_;
  int32_t LoggedOnUsers_ = 0;
  int32_t PlatformId_ = 0;
  int32_t VerMajor_ = 0;
  int32_t VerMinor_ = 0;
  QString LogonDomain_;
  QString LogonServer_;
  QString OtherDomains_;
  QString UserName_;
};
