#include "platform/ini/Ini.h"

#include "platform/runtime/FileStamp.h"
#include "platform/runtime/RegularFile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringList>
#include <QtDebug>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

// A text in upper case, as names are compared. An ASCII text, the usual one, is folded here (as
// toUpper folds it), others as toUpper does.
QString upper(QString t) {
  bool lower = false;
  for (const QChar c : std::as_const(t)) {
    const char16_t u = c.unicode();
    if (u >= 0x80) return std::move(t).toUpper();
    lower = lower || (u >= 'a' && u <= 'z');
  }
  if (!lower) return t;
  for (QChar& c : t) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') c = QChar(char16_t(u - ('a' - 'A')));
  }
  return t;
}

// A name as it is compared: trimmed, in upper case.
QString fold(const QString& name) { return upper(trimmed(name)); }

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

QString fromCp1252(QByteArrayView raw) {
  QString text(raw.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<unsigned char>(raw[i]);
    text[i] = QChar(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

// A line's text: UTF-8 when its bytes are valid UTF-8, else Windows-1252 (a file written in the
// code page of a Windows system). A U+FEFF that starts the line is part of its text (the file's
// own byte order mark is taken off before), so a name that begins with it reads back whole.
QString decodeLine(QByteArrayView raw) {
  if (raw.isValidUtf8()) {
    if (!raw.startsWith(utf8Bom)) return QString::fromUtf8(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(raw);
  }
  return fromCp1252(raw);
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

// The blanks, the brackets, ';' and '=' that give a line its kind and its name are ASCII, which
// both encodings of a line keep as they are, one byte for one character: a line's kind and the
// place of its name are found in its bytes, without decoding it.
bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

QByteArrayView trimmedBytes(QByteArrayView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlankByte(s[b])) ++b;
  while (e > b && isBlankByte(s[e - 1])) --e;
  return s.sliced(b, e - b);
}

// A line's kind and the bytes of its name, as classify finds them in its text.
struct RawLine {
  Kind kind = Kind::Blank;
  QByteArrayView name;
};

RawLine classifyRaw(QByteArrayView raw) {
  const QByteArrayView t = trimmedBytes(raw);
  if (t.isEmpty()) return {};
  if (t.front() == ';') return {Kind::Comment, {}};
  if (t.front() == '[') {
    const qsizetype close = t.lastIndexOf(']');
    return {Kind::Header, trimmedBytes(close > 0 ? t.sliced(1, close - 1) : t.sliced(1))};
  }
  const qsizetype eq = t.indexOf('=');
  return {Kind::Key, trimmedBytes(eq < 0 ? t : t.first(eq))};
}

// A name of the file folded as fold folds its text, made piece by piece from its bytes (decoded
// as its line is), so that a name of any length is hashed and compared without a copy of it whole.
class FoldedPieces {
 public:
  FoldedPieces(QByteArrayView bytes, bool utf8)
      : rest_(bytes),
        utf8_(utf8),
        ascii_(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {}

  // The next piece; empty at the end.
  QStringView next() {
    if (ascii_) {
      // An ASCII name, the usual one, is folded as upper folds it, a few characters at a time,
      // without a copy on the heap.
      const qsizetype n = std::min(rest_.size(), AsciiPieceUnits);
      for (qsizetype i = 0; i < n; ++i) {
        const char c = rest_[i];
        asciiPiece_[i] = char16_t(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
      }
      rest_ = rest_.sliced(n);
      return QStringView(asciiPiece_, n);
    }
    while (!rest_.isEmpty()) {
      const QByteArrayView chunk = rest_.first(std::min(rest_.size(), PieceBytes));
      rest_ = rest_.sliced(chunk.size());
      piece_ = utf8_ ? QString(decoder_.decode(chunk)) : fromCp1252(chunk);
      if (!piece_.isEmpty()) {
        piece_ = upper(std::move(piece_));  // a piece ends with a whole character
        return piece_;
      }
    }
    return {};
  }

 private:
  static constexpr qsizetype PieceBytes = 65536;
  static constexpr qsizetype AsciiPieceUnits = 64;
  QByteArrayView rest_;
  bool utf8_;
  bool ascii_;
  char16_t asciiPiece_[AsciiPieceUnits];
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
  QString piece_;
};

// A folded name given whole, as one piece.
struct WholeName {
  QStringView text;
  QStringView next() { return std::exchange(text, QStringView()); }
};

// A keyed hash (SipHash-1-3) of a scope and a folded name, the same whatever the name's pieces.
// Its key is drawn at random once per process, so that names of one hash cannot be made in
// advance: the names of a file share a hash by chance only.
class NameHash {
 public:
  explicit NameHash(quint64 scope) {
    const auto [k0, k1] = key();
    v0_ = k0 ^ 0x736f6d6570736575ULL;
    v1_ = k1 ^ 0x646f72616e646f6dULL;
    v2_ = k0 ^ 0x6c7967656e657261ULL;
    v3_ = k1 ^ 0x7465646279746573ULL;
    word(scope);
  }

  void add(QStringView text) {
    for (const QChar c : text) {
      tail_ |= quint64(c.unicode()) << (16 * (units_ % 4));
      if (++units_ % 4 == 0) word(std::exchange(tail_, 0));
    }
  }

  quint64 finish() {
    const quint64 bytes = 8 + 2 * units_;  // the scope's and the name's
    word(tail_ | bytes << 56);
    v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static std::pair<quint64, quint64> key() {
    static const std::pair<quint64, quint64> k = [] {
      QRandomGenerator* random = QRandomGenerator::system();
      const quint64 k0 = random->generate64();
      return std::pair(k0, random->generate64());
    }();
    return k;
  }

  static quint64 rotl(quint64 x, int b) { return (x << b) | (x >> (64 - b)); }

  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13) ^ v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17) ^ v2_;
    v2_ = rotl(v2_, 32);
  }

  void word(quint64 m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  quint64 v0_, v1_, v2_, v3_;
  quint64 tail_ = 0;   // the code units after the last whole word
  quint64 units_ = 0;  // code units added
};

template <typename Pieces>
quint64 hashOf(quint64 scope, Pieces pieces) {
  NameHash h(scope);
  for (QStringView p = pieces.next(); !p.isEmpty(); p = pieces.next()) h.add(p);
  return h.finish();
}

template <typename A, typename B>
bool sameText(A a, B b) {
  QStringView x, y;
  for (;;) {
    if (x.isEmpty()) x = a.next();
    if (y.isEmpty()) y = b.next();
    if (x.isEmpty() || y.isEmpty()) return x.isEmpty() && y.isEmpty();
    const qsizetype n = std::min(x.size(), y.size());
    if (x.first(n) != y.first(n)) return false;
    x = x.sliced(n);
    y = y.sliced(n);
  }
}

// ---- a parsed file --------------------------------------------------------------------------

// The names of a file's sections, or the keys of all its sections: the hash of each name (with its
// scope) and what it leads to, such as the first line of that name, in one table of open
// addressing. A name found by its hash is compared with that line's bytes, so that the index keeps
// no copy of the names; as the hash is keyed, that is one comparison for a name found. The table
// is one block of memory, of 22 to 43 bytes a name, given back whole with the file.
class NameIndex {
 public:
  // The value of hash h that `matches`, or -1.
  template <typename Matches>
  qsizetype find(quint64 h, Matches matches) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(h) & mask; slots_[i].value >= 0; i = (i + 1) & mask) {
      if (slots_[i].hash == h && matches(slots_[i].value)) return slots_[i].value;
    }
    return -1;
  }
  // Adds a value (not negative) of hash h.
  void add(quint64 h, qsizetype value) {
    if ((count_ + 1) * 4 > slots_.size() * 3) {
      std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<size_t>(16, slots_.size() * 2)));
      for (const Slot& s : old)
        if (s.value >= 0) place(s);
    }
    place({h, value});
    ++count_;
  }
  void clear() {
    slots_ = {};
    count_ = 0;
  }
  size_t bytesTaken() const { return slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    quint64 hash = 0;
    qsizetype value = -1;  // -1: a free slot
  };
  void place(const Slot& s) {
    const size_t mask = slots_.size() - 1;
    size_t i = size_t(s.hash) & mask;
    while (slots_[i].value >= 0) i = (i + 1) & mask;
    slots_[i] = s;
  }

  std::vector<Slot> slots_;  // a power of two of them, at most three quarters taken
  size_t count_ = 0;
};

struct Section {
  qsizetype header = -1;  // where its [name] line begins; -1 for the lines before the first section
};

// A change of a file's text: the bytes that it adds at the end of the file, or its whole new text.
struct Change {
  QByteArray bytes;
  bool appended = false;
};

// A file's text as it was read (or written), with its sections found and their keys indexed. Lines
// are found by where they begin in the text: the text is the only copy of the file, and a line is
// decoded when it is read.
struct Parsed {
  QByteArray bytes;
  qsizetype start = 0;            // where the first line begins: after the byte order mark
  std::vector<Section> sections;  // [0]: the lines before the first section
  NameIndex index;                // section name -> its first section's number
  NameIndex keys;                 // a section's number and key name -> where the key's first line in it begins
  qsizetype lastLine = -1;        // where the file's last line begins; -1 when it has none

  Parsed() { parse(QByteArray()); }

  // The memory that the text and its index take.
  size_t bytesTaken() const {
    return size_t(bytes.capacity()) + sections.capacity() * sizeof(Section) + index.bytesTaken() + keys.bytesTaken();
  }

  void parse(QByteArray text) {
    bytes = std::move(text);
    start = bytes.startsWith(utf8Bom) ? utf8Bom.size() : 0;
    sections.assign(1, Section{});
    index.clear();
    keys.clear();
    lastLine = -1;
    parseFrom(start);
  }

  // Adds the bytes that a change added at the end of the file. When the last line had no end, they
  // begin with it, as the changes below make them.
  void extend(const QByteArray& more) {
    const qsizetype old = bytes.size();
    if (!lineEnded() && !more.startsWith(crlf)) {
      parse(bytes + more);
      return;
    }
    const bool ended = lineEnded();
    bytes += more;
    parseFrom(ended ? old : old + crlf.size());  // after the last line's new end
  }

  // One line: where it begins, where its text ends (before "\r\n" or "\n"; the last line may have
  // no end) and where the next line begins.
  struct LineAt {
    qsizetype at, end, next;
  };
  LineAt lineAt(qsizetype at) const {
    const char* p = bytes.constData();
    const auto* nl = static_cast<const char*>(std::memchr(p + at, '\n', size_t(bytes.size() - at)));
    if (!nl) return {at, bytes.size(), bytes.size()};
    qsizetype end = nl - p;
    const qsizetype next = end + 1;
    if (end > at && p[end - 1] == '\r') --end;
    return {at, end, next};
  }
  QByteArrayView raw(const LineAt& l) const { return QByteArrayView(bytes).sliced(l.at, l.end - l.at); }
  QString text(qsizetype at) const { return decodeLine(raw(lineAt(at))); }

  // Whether the file's last line has its end (or there is none).
  bool lineEnded() const { return bytes.size() == start || bytes.endsWith('\n'); }

  // Where the section's lines begin: after its [name] line, or at the file's first line.
  qsizetype body(size_t s) const { return s == 0 ? start : lineAt(sections[s].header).next; }
  qsizetype bodyEnd(size_t s) const { return s + 1 < sections.size() ? sections[s + 1].header : bytes.size(); }

  // Where a new key of the section goes: after its last line that is not blank (with that line's
  // end), or where its lines begin.
  qsizetype insertAt(size_t s) const {
    const qsizetype from = body(s);
    for (qsizetype end = bodyEnd(s); end > from;) {
      // The line before end begins after the line end before its own.
      const qsizetype at = std::max(from, QByteArrayView(bytes).first(end - 1).lastIndexOf('\n') + 1);
      if (classifyRaw(raw(lineAt(at))).kind != Kind::Blank) return end;
      end = at;
    }
    return from;
  }

  // The line at `at` holds the name folded as `folded`.
  bool holdsName(qsizetype at, QStringView folded) const {
    const QByteArrayView line = raw(lineAt(at));
    return sameText(FoldedPieces(classifyRaw(line).name, line.isValidUtf8()), WholeName{folded});
  }

  // The value that the index gives for the folded name in the scope, or -1. lineOf gives the line
  // of a value, or -1 for a value of another scope.
  template <typename LineOf>
  qsizetype find(const NameIndex& names, quint64 scope, const QString& folded, LineOf lineOf) const {
    return names.find(hashOf(scope, WholeName{folded}), [&](qsizetype v) {
      const qsizetype at = lineOf(v);
      return at >= 0 && holdsName(at, folded);
    });
  }

  // Adds the name of a line to the scope (value: what the index gives for it) unless a line before
  // it has the same name there (the first of a name counts).
  template <typename LineOf>
  void addName(NameIndex& names, quint64 scope, qsizetype value, QByteArrayView name, bool utf8, LineOf lineOf) {
    const quint64 h = hashOf(scope, FoldedPieces(name, utf8));
    const qsizetype earlier = names.find(h, [&](qsizetype v) {
      const qsizetype at = lineOf(v);
      if (at < 0) return false;
      const QByteArrayView line = raw(lineAt(at));
      return sameText(FoldedPieces(classifyRaw(line).name, line.isValidUtf8()), FoldedPieces(name, utf8));
    });
    if (earlier < 0) names.add(h, value);
  }

  qsizetype headerOf(qsizetype section) const { return sections[size_t(section)].header; }

  // The number of the first section of that name, or -1.
  int section(const QString& name) const {
    return int(find(index, 0, fold(name), [this](qsizetype s) { return headerOf(s); }));
  }

  // Where the key's first line begins in the section (not the lines before the first one), or -1.
  qsizetype key(size_t s, const QString& name) const {
    const qsizetype from = headerOf(qsizetype(s)), to = bodyEnd(s);
    return find(keys, s, fold(name), [&](qsizetype at) { return at > from && at < to ? at : -1; });
  }

  std::optional<QString> value(const QString& sectionName, const QString& keyName) const {
    const int s = section(sectionName);
    if (s < 0) return std::nullopt;
    const qsizetype at = key(size_t(s), keyName);
    if (at < 0) return std::nullopt;
    return unquote(classify(text(at)).value);
  }

  QStringList sectionNames() const {
    QStringList names;
    for (size_t s = 1; s < sections.size(); ++s) names.append(classify(text(sections[s].header), false).name);
    return names;
  }

  QStringList keyNames(const QString& sectionName) const {
    QStringList names;
    const int s = section(sectionName);
    if (s < 0) return names;
    for (qsizetype at = body(size_t(s)), end = bodyEnd(size_t(s)); at < end;) {
      const LineAt l = lineAt(at);
      if (classifyRaw(raw(l)).kind == Kind::Key) names.append(classify(decodeLine(raw(l)), false).name);
      at = l.next;
    }
    return names;
  }

  // Sets the key (whose name can stand in the file), in a new line after the last line of its
  // section that is not blank when it is new. A change that only adds lines at the end of the file
  // is appended.
  Change setValue(const QString& sectionName, const QString& keyName, const QString& value) const {
    const QByteArray newLine = (trimmed(keyName) + QLatin1Char('=') + value).toUtf8() + crlf;
    const QByteArray lineEnd = lineEnded() ? QByteArray() : crlf;  // the last line gets its end now
    const int s = section(sectionName);
    if (s < 0) {
      QByteArray added = lineEnd;
      if (lastLine >= 0 && classifyRaw(raw(lineAt(lastLine))).kind != Kind::Blank) added += crlf;
      added += (QLatin1Char('[') + trimmed(sectionName) + QLatin1Char(']')).toUtf8() + crlf;
      return {added + newLine, true};
    }
    if (const qsizetype at = key(size_t(s), keyName); at >= 0) {
      // Keeps the key's spelling and the line's end.
      const LineAt l = lineAt(at);
      const QString text = classify(decodeLine(raw(l))).name + QLatin1Char('=') + value;
      return {spliced(l.at, l.end, text.toUtf8()), false};
    }
    const qsizetype at = insertAt(size_t(s));
    if (at == bytes.size()) return {lineEnd + newLine, true};
    return {spliced(at, at, newLine), false};
  }

  Change deleteKey(const QString& sectionName, const QString& keyName) const {
    const int s = section(sectionName);
    const qsizetype at = s < 0 ? -1 : key(size_t(s), keyName);
    if (at < 0) return {bytes, false};
    const LineAt l = lineAt(at);
    return {spliced(l.at, l.next, {}), false};
  }

  // Deletes every section of the name.
  Change deleteSection(const QString& sectionName) const {
    const QString folded = fold(sectionName);
    const QByteArrayView all(bytes);
    QByteArray out;
    qsizetype from = 0;
    for (size_t s = 1; s < sections.size(); ++s) {
      if (!holdsName(sections[s].header, folded)) continue;
      out += all.sliced(from, sections[s].header - from);
      from = bodyEnd(s);
    }
    out += all.sliced(from);
    return {out, false};
  }

 private:
  void parseFrom(qsizetype pos) {
    while (pos < bytes.size()) {
      const LineAt l = lineAt(pos);
      const QByteArrayView line = raw(l);
      const RawLine r = classifyRaw(line);
      lastLine = pos;
      if (r.kind == Kind::Header) {
        sections.push_back(Section{pos});
        addName(index, 0, qsizetype(sections.size() - 1), r.name, line.isValidUtf8(),
                [this](qsizetype n) { return headerOf(n); });
      } else if (r.kind == Kind::Key && sections.size() > 1) {
        // The keys of this section lie after its header; those before are of other sections.
        const size_t s = sections.size() - 1;
        const qsizetype from = sections[s].header;
        addName(keys, s, pos, r.name, line.isValidUtf8(), [from](qsizetype at) { return at > from ? at : -1; });
      }
      pos = l.next;
    }
  }

  // The text with the bytes from `from` to `to` replaced by `with`.
  QByteArray spliced(qsizetype from, qsizetype to, const QByteArray& with) const {
    const QByteArrayView all(bytes);
    QByteArray out;
    out.reserve(bytes.size() - (to - from) + with.size());
    out += all.first(from);
    out += with;
    out += all.sliced(to);
    return out;
  }
};

// A parsed file, to be shared by the cache and the snapshots made of it. When the last of them lets
// go of a large one, the memory it took goes back to the system at once; the allocator would
// otherwise keep freed blocks of up to some tens of MiB for its next use.
std::shared_ptr<Parsed> shareParsed(Parsed parsed) {
  return std::shared_ptr<Parsed>(new Parsed(std::move(parsed)), [](Parsed* p) {
    const bool large = p->bytesTaken() >= (size_t(1) << 20);
    delete p;
#ifdef __GLIBC__
    if (large) ::malloc_trim(0);
#else
    (void)large;
#endif
  });
}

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

struct Doc {
  // The file's text. Shared with the snapshots made of it; a change that only appends to it
  // changes it in place when no snapshot holds it.
  std::shared_ptr<Parsed> text = shareParsed(Parsed());
  FileStamp stamp;  // of the file as last read or written
  // The file that stamp describes, held open so that its identity cannot pass to another file.
  Fd file;
  bool writable = false;  // file was opened for writing
  bool current = false;   // the text is that of the file stamp describes (or of no file)
  bool unreadable = false;
  bool unsynced = false;  // written since the file was last synced
  bool lockBusy = false;  // another program held the file's lock at the last write
  uint64_t lastUse = 0;

  void extend(const QByteArray& more) {
    if (text.use_count() > 1) text = shareParsed(*text);
    text->extend(more);
  }
  void replace(QByteArray bytes) {
    text = shareParsed(Parsed());
    text->parse(std::move(bytes));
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

// Reads the whole file, of `size` bytes when it was looked at, into *bytes: into a buffer of that
// size, so that a large file takes no more memory than its size. A file that grew meanwhile is
// read to its end.
bool readWhole(int fd, off_t size, QByteArray* bytes) {
  QByteArray text(qsizetype(size), Qt::Uninitialized);
  qsizetype have = 0;
  for (;;) {
    if (have == text.size()) {
      char more[65536];
      const ssize_t n = ::pread(fd, more, sizeof more, have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      text.append(more, n);
      have += n;
      continue;
    }
    const ssize_t n = ::pread(fd, text.data() + have, size_t(text.size() - have), have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // it became shorter
    have += n;
  }
  text.truncate(have);
  *bytes = std::move(text);
  return true;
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
    const bool ok = ::fstat(fd.get(), &st) == 0 && readWhole(fd.get(), st.st_size, &bytes);
    if (shared) ::flock(fd.get(), LOCK_UN);
    if (!ok) {
      qWarning("ini: cannot read %s: %s", qPrintable(path), std::strerror(errno));
      d.unreadable = true;
      return d;
    }
    d.stamp = stampOf(st);
    d.replace(std::move(bytes));
    d.file = std::move(fd);
    d.current = true;
    evict(path);
    return d;
  }

  // Changes the file at path: under its lock, on its latest text, and written before this
  // returns. change returns nothing when it finds nothing to change. False when the file cannot
  // be read or written (the file then stays as it was, and is read again by the next call).
  bool write(const QString& path, const std::function<std::optional<Change>(const Parsed&)>& change) {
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
      reset(d);
      if (!readWhole(fd.get(), st.st_size, &bytes)) return fail("read");
      d.replace(std::move(bytes));
      d.stamp = stampOf(st);
      d.current = true;
    }
    const std::optional<Change> edit = change(*d.text);
    if (!edit) {  // nothing to change after all
      if (created) {
        ::unlink(QFile::encodeName(path).constData());
        reset(d);
      }
      return true;
    }
    if (edit->appended) {
      // Only lines at the end: the file grows in place, and a failure takes the growth back.
      if (!writeWhole(fd.get(), edit->bytes, st.st_size)) {
        const int err = errno;
        if (::ftruncate(fd.get(), st.st_size) != 0)
          qWarning("ini: cannot take back a part of a line in %s", qPrintable(path));
        errno = err;
        return fail("write");
      }
      if (::fstat(fd.get(), &st) != 0) return fail("write");
      d.extend(edit->bytes);
      d.stamp = stampOf(st);
      ::flock(fd.get(), LOCK_UN);  // kept open, not locked
      d.file = std::move(fd);
      d.writable = true;
      d.unsynced = true;
    } else {
      Fd replaced = replace(path, edit->bytes, st.st_mode & 07777);
      if (replaced.get() < 0 || ::fstat(replaced.get(), &st) != 0) return fail("write");
      d.replace(edit->bytes);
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

  void release(const QString& path) {
    auto it = docs_.find(path);
    if (it == docs_.end()) return;
    sync(path, it->second);  // what it wrote goes to the disk before it is forgotten
    docs_.erase(it);
  }

 private:
  static void reset(Doc& d) {
    const uint64_t lastUse = d.lastUse;
    const bool lockBusy = d.lockBusy;
    d = Doc{};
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
  if (!lpAppName) return fitList(d.sectionNames(), nSize, lpReturnedString);
  if (!lpKeyName) return fitList(d.keyNames(asWritten(*lpAppName)), nSize, lpReturnedString);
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
  return readString(*c.doc(absolute(lpFileName)).text, lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault,
                              const QString& lpFileName) {
  if (lpFileName.isEmpty()) return nDefault;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  return readInt(*c.doc(absolute(lpFileName)).text, lpAppName, lpKeyName, nDefault);
}

struct Snapshot::Text {
  std::shared_ptr<const Parsed> parsed;
};

Snapshot::Snapshot(const QString& fileName) : named_(!fileName.isEmpty()) {
  if (!named_) return;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  text_ = std::make_shared<const Text>(Text{c.doc(absolute(fileName)).text});
}

std::optional<Snapshot> Snapshot::ofOpenFile(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  const bool shared = lockFile(fd, LOCK_SH, 200);
  QByteArray bytes;
  const bool ok = readWhole(fd, st.st_size, &bytes);
  if (shared) ::flock(fd, LOCK_UN);
  if (!ok) return std::nullopt;
  std::shared_ptr<Parsed> parsed = shareParsed(Parsed());
  parsed->parse(std::move(bytes));
  Snapshot snapshot;
  snapshot.named_ = true;
  snapshot.text_ = std::make_shared<const Text>(Text{std::move(parsed)});
  return snapshot;
}

Snapshot::~Snapshot() = default;

int32_t Snapshot::GetPrivateProfileStringA(const std::optional<QString>& lpAppName,
                                           const std::optional<QString>& lpKeyName, const QString& lpDefault,
                                           QString& lpReturnedString, int32_t nSize) const {
  if (!named_) return fitText(defaultText(lpDefault), nSize, lpReturnedString);
  return readString(*text_->parsed, lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

int32_t Snapshot::GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault) const {
  if (!named_) return nDefault;
  return readInt(*text_->parsed, lpAppName, lpKeyName, nDefault);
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
    if (key ? !d.text->value(section, *key) : d.text->section(section) < 0) return 1;
  }
  const bool written = c.write(path, [&](const Parsed& d) -> std::optional<Change> {
    if (!key) {
      if (d.section(section) < 0) return std::nullopt;
      return d.deleteSection(section);
    }
    if (!lpString) {
      if (!d.value(section, *key)) return std::nullopt;
      return d.deleteKey(section, *key);
    }
    return d.setValue(section, *key, asWritten(*lpString));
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

void release(const QString& fileName) {
  if (fileName.isEmpty()) return;
  Cache& c = Cache::instance();
  std::lock_guard lock(c.mutex);
  c.release(absolute(fileName));
}

}  // namespace ini
