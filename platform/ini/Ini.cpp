#include "platform/ini/Ini.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtDebug>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace ini {

namespace {

// ---- lines ----------------------------------------------------------------------------------

bool isBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QString trimmed(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b);
}

QString fold(const QString& name) { return trimmed(name).toUpper(); }

enum class Kind { Blank, Comment, Header, Key };

struct Line {
  Kind kind = Kind::Blank;
  QString name;   // section or key name, trimmed
  QString value;  // key value, trimmed, quotes kept
};

Line classify(const QString& text) {
  Line line;
  const QString t = trimmed(text);
  if (t.isEmpty()) return line;
  if (t.startsWith(QLatin1Char(';'))) {
    line.kind = Kind::Comment;
  } else if (t.startsWith(QLatin1Char('['))) {
    line.kind = Kind::Header;
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    line.name = trimmed(close > 0 ? t.mid(1, close - 1) : t.mid(1));
  } else {
    line.kind = Kind::Key;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) {
      line.name = t;  // a key without a value
    } else {
      line.name = trimmed(t.left(eq));
      line.value = trimmed(t.mid(eq + 1));
    }
  }
  return line;
}

QString unquote(const QString& v) {
  if (v.size() >= 2) {
    const QChar q = v.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) return v.mid(1, v.size() - 2);
  }
  return v;
}

QString withoutLineBreaks(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// ---- a parsed file --------------------------------------------------------------------------

struct Section {
  QString header;  // the [name] line; empty for the lines before the first section
  QString folded;  // the section's name compared without regard to case
  std::vector<QString> lines;
  QHash<QString, int> keys;  // folded key name -> line of its first occurrence

  void index() {
    keys.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line l = classify(lines[i]);
      if (l.kind != Kind::Key) continue;
      const QString folded = fold(l.name);
      if (!keys.contains(folded)) keys.insert(folded, int(i));  // the first of a name counts
    }
  }
  // Where a new key goes: after the last line that is not blank.
  size_t insertPosition() const {
    size_t end = lines.size();
    while (end > 0 && trimmed(lines[end - 1]).isEmpty()) --end;
    return end;
  }
};

using rt::FileStamp;
using rt::stampOf;
using rt::stampOfPath;

struct Doc {
  bool bom = false;
  std::vector<Section> sections;  // [0]: the lines before the first section
  QHash<QString, int> index;      // folded section name -> its first section
  FileStamp stamp;                // of the file as last read or saved
  bool unreadable = false;
  bool dirty = false;
  uint64_t lastUse = 0;

  void clear() {
    sections.assign(1, Section{});
    index.clear();
    bom = false;
  }

  void parse(const QByteArray& bytes) {
    clear();
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
      bom = true;
      data.remove(0, 3);
    }
    const QString text = QString::fromUtf8(data);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // after the last line break
    for (QString& l : lines) {
      if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
      const Line c = classify(l);
      if (c.kind == Kind::Header) {
        Section s;
        s.header = l;
        s.folded = fold(c.name);
        if (!index.contains(s.folded)) index.insert(s.folded, int(sections.size()));
        sections.push_back(std::move(s));
      } else {
        sections.back().lines.push_back(l);
      }
    }
    for (Section& s : sections) s.index();
  }

  QByteArray serialize() const {
    QString out;
    for (const Section& s : sections) {
      if (!s.header.isNull()) {
        out += s.header;
        out += QLatin1String("\r\n");
      }
      for (const QString& l : s.lines) {
        out += l;
        out += QLatin1String("\r\n");
      }
    }
    QByteArray bytes = out.toUtf8();
    if (bom) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
  }

  // Reads the lines again from their own text: after an edit whose line would read back
  // differently from what was meant (a key name holding '=' or starting with '[').
  void reparse() { parse(serialize()); }

  const Section* section(const QString& name) const {
    auto it = index.constFind(fold(name));
    return it == index.constEnd() ? nullptr : &sections[size_t(*it)];
  }

  std::optional<QString> value(const QString& sectionName, const QString& key) const {
    const Section* s = section(sectionName);
    if (!s) return std::nullopt;
    auto it = s->keys.constFind(fold(key));
    if (it == s->keys.constEnd()) return std::nullopt;
    return unquote(classify(s->lines[size_t(*it)]).value);
  }

  void setValue(const QString& sectionName, const QString& key, const QString& value) {
    auto sit = index.constFind(fold(sectionName));
    if (sit == index.constEnd()) {
      Section& last = sections.back();
      const bool empty = sections.size() == 1 && last.lines.empty();
      if (!empty && (last.lines.empty() || !trimmed(last.lines.back()).isEmpty())) last.lines.push_back(QString());
      Section s;
      s.header = QLatin1Char('[') + trimmed(sectionName) + QLatin1Char(']');
      s.folded = fold(sectionName);
      index.insert(s.folded, int(sections.size()));
      sections.push_back(std::move(s));
      sit = index.constFind(fold(sectionName));
    }
    Section& s = sections[size_t(*sit)];
    const QString folded = fold(key);
    auto kit = s.keys.constFind(folded);
    if (kit != s.keys.constEnd()) {
      QString& line = s.lines[size_t(*kit)];
      line = classify(line).name + QLatin1Char('=') + value;  // keeps the key's spelling
      return;
    }
    const QString line = trimmed(key) + QLatin1Char('=') + value;
    const Line check = classify(line);
    const size_t at = s.insertPosition();
    s.lines.insert(s.lines.begin() + qsizetype(at), line);
    if (check.kind != Kind::Key || fold(check.name) != folded) {
      reparse();
      return;
    }
    s.keys.insert(folded, int(at));  // only blank lines follow: no other position moves
  }

  void deleteKey(const QString& sectionName, const QString& key) {
    auto sit = index.constFind(fold(sectionName));
    if (sit == index.constEnd()) return;
    Section& s = sections[size_t(*sit)];
    auto kit = s.keys.constFind(fold(key));
    if (kit == s.keys.constEnd()) return;
    s.lines.erase(s.lines.begin() + *kit);
    s.index();
  }

  void deleteSection(const QString& sectionName) {
    const QString folded = fold(sectionName);
    std::erase_if(sections, [&](const Section& s) { return !s.header.isNull() && s.folded == folded; });
    index.clear();
    for (size_t i = 1; i < sections.size(); ++i) {
      if (!index.contains(sections[i].folded)) index.insert(sections[i].folded, int(i));
    }
  }
};

