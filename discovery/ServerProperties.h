// The server status window `ServerProperties`: what the connected OPC server reports of itself
// (vendor text, version, start time, last update time, computer, locale, bandwidth, the names of
// its groups and of its public groups, and its current time). Shown modally by Server >
// Properties; every opening creates and fills a new window.
//
// Loading reads each fact from the server once, plus one call per group name; while the window is
// open, Timer1 reads the server's current time and last update time once a second (two calls) and
// nothing else. The window changes nothing on the server.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

#include <memory>

namespace opc {
class OPCServer;
}

class ServerProperties : public ui::Form {
 public:
  ServerProperties();
  ~ServerProperties() override;

  // The rows, top to bottom: a caption label and the value control.
  ui::Label Label1{this, QStringLiteral("Label1")};
  ui::TextBox VendorInfo{this, QStringLiteral("VendorInfo")};
  ui::Label Label2{this, QStringLiteral("Label2")};
  ui::Label Version{this, QStringLiteral("Version")};
  ui::Label Label4{this, QStringLiteral("Label4")};
  ui::Label StartTime{this, QStringLiteral("StartTime")};
  ui::Label Label3{this, QStringLiteral("Label3")};
  ui::Label LastUpdateTime{this, QStringLiteral("LastUpdateTime")};
  ui::Label Label6{this, QStringLiteral("Label6")};
  ui::Label ConnectedNode{this, QStringLiteral("ConnectedNode")};
  ui::Label Label8{this, QStringLiteral("Label8")};
  ui::Label LocaleID{this, QStringLiteral("LocaleID")};
  ui::Label Label7{this, QStringLiteral("Label7")};
  ui::Label Bandwidth{this, QStringLiteral("Bandwidth")};
  ui::Label Label9{this, QStringLiteral("Label9")};
  ui::TextBox OPCGroups{this, QStringLiteral("OPCGroups")};
  ui::Label Label10{this, QStringLiteral("Label10")};
  ui::TextBox PublicGroups{this, QStringLiteral("PublicGroups")};
  ui::Label Label5{this, QStringLiteral("Label5")};
  ui::Label CurrentTime{this, QStringLiteral("CurrentTime")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
  // Refreshes the current time and the last update time every 1000 ms while the window is loaded.
  ui::Timer Timer1{this, QStringLiteral("Timer1")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void Timer1_Timer();
  void cmdOK_Click();

  // The connected server, taken when the window loads and kept while it is loaded.
  std::shared_ptr<opc::OPCServer> MyOpcServer;
  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::ServerProperties> ServerProperties;
}
