#include "discovery/AddRemoteServers.h"

ui::FormRef<::AddRemoteServers> forms::AddRemoteServers{"AddRemoteServers"};

AddRemoteServers::AddRemoteServers() : NotOfferedWindow(QStringLiteral("AddRemoteServers")) {
  cmdOK.Click = [this] { cmdOK_Click(); };
}

void AddRemoteServers::cmdOK_Click() { unload(); }
