#include "platform/ini/Ini.h"

#include "platform/runtime/FileStamp.h"
#include "platform/runtime/RegularFile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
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

// A name as it is compared: trimmed, in upper case. An ASCII name, the usual one, is folded here
// (as toUpper folds it), others as toUpper does.
QString fold(const QString& name) {
  const QString t = trimmed(name);
  bool lower = false;
  for (const QChar c : t) {
    const char16_t u = c.unicode();
    if (u >= 0x80) return t.toUpper();
    lower = lower || (u >= 'a' && u <= 'z');
  }
  if (!lower) return t;
  QString upper(t.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t u = t[i].unicode();
    upper[i] = QChar(u >= 'a' && u <= 'z' ? char16_t(u - ('a' - 'A')) : u);
  }
  return upper;
}

enum class Kind { Blank, Comment, Header, Key };

struct Line {
  Kind kind = Kind::Blank;
  QString name;   // section or key name, trimmed
  QString value;  // key value, trimmed, quotes kept
};

// The line's kind and name, and (withValue) its value.
Line classify(const QString& text, bool withValue = true) {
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
      if (withValue) line.value = trimmed(t.mid(eq + 1));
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

// A key name that reads back as itself once written: no '=' (it would end the name), and not
// starting with ';' (a comment) or '[' (a section).
bool keyCanStand(const QString& key) {
  const QString t = trimmed(key);
  return !t.contains(QLatin1Char('=')) && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('['));
}

// ---- bytes of a line --------------------------------------------------------------------------

