// The remote-server dialog: adds a server of another computer by its name. Adding remote servers
// is not offered in this version, so the dialog only says so.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class AddRemoteServers : public ui::Form {
 public:
  AddRemoteServers();

  ui::Label lblInfo{this, QStringLiteral("lblInfo")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::AddRemoteServers> AddRemoteServers;
}
