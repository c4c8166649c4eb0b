// NetBrowserAbout: the facts of this workstation and of its logged-on user, with the system's
// version, one row each. Opened modally from the network browser's Help menu; every activation
// reads the facts again (a few system calls). A fact that is empty leaves its row as it was.
#pragma once

#include "discovery/CNetWksta.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <memory>

class NetBrowserAbout : public ui::Form {
 public:
  NetBrowserAbout();

  ui::Label UserName{this, QStringLiteral("UserName")};
  ui::Label ComputerName{this, QStringLiteral("ComputerName")};
  ui::Label Domain{this, QStringLiteral("Domain")};
  ui::Label LanRoot{this, QStringLiteral("LanRoot")};
  ui::Label LoggedOnUsers{this, QStringLiteral("LoggedOnUsers")};
  ui::Label LogonDomain{this, QStringLiteral("LogonDomain")};
  ui::Label LogonServer{this, QStringLiteral("LogonServer")};
  ui::Label OtherDomains{this, QStringLiteral("OtherDomains")};
  ui::Label WindowsVersion{this, QStringLiteral("WindowsVersion")};
  ui::Label UserName1{this, QStringLiteral("UserName1")};
  ui::Label ComputerName1{this, QStringLiteral("ComputerName1")};
  ui::Label Domain1{this, QStringLiteral("Domain1")};
  ui::Label LanRoot1{this, QStringLiteral("LanRoot1")};
  ui::Label LoggedOnUsers1{this, QStringLiteral("LoggedOnUsers1")};
  ui::Label LogonDomain1{this, QStringLiteral("LogonDomain1")};
  ui::Label LogonServer1{this, QStringLiteral("LogonServer1")};
  ui::Label OtherDomains1{this, QStringLiteral("OtherDomains1")};
  ui::Label WindowsVersion1{this, QStringLiteral("WindowsVersion1")};
  ui::CommandButton OK_Button{this, QStringLiteral("OK_Button")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void Form_Activate();
  void OK_Button_Click();

  lang::LanguageFormHandleRef languageHandle_;
  std::unique_ptr<CNetWksta> wksta_;
};

namespace forms {
extern ui::FormRef<::NetBrowserAbout> NetBrowserAbout;
}
