// Reading a world from its JSON text.
#include "platform/opc/World.h"

#include "platform/net/Network.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc {

namespace {
// Sizes the world file may ask for: beyond them one look at the space, or one value, would take
// the memory of the computer.
constexpr int64_t kMaxArrayLength = sim::MaxArrayLength;
// Caps on generated address spaces: a branch may generate at most a million branches and ten
// million leaves, checked where `generate` is read.
constexpr int64_t kMaxGeneratedBranches = 1000000;
constexpr int64_t kMaxGeneratedLeaves = 10000000;
// Generated names carry at most 18 digits.
constexpr int64_t kMaxGeneratedNumber = 999999999999999999;
// Times in milliseconds: up to about 30 years.
constexpr int64_t kMaxMs = 1000000000000;
// Bounds for fields that end up in 32-bit fields; result codes may use the whole span from
// kInt32Min to kUInt32Max, since they may be written signed or unsigned.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kUInt32Max = std::numeric_limits<uint32_t>::max();
}  // namespace

// Turns the parsed JSON of a world file into servers, computers, network entries and scripted
// fault steps. Every check fails through fail(), so the first error ends the read with a message
// that names the file and the field path.
struct WorldBuilder {
  // The name of the file being read; it heads every error message, or "world" when empty.
  QString origin;

  // Builds the dotted path used in error messages: field("local.servers[0]", "space") gives
  // "local.servers[0].space", and an empty `where` gives just the key.
  static QString field(const QString& where, const char* key) {
    return where.isEmpty() ? QString::fromLatin1(key) : where + u'.' + QLatin1String(key);
  }

