// The remote-server dialog: adds a server of another computer by its name. Adding remote servers
// is not offered in this version, so the dialog only says so.
#pragma once

#include "discovery/NotOfferedWindow.h"
#include "platform/ui/FormRef.h"

class AddRemoteServers : public NotOfferedWindow {
 public:
  AddRemoteServers();

 private:
  void cmdOK_Click();
};

namespace forms {
extern ui::FormRef<::AddRemoteServers> AddRemoteServers;
}
