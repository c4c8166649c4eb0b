/*
 * Sets up and tears down the process-wide simulated world. load or loadDefault builds a World from
 * a world file or the built-in JSON, and install first resets any earlier world, then gives the
 * new one its value clock, installs its network, writes its servers' class registrations and runs
 * its script steps. Computer finds servers and registries per machine through the installed
 * network. Faults keeps call rules that beforeCall matches on each call, timers, and direct
 * actions on servers that it finds through World.
 */
#include "platform/opc/World.h"

#include "platform/net/Network.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/ServiceKey.h"
#include "platform/runtime/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace opc {

namespace {

// A class under CLSID counts as an OPC server in registeredServers when either category key exists
// under its Implemented Categories.
const QString kDa1Category = QStringLiteral("{63D5F430-CFE4-11d1-B2C8-0060083BA1FB}");
const QString kDa2Category = QStringLiteral("{63D5F432-CFE4-11d1-B2C8-0060083BA1FB}");
// Where the world notes which class registrations of this computer it wrote.
const QString kRegisteredPath = reg::programKey(u"SimulatedServers");

// 2024-01-01 00:00:00 UTC: the date of time 0 when the clock is virtual, so that tests see
// the same time stamps on every run.
constexpr double kFixedEpoch = 45292.0;

// Holds the last failure of installDefault until takeLoadError takes it; reset clears it.
std::optional<rt::RuntimeError>& loadError() {
  static std::optional<rt::RuntimeError> error;
  return error;
}

std::shared_ptr<World>& currentWorld() {
  static std::shared_ptr<World> world;
  return world;
}

// The wall clock in the same day-based dates as kFixedEpoch, used when the event loop is not
// virtual.
double utcNowDate() { return double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0; }

// Program IDs, class IDs, computer names and members are compared without regard to case
// throughout.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Writes a value only when it differs, so that starting again with the same world writes nothing.
void put(reg::Store& store, const QString& path, const QString& name, const QString& text) {
  // A missing value counts as different, so it is written.
  if (store.string(reg::HKEY_CLASSES_ROOT, path, name) != text)
    store.setString(reg::HKEY_CLASSES_ROOT, path, name, text);
}

void putKey(reg::Store& store, const QString& path) {
  if (!store.keyExists(reg::HKEY_CLASSES_ROOT, path)) store.createKey(reg::HKEY_CLASSES_ROOT, path);
}

// The text noted under kRegisteredPath; registerServers splits it back at ';'.
QString registeredNames(const sim::ServerDef& d) { return d.progId + u';' + d.versionIndependentProgId; }

void writeRegistration(reg::Store& store, const sim::ServerDef& d) {
  const QString vi = d.versionIndependentProgId;
  put(store, d.progId, {}, d.description);
  put(store, d.progId + QStringLiteral("\\CLSID"), {}, d.clsid);
  put(store, d.progId + QStringLiteral("\\CurVer"), {}, d.progId);
  put(store, d.progId + QStringLiteral("\\OPC\\Vendor"), {}, d.vendor);
  // The version-independent keys are written only when that name exists and differs from the
  // program ID.
  if (!vi.isEmpty() && !sameName(vi, d.progId)) {
    put(store, vi, {}, d.description);
    put(store, vi + QStringLiteral("\\CLSID"), {}, d.clsid);
    put(store, vi + QStringLiteral("\\CurVer"), {}, d.progId);
  }
  const QString cls = QStringLiteral("CLSID\\") + d.clsid;
  put(store, cls, {}, d.description);
  put(store, cls, QStringLiteral("AppID"), d.clsid);
  put(store, cls + QStringLiteral("\\ProgID"), {}, d.progId);
  put(store, cls + QStringLiteral("\\VersionIndependentProgID"), {}, vi.isEmpty() ? d.progId : vi);
  put(store, cls + QStringLiteral("\\LocalServer32"), {}, d.exe);
  putKey(store, cls + QStringLiteral("\\Implemented Categories\\") + kDa1Category);
  const QString da2 = cls + QStringLiteral("\\Implemented Categories\\") + kDa2Category;
  // The DA 2.0 category is added only for DA 2.0 servers and removed otherwise, so a server
  // changed to DA 1.0 no longer lists as DA 2.0.
  if (d.da >= 2)
    putKey(store, da2);
  else if (store.keyExists(reg::HKEY_CLASSES_ROOT, da2))
    store.deleteKey(reg::HKEY_CLASSES_ROOT, da2);
  put(store, QStringLiteral("AppID\\") + d.clsid, {}, d.description);
}

void removeRegistration(reg::Store& store, const QString& clsid, const QStringList& progIds) {
  using reg::HKEY_CLASSES_ROOT;
  for (const QString& p : progIds) {
    // Only a key that still names this class is ours to remove.
    if (p.isEmpty()) continue;
    auto c = store.string(HKEY_CLASSES_ROOT, p + QStringLiteral("\\CLSID"), {});
    if (c && sameName(*c, clsid)) store.deleteKey(HKEY_CLASSES_ROOT, p);
  }
  store.deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + clsid);
  store.deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\") + clsid);
}

}  // namespace