// ---- the cache of parsed files ----------------------------------------------------------------

constexpr int cleanFilesKept = 16;

class Cache {
 public:
  static Cache& instance() {
    // Never destroyed: the exit handler and a discarded posted save may still use it.
    static Cache* cache = [] {
      auto* c = new Cache;
      std::atexit([] { ini::flushAll(); });
      return c;
    }();
    return *cache;
  }

  std::recursive_mutex mutex;
  bool savePosted = false;

  // The parsed file at path (an absolute path), read again when it changed on disk.
  Doc& doc(const QString& path) {
    FileStamp now;
    const bool statOk = stampOfPath(path, &now);
    auto it = docs_.find(path);
    if (it != docs_.end() && statOk && it->stamp == now && !it->unreadable) {
      it->lastUse = ++clock_;
      return *it;
    }
    if (it != docs_.end() && it->dirty) {
      qWarning("ini: %s was changed by another program; the changes not yet saved are dropped", qPrintable(path));
    }
    if (it == docs_.end()) it = docs_.insert(path, Doc{});
    Doc& d = *it;
    d = Doc{};
    d.clear();
    d.lastUse = ++clock_;
    if (statOk && !now.exists) return d;
    QFile file(path);
    struct stat st;
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &st) != 0) {
      if (file.exists()) {
        qWarning("ini: cannot read %s", qPrintable(path));
        d.unreadable = true;
      }
      return d;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      qWarning("ini: cannot read %s", qPrintable(path));
      d.unreadable = true;
      return d;
    }
    d.stamp = stampOf(st);
    d.parse(bytes);
    evict(path);
    return d;
  }

  bool save(const QString& path, Doc& d) {
    if (!d.dirty) return true;
    const QByteArray bytes = d.serialize();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0 || !file.commit()) {
      qWarning("ini: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
      return false;
    }
    rt::syncFolder(QFileInfo(path).absolutePath());
    d.dirty = false;
    if (!stampOfPath(path, &d.stamp)) d.stamp = FileStamp{};
    return true;
  }

  bool flush(const QString& path) {
    auto it = docs_.find(path);
    return it == docs_.end() || save(path, *it);
  }

  bool flushAll() {
    bool ok = true;
    for (auto it = docs_.begin(); it != docs_.end(); ++it) ok = save(it.key(), *it) && ok;
    return ok;
  }

  // Drops the parsed file: the next call reads it from disk.
  void forget(const QString& path) { docs_.remove(path); }

 private:
  // Keeps at most a few files that have no unsaved changes, besides the one in use.
  void evict(const QString& inUse) {
    while (docs_.size() > cleanFilesKept) {
      auto oldest = docs_.end();
      for (auto it = docs_.begin(); it != docs_.end(); ++it) {
        if (!it->dirty && it.key() != inUse && (oldest == docs_.end() || it->lastUse < oldest->lastUse)) oldest = it;
      }
      if (oldest == docs_.end()) return;
      docs_.erase(oldest);
    }
  }

  QHash<QString, Doc> docs_;
  uint64_t clock_ = 0;
};

// Saves the files when the event loop next gets control. The token saves also when the loop
// is torn down without running the posted call.
struct SaveToken {
  ~SaveToken() {
    Cache& c = Cache::instance();
    std::lock_guard lock(c.mutex);
    c.savePosted = false;
    c.flushAll();
  }
};