// The characters 0x80..0x9F of Windows-1252; the five it leaves undefined stand for themselves.
constexpr char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A line's text: UTF-8 when its bytes are valid UTF-8, else Windows-1252 (a file written in the
// code page of a Windows system). A U+FEFF that starts the line is part of its text (the file's
// own byte order mark is taken off before), so a name that begins with it reads back whole.
QString decodeLine(const QByteArray& raw) {
  if (QByteArrayView(raw).isValidUtf8()) {
    if (!raw.startsWith(utf8Bom)) return QString::fromUtf8(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(raw);
  }
  QString text(raw.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<unsigned char>(raw[i]);
    text[i] = QChar(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

// A text as a line of the file holds it, and so as it reads back: line breaks as blanks, so that
// a value can never start a line of its own, and what UTF-8 cannot hold (a lone surrogate) as
// U+FFFD.
QString asWritten(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (QStringView(s).isValidUtf16()) return s;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
      ++i;  // a pair stands for one character
    else if (s[i].isSurrogate())
      s[i] = QChar(QChar::ReplacementCharacter);
  }
  return s;
}

const QByteArray crlf = QByteArrayLiteral("\r\n");

// One line of the file: its bytes as they were read (or as written: UTF-8), its end as it was
// ("\r\n", "\n", or none for a last line without one), and its text.
struct TextLine {
  QByteArray raw;
  QByteArray eol = crlf;
  QString text;

  static TextLine fromText(const QString& text) { return TextLine{text.toUtf8(), crlf, text}; }
};

// ---- a parsed file --------------------------------------------------------------------------

struct Section {
  bool hasHeader = false;  // false for the lines before the first section
  TextLine header;         // the [name] line
  QString folded;          // the section's name compared without regard to case
  std::vector<TextLine> lines;
  QHash<QString, int> keys;  // folded key name -> line of its first occurrence

  void index() {
    keys.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line l = classify(lines[i].text);
      if (l.kind != Kind::Key) continue;
      const QString folded = fold(l.name);
      if (!keys.contains(folded)) keys.insert(folded, int(i));  // the first of a name counts
    }
  }
  // Where a new key goes: after the last line that is not blank.
  size_t insertPosition() const {
    size_t end = lines.size();
    while (end > 0 && trimmed(lines[end - 1].text).isEmpty()) --end;
    return end;
  }
};

using rt::FileStamp;
using rt::stampOf;
using rt::stampOfPath;

// A file descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// A file's text, parsed: its sections, each with its lines and its keys.
struct Parsed {
  bool bom = false;
  std::vector<Section> sections;  // [0]: the lines before the first section
  QHash<QString, int> index;      // folded section name -> its first section

  void clear() {
    sections.assign(1, Section{});
    index.clear();
    bom = false;
  }

  void parse(const QByteArray& bytes) {
    clear();
    qsizetype pos = 0;
    if (bytes.startsWith(utf8Bom)) {
      bom = true;
      pos = 3;
    }
    // The keys of each section, in order, indexed once their number is known.
    std::vector<std::vector<std::pair<QString, int>>> keyLines(1);
    while (pos < bytes.size()) {
      qsizetype end = bytes.indexOf('\n', pos);
      TextLine l;
      if (end < 0) {
        end = bytes.size();
        l.eol.clear();
        l.raw = bytes.mid(pos);
      } else if (end > pos && bytes[end - 1] == '\r') {
        l.raw = bytes.mid(pos, end - 1 - pos);
      } else {
        l.raw = bytes.mid(pos, end - pos);
        l.eol = QByteArrayLiteral("\n");
      }
      pos = end + 1;
      l.text = decodeLine(l.raw);
      const Line c = classify(l.text, false);
      if (c.kind == Kind::Header) {
        Section s;
        s.hasHeader = true;
        s.header = std::move(l);
        s.folded = fold(c.name);
        if (!index.contains(s.folded)) index.insert(s.folded, int(sections.size()));
        sections.push_back(std::move(s));
        keyLines.emplace_back();
      } else {
        Section& s = sections.back();
        if (c.kind == Kind::Key) keyLines.back().emplace_back(fold(c.name), int(s.lines.size()));
        s.lines.push_back(std::move(l));
      }
    }
    // As Section::index makes them: the first of a name counts.
    for (size_t i = 0; i < sections.size(); ++i) {
      QHash<QString, int>& keys = sections[i].keys;
      keys.reserve(qsizetype(keyLines[i].size()));
      for (auto& [folded, line] : keyLines[i])
        if (!keys.contains(folded)) keys.insert(std::move(folded), line);
    }
  }

  const Section* section(const QString& name) const {
    auto it = index.constFind(fold(name));
    return it == index.constEnd() ? nullptr : &sections[size_t(*it)];
  }

  std::optional<QString> value(const QString& sectionName, const QString& key) const {
    const Section* s = section(sectionName);
    if (!s) return std::nullopt;
    auto it = s->keys.constFind(fold(key));
    if (it == s->keys.constEnd()) return std::nullopt;
    return unquote(classify(s->lines[size_t(*it)].text).value);
  }
};

struct Doc : Parsed {
  FileStamp stamp;  // of the file as last read or written
  // The file that stamp describes, held open so that its identity cannot pass to another file.
  Fd file;
  bool writable = false;  // file was opened for writing
  bool current = false;   // the text is that of the file stamp describes (or of no file)
  bool unreadable = false;
  bool unsynced = false;  // written since the file was last synced
  bool lockBusy = false;  // another program held the file's lock at the last write
  uint64_t lastUse = 0;

  QByteArray serialize() const {
    QByteArray out;
    if (bom) out += utf8Bom;
    auto add = [&](const TextLine& l) {
      out += l.raw;
      out += l.eol.isEmpty() ? crlf : l.eol;  // only the file's last line may go without an end
    };
    for (const Section& s : sections) {
      if (s.hasHeader) add(s.header);
      for (const TextLine& l : s.lines) add(l);
    }
    const TextLine* last = lastLine();
    if (last && last->eol.isEmpty()) out.chop(2);
    return out;
  }

  // The file's last line, if any.
  TextLine* lastLine() {
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) {
      if (!s->lines.empty()) return &s->lines.back();
      if (s->hasHeader) return &s->header;
    }
    return nullptr;
  }
  const TextLine* lastLine() const { return const_cast<Doc*>(this)->lastLine(); }

  // Adds a line at the end of the file (to its last section, or as a new section's header) and
  // returns the bytes that the file grows by.
  QByteArray appendLine(TextLine line, bool header = false) {
    QByteArray added;
    if (TextLine* last = lastLine(); last && last->eol.isEmpty()) {
      last->eol = crlf;  // the last line gets its end now that another follows
      added += crlf;
    }
    added += line.raw + line.eol;
    if (header) {
      Section s;
      s.hasHeader = true;
      s.folded = fold(classify(line.text).name);
      s.header = std::move(line);
      if (!index.contains(s.folded)) index.insert(s.folded, int(sections.size()));
      sections.push_back(std::move(s));
    } else {
      sections.back().lines.push_back(std::move(line));
    }
    return added;
  }

  // Sets the key (whose name can stand in the file). When the change only adds lines at the
  // end of the file, *appended receives the bytes added; otherwise it is left null.
  void setValue(const QString& sectionName, const QString& key, const QString& value,
                std::optional<QByteArray>* appended) {
    const QString folded = fold(key);
    const QString newLine = trimmed(key) + QLatin1Char('=') + value;
    auto sit = index.constFind(fold(sectionName));
    if (sit == index.constEnd()) {
      QByteArray added;
      const Section& last = sections.back();
      const bool empty = sections.size() == 1 && last.lines.empty();
      if (!empty && (last.lines.empty() || !trimmed(last.lines.back().text).isEmpty())) {
        added += appendLine(TextLine::fromText(QString()));
      }
      added += appendLine(TextLine::fromText(QLatin1Char('[') + trimmed(sectionName) + QLatin1Char(']')), true);
      added += appendLine(TextLine::fromText(newLine));
      sections.back().keys.insert(folded, 0);
      *appended = added;
      return;
    }
    Section& s = sections[size_t(*sit)];
    auto kit = s.keys.constFind(folded);
    if (kit != s.keys.constEnd()) {
      TextLine& line = s.lines[size_t(*kit)];
      // Keeps the key's spelling and the line's end.
      const QString text = classify(line.text).name + QLatin1Char('=') + value;
      line.raw = text.toUtf8();
      line.text = text;
      return;
    }
    const size_t at = s.insertPosition();
    if (&s == &sections.back() && at == s.lines.size()) {
      *appended = appendLine(TextLine::fromText(newLine));
    } else {
      s.lines.insert(s.lines.begin() + qsizetype(at), TextLine::fromText(newLine));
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
    std::erase_if(sections, [&](const Section& s) { return s.hasHeader && s.folded == folded; });
    index.clear();
    for (size_t i = 1; i < sections.size(); ++i) {
      if (!index.contains(sections[i].folded)) index.insert(sections[i].folded, int(i));
    }
  }
};

// ---- the file's lock and its bytes --------------------------------------------------------------

// How long a write waits for another program's lock on the file. A program that keeps it longer
// (stopped, or hanging) is reported once; until the lock is free again, writes to that file fail
// at once instead of waiting each time.
constexpr int LockWaitMs = 2000;

// Takes the lock `how` (LOCK_EX or LOCK_SH) on fd, waiting up to waitMs; false when another
// holder kept it (or on an error).
bool lockFile(int fd, int how, int waitMs) {
  for (int waited = 0;; waited += 5) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) return false;
    ::usleep(5000);
  }
}

