// The text of the running system's version, for the About window and the server discovery windows.
#pragma once

#include <QString>

namespace WindowsVersion {

// Names the running system (its product name, kernel and kernel version); an empty text when
// the version cannot be read.
QString GetWindowsVersion();

}  // namespace WindowsVersion
