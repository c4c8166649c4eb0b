#include "files/FileToRead.h"

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace files {

void openToRead(QFile& file, const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    if (!info.absoluteDir().exists()) rt::raise(rt::err::PathNotFound);
    rt::raise(rt::err::FileNotFound);
  }
  const int fd = rt::openRegular(path, O_RDONLY);
  if (fd < 0) rt::raise(rt::err::PathFileAccessError);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    rt::raise(rt::err::PathFileAccessError);
  }
}

bool reportUnreadable(const rt::RuntimeError& error, const QString& path, int missingText) {
  int text = 0;
  switch (error.Number) {
    case rt::err::PathFileAccessError:
    case rt::err::PermissionDenied:
      text = lang::MessageNo(1815);
      break;
    case rt::err::PathNotFound:
      text = lang::MessageNo(1819);
      break;
    case rt::err::FileNotFound:
      text = missingText;
      break;
    default:
      return false;
  }
  ui::MsgBox(lang::LanguageResources::MessageText(text) + QStringLiteral(" ") + path, ui::vbOKOnly | ui::vbExclamation,
             lang::LanguageResources::MessageText(1814));
  return true;
}

}  // namespace files
