// Facts of the running system: its version in place of GetVersionExA, a text that names it,
// and the computer's and the logged-on user's names; and the return of freed memory to it.
#pragma once

#include <QString>

#include <cstdint>

namespace sys {

constexpr uint32_t VER_PLATFORM_WIN32s = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// The version record (OSVERSIONINFOA) of the running system, with the real system's own names.
struct OsVersionInfo {
  uint32_t dwOSVersionInfoSize = 148;
  uint32_t dwMajorVersion = 0;  // of the kernel: 6 for Linux 6.1.0
  uint32_t dwMinorVersion = 0;  // 1
  uint32_t dwBuildNumber = 0;   // 0
  // VER_PLATFORM_WIN32_NT: this system offers what the program expects of that family, the
  // workstation and network functions and a multi-user logon.
  uint32_t dwPlatformId = VER_PLATFORM_WIN32_NT;
  QString szCSDVersion;  // service-pack text: none here

  QString kernelType;     // "linux"
  QString kernelVersion;  // "6.1.0-18-amd64"
  QString productName;    // "Debian GNU/Linux 12 (bookworm)"
};

// Fills the record; false (and the record untouched) when its size field is not 148, as the
// platform's function refuses a record of another size.
bool GetVersionExA(OsVersionInfo& info);

// The running system named as a user reads it: the product name, ", ", the kernel's name and
// version, for example "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64". This takes the
// place of every text that would name a Windows version.
QString systemVersionText();

// The computer's name on the network.
QString computerName();
// The name of the user running the program (from the user database; $USER when it has none).
QString userName();

// Gives the memory the program has freed back to the system. The C library keeps freed heap
// memory for reuse, also whole pages of it lying between blocks still in use, so freeing a large
// structure alone does not lower the program's resident memory. For after such a structure was
// freed: the cost is one walk of the heap's free blocks. Does nothing where the C library has no
// such call.
void releaseFreedMemory();

}  // namespace sys
