// The OPC Data Access Automation 2.0 objects: OPCServer, OPCGroups, OPCGroup, OPCItems, OPCItem
// and OPCBrowser, with the published member names. Objects are held by std::shared_ptr (a null
// pointer is Nothing). A property is read with its name and written with set + its name.
//
// Arrays are opc::Array (indexed from 1). Dates are days since 1899-12-30 (UTC). Every failure
// raises rt::RuntimeError: its Number is the COM result (for example OPC_E_UNKNOWNITEMID
// &HC0040007), except the results the run-time translates to its own numbers (E_ACCESSDENIED 70,
// E_INVALIDARG 5, E_OUTOFMEMORY 7) and calls on objects of a remote computer that cannot be
// reached (462). Per-item results in the Errors arrays are always the COM results.
//
// Events are std::function members named as the standard's events. They are delivered through
// the event loop, never inside the call that caused them.
#pragma once

#include "platform/opc/OpcTypes.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace opc {

class OPCServer;
class OPCGroups;
class OPCGroup;
class OPCItems;
class OPCItem;
class OPCBrowser;

namespace detail {
struct Link;
struct ItemState;
}  // namespace detail

class OPCServer : public rt::Object, public std::enable_shared_from_this<OPCServer> {
 public:
  OPCServer();
  ~OPCServer() override;
  static std::shared_ptr<OPCServer> create() { return std::make_shared<OPCServer>(); }
  QString typeName() const override { return QStringLiteral("OPCServer"); }

  double StartTime();
  double CurrentTime();
  double LastUpdateTime();
  int16_t MajorVersion();
  int16_t MinorVersion();
  int16_t BuildNumber();
  QString VendorInfo();
  int32_t ServerState();
  int32_t LocaleID();
  void setLocaleID(int32_t value);
  int32_t Bandwidth();
  std::shared_ptr<opc::OPCGroups> OPCGroups();
  Array<QString> PublicGroupNames();
  QString ServerName();
  QString ServerNode();
  QString ClientName() const { return clientName_; }
  void setClientName(const QString& value) { clientName_ = value; }

  // The ProgIDs of the OPC servers registered on a computer ("" or this computer's name: here).
  Array<QString> GetOPCServers(const QString& Node = {});
  // ProgID and Node may each end in one NUL character.
  void Connect(const QString& ProgID, const QString& Node = {});
  void Disconnect();
  std::shared_ptr<OPCBrowser> CreateBrowser();
  QString GetErrorString(int32_t ErrorCode);
  Array<int32_t> QueryAvailableLocaleIDs();
  void QueryAvailableProperties(const QString& ItemID, int32_t& Count, Array<int32_t>& PropertyIDs,
                                Array<QString>& Descriptions, Array<int16_t>& DataTypes);
  void GetItemProperties(const QString& ItemID, int32_t Count, const Array<int32_t>& PropertyIDs,
                         Array<rt::Variant>& PropertyValues, Array<int32_t>& Errors);
  // A late-bound call by member name, for the members outside the standard ("Security",
  // "ChangeUser" with user name, password and 1). A member the server lacks raises 438.
  rt::Variant CallByName(const QString& member, const std::vector<rt::Variant>& args = {});

  bool isConnected() const;

  std::function<void(const QString& Reason)> ServerShutDown;

 private:
  friend class OPCGroups;
  friend class OPCGroup;
  friend class OPCItems;
  friend class OPCItem;
  friend class OPCBrowser;
  detail::Link& link(const char* member);  // raises when not connected, lost, ...

  std::shared_ptr<detail::Link> link_;
  std::shared_ptr<opc::OPCGroups> groups_;
  QString clientName_;
};

class OPCGroups : public rt::Object, public std::enable_shared_from_this<OPCGroups> {
 public:
  OPCGroups(std::weak_ptr<OPCServer> parent, std::shared_ptr<detail::Link> link);
  ~OPCGroups() override;
  QString typeName() const override { return QStringLiteral("OPCGroups"); }

