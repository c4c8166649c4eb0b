// A simulated OPC server: its definition, its address space and the state it keeps while it
// runs (written values, clients, being up or down), its item properties and, for the vendor's
// own servers, its command items.
#pragma once

#include "platform/opc/AddressSpace.h"
#include "platform/opc/OpcTypes.h"
#include "platform/opc/Values.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace opc {
class OPCServer;
}

namespace opc::sim {

class Computer;

struct UserDef {
  QString name;
  QString salt;
  QByteArray sha256;  // SHA-256 of salt + password, in hexadecimal
};

struct ServerDef {
  QString progId;
  QString versionIndependentProgId;
  QString clsid;  // "{...}"
  QString description;
  QString vendor;
  QString exe;  // the LocalServer32 path shown in the class registration
  int16_t majorVersion = 1;
  int16_t minorVersion = 0;
  int16_t buildNumber = 0;
  int da = 2;  // 2: answers the DA 2.0 calls; 1: DA 1.0 only
  std::vector<int32_t> locales{1033};
  int32_t localeId = 1033;
  bool security = false;  // has "Security" and "ChangeUser"
  std::vector<UserDef> users;
  int32_t organization = 1;  // OPCHierarchical or OPCFlat
  int32_t minUpdateRate = 100;
  int32_t updateRateStep = 0;  // revised rates are multiples of it
  int32_t bandwidth = -1;
  std::optional<QStringList> publicGroups;  // nullopt: the server has no public groups at all
  std::map<int32_t, QString> errorTexts;    // the server's own texts of result codes
  QStringList accessPaths;                  // empty: access paths are ignored
  int32_t asyncDelayMs = 0;                 // completions arrive this much later
  int32_t shutdownGraceMs = 3000;           // after a shutdown request the server answers this long
  bool service = false;                     // watched by the configuration service (RTServerState)
  bool browsable = true;                    // offers an address-space browser
};

// A command item of a vendor server, parsed from its item ID.
struct Command {
  enum Word { None, GetScope, SetObject, DelObject, AliasCreate, AliasDestroy } word = None;
  QString prefix;    // the connection (read commands) or the base (write commands)
  QString argument;  // between the parentheses
};

// The vendor's result codes for refused commands.
namespace vendor {
constexpr int32_t E_NOOBJECT = rt::hresult(0xE0040101);
constexpr int32_t E_BADDEFINITION = rt::hresult(0xE0040102);
constexpr int32_t E_ALIASEXISTS = rt::hresult(0xE0040103);
constexpr int32_t E_BADALIAS = rt::hresult(0xE0040104);
constexpr int32_t E_NOTARGET = rt::hresult(0xE0040105);
constexpr int32_t E_NOALIAS = rt::hresult(0xE0040106);
}  // namespace vendor

struct PropertyInfo {
  int32_t id;
  QString description;
  rt::VarType type;
};

// The link between one connected OPCServer object and its server.
struct ClientLink {
  std::weak_ptr<OPCServer> owner;
  std::function<void(const QString& reason)> shutdown;  // posts the ServerShutDown event
};

class SimServer : public std::enable_shared_from_this<SimServer> {
 public:
  SimServer(ServerDef def, Computer* computer, const ValueModel* values);

  const ServerDef& def() const { return def_; }
  Computer* computer() const { return computer_; }
  AddressSpace& space() { return space_; }
  const ValueModel& values() const { return *values_; }
  bool isVendorServer() const { return vendor_; }

  // Running state. A server that is down refuses connections; objects of an earlier run fail.
  bool isUp(int64_t nowMs) const;
  int64_t generation() const { return generation_; }
  int32_t lostCode() const { return lostCode_; }
  double startDate() const { return startDate_; }
  void setStartDate(double date) { startDate_ = date; }
  // Ends the current run now; the server can be connected again after downMs (negative: never,
  // until restart()). Objects of the ended run raise `code`.
  void stop(int64_t downMs, int32_t code);
  void restart();
  // Asks every client to disconnect (ServerShutDown) and stops after the grace time or when the
  // last client has gone.
  void requestShutdown(const QString& reason, int64_t downMs);
  bool stopping() const { return stopping_; }
  // Told when the server goes down (false) and comes up again (true).
  std::function<void(bool up)> onUpChanged;

  void attach(const std::shared_ptr<ClientLink>& link);
  void detach(const ClientLink* link);
  size_t clientCount() const;

  // Values, of the leaf with this key and item ID (a leaf's key and its item ID, as an item keeps
  // them).
  Sample read(const LeafKey& leaf, const QString& itemId, int64_t nowMs) const;
  // Writes a value; returns S_OK or the item's result code.
  int32_t write(const LeafKey& leaf, const QString& itemId, const rt::Variant& value, int64_t nowMs);
  uint64_t writeCounter() const { return writeCounter_; }
  const Memory* memoryOf(const LeafKey& leaf, const QString& itemId) const;
  void setQualityOverride(const QString& itemId, std::optional<int32_t> quality);

  // Item IDs: S_OK, OPC_E_INVALIDITEMID or OPC_E_UNKNOWNITEMID; fills the leaf or the command.
  int32_t resolve(const QString& itemId, LeafRef* leaf, Command* command);
  static bool validSyntax(const QString& itemId);

  // Properties of an item or (vendor servers) a branch. Raises OPC_E_UNKNOWNITEMID and
  // OPC_E_INVALIDITEMID as the call does.
  std::vector<PropertyInfo> availableProperties(const QString& itemId);
  // One property value; returns S_OK or OPC_E_INVALID_PID.
  int32_t property(const QString& itemId, int32_t id, rt::Variant* value, int64_t nowMs);

  // The text of a result code: the server's own, else the standard one; empty when none.
  QString errorText(int32_t code) const;
  bool acceptsUser(const QString& user, const QString& password) const;
  int32_t reviseUpdateRate(int32_t requested) const;

  // Command items of vendor servers.
  static Command parseCommand(const QString& itemId);
  // A read command (DA 1.0 servers): the answer, or a result code.
  int32_t runReadCommand(const Command& command, QString* answer);
  // A write command (DA 2.0 servers) with the written text; the object delete takes any text.
  int32_t runWriteCommand(const Command& command, const rt::Variant& value);

 private:
  Node* connectionOf(const QString& prefix);
  Node* branchByBase(const QString& base);
  Node* objectBranch(Node& connection, const QString& key, bool allowSuffix);
  Node* aliasBranch(Node& connection);
  // Deletes the object (a branch, or a leaf by name) of a connection; S_OK with the answer text,
  // or vendor::E_NOOBJECT.
  int32_t deleteObject(Node& connection, const QString& object, QString* answer);
  QString memoryKey(const LeafKey& leaf, const QString& itemId) const;

  ServerDef def_;
  Computer* computer_;
  const ValueModel* values_;
  AddressSpace space_;
  bool vendor_ = false;
  int64_t generation_ = 1;
  int32_t lostCode_ = result::RPC_E_DISCONNECTED;
  bool down_ = false;
  int64_t downUntil_ = 0;  // < 0: until restart()
  bool stopping_ = false;
  int64_t shutdownDownMs_ = 0;
  double startDate_ = 0;
  QHash<QString, Memory> memory_;
  QHash<QString, int32_t> qualityOverride_;
  uint64_t writeCounter_ = 0;
  std::vector<std::weak_ptr<ClientLink>> clients_;
};

}  // namespace opc::sim
