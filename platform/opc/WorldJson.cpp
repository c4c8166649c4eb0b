// Reading a world from its JSON text.
#include "platform/opc/World.h"

#include "platform/net/Network.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace opc {

struct WorldBuilder {
  QString origin;

  [[noreturn]] void fail(const QString& where, const QString& what) const {
    rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("World"),
              QStringLiteral("%1: %2: %3").arg(origin.isEmpty() ? QStringLiteral("world") : origin, where, what));
  }

  static std::optional<double> dateFromText(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    if (dt.timeSpec() == Qt::LocalTime && !text.endsWith(u'Z') && !text.contains(u'+')) dt.setTimeSpec(Qt::UTC);
    return double(dt.toMSecsSinceEpoch()) / 86400000.0 + 25569.0;
  }

  int64_t integer(const QJsonValue& v, const QString& where) const {
    if (v.isDouble()) return static_cast<int64_t>(v.toDouble());
    if (v.isString()) {
      QString s = v.toString().trimmed();
      bool ok = false;
      int64_t n = 0;
      if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
          s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        n = static_cast<int64_t>(s.mid(2).toULongLong(&ok, 16));
      else
        n = s.toLongLong(&ok);
      if (ok) return n;
    }
    fail(where, QStringLiteral("a number is expected"));
  }

  int32_t code(const QJsonValue& v, const QString& where) const { return static_cast<int32_t>(integer(v, where)); }

  // A value of the world file in a canonical type.
  rt::Variant value(const QJsonValue& v, rt::VarType vt, int length, const QString& where) const {
    if (vt & rt::VT_ARRAY) {
      const rt::VarType base = vt & rt::VT_TYPEMASK;
      std::vector<rt::Variant> elements;
      if (v.isArray()) {
        for (const auto& e : v.toArray())
          elements.push_back(value(e, base == rt::VT_VARIANT ? rt::VT_EMPTY : base, 0, where));
      } else {
        for (int i = 0; i < std::max(1, length); ++i)
          elements.push_back(value(v, base == rt::VT_VARIANT ? rt::VT_R8 : base, 0, where));
      }
      return rt::Variant(rt::SafeArray::vector(base, 0, std::move(elements)));
    }
    if (vt == rt::VT_EMPTY) {  // the type of the JSON value itself
      if (v.isString()) return rt::Variant(v.toString());
      if (v.isBool()) return rt::Variant(v.toBool());
      if (v.isDouble()) return rt::Variant(v.toDouble());
      return {};
    }
    if (vt == rt::VT_BSTR) {
      if (v.isString()) return rt::Variant(v.toString());
      if (v.isDouble()) return rt::Variant(QString::number(v.toDouble(), 'g', 15));
      if (v.isBool()) return rt::Variant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
      return rt::Variant(QString());
    }
    if (vt == rt::VT_VARIANT) vt = rt::VT_R8;
    double x = 0;
    if (v.isDouble())
      x = v.toDouble();
    else if (v.isBool())
      x = v.toBool() ? 1 : 0;
    else if (v.isString()) {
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
    return sim::ValueModel::fromNumber(x, vt);
  }

  // A property value: typed by the JSON value, or {"type": "I2", "value": ...}.
  rt::Variant propertyValue(const QJsonValue& v, const QString& where) const {
    if (v.isObject()) {
      const QJsonObject o = v.toObject();
      // A property that only names itself or fails to read needs no value.
      if (!o.contains(QStringLiteral("type")) &&
          (o.contains(QStringLiteral("error")) || o.contains(QStringLiteral("description"))))
        return o.contains(QStringLiteral("value")) ? propertyValue(o.value(QStringLiteral("value")), where)
                                                   : rt::Variant();
      auto vt = sim::varTypeFromName(o.value(QStringLiteral("type")).toString());
      if (!vt) fail(where, QStringLiteral("unknown type"));
      return value(o.value(QStringLiteral("value")), *vt, 0, where);
    }
    if (v.isDouble()) {
      const double d = v.toDouble();
      if (d == double(int32_t(d))) return rt::Variant(static_cast<int32_t>(d));
      return rt::Variant(d);
    }
    if (v.isArray()) {
      const QJsonArray rows = v.toArray();
      const bool table = !rows.isEmpty() && rows.at(0).isArray();
      if (!table) {
        std::vector<rt::Variant> elements;
        for (const auto& e : rows) elements.emplace_back(e.isString() ? e.toString() : QString::number(e.toDouble()));
        return rt::Variant(rt::SafeArray::vector(rt::VT_BSTR, 0, std::move(elements)));
      }
      // Rows of texts: a two-dimensional array of texts, rows in the first dimension from 0.
      uint32_t columns = 0;
      for (const auto& r : rows) columns = std::max<uint32_t>(columns, static_cast<uint32_t>(r.toArray().size()));
      rt::SafeArray a(rt::VT_BSTR, {rt::ArrayBound{0, static_cast<uint32_t>(rows.size())}, rt::ArrayBound{0, columns}});
      for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        for (uint32_t c = 0; c < columns; ++c) {
          const QJsonValue cell = static_cast<int>(c) < row.size() ? row.at(static_cast<int>(c)) : QJsonValue();
          a.at({r, static_cast<int32_t>(c)}) = rt::Variant(cell.isString()   ? cell.toString()
                                                           : cell.isDouble() ? QString::number(cell.toDouble())
                                                                             : QString());
        }
      }
      return rt::Variant(std::move(a));
    }
    return value(v, rt::VT_EMPTY, 0, where);
  }

  std::map<int32_t, rt::Variant> properties(const QJsonValue& v, const QString& where) const {
    std::map<int32_t, rt::Variant> props;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool ok = false;
      const int id = it.key().toInt(&ok);
      if (!ok) fail(where, QStringLiteral("property id '%1' is not a number").arg(it.key()));
      props[id] = propertyValue(it.value(), where + QStringLiteral(".props.") + it.key());
    }
    return props;
  }

  static int32_t accessOf(const QJsonValue& v, int32_t fallback) {
    if (v.isDouble()) return v.toInt();
    const QString s = v.toString().toUpper();
    if (s.isEmpty()) return fallback;
    return (s.contains(u'R') ? OPCReadable : 0) | (s.contains(u'W') ? OPCWritable : 0);
  }

  sim::LeafDef leaf(const QJsonObject& o, const QString& where) const {
    sim::LeafDef d;
    d.name = o.value(QStringLiteral("name")).toString();
    d.itemId = o.value(QStringLiteral("id")).toString();
    const QString typeName = o.value(QStringLiteral("type")).toString(QStringLiteral("R8"));
    auto vt = sim::varTypeFromName(typeName);
    if (!vt) fail(where, QStringLiteral("unknown type '%1'").arg(typeName));
    d.type = *vt;
    d.arrayLength = o.value(QStringLiteral("length")).toInt(4);
    auto kind = sim::valueKindFromName(o.value(QStringLiteral("kind")).toString());
    if (!kind) fail(where, QStringLiteral("unknown kind '%1'").arg(o.value(QStringLiteral("kind")).toString()));
    d.kind = *kind;
    const bool memory = d.kind == sim::ValueKind::Memory;
    d.access = accessOf(o.value(QStringLiteral("access")), memory ? (OPCReadable | OPCWritable) : OPCReadable);
    d.low = o.value(QStringLiteral("low")).toDouble(0);
    d.high = o.value(QStringLiteral("high")).toDouble(100);
    d.periodMs = static_cast<int64_t>(o.value(QStringLiteral("periodMs")).toDouble(10000));
    d.stepMs = static_cast<int64_t>(o.value(QStringLiteral("stepMs")).toDouble(1000));
    d.increment = o.value(QStringLiteral("increment")).toDouble(1);
    for (const auto& t : o.value(QStringLiteral("texts")).toArray()) d.texts.append(t.toString());
    d.quality = static_cast<int32_t>(o.value(QStringLiteral("quality")).toInt(192));
    const QJsonValue eu = o.value(QStringLiteral("eu"));
    if (eu.isObject()) {
      const QJsonObject e = eu.toObject();
      const QString t = e.value(QStringLiteral("type")).toString(QStringLiteral("analog")).toLower();
      d.euType = t == u"enumerated" ? OPCEnumerated : t == u"none" ? OPCNoEnum : OPCAnalog;
      d.euLow = e.value(QStringLiteral("low")).toDouble(d.low);
      d.euHigh = e.value(QStringLiteral("high")).toDouble(d.high);
      for (const auto& t2 : e.value(QStringLiteral("texts")).toArray()) d.euTexts.append(t2.toString());
    }
    d.units = o.value(QStringLiteral("units")).toString();
    d.description = o.value(QStringLiteral("description")).toString();
    d.checkRange = o.value(QStringLiteral("checkRange")).toBool(false);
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
    if (!initial.isUndefined())
      d.initial = value(initial, d.type, d.arrayLength, where + QStringLiteral(".value"));
    else if ((d.type & rt::VT_TYPEMASK) == rt::VT_BSTR && !(d.type & rt::VT_ARRAY))
      d.initial = rt::Variant(d.texts.isEmpty() ? QString() : d.texts.first());
    else
      d.initial = value(QJsonValue(d.kind == sim::ValueKind::Memory || d.kind == sim::ValueKind::Constant ? d.low : 0),
                        d.type, d.arrayLength, where);
    return d;
  }

  void branch(sim::Node& node, const QJsonObject& o, const QString& where) const {
    node.props = properties(o.value(QStringLiteral("props")), where);
    node.objectKey = o.value(QStringLiteral("objectKey")).toString();
    for (const auto& row : o.value(QStringLiteral("scope")).toArray()) {
      QStringList fields;
      for (const auto& f : row.toArray()) fields.append(f.isString() ? f.toString() : QString::number(f.toDouble()));
      node.scope.push_back(fields);
    }
    const QJsonArray leaves = o.value(QStringLiteral("leaves")).toArray();
    for (int i = 0; i < leaves.size(); ++i) {
      const QString w = QStringLiteral("%1.leaves[%2]").arg(where).arg(i);
      auto d = std::make_shared<sim::LeafDef>(leaf(leaves.at(i).toObject(), w));
      if (d->name.isEmpty()) fail(w, QStringLiteral("a leaf needs a name"));
      node.leaves.push_back(std::move(d));
    }
    const QJsonArray branches = o.value(QStringLiteral("branches")).toArray();
    for (int i = 0; i < branches.size(); ++i) {
      const QString w = QStringLiteral("%1.branches[%2]").arg(where).arg(i);
      const QJsonObject b = branches.at(i).toObject();
      auto child = std::make_unique<sim::Node>();
      child->name = b.value(QStringLiteral("name")).toString();
      child->itemId = b.value(QStringLiteral("id")).toString();
      if (child->name.isEmpty()) fail(w, QStringLiteral("a branch needs a name"));
      branch(*child, b, w);
      child->parent = &node;
      node.branches.push_back(std::move(child));
    }
    const QJsonValue gen = o.value(QStringLiteral("generate"));
    if (gen.isObject()) {
      const QJsonObject g = gen.toObject();
      auto generator = std::make_shared<sim::Generator>();
      const int64_t start = static_cast<int64_t>(g.value(QStringLiteral("start")).toDouble(1));
      generator->branches =
          sim::NamePattern::parse(g.value(QStringLiteral("branchName")).toString(QStringLiteral("Branch{000}")),
                                  static_cast<int64_t>(g.value(QStringLiteral("branches")).toDouble(0)), start);
      generator->leaves =
          sim::NamePattern::parse(g.value(QStringLiteral("leafName")).toString(QStringLiteral("Item{00000}")),
                                  static_cast<int64_t>(g.value(QStringLiteral("leaves")).toDouble(0)), start);
      generator->leaf = leaf(g.value(QStringLiteral("leaf")).toObject(), where + QStringLiteral(".generate.leaf"));
      if (generator->leaves.count <= 0) fail(where, QStringLiteral("generate needs a number of leaves"));
      node.gen = std::move(generator);
    }
  }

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
      static const QUuid ns(QStringLiteral("{6f1c2a8e-1f3b-4c8e-9a52-3d3e2b7f5a10}"));
      d.clsid = QUuid::createUuidV5(ns, d.progId.toLower()).toString().toUpper();
    }
    if (!d.clsid.startsWith(u'{')) d.clsid = u'{' + d.clsid + u'}';
    d.description = o.value(QStringLiteral("description")).toString(d.progId);
    d.vendor = o.value(QStringLiteral("vendor")).toString();
    d.exe = o.value(QStringLiteral("exe")).toString(QStringLiteral("C:\\Program Files\\OPC\\%1.exe").arg(d.progId));
    const QJsonValue version = o.value(QStringLiteral("version"));
    QStringList parts = version.isString() ? version.toString().split(u'.') : QStringList();
    if (version.isArray())
      for (const auto& p : version.toArray()) parts.append(QString::number(p.toInt()));
    if (parts.size() > 0) d.majorVersion = static_cast<int16_t>(parts[0].toInt());
    if (parts.size() > 1) d.minorVersion = static_cast<int16_t>(parts[1].toInt());
    if (parts.size() > 2) d.buildNumber = static_cast<int16_t>(parts[2].toInt());
    d.da = o.value(QStringLiteral("da")).toInt(2);
    if (d.da != 1 && d.da != 2) fail(where, QStringLiteral("da must be 1 or 2"));
    if (o.contains(QStringLiteral("locales"))) {
      d.locales.clear();
      for (const auto& l : o.value(QStringLiteral("locales")).toArray()) d.locales.push_back(l.toInt());
    }
    d.localeId = o.value(QStringLiteral("localeId")).toInt(d.locales.empty() ? 1033 : d.locales.front());
    const QJsonValue security = o.value(QStringLiteral("security"));
    if (security.isObject()) {
      d.security = true;
      for (const auto& u : security.toObject().value(QStringLiteral("users")).toArray()) {
        const QJsonObject uo = u.toObject();
        d.users.push_back({uo.value(QStringLiteral("name")).toString(), uo.value(QStringLiteral("salt")).toString(),
                           uo.value(QStringLiteral("sha256")).toString().toLower().toLatin1()});
      }
    } else {
      d.security = security.toBool(false);
    }
    const QString org = o.value(QStringLiteral("organization")).toString(QStringLiteral("hierarchical")).toLower();
    d.organization = org == u"flat" ? OPCFlat : OPCHierarchical;
    d.minUpdateRate = o.value(QStringLiteral("minUpdateRate")).toInt(100);
    d.updateRateStep = o.value(QStringLiteral("updateRateStep")).toInt(0);
    d.bandwidth = static_cast<int32_t>(integer(
        o.value(QStringLiteral("bandwidth")).isUndefined() ? QJsonValue(-1) : o.value(QStringLiteral("bandwidth")),
        where));
    if (o.value(QStringLiteral("publicGroups")).isArray()) {
      QStringList names;
      for (const auto& n : o.value(QStringLiteral("publicGroups")).toArray()) names.append(n.toString());
      d.publicGroups = names;
    }
    const QJsonObject texts = o.value(QStringLiteral("errorTexts")).toObject();
    for (auto it = texts.begin(); it != texts.end(); ++it)
      d.errorTexts[code(QJsonValue(it.key()), where + QStringLiteral(".errorTexts"))] = it.value().toString();
    for (const auto& p : o.value(QStringLiteral("accessPaths")).toArray()) d.accessPaths.append(p.toString());
    d.asyncDelayMs = o.value(QStringLiteral("asyncDelayMs")).toInt(0);
    d.shutdownGraceMs = o.value(QStringLiteral("shutdownGraceMs")).toInt(3000);
    d.service = o.value(QStringLiteral("service")).toBool(false);
    d.browsable = o.value(QStringLiteral("browsable")).toBool(true);

    auto s = std::make_shared<sim::SimServer>(std::move(d), computer, values);
    s->space().setSeparator(o.value(QStringLiteral("separator")).toString(QStringLiteral(".")));
    branch(s->space().root(), o.value(QStringLiteral("space")).toObject(), where + QStringLiteral(".space"));
    s->space().rebuildIndex();
    resolveAliases(*s, s->space().root(), where);
    return s;
  }

  // Aliases written in the world file take the type and behaviour of the item they stand for.
  void resolveAliases(sim::SimServer& server, sim::Node& node, const QString& where) const {
    for (auto& leaf : node.leaves) {
      if (leaf->aliasTarget.isEmpty()) continue;
      sim::LeafRef target = server.space().findLeaf(leaf->aliasTarget);
      if (!target || !target.def->aliasTarget.isEmpty())
        fail(where, QStringLiteral("alias %1: no item %2").arg(leaf->name, leaf->aliasTarget));
      sim::LeafDef copy = *target.def;
      copy.name = leaf->name;
      copy.itemId = leaf->itemId;
      copy.aliasTarget = target.itemId;
      copy.aliasIndex = target.index;
      copy.props = leaf->props;
      if (!copy.props.count(prop::AliasOf)) copy.props[prop::AliasOf] = rt::Variant(target.itemId);
      *leaf = copy;
    }
    for (auto& b : node.branches) resolveAliases(server, *b, where);
  }

  void servers(const QJsonArray& list, sim::Computer& computer, const sim::ValueModel* values,
               const QString& where) const {
    for (int i = 0; i < list.size(); ++i) {
      const QString w = QStringLiteral("%1.servers[%2]").arg(where).arg(i);
      auto s = server(list.at(i).toObject(), &computer, values, w);
      if (computer.serverByProgId(s->def().progId)) fail(w, QStringLiteral("ProgID %1 twice").arg(s->def().progId));
      computer.servers.push_back(std::move(s));
    }
  }

  std::function<void(World&)> faultStep(const QJsonObject& o, const QString& where) const {
    const QString action = o.value(QStringLiteral("action")).toString().toLower();
    const QString server = o.value(QStringLiteral("server")).toString();
    const QString computer = o.value(QStringLiteral("computer")).toString();
    const int64_t at = o.contains(QStringLiteral("at")) ? integer(o.value(QStringLiteral("at")), where) : -1;
    std::function<void(World&)> act;
    if (action == u"fail" || action == u"slow") {
      CallFault f;
      f.progId = server;
      f.computer = computer;
      f.member = o.value(QStringLiteral("member")).toString(QStringLiteral("*"));
      if (action == u"fail") f.code = code(o.value(QStringLiteral("code")), where + QStringLiteral(".code"));
      f.description = o.value(QStringLiteral("description")).toString();
      f.delayMs = o.value(QStringLiteral("delayMs")).toInt(0);
      f.nth = static_cast<int64_t>(o.value(QStringLiteral("nth")).toDouble(1));
      f.times = static_cast<int64_t>(o.value(QStringLiteral("times")).toDouble(1));
      if (action == u"slow" && f.delayMs <= 0) fail(where, QStringLiteral("a slow call needs delayMs"));
      return [f, at](World& w) {
        CallFault rule = f;
        if (at >= 0) rule.fromMs = rt::EventLoop::instance().nowMs() + at;
        w.faults().add(rule);
      };
    }
    if (action == u"shutdown") {
      const QString reason = o.value(QStringLiteral("reason")).toString(QStringLiteral("The server is shutting down."));
      const int64_t down = static_cast<int64_t>(o.value(QStringLiteral("downMs")).toDouble(0));
      act = [=](World& w) { w.faults().shutdown(server, reason, down, computer); };
    } else if (action == u"lose") {
      const int64_t down = static_cast<int64_t>(o.value(QStringLiteral("downMs")).toDouble(-1));
      const int32_t c = o.contains(QStringLiteral("code")) ? code(o.value(QStringLiteral("code")), where)
                                                           : result::RPC_E_DISCONNECTED;
      act = [=](World& w) { w.faults().loseServer(server, down, c, computer); };
    } else if (action == u"restore") {
      act = [=](World& w) { w.faults().restoreServer(server, computer); };
    } else if (action == u"unreachable" || action == u"reachable") {
      const bool reachable = action == u"reachable";
      const int64_t forMs = static_cast<int64_t>(o.value(QStringLiteral("forMs")).toDouble(-1));
      act = [=](World& w) {
        w.faults().setComputerReachable(computer, reachable);
        if (!reachable && forMs >= 0)
          w.faults().at(forMs, [computer] { net::Network::instance().setReachable(computer, true); });
      };
    } else if (action == u"servicestate") {
      const auto state = static_cast<uint32_t>(integer(o.value(QStringLiteral("state")), where));
      act = [=](World& w) { w.faults().setServiceState(state); };
    } else if (action == u"quality") {
      const QString item = o.value(QStringLiteral("item")).toString();
      const QJsonValue q = o.value(QStringLiteral("quality"));
      std::optional<int32_t> quality;
      if (!q.isNull() && !q.isUndefined()) quality = static_cast<int32_t>(integer(q, where));
      act = [=](World& w) { w.faults().setItemQuality(server, item, quality, computer); };
    } else {
      fail(where, QStringLiteral("unknown action '%1'").arg(action));
    }
    if (at < 0) return act;
    return [act, at](World& w) { w.faults().at(at, [act, &w] { act(w); }); };
  }
};