// ---- Computer ----

namespace sim {

SimServer* Computer::serverByProgId(const QString& progId) const {
  // Matches either program ID; the first server that matches wins.
  for (auto& s : servers)
    if (sameName(s->def().progId, progId) || sameName(s->def().versionIndependentProgId, progId)) return s.get();
  return nullptr;
}

SimServer* Computer::serverByClsid(const QString& clsid) const {
  for (auto& s : servers)
    if (sameName(s->def().clsid, clsid)) return s.get();
  return nullptr;
}

reg::Store& Computer::registry() const {
  // An unknown remote computer gets one in-memory store shared by all such names.
  if (local) return reg::localStore();
  if (net::Computer* c = net::Network::instance().computer(name)) return c->store();
  static std::unique_ptr<reg::Store> none = reg::makeMemoryStore();
  return *none;
}

bool Computer::reachable() const {
  if (local) return true;
  net::Computer* c = net::Network::instance().computer(name);
  return c && c->reachable;
}

bool Computer::accessible() const {
  if (local) return true;
  net::Computer* c = net::Network::instance().computer(name);
  return c && c->accessible();
}

}  // namespace sim

// ---- Faults ----

void Faults::add(CallFault rule) { rules_.push_back(std::move(rule)); }

// Builds a rule that raises code; nth and times are counted by beforeCall.
void Faults::failCall(const QString& progId, const QString& member, int32_t code, const QString& description,
                      int64_t nth, int64_t times, const QString& computer) {
  CallFault f;
  f.progId = progId;
  f.member = member;
  f.code = code;
  f.description = description;
  f.nth = nth;
  f.times = times;
  f.computer = computer;
  add(std::move(f));
}

void Faults::slowCall(const QString& progId, const QString& member, int32_t delayMs, int64_t nth, int64_t times,
                      const QString& computer) {
  CallFault f;
  f.progId = progId;
  f.member = member;
  f.delayMs = delayMs;
  f.nth = nth;
  f.times = times;
  f.computer = computer;
  add(std::move(f));
}

void Faults::atCall(const QString& progId, const QString& member, std::function<void()> action, int64_t nth,
                    const QString& computer) {
  CallFault f;
  f.progId = progId;
  f.member = member;
  f.action = std::move(action);
  f.nth = nth;
  f.computer = computer;
  add(std::move(f));
}

// Raises an error rather than return null when the computer or server is unknown.
sim::SimServer& Faults::server(const QString& progId, const QString& computer) {
  sim::SimServer* s = world_.server(progId, computer);
  if (!s)
    rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("Faults"),
              QStringLiteral("No server %1 on '%2'").arg(progId, computer));
  return *s;
}

