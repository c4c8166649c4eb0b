#include "discovery/NetBrowser.h"

ui::FormRef<::NetBrowser> forms::NetBrowser{"NetBrowser"};

NetBrowser::NetBrowser() : NotOfferedWindow(QStringLiteral("NetBrowser")) {
  cmdOK.Click = [this] { cmdOK_Click(); };
}

// The window stays loaded, hidden, for the next time.
void NetBrowser::cmdOK_Click() { Hide(); }