std::shared_ptr<World> World::fromJson(const QByteArray& json, const QString& origin) {
  WorldBuilder b{origin};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (doc.isNull() || !doc.isObject())
    b.fail(QStringLiteral("offset %1").arg(error.offset),
           error.error == QJsonParseError::NoError ? QStringLiteral("an object is expected") : error.errorString());
  const QJsonObject root = doc.object();
  auto world = std::make_shared<World>();
  if (root.contains(QStringLiteral("epoch"))) {
    auto d = WorldBuilder::dateFromText(root.value(QStringLiteral("epoch")).toString());
    if (!d) b.fail(QStringLiteral("epoch"), QStringLiteral("not a date"));
    world->epoch_ = *d;
  }
  world->serviceState_ = static_cast<uint32_t>(root.value(QStringLiteral("serviceState")).toInt(3));
  b.servers(root.value(QStringLiteral("local")).toObject().value(QStringLiteral("servers")).toArray(), *world->local_,
            &world->values_, QStringLiteral("local"));

  const QJsonObject network = root.value(QStringLiteral("network")).toObject();
  world->network_->setOwnDomain(network.value(QStringLiteral("ownDomain")).toString());
  const QJsonArray providers = network.value(QStringLiteral("providers")).toArray();
  for (int p = 0; p < providers.size(); ++p) {
    const QJsonObject po = providers.at(p).toObject();
    const QString pw = QStringLiteral("network.providers[%1]").arg(p);
    net::Provider& provider = world->network_->addProvider(po.value(QStringLiteral("name")).toString());
    if (po.contains(QStringLiteral("openError")))
      provider.openError = static_cast<net::DWORD>(b.integer(po.value(QStringLiteral("openError")), pw));
    provider.errorText = po.value(QStringLiteral("errorText")).toString();
    const QJsonArray domains = po.value(QStringLiteral("domains")).toArray();
    for (int d = 0; d < domains.size(); ++d) {
      const QJsonObject dob = domains.at(d).toObject();
      const QString dw = QStringLiteral("%1.domains[%2]").arg(pw).arg(d);
      net::Domain& domain = world->network_->addDomain(provider, dob.value(QStringLiteral("name")).toString());
      domain.comment = dob.value(QStringLiteral("comment")).toString();
      if (dob.contains(QStringLiteral("openError")))
        domain.openError = static_cast<net::DWORD>(b.integer(dob.value(QStringLiteral("openError")), dw));
      domain.errorText = dob.value(QStringLiteral("errorText")).toString();
      const QJsonArray computers = dob.value(QStringLiteral("computers")).toArray();
      for (int c = 0; c < computers.size(); ++c) {
        const QJsonObject co = computers.at(c).toObject();
        const QString cw = QStringLiteral("%1.computers[%2]").arg(dw).arg(c);
        const QString name = net::Network::normalize(co.value(QStringLiteral("name")).toString());
        if (name.isEmpty()) b.fail(cw, QStringLiteral("a computer needs a name"));
        if (net::Network::isLocalName(name))
          b.fail(cw, QStringLiteral("this computer is not part of the network list"));
        if (world->computer(name)) b.fail(cw, QStringLiteral("computer %1 twice").arg(name));
        net::Computer& nc = world->network_->addComputer(domain, name);
        nc.comment = co.value(QStringLiteral("comment")).toString();
        nc.reachable = co.value(QStringLiteral("reachable")).toBool(true);
        nc.requiresConnection = co.value(QStringLiteral("requiresConnection")).toBool(false);
        const QString logon = co.value(QStringLiteral("logon")).toString(QStringLiteral("accept")).toLower();
        nc.logon = logon == u"refuse"   ? net::Computer::Logon::Refuse
                   : logon == u"cancel" ? net::Computer::Logon::Cancel
                                        : net::Computer::Logon::Accept;
        auto sc = std::make_shared<sim::Computer>();
        sc->name = name;
        b.servers(co.value(QStringLiteral("servers")).toArray(), *sc, &world->values_, cw);
        world->remotes_.push_back(std::move(sc));
      }
    }
  }

  const QJsonArray faults = root.value(QStringLiteral("faults")).toArray();
  for (int i = 0; i < faults.size(); ++i)
    world->script_.push_back(b.faultStep(faults.at(i).toObject(), QStringLiteral("faults[%1]").arg(i)));
  return world;
}

}  // namespace opc