void scheduleSave(const QString& path) {
  Cache& c = Cache::instance();
  {
    std::lock_guard lock(c.mutex);
    if (!rt::EventLoop::installed()) {
      c.flush(path);
      return;
    }
    if (c.savePosted) return;
    c.savePosted = true;
  }
  auto token = std::make_shared<SaveToken>();
  rt::EventLoop::instance().post([token] { flushAll(); });
}

QString absolute(const QString& fileName) { return QFileInfo(fileName).absoluteFilePath(); }

int32_t fitText(const QString& text, int32_t nSize, QString& out) {
  if (nSize <= 0) {
    out.clear();
    return 0;
  }
  out = text.size() < nSize ? text : text.left(nSize - 1);
  return int32_t(out.size());
}

int32_t fitList(const QStringList& names, int32_t nSize, QString& out) {
  QString all;
  for (const QString& n : names) {
    all += n;
    all += QChar(u'\0');
  }
  if (all.size() < nSize) {
    out = all;
  } else {
    out = nSize > 2 ? all.left(nSize - 2) : QString();
  }
  return int32_t(out.size());
}

int32_t leadingNumber(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i].unicode() <= ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  uint32_t base = 10;
  if (i + 1 < s.size() && s[i] == QLatin1Char('0')) {
    const char16_t p = s[i + 1].toLower().unicode();
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  uint32_t v = 0;
  for (; i < s.size(); ++i) {
    const char16_t u = s[i].toLower().unicode();
    const uint32_t digit = (u >= '0' && u <= '9')   ? uint32_t(u - '0')
                           : (u >= 'a' && u <= 'z') ? uint32_t(u - 'a' + 10)
                                                    : 99;
    if (digit >= base) break;
    v = v * base + digit;
  }
  return int32_t(negative ? 0u - v : v);
}

}  // namespace

int32_t GetPrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                 const QString& lpDefault, QString& lpReturnedString, int32_t nSize,
                                 const QString& lpFileName) {
  QString defaultText = lpDefault;
  while (!defaultText.isEmpty() && defaultText.back() == QLatin1Char(' ')) defaultText.chop(1);
  if (lpFileName.isEmpty()) return fitText(defaultText, nSize, lpReturnedString);
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  const Doc& d = c.doc(absolute(lpFileName));
  if (!lpAppName) {
    QStringList names;
    for (size_t i = 1; i < d.sections.size(); ++i) names.append(classify(d.sections[i].header).name);
    return fitList(names, nSize, lpReturnedString);
  }
  if (!lpKeyName) {
    QStringList names;
    if (const Section* s = d.section(*lpAppName)) {
      for (const QString& l : s->lines) {
        const Line line = classify(l);
        if (line.kind == Kind::Key) names.append(line.name);
      }
    }
    return fitList(names, nSize, lpReturnedString);
  }
  const std::optional<QString> v = d.value(*lpAppName, *lpKeyName);
  return fitText(v ? *v : defaultText, nSize, lpReturnedString);
}

int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault,
                              const QString& lpFileName) {
  if (lpFileName.isEmpty()) return nDefault;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  const std::optional<QString> v = c.doc(absolute(lpFileName)).value(lpAppName, lpKeyName);
  if (!v || v->isEmpty()) return nDefault;
  return leadingNumber(*v);
}

int32_t WritePrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                   const std::optional<QString>& lpString, const QString& lpFileName) {
  if (lpFileName.isEmpty()) return 0;
  const QString path = absolute(lpFileName);
  if (!lpAppName) {
    if (lpKeyName || lpString) return 0;
    return flush(path) ? 1 : 0;
  }
  Cache& c = Cache::instance();
  bool saveNow = false;
  {
    std::lock_guard lock(c.mutex);
    Doc& d = c.doc(path);
    if (d.unreadable) return 0;  // never replace a file that could not be read
    const QString section = withoutLineBreaks(*lpAppName);
    if (!lpKeyName) {
      if (!d.section(section)) return 1;
      d.deleteSection(section);
    } else if (!lpString) {
      if (!d.value(section, withoutLineBreaks(*lpKeyName))) return 1;
      d.deleteKey(section, withoutLineBreaks(*lpKeyName));
    } else {
      d.setValue(section, withoutLineBreaks(*lpKeyName), withoutLineBreaks(*lpString));
    }
    d.dirty = true;
    // A file that does not exist yet is created at once, so that it is there (or the failure
    // is known) when this call returns.
    saveNow = !d.stamp.exists;
    if (saveNow && !c.save(path, d)) {
      c.forget(path);  // the change is not kept either
      return 0;
    }
  }
  if (!saveNow) scheduleSave(path);
  return 1;
}

bool flush(const QString& fileName) {
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  return c.flush(absolute(fileName));
}

bool flushAll() {
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  return c.flushAll();
}

}  // namespace ini
