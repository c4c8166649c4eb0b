/*
 * Reads facts about the running system from QSysInfo, the user database and the C library.
 * GetVersionExA fills the version record from the kernel's data. systemVersionText builds the text
 * a user reads from that record, joining the product name and the kernel name and version.
 */
#include "platform/system/SystemInfo.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <vector>

namespace sys {

namespace {

// "Linux" for "linux", "Darwin" for "darwin": the kernel's name as its makers write it.
QString kernelName(const QString& type) {
  if (type == QLatin1String("linux")) return QStringLiteral("Linux");
  if (type.isEmpty()) return type;
  // Only the first letter is raised: "darwin" becomes "Darwin".
  return type.left(1).toUpper() + type.mid(1);
}

}  // namespace

bool GetVersionExA(OsVersionInfo& info) {
  if (info.dwOSVersionInfoSize != 148) return false;
  info.kernelType = QSysInfo::kernelType();
  info.kernelVersion = QSysInfo::kernelVersion();
  info.productName = QSysInfo::prettyProductName();
  // Up to three leading dotted numbers: "6.1.0-18-amd64" gives 6, 1 and 0. A missing group is
  // captured as empty, and toUInt turns it into 0.
  static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
  const QRegularExpressionMatch m = numbers.match(info.kernelVersion);
  info.dwMajorVersion = m.captured(1).toUInt();
  info.dwMinorVersion = m.captured(2).toUInt();
  info.dwBuildNumber = m.captured(3).toUInt();
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  info.szCSDVersion.clear();
  return true;
}

QString systemVersionText() {
  OsVersionInfo info;
  GetVersionExA(info);
  // trimmed drops the stray blank when the kernel type or version is empty.
  const QString kernel = (kernelName(info.kernelType) + QLatin1Char(' ') + info.kernelVersion).trimmed();
  if (info.productName.isEmpty()) return kernel;
  if (kernel.isEmpty()) return info.productName;
  return info.productName + QStringLiteral(", ") + kernel;
}

QString computerName() { return QSysInfo::machineHostName(); }

QString userName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit; the buffer then gets 16384 bytes.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with found left null when the user has no entry; that case, and an empty
  // name, fall back to $USER.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return QString::fromLocal8Bit(found->pw_name);
  }
  return qEnvironmentVariable("USER");
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
  // An argument of 0 keeps no extra padding at the top of the heap.
  malloc_trim(0);
#endif
}

}  // namespace sys
