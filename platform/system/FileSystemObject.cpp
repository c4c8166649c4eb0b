/*
 * Implements FileSystemObject with Qt's file classes and POSIX calls, and raises every failure
 * through fail. fail builds the description from the run-time's text, adds ": " and the path, and
 * uses "FileSystemObject" as the source. CreateTempFile gets its folder from GetSpecialFolder.
 * CopyFile checks the source and the destination before it reads anything, and writes through
 * QSaveFile, so the destination changes only on commit.
 */
#include "platform/system/FileSystemObject.h"

#include "platform/runtime/SystemTextLanguage.h"

#include "platform/runtime/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace sys {

namespace {

constexpr int32_t FileAlreadyExists = 58;

// Error 58 takes a text in English or German from systemText; other numbers use the standard
// description. For example, 53 with "/x" gives the standard text followed by ": /x".
[[noreturn]] void fail(int32_t number, const QString& path) {
  const QString description = number == FileAlreadyExists
                                  ? rt::systemText("File already exists", "Datei existiert bereits")
                                  : rt::standardDescription(number);
  rt::raise(number, QStringLiteral("FileSystemObject"), description + QStringLiteral(": ") + path);
}

}  // namespace

QString FileSystemObject::GetSpecialFolder(int32_t folder) const {
  if (folder != TemporaryFolder) rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("FileSystemObject"));
  // Qt gives an empty path when $TMPDIR names no folder; then the system's own folder serves.
  const QString path = QDir::tempPath();
  return path.isEmpty() ? QStringLiteral("/tmp") : QDir::cleanPath(path);
}

QString FileSystemObject::CreateTempFile() const {
  QByteArray pattern = QFile::encodeName(GetSpecialFolder(TemporaryFolder) + QStringLiteral("/vindleXXXXXX.tmp"));
  // mkstemps creates the file with O_CREAT | O_EXCL and mode 0600, trying new names until one is free.
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) {
    // errno is saved at once, because fail's argument calls GetSpecialFolder again.
    const int error = errno;
    fail(error == EACCES                       ? rt::err::PermissionDenied
         : error == ENOENT || error == ENOTDIR ? rt::err::PathNotFound
                                               : rt::err::PathFileAccessError,
         GetSpecialFolder(TemporaryFolder));
  }
  // fchmod sets the mode to exactly owner read and write. If it fails, the new file is removed
  // before the error is raised, so no file is left behind.
  const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ::close(fd);
  const QString path = QFile::decodeName(pattern);
  if (!ok) {
    QFile::remove(path);
    fail(rt::err::PathFileAccessError, path);
  }
  return path;
}

void FileSystemObject::CopyFile(const QString& source, const QString& destination, bool overwrite) const {
  const QFileInfo from(source);
  if (!from.exists() || from.isDir()) fail(rt::err::FileNotFound, source);
  const QFileInfo to(destination);
  // A folder at the destination is refused even when overwrite is true.
  if (to.exists() && (to.isDir() || !overwrite)) fail(FileAlreadyExists, destination);
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly)) fail(rt::err::PermissionDenied, source);
  // The whole source is read into memory before the destination is opened.
  const QByteArray content = input.readAll();
  if (input.error() != QFileDevice::NoError) fail(rt::err::PathFileAccessError, source);
  QSaveFile output(destination);
  if (!output.open(QIODevice::WriteOnly)) {
    // If the destination's folder exists, a failed open counts as permission denied; otherwise it
    // counts as path not found.
    fail(QFileInfo(to.absolutePath()).isDir() ? rt::err::PermissionDenied : rt::err::PathNotFound, destination);
  }
  // A short write or a failed commit leaves any earlier destination file unchanged, because
  // QSaveFile discards uncommitted data.
  if (output.write(content) != content.size() || !output.commit()) fail(rt::err::PathFileAccessError, destination);
}

void FileSystemObject::DeleteFile(const QString& path) const {
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) fail(rt::err::FileNotFound, path);
  // The file is known to exist, so a failed remove is reported as permission denied.
  if (!QFile::remove(path)) fail(rt::err::PermissionDenied, path);
}

bool FileSystemObject::FileExists(const QString& path) const {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

}  // namespace sys
