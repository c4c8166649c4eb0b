// The simulated world behind the automation objects: the computers with their OPC servers and
// registries, the network, the configuration service's state, and faults on demand. It is read
// from a JSON file (format: resources/worlds/README.md); a default world is built in.
#pragma once

#include "platform/opc/SimServer.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace net {
class Network;
}  // namespace net

namespace opc {

// A rule that makes calls on a server fail or wait.
struct CallFault {
  QString computer;              // empty: any computer
  QString progId;                // empty: any server
  QString member;                // "*" or empty: any member ("Connect", "AddItems", "SyncRead", ...)
  int32_t code = 0;              // the result raised; 0: the call only waits
  QString description;           // empty: the standard text of the code
  int32_t delayMs = 0;           // the call takes this long (the event loop keeps running meanwhile)
  int64_t fromMs = -1;           // event-loop time from which the rule counts calls; -1: from now
  int64_t nth = 1;               // the n-th matching call is the first one hit
  int64_t times = 1;             // calls hit; 0: every call from the n-th on
  std::function<void()> action;  // runs when a call is hit, before it waits or fails
  int64_t seen = 0;
  int64_t hits = 0;
};

class World;

// Faults on demand. Member names are those of the automation objects.
class Faults {
 public:
  explicit Faults(World& world) : world_(world) {}

  void add(CallFault rule);
  // The n-th call of `member` from now on fails with `code` (times calls in a row; 0: all).
  void failCall(const QString& progId, const QString& member, int32_t code, const QString& description = {},
                int64_t nth = 1, int64_t times = 1, const QString& computer = {});
  // Runs `action` right before the n-th call of `member` from now on goes to the server (the call
  // then meets what the action did: a server lost there, say).
  void atCall(const QString& progId, const QString& member, std::function<void()> action, int64_t nth = 1,
              const QString& computer = {});
  // The n-th call of `member` from now on takes delayMs.
  void slowCall(const QString& progId, const QString& member, int32_t delayMs, int64_t nth = 1, int64_t times = 1,
                const QString& computer = {});
  // The server asks its clients to disconnect (ServerShutDown with the reason), stops when they
  // have or after its grace time, and can be connected again downMs later (negative: only after
  // restoreServer).
  void shutdown(const QString& progId, const QString& reason, int64_t downMs = 0, const QString& computer = {});
  // The server is lost at once, without a word: every call on its objects raises `code`; it can
  // be connected again downMs later (negative: only after restoreServer).
  void loseServer(const QString& progId, int64_t downMs = -1, int32_t code = result::RPC_E_DISCONNECTED,
                  const QString& computer = {});
  void restoreServer(const QString& progId, const QString& computer = {});
  // A remote computer that cannot be reached: its servers cannot be connected
  // (&H800706BA), calls on their objects raise 462, its registry cannot be opened.
  void setComputerReachable(const QString& computer, bool reachable);
  // "RTServerState" of the configuration service in this computer's registry.
  void setServiceState(uint32_t state);
  // The quality of one item (nullopt: its own again).
  void setItemQuality(const QString& progId, const QString& itemId, std::optional<int32_t> quality,
                      const QString& computer = {});
  // Runs an action after delayMs of event-loop time.
  void at(int64_t delayMs, std::function<void()> action);
  // Runs an action after firstMs of event-loop time and then every periodMs.
  void every(int64_t firstMs, int64_t periodMs, std::function<void()> action);
  void clear();

  // Called by the objects before each call: waits or raises as the rules say.
  void beforeCall(const QString& computer, const QString& progId, const QString& member);

 private:
  friend class World;
  sim::SimServer& server(const QString& progId, const QString& computer);
  World& world_;
  std::vector<CallFault> rules_;
  std::vector<rt::TimerId> timers_;
};

namespace sim {
// A computer of the world and the servers that run on it.
class Computer {
 public:
  QString name;  // the computer's name; this computer: the system's host name
  bool local = false;
  std::vector<std::shared_ptr<SimServer>> servers;

  SimServer* serverByProgId(const QString& progId) const;
  SimServer* serverByClsid(const QString& clsid) const;
  reg::Store& registry() const;
  bool reachable() const;
  bool accessible() const;  // reachable and, when it asks for one, connected
};
}  // namespace sim

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Reads a world; raises run-time error 5 with a description of what is wrong.
  static std::shared_ptr<World> fromJson(const QByteArray& json, const QString& origin = {});
  static std::shared_ptr<World> load(const QString& path);
  // The world named by the environment variable VINDLE_WORLD, else the built-in one.
  static std::shared_ptr<World> loadDefault();
  // Installs loadDefault()'s world. When that file cannot be read or is malformed, an empty world
  // (no servers, no network) is installed instead and the error is kept for takeLoadError: the
  // program tells the user and goes on.
  static void installDefault();
  // The error of the world in use when installDefault could not load it (its description names
  // the file, the line or field and the reason), once; nullopt when there is none.
  static std::optional<rt::RuntimeError> takeLoadError();
  static QByteArray builtInJson();

  // Makes a world the one in use: registers its servers in the registries, installs its
  // network, writes the service state and starts its scripted faults (an event loop must be
  // installed). Registrations of this computer's servers that an earlier world made and this
  // one lacks are removed. reset() takes the world away; its registrations stay until the next
  // install, so that starting again with the same world writes nothing.
  static void install(std::shared_ptr<World> world);
  static void reset();
  static bool installed();
  // The world in use; the default world is installed on first use (installDefault).
  static World& current();

  Faults& faults() { return faults_; }
  const sim::ValueModel& values() const { return values_; }
  // The date (days since 1899-12-30, UTC) at event-loop time 0 of the world; set before install.
  void setEpoch(double date) { epoch_ = date; }
  double now() const;

  sim::Computer& localComputer() { return *local_; }
  // A computer by name ("" or this computer's name: this computer); nullptr when unknown.
  sim::Computer* computer(const QString& name);
  std::vector<sim::Computer*> computers();
  // A server by ProgID on a computer; nullptr when there is none.
  sim::SimServer* server(const QString& progId, const QString& computer = {});
  // The ProgIDs registered as OPC servers in a computer's class registry.
  static QStringList registeredServers(reg::Store& store);

 private:
  friend class Faults;
  friend struct WorldBuilder;
  void registerServers();
  void startScript();

  std::shared_ptr<sim::Computer> local_;
  std::vector<std::shared_ptr<sim::Computer>> remotes_;
  std::unique_ptr<net::Network> network_;  // until install hands it over
  sim::ValueModel values_;
  double epoch_ = -1;  // < 0: now (or a fixed date under a virtual loop)
  uint32_t serviceState_ = 3;
  std::vector<std::function<void(World&)>> script_;  // scripted faults, set up at install
  Faults faults_;
};

}  // namespace opc