void Faults::shutdown(const QString& progId, const QString& reason, int64_t downMs, const QString& computer) {
  server(progId, computer).requestShutdown(reason, downMs);
}

void Faults::loseServer(const QString& progId, int64_t downMs, int32_t code, const QString& computer) {
  server(progId, computer).stop(downMs, code);
}

void Faults::restoreServer(const QString& progId, const QString& computer) { server(progId, computer).restart(); }

void Faults::setComputerReachable(const QString& computer, bool reachable) {
  net::Network::instance().setReachable(computer, reachable);
}

// Keeps the world's field and the local registry value in step, writing the registry only on a
// change.
void Faults::setServiceState(uint32_t state) {
  world_.serviceState_ = state;
  reg::Store& local = reg::localStore();
  if (local.dword(reg::HKEY_LOCAL_MACHINE, reg::ServiceKey, reg::ServiceStateValue) != state)
    local.setDword(reg::HKEY_LOCAL_MACHINE, reg::ServiceKey, reg::ServiceStateValue, state);
}

void Faults::setItemQuality(const QString& progId, const QString& itemId, std::optional<int32_t> quality,
                            const QString& computer) {
  server(progId, computer).setQualityOverride(itemId, quality);
}

void Faults::at(int64_t delayMs, std::function<void()> action) {
  // The delay is at least 1 ms; the timer id is kept so that clear can stop it.
  timers_.push_back(
      rt::EventLoop::instance().startTimer(static_cast<int>(std::max<int64_t>(1, delayMs)), true, std::move(action)));
}

void Faults::every(int64_t firstMs, int64_t periodMs, std::function<void()> action) {
  // The period is limited to 1 ms up to INT32_MAX; the first run comes after firstMs, and the
  // repeating timer is started from within it.
  const int period = static_cast<int>(std::clamp<int64_t>(periodMs, 1, INT32_MAX));
  at(firstMs, [this, period, action = std::move(action)] {
    action();
    timers_.push_back(rt::EventLoop::instance().startTimer(period, false, action));
  });
}

void Faults::clear() {
  rules_.clear();
  // Timers are stopped only while an event loop exists; their ids are forgotten either way.
  if (rt::EventLoop::installed())
    for (auto id : timers_) rt::EventLoop::instance().stopTimer(id);
  timers_.clear();
}

void Faults::beforeCall(const QString& computer, const QString& progId, const QString& member) {
  if (rules_.empty()) return;
  const int64_t now = rt::EventLoop::instance().nowMs();
  int32_t delay = 0;
  int32_t code = 0;
  QString description;
  std::vector<std::function<void()>> actions;
  for (auto& r : rules_) {
    // A rule for a computer matches a call on it by normalized name; any two local names count as
    // the same computer.
    if (!r.computer.isEmpty()) {
      const bool bothHere = net::Network::isLocalName(r.computer) && net::Network::isLocalName(computer);
      if (!bothHere && !sameName(net::Network::normalize(r.computer), computer)) continue;
    }
    if (!r.progId.isEmpty() && !sameName(r.progId, progId)) continue;
    // An empty member or "*" matches every member.
    if (!r.member.isEmpty() && r.member != u"*" && !sameName(r.member, member)) continue;
    if (r.fromMs >= 0 && now < r.fromMs) continue;
    // seen counts every matching call and hits the calls the rule acts on: with nth 3 and times 2,
    // the third and fourth matching calls are affected and the fifth is not.
    ++r.seen;
    if (r.seen < r.nth) continue;
    if (r.times > 0 && r.hits >= r.times) continue;
    ++r.hits;
    if (r.action) actions.push_back(r.action);
    // Of all matching rules, the longest delay and the first non-zero code apply.
    delay = std::max(delay, r.delayMs);
    if (r.code != 0 && code == 0) {
      code = r.code;
      description = r.description;
    }
  }
  // The actions may change the rules: they run once the rules have been read.
  for (const std::function<void()>& action : actions) action();
  // The caller's command waits for the answer, as on a real server.
  if (delay > 0) rt::EventLoop::instance().waitMs(delay, rt::EventLoop::Waiting::Call);
  // The call fails only after its actions and its delay, as a slow failing call would.
  if (code != 0) raiseResult(code, description);
}