  std::shared_ptr<OPCServer> Parent() const { return parent_.lock(); }
  bool DefaultGroupIsActive() const { return defaultActive_; }
  void setDefaultGroupIsActive(bool value) { defaultActive_ = value; }
  int32_t DefaultGroupUpdateRate() const { return defaultUpdateRate_; }
  void setDefaultGroupUpdateRate(int32_t value);
  float DefaultGroupDeadband() const { return defaultDeadband_; }
  void setDefaultGroupDeadband(float value);
  int32_t DefaultGroupLocaleID() const { return defaultLocaleId_; }
  void setDefaultGroupLocaleID(int32_t value) { defaultLocaleId_ = value; }
  int32_t DefaultGroupTimeBias() const { return defaultTimeBias_; }
  void setDefaultGroupTimeBias(int32_t value) { defaultTimeBias_ = value; }
  int32_t Count() const { return static_cast<int32_t>(groups_.size()); }

  // By position (1-based) or by name.
  std::shared_ptr<OPCGroup> Item(const rt::Variant& ItemSpecifier);
  // A new private group; an empty name lets the server choose one.
  std::shared_ptr<OPCGroup> Add(const rt::Variant& Name = {});
  // By server handle or by name.
  std::shared_ptr<OPCGroup> GetOPCGroup(const rt::Variant& ItemSpecifier);
  void Remove(const rt::Variant& ItemSpecifier);
  void RemoveAll();

  auto begin() const { return groups_.begin(); }
  auto end() const { return groups_.end(); }

 private:
  friend class OPCServer;
  friend class OPCGroup;
  std::shared_ptr<OPCGroup> find(const rt::Variant& which, bool byHandle);
  void dropAll();  // the connection ended: every group is gone

  std::weak_ptr<OPCServer> parent_;
  std::shared_ptr<detail::Link> link_;
  std::vector<std::shared_ptr<OPCGroup>> groups_;
  bool defaultActive_ = true;
  int32_t defaultUpdateRate_ = 1000;
  float defaultDeadband_ = 0;
  int32_t defaultLocaleId_ = 0;
  int32_t defaultTimeBias_ = 0;
  int32_t nextClientHandle_ = 1;
};

class OPCGroup : public rt::Object, public std::enable_shared_from_this<OPCGroup> {
 public:
  OPCGroup(std::weak_ptr<OPCGroups> owner, std::weak_ptr<OPCServer> server, std::shared_ptr<detail::Link> link);
  ~OPCGroup() override;
  QString typeName() const override { return QStringLiteral("OPCGroup"); }

  std::shared_ptr<OPCServer> Parent() const { return server_.lock(); }
  QString Name();
  void setName(const QString& value);
  bool IsPublic();
  bool IsActive();
  void setIsActive(bool value);
  bool IsSubscribed();
  void setIsSubscribed(bool value);
  int32_t ClientHandle() const { return clientHandle_; }
  void setClientHandle(int32_t value) { clientHandle_ = value; }
  int32_t ServerHandle() const { return serverHandle_; }
  int32_t LocaleID();
  void setLocaleID(int32_t value);
  int32_t TimeBias();
  void setTimeBias(int32_t value);
  float DeadBand();
  void setDeadBand(float value);
  // The revised rate; writing asks for a rate, which the server may revise.
  int32_t UpdateRate();
  void setUpdateRate(int32_t value);
  std::shared_ptr<opc::OPCItems> OPCItems();

  // Qualities and TimeStamps are optional outputs (nullptr: not wanted).
  void SyncRead(int16_t Source, int32_t NumItems, const Array<int32_t>& ServerHandles, Array<rt::Variant>& Values,
                Array<int32_t>& Errors, Array<int32_t>* Qualities = nullptr, Array<double>* TimeStamps = nullptr);
  void SyncWrite(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<rt::Variant>& Values,
                 Array<int32_t>& Errors);
  void AsyncRead(int32_t NumItems, const Array<int32_t>& ServerHandles, Array<int32_t>& Errors, int32_t TransactionID,
                 int32_t& CancelID);
  void AsyncWrite(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<rt::Variant>& Values,
                  Array<int32_t>& Errors, int32_t TransactionID, int32_t& CancelID);
  void AsyncRefresh(int16_t Source, int32_t TransactionID, int32_t& CancelID);
  void AsyncCancel(int32_t CancelID);

  std::function<void(int32_t TransactionID, int32_t NumItems, const Array<int32_t>& ClientHandles,
                     const Array<rt::Variant>& ItemValues, const Array<int32_t>& Qualities,
                     const Array<double>& TimeStamps)>
      DataChange;
  std::function<void(int32_t TransactionID, int32_t NumItems, const Array<int32_t>& ClientHandles,
                     const Array<rt::Variant>& ItemValues, const Array<int32_t>& Qualities,
                     const Array<double>& TimeStamps, const Array<int32_t>& Errors)>
      AsyncReadComplete;
  std::function<void(int32_t TransactionID, int32_t NumItems, const Array<int32_t>& ClientHandles,
                     const Array<int32_t>& Errors)>
      AsyncWriteComplete;
  std::function<void(int32_t CancelID)> AsyncCancelComplete;

