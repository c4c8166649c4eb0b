/*
 * Implements the client-side OPC server object and its group collection over a simulated world.
 * Connect resolves a ProgID through the chosen computer's registry, picks a running simulated
 * server and builds a shared Link that records the server's generation. Later members go through
 * link() or Link::enter, which raise a result error if the object is disconnected, the world is
 * gone, a remote computer is unreachable or the server's generation has changed. OPCGroups, its
 * groups and any browser hold the same Link, so Disconnect or destruction marks it unconnected for
 * them too. Groups are always dropped before a link is replaced or removed.
 */
#include "platform/opc/Link.h"
#include "platform/runtime/SystemTextLanguage.h"

#include <algorithm>
#include <atomic>

namespace opc {

namespace {
// The description of a call on a server object that is not connected, in English and German.
QString notConnectedText() {
  return rt::systemText("The OPC server object is not connected.", "Das OPC-Serverobjekt ist nicht verbunden.");
}
}  // namespace

namespace detail {

// Hands out group server handles from one counter shared by every OPCGroups collection in the
// process, starting at 1. The atomic post-increment returns 1, 2, 3 and so on, so handles never
// repeat, even across different servers.
int32_t nextServerHandle() {
  static std::atomic<int32_t> next{1};
  return next++;
}

// Reports without raising whether the link can still be used. It needs the connected flag, a
// server, an installed world, a server generation equal to the one saved at Connect and, for a
// remote computer, that computer still found and reachable.
bool Link::alive() const {
  if (!connected || !server || !World::installed()) return false;
  if (server->generation() != generation) return false;
  if (remote) {
    sim::Computer* c = World::current().computer(computer);
    if (!c || !c->reachable()) return false;
  }
  return true;
}

// Runs the same checks as alive() but raises the error of the first one that fails, in this order:
// not connected, world gone, remote computer unreachable, server generation changed. member names
// the call for the fault hook.
void Link::enter(const char* member) {
  auto check = [&] {
    if (!connected) raiseResult(result::E_FAIL, notConnectedText());
    if (!World::installed()) raiseResult(result::RPC_E_DISCONNECTED);
    if (remote) {
      sim::Computer* c = World::current().computer(computer);
      if (!c || !c->reachable()) rt::raise(rt::err::RemoteMachineUnavailable);  // the run-time's own text
    }
    if (server->generation() != generation) raiseResult(server->lostCode());
  };
  // What fails here fails before the server has answered: the call may have met a lost server.
  try {
    check();
    // The fault hook may raise for this computer, ProgID and member. The checks run again after
    // it, in case the hook changed the computer or the server.
    World::current().faults().beforeCall(computer, progId, QString::fromLatin1(member));
    check();
  } catch (rt::RuntimeError& e) {
    // Every run-time error from these steps is marked unanswered and then passed on unchanged.
    e.Unanswered = true;
    throw;
  }
}

}  // namespace detail

namespace {

// Removes at most one NUL character from the end: "Srv\0" becomes "Srv", while "Srv\0\0" keeps one
// NUL.
QString stripNul(const QString& s) {
  QString r = s;
  if (r.endsWith(QChar(0))) r.chop(1);
  return r;
}

// Turns a call argument into text. A string is kept as it is and an empty value gives empty text.
// A number gets up to 15 significant digits, so 3.0 gives "3" and 0.25 gives "0.25". Any other
// value raises a type mismatch.
QString textArg(const rt::Variant& v) {
  if (v.isString()) return v.rawString();
  if (v.isEmpty()) return {};
  if (auto n = sim::ValueModel::asNumber(v)) return QString::number(*n, 'g', 15);
  rt::raise(rt::err::TypeMismatch);
}

// A definition with da below 2 accepts every locale. Otherwise the ids 0, 1024 and 2048 always
// pass, and any other id must be in the definition's locale list.
bool localeAccepted(const sim::ServerDef& def, int32_t locale) {
  if (def.da < 2) return true;
  if (locale == 0 || locale == 1024 || locale == 2048) return true;
  return std::find(def.locales.begin(), def.locales.end(), locale) != def.locales.end();
}

}  // namespace

OPCServer::OPCServer() = default;

// Drops the groups first and clears connected on the shared Link, so groups and browsers still
// holding it fail in enter. It then detaches the link from the server.
OPCServer::~OPCServer() {
  if (groups_) groups_->dropAll();
  if (link_) {
    link_->connected = false;
    if (link_->server) link_->server->detach(link_.get());
  }
}

bool OPCServer::isConnected() const { return link_ && link_->connected; }

// Gate for members that need a connection. It raises the not-connected text when Connect never
// succeeded or Disconnect ran; otherwise Link::enter checks the link and runs the fault hook for
// member.
detail::Link& OPCServer::link(const char* member) {
  if (!link_) raiseResult(result::E_FAIL, notConnectedText());
  link_->enter(member);
  return *link_;
}

// Lists the ProgIDs registered on the named computer and needs no connection. An unknown or
// unreachable computer raises server unavailable and an inaccessible one raises access denied. The
// fault hook runs with an empty ProgID before the registry is read.
Array<QString> OPCServer::GetOPCServers(const QString& Node) {
  World& w = World::current();
  sim::Computer* c = w.computer(stripNul(Node));
  if (!c || !c->reachable()) raiseResult(result::RPC_S_SERVER_UNAVAILABLE);
  if (!c->accessible()) raiseResult(result::E_ACCESSDENIED);
  w.faults().beforeCall(c->name, {}, QStringLiteral("GetOPCServers"));
  const QStringList list = World::registeredServers(c->registry());
  return Array<QString>(std::vector<QString>(list.begin(), list.end()));
}

void OPCServer::Connect(const QString& ProgID, const QString& Node) {
  const QString progId = stripNul(ProgID);
  const QString node = stripNul(Node);
  // Only a link that is still alive blocks a new Connect. A link whose server was lost or whose
  // computer went away is replaced.
  if (link_ && link_->alive())
    raiseResult(result::E_FAIL, rt::systemText("The OPC server object is connected already.",
                                               "Das OPC-Serverobjekt ist bereits verbunden."));
  World& w = World::current();
  sim::Computer* c = w.computer(node);
  if (!c || !c->reachable()) raiseResult(result::RPC_S_SERVER_UNAVAILABLE);
  if (!c->accessible()) raiseResult(result::E_ACCESSDENIED);
  w.faults().beforeCall(c->name, progId, QStringLiteral("Connect"));
  // The ProgID is looked up under HKEY_CLASSES_ROOT as "<ProgID>\CLSID", and a blank ProgID skips
  // the lookup. Either way, a missing or empty CLSID raises class not registered.
  const auto clsid = progId.trimmed().isEmpty()
                         ? std::nullopt
                         : c->registry().string(reg::HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CLSID"), {});
  if (!clsid || clsid->isEmpty()) raiseResult(result::REGDB_E_CLASSNOTREG);
  sim::SimServer* s = c->serverByClsid(*clsid);
  const int64_t now = rt::EventLoop::instance().nowMs();
  // A server found by CLSID is refused when it is not up at this moment or is stopping; both cases
  // raise server execution failure.
  if (s && !s->isUp(now)) s = nullptr;
  if (s && s->stopping()) s = nullptr;
  if (!s) raiseResult(result::CO_E_SERVER_EXEC_FAILURE);
  s->restart();  // a server whose down time is over runs again

  // The old groups and link are dropped only here, after every check has passed, so a failed
  // Connect leaves an earlier connection as it was.
  if (groups_) groups_->dropAll();
  if (link_ && link_->server) link_->server->detach(link_.get());
  auto l = std::make_shared<detail::Link>();
  l->server = s->shared_from_this();
  // The generation is saved so that alive() and enter() notice when the server's generation moves
  // on.
  l->generation = s->generation();
  l->progId = progId;
  l->node = node;
  l->computer = c->name;
  l->remote = !c->local;
  l->localeId = s->def().localeId;
  l->owner = weak_from_this();
  std::weak_ptr<OPCServer> self = weak_from_this();
  // The server calls shutdown with a reason. The event is posted to the event loop rather than
  // raised at once, and it holds only a weak reference. It is dropped if this object is gone by
  // then, and skipped if no ServerShutDown handler is set.
  l->shutdown = [self](const QString& reason) {
    rt::EventLoop::instance().post([self, reason] {
      if (auto server = self.lock(); server && server->ServerShutDown) server->ServerShutDown(reason);
    });
  };
  s->attach(l);
  link_ = l;
  // The new collection shares the same Link, and its default group locale starts as the server's
  // locale.
  groups_ = std::make_shared<opc::OPCGroups>(weak_from_this(), link_);
  groups_->setDefaultGroupLocaleID(s->def().localeId);
}

// Does nothing when not connected. Otherwise it drops the groups, marks the link unconnected for
// any object still holding it, detaches it and forgets it, so ServerName and ServerNode return
// empty text afterwards.
void OPCServer::Disconnect() {
  if (!link_) return;
  if (groups_) groups_->dropAll();
  groups_.reset();
  link_->connected = false;
  if (link_->server) link_->server->detach(link_.get());
  link_.reset();
}

double OPCServer::StartTime() { return link("StartTime").server->startDate(); }
double OPCServer::CurrentTime() {
  // The call only checks the connection; the time comes from the world clock, not from the server.
  link("CurrentTime");
  return World::current().now();
}
double OPCServer::LastUpdateTime() { return link("LastUpdateTime").lastUpdate; }
int16_t OPCServer::MajorVersion() { return link("MajorVersion").server->def().majorVersion; }
int16_t OPCServer::MinorVersion() { return link("MinorVersion").server->def().minorVersion; }
int16_t OPCServer::BuildNumber() { return link("BuildNumber").server->def().buildNumber; }
QString OPCServer::VendorInfo() { return link("VendorInfo").server->def().vendor; }
int32_t OPCServer::ServerState() {
  auto& l = link("ServerState");
  // A stopping server reports suspended; any other reports running.
  return l.server->stopping() ? OPCSuspended : OPCRunning;
}
int32_t OPCServer::LocaleID() { return link("LocaleID").localeId; }
// Changes only the link's locale, not that of existing groups. An id the server does not accept
// raises invalid argument and keeps the old value.
void OPCServer::setLocaleID(int32_t value) {
  auto& l = link("LocaleID");
  if (!localeAccepted(l.server->def(), value)) raiseResult(result::E_INVALIDARG);
  l.localeId = value;
}
int32_t OPCServer::Bandwidth() { return link("Bandwidth").server->def().bandwidth; }
// Returns the collection made at Connect, the same object on each call until the next Connect.
std::shared_ptr<opc::OPCGroups> OPCServer::OPCGroups() {
  link("OPCGroups");
  return groups_;
}
Array<QString> OPCServer::PublicGroupNames() {
  auto& l = link("PublicGroupNames");
  const auto& names = l.server->def().publicGroups;
  // A definition without a public group list raises not implemented, while an empty list gives an
  // empty array.
  if (!names) raiseResult(result::E_NOTIMPL);
  return Array<QString>(std::vector<QString>(names->begin(), names->end()));
}
QString OPCServer::ServerName() {
  // Before any Connect or after Disconnect this gives empty text, but a link to a lost server
  // still raises through link().
  if (!link_) return {};
  return link("ServerName").progId;
}
QString OPCServer::ServerNode() {
  if (!link_) return {};
  return link("ServerNode").node;
}

std::shared_ptr<OPCBrowser> OPCServer::CreateBrowser() {
  auto& l = link("CreateBrowser");
  if (!l.server->def().browsable)
    raiseResult(result::E_FAIL, rt::systemText("The server does not offer a browser of its address space.",
                                               "Der Server bietet kein Durchsuchen seines Adressraums an."));
  return std::make_shared<OPCBrowser>(weak_from_this(), link_);
}

QString OPCServer::GetErrorString(int32_t ErrorCode) {
  QString text;
  // A server that is gone cannot be asked; the component then answers with its own texts.
  if (link_ && link_->alive())
    text = link("GetErrorString").server->errorText(ErrorCode);
  else
    text = standardErrorText(ErrorCode);
  // When neither source knows the code, the text holds its unsigned value as eight upper-case hex
  // digits. For example, -1 gives "Unknown error &HFFFFFFFF" and 255 gives "Unknown error
  // &H000000FF".
  if (text.isEmpty())
    text = QStringLiteral("Unknown error &H%1")
               .arg(QStringLiteral("%1").arg(static_cast<uint32_t>(ErrorCode), 8, 16, QLatin1Char('0')).toUpper());
  return text;
}

Array<int32_t> OPCServer::QueryAvailableLocaleIDs() {
  auto& l = link("QueryAvailableLocaleIDs");
  // A definition with da below 2 raises no interface instead of returning its locale list.
  if (l.server->def().da < 2) raiseResult(result::E_NOINTERFACE);
  return Array<int32_t>(l.server->def().locales);
}

void OPCServer::QueryAvailableProperties(const QString& ItemID, int32_t& Count, Array<int32_t>& PropertyIDs,
                                         Array<QString>& Descriptions, Array<int16_t>& DataTypes) {
  auto& l = link("QueryAvailableProperties");
  const auto list = l.server->availableProperties(ItemID);
  // The three output arrays are sized to the server's list and filled from index 1, so list entry
  // 0 lands at index 1. An empty list gives Count 0 and arrays of size 0.
  Count = static_cast<int32_t>(list.size());
  PropertyIDs = Array<int32_t>(Count);
  Descriptions = Array<QString>(Count);
  DataTypes = Array<int16_t>(Count);
  for (int32_t i = 1; i <= Count; ++i) {
    const auto& p = list[static_cast<size_t>(i - 1)];
    PropertyIDs(i) = p.id;
    Descriptions(i) = p.description;
    DataTypes(i) = static_cast<int16_t>(p.type);
  }
}

void OPCServer::GetItemProperties(const QString& ItemID, int32_t Count, const Array<int32_t>& PropertyIDs,
                                  Array<rt::Variant>& PropertyValues, Array<int32_t>& Errors) {
  auto& l = link("GetItemProperties");
  // Only the first Count ids are read. Count must lie between 1 and the size of PropertyIDs, or
  // invalid argument is raised before any value is read.
  if (Count < 1 || Count > PropertyIDs.size()) raiseResult(result::E_INVALIDARG);
  // One timestamp is taken, so every property in this call is read for the same moment.
  const int64_t now = l.now();
  Array<rt::Variant> values(Count);
  Array<int32_t> errors(Count);
  for (int32_t i = 1; i <= Count; ++i) errors(i) = l.server->property(ItemID, PropertyIDs(i), &values(i), now);
  // The results are built in local arrays and moved out only after the loop, so the caller's
  // arrays stay untouched if a read raises.
  PropertyValues = std::move(values);
  Errors = std::move(errors);
}

// Late-bound access to Security and ChangeUser, with names matched without regard to case. Both
// need a connection and a definition with security. Any other name, or a server without security,
// raises no such member.
rt::Variant OPCServer::CallByName(const QString& member, const std::vector<rt::Variant>& args) {
  auto noSuchMember = [] { rt::raise(rt::err::NoSuchMember); };
  if (member.compare(QLatin1String("Security"), Qt::CaseInsensitive) == 0) {
    auto& l = link("Security");
    if (!l.server->def().security) noSuchMember();
    return rt::Variant(true);
  }
  if (member.compare(QLatin1String("ChangeUser"), Qt::CaseInsensitive) == 0) {
    auto& l = link("ChangeUser");
    if (!l.server->def().security) noSuchMember();
    // Fewer than two arguments raise error 450; any arguments beyond the second are ignored.
    if (args.size() < 2)
      rt::raise(450, {},
                rt::systemText("Wrong number of arguments or invalid property assignment",
                               "Falsche Anzahl an Argumenten oder ungültige Zuweisung zu einer Eigenschaft"));
    const QString user = textArg(args[0]);
    const QString password = textArg(args[1]);
    // The user is stored on the link only after the server accepts the pair, so a rejected pair
    // keeps the previous user.
    if (!l.server->acceptsUser(user, password))
      raiseResult(result::E_ACCESSDENIED, rt::systemText("The user name or the password is not valid.",
                                                         "Der Benutzername oder das Kennwort ist ungültig."));
    l.user = user;
    return {};
  }
  noSuchMember();
  return {};
}

// ---- OPCGroups ----

OPCGroups::OPCGroups(std::weak_ptr<OPCServer> parent, std::shared_ptr<detail::Link> link)
    : parent_(std::move(parent)), link_(std::move(link)) {}

OPCGroups::~OPCGroups() { dropAll(); }

void OPCGroups::setDefaultGroupUpdateRate(int32_t value) {
  // A rate of 0 is accepted; only negative rates raise.
  if (value < 0) raiseResult(result::E_INVALIDARG);
  defaultUpdateRate_ = value;
}

void OPCGroups::setDefaultGroupDeadband(float value) {
  // The negated range test also rejects NaN, which fails both comparisons. 0 and 100 themselves
  // pass.
  if (!(value >= 0 && value <= 100)) raiseResult(result::E_INVALIDARG);
  defaultDeadband_ = value;
}

// Finds a group without raising. A string matches a name exactly, case included. A number is
// truncated toward zero and then matches a server handle when byHandle is set, or else a 1-based
// position, so 2.9 selects the second group. A miss gives null, and any other kind of value raises
// type mismatch.
std::shared_ptr<OPCGroup> OPCGroups::find(const rt::Variant& which, bool byHandle) {
  if (which.isString()) {
    for (auto& g : groups_)
      if (g->name_ == which.rawString()) return g;
    return nullptr;
  }
  auto n = sim::ValueModel::asNumber(which);
  if (!n) rt::raise(rt::err::TypeMismatch);
  const int64_t k = static_cast<int64_t>(*n);
  if (byHandle) {
    for (auto& g : groups_)
      if (g->serverHandle_ == k) return g;
    return nullptr;
  }
  if (k < 1 || k > static_cast<int64_t>(groups_.size())) return nullptr;
  return groups_[static_cast<size_t>(k - 1)];
}

// Item looks up by name or 1-based position, while GetOPCGroup and Remove take a name or a server
// handle. A miss raises invalid argument.
std::shared_ptr<OPCGroup> OPCGroups::Item(const rt::Variant& ItemSpecifier) {
  link_->enter("Item");
  auto g = find(ItemSpecifier, false);
  if (!g) raiseResult(result::E_INVALIDARG);
  return g;
}

std::shared_ptr<OPCGroup> OPCGroups::GetOPCGroup(const rt::Variant& ItemSpecifier) {
  link_->enter("GetOPCGroup");
  auto g = find(ItemSpecifier, true);
  if (!g) raiseResult(result::E_INVALIDARG);
  return g;
}

std::shared_ptr<OPCGroup> OPCGroups::Add(const rt::Variant& Name) {
  link_->enter("Add");
  const sim::SimServer& server = *link_->server;
  QString name = textArg(Name);
  // An empty name gets the first free "GroupN", counting from 1: with Group1 and Group3 taken, the
  // new group is Group2. A given name already in use raises duplicate name.
  if (name.isEmpty()) {
    for (int n = 1;; ++n) {
      name = QStringLiteral("Group%1").arg(n);
      if (!find(rt::Variant(name), false)) break;
    }
  } else if (find(rt::Variant(name), false)) {
    raiseResult(result::OPC_E_DUPLICATENAME);
  }
  auto g = std::make_shared<OPCGroup>(weak_from_this(), parent_, link_);
  g->items_ = std::make_shared<opc::OPCItems>(g);
  g->name_ = name;
  g->active_ = defaultActive_;
  // The default rate goes through the server, which may revise it. Activity, deadband and time
  // bias are copied as they are.
  g->updateRate_ = server.reviseUpdateRate(defaultUpdateRate_);
  g->deadband_ = defaultDeadband_;
  // A locale the server does not offer does not stop the group: it gets the server's own.
  g->localeId_ = localeAccepted(server.def(), defaultLocaleId_) ? defaultLocaleId_ : server.def().localeId;
  g->timeBias_ = defaultTimeBias_;
  // Client handles count within this collection; server handles count across the process.
  g->clientHandle_ = nextClientHandle_++;
  g->serverHandle_ = detail::nextServerHandle();
  groups_.push_back(g);
  // The timer starts only once the group is in the collection.
  g->restartTimer();
  return g;
}

void OPCGroups::Remove(const rt::Variant& ItemSpecifier) {
  link_->enter("Remove");
  // A number here is a server handle, not a position, so Remove(1) removes the group with handle 1
  // wherever it stands.
  auto g = find(ItemSpecifier, true);
  if (!g) raiseResult(result::E_INVALIDARG);
  g->removed();
  groups_.erase(std::find(groups_.begin(), groups_.end(), g));
}

void OPCGroups::RemoveAll() {
  link_->enter("RemoveAll");
  dropAll();
}

void OPCGroups::dropAll() {
  // The vector is moved out before any removed() call, so those calls see an empty collection.
  // clear() then puts the moved-from vector into a known empty state.
  auto groups = std::move(groups_);
  groups_.clear();
  for (auto& g : groups) g->removed();
}

}  // namespace opc
