#include "files/AtomicProfileFile.h"

#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/FileStamp.h"
#include "platform/runtime/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace files {

WriteFailure writeWhole(const QString& target, const QByteArray& bytes) {
  const QFileInfo info(target);
  if (rt::nameTooLong(target)) return WriteFailure::NameTooLong;
  if (!info.absoluteDir().exists()) return WriteFailure::FolderMissing;
  // A read-only file is the user's word that it must not change.
  if (info.exists() && (info.isDir() || !(QFile::permissions(target) & QFileDevice::WriteOwner)))
    return WriteFailure::Refused;
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return WriteFailure::Refused;
  if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0 || !file.commit())
    return WriteFailure::WriteError;  // QSaveFile removes its new file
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