// ---- World ----

World::World() : local_(std::make_shared<sim::Computer>()), network_(std::make_unique<net::Network>()), faults_(*this) {
  // The local computer is named after this machine and flagged local, so computer() finds it by
  // any local name.
  local_->name = net::Network::localName();
  local_->local = true;
}

World::~World() = default;

std::shared_ptr<World> World::load(const QString& path) {
  // Only a regular file: a FIFO would block the start, a device such as /dev/zero never end.
  const int fd = rt::openRegular(path, O_RDONLY);
  QFile f;
  // Opening with AutoCloseHandle hands the descriptor to QFile only when open succeeds; otherwise
  // it is closed here.
  if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    const QString why = fd < 0 ? rt::openError(errno) : f.errorString();
    if (fd >= 0) ::close(fd);
    rt::raise(rt::err::PathNotFound, QStringLiteral("World"),
              QStringLiteral("Cannot read the world file '%1': %2").arg(path, why));
  }
  return fromJson(f.readAll(), path);
}

std::shared_ptr<World> World::loadDefault() {
  const QString path = qEnvironmentVariable("VINDLE_WORLD");
  // A path in VINDLE_WORLD replaces the built-in world; a load failure raises.
  if (!path.isEmpty()) return load(path);
  return fromJson(builtInJson(), QStringLiteral("built-in world"));
}

bool World::installed() { return currentWorld() != nullptr; }

void World::installDefault() {
  std::shared_ptr<World> world;
  std::optional<rt::RuntimeError> error;
  try {
    // A world that fails to load is replaced by an empty World, so the program still starts; the
    // error is stored after install, whose reset clears it.
    world = loadDefault();
  } catch (const rt::RuntimeError& e) {
    error = e;
    world = std::make_shared<World>();
  }
  install(std::move(world));  // (resets the error of an earlier world)
  loadError() = std::move(error);
}

std::optional<rt::RuntimeError> World::takeLoadError() { return std::exchange(loadError(), std::nullopt); }

World& World::current() {
  // The default world is installed on first use.
  if (!currentWorld()) installDefault();
  return *currentWorld();
}

double World::now() const {
  // Without an event loop the time stands at the world's start.
  return values_.dateAt(rt::EventLoop::installed() ? rt::EventLoop::instance().nowMs() : values_.startMs());
}

sim::Computer* World::computer(const QString& name) {
  // Other names are normalized and compared without regard to case; an unknown computer gives
  // null.
  if (net::Network::isLocalName(name)) return local_.get();
  const QString n = net::Network::normalize(name);
  for (auto& c : remotes_)
    if (sameName(c->name, n)) return c.get();
  return nullptr;
}

std::vector<sim::Computer*> World::computers() {
  std::vector<sim::Computer*> list{local_.get()};
  for (auto& c : remotes_) list.push_back(c.get());
  return list;
}

sim::SimServer* World::server(const QString& progId, const QString& computerName) {
  sim::Computer* c = computer(computerName);
  return c ? c->serverByProgId(progId) : nullptr;
}

// Reads any store, so classes not written by the world are listed as well; classes without a
// program ID are left out.
QStringList World::registeredServers(reg::Store& store) {
  QStringList list;
  for (const QString& clsid : store.subKeys(reg::HKEY_CLASSES_ROOT, QStringLiteral("CLSID"))) {
    const QString key = QStringLiteral("CLSID\\") + clsid;
    const QString categories = key + QStringLiteral("\\Implemented Categories\\");
    if (!store.keyExists(reg::HKEY_CLASSES_ROOT, categories + kDa1Category) &&
        !store.keyExists(reg::HKEY_CLASSES_ROOT, categories + kDa2Category))
      continue;
    auto progId = store.string(reg::HKEY_CLASSES_ROOT, key + QStringLiteral("\\ProgID"), {});
    if (progId && !progId->isEmpty()) list.append(*progId);
  }
  return list;
}

