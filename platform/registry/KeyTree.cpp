/*
 * Holds a registry hive in memory as a tree of keys, with two jobs: case-insensitive lookup and
 * editing, and a line-based text form. Each node's children stay sorted by folded name. findKey,
 * createKey and eraseKey split a path into parts and binary-search each level, and createKey
 * inserts missing keys where the search lands so the order holds. serializeHive writes a header,
 * then the root's values under "[]", then every key depth-first with escaped path names. parseHive
 * reads that form back through the same escaping rules and createKey, counting the lines it cannot
 * place.
 */
#include "platform/registry/KeyTree.h"

#include "platform/runtime/ProgramName.h"

#include <algorithm>

namespace reg::detail {

// Every lookup, insert and sort compares folded names, so two names that upper-case alike are the
// same key.
QString foldName(const QString& name) { return name.toUpper(); }

// SkipEmptyParts drops leading, trailing and doubled backslashes: "A\\\\B\\" gives {"A","B"}, and
// an empty path gives no parts, which means the root.
QStringList splitPath(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool isAllowedPath(const QStringList& parts) {
  if (parts.size() > MaxKeyDepth) return false;
  // One separator is counted between parts, so {"ab","cde"} measures 1 + 2 + 3 = 6.
  qsizetype length = parts.isEmpty() ? 0 : parts.size() - 1;
  for (const QString& part : parts) length += part.size();
  return length <= MaxKeyPathLength;
}

namespace {

template <typename Children>
auto childPosition(Children& children, const QString& folded) {
  // Needs children sorted ascending by folded. Gives the first child not less than folded, which
  // is either the match or the place to insert it.
  return std::lower_bound(children.begin(), children.end(), folded,
                          [](const KeyNode& k, const QString& f) { return k.folded < f; });
}

}  // namespace

// An empty part list returns root itself. The walk returns nullptr as soon as any part has no
// matching child.
const KeyNode* findKey(const KeyNode& root, const QStringList& parts) {
  const KeyNode* key = &root;
  for (const QString& part : parts) {
    const QString folded = foldName(part);
    auto it = childPosition(key->children, folded);
    if (it == key->children.end() || it->folded != folded) return nullptr;
    key = &*it;
  }
  return key;
}

KeyNode* findKey(KeyNode& root, const QStringList& parts) {
  // Reuses the const walk; the node returned lies inside the non-const root passed in.
  return const_cast<KeyNode*>(findKey(static_cast<const KeyNode&>(root), parts));
}

// Walks like findKey but inserts each missing part at its lower_bound position, so children stay
// sorted. New keys keep the given spelling and existing keys keep theirs. *created becomes true if
// any level was added.
KeyNode& createKey(KeyNode& root, const QStringList& parts, bool* created) {
  if (created) *created = false;
  KeyNode* key = &root;
  for (const QString& part : parts) {
    const QString folded = foldName(part);
    auto it = childPosition(key->children, folded);
    if (it == key->children.end() || it->folded != folded) {
      KeyNode child;
      child.name = part;
      child.folded = folded;
      it = key->children.insert(it, std::move(child));
      if (created) *created = true;
    }
    key = &*it;
  }
  return *key;
}

// Finds the parent of the last part, then removes that child with its whole subtree. An empty path
// returns false, so the root itself is never erased.
bool eraseKey(KeyNode& root, const QStringList& parts) {
  if (parts.isEmpty()) return false;
  KeyNode* parent = findKey(root, parts.mid(0, parts.size() - 1));
  if (!parent) return false;
  const QString folded = foldName(parts.last());
  auto it = childPosition(parent->children, folded);
  if (it == parent->children.end() || it->folded != folded) return false;
  parent->children.erase(it);
  return true;
}

// A linear scan ignoring case gives the index or -1. An empty name matches the default value,
// written as @.
int valueIndex(const KeyNode& key, const QString& name) {
  for (size_t i = 0; i < key.values.size(); ++i) {
    if (key.values[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Only three hives get slots 0 to 2, and hiveName maps those slots back to names.
int hiveIndex(HKEY hive) {
  switch (hive) {
    case HKEY_CLASSES_ROOT:
      return 0;
    case HKEY_CURRENT_USER:
      return 1;
    case HKEY_LOCAL_MACHINE:
      return 2;
    default:
      return -1;
  }
}

QString hiveName(int index) {
  static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
  return index >= 0 && index < 3 ? QString::fromLatin1(names[index]) : QString();
}

// ---- text form ------------------------------------------------------------------------------

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendHex(QString& out, uint32_t v, int digits) {
  // Writes exactly `digits` lowercase digits, most significant first, and drops higher bits:
  // appendHex(out, 0x1F, 1) writes "f".
  for (int i = digits - 1; i >= 0; --i) out += QLatin1Char(hexDigits[(v >> (4 * i)) & 0xF]);
}

bool isLoneSurrogate(const QString& s, qsizetype i) {
  const QChar c = s[i];
  // A high surrogate is lone without a following low one, and a low surrogate is lone without a
  // preceding high one. Paired surrogates are copied as they are.
  if (c.isHighSurrogate()) return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
  if (c.isLowSurrogate()) return i == 0 || !s[i - 1].isHighSurrogate();
  return false;
}

// True when no character of s is one of `special` or a control character or a surrogate.
bool isPlain(const QString& s, char16_t special1, char16_t special2) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    // Any surrogate, even a paired one, sends the text to the slow path, which then decides
    // character by character.
    if (u < 0x20 || u == 0x7F || u == special1 || u == special2 || (u >= 0xD800 && u <= 0xDFFF)) return false;
  }
  return true;
}

QString quote(const QString& s) {
  if (isPlain(s, u'\\', u'"')) return QLatin1Char('"') + s + QLatin1Char('"');
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const char16_t u = c.unicode();
    switch (u) {
      case u'\\':
        out += QLatin1String("\\\\");
        break;
      case u'"':
        out += QLatin1String("\\\"");
        break;
      case u'\n':
        out += QLatin1String("\\n");
        break;
      case u'\r':
        out += QLatin1String("\\r");
        break;
      case u'\t':
        out += QLatin1String("\\t");
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += QLatin1String("\\x");
          appendHex(out, u, 2);
        } else if (c.isSurrogate() && isLoneSurrogate(s, i)) {
          out += QLatin1String("\\u");
          appendHex(out, u, 4);
        } else {
          out += c;
        }
    }
  }
  out += QLatin1Char('"');
  return out;
}

// Escapes only percent, controls and lone surrogates, so "50%" becomes "50%25". unescapeKeyName
// reverses this.
QString escapeKeyName(const QString& s) {
  if (isPlain(s, u'%', u'%')) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const char16_t u = c.unicode();
    if (u == u'%' || u < 0x20 || u == 0x7F) {
      out += QLatin1Char('%');
      appendHex(out, u, 2);
    } else if (c.isSurrogate() && isLoneSurrogate(s, i)) {
      out += QLatin1String("%u");
      appendHex(out, u, 4);
    } else {
      out += c;
    }
  }
  return out;
}

// The data of a REG_SZ value as a text, when the text form gives back exactly the same bytes.
bool dataAsText(const QByteArray& data, QString* text) {
  // Needs exactly one trailing NUL, no NUL inside, and UTF-8 that survives a round trip. "ab\0"
  // gives "ab"; "ab" without the NUL fails, and appendValue then writes hex so the bytes are kept
  // exactly.
  if (data.isEmpty() || data.back() != '\0') return false;
  const QByteArray body = data.first(data.size() - 1);
  if (body.contains('\0')) return false;
  *text = QString::fromUtf8(body);
  return text->toUtf8() == body;
}

void appendValue(QString& out, const Value& v) {
  // An empty name is written as @, which parseValueLine reads back as the empty name.
  if (v.name.isEmpty()) {
    out += QLatin1Char('@');
  } else {
    out += quote(v.name);
  }
  out += QLatin1Char('=');
  QString text;
  if (v.type == REG_SZ && dataAsText(v.data, &text)) {
    out += quote(text);
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(v.data.constData());
    // The bytes are little-endian: 78 56 34 12 give 0x12345678, written as dword:12345678.
    const uint32_t n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    out += QLatin1String("dword:");
    appendHex(out, n, 8);
  } else {
    out += QLatin1String("hex(");
    // Types up to 0xF take one digit and larger ones take eight, so type 3 gives hex(3): and 0x20
    // gives hex(00000020):.
    appendHex(out, v.type, v.type > 0xF ? 8 : 1);
    out += QLatin1String("):");
    for (qsizetype i = 0; i < v.data.size(); ++i) {
      if (i > 0) out += QLatin1Char(',');
      appendHex(out, static_cast<unsigned char>(v.data[i]), 2);
    }
  }
  out += QLatin1Char('\n');
}

void appendKey(QString& out, const KeyNode& key, const QString& path) {
  out += QLatin1String("\n[");
  out += path;
  out += QLatin1String("]\n");
  for (const Value& v : key.values) appendValue(out, v);
  // Depth-first: a key's values come before its children, and the path is the escaped names joined
  // by backslashes.
  for (const KeyNode& child : key.children) appendKey(out, child, path + QLatin1Char('\\') + escapeKeyName(child.name));
}

// ---- parsing ----

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

bool readHex(const QString& s, qsizetype pos, int digits, uint32_t* v) {
  // Needs exactly `digits` hex characters at pos. Running short or hitting a non-hex character
  // fails and leaves *v untouched.
  if (pos + digits > s.size()) return false;
  uint32_t r = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = hexValue(s[pos + i]);
    if (h < 0) return false;
    r = r << 4 | uint32_t(h);
  }
  *v = r;
  return true;
}

