// The network connection and the error texts of the system and of the network provider.
#pragma once

#include <QString>

#include <cstdint>

namespace API_Declarations {

// Logs on to a remote computer (RemoteName "\\COMPUTER") for the network browser. First with
// the current credentials (no password is sent); when the computer refuses them, the login
// window asks the user once for a user name (UserName offered) and password, which are tried
// once. Returns 0 on success. A cancelled login returns 1223 (ERROR_CANCELLED) after putting a
// new computer placeholder under the node selected in the network browser's tree and giving that
// node image 7, so that it can be opened again; any other failure shows the system's text for
// its code and returns the code.
int32_t AddNetConnection(const QString& UserName, const QString& RemoteName);

// The system's one-line text for an error code; empty when the system has none.
QString GetSystemErrorText(int32_t code);

// The network provider's last extended error as lines of text (language texts 1719 to 1722, each
// followed by two line ends), or language text 1723 when it cannot be read.
QString GetNetworkErrorText();

}  // namespace API_Declarations
