// The network browser: finds the OPC servers of the computers in the network. It is loaded,
// hidden, with the main window; browsing the network is not offered in this version, so the
// window only says so when it is shown.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class NetBrowser : public ui::Form {
 public:
  NetBrowser();

  ui::Label lblInfo{this, QStringLiteral("lblInfo")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::NetBrowser> NetBrowser;
}