 private:
  friend class OPCGroups;
  friend class opc::OPCItems;
  friend class OPCItem;
  struct Pending;
  detail::Link& enter(const char* member);
  void validateCount(int32_t NumItems, int32_t available);
  OPCItem* itemByHandle(int32_t serverHandle) const;
  void restartTimer();
  // An update of the group: the items whose value, quality or time stamp changed since they were
  // last sent go to DataChange, in slices of at most UpdateSlice items in the items' order. The
  // first slice is sent at once; each further one is posted behind the input that waits, so a
  // large group does not hold the user-interface thread for its whole update. All slices of one
  // update read the server at the update's time; a new update ends the slices of the last one
  // (the items it did not reach are sent by the new one).
  static constexpr size_t UpdateSlice = 5000;
  void tick();
  void sendSlice(uint64_t update);
  void markAllUnsent();
  int32_t schedule(std::function<void()> completion);
  void removed();
  // Reads one item now for a read or refresh: value in the requested type, quality, time
  // stamp; returns the item's result code.
  int32_t readItem(OPCItem& item, int16_t source, rt::Variant* value, int32_t* quality, double* timeStamp);

  std::weak_ptr<OPCGroups> owner_;
  std::weak_ptr<OPCServer> server_;
  std::shared_ptr<detail::Link> link_;
  std::shared_ptr<opc::OPCItems> items_;
  QString name_;
  bool active_ = true;
  bool subscribed_ = false;
  bool removed_ = false;
  int32_t clientHandle_ = 0;
  int32_t serverHandle_ = 0;
  int32_t localeId_ = 0;
  int32_t timeBias_ = 0;
  float deadband_ = 0;
  int32_t updateRate_ = 1000;
  rt::TimerId timer_ = 0;
  const void* timerLoop_ = nullptr;
  uint64_t update_ = 0;        // the update whose slices are being sent
  size_t updatePosition_ = 0;  // the first item its next slice looks at
  int64_t updateNow_ = 0;      // the update's time
  uint64_t updateWrites_ = 0;  // the server's write counter at the update's start
  std::map<int32_t, std::shared_ptr<Pending>> pending_;
};

class OPCItems : public rt::Object, public std::enable_shared_from_this<OPCItems> {
 public:
  explicit OPCItems(std::weak_ptr<OPCGroup> group);
  QString typeName() const override { return QStringLiteral("OPCItems"); }

  std::shared_ptr<OPCGroup> Parent() const { return group_.lock(); }
  int16_t DefaultRequestedDataType() const { return defaultRequestedType_; }
  void setDefaultRequestedDataType(int16_t value) { defaultRequestedType_ = value; }
  QString DefaultAccessPath() const { return defaultAccessPath_; }
  void setDefaultAccessPath(const QString& value) { defaultAccessPath_ = value; }
  bool DefaultIsActive() const { return defaultActive_; }
  void setDefaultIsActive(bool value) { defaultActive_ = value; }
  int32_t Count() const { return static_cast<int32_t>(live().size()); }

  std::shared_ptr<OPCItem> Item(const rt::Variant& ItemSpecifier);  // 1-based position
  std::shared_ptr<OPCItem> GetOPCItem(int32_t ServerHandle);
  std::shared_ptr<OPCItem> AddItem(const QString& ItemID, int32_t ClientHandle);
  // RequestedDataTypes and AccessPaths may be left empty (the defaults are used).
  void AddItems(int32_t NumItems, const Array<QString>& ItemIDs, const Array<int32_t>& ClientHandles,
                Array<int32_t>& ServerHandles, Array<int32_t>& Errors, const Array<int16_t>& RequestedDataTypes = {},
                const Array<QString>& AccessPaths = {});
  void Remove(int32_t NumItems, const Array<int32_t>& ServerHandles, Array<int32_t>& Errors);
  void Validate(int32_t NumItems, const Array<QString>& ItemIDs, Array<int32_t>& Errors,
                const Array<int16_t>& RequestedDataTypes = {}, const Array<QString>& AccessPaths = {});
  void SetActive(int32_t NumItems, const Array<int32_t>& ServerHandles, bool ActiveState, Array<int32_t>& Errors);
  void SetClientHandles(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<int32_t>& ClientHandles,
                        Array<int32_t>& Errors);
  void SetDataTypes(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<int16_t>& RequestedDataTypes,
                    Array<int32_t>& Errors);