// Reads a quoted text starting at s[*pos] == '"'; *pos ends after the closing quote.
bool readQuoted(const QString& s, qsizetype* pos, QString* out) {
  qsizetype i = *pos;
  if (i >= s.size() || s[i] != QLatin1Char('"')) return false;
  ++i;
  out->clear();
  while (i < s.size()) {
    const QChar c = s[i];
    if (c == QLatin1Char('"')) {
      *pos = i + 1;
      return true;
    }
    if (c != QLatin1Char('\\')) {
      *out += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return false;
    const char16_t e = s[i + 1].unicode();
    uint32_t v = 0;
    switch (e) {
      case u'\\':
      case u'"':
        *out += QChar(e);
        i += 2;
        break;
      case u'n':
        *out += QLatin1Char('\n');
        i += 2;
        break;
      case u'r':
        *out += QLatin1Char('\r');
        i += 2;
        break;
      case u't':
        *out += QLatin1Char('\t');
        i += 2;
        break;
      case u'x':
        if (!readHex(s, i + 2, 2, &v)) return false;
        *out += QChar(char16_t(v));
        i += 4;
        break;
      case u'u':
        if (!readHex(s, i + 2, 4, &v)) return false;
        *out += QChar(char16_t(v));
        i += 6;
        break;
      default:
        return false;
    }
  }
  return false;
}

bool unescapeKeyName(const QString& s, QString* out) {
  out->clear();
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != QLatin1Char('%')) {
      *out += s[i];
      continue;
    }
    uint32_t v = 0;
    // %uHHHH gives a 16-bit unit and %HH a byte value. A percent sign without enough hex digits
    // fails the whole name.
    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('u')) {
      if (!readHex(s, i + 2, 4, &v)) return false;
      i += 5;
    } else {
      if (!readHex(s, i + 1, 2, &v)) return false;
      i += 2;
    }
    *out += QChar(char16_t(v));
  }
  return true;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

