// Reading back what the program saved: a key of an INI file as the profile functions read it, and
// a file's bytes.
#pragma once

#include "platform/ini/Ini.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace testsupport {

// The key's value, or "<none>" when the file has no such key.
inline QString value(const QString& file, const QString& section, const QString& key) {
  QString buffer;
  const int32_t n = ini::GetPrivateProfileStringA(section, key, QStringLiteral("<none>"), buffer, 65536, file);
  return buffer.left(n);
}

// The file's bytes, or none when it cannot be read.
inline QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
