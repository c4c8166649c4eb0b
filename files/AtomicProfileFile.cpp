#include "files/AtomicProfileFile.h"

#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/FileStamp.h"
#include "platform/runtime/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The file that a save to path replaces: the file a link at path leads to (links followed as far
// as they go), else path itself.
QString replacedFile(const QString& path) {
  QString file = path;
  for (int depth = 0; depth < 40 && QFileInfo(file).isSymLink(); ++depth) file = QFileInfo(file).symLinkTarget();
  return file;
}

// The first part of the name of a new file beside `file`: the file's name and a dot, cut (at a
// character) so that six more characters still fit in a name of the folder's file system.
QString temporaryStem(const QFileInfo& file) {
  long longest = ::pathconf(QFile::encodeName(file.absolutePath()).constData(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  constexpr qsizetype Unique = 6;
  QString name = file.fileName() + QLatin1Char('.');
  while (name.size() > 1 && QFile::encodeName(name).size() + Unique > longest) {
    name.chop(2);  // the dot and the name's last character
    if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    name += QLatin1Char('.');
  }
  return QDir(file.absolutePath()).filePath(name);
}

// Creates a new file of a name of its own that starts with `stem`, with the permissions `mode`
// (the process's mask applied). Returns the descriptor, or -1 with errno set, and the file's name.
int createUnique(const QString& stem, mode_t mode, QByteArray* created) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const QByteArray base = QFile::encodeName(stem);
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = base;
    for (int k = 0; k < 6; ++k) name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      *created = name;
      return fd;
    }
  }
  return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

WriteFailure writeWhole(const QString& target, const QByteArray& bytes) {
  if (rt::nameTooLong(target)) return WriteFailure::NameTooLong;
  const QFileInfo info(replacedFile(target));
  if (!info.absoluteDir().exists()) return WriteFailure::FolderMissing;
  // A read-only file is the user's word that it must not change.
  const bool replacing = info.exists();
  if (replacing && (info.isDir() || !(QFile::permissions(info.filePath()) & QFileDevice::WriteOwner)))
    return WriteFailure::Refused;
  struct stat old {};
  if (replacing && ::stat(QFile::encodeName(info.filePath()).constData(), &old) != 0) return WriteFailure::Refused;

  // The new file: readable by no one else until it has the old file's permissions.
  QByteArray temporary;
  const int fd = createUnique(temporaryStem(info), replacing ? 0600 : 0666, &temporary);
  if (fd < 0) return WriteFailure::Refused;
  bool renamed = false;
  const auto cleanup = qScopeGuard([&] {
    ::close(fd);
    if (!renamed) ::unlink(temporary.constData());
  });
  if ((replacing && ::fchmod(fd, old.st_mode & 07777) != 0) || !writeAll(fd, bytes) || ::fsync(fd) != 0)
    return WriteFailure::WriteError;
  if (::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
    return WriteFailure::WriteError;
  renamed = true;
  rt::syncFolder(info.absolutePath());
  return WriteFailure::None;
}

AtomicProfileFile::AtomicProfileFile(QString target) : target_(std::move(target)) {}

void AtomicProfileFile::write(const QString& section, const QString& key, const QString& value) {
  const QString name = ini::profileName(section);
  const QString folded = name.toUpper();
  Section* s = nullptr;
  for (Section& each : sections_)
    if (each.folded == folded) s = &each;
  if (!s) s = &sections_.emplace_back(Section{name, folded, {}});
  s->lines +=
      ini::profileName(key) + QLatin1Char('=') + ini::readableValue(ini::profileValue(value)) + QStringLiteral("\r\n");
}

QString unwritableMessage(const QString& path, WriteFailure failure) {
  using lang::LanguageResources;
  if (failure == WriteFailure::NameTooLong) return LanguageResources::MessageText(1981) + QLatin1Char(' ') + path;
  return LanguageResources::MessageText(1125) + QLatin1Char(' ') + path + QLatin1Char(' ') +
         LanguageResources::MessageText(1126) + QStringLiteral("\r\n") + LanguageResources::MessageText(1127);
}

WriteFailure AtomicProfileFile::commit() {
  QString text;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) text += QStringLiteral("\r\n");
    text += QLatin1Char('[') + sections_[i].name + QStringLiteral("]\r\n") + sections_[i].lines;
  }
  return writeWhole(target_, text.toUtf8());
}

}  // namespace files