  auto begin() const { return live().begin(); }
  auto end() const { return live().end(); }

 private:
  friend class OPCGroup;
  friend class OPCItem;
  int32_t check(const QString& itemId, int16_t requestedType, const QString& accessPath,
                std::unique_ptr<detail::ItemState>* state);
  // The position of the item with this server handle in items_; items_.size() when none. A
  // removed item that is still in items_ is found too: the callers check.
  size_t indexOf(int32_t serverHandle) const;
  // The items, once the removed ones have left items_.
  const std::vector<std::shared_ptr<OPCItem>>& live() const;

  std::weak_ptr<OPCGroup> group_;
  // In server-handle order. Remove only marks an item removed; the removed items leave the list
  // at its next use (live()), so that removing the items of a long list one call at a time costs
  // each call a search by halving rather than a move of the whole list.
  mutable std::vector<std::shared_ptr<OPCItem>> items_;
  mutable size_t removedInList_ = 0;  // the removed items still in items_
  int16_t defaultRequestedType_ = 0;
  QString defaultAccessPath_;
  bool defaultActive_ = true;
};

class OPCItem : public rt::Object, public std::enable_shared_from_this<OPCItem> {
 public:
  OPCItem(std::weak_ptr<OPCGroup> group, std::unique_ptr<detail::ItemState> state);
  ~OPCItem() override;
  QString typeName() const override { return QStringLiteral("OPCItem"); }

  std::shared_ptr<OPCGroup> Parent() const { return group_.lock(); }
  int32_t ClientHandle() const;
  void setClientHandle(int32_t value);
  int32_t ServerHandle() const;
  QString AccessPath() const;
  int32_t AccessRights() const;
  QString ItemID() const;
  bool IsActive() const;
  void setIsActive(bool value);
  int16_t RequestedDataType() const;
  void setRequestedDataType(int16_t value);
  // The last value, quality and time stamp the component received for the item.
  rt::Variant Value() const;
  int32_t Quality() const;
  double TimeStamp() const;
  int16_t CanonicalDataType() const;
  int32_t EUType() const;
  rt::Variant EUInfo() const;
  void Read(int16_t Source, rt::Variant* Value = nullptr, int32_t* Quality = nullptr, double* TimeStamp = nullptr);
  void Write(const rt::Variant& Value);

 private:
  friend class OPCGroup;
  friend class opc::OPCItems;
  std::weak_ptr<OPCGroup> group_;
  std::unique_ptr<detail::ItemState> s_;  // the item's own state
};

class OPCBrowser : public rt::Object, public std::enable_shared_from_this<OPCBrowser> {
 public:
  OPCBrowser(std::weak_ptr<OPCServer> server, std::shared_ptr<detail::Link> link);
  QString typeName() const override { return QStringLiteral("OPCBrowser"); }

  int32_t Organization();
  QString Filter() const { return filter_; }
  void setFilter(const QString& value) { filter_ = value; }
  int16_t DataType() const { return dataType_; }
  void setDataType(int16_t value) { dataType_ = value; }
  int32_t AccessRights() const { return accessRights_; }
  void setAccessRights(int32_t value);
  QString CurrentPosition();
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  QString Item(const rt::Variant& ItemSpecifier) const;  // 1-based position

  void ShowBranches();
  void ShowLeafs(bool Flat = false);
  void MoveUp();
  void MoveToRoot();
  void MoveDown(const QString& Branch);
  // Moves from the root down the branches named in the array.
  void MoveTo(const Array<QString>& Branches);
  QString GetItemID(const QString& Leaf);
  Array<QString> GetAccessPaths(const QString& ItemID);

  // The names shown by the last ShowBranches or ShowLeafs.
  auto begin() const { return names_.begin(); }
  auto end() const { return names_.end(); }

 private:
  detail::Link& enter(const char* member);
  bool matches(const QString& name) const;
  std::weak_ptr<OPCServer> server_;
  std::shared_ptr<detail::Link> link_;
  QStringList position_;  // branch names from the root
  QString filter_;
  int16_t dataType_ = 0;
  int32_t accessRights_ = 0;
  std::vector<QString> names_;
};

}  // namespace opc
