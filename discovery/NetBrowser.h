// The network browser: finds the OPC servers of the computers in the network. It is loaded,
// hidden, with the main window; browsing the network is not offered in this version, so the
// window only says so when it is shown.
#pragma once

#include "discovery/NotOfferedWindow.h"
#include "platform/ui/FormRef.h"

class NetBrowser : public NotOfferedWindow {
 public:
  NetBrowser();

 private:
  void cmdOK_Click();
};

namespace forms {
extern ui::FormRef<::NetBrowser> NetBrowser;
}
