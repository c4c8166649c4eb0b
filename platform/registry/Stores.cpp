// The stores: the conveniences of Store, the memory store and the store kept in text files.
#include "platform/registry/KeyTree.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/FileStamp.h"
#include "platform/runtime/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

namespace reg {

using detail::KeyNode;

// ---- conveniences ---------------------------------------------------------------------------

bool Store::setString(HKEY hive, const QString& path, const QString& name, const QString& text) {
  Value v{name, REG_SZ, text.toUtf8()};
  v.data.append('\0');
  return setValue(hive, path, v);
}

bool Store::setDword(HKEY hive, const QString& path, const QString& name, uint32_t n) {
  Value v{name, REG_DWORD, QByteArray(4, '\0')};
  for (int i = 0; i < 4; ++i) v.data[i] = char((n >> (8 * i)) & 0xFF);
  return setValue(hive, path, v);
}

std::optional<QString> Store::string(HKEY hive, const QString& path, const QString& name) const {
  const std::optional<Value> v = value(hive, path, name);
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
  const qsizetype nul = v->data.indexOf('\0');
  return QString::fromUtf8(nul >= 0 ? v->data.first(nul) : v->data);
}

std::optional<uint32_t> Store::dword(HKEY hive, const QString& path, const QString& name) const {
  const std::optional<Value> v = value(hive, path, name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(v->data.constData());
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

namespace {

// A store over three key trees. Subclasses say how a tree is read and how a change is made.
class TreeStore : public Store {
 public:
  bool keyExists(HKEY hive, const QString& path) const override {
    bool found = false;
    read(hive, [&](const KeyNode& root) { found = detail::findKey(root, detail::splitPath(path)) != nullptr; });
    return found;
  }

  bool createKey(HKEY hive, const QString& path) override {
    const QStringList parts = detail::splitPath(path);
    if (!detail::isAllowedPath(parts)) return false;
    return change(hive, [&](KeyNode& root) {
      bool created = false;
      detail::createKey(root, parts, &created);
      return created ? Changed : Unchanged;
    });
  }

  bool deleteKey(HKEY hive, const QString& path) override {
    return change(hive,
                  [&](KeyNode& root) { return detail::eraseKey(root, detail::splitPath(path)) ? Changed : Refused; });
  }

  QStringList subKeys(HKEY hive, const QString& path) const override {
    QStringList names;
    read(hive, [&](const KeyNode& root) {
      if (const KeyNode* key = detail::findKey(root, detail::splitPath(path))) {
        for (const KeyNode& child : key->children) names.append(child.name);
      }
    });
    return names;
  }

  std::vector<Value> values(HKEY hive, const QString& path) const override {
    std::vector<Value> result;
    read(hive, [&](const KeyNode& root) {
      if (const KeyNode* key = detail::findKey(root, detail::splitPath(path))) result = key->values;
    });
    return result;
  }

  std::optional<Value> value(HKEY hive, const QString& path, const QString& name) const override {
    std::optional<Value> result;
    read(hive, [&](const KeyNode& root) {
      if (const KeyNode* key = detail::findKey(root, detail::splitPath(path))) {
        const int i = detail::valueIndex(*key, name);
        if (i >= 0) result = key->values[size_t(i)];
      }
    });
    return result;
  }

  bool setValue(HKEY hive, const QString& path, const Value& value) override {
    const QStringList parts = detail::splitPath(path);
    if (!detail::isAllowedPath(parts)) return false;
    return change(hive, [&](KeyNode& root) {
      KeyNode& key = detail::createKey(root, parts, nullptr);
      const int i = detail::valueIndex(key, value.name);
      if (i < 0) {
        key.values.push_back(value);
        return Changed;
      }
      Value& stored = key.values[size_t(i)];  // keeps the name as first written
      if (stored.type == value.type && stored.data == value.data) return Unchanged;
      stored.type = value.type;
      stored.data = value.data;
      return Changed;
    });
  }

  bool deleteValue(HKEY hive, const QString& path, const QString& name) override {
    return change(hive, [&](KeyNode& root) {
      KeyNode* key = detail::findKey(root, detail::splitPath(path));
      const int i = key ? detail::valueIndex(*key, name) : -1;
      if (i < 0) return Refused;
      key->values.erase(key->values.begin() + i);
      return Changed;
    });
  }

 protected:
  enum Outcome { Unchanged, Changed, Refused };
  using Reader = std::function<void(const KeyNode&)>;
  using Changer = std::function<Outcome(KeyNode&)>;
  // Calls fn with the hive's tree; does nothing for an unknown hive.
  virtual void read(HKEY hive, const Reader& fn) const = 0;
  // Applies fn to the hive's tree and keeps the result; false when refused, for an unknown hive,
  // or when the change cannot be stored (the tree then stays as it was).
  virtual bool change(HKEY hive, const Changer& fn) = 0;
};

class MemoryStore final : public TreeStore {
 protected:
  void read(HKEY hive, const Reader& fn) const override {
    const int h = detail::hiveIndex(hive);
    if (h < 0) return;
    std::lock_guard lock(mutex_);
    fn(roots_[size_t(h)]);
  }

  bool change(HKEY hive, const Changer& fn) override {
    const int h = detail::hiveIndex(hive);
    if (h < 0) return false;
    std::lock_guard lock(mutex_);
    return fn(roots_[size_t(h)]) != Refused;  // a change is refused before it alters anything
  }

 private:
  mutable std::mutex mutex_;
  std::array<KeyNode, 3> roots_;
};

using rt::FileStamp;
using rt::stampOf;
using rt::stampOfPath;

// Replaces the file at path by bytes: they are written to a new file next to it (path + "." and
// six letters or digits), synced, and the new file is renamed over the old one, so that the old
// file stays whole until the new one is complete on disk; the folder is synced too, so that the
// rename lasts. The new file is readable by its owner only, and locked while it is written.
bool replaceFile(const QString& folder, const QString& path, const QByteArray& bytes, QString* error) {
  QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  ::flock(fd, LOCK_EX);  // tells removeStaleFiles that its writer lives
  auto fail = [&](int err) {
    *error = QString::fromLocal8Bit(std::strerror(err));
    ::unlink(temp.constData());
    return false;
  };
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return fail(err);
    }
    p += n;
    left -= n;
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  if (::close(fd) != 0) return fail(errno);
  if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) return fail(errno);
  rt::syncFolder(folder);
  return true;
}

// Removes the new files that writers of path ended before renaming them (a program killed in the
// middle of a save). Called under the hive's lock, so no writer of this folder is saving; a file
// still locked by its writer is left alone all the same.
void removeStaleFiles(const QString& folder, const QString& path) {
  const QString prefix = QFileInfo(path).fileName() + QLatin1Char('.');
  const QStringList names = QDir(folder).entryList({prefix + QLatin1String("??????")}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    const QString suffix = name.mid(prefix.size());
    if (!std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
      continue;
    const QByteArray stale = QFile::encodeName(folder + QLatin1Char('/') + name);
    const int fd = ::open(stale.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(stale.constData());
    ::close(fd);
  }
}

// An exclusive lock on a lock file, held while the object lives. The system drops it when the
// holder ends, so a crashed program never leaves the registry locked. Waits up to waitMs for a
// holder to let go (0: tries once); *busy tells that another holder kept it. The lock file is
// readable by its owner only, and a symbolic link in its place is not followed (the change fails).
class HiveLock {
 public:
  HiveLock(const QString& path, int waitMs, bool* busy) {
    *busy = false;
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      qWarning("registry: cannot open the lock %s: %s", qPrintable(path), std::strerror(errno));
      return;
    }
    for (int waited = 0;; waited += 5) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      if (waited >= waitMs) {
        *busy = true;
        return;
      }
      ::usleep(5000);
    }
    qWarning("registry: cannot lock %s: %s", qPrintable(path), std::strerror(errno));
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// How long a change waits for another program's lock on its hive. A program that keeps the lock
// longer (stopped, or hanging) is reported once; until the lock is free again, changes of that
// hive fail at once instead of waiting each time, so that the program stays usable.
constexpr int LockWaitMs = 2000;

class FileStore final : public TreeStore {
 public:
  explicit FileStore(QString folder) : folder_(std::move(folder)) {}

  void setFolder(const QString& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
    for (Hive& h : hives_) h = Hive{};
    lockBusy_ = {};
  }

  QString folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
  }

 protected:
  void read(HKEY hive, const Reader& fn) const override {
    const int h = detail::hiveIndex(hive);
    if (h < 0) return;
    std::lock_guard lock(mutex_);
    refresh(h);
    fn(hives_[size_t(h)].root);
  }

  bool change(HKEY hive, const Changer& fn) override {
    const int h = detail::hiveIndex(hive);
    if (h < 0) return false;
    std::lock_guard lock(mutex_);
    if (!QDir().mkpath(folder_)) {
      qWarning("registry: cannot create the folder %s", qPrintable(folder_));
      return false;
    }
    // Another store, also in another process, may be changing the same hive: read, change and
    // write under its lock.
    const QString lockPath = folder_ + QLatin1Char('/') + detail::hiveName(h) + QLatin1String(".lock");
    bool busy = false;
    HiveLock fileLock(lockPath, lockBusy_[size_t(h)] ? 0 : LockWaitMs, &busy);
    if (busy && !lockBusy_[size_t(h)]) {
      qWarning("registry: %s is held by another program; changes of %s are not saved while it holds it",
               qPrintable(lockPath), qPrintable(detail::hiveName(h)));
    }
    lockBusy_[size_t(h)] = busy;
    if (!fileLock.locked()) return false;
    removeStaleFiles(folder_, pathOf(h));
    Hive& state = hives_[size_t(h)];
    refresh(h, true);
    if (state.unreadable) return false;  // never replace a file that could not be read
    if (state.inMemory) return fn(state.root) != Refused;
    KeyNode copy = state.root;
    const Outcome outcome = fn(copy);
    if (outcome == Refused) return false;
    if (outcome == Unchanged) return true;
    if (!save(h, copy)) return false;
    state.root = std::move(copy);
    return true;
  }

 private:
  struct Hive {
    KeyNode root;
    bool loaded = false;
    bool unreadable = false;  // the file exists but could not be read
    // What is there is no regular file (a FIFO, a socket, a device, a folder): the hive is kept in
    // memory only, from an empty one, and nothing there is read or replaced until the folder changes.
    bool inMemory = false;
    int badLines = 0;         // lines of the file that could not be understood
    bool damageKept = false;  // the file as read has been copied aside
    FileStamp stamp;          // of the file as last read or written
    QByteArray text;          // its bytes
    bool recent = false;      // changed so lately that another change may not show in the stamp
  };

  QString pathOf(int h) const { return folder_ + QLatin1Char('/') + detail::hiveName(h) + QLatin1String(".txt"); }

  // A file's times have the granularity of the system clock's tick and its identity can be
  // reused, so a change made within a tick of the last one may leave the stamp as it was: until
  // the stamp is a while old, the bytes are compared as well.
  static bool isRecent(const FileStamp& stamp) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nowNs - std::max(stamp.mtimeNs, stamp.ctimeNs) < 2000000000;
  }

  // Reads the hive's file again when it changed since it was last read or written; `always`
  // compares its bytes whatever the stamp says (before a change is written).
  void refresh(int h, bool always = false) const {
    Hive& state = hives_[size_t(h)];
    if (state.inMemory) return;
    const QString path = pathOf(h);
    FileStamp now;
    const bool statOk = stampOfPath(path, &now);
    if (state.loaded && statOk && now == state.stamp && !state.recent && !always) return;
    if (statOk && !now.exists) {
      if (!state.loaded || state.stamp.exists) state = Hive{};  // no file (any more): an empty hive
      state.loaded = true;
      return;
    }
    // Only a regular file is read: a FIFO would block the open, a device such as /dev/zero never end.
    const int fd = rt::openRegular(path, O_RDONLY);
    if (fd < 0) {
      const int err = errno;
      state = Hive{};
      if (err == ENOENT) {
        state.loaded = true;
      } else if (err == EINVAL) {
        qWarning("registry: %s is not a regular file: the settings of %s are kept in memory only, for this run",
                 qPrintable(path), qPrintable(detail::hiveName(h)));
        state.loaded = true;
        state.inMemory = true;
      } else {
        qWarning("registry: cannot read %s: %s", qPrintable(path), qPrintable(rt::openError(err)));
        state.unreadable = true;
      }
      return;
    }
    QFile file;
    struct stat st;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || ::fstat(fd, &st) != 0) {
      if (!file.isOpen()) ::close(fd);
      qWarning("registry: cannot read %s", qPrintable(path));
      state = Hive{};
      state.unreadable = true;
      return;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      qWarning("registry: cannot read %s", qPrintable(path));
      state = Hive{};
      state.unreadable = true;
      return;
    }
    const FileStamp stamp = stampOf(st);
    if (!(state.loaded && state.stamp.exists && text == state.text)) {
      state = Hive{};
      state.root = detail::parseHive(text, &state.badLines);
      state.text = text;
      state.loaded = true;
      if (state.badLines > 0) {
        qWarning("registry: %d unreadable lines in %s were skipped", state.badLines, qPrintable(path));
      }
    }
    state.stamp = stamp;
    state.recent = isRecent(stamp);
  }

  // Replaces the hive's file by the text of root: a new file is written and synced, then renamed
  // over the old one, so that the old file stays whole until the new one is complete.
  bool save(int h, const KeyNode& root) {
    Hive& state = hives_[size_t(h)];
    const QString path = pathOf(h);
    if (state.badLines > 0 && !state.damageKept) {
      // Keep the lines that could not be read, as the file held them: the new file will not
      // have them. Each damaged file gets a copy of its own (.bad, .bad.2, .bad.3, ...).
      for (int n = 1; n <= 1000 && !state.damageKept; ++n) {
        const QString keep = path + QLatin1String(".bad") + (n > 1 ? QLatin1Char('.') + QString::number(n) : QString());
        if (QFile::exists(keep)) continue;
        state.damageKept = QFile::copy(path, keep);
        if (state.damageKept) qWarning("registry: the damaged %s was kept as %s", qPrintable(path), qPrintable(keep));
        break;
      }
    }
    const QByteArray text = detail::serializeHive(h, root);
    QString error;
    if (!replaceFile(folder_, path, text, &error)) {
      qWarning("registry: cannot write %s: %s", qPrintable(path), qPrintable(error));
      return false;
    }
    state.badLines = 0;
    state.damageKept = false;
    state.text = text;
    state.recent = true;
    if (!stampOfPath(path, &state.stamp)) state.loaded = false;
    return true;
  }

  mutable std::mutex mutex_;
  QString folder_;
  mutable std::array<Hive, 3> hives_;
  std::array<bool, 3> lockBusy_{};  // the hive's lock was held by another program at the last try
};

QString defaultLocalFolder() {
  const QString fromEnv = qEnvironmentVariable("VINDLE_REGISTRY_DIR");
  if (!fromEnv.isEmpty()) return fromEnv;
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + QLatin1String("/.config");
  return base + QLatin1String("/opc-vindle/registry");
}

FileStore& localFileStore() {
  static FileStore store(defaultLocalFolder());
  return store;
}

}  // namespace

std::unique_ptr<Store> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

std::unique_ptr<Store> makeFileStore(const QString& folder) { return std::make_unique<FileStore>(folder); }

Store& localStore() { return localFileStore(); }

void setLocalFolder(const QString& folder) { localFileStore().setFolder(folder); }

QString localFolder() { return localFileStore().folder(); }

}  // namespace reg