bool readWhole(int fd, QByteArray* bytes) {
  bytes->clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes->append(buffer, n);
    at += n;
  }
}

bool writeWhole(int fd, const QByteArray& bytes, off_t at) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, size_t(left), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= n;
    at += n;
  }
  return true;
}

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// ---- the cache of parsed files ----------------------------------------------------------------

constexpr size_t filesKept = 16;

class Cache {
 public:
  static Cache& instance() {
    // Never destroyed: the exit handler may still use it.
    static Cache* cache = [] {
      auto* c = new Cache;
      std::atexit([] { ini::flushAll(); });
      return c;
    }();
    return *cache;
  }

  std::mutex mutex;

  // The parsed file at path (an absolute path), read again when it changed on disk.
  Doc& doc(const QString& path) {
    FileStamp now;
    const bool statOk = stampOfPath(path, &now);
    Doc& d = docs_[path];
    d.lastUse = ++clock_;
    if (d.current && statOk && d.stamp == now) return d;
    reset(d);
    if (statOk && !now.exists) {
      d.current = true;
      evict(path);
      return d;
    }
    // Only a regular file is read: a FIFO would block, a device such as /dev/zero never end.
    Fd fd(rt::openRegular(path, O_RDONLY));
    if (fd.get() < 0) {
      if (errno != ENOENT) {
        qWarning("ini: cannot read %s: %s", qPrintable(path), qPrintable(rt::openError(errno)));
        d.unreadable = true;
      }
      return d;
    }
    // Writers change the file under an exclusive lock; one that keeps it too long is not waited for.
    const bool shared = lockFile(fd.get(), LOCK_SH, 200);
    struct stat st;
    QByteArray bytes;
    const bool ok = ::fstat(fd.get(), &st) == 0 && readWhole(fd.get(), &bytes);
    if (shared) ::flock(fd.get(), LOCK_UN);
    if (!ok) {
      qWarning("ini: cannot read %s: %s", qPrintable(path), std::strerror(errno));
      d.unreadable = true;
      return d;
    }
    d.stamp = stampOf(st);
    d.parse(bytes);
    d.file = std::move(fd);
    d.current = true;
    evict(path);
    return d;
  }

