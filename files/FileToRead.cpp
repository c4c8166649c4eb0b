/*
 * Opens a file for reading, turning the system's refusal into a run-time error, reads it whole
 * through that same open, and shows the message for such an error. readToEnd builds on openToRead,
 * and reportUnreadable is meant for the errors the two raise.
 */
#include "files/FileToRead.h"

#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace files {

namespace {

// The run-time error for a file that the open refused with the system's error `error`.
int32_t openFailure(int error, const QString& path) {
  switch (error) {
    case ENOENT:
      // A missing entry means a missing file only when its folder exists: for "/a/b.opi" with no
      // "/a" the error is PathNotFound instead.
      return QFileInfo(path).absoluteDir().exists() ? rt::err::FileNotFound : rt::err::PathNotFound;
    case ENOTDIR:  // a part of the folder's path is a file
      return rt::err::PathNotFound;
    case ELOOP:
      return rt::err::BadFileNameOrNumber;
    case ENAMETOOLONG:
      return rt::err::ERROR_FILENAME_EXCED_RANGE;
    default:
      return rt::err::PathFileAccessError;
  }
}

}  // namespace

void openToRead(QFile& file, const QString& path) {
  const int fd = rt::openRegular(path, O_RDONLY);
  if (fd < 0) rt::raise(openFailure(errno, path));
  // When QFile does not take the descriptor, it is closed here so that it does not stay open.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    rt::raise(rt::err::PathFileAccessError);
  }
}

ini::Snapshot readToEnd(const QString& path) {
  QFile file;
  openToRead(file, path);
  // The snapshot is read through the descriptor already opened, so it holds that file's contents.
  std::optional<ini::Snapshot> text = ini::Snapshot::ofOpenFile(file.handle());
  if (!text) rt::raise(rt::err::PathFileAccessError);
  return *text;
}

bool reportUnreadable(const rt::RuntimeError& error, const QString& path, int missingText) {
  int text = 0;
  switch (error.Number) {
    case rt::err::PathFileAccessError:
    case rt::err::PermissionDenied:
      text = lang::MessageNo(1815);
      break;
    case rt::err::BadFileNameOrNumber:
      text = lang::MessageNo(1999);
      break;
    case rt::err::ERROR_FILENAME_EXCED_RANGE:
      text = lang::MessageNo(1980);
      break;
    case rt::err::PathNotFound:
      text = lang::MessageNo(1819);
      break;
    case rt::err::FileNotFound:
      text = missingText;
      break;
    // Returning false shows nothing and lets the caller pass the error on.
    default:
      return false;
  }
  ui::MsgBox(lang::LanguageResources::MessageText(text) + QStringLiteral(" ") + path, ui::vbOKOnly | ui::vbExclamation,
             lang::LanguageResources::MessageText(1814));
  return true;
}

}  // namespace files
