/*
 * Builds file stamps from stat results and syncs a folder's entries. stampOfPath treats a missing
 * file as success with an empty stamp, and any other stat failure as an empty stamp and false.
 */
#include "platform/runtime/FileStamp.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  // Whole seconds times 10^9 plus the nanosecond part, so two saves within the same second still
  // give different stamps.
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool stampOfPath(const QString& path, FileStamp* stamp) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    *stamp = stampOf(st);
    return true;
  }
  *stamp = FileStamp{};
  return errno == ENOENT;
}

void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace rt