  // Changes the file at path: under its lock, on its latest text, and written before this
  // returns. change returns false when it finds nothing to change; it may set its argument to
  // the bytes that the change only adds at the end of the file. False when the file cannot be
  // read or written (the file then stays as it was, and is read again by the next call).
  bool write(const QString& path, const std::function<bool(Doc&, std::optional<QByteArray>*)>& change) {
    Doc& d = docs_[path];
    d.lastUse = ++clock_;
    bool created = false;
    struct stat st;
    Fd fd = lockForWriting(path, d, &created, &st);
    if (fd.get() < 0) return false;
    auto fail = [&](const char* what) {
      qWarning("ini: cannot %s %s: %s", what, qPrintable(path), qPrintable(lastError()));
      if (created) ::unlink(QFile::encodeName(path).constData());
      reset(d);  // read again by the next call
      return false;
    };
    if (!d.current || d.stamp != stampOf(st)) {
      QByteArray bytes;
      if (!readWhole(fd.get(), &bytes)) return fail("read");
      reset(d);
      d.parse(bytes);
      d.stamp = stampOf(st);
      d.current = true;
    }
    std::optional<QByteArray> appended;
    if (!change(d, &appended)) {  // nothing to change after all
      if (created) {
        ::unlink(QFile::encodeName(path).constData());
        reset(d);
      }
      return true;
    }
    if (appended) {
      // Only lines at the end: the file grows in place, and a failure takes the growth back.
      if (!writeWhole(fd.get(), *appended, st.st_size)) {
        const int err = errno;
        if (::ftruncate(fd.get(), st.st_size) != 0)
          qWarning("ini: cannot take back a part of a line in %s", qPrintable(path));
        errno = err;
        return fail("write");
      }
      if (::fstat(fd.get(), &st) != 0) return fail("write");
      d.stamp = stampOf(st);
      ::flock(fd.get(), LOCK_UN);  // kept open, not locked
      d.file = std::move(fd);
      d.writable = true;
      d.unsynced = true;
    } else {
      Fd replaced = replace(path, d.serialize(), st.st_mode & 07777);
      if (replaced.get() < 0 || ::fstat(replaced.get(), &st) != 0) return fail("write");
      d.stamp = stampOf(st);
      d.file = std::move(replaced);  // the new file; the old one's lock goes with fd
      d.writable = true;
      d.unsynced = true;
    }
    evict(path);
    return true;
  }

  bool flush(const QString& path) {
    auto it = docs_.find(path);
    return it == docs_.end() || sync(path, it->second);
  }

  bool flushAll() {
    bool ok = true;
    for (auto& [path, d] : docs_) ok = sync(path, d) && ok;
    return ok;
  }

 private:
  static void reset(Doc& d) {
    const uint64_t lastUse = d.lastUse;
    const bool lockBusy = d.lockBusy;
    d = Doc{};
    d.clear();
    d.lastUse = lastUse;
    d.lockBusy = lockBusy;
  }

  static bool sync(const QString& path, Doc& d) {
    if (!d.unsynced) return true;
    if (d.file.get() >= 0 && ::fsync(d.file.get()) != 0) {
      qWarning("ini: cannot write %s: %s", qPrintable(path), std::strerror(errno));
      return false;
    }
    rt::syncFolder(QFileInfo(path).absolutePath());  // so that a replacement lasts
    d.unsynced = false;
    return true;
  }

  // Takes the exclusive lock on fd, the file at path. A lock that another program keeps is
  // reported once; until it is free again, the next writes do not wait for it.
  static bool takeLock(int fd, const QString& path, Doc& d) {
    if (lockFile(fd, LOCK_EX, d.lockBusy ? 0 : LockWaitMs)) {
      d.lockBusy = false;
      return true;
    }
    const bool busy = errno == EWOULDBLOCK;
    if (busy && !d.lockBusy) {
      qWarning("ini: %s is locked by another program; it is not written while it holds it", qPrintable(path));
    } else if (!busy) {
      qWarning("ini: cannot lock %s: %s", qPrintable(path), std::strerror(errno));
    }
    d.lockBusy = busy;
    return false;
  }