  // Containers: absent ones are empty, ones of another type are errors.
  QJsonObject object(const QJsonValue& v, const QString& where) const {
    // Absent and null read as an empty object, so optional sections need no checks of their own at
    // the call site.
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isObject()) fail(where, QStringLiteral("an object is expected"));
    return v.toObject();
  }
  // Reads the member `key` as an object and reports errors under the path `where.key`.
  QJsonObject object(const QJsonObject& o, const char* key, const QString& where) const {
    return object(o.value(QLatin1String(key)), field(where, key));
  }
  // Same rule as object(): absent or null gives an empty list, and any other non-list fails.
  QJsonArray array(const QJsonObject& o, const char* key, const QString& where) const {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) fail(field(where, key), QStringLiteral("a list is expected"));
    return v.toArray();
  }
  // A whole number of the file within [lo, hi]; `fallback` when absent.
  int64_t whole(const QJsonObject& o, const char* key, int64_t fallback, int64_t lo, int64_t hi,
                const QString& where) const {
    // Only absence or null takes the fallback; any value present must be a whole number within
    // range, or the read fails.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    return inRange(v, lo, hi, field(where, key));
  }
  // Accepts whatever integer() accepts, then checks both ends. For example, "da": 3 passes the
  // kInt32Min..kInt32Max check here and is refused later by the 1-or-2 test.
  int64_t inRange(const QJsonValue& v, int64_t lo, int64_t hi, const QString& where) const {
    const int64_t n = integer(v, where);
    if (n < lo || n > hi) fail(where, QStringLiteral("%1 is out of range (%2 to %3)").arg(n).arg(lo).arg(hi));
    return n;
  }
  // A finite number; `fallback` when absent.
  double real(const QJsonObject& o, const char* key, double fallback, const QString& where) const {
    // Only a JSON number is accepted here; a numeric string such as "5" fails. This is unlike
    // whole(), which also takes strings.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    // The finiteness check is kept in case a non-finite double reaches this point.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) fail(field(where, key), QStringLiteral("a number is expected"));
    return v.toDouble();
  }

  // Raises run-time error 5 (InvalidProcedureCall) with the text "origin: where: what", for
  // example "plant.json: local.servers[0]: progId is missing". It never returns, so callers may
  // use their values unguarded after a fail.
  [[noreturn]] void fail(const QString& where, const QString& what) const {
    rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("World"),
              QStringLiteral("%1: %2: %3").arg(origin.isEmpty() ? QStringLiteral("world") : origin, where, what));
  }

  // Reads an ISO 8601 date and time, with or without milliseconds, as days since 1899-12-30. 25569
  // is the number of days from that date to 1970-01-01, so midnight 1970-01-01 UTC gives exactly
  // 25569.0.
  static std::optional<double> dateFromText(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    // Text with no zone is read as local time by Qt; it is reinterpreted as UTC here, so the same
    // file gives the same date on every machine.
    if (dt.timeSpec() == Qt::LocalTime && !text.endsWith(u'Z') && !text.contains(u'+')) dt.setTimeSpec(Qt::UTC);
    return double(dt.toMSecsSinceEpoch()) / 86400000.0 + 25569.0;
  }

  // Accepts a whole JSON number or a string. A string may be decimal or hexadecimal with a "0x" or
  // "&H" prefix, and surrounding spaces are trimmed.
  int64_t integer(const QJsonValue& v, const QString& where) const {
    if (v.isDouble()) {
      const double d = v.toDouble();
      if (d != std::floor(d)) fail(where, QStringLiteral("a whole number is expected"));
      // 9223372036854775808.0 is 2^63. The inclusive lower and exclusive upper bound keep the
      // static_cast within int64_t.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        fail(where, QStringLiteral("the number is out of range"));
      return static_cast<int64_t>(d);
    }
    if (v.isString()) {
      QString s = v.toString().trimmed();
      bool ok = false;
      int64_t n = 0;
      if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
          s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        n = static_cast<int64_t>(s.mid(2).toULongLong(&ok, 16));
      else
        n = s.toLongLong(&ok);
      // A string that fails to parse falls through to the common "a number is expected" failure
      // below.
      if (ok) return n;
    }
    fail(where, QStringLiteral("a number is expected"));
  }

  // A result code: a 32-bit number, also written unsigned (0x80004005).
  int32_t code(const QJsonValue& v, const QString& where) const {
    // Accepts both signed and unsigned spellings. For example, "0x80004005" reads as 2147500037,
    // which lies within [kInt32Min, kUInt32Max], and the cast folds it to -2147467259.
    return static_cast<int32_t>(inRange(v, kInt32Min, kUInt32Max, where));
  }

  // A value of the world file in a canonical type.
  rt::Variant value(const QJsonValue& v, rt::VarType vt, int length, const QString& where) const {
    // Array types yield a one-dimensional SafeArray of the base type. A JSON list gives one
    // element per entry, and a scalar is repeated to fill `length`.
    if (vt & rt::VT_ARRAY) {
      const rt::VarType base = vt & rt::VT_TYPEMASK;
      std::vector<rt::Variant> elements;
      if (v.isArray()) {
        const QJsonArray list = v.toArray();
        if (list.size() > kMaxArrayLength)
          fail(where, QStringLiteral("an array holds at most %1 elements").arg(kMaxArrayLength));
        for (int i = 0; i < list.size(); ++i)
          elements.push_back(value(list.at(i), base == rt::VT_VARIANT ? rt::VT_EMPTY : base, 0,
                                   QStringLiteral("%1[%2]").arg(where).arg(i)));
      } else {
        // A scalar is repeated max(1, length) times. With "length": 0, one element is still
        // produced. Under a VARIANT base, each copy is stored as R8.
        for (int i = 0; i < std::max(1, length); ++i)
          elements.push_back(value(v, base == rt::VT_VARIANT ? rt::VT_R8 : base, 0, where));
      }
      return rt::Variant(rt::SafeArray::vector(base, 0, std::move(elements)));
    }
    // VT_EMPTY means the type follows the JSON value. Arrays, objects, null and absent values all
    // give an empty Variant.
    if (vt == rt::VT_EMPTY) {  // the type of the JSON value itself
      if (v.isString()) return rt::Variant(v.toString());
      if (v.isBool()) return rt::Variant(v.toBool());
      if (v.isDouble()) return rt::Variant(v.toDouble());
      return {};
    }
    if (vt == rt::VT_BSTR) {
      if (v.isString()) return rt::Variant(v.toString());
      // Numbers are written with 15 significant digits, so 0.1 becomes "0.1" and 3 becomes "3".
      // Booleans become "True" or "False"; anything else becomes an empty text.
      if (v.isDouble()) return rt::Variant(QString::number(v.toDouble(), 'g', 15));
      if (v.isBool()) return rt::Variant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
      return rt::Variant(QString());
    }
    // A scalar of VARIANT type is stored as a double.
    if (vt == rt::VT_VARIANT) vt = rt::VT_R8;
    // An absent or null value leaves x at 0, so a missing value reads as zero in the requested
    // numeric type.
    double x = 0;
    if (v.isDouble())
      x = v.toDouble();
    else if (v.isBool())
      x = v.toBool() ? 1 : 0;
    else if (v.isString()) {
      // For dates, only text is parsed as ISO date and time; a JSON number is taken directly as
      // the day count.
      if (vt == rt::VT_DATE) {
        auto d = dateFromText(v.toString());
        if (!d) fail(where, QStringLiteral("'%1' is not a date").arg(v.toString()));
        x = *d;
      } else {
        bool ok = false;
        x = v.toString().toDouble(&ok);
        if (!ok) fail(where, QStringLiteral("'%1' is not a number").arg(v.toString()));
      }
    } else if (!v.isUndefined() && !v.isNull()) {
      fail(where, QStringLiteral("a plain value is expected"));
    }
    // The range check comes before the conversion, so a value too large for the item's type is
    // reported instead of being truncated. The message shows the shortest text of the number and
    // the type's name.
    if (!sim::ValueModel::fits(x, vt))
      fail(where, QStringLiteral("%1 is out of the range of %2")
                      .arg(QString::number(x, 'g', QLocale::FloatingPointShortest), sim::varTypeName(vt)));
    return sim::ValueModel::fromNumber(x, vt);
  }

  // A property value: typed by the JSON value, or {"type": "I2", "value": ...}.
  rt::Variant propertyValue(const QJsonValue& v, const QString& where) const {
    // The object form is {"type": ..., "value": ...}. An object without "type" but with "error" or
    // "description" describes a property that fails or only names itself. Its optional "value" is
    // read untyped, and with no "value" it is empty.
    if (v.isObject()) {
      const QJsonObject o = v.toObject();
      // A property that only names itself or fails to read needs no value.
      if (!o.contains(QStringLiteral("type")) &&
          (o.contains(QStringLiteral("error")) || o.contains(QStringLiteral("description"))))
        return o.contains(QStringLiteral("value")) ? propertyValue(o.value(QStringLiteral("value")), where)
                                                   : rt::Variant();
      // A missing "type" reads as an empty name; it fails here unless varTypeFromName accepts the
      // empty name.
      auto vt = sim::varTypeFromName(o.value(QStringLiteral("type")).toString());
      if (!vt) fail(where, QStringLiteral("unknown type"));
      return value(o.value(QStringLiteral("value")), *vt, 0, where);
    }
    if (v.isDouble()) {
      const double d = v.toDouble();
      // A whole number within the int32 range becomes a 32-bit integer, and any other number stays
      // a double. So 5 gives an int32, while 5.5 and 3e9 give doubles.
      if (d == std::floor(d) && d >= double(kInt32Min) && d <= double(kInt32Max))
        return rt::Variant(static_cast<int32_t>(d));
      return rt::Variant(d);
    }
    if (v.isArray()) {
      const QJsonArray rows = v.toArray();
      // Only the first element decides the form. If it is a list, the whole value is read as a
      // table, and non-list rows are read as empty rows.
      const bool table = !rows.isEmpty() && rows.at(0).isArray();
      if (!table) {
        std::vector<rt::Variant> elements;
        // In the flat form every element becomes text. Strings are kept, and other elements become
        // the text of their number value.
        for (const auto& e : rows) elements.emplace_back(e.isString() ? e.toString() : QString::number(e.toDouble()));
        return rt::Variant(rt::SafeArray::vector(rt::VT_BSTR, 0, std::move(elements)));
      }
      // Rows of texts: a two-dimensional array of texts, rows in the first dimension from 0.
      uint32_t columns = 0;
      // The column count is taken from the longest row. Shorter rows are padded with empty texts
      // (cell defaults to an undefined value below).
      for (const auto& r : rows) columns = std::max<uint32_t>(columns, static_cast<uint32_t>(r.toArray().size()));
      // Both dimensions start at index 0: the first has one entry per row and the second one per
      // column.
      rt::SafeArray a(rt::VT_BSTR, {rt::ArrayBound{0, static_cast<uint32_t>(rows.size())}, rt::ArrayBound{0, columns}});
      for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        for (uint32_t c = 0; c < columns; ++c) {
          const QJsonValue cell = static_cast<int>(c) < row.size() ? row.at(static_cast<int>(c)) : QJsonValue();
          // Cells that are neither text nor number, such as booleans or nested lists, are stored
          // as empty texts.
          a.at({r, static_cast<int32_t>(c)}) = rt::Variant(cell.isString()   ? cell.toString()
                                                           : cell.isDouble() ? QString::number(cell.toDouble())
                                                                             : QString());
        }
      }
      return rt::Variant(std::move(a));
    }
    return value(v, rt::VT_EMPTY, 0, where);
  }

  // Maps the "props" object of a leaf or branch from numeric ids to values. Each key must parse as
  // an int, and each value's error path ends in ".props.<id>".
  std::map<int32_t, rt::Variant> properties(const QJsonValue& v, const QString& where) const {
    std::map<int32_t, rt::Variant> props;
    const QJsonObject o = object(v, where + QStringLiteral(".props"));
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool ok = false;
      const int id = it.key().toInt(&ok);
      // This check also protects the second pass over "props" in leaf(), which converts keys with
      // toInt but does not check them.
      if (!ok) fail(where, QStringLiteral("property id '%1' is not a number").arg(it.key()));
      props[id] = propertyValue(it.value(), where + QStringLiteral(".props.") + it.key());
    }
    return props;
  }

  int32_t accessOf(const QJsonValue& v, int32_t fallback, const QString& where) const {
    // A numeric access value must lie between 0 and OPCReadable|OPCWritable.
    if (v.isDouble()) return static_cast<int32_t>(inRange(v, 0, OPCReadable | OPCWritable, where));
    // The text form is case-insensitive: any 'R' or 'W' in it sets the matching right, so "rw" and
    // "RW" both give read and write. A non-empty text with neither letter gives no access.
    const QString s = v.toString().toUpper();
    // Only empty text, including absent values and non-string values whose toString is empty,
    // takes the fallback.
    if (s.isEmpty()) return fallback;
    return (s.contains(u'R') ? OPCReadable : 0) | (s.contains(u'W') ? OPCWritable : 0);
  }

  // Reads one leaf definition. The defaults are type R8, array length 4, low 0, high 100, period
  // 10000 ms, step 1000 ms, increment 1 and quality 192. Memory leaves are readable and writable
  // by default; all other leaves are read-only.
  sim::LeafDef leaf(const QJsonObject& o, const QString& where) const {
    sim::LeafDef d;
    d.name = o.value(QStringLiteral("name")).toString();
    d.itemId = o.value(QStringLiteral("id")).toString();
    const QString typeName = o.value(QStringLiteral("type")).toString(QStringLiteral("R8"));
    auto vt = sim::varTypeFromName(typeName);
    if (!vt) fail(where, QStringLiteral("unknown type '%1'").arg(typeName));
    d.type = *vt;
    d.arrayLength = static_cast<int32_t>(whole(o, "length", 4, 0, kMaxArrayLength, where));
    // The kind name is passed through as read, so an absent "kind" becomes an empty name, and
    // valueKindFromName decides whether that is accepted.
    auto kind = sim::valueKindFromName(o.value(QStringLiteral("kind")).toString());
    if (!kind) fail(where, QStringLiteral("unknown kind '%1'").arg(o.value(QStringLiteral("kind")).toString()));
    d.kind = *kind;
    const bool memory = d.kind == sim::ValueKind::Memory;
    d.access = accessOf(o.value(QStringLiteral("access")), memory ? (OPCReadable | OPCWritable) : OPCReadable,
                        field(where, "access"));
    d.low = real(o, "low", 0, where);
    d.high = real(o, "high", 100, where);
    d.periodMs = whole(o, "periodMs", 10000, 0, kMaxMs, where);
    d.stepMs = whole(o, "stepMs", 1000, 0, kMaxMs, where);
    d.increment = real(o, "increment", 1, where);
    // Changing values move between low and high (a counter one increment beyond): in the type.
    const rt::VarType base = d.type & rt::VT_TYPEMASK;
    // Low and high are checked against the range of numeric, non-boolean base types, so a changing
    // value cannot be asked to move outside what its type can hold. Text and boolean leaves skip
    // this check.
    if (sim::ValueModel::isNumericType(base) && base != rt::VT_BOOL) {
      for (const auto& [key, x] : {std::pair{"low", d.low}, std::pair{"high", d.high}})
        if (!sim::ValueModel::fits(x, base))
          fail(field(where, key),
               QStringLiteral("%1 is out of the range of %2")
                   .arg(QString::number(x, 'g', QLocale::FloatingPointShortest), sim::varTypeName(base)));
    }
    for (const auto& t : array(o, "texts", where)) d.texts.append(t.toString());
    // Quality is limited to 16 bits (0 to 0xFFFF).
    d.quality = static_cast<int32_t>(whole(o, "quality", 192, 0, 0xFFFF, where));
    // The "eu" section is optional. When it is present, the engineering-unit type defaults to
    // analog, and only "enumerated" and "none" select the others. Its low and high default to the
    // leaf's own range.
    const QJsonObject e = object(o, "eu", where);
    if (!e.isEmpty()) {
      const QString ew = field(where, "eu");
      const QString t = e.value(QStringLiteral("type")).toString(QStringLiteral("analog")).toLower();
      d.euType = t == u"enumerated" ? OPCEnumerated : t == u"none" ? OPCNoEnum : OPCAnalog;
      d.euLow = real(e, "low", d.low, ew);
      d.euHigh = real(e, "high", d.high, ew);
      for (const auto& t2 : array(e, "texts", ew)) d.euTexts.append(t2.toString());
    }
    d.units = o.value(QStringLiteral("units")).toString();
    d.description = o.value(QStringLiteral("description")).toString();
    d.checkRange = o.value(QStringLiteral("checkRange")).toBool(false);
    // Values come from properties(). A second pass below reads the "description" and "error"
    // members of object-valued properties; those members only act in object form.
    d.props = properties(o.value(QStringLiteral("props")), where);
    const QJsonObject propObjects = o.value(QStringLiteral("props")).toObject();
    for (auto it = propObjects.begin(); it != propObjects.end(); ++it) {
      if (!it.value().isObject()) continue;
      const QJsonObject p = it.value().toObject();
      const int32_t id = it.key().toInt();
      if (p.contains(QStringLiteral("description")))
        d.propDescriptions[id] = p.value(QStringLiteral("description")).toString();
      if (p.contains(QStringLiteral("error")))
        d.propErrors[id] = code(p.value(QStringLiteral("error")), where + QStringLiteral(".props.") + it.key());
    }
    d.aliasTarget = o.value(QStringLiteral("aliasOf")).toString();
    const QJsonValue initial = o.value(QStringLiteral("value"));
    // An explicit "value" is converted to the leaf's type. Without one, a scalar text leaf starts
    // at its first text, or empty text if there are none. Memory and Constant leaves start at low,
    // and other kinds start at 0; an array type repeats that value `length` times.
    if (!initial.isUndefined())
      d.initial = value(initial, d.type, d.arrayLength, where + QStringLiteral(".value"));
    else if ((d.type & rt::VT_TYPEMASK) == rt::VT_BSTR && !(d.type & rt::VT_ARRAY))
      d.initial = rt::Variant(d.texts.isEmpty() ? QString() : d.texts.first());
    else
      d.initial = value(QJsonValue(d.kind == sim::ValueKind::Memory || d.kind == sim::ValueKind::Constant ? d.low : 0),
                        d.type, d.arrayLength, where);
    return d;
  }

  // Fills a node from its JSON object: properties, object key, scope rows, leaves, child branches,
  // and an optional generator of numbered children. Children are built recursively and each error
  // path grows with the nesting, such as "space.branches[0].leaves[2]".
  void branch(sim::Node& node, const QJsonObject& o, const QString& where) const {
    node.props = properties(o.value(QStringLiteral("props")), where);
    node.objectKey = o.value(QStringLiteral("objectKey")).toString();
    for (const auto& row : array(o, "scope", where)) {
      QStringList fields;
      for (const auto& f : row.toArray()) fields.append(f.isString() ? f.toString() : QString::number(f.toDouble()));
      node.scope.push_back(fields);
    }
    const QJsonArray leaves = array(o, "leaves", where);
    for (int i = 0; i < leaves.size(); ++i) {
      const QString w = QStringLiteral("%1.leaves[%2]").arg(where).arg(i);
      // A leaf entry that is not an object fails. A null entry reads as an empty object and is
      // then rejected below for lacking a name.
      auto d = std::make_shared<sim::LeafDef>(leaf(object(leaves.at(i), w), w));
      if (d->name.isEmpty()) fail(w, QStringLiteral("a leaf needs a name"));
      node.leaves.push_back(std::move(d));
    }
    const QJsonArray branches = array(o, "branches", where);
    for (int i = 0; i < branches.size(); ++i) {
      const QString w = QStringLiteral("%1.branches[%2]").arg(where).arg(i);
      const QJsonObject b = object(branches.at(i), w);
      auto child = std::make_unique<sim::Node>();
      child->name = b.value(QStringLiteral("name")).toString();
      child->itemId = b.value(QStringLiteral("id")).toString();
      if (child->name.isEmpty()) fail(w, QStringLiteral("a branch needs a name"));
      branch(*child, b, w);
      // The child lives on the heap behind its unique_ptr, so moving the pointer into the vector
      // does not move the node, and this parent pointer stays valid.
      child->parent = &node;
      node.branches.push_back(std::move(child));
    }
    // "generate" makes numbered children from patterns rather than listing them. The leaf count
    // must be at least 1; the branch count may be 0.
    if (o.contains(QStringLiteral("generate"))) {
      const QString gw = field(where, "generate");
      const QJsonObject g = object(o, "generate", where);
      auto generator = std::make_shared<sim::Generator>();
      const int64_t branchCount = whole(g, "branches", 0, 0, kMaxGeneratedBranches, gw);
      const int64_t leafCount = whole(g, "leaves", 0, 0, kMaxGeneratedLeaves, gw);
      if (leafCount <= 0) fail(gw, QStringLiteral("generate needs a number of leaves"));
      // The numbers of the names, from start on, have at most 18 digits.
      const int64_t start =
          whole(g, "start", 1, 0, kMaxGeneratedNumber - std::max<int64_t>({branchCount, leafCount, 1}) + 1, gw);
      // Branches and leaves use the same start number. The patterns default to "Branch{000}" and
      // "Item{00000}", and each is parsed with its own count.
      generator->branches = sim::NamePattern::parse(
          g.value(QStringLiteral("branchName")).toString(QStringLiteral("Branch{000}")), branchCount, start);
      generator->leaves = sim::NamePattern::parse(
          g.value(QStringLiteral("leafName")).toString(QStringLiteral("Item{00000}")), leafCount, start);
      // Every generated leaf shares this one definition, read with the same rules and defaults as
      // a listed leaf.
      generator->leaf = leaf(object(g, "leaf", gw), field(gw, "leaf"));
      node.gen = std::move(generator);
    }
  }

  // Builds one server from its JSON object. Only progId is required, and every other field has a
  // default. The address space is built and indexed before aliases are resolved.
  std::shared_ptr<sim::SimServer> server(const QJsonObject& o, sim::Computer* computer, const sim::ValueModel* values,
                                         const QString& where) const {
    sim::ServerDef d;
    d.progId = o.value(QStringLiteral("progId")).toString().trimmed();
    if (d.progId.isEmpty()) fail(where, QStringLiteral("progId is missing"));
    d.versionIndependentProgId = o.value(QStringLiteral("versionIndependentProgId")).toString();
    if (d.versionIndependentProgId.isEmpty()) {
      // "Vendor.Server.1" -> "Vendor.Server"
      const auto dot = d.progId.lastIndexOf(u'.');
      bool numeric = false;
      if (dot > 0) d.progId.mid(dot + 1).toInt(&numeric);
      d.versionIndependentProgId = numeric ? d.progId.left(dot) : d.progId;
    }
    d.clsid = o.value(QStringLiteral("clsid")).toString();
    if (d.clsid.isEmpty()) {
      // A fixed namespace makes the generated CLSID depend only on the lowercased ProgID. The same
      // ProgID, in any case, gets the same CLSID on every run and in every world.
      static const QUuid ns(QStringLiteral("{6f1c2a8e-1f3b-4c8e-9a52-3d3e2b7f5a10}"));
      d.clsid = QUuid::createUuidV5(ns, d.progId.toLower()).toString().toUpper();
    }
    // A CLSID given without braces is wrapped in them, so both spellings register the same way.
    if (!d.clsid.startsWith(u'{')) d.clsid = u'{' + d.clsid + u'}';
    d.description = o.value(QStringLiteral("description")).toString(d.progId);
    d.vendor = o.value(QStringLiteral("vendor")).toString();
    d.exe = o.value(QStringLiteral("exe")).toString(QStringLiteral("C:\\Program Files\\OPC\\%1.exe").arg(d.progId));
    const QJsonValue version = o.value(QStringLiteral("version"));
    // The version may be text ("1.2.3") or a list ([1, 2, 3]). Non-numbers in a list become empty
    // text and fail the check below. Only the first three parts are read, and missing parts keep
    // ServerDef's values.
    QStringList parts = version.isString() ? version.toString().split(u'.') : QStringList();
    if (version.isArray())
      for (const auto& p : version.toArray())
        parts.append(p.isDouble() ? QString::number(p.toDouble(), 'g', 17) : QString());
    // "major.minor.build", each a number from 0 to 32767.
    int16_t* versionParts[] = {&d.majorVersion, &d.minorVersion, &d.buildNumber};
    for (int i = 0; i < std::min<int>(3, static_cast<int>(parts.size())); ++i) {
      bool ok = false;
      const int n = parts[i].trimmed().toInt(&ok);
      if (!ok || n < 0 || n > 32767)
        fail(field(where, "version"), QStringLiteral("numbers from 0 to 32767 are expected"));
      *versionParts[i] = static_cast<int16_t>(n);
    }
    // Any int32 is accepted first so that a value like 3 gets the specific "da must be 1 or 2"
    // message rather than a general range error.
    d.da = static_cast<int32_t>(whole(o, "da", 2, kInt32Min, kInt32Max, where));
    if (d.da != 1 && d.da != 2) fail(where, QStringLiteral("da must be 1 or 2"));
    // A "locales" list in the file replaces ServerDef's list entirely, even when the file's list
    // is empty.
    if (o.contains(QStringLiteral("locales"))) {
      d.locales.clear();
      const QJsonArray locales = array(o, "locales", where);
      for (int i = 0; i < locales.size(); ++i)
        d.locales.push_back(static_cast<int32_t>(
            inRange(locales.at(i), 0, kInt32Max, QStringLiteral("%1.locales[%2]").arg(where).arg(i))));
    }
    // localeId defaults to the first listed locale, or 1033 when the list is empty.
    d.localeId =
        static_cast<int32_t>(whole(o, "localeId", d.locales.empty() ? 1033 : d.locales.front(), 0, kInt32Max, where));
    const QJsonValue security = o.value(QStringLiteral("security"));
    // A security object turns security on and lists the accepted users, with each sha256
    // lowercased. Any other value is read as a boolean, defaulting to false.
    if (security.isObject()) {
      d.security = true;
      const QString sw = field(where, "security");
      const QJsonArray users = array(security.toObject(), "users", sw);
      for (int i = 0; i < users.size(); ++i) {
        const QJsonObject uo = object(users.at(i), QStringLiteral("%1.users[%2]").arg(sw).arg(i));
        d.users.push_back({uo.value(QStringLiteral("name")).toString(), uo.value(QStringLiteral("salt")).toString(),
                           uo.value(QStringLiteral("sha256")).toString().toLower().toLatin1()});
      }
    } else {
      d.security = security.toBool(false);
    }
    const QString org = o.value(QStringLiteral("organization")).toString(QStringLiteral("hierarchical")).toLower();
    // Only "flat" (in any case) selects OPCFlat; any other text gives OPCHierarchical.
    d.organization = org == u"flat" ? OPCFlat : OPCHierarchical;
    d.minUpdateRate = static_cast<int32_t>(whole(o, "minUpdateRate", 100, 0, kInt32Max, where));
    d.updateRateStep = static_cast<int32_t>(whole(o, "updateRateStep", 0, 0, kInt32Max, where));
    // Bandwidth may be -1, which is also its default; otherwise it must be non-negative.
    d.bandwidth = static_cast<int32_t>(whole(o, "bandwidth", -1, -1, kInt32Max, where));
    // Without the key, publicGroups keeps ServerDef's value. With the key, even an empty list
    // replaces it.
    if (o.contains(QStringLiteral("publicGroups"))) {
      QStringList names;
      for (const auto& n : array(o, "publicGroups", where)) names.append(n.toString());
      d.publicGroups = names;
    }
    const QJsonObject texts = object(o, "errorTexts", where);
    for (auto it = texts.begin(); it != texts.end(); ++it)
      d.errorTexts[code(QJsonValue(it.key()), where + QStringLiteral(".errorTexts"))] = it.value().toString();
    for (const auto& p : array(o, "accessPaths", where)) d.accessPaths.append(p.toString());
    d.asyncDelayMs = static_cast<int32_t>(whole(o, "asyncDelayMs", 0, 0, kInt32Max, where));
    d.shutdownGraceMs = static_cast<int32_t>(whole(o, "shutdownGraceMs", 3000, 0, kInt32Max, where));
    d.service = o.value(QStringLiteral("service")).toBool(false);
    d.browsable = o.value(QStringLiteral("browsable")).toBool(true);

    // The order below matters. The separator is set before the tree is built, the index is rebuilt
    // after all branches are added, and aliases are resolved last because findLeaf uses that
    // index.
    auto s = std::make_shared<sim::SimServer>(std::move(d), computer, values);
    s->space().setSeparator(o.value(QStringLiteral("separator")).toString(QStringLiteral(".")));
    branch(s->space().root(), object(o, "space", where), field(where, "space"));
    s->space().rebuildIndex();
    resolveAliases(*s, s->space().root(), where);
    return s;
  }

  // Aliases written in the world file take the type and behaviour of the item they stand for.
  void resolveAliases(sim::SimServer& server, sim::Node& node, const QString& where) const {
    // Only listed leaves are visited; leaves made by a generator are not alias-resolved here.
    for (auto& leaf : node.leaves) {
      if (leaf->aliasTarget.isEmpty()) continue;
      // The target must exist and must not itself be an alias, so alias chains are rejected.
      sim::LeafRef target = server.space().findLeaf(leaf->aliasTarget);
      if (!target || !target.def->aliasTarget.isEmpty())
        fail(where, QStringLiteral("alias %1: no item %2").arg(leaf->name, leaf->aliasTarget));
      // The alias takes over the target's whole definition, including type, kind, range and
      // quality. It keeps its own name, id and properties, and records which item and index it
      // stands for.
      sim::LeafDef copy = *target.def;
      copy.name = leaf->name;
      copy.itemId = leaf->itemId;
      copy.aliasTarget = target.itemId;
      copy.aliasIndex = target.index;
      copy.props = leaf->props;
      // An alias gets the AliasOf property set to the target's item id, unless its own props
      // already set it.
      if (!copy.props.count(prop::AliasOf)) copy.props[prop::AliasOf] = rt::Variant(target.itemId);
      *leaf = copy;
    }
    for (auto& b : node.branches) resolveAliases(server, *b, where);
  }

  void servers(const QJsonArray& list, sim::Computer& computer, const sim::ValueModel* values,
               const QString& where) const {
    for (int i = 0; i < list.size(); ++i) {
      const QString w = QStringLiteral("%1.servers[%2]").arg(where).arg(i);
      auto s = server(object(list.at(i), w), &computer, values, w);
      // A ProgID may appear only once per computer; the same ProgID on different computers is
      // allowed.
      if (computer.serverByProgId(s->def().progId)) fail(w, QStringLiteral("ProgID %1 twice").arg(s->def().progId));
      computer.servers.push_back(std::move(s));
    }
  }

  // Compiles one entry of "faults" into a step that install() runs against the world. Options are
  // read and checked now, so an invalid entry fails at load, not while running. "at" is measured
  // from the moment the step runs.
  std::function<void(World&)> faultStep(const QJsonObject& o, const QString& where) const {
    const QString action = o.value(QStringLiteral("action")).toString().toLower();
    const QString server = o.value(QStringLiteral("server")).toString();
    const QString computer = o.value(QStringLiteral("computer")).toString();
    // -1 means the step acts as soon as it runs.
    const int64_t at = whole(o, "at", -1, 0, kMaxMs, where);
    std::function<void(World&)> act;
    // A "fail" or "slow" entry becomes a CallFault rule. A failing rule may also carry a delay.
    // "fail" requires a code: an absent code fails code() with "a number is expected".
    if (action == u"fail" || action == u"slow") {
      CallFault f;
      f.progId = server;
      f.computer = computer;
      f.member = o.value(QStringLiteral("member")).toString(QStringLiteral("*"));
      if (action == u"fail") f.code = code(o.value(QStringLiteral("code")), where + QStringLiteral(".code"));
      f.description = o.value(QStringLiteral("description")).toString();
      f.delayMs = static_cast<int32_t>(whole(o, "delayMs", 0, 0, kInt32Max, where));
      f.nth = whole(o, "nth", 1, 1, kMaxGeneratedNumber, where);
      f.times = whole(o, "times", 1, 0, kMaxGeneratedNumber, where);
      if (action == u"slow" && f.delayMs <= 0) fail(where, QStringLiteral("a slow call needs delayMs"));
      // The rule is added at once. A given "at" only moves fromMs, so calls start to count that
      // many milliseconds after the step ran rather than the rule being added later. "every" is
      // not read for these actions.
      return [f, at](World& w) {
        CallFault rule = f;
        if (at >= 0) rule.fromMs = rt::EventLoop::instance().nowMs() + at;
        w.faults().add(rule);
      };
    }
    if (action == u"shutdown") {
      const QString reason = o.value(QStringLiteral("reason")).toString(QStringLiteral("The server is shutting down."));
      // Shutdown's downMs defaults to 0, while "lose" defaults to -1. -1 means the server stays
      // down until a restore.
      const int64_t down = whole(o, "downMs", 0, -1, kMaxMs, where);
      act = [=](World& w) { w.faults().shutdown(server, reason, down, computer); };
    } else if (action == u"lose") {
      const int64_t down = whole(o, "downMs", -1, -1, kMaxMs, where);
      const int32_t c = o.contains(QStringLiteral("code")) ? code(o.value(QStringLiteral("code")), field(where, "code"))
                                                           : result::RPC_E_DISCONNECTED;
      act = [=](World& w) { w.faults().loseServer(server, down, c, computer); };
    } else if (action == u"restore") {
      act = [=](World& w) { w.faults().restoreServer(server, computer); };
    } else if (action == u"unreachable" || action == u"reachable") {
      const bool reachable = action == u"reachable";
      // With forMs at 0 or more, an "unreachable" step makes the computer reachable again after
      // that time. That restore goes to net::Network directly, not through Faults.
      const int64_t forMs = whole(o, "forMs", -1, -1, kMaxMs, where);
      act = [=](World& w) {
        w.faults().setComputerReachable(computer, reachable);
        if (!reachable && forMs >= 0)
          w.faults().at(forMs, [computer] { net::Network::instance().setReachable(computer, true); });
      };
    } else if (action == u"servicestate") {
      const auto state =
          static_cast<uint32_t>(inRange(o.value(QStringLiteral("state")), 0, kUInt32Max, field(where, "state")));
      act = [=](World& w) { w.faults().setServiceState(state); };
    } else if (action == u"quality") {
      const QString item = o.value(QStringLiteral("item")).toString();
      const QJsonValue q = o.value(QStringLiteral("quality"));
      std::optional<int32_t> quality;
      // A null or absent quality gives nullopt, which returns the item to its own quality.
      if (!q.isNull() && !q.isUndefined())
        quality = static_cast<int32_t>(inRange(q, 0, 0xFFFF, field(where, "quality")));
      act = [=](World& w) { w.faults().setItemQuality(server, item, quality, computer); };
    } else {
      fail(where, QStringLiteral("unknown action '%1'").arg(action));
    }
    // With "every", the action repeats. It first runs at "at", or one period in when "at" is
    // absent. For example, at 2000 and every 5000 give 2000, 7000, 12000 and so on; every 5000
    // alone gives 5000, 10000 and so on.
    const int64_t every = whole(o, "every", 0, 0, kMaxMs, where);
    if (every > 0)
      return [act, at, every](World& w) { w.faults().every(at < 0 ? every : at, every, [act, &w] { act(w); }); };
    if (at < 0) return act;
    // The inner lambdas capture the world by reference, so the world must outlive its timers.
    return [act, at](World& w) { w.faults().at(at, [act, &w] { act(w); }); };
  }
};