void skipBlanks(const QString& s, qsizetype* pos) {
  while (*pos < s.size() && isBlank(s[*pos])) ++(*pos);
}

// Takes one of three forms. Quoted text must end the line and is stored as UTF-8 plus a NUL.
// dword: takes 1 to 8 hex digits stored as four little-endian bytes. hex: (REG_BINARY) or
// hex(type): is followed by comma-separated two-digit bytes.
bool parseData(const QString& s, qsizetype pos, Value* v) {
  skipBlanks(s, &pos);
  if (pos < s.size() && s[pos] == QLatin1Char('"')) {
    QString text;
    if (!readQuoted(s, &pos, &text)) return false;
    skipBlanks(s, &pos);
    if (pos != s.size()) return false;
    v->type = REG_SZ;
    v->data = text.toUtf8();
    v->data.append('\0');
    return true;
  }
  const QString rest = s.mid(pos).trimmed();
  if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
    const QString digits = rest.mid(6);
    if (digits.isEmpty() || digits.size() > 8) return false;
    uint32_t n = 0;
    if (!readHex(digits, 0, int(digits.size()), &n)) return false;
    v->type = REG_DWORD;
    v->data = QByteArray(4, '\0');
    for (int i = 0; i < 4; ++i) v->data[i] = char((n >> (8 * i)) & 0xFF);
    return true;
  }
  qsizetype bytesAt = 0;
  if (rest.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
    v->type = REG_BINARY;
    bytesAt = 4;
  } else if (rest.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
    const qsizetype close = rest.indexOf(QLatin1String("):"));
    // "hex(" takes offsets 0 to 3, so a close between 5 and 12 leaves 1 to 8 type digits.
    if (close < 5 || close > 12) return false;
    uint32_t type = 0;
    if (!readHex(rest, 4, int(close - 4), &type)) return false;
    v->type = type;
    bytesAt = close + 2;
  } else {
    return false;
  }
  v->data.clear();
  const QString bytes = rest.mid(bytesAt);
  // "hex:" with nothing after it gives empty data, which is accepted.
  if (bytes.trimmed().isEmpty()) return true;
  for (const QString& b : bytes.split(QLatin1Char(','))) {
    const QString t = b.trimmed();
    uint32_t n = 0;
    if (t.size() != 2 || !readHex(t, 0, 2, &n)) return false;
    v->data.append(char(n));
  }
  return true;
}