  // Opens the file at path (creating it when missing) and locks it exclusively; *st receives
  // its status. The lock is on the file itself; a file another writer replaced while this one
  // waited is opened again.
  static Fd lockForWriting(const QString& path, Doc& d, bool* created, struct stat* st) {
    const QByteArray name = QFile::encodeName(path);
    *created = false;
    if (d.writable && d.file.get() >= 0) {
      // The file this program wrote last is still open: it is locked, if it is still the file
      // at path (held open, its identity cannot have passed to another file).
      Fd fd = std::move(d.file);
      d.writable = false;
      if (!takeLock(fd.get(), path, d)) return Fd();
      if (::stat(name.constData(), st) == 0 && st->st_dev == d.stamp.dev && st->st_ino == d.stamp.ino) return fd;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
      *created = false;
      Fd fd(rt::openRegular(path, O_RDWR));
      if (fd.get() < 0 && errno == ENOENT) {
        fd = Fd(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno == EEXIST) continue;
        *created = fd.get() >= 0;
      }
      if (fd.get() < 0) {
        qWarning("ini: cannot write %s: %s", qPrintable(path), qPrintable(rt::openError(errno)));
        return Fd();
      }
      if (!takeLock(fd.get(), path, d)) {
        if (*created) ::unlink(name.constData());
        return Fd();
      }
      struct stat atPath;
      if (::fstat(fd.get(), st) == 0 && ::stat(name.constData(), &atPath) == 0 && atPath.st_dev == st->st_dev &&
          atPath.st_ino == st->st_ino) {
        return fd;
      }
      // Replaced (or removed) while this one waited: lock the file that is there now.
    }
    qWarning("ini: cannot lock %s", qPrintable(path));
    return Fd();
  }

  // Replaces the file at path (or the file a link at path leads to) by bytes: a new file is
  // written next to it, then renamed over it, so that the old file stays whole until the new one
  // is complete. Returns the new file, open; sync syncs it and its folder.
  static Fd replace(const QString& path, const QByteArray& bytes, mode_t mode) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return Fd();
    if (::fchmod(fd.get(), mode) != 0 || !writeWhole(fd.get(), bytes, 0) ||
        ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
      const int err = errno;
      ::unlink(temp.constData());
      errno = err;
      return Fd();
    }
    return fd;
  }

  // Keeps at most a few files besides the one in use.
  void evict(const QString& inUse) {
    while (docs_.size() > filesKept) {
      auto oldest = docs_.end();
      for (auto it = docs_.begin(); it != docs_.end(); ++it) {
        if (it->first != inUse && (oldest == docs_.end() || it->second.lastUse < oldest->second.lastUse)) oldest = it;
      }
      if (oldest == docs_.end()) return;
      sync(oldest->first, oldest->second);  // what it wrote goes to the disk before it is forgotten
      docs_.erase(oldest);
    }
  }

  std::map<QString, Doc> docs_;
  uint64_t clock_ = 0;
};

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

// The number a value begins with, in 32 bits (two's complement above 2^31 - 1); nothing when it
// needs more than 32 bits: digits beyond 2^32 - 1, or a negative number below -2^31.
std::optional<int32_t> leadingNumber(const QString& s) {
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
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char16_t u = s[i].toLower().unicode();
    const uint32_t digit = (u >= '0' && u <= '9')   ? uint32_t(u - '0')
                           : (u >= 'a' && u <= 'z') ? uint32_t(u - 'a' + 10)
                                                    : 99;
    if (digit >= base) break;
    v = v * base + digit;
    if (v > UINT32_MAX) return std::nullopt;
  }
  if (negative) {
    if (v > uint64_t(1) << 31) return std::nullopt;
    return int32_t(-int64_t(v));
  }
  return int32_t(static_cast<uint32_t>(v));
}

}  // namespace

namespace {

QString defaultText(const QString& lpDefault) {
  QString text = lpDefault;
  while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
  return text;
}

// GetPrivateProfileStringA on a parsed file.
int32_t readString(const Parsed& d, const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                   const QString& lpDefault, QString& lpReturnedString, int32_t nSize) {
  if (!lpAppName) {
    QStringList names;
    for (size_t i = 1; i < d.sections.size(); ++i) names.append(classify(d.sections[i].header.text).name);
    return fitList(names, nSize, lpReturnedString);
  }
  if (!lpKeyName) {
    QStringList names;
    if (const Section* s = d.section(asWritten(*lpAppName))) {
      for (const TextLine& l : s->lines) {
        const Line line = classify(l.text);
        if (line.kind == Kind::Key) names.append(line.name);
      }
    }
    return fitList(names, nSize, lpReturnedString);
  }
  const std::optional<QString> v = d.value(asWritten(*lpAppName), asWritten(*lpKeyName));
  return fitText(v ? *v : defaultText(lpDefault), nSize, lpReturnedString);
}

// GetPrivateProfileIntA on a parsed file.
int32_t readInt(const Parsed& d, const QString& lpAppName, const QString& lpKeyName, int32_t nDefault) {
  const std::optional<QString> v = d.value(asWritten(lpAppName), asWritten(lpKeyName));
  if (!v || v->isEmpty()) return nDefault;
  return leadingNumber(*v).value_or(nDefault);
}

}  // namespace

