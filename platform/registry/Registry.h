// The registry: hives of keys and values in place of the system registry, with the
// registry functions of the platform on top.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace reg {

using HKEY = uint32_t;
using LONG = int32_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;
constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;

constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_BAD_NETPATH = 53;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_KEY_DELETED = 1018;

// One stored value.
struct Value {
  QString name;
  uint32_t type = REG_SZ;
  QByteArray data;  // REG_SZ: the text's bytes in the system code page (UTF-8) and a NUL; REG_DWORD: 4 bytes
};

// The three hives of one computer. Keys are case-insensitive and keep the case they were
// created with; subkeys are listed in the order of their names without regard to case; value
// names are case-insensitive too and values keep their order of creation.
class Store {
 public:
  virtual ~Store() = default;

  // Key paths are separated by backslashes; an empty path is the hive itself.
  virtual bool keyExists(HKEY hive, const QString& path) const = 0;
  virtual bool createKey(HKEY hive, const QString& path) = 0;  // with every missing parent
  virtual bool deleteKey(HKEY hive, const QString& path) = 0;  // with its subkeys
  virtual QStringList subKeys(HKEY hive, const QString& path) const = 0;
  virtual std::vector<Value> values(HKEY hive, const QString& path) const = 0;
  virtual std::optional<Value> value(HKEY hive, const QString& path, const QString& name) const = 0;
  // Creates the key as needed. False when the store cannot be written.
  virtual bool setValue(HKEY hive, const QString& path, const Value& value) = 0;
  virtual bool deleteValue(HKEY hive, const QString& path, const QString& name) = 0;

  // Conveniences over setValue/value.
  bool setString(HKEY hive, const QString& path, const QString& name, const QString& text);
  bool setDword(HKEY hive, const QString& path, const QString& name, uint32_t v);
  std::optional<QString> string(HKEY hive, const QString& path, const QString& name) const;
  std::optional<uint32_t> dword(HKEY hive, const QString& path, const QString& name) const;
};

// A store held in memory only (other computers of the simulated network, tests).
std::unique_ptr<Store> makeMemoryStore();

// The registry of this computer: kept in text files, one per hive, in the folder named by the
// environment variable VINDLE_REGISTRY_DIR or else in the user's configuration folder.
Store& localStore();
// Points the local registry at another folder (tests, scenario runs); reloads from there.
void setLocalFolder(const QString& folder);
// The folder the local registry is kept in.
QString localFolder();
// A registry kept in text files in `folder`, like the local one. Several stores (also in other
// processes) may share a folder: every change is made under a lock file and on the latest state
// of the files, and a file changed by another writer is read again. A lock that another program
// keeps longer than two seconds is reported once (standard error), and changes of that hive fail
// at once until it is free. A hive file with lines that cannot be read is copied aside (".bad",
// then ".bad.2", ...) before the first change drops them; new files left by a writer that ended
// in the middle of a change are removed.
std::unique_ptr<Store> makeFileStore(const QString& folder);

// The hook through which RegConnectRegistryA reaches another computer: returns that computer's
// store, or nullptr when it cannot be reached. Set by the simulated network.
using RemoteResolver = std::function<Store*(const QString& computer)>;
void setRemoteResolver(RemoteResolver resolver);

// The platform's registry functions. Texts are exchanged in the system code page (UTF-8); a
// buffer's size is in bytes (data) or characters of that code page (names) and counts the
// terminating NUL. The three hive constants are predefined handles of this computer's registry;
// every other handle comes from RegOpenKeyExA, RegCreateKeyExA or RegConnectRegistryA and stays
// valid until RegCloseKey. A handle opened without KEY_QUERY_VALUE, KEY_SET_VALUE,
// KEY_CREATE_SUB_KEY or KEY_ENUMERATE_SUB_KEYS is refused (ERROR_ACCESS_DENIED) by the functions
// that need that right; a handle whose key was deleted answers ERROR_KEY_DELETED.
LONG RegOpenKeyExA(HKEY hKey, const QString& subKey, uint32_t options, uint32_t samDesired, HKEY* result);
LONG RegCreateKeyExA(HKEY hKey, const QString& subKey, uint32_t options, uint32_t samDesired, HKEY* result);
// cbData: in, the buffer's size; out, the bytes stored (or needed, with ERROR_MORE_DATA).
LONG RegQueryValueExA(HKEY hKey, const QString& valueName, uint32_t* type, QByteArray* data, uint32_t* cbData);
LONG RegSetValueExA(HKEY hKey, const QString& valueName, uint32_t type, const QByteArray& data);
// cchName: in, the name buffer's size in characters with the NUL; out, the name's length.
LONG RegEnumValueA(HKEY hKey, uint32_t index, QString* name, uint32_t* cchName, uint32_t* type, QByteArray* data,
                   uint32_t* cbData);
LONG RegEnumKeyA(HKEY hKey, uint32_t index, QString* name, uint32_t cchName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED while it has some).
LONG RegDeleteKeyA(HKEY hKey, const QString& subKey);
LONG RegDeleteValueA(HKEY hKey, const QString& valueName);
LONG RegCloseKey(HKEY hKey);
// machine: a computer name (leading backslashes and one trailing NUL allowed); empty or this
// computer's host name (any case) for this computer, any other name through the remote resolver
// (ERROR_BAD_NETPATH when it cannot be reached). hKey is one of the three hives.
LONG RegConnectRegistryA(const QString& machine, HKEY hKey, HKEY* result);

}  // namespace reg