// Parses the text, then reads the fields in a fixed order: epoch, service state, local servers,
// the network tree with its remote computers and their servers, and finally the fault script. The
// first invalid field raises error 5 and no world is returned.
std::shared_ptr<World> World::fromJson(const QByteArray& json, const QString& origin) {
  WorldBuilder b{origin};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // A document that is valid JSON but not an object also fails here. Its parse error is NoError,
  // so the message says an object is expected.
  if (doc.isNull() || !doc.isObject()) {
    // The place of a syntax error as an editor shows it: line and column, from 1.
    const QByteArray before = json.left(error.offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    b.fail(QStringLiteral("line %1, column %2").arg(before.count('\n') + 1).arg(error.offset - lineStart + 1),
           error.error == QJsonParseError::NoError ? QStringLiteral("an object is expected") : error.errorString());
  }
  const QJsonObject root = doc.object();
  auto world = std::make_shared<World>();
  if (root.contains(QStringLiteral("epoch"))) {
    // A non-text epoch reads as empty text and fails as "not a date".
    auto d = WorldBuilder::dateFromText(root.value(QStringLiteral("epoch")).toString());
    if (!d) b.fail(QStringLiteral("epoch"), QStringLiteral("not a date"));
    world->epoch_ = *d;
  }
  // The service state defaults to 3 and may be any 32-bit unsigned value.
  world->serviceState_ = static_cast<uint32_t>(b.whole(root, "serviceState", 3, 0, kUInt32Max, {}));
  const QJsonObject local = b.object(root, "local", {});
  // Local servers go onto the computer that World() creates; this computer is never read from the
  // network list.
  b.servers(b.array(local, "servers", QStringLiteral("local")), *world->local_, &world->values_,
            QStringLiteral("local"));

  const QJsonObject network = b.object(root, "network", {});
  world->network_->setOwnDomain(network.value(QStringLiteral("ownDomain")).toString());
  world->network_->setLanRoot(network.value(QStringLiteral("lanRoot")).toString());
  const QJsonArray providers = b.array(network, "providers", QStringLiteral("network"));
  for (int p = 0; p < providers.size(); ++p) {
    const QString pw = QStringLiteral("network.providers[%1]").arg(p);
    const QJsonObject po = b.object(providers.at(p), pw);
    net::Provider& provider = world->network_->addProvider(po.value(QStringLiteral("name")).toString());
    // openError is set only when the key is present, so an absent key leaves the Provider's own
    // value in place.
    if (po.contains(QStringLiteral("openError")))
      provider.openError = static_cast<net::DWORD>(b.whole(po, "openError", 0, 0, kUInt32Max, pw));
    provider.errorText = po.value(QStringLiteral("errorText")).toString();
    const QJsonArray domains = b.array(po, "domains", pw);
    for (int d = 0; d < domains.size(); ++d) {
      const QString dw = QStringLiteral("%1.domains[%2]").arg(pw).arg(d);
      const QJsonObject dob = b.object(domains.at(d), dw);
      net::Domain& domain = world->network_->addDomain(provider, dob.value(QStringLiteral("name")).toString());
      domain.comment = dob.value(QStringLiteral("comment")).toString();
      if (dob.contains(QStringLiteral("openError")))
        domain.openError = static_cast<net::DWORD>(b.whole(dob, "openError", 0, 0, kUInt32Max, dw));
      domain.errorText = dob.value(QStringLiteral("errorText")).toString();
      const QJsonArray computers = b.array(dob, "computers", dw);
      for (int c = 0; c < computers.size(); ++c) {
        const QString cw = QStringLiteral("%1.computers[%2]").arg(dw).arg(c);
        const QJsonObject co = b.object(computers.at(c), cw);
        // Names are normalized before the checks below, so two spellings that normalize to the
        // same name count as the same computer.
        const QString name = net::Network::normalize(co.value(QStringLiteral("name")).toString());
        if (name.isEmpty()) b.fail(cw, QStringLiteral("a computer needs a name"));
        if (net::Network::isLocalName(name))
          b.fail(cw, QStringLiteral("this computer is not part of the network list"));
        // world->computer() finds remotes already added from any provider or domain, so a name may
        // appear only once in the whole network.
        if (world->computer(name)) b.fail(cw, QStringLiteral("computer %1 twice").arg(name));
        net::Computer& nc = world->network_->addComputer(domain, name);
        nc.comment = co.value(QStringLiteral("comment")).toString();
        nc.reachable = co.value(QStringLiteral("reachable")).toBool(true);
        nc.requiresConnection = co.value(QStringLiteral("requiresConnection")).toBool(false);
        const QString logon = co.value(QStringLiteral("logon")).toString(QStringLiteral("accept")).toLower();
        // Any logon text other than "refuse", "cancel" or "credentials" is read as "accept".
        nc.logon = logon == u"refuse"        ? net::Computer::Logon::Refuse
                   : logon == u"cancel"      ? net::Computer::Logon::Cancel
                   : logon == u"credentials" ? net::Computer::Logon::Credentials
                                             : net::Computer::Logon::Accept;
        // A credentials logon needs an account name and a sha256; the salt may be empty.
        if (nc.logon == net::Computer::Logon::Credentials) {
          const QJsonObject account = co.value(QStringLiteral("account")).toObject();
          nc.account = account.value(QStringLiteral("name")).toString();
          nc.salt = account.value(QStringLiteral("salt")).toString();
          nc.sha256 = account.value(QStringLiteral("sha256")).toString();
          if (nc.account.isEmpty() || nc.sha256.isEmpty())
            b.fail(cw, QStringLiteral("a logon by credentials needs an account with a name and sha256"));
        }
        // Each computer has two entries: the network entry above, and this simulated computer that
        // holds the servers. Both carry the normalized name.
        auto sc = std::make_shared<sim::Computer>();
        sc->name = name;
        b.servers(b.array(co, "servers", cw), *sc, &world->values_, cw);
        world->remotes_.push_back(std::move(sc));
      }
    }
  }

  // Fault entries are only compiled here; the steps run in file order when the world is installed.
  const QJsonArray faults = b.array(root, "faults", {});
  for (int i = 0; i < faults.size(); ++i) {
    const QString fw = QStringLiteral("faults[%1]").arg(i);
    world->script_.push_back(b.faultStep(b.object(faults.at(i), fw), fw));
  }
  return world;
}

}  // namespace opc
