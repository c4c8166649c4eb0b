// What the test process holds: its resident memory, the peak of it, and the files it has open.
// For the tests of readers that must take no more memory than a large file's size, and keep
// nothing of it once they are done.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_ADDRESSES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_ADDRESSES 1
#endif
#endif
#ifndef SANITIZED_ADDRESSES
#define SANITIZED_ADDRESSES 0
#endif
#if SANITIZED_ADDRESSES
extern "C" void __sanitizer_purge_allocator();
#endif

namespace testsupport {

// The process's resident memory, in bytes.
inline long long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The peak of the resident memory since the start, or since the last resetPeakResident().
inline long long peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

// Makes the peak the present resident memory. False when the system does not allow it.
inline bool resetPeakResident() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.close();
  return bool(clearRefs) && peakResidentBytes() <= residentBytes() + (1LL << 20);
}

// Gives the system the memory that the sanitizer's allocator keeps back after a free (so as to catch
// a late use of it), as the program's own allocator gives back large blocks at once: a test of what
// a reader gives back then sees what the program gives back.
inline void returnFreedMemory() {
#if SANITIZED_ADDRESSES
  __sanitizer_purge_allocator();
#endif
}

// How many of the process's file descriptors are open on the file at path.
inline int descriptorsOn(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  int n = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == target) ++n;
  }
  return n;
}

}  // namespace testsupport
