#include "core/RegistryHandler.h"

namespace RegistryHandler {

using namespace reg;

namespace {

constexpr uint32_t TextBufferBytes = 255;  // a text value is read into 255 bytes
constexpr uint32_t NameBufferChars = 255;  // value and subkey names are enumerated into 255 characters
constexpr uint32_t DataBufferBytes = 255;  // value data while enumerating

thread_local std::optional<rt::RuntimeError> lastError;

void note(int32_t number, const char* description, const char* source) {
  lastError.emplace(number, QString::fromLatin1(source), QString::fromLatin1(description));
}

// Blanks are spaces here, as the run-time's Trim and LTrim see them.
QString trimLeft(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && s[b] == QLatin1Char(' ')) ++b;
  return s.mid(b);
}

QString trimBoth(const QString& s) {
  qsizetype e = s.size();
  while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
  return trimLeft(s.left(e));
}

// The text of the first n bytes of data (the system code page is UTF-8).
QString textOf(const QByteArray& data, uint32_t n) {
  return QString::fromUtf8(data.first(qMin<qsizetype>(n, data.size())));
}

int32_t dwordOf(const QByteArray& data, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < 4 && i < n && i < uint32_t(data.size()); ++i)
    v |= uint32_t(uint8_t(data[qsizetype(i)])) << (8 * i);
  return int32_t(v);
}

}  // namespace

std::optional<rt::RuntimeError> LastError() { return lastError; }

void ClearLastError() { lastError.reset(); }

namespace {

// Reads a text value whole into *text (a buffer of 255 bytes first, grown when the registry
// answers that the value needs more) and notes a failure as GetRegString does. The result is
// the registry's answer: ERROR_FILE_NOT_FOUND when the key or the value does not exist.
LONG readText(HKEY hKey, const QString& strPath, const QString& strValue, QString* text) {
  text->clear();
  HKEY key = 0;
  LONG result = RegOpenKeyExA(hKey, strPath, 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) {
    note(1002, "RegOpenKeyEx failed!", "GetRegString");
    return result;
  }
  uint32_t type = 0;
  QByteArray data;
  uint32_t size = TextBufferBytes;
  // The value may grow between two queries (another program): ask again with its new size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    result = RegQueryValueExA(key, strValue, &type, &data, &size);
    if (result != ERROR_MORE_DATA) break;
  }
  if (result == ERROR_SUCCESS) {
    if (size > 1) *text = textOf(data, size - 1);  // without the terminating NUL
  } else {
    note(1001, "RegQueryValueEx failed!", "GetRegString");
  }
  RegCloseKey(key);
  return result;
}

}  // namespace

QString GetRegString(HKEY hKey, const QString& strPath, const QString& strValue) {
  QString text;
  readText(hKey, strPath, strValue, &text);
  return text;
}

QString GetRegStringDefault(HKEY hKey, const QString& strPath, const QString& strValue, const QString& sDefault) {
  QString text;
  const LONG result = readText(hKey, strPath, strValue, &text);
  if (!text.isEmpty()) return text;
  // Only a value that is missing or empty takes the default: a value that exists but could not
  // be read keeps what it holds.
  if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) SetRegString(hKey, strPath, strValue, sDefault);
  return sDefault;
}

void SetRegString(HKEY hKey, const QString& strPath, const QString& strValue, const QString& strData) {
  HKEY key = 0;
  if (RegCreateKeyExA(hKey, strPath, REG_OPTION_NON_VOLATILE, KEY_WRITE, &key) != ERROR_SUCCESS) {
    note(1003, "RegCreateKeyEx failed!", "SetRegString");
    return;
  }
  QByteArray data = strData.toUtf8();
  data.append('\0');
  if (RegSetValueExA(key, strValue, REG_SZ, data) != ERROR_SUCCESS) note(1002, "RegSetValueEx failed!", "SetRegString");
  RegCloseKey(key);
}

