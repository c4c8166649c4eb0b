// The platform's registry functions over the stores: a table of open handles, each naming a key
// of one store's hive with the access it was opened for.
#include "platform/registry/KeyTree.h"
#include "platform/registry/Registry.h"

#include <QSysInfo>

#include <mutex>
#include <unordered_map>

namespace reg {

namespace {

// What a handle stands for: the store, the hive, the path below it, and the rights taken from
// samDesired when it was opened. lookup hands out copies, so callers work on them without holding
// the table's mutex.
struct OpenKey {
  Store* store = nullptr;
  HKEY hive = 0;
  QString path;  // below the hive; empty for the hive itself
  uint32_t access = 0;
};

// The one table of open handles for the process; mutex guards open, next and resolver alike.
struct Handles {
  std::mutex mutex;
  std::unordered_map<HKEY, OpenKey> open;
  // Where the search for a free id starts; ids step by 4, so the first handles are 0x100, 0x104,
  // 0x108 and so on.
  HKEY next = 0x100;
  RemoteResolver resolver;
};

Handles& handles() {
  static Handles h;
  return h;
}

// The key a handle names: the predefined hives of this computer, or an open handle.
bool lookup(HKEY hKey, OpenKey* key) {
  // The predefined hives are never put in the table: they always mean the local store with full
  // access, and closing them does nothing.
  if (detail::hiveIndex(hKey) >= 0) {
    *key = OpenKey{&localStore(), hKey, QString(), KEY_ALL_ACCESS};
    return true;
  }
  Handles& h = handles();
  std::lock_guard lock(h.mutex);
  // The entry is copied out, so a close on another thread after the lock is released cannot pull
  // it away from the caller.
  auto it = h.open.find(hKey);
  if (it == h.open.end()) return false;
  *key = it->second;
  return true;
}

HKEY addHandle(OpenKey key) {
  Handles& h = handles();
  std::lock_guard lock(h.mutex);
  HKEY id = h.next;
  // Skips 0, the hive constants, ids in use, and any id with the top bit set. For example,
  // 0x7FFFFFFC + 4 gives 0x80000000, which has that bit, so the search starts again at 0x100.
  while (id == 0 || detail::hiveIndex(id) >= 0 || (id & 0x80000000u) || h.open.count(id)) {
    id = (id & 0x80000000u) ? 0x100 : id + 4;
  }
  h.next = id + 4;
  h.open.emplace(id, std::move(key));
  return id;
}

// sub is split and joined again, which drops empty parts. For example, base "A" and sub
// "\\B\\\\C\\" give "A\\B\\C"; an empty sub gives base itself.
QString joinPath(const QString& base, const QString& sub) {
  const QString rest = detail::splitPath(sub).join(QLatin1Char('\\'));
  if (base.isEmpty()) return rest;
  if (rest.isEmpty()) return base;
  return base + QLatin1Char('\\') + rest;
}

// An open key whose key was deleted since it was opened.
bool isGone(const OpenKey& key) { return !key.path.isEmpty() && !key.store->keyExists(key.hive, key.path); }

// Buffer sizes count bytes of the UTF-8 form, so "é" counts 2.
uint32_t byteLength(const QString& text) { return uint32_t(text.toUtf8().size()); }

}  // namespace

void setRemoteResolver(RemoteResolver resolver) {
  Handles& h = handles();
  std::lock_guard lock(h.mutex);
  h.resolver = std::move(resolver);
}

// The new handle gets samDesired as its rights, whatever rights the base handle has. An empty
// subKey opens a second handle on the same key.
LONG RegOpenKeyExA(HKEY hKey, const QString& subKey, uint32_t /*options*/, uint32_t samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey base;
  if (!lookup(hKey, &base)) return ERROR_INVALID_HANDLE;
  if (isGone(base)) return ERROR_KEY_DELETED;
  OpenKey key{base.store, base.hive, joinPath(base.path, subKey), samDesired};
  if (!key.store->keyExists(key.hive, key.path)) return ERROR_FILE_NOT_FOUND;
  *result = addHandle(std::move(key));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, const QString& subKey, uint32_t /*options*/, uint32_t samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  // Refused here, although joinPath would simply skip the leading backslash; RegOpenKeyExA accepts
  // the same path.
  if (subKey.startsWith(QLatin1Char('\\'))) return ERROR_BAD_PATHNAME;
  OpenKey base;
  if (!lookup(hKey, &base)) return ERROR_INVALID_HANDLE;
  if (isGone(base)) return ERROR_KEY_DELETED;
  OpenKey key{base.store, base.hive, joinPath(base.path, subKey), samDesired};
  if (!key.store->keyExists(key.hive, key.path)) {
    // KEY_CREATE_SUB_KEY on the base is needed only when the key is missing; opening an existing
    // key this way needs no right on the base.
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    if (!key.store->createKey(key.hive, key.path)) return ERROR_WRITE_FAULT;
  }
  *result = addHandle(std::move(key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const QString& valueName, uint32_t* type, QByteArray* data, uint32_t* cbData) {
  OpenKey key;
  if (!lookup(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  // A call without data but with cbData only asks for the size.
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  if (isGone(key)) return ERROR_KEY_DELETED;
  const std::optional<Value> v = key.store->value(key.hive, key.path, valueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  const uint32_t size = uint32_t(v->data.size());
  // For example, a 10-byte value and *cbData of 8: *cbData becomes 10 and ERROR_MORE_DATA is
  // returned. *type is already set, and *data is left as it was.
  if (data && size > *cbData) {
    *cbData = size;
    return ERROR_MORE_DATA;
  }
  if (data) *data = v->data;
  if (cbData) *cbData = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const QString& valueName, uint32_t type, const QByteArray& data) {
  OpenKey key;
  if (!lookup(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (isGone(key)) return ERROR_KEY_DELETED;
  return key.store->setValue(key.hive, key.path, Value{valueName, type, data}) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegEnumValueA(HKEY hKey, uint32_t index, QString* name, uint32_t* cchName, uint32_t* type, QByteArray* data,
                   uint32_t* cbData) {
  OpenKey key;
  if (!lookup(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (!name || !cchName || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  if (isGone(key)) return ERROR_KEY_DELETED;
  // Values come in order of creation and are fetched again on each call, so a change between calls
  // shifts the indices.
  const std::vector<Value> values = key.store->values(key.hive, key.path);
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = values[index];
  const uint32_t nameLength = byteLength(v.name);
  // The name check comes before the data check: "Port" needs *cchName of at least 5, and on
  // success *cchName becomes 4. With ERROR_MORE_DATA from the data, name and cchName are already
  // written.
  if (nameLength + 1 > *cchName) return ERROR_MORE_DATA;
  *name = v.name;
  *cchName = nameLength;
  if (type) *type = v.type;
  const uint32_t size = uint32_t(v.data.size());
  if (data && size > *cbData) {
    *cbData = size;
    return ERROR_MORE_DATA;
  }
  if (data) *data = v.data;
  if (cbData) *cbData = size;
  return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY hKey, uint32_t index, QString* name, uint32_t cchName) {
  OpenKey key;
  if (!lookup(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (!name) return ERROR_INVALID_PARAMETER;
  if (isGone(key)) return ERROR_KEY_DELETED;
  // Subkeys come in order of their names without regard to case; cchName is passed by value and
  // never reports the length needed.
  const QStringList names = key.store->subKeys(key.hive, key.path);
  if (index >= uint32_t(names.size())) return ERROR_NO_MORE_ITEMS;
  const QString& n = names[qsizetype(index)];
  if (byteLength(n) + 1 > cchName) return ERROR_MORE_DATA;
  *name = n;
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, const QString& subKey) {
  OpenKey base;
  if (!lookup(hKey, &base)) return ERROR_INVALID_HANDLE;
  if (isGone(base)) return ERROR_KEY_DELETED;
  const QString path = joinPath(base.path, subKey);
  // The path is empty when the handle is a hive and subKey is empty or only backslashes.
  if (path.isEmpty()) return ERROR_ACCESS_DENIED;  // a hive cannot be deleted
  if (!base.store->keyExists(base.hive, path)) return ERROR_FILE_NOT_FOUND;
  // Once the key is deleted, other handles still open on it answer ERROR_KEY_DELETED through
  // isGone.
  if (!base.store->subKeys(base.hive, path).isEmpty()) return ERROR_ACCESS_DENIED;  // subkeys go first
  return base.store->deleteKey(base.hive, path) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValueA(HKEY hKey, const QString& valueName) {
  OpenKey key;
  if (!lookup(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (isGone(key)) return ERROR_KEY_DELETED;
  // Checked first, so a missing value gives ERROR_FILE_NOT_FOUND; deleteValue alone would return
  // false and give ERROR_WRITE_FAULT.
  if (!key.store->value(key.hive, key.path, valueName)) return ERROR_FILE_NOT_FOUND;
  return key.store->deleteValue(key.hive, key.path, valueName) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegCloseKey(HKEY hKey) {
  if (detail::hiveIndex(hKey) >= 0) return ERROR_SUCCESS;
  Handles& h = handles();
  std::lock_guard lock(h.mutex);
  return h.open.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegConnectRegistryA(const QString& machine, HKEY hKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  if (detail::hiveIndex(hKey) < 0) return ERROR_INVALID_HANDLE;
  QString name = machine;
  // One trailing NUL and then two leading backslashes are removed: "\\\\PLANT2" followed by a NUL
  // becomes "PLANT2".
  if (name.endsWith(QChar(u'\0'))) name.chop(1);
  if (name.startsWith(QLatin1String("\\\\"))) name.remove(0, 2);
  Store* store = nullptr;
  if (name.isEmpty() || name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0) {
    store = &localStore();
  } else {
    // The resolver is copied under the lock and called outside it, so a resolver that calls back
    // into these functions does not block on the mutex.
    RemoteResolver resolver;
    {
      Handles& h = handles();
      std::lock_guard lock(h.mutex);
      resolver = h.resolver;
    }
    if (resolver) store = resolver(name);
  }
  if (!store) return ERROR_BAD_NETPATH;
  *result = addHandle(OpenKey{store, hKey, QString(), KEY_ALL_ACCESS});
  return ERROR_SUCCESS;
}

}  // namespace reg
