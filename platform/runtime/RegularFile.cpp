#include "platform/runtime/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

int openRegular(const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = st.st_mode != 0 ? EINVAL : errno;  // a status read, of another kind
    ::close(fd);
    errno = err;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

QString openError(int err) {
  return err == EINVAL ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace rt
