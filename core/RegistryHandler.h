// RegistryHandler: the program's only access to the registry. Reads and writes text and 32-bit
// values, reads a text with a default that is written back when the value is missing or empty,
// and lists the values or subkeys of a key, also in the registry of another computer.
//
// No procedure passes a failure to its caller: a failing registry call is noted as an error
// (number, description, the procedure's name as source) and the procedure returns an empty
// text, 0 or no list. The last note can be read with LastError().
//
// Lists run from position 1 to the number of entries; they are returned as a QStringList whose
// element 0 is position 1, and "no list" (or "the number 0" for GetRegKeys) is std::nullopt.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/runtime/RuntimeError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace RegistryHandler {

// hKey is a 32-bit hive: HKEY_CLASSES_ROOT (&H80000000), HKEY_CURRENT_USER (&H80000001) or
// HKEY_LOCAL_MACHINE (&H80000002); a signed 32-bit value converts as it is.

// The value's text, read whole whatever its length, or an empty text.
QString GetRegString(reg::HKEY hKey, const QString& strPath, const QString& strValue);
// The value's text; when that is empty, sDefault, after writing it to the value when the value
// is missing or holds an empty text (never over a value that exists but could not be read).
QString GetRegStringDefault(reg::HKEY hKey, const QString& strPath, const QString& strValue,
                            const QString& sDefault = QString());
// Writes a text value, creating the keys of the path as needed.
void SetRegString(reg::HKEY hKey, const QString& strPath, const QString& strValue, const QString& strData);
// The 32-bit value, or 0.
int32_t GetRegDWord(reg::HKEY hKey, const QString& strPath, const QString& strValue);
// Writes a 32-bit value, creating the keys of the path as needed.
void SetRegDWord(reg::HKEY hKey, const QString& strPath, const QString& strValue, int32_t lValue);
// The mark that GetRegValues gives the key's default value in place of its data.
inline const QString DefaultValueMark = QStringLiteral("(Standard)");
// The names of the key's values, and in vValues their data, position for position; the key's
// default value, when it can be read, comes first with its data as the name and DefaultValueMark as
// the data. strComputer: a computer's name, empty for this computer.
std::optional<QStringList> GetRegValues(reg::HKEY hKey, const QString& strPath, std::optional<QStringList>& vValues,
                                        const QString& strComputer);
// The names of the key's subkeys; no list (the number 0) when the key has none or cannot be read.
std::optional<QStringList> GetRegKeys(reg::HKEY hKey, const QString& strPath, const QString& strComputer);

// The error last noted by one of the procedures above (in this thread), if any.
std::optional<rt::RuntimeError> LastError();
void ClearLastError();

}  // namespace RegistryHandler
