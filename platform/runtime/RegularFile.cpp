#include "platform/runtime/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

int openRegular(const QString& path, int flags) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A socket, or a device without its driver, cannot be opened at all: a file of another kind too.
    const int err = errno;
    struct stat st {};
    errno = err == ENXIO && ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) ? EINVAL : err;
    return -1;
  }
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

bool nameTooLong(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENAMETOOLONG;
}

QString openError(int err) {
  return err == EINVAL ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace rt