int32_t GetRegDWord(HKEY hKey, const QString& strPath, const QString& strValue) {
  HKEY key = 0;
  if (RegOpenKeyExA(hKey, strPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    note(1002, "RegOpenKeyEx failed!", "GetRegDWord");
    return 0;
  }
  int32_t result = 0;
  uint32_t type = REG_DWORD;
  QByteArray data;
  uint32_t size = 4;
  if (RegQueryValueExA(key, strValue, &type, &data, &size) == ERROR_SUCCESS) {
    result = dwordOf(data, size);
  } else {
    note(1001, "RegQueryValueEx failed!", "GetRegDWord");
  }
  RegCloseKey(key);
  return result;
}

void SetRegDWord(HKEY hKey, const QString& strPath, const QString& strValue, int32_t lValue) {
  HKEY key = 0;
  if (RegCreateKeyExA(hKey, strPath, REG_OPTION_NON_VOLATILE, KEY_WRITE, &key) != ERROR_SUCCESS) {
    note(1003, "RegCreateKeyEx failed!", "SetRegDWord");
    return;
  }
  QByteArray data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = char((uint32_t(lValue) >> (8 * i)) & 0xFF);
  if (RegSetValueExA(key, strValue, REG_DWORD, data) != ERROR_SUCCESS)
    note(1002, "RegSetValueEx failed!", "SetRegDWord");
  RegCloseKey(key);
}

std::optional<QStringList> GetRegValues(HKEY hKey, const QString& strPath, std::optional<QStringList>& vValues,
                                        const QString& strComputer) {
  vValues.reset();
  HKEY hive = 0;
  if (RegConnectRegistryA(strComputer + QChar(u'\0'), hKey, &hive) != ERROR_SUCCESS) {
    note(1002, "RegConnectRegistry failed!", "GetRegValues");
    return std::nullopt;
  }
  HKEY key = 0;
  if (RegOpenKeyExA(hive, strPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    note(1001, "RegOpenKeyEx failed!", "GetRegValues");
    RegCloseKey(hive);
    return std::nullopt;
  }
  QStringList names, data;
  // The default value takes position 1: its data in the names, DefaultValueMark in the data.
  {
    uint32_t type = 0;
    QByteArray bytes;
    uint32_t size = DataBufferBytes;
    if (RegQueryValueExA(key, QString(), &type, &bytes, &size) == ERROR_SUCCESS) {
      names.append(size > 0 ? textOf(bytes, size - 1) : QString());
      data.append(DefaultValueMark);
    }
  }
  // Position p holds the value at enumeration index p - 1.
  for (uint32_t p = uint32_t(names.size()) + 1;; ++p) {
    QString name;
    uint32_t nameSize = NameBufferChars;
    uint32_t type = 0;
    QByteArray bytes;
    uint32_t size = DataBufferBytes;
    if (RegEnumValueA(key, p - 1, &name, &nameSize, &type, &bytes, &size) != ERROR_SUCCESS) break;
    QString text;
    if (type == REG_SZ) {
      uint32_t length = size;
      if (length > 0 && length <= uint32_t(bytes.size()) && bytes[qsizetype(length) - 1] == '\0') --length;
      text = trimLeft(textOf(bytes, length));
    } else if (type == REG_DWORD) {
      QString again;
      uint32_t againSize = NameBufferChars;
      QByteArray number;
      uint32_t numberSize = 4;
      if (RegEnumValueA(key, p - 1, &again, &againSize, &type, &number, &numberSize) != ERROR_SUCCESS) break;
      text = QString::number(dwordOf(number, numberSize));
    } else {
      text = QStringLiteral("0");
    }
    names.append(trimBoth(name));
    data.append(text);
  }
  RegCloseKey(key);
  RegCloseKey(hive);
  if (names.isEmpty()) return std::nullopt;
  vValues = data;
  return names;
}

std::optional<QStringList> GetRegKeys(HKEY hKey, const QString& strPath, const QString& strComputer) {
  HKEY hive = 0;
  if (RegConnectRegistryA(strComputer + QChar(u'\0'), hKey, &hive) != ERROR_SUCCESS) {
    note(1002, "RegConnectRegistry failed!", "GetRegKeys");
    return std::nullopt;
  }
  HKEY key = 0;
  if (RegOpenKeyExA(hive, strPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    note(1001, "RegOpenKeyEx failed!", "GetRegKeys");
    RegCloseKey(hive);
    return std::nullopt;
  }
  QStringList names;
  for (uint32_t p = 1;; ++p) {
    QString name;
    if (RegEnumKeyA(key, p - 1, &name, NameBufferChars) != ERROR_SUCCESS) break;
    names.append(name);
  }
  RegCloseKey(key);
  RegCloseKey(hive);
  if (names.isEmpty()) return std::nullopt;
  return names;
}

}  // namespace RegistryHandler