bool parseValueLine(const QString& line, Value* v) {
  qsizetype pos = 0;
  if (line.startsWith(QLatin1Char('@'))) {
    v->name.clear();
    pos = 1;
  } else if (!readQuoted(line, &pos, &v->name)) {
    return false;
  }
  skipBlanks(line, &pos);
  // Blanks may come between the name and '=', and parseData skips blanks after it.
  if (pos >= line.size() || line[pos] != QLatin1Char('=')) return false;
  return parseData(line, pos + 1, v);
}

bool parseKeyLine(const QString& line, QStringList* parts) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
  parts->clear();
  // "[]" gives an empty part list, meaning the root, as serializeHive writes root values.
  for (const QString& raw : splitPath(t.mid(1, t.size() - 2))) {
    QString name;
    if (!unescapeKeyName(raw, &name)) return false;
    parts->append(name);
  }
  return true;
}

}  // namespace

// hive is an index as given by hiveIndex. A "[]" section is written only when the root has values.
QByteArray serializeHive(int hive, const KeyNode& root) {
  QString out;
  out += QLatin1String("; ") + rt::ProgramName + QLatin1String(" registry, ");
  out += hiveName(hive);
  out += QLatin1String(
      ". One [key] line per key, then its values: \"name\"=\"text\", \"name\"=dword:hex, "
      "\"name\"=hex(type):bytes; @ is the default value.\n");
  if (!root.values.empty()) {
    out += QLatin1String("\n[]\n");
    for (const Value& v : root.values) appendValue(out, v);
  }
  for (const KeyNode& child : root.children) appendKey(out, child, escapeKeyName(child.name));
  return out.toUtf8();
}

KeyNode parseHive(const QByteArray& text, int* badLines) {
  KeyNode root;
  int bad = 0;
  KeyNode* current = nullptr;
  const QString all = QString::fromUtf8(text);
  // Blank lines and lines starting with ';' or '#' are skipped. Repeated key headers merge through
  // createKey. The tree is returned even when some lines fail, and badLines is optional.
  for (QStringView view : QStringView(all).split(QLatin1Char('\n'))) {
    QString line = view.toString();
    // Handles CRLF line ends.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
    if (t.startsWith(QLatin1Char('['))) {
      QStringList parts;
      if (parseKeyLine(t, &parts) && isAllowedPath(parts)) {
        current = &createKey(root, parts, nullptr);
      } else {
        // Nulling current makes the value lines that follow count as bad instead of landing in the
        // previous key.
        current = nullptr;  // the values below it cannot be placed
        ++bad;
      }
      continue;
    }
    Value v;
    if (!current || !parseValueLine(t, &v)) {
      ++bad;
      continue;
    }
    const int i = valueIndex(*current, v.name);
    if (i >= 0) {
      // The later value wins, but the line still counts as bad.
      current->values[size_t(i)] = std::move(v);  // the file holds a name twice: damaged
      ++bad;
    } else {
      current->values.push_back(std::move(v));
    }
  }
  if (badLines) *badLines = bad;
  return root;
}

}  // namespace reg::detail
