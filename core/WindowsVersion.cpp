#include "core/WindowsVersion.h"

#include "platform/system/SystemInfo.h"

namespace WindowsVersion {

QString GetWindowsVersion() {
  sys::OsVersionInfo info;
  if (!sys::GetVersionExA(info)) return {};
  // This system is not the one the version words of the other platform name, so it is named by
  // its own product name and kernel.
  return sys::systemVersionText();
}

}  // namespace WindowsVersion