int32_t GetPrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                 const QString& lpDefault, QString& lpReturnedString, int32_t nSize,
                                 const QString& lpFileName) {
  if (lpFileName.isEmpty()) return fitText(defaultText(lpDefault), nSize, lpReturnedString);
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  return readString(c.doc(absolute(lpFileName)), lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault,
                              const QString& lpFileName) {
  if (lpFileName.isEmpty()) return nDefault;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  return readInt(c.doc(absolute(lpFileName)), lpAppName, lpKeyName, nDefault);
}

struct Snapshot::Text : Parsed {};

Snapshot::Snapshot(const QString& fileName) : named_(!fileName.isEmpty()) {
  if (!named_) return;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  auto text = std::make_shared<Text>();
  static_cast<Parsed&>(*text) = c.doc(absolute(fileName));
  text_ = std::move(text);
}

std::optional<Snapshot> Snapshot::ofOpenFile(int fd) {
  const bool shared = lockFile(fd, LOCK_SH, 200);
  QByteArray bytes;
  const bool ok = readWhole(fd, &bytes);
  if (shared) ::flock(fd, LOCK_UN);
  if (!ok) return std::nullopt;
  auto text = std::make_shared<Text>();
  text->parse(bytes);
  Snapshot snapshot;
  snapshot.named_ = true;
  snapshot.text_ = std::move(text);
  return snapshot;
}

Snapshot::~Snapshot() = default;

int32_t Snapshot::GetPrivateProfileStringA(const std::optional<QString>& lpAppName,
                                           const std::optional<QString>& lpKeyName, const QString& lpDefault,
                                           QString& lpReturnedString, int32_t nSize) const {
  if (!named_) return fitText(defaultText(lpDefault), nSize, lpReturnedString);
  return readString(*text_, lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

int32_t Snapshot::GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault) const {
  if (!named_) return nDefault;
  return readInt(*text_, lpAppName, lpKeyName, nDefault);
}

QString profileName(const QString& name) { return trimmed(asWritten(name)); }

QString profileValue(const QString& value) { return asWritten(value); }

QString readableValue(const QString& value) {
  if (value.isEmpty() || (trimmed(value).size() == value.size() && unquote(value).size() == value.size())) return value;
  return QLatin1Char('"') + value + QLatin1Char('"');
}

int32_t WritePrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                   const std::optional<QString>& lpString, const QString& lpFileName) {
  if (lpFileName.isEmpty()) return 0;
  const QString path = absolute(lpFileName);
  if (!lpAppName) {
    if (lpKeyName || lpString) return 0;
    return flush(path) ? 1 : 0;
  }
  // Names are written with their line breaks as blanks, and looked up so as well.
  const QString section = asWritten(*lpAppName);
  const std::optional<QString> key = lpKeyName ? std::optional(asWritten(*lpKeyName)) : std::nullopt;
  if (key && !keyCanStand(*key)) {
    qWarning("ini: the key name \"%s\" cannot be written to %s", qPrintable(*key), qPrintable(path));
    return 0;
  }
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  if (!lpString) {
    // Nothing to delete: nothing to write (a missing file is not created).
    const Doc& d = c.doc(path);
    if (d.unreadable) return 0;
    if (key ? !d.value(section, *key) : !d.section(section)) return 1;
  }
  const bool written = c.write(path, [&](Doc& d, std::optional<QByteArray>* appended) {
    if (!key) {
      if (!d.section(section)) return false;
      d.deleteSection(section);
    } else if (!lpString) {
      if (!d.value(section, *key)) return false;
      d.deleteKey(section, *key);
    } else {
      d.setValue(section, *key, asWritten(*lpString), appended);
    }
    return true;
  });
  return written ? 1 : 0;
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