void World::registerServers() {
  reg::Store& local = reg::localStore();
  QHash<QString, QString> names;  // class id (upper case) -> the names it is registered under
  for (auto& srv : local_->servers) names.insert(srv->def().clsid.toUpper(), registeredNames(srv->def()));
  // What an earlier world registered here and this one does not (or under other names) goes.
  for (const reg::Value& v : local.values(reg::HKEY_LOCAL_MACHINE, kRegisteredPath)) {
    QString text = QString::fromUtf8(v.data);
    while (text.endsWith(QChar(0))) text.chop(1);
    if (names.value(v.name.toUpper()) == text) continue;
    removeRegistration(local, v.name, text.split(u';'));
    local.deleteValue(reg::HKEY_LOCAL_MACHINE, kRegisteredPath, v.name);
  }
  for (auto& srv : local_->servers) {
    writeRegistration(local, srv->def());
    const QString text = registeredNames(srv->def());
    if (local.string(reg::HKEY_LOCAL_MACHINE, kRegisteredPath, srv->def().clsid) != text)
      local.setString(reg::HKEY_LOCAL_MACHINE, kRegisteredPath, srv->def().clsid, text);
  }
  // Remote computers get registrations but no notes, so nothing written there is removed later.
  for (auto& c : remotes_)
    for (auto& srv : c->servers) writeRegistration(c->registry(), srv->def());
}

void World::install(std::shared_ptr<World> world) {
  // Only one world is installed at a time; a null world leaves none installed.
  reset();
  if (!world) return;
  auto& loop = rt::EventLoop::instance();
  double epoch = world->epoch_;
  // A negative epoch means no fixed date: the fixed one under a virtual loop, the wall clock
  // otherwise.
  if (epoch < 0) epoch = dynamic_cast<rt::VirtualEventLoop*>(&loop) ? kFixedEpoch : utcNowDate();
  // The value clock starts now, so every changing value begins at step 0.
  world->values_ = sim::ValueModel(epoch, loop.nowMs());
  net::Network::install(std::move(world->network_));
  currentWorld() = world;
  World* w = world.get();
  for (sim::Computer* c : world->computers())
    for (auto& s : c->servers) {
      s->setStartDate(world->values_.dateAt(loop.nowMs()));
      if (c->local && s->def().service)
        s->onUpChanged = [w](bool) {
          bool allUp = true;
          for (auto& other : w->local_->servers)
            if (other->def().service && !other->isUp(rt::EventLoop::instance().nowMs())) allUp = false;
          w->faults_.setServiceState(allUp ? 3u : 1u);
        };
    }
  // Runs after the network is installed, because remote registries are found through it; the
  // script runs last, seeing registered servers and a running clock.
  world->registerServers();
  world->faults_.setServiceState(world->serviceState_);
  for (auto& step : world->script_) step(*world);
}

void World::reset() {
  loadError().reset();
  // The slot is emptied before the teardown, so the old world is no longer current while its
  // servers stop.
  std::shared_ptr<World> world = std::move(currentWorld());
  currentWorld().reset();
  if (!world) return;
  // Fault timers are stopped first, so no timed action reaches a stopped server.
  world->faults_.clear();
  for (sim::Computer* c : world->computers())
    for (auto& s : c->servers) {
      // The callback is removed before stop, so stopping writes no service state; a negative
      // downMs keeps each server down until restart().
      s->onUpChanged = nullptr;
      s->stop(-1, result::RPC_E_DISCONNECTED);
    }
  net::Network::reset();
}

}  // namespace opc
