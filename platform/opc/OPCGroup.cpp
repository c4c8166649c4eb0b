/*
 * Implements a group on the simulated server, its item collection and its items. Each timer tick
 * starts a numbered update, and sendSlice delivers the items UpdateSlice at a time, posting the
 * next slice to the event loop; a newer update or a change of state ends the older chain.
 * Synchronous and asynchronous reads and writes go through readItem and the server. Asynchronous
 * calls are queued by schedule under a cancel ID in pending_ and run later unless cancelled or the
 * group is removed. Items keep their server-side ItemState; anything that changes what the client
 * should see clears its sent flag, so the next update sends it again.
 */
#include "platform/opc/Link.h"
#include "platform/opc/Values.h"
#include "platform/runtime/SystemTextLanguage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace opc {

namespace {

// The descriptions of the simulation's refusals, in English and German.
QString groupRemovedText() {
  return rt::systemText("The group has been removed from the server.", "Die Gruppe wurde vom Server entfernt.");
}
QString notSubscribedText() {
  return rt::systemText("The group is not subscribed.", "Die Gruppe ist nicht abonniert.");
}
QString itemRemovedText() { return rt::systemText("The item has been removed.", "Das Item wurde entfernt."); }

// The asynchronous calls raise this when the group is not subscribed.
constexpr int32_t CONNECT_E_NOCONNECTION = rt::hresult(0x80040200);

// Whether the server can deliver an item of `canonical` type as `requested`.
bool requestAccepted(rt::VarType canonical, int16_t requested) {
  // VT_EMPTY asks for the canonical type. Otherwise array-ness must match and no modifier bit
  // other than VT_ARRAY may be set. VT_VARIANT is accepted only as an array and VT_ERROR only for
  // an error item; other types must be text or numeric. Example: a VT_R8 item accepts VT_BSTR but
  // refuses VT_ARRAY|VT_R8.
  const auto req = static_cast<rt::VarType>(requested);
  if (req == rt::VT_EMPTY) return true;
  const bool reqArray = (req & rt::VT_ARRAY) != 0;
  if (reqArray != ((canonical & rt::VT_ARRAY) != 0)) return false;
  if (req & ~(rt::VT_ARRAY | rt::VT_TYPEMASK)) return false;
  const rt::VarType type = req & rt::VT_TYPEMASK;
  if (type == rt::VT_VARIANT) return reqArray;
  if (type == rt::VT_ERROR) return (canonical & rt::VT_TYPEMASK) == rt::VT_ERROR;
  return type == rt::VT_BSTR || sim::ValueModel::isNumericType(type);
}

// The value in the type the client asked for; nullopt when it cannot be converted.
std::optional<rt::Variant> forClient(const rt::Variant& v, int16_t requested) {
  const auto req = static_cast<rt::VarType>(requested);
  // No conversion is done for the canonical request, the same type or an empty value. A conversion
  // that raises becomes nullopt, which callers turn into bad quality or OPC_E_BADTYPE.
  if (req == rt::VT_EMPTY || req == v.vt() || v.isEmpty()) return v;
  try {
    return rt::VariantChangeType(v, req);
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

// The conversions of one slice of a data change. The items of a slice often carry equal values (a
// generated branch steps through few of them), and the conversion to text is the largest part of an
// update: an equal scalar number converted to the same type gives the result remembered for it, its
// text shared. A number's identity is its type and its bits; other values and failed conversions
// are not remembered. Memory: a table of Slots entries, made on the first number.
class SliceConversions {
 public:
  std::optional<rt::Variant> convert(const rt::Variant& v, int16_t requested) {
    uint64_t bits = 0;
    // Text, arrays and other non-number values are converted afresh each time.
    if (!numberBits(v, &bits)) return forClient(v, requested);
    if (table_.empty()) table_.resize(Slots);
    // The key mixes the value's bits, its type and the requested type. Multiplying and keeping the
    // top 8 bits gives a slot from 0 to 255. Each slot holds one entry, so a colliding number
    // replaces the one remembered there.
    const uint64_t key = bits ^ (bits >> 31) ^ (uint64_t(v.vt()) << 48) ^ (uint64_t(uint16_t(requested)) << 32);
    Entry& e = table_[(key * 0x9E3779B97F4A7C15ULL) >> 56];
    // A hit needs bits, source type and requested type all equal; the hash alone decides nothing.
    if (e.used && e.bits == bits && e.vt == v.vt() && e.requested == requested) return e.result;
    std::optional<rt::Variant> r = forClient(v, requested);
    // Failed conversions are not stored, so they are tried again for the next equal value.
    if (r) e = Entry{true, bits, v.vt(), requested, *r};
    return r;
  }

 private:
  static constexpr size_t Slots = 256;  // the top 8 bits of the hash
  struct Entry {
    bool used = false;
    uint64_t bits = 0;
    rt::VarType vt = rt::VT_EMPTY;
    int16_t requested = 0;
    rt::Variant result;
  };
  static bool numberBits(const rt::Variant& v, uint64_t* bits) {
    switch (v.vt()) {
      case rt::VT_R4:
      // VT_R4 is read through rawDouble as well, so both float types are identified by the bits of
      // a double.
      case rt::VT_R8: {
        const double d = v.rawDouble();
        std::memcpy(bits, &d, sizeof d);
        return true;
      }
      case rt::VT_I1:
      case rt::VT_I2:
      case rt::VT_I4:
      case rt::VT_I8:
      case rt::VT_INT:
      // Signed values are stored as their two's-complement bits (-1 gives all ones). Because the
      // type is part of the key, an I4 -1 and an I8 -1 stay apart.
      case rt::VT_BOOL:
        *bits = static_cast<uint64_t>(v.rawInt());
        return true;
      case rt::VT_UI1:
      case rt::VT_UI2:
      case rt::VT_UI4:
      case rt::VT_UI8:
      case rt::VT_UINT:
        *bits = v.rawUInt();
        return true;
      default:
        return false;
    }
  }
  std::vector<Entry> table_;
};

// The group of an item collection. The collection of a group that is gone fails as the calls
// of a removed group do.
std::shared_ptr<OPCGroup> liveGroup(const std::weak_ptr<OPCGroup>& group) {
  // Every collection call starts here, so a collection outliving its group fails with the
  // removed-group text.
  auto g = group.lock();
  if (!g) raiseResult(result::E_FAIL, groupRemovedText());
  return g;
}

// The result of every server handle (1 to NumItems): what `each` returns for the group's item of
// that handle (found by `find`), OPC_E_INVALIDHANDLE where the group has no such item.
template <class Find, class Each>
Array<int32_t> forEachHandle(int32_t NumItems, const Array<int32_t>& ServerHandles, Find find, Each each) {
  // The array is 1-based with NumItems entries. `each` receives the same index i so it can reach
  // the parallel input and output arrays.
  Array<int32_t> errors(NumItems);
  for (int32_t i = 1; i <= NumItems; ++i) {
    OPCItem* item = find(ServerHandles(i));
    errors(i) = item ? each(*item, i) : result::OPC_E_INVALIDHANDLE;
  }
  return errors;
}

// Room for every result of a call at once: one block per array, none left behind by growth.
template <typename... Arrays>
void reserveAll(int32_t count, Arrays&... arrays) {
  (arrays.reserve(count), ...);
}

}  // namespace

// Held by shared_ptr so deliver can erase the map entry before running the completion.
struct OPCGroup::Pending {
  std::function<void()> run;
};

OPCGroup::OPCGroup(std::weak_ptr<OPCGroups> owner, std::weak_ptr<OPCServer> server, std::shared_ptr<detail::Link> link)
    : owner_(std::move(owner)), server_(std::move(server)), link_(std::move(link)) {}

// Destruction stops the timer and drops pending completions, just as removal from the server does.
OPCGroup::~OPCGroup() { removed(); }

detail::Link& OPCGroup::enter(const char* member) {
  // A removed group refuses every call before the connection check.
  if (removed_) raiseResult(result::E_FAIL, groupRemovedText());
  link_->enter(member);
  return *link_;
}

void OPCGroup::removed() {
  removed_ = true;
  pending_.clear();
  // The timer is stopped only through the loop that started it, and only while a loop is
  // installed; otherwise its ID is just forgotten.
  if (timer_ && rt::EventLoop::installed() && &rt::EventLoop::instance() == timerLoop_)
    rt::EventLoop::instance().stopTimer(timer_);
  timer_ = 0;
}

void OPCGroup::validateCount(int32_t NumItems, int32_t available) {
  // The count must be from 1 to the number available, which callers pass as the smallest of their
  // input arrays.
  if (NumItems < 1 || NumItems > available) raiseResult(result::E_INVALIDARG);
}

OPCItem* OPCGroup::itemByHandle(int32_t serverHandle) const {
  const size_t k = items_->indexOf(serverHandle);
  // Removed items stay in the list until live() purges them, and are treated here as absent.
  if (k == items_->items_.size() || items_->items_[k]->s_->removed) return nullptr;
  return items_->items_[k].get();
}

QString OPCGroup::Name() {
  enter("Name");
  return name_;
}

void OPCGroup::setName(const QString& value) {
  enter("Name");
  if (value.isEmpty()) raiseResult(result::E_INVALIDARG);
  // Setting the current name again succeeds without the duplicate check; a name used by another
  // group of the same owner is refused.
  if (value == name_) return;
  if (auto owner = owner_.lock())
    for (auto& g : owner->groups_)
      if (g.get() != this && g->name_ == value) raiseResult(result::OPC_E_DUPLICATENAME);
  name_ = value;
}

bool OPCGroup::IsPublic() {
  enter("IsPublic");
  return false;
}

bool OPCGroup::IsActive() {
  enter("IsActive");
  return active_;
}

void OPCGroup::setIsActive(bool value) {
  enter("IsActive");
  // Switching on marks every item unsent, so the first update sends each active item's value even
  // when it is unchanged.
  if (value && !active_) markAllUnsent();
  active_ = value;
  restartTimer();
}

// Answered without enter, so even a removed group reports its flag.
bool OPCGroup::IsSubscribed() { return subscribed_; }

void OPCGroup::setIsSubscribed(bool value) {
  enter("IsSubscribed");
  if (value && !subscribed_) markAllUnsent();
  subscribed_ = value;
  restartTimer();
}

int32_t OPCGroup::LocaleID() {
  enter("LocaleID");
  return localeId_;
}

void OPCGroup::setLocaleID(int32_t value) {
  auto& l = enter("LocaleID");
  const auto& def = l.server->def();
  // Servers of DA 2 and later accept 0, 1024, 2048 or a locale they list; DA 1 servers take any
  // value.
  if (def.da >= 2 && value != 0 && value != 1024 && value != 2048 &&
      std::find(def.locales.begin(), def.locales.end(), value) == def.locales.end())
    raiseResult(result::E_INVALIDARG);
  localeId_ = value;
}

int32_t OPCGroup::TimeBias() {
  enter("TimeBias");
  return timeBias_;
}

void OPCGroup::setTimeBias(int32_t value) {
  enter("TimeBias");
  timeBias_ = value;
}

float OPCGroup::DeadBand() {
  enter("DeadBand");
  return deadband_;
}

void OPCGroup::setDeadBand(float value) {
  enter("DeadBand");
  // The negated form also refuses NaN, since every comparison with NaN is false.
  if (!(value >= 0 && value <= 100)) raiseResult(result::E_INVALIDARG);
  deadband_ = value;
}

int32_t OPCGroup::UpdateRate() {
  enter("UpdateRate");
  return updateRate_;
}

void OPCGroup::setUpdateRate(int32_t value) {
  auto& l = enter("UpdateRate");
  if (value < 0) raiseResult(result::E_INVALIDARG);
  // The server may revise the rate, and the group keeps and uses the revised one.
  updateRate_ = l.server->reviseUpdateRate(value);
  restartTimer();
}

std::shared_ptr<opc::OPCItems> OPCGroup::OPCItems() { return items_; }

void OPCGroup::markAllUnsent() {
  for (auto& item : items_->live()) item->s_->sent = false;
}

void OPCGroup::restartTimer() {
  if (timer_ && rt::EventLoop::installed() && &rt::EventLoop::instance() == timerLoop_)
    rt::EventLoop::instance().stopTimer(timer_);
  timer_ = 0;
  // The timer runs only while the group is active, subscribed and not removed, with an event loop
  // installed. Each setter that changes one of these calls restartTimer again.
  if (removed_ || !active_ || !subscribed_ || !rt::EventLoop::installed()) return;
  std::weak_ptr<OPCGroup> self = weak_from_this();
  timerLoop_ = &rt::EventLoop::instance();
  // A rate of 0 still gives a 1 ms period. The callback holds only a weak pointer, so the timer
  // does not keep the group alive.
  timer_ = rt::EventLoop::instance().startTimer(std::max(1, updateRate_), false, [self] {
    if (auto g = self.lock()) g->tick();
  });
}

void OPCGroup::tick() {
  if (removed_ || !active_ || !subscribed_ || !link_->alive()) return;
  // Each tick starts a new update number and fixes the time and the server's write counter, so all
  // slices of one update see one moment.
  ++update_;
  updatePosition_ = 0;
  updateNow_ = link_->now();
  updateWrites_ = link_->server->writeCounter();
  sendSlice(update_);
}

void OPCGroup::sendSlice(uint64_t update) {
  // A slice posted for an older update is dropped once a newer tick has begun, so two updates
  // never interleave.
  if (update != update_ || removed_ || !active_ || !subscribed_ || !link_->alive()) return;
  // Keeps the group alive through the DataChange callback, which may remove or release it.
  auto keep = shared_from_this();
  sim::SimServer& server = *link_->server;
  const sim::ValueModel& values = server.values();
  const int64_t now = updateNow_;
  const uint64_t writes = updateWrites_;
  Array<int32_t> handles;
  Array<rt::Variant> itemValues;
  Array<int32_t> qualities;
  Array<double> stamps;
  SliceConversions conversions;
  const auto& items = items_->live();
  const size_t total = items.size();
  // Clamping covers a list that shrank between slices. With 2.5 slices' worth of items, the
  // updates cover [0,S), [S,2S) and [2S,total), where S is UpdateSlice.
  const size_t first = std::min(updatePosition_, total);
  const size_t last = std::min(total, first + UpdateSlice);
  updatePosition_ = last;
  const auto count = static_cast<int32_t>(last - first);
  handles.reserve(count);
  itemValues.reserve(count);
  qualities.reserve(count);
  stamps.reserve(count);
  for (size_t k = first; k < last; ++k) {
    detail::ItemState& s = *items[k]->s_;
    if (!s.active) continue;
    rt::Variant value;
    int32_t q = quality::OPC_QUALITY_GOOD;
    double ts = 0;
    if (s.command) {
      // A command item is sent once per answer; readItem clears sent when a new answer arrives.
      if (s.sent) continue;
      value = rt::Variant(s.command->answer);
      ts = values.dateAt(now);
    } else {
      const sim::LeafDef& def = *s.leaf.def;
      const int64_t step = values.stepAt(def, now);
      // An item already sent is skipped without a read while its value step is the same and no
      // write reached the server. Any server write therefore makes every sent item be read again.
      if (s.sent && step == s.sentStep && s.sentWrites == writes) continue;
      // Recorded before the comparison below, so an unchanged value is not read again until the
      // step or write count moves.
      s.sentStep = step;
      s.sentWrites = writes;
      sim::Sample sample = server.read(s.leaf, s.itemId, now);
      q = sample.quality;
      ts = sample.timeStamp;
      const auto requested = static_cast<rt::VarType>(s.requestedType);
      if (requested == rt::VT_EMPTY || requested == sample.value.vt() || sample.value.isEmpty()) {
        value = std::move(sample.value);  // the client takes the value as it is
      } else if (auto v = conversions.convert(sample.value, s.requestedType)) {
        value = std::move(*v);
      } else {
        // A failed conversion is still sent, as an empty value with bad quality.
        q = quality::OPC_QUALITY_BAD;
      }
      // A first send or a changed quality is always delivered; otherwise the value must have
      // changed.
      if (s.sent && q == s.sentQuality) {
        bool changed;
        std::optional<double> a, b;
        // The deadband applies only to analog leaves with a real range and numeric values; the
        // threshold is deadband percent of that range. Deadband 10 over 0 to 200 gives 20: from
        // 15, a value of 35 is not sent but 36 is.
        if (deadband_ > 0 && def.euType == OPCAnalog && def.euHigh > def.euLow) {
          a = sim::ValueModel::asNumber(value);
          b = sim::ValueModel::asNumber(s.sentValue());
        }
        if (a && b)
          changed = std::fabs(*a - *b) > deadband_ / 100.0 * (def.euHigh - def.euLow);
        else
          changed = !(value == s.sentValue());
        if (!changed) continue;
      }
    }
    // The value becomes both the one sent and the one received, so any value kept aside by a read
    // is dropped.
    s.sent = true;
    s.sentAsReceived();
    s.sentQuality = q;
    s.value = value;
    s.quality = q;
    s.timeStamp = ts;
    handles.push_back(s.clientHandle);
    itemValues.push_back(std::move(value));
    qualities.push_back(q);
    stamps.push_back(ts);
  }
  if (!handles.empty()) {
    // The link's date moves only when something was actually sent.
    link_->lastUpdate = values.dateAt(now);
    // Transaction ID 0 marks a timed change; AsyncRefresh delivers through the same event with the
    // caller's ID.
    if (DataChange) DataChange(0, handles.size(), handles, itemValues, qualities, stamps);
  }
  // The next slice after the client has handled this one.
  if (last < total && update == update_ && rt::EventLoop::installed()) {
    std::weak_ptr<OPCGroup> self = weak_from_this();
    rt::EventLoop::instance().post([self, update] {
      if (auto g = self.lock()) g->sendSlice(update);
    });
  }
}

// The outputs start as empty, bad and the current date, so every early return leaves defined
// values.
int32_t OPCGroup::readItem(OPCItem& item, int16_t source, rt::Variant* value, int32_t* q, double* timeStamp) {
  detail::ItemState& s = *item.s_;
  sim::SimServer& server = *link_->server;
  const int64_t now = link_->now();
  *value = rt::Variant();
  *q = quality::OPC_QUALITY_BAD;
  *timeStamp = server.values().dateAt(now);
  if (!(s.accessRights & OPCReadable)) return result::OPC_E_BADRIGHTS;
  if (s.command) {
    QString answer;
    // On success the answer is kept and sent is cleared, so the next data change delivers it once.
    const int32_t rc = server.runReadCommand(s.command->command, &answer);
    if (rc != result::S_OK) return rc;
    s.command->answer = answer;
    s.sent = false;
    *value = rt::Variant(answer);
    *q = quality::OPC_QUALITY_GOOD;
  } else {
    sim::Sample sample = server.read(s.leaf, s.itemId, now);
    *q = sample.quality;
    *timeStamp = sample.timeStamp;
    // A cache read of an inactive group or item still returns the value, with out-of-service
    // quality.
    if (source == OPCCache && (!active_ || !s.active)) *q = quality::OPC_QUALITY_OUT_OF_SERVICE;
    auto v = forClient(sample.value, s.requestedType);
    // Returning here leaves the item's received value, quality and time stamp untouched.
    if (!v) {
      *q = quality::OPC_QUALITY_BAD;
      return result::OPC_E_BADTYPE;
    }
    *value = std::move(*v);
  }
  // If the item was sent and the new value differs, received keeps the sent value aside, so the
  // data change still compares against what the client was sent.
  s.received(*value);
  s.quality = *q;
  s.timeStamp = *timeStamp;
  return result::S_OK;
}

void OPCGroup::SyncRead(int16_t Source, int32_t NumItems, const Array<int32_t>& ServerHandles,
                        Array<rt::Variant>& Values, Array<int32_t>& Errors, Array<int32_t>* Qualities,
                        Array<double>* TimeStamps) {
  enter("SyncRead");
  // Both checks raise before any item is read. Results gather in locals and reach the caller only
  // after every item is handled, and qualities and stamps only when asked for.
  if (Source != OPCCache && Source != OPCDevice) raiseResult(result::E_INVALIDARG);
  validateCount(NumItems, ServerHandles.size());
  Array<rt::Variant> values(NumItems);
  Array<int32_t> qualities(NumItems);
  Array<double> stamps(NumItems);
  const auto find = [this](int32_t handle) { return itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t i) {
    return readItem(item, Source, &values(i), &qualities(i), &stamps(i));
  });
  Values = std::move(values);
  if (Qualities) *Qualities = std::move(qualities);
  if (TimeStamps) *TimeStamps = std::move(stamps);
}

void OPCGroup::SyncWrite(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<rt::Variant>& Values,
                         Array<int32_t>& Errors) {
  auto& l = enter("SyncWrite");
  // The count is limited by the shorter of handles and values; per-item failures go into Errors
  // and never raise.
  validateCount(NumItems, std::min(ServerHandles.size(), Values.size()));
  const auto find = [this](int32_t handle) { return itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t i) {
    detail::ItemState& s = *item.s_;
    if (!(s.accessRights & OPCWritable)) return result::OPC_E_BADRIGHTS;
    if (s.command) return l.server->runWriteCommand(s.command->command, Values(i));
    return l.server->write(s.leaf, s.itemId, Values(i), l.now());
  });
}

int32_t OPCGroup::schedule(std::function<void()> completion) {
  // Cancel IDs come from one counter on the link, shared by every group of the connection,
  // starting at 1.
  const int32_t id = link_->nextCancelId++;
  pending_[id] = std::make_shared<Pending>(Pending{std::move(completion)});
  std::weak_ptr<OPCGroup> self = weak_from_this();
  auto deliver = [self, id] {
    auto g = self.lock();
    if (!g) return;
    auto it = g->pending_.find(id);
    // Erasing before running means a cancelled completion, or one already delivered, never runs.
    // After removal or a lost connection it is dropped silently.
    if (it == g->pending_.end()) return;  // cancelled or the group was removed
    auto p = it->second;
    g->pending_.erase(it);
    if (g->removed_ || !g->link_->alive()) return;
    p->run();
  };
  const int32_t delay = link_->server->def().asyncDelayMs;
  // With a positive configured delay the completion waits on a timer; otherwise it is posted for
  // the loop's next turn.
  if (delay > 0)
    rt::EventLoop::instance().startTimer(delay, true, deliver);
  else
    rt::EventLoop::instance().post(deliver);
  return id;
}

void OPCGroup::AsyncRead(int32_t NumItems, const Array<int32_t>& ServerHandles, Array<int32_t>& Errors,
                         int32_t TransactionID, int32_t& CancelID) {
  enter("AsyncRead");
  if (!subscribed_) raiseResult(CONNECT_E_NOCONNECTION, notSubscribedText());
  validateCount(NumItems, ServerHandles.size());
  // Items are held weakly, so one removed before completion is just left out.
  std::vector<std::weak_ptr<OPCItem>> valid;
  valid.reserve(static_cast<size_t>(std::max(NumItems, 0)));
  const auto find = [this](int32_t handle) { return itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t) {
    if (!(item.s_->accessRights & OPCReadable)) return result::OPC_E_BADRIGHTS;
    valid.push_back(item.weak_from_this());
    return result::S_OK;
  });
  // A CancelID of 0 means nothing was scheduled, because no item passed.
  CancelID = 0;
  if (valid.empty()) return;
  std::weak_ptr<OPCGroup> self = weak_from_this();
  CancelID = schedule([self, valid = std::move(valid), TransactionID] {
    auto g = self.lock();
    if (!g) return;
    const auto n = static_cast<int32_t>(valid.size());
    Array<int32_t> handles, qualities, errs;
    Array<rt::Variant> vals;
    Array<double> stamps;
    reserveAll(n, handles, qualities, errs, vals, stamps);
    for (auto& w : valid) {
      auto item = w.lock();
      // Skipped items leave no entry, so the callback arrays may be shorter than NumItems, and the
      // completion always reads from the device.
      if (!item || item->s_->removed) continue;
      rt::Variant v;
      int32_t q;
      double ts;
      errs.push_back(g->readItem(*item, OPCDevice, &v, &q, &ts));
      handles.push_back(item->s_->clientHandle);
      vals.push_back(std::move(v));
      qualities.push_back(q);
      stamps.push_back(ts);
    }
    // No callback fires when every item disappeared meanwhile.
    if (!handles.empty() && g->AsyncReadComplete)
      g->AsyncReadComplete(TransactionID, handles.size(), handles, vals, qualities, stamps, errs);
  });
}

void OPCGroup::AsyncWrite(int32_t NumItems, const Array<int32_t>& ServerHandles, const Array<rt::Variant>& Values,
                          Array<int32_t>& Errors, int32_t TransactionID, int32_t& CancelID) {
  enter("AsyncWrite");
  if (!subscribed_) raiseResult(CONNECT_E_NOCONNECTION, notSubscribedText());
  validateCount(NumItems, std::min(ServerHandles.size(), Values.size()));
  std::vector<std::pair<std::weak_ptr<OPCItem>, rt::Variant>> valid;
  valid.reserve(static_cast<size_t>(std::max(NumItems, 0)));
  const auto find = [this](int32_t handle) { return itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t i) {
    if (!(item.s_->accessRights & OPCWritable)) return result::OPC_E_BADRIGHTS;
    // The value is copied now, so later changes to the caller's array do not affect the write.
    valid.emplace_back(item.weak_from_this(), Values(i));
    return result::S_OK;
  });
  CancelID = 0;
  if (valid.empty()) return;
  std::weak_ptr<OPCGroup> self = weak_from_this();
  CancelID = schedule([self, valid = std::move(valid), TransactionID] {
    auto g = self.lock();
    if (!g) return;
    Array<int32_t> handles, errs;
    reserveAll(static_cast<int32_t>(valid.size()), handles, errs);
    for (auto& [w, value] : valid) {
      auto item = w.lock();
      if (!item || item->s_->removed) continue;
      detail::ItemState& s = *item->s_;
      sim::SimServer& server = *g->link_->server;
      const int32_t rc = s.command ? server.runWriteCommand(s.command->command, value)
                                   : server.write(s.leaf, s.itemId, value, g->link_->now());
      handles.push_back(s.clientHandle);
      errs.push_back(rc);
    }
    if (!handles.empty() && g->AsyncWriteComplete) g->AsyncWriteComplete(TransactionID, handles.size(), handles, errs);
  });
}

void OPCGroup::AsyncRefresh(int16_t Source, int32_t TransactionID, int32_t& CancelID) {
  enter("AsyncRefresh");
  if (!subscribed_) raiseResult(CONNECT_E_NOCONNECTION, notSubscribedText());
  if (Source != OPCCache && Source != OPCDevice) raiseResult(result::E_INVALIDARG);
  // A refresh needs an active group and at least one active item, otherwise E_FAIL is raised.
  const bool anyActive = std::any_of(items_->begin(), items_->end(), [](const auto& item) { return item->s_->active; });
  if (!active_ || !anyActive)
    raiseResult(result::E_FAIL, rt::systemText("The group or all of its items are inactive.",
                                               "Die Gruppe oder alle ihre Items sind inaktiv."));
  std::weak_ptr<OPCGroup> self = weak_from_this();
  CancelID = schedule([self, Source, TransactionID] {
    auto g = self.lock();
    if (!g) return;
    Array<int32_t> handles, qualities;
    Array<rt::Variant> vals;
    Array<double> stamps;
    reserveAll(g->items_->Count(), handles, qualities, vals, stamps);
    for (auto& item : *g->items_) {
      detail::ItemState& s = *item->s_;
      if (!s.active) continue;
      rt::Variant v;
      int32_t q;
      double ts;
      // A command item repeats its last answer without running the command again.
      if (s.command) {
        v = rt::Variant(s.command->answer);
        q = quality::OPC_QUALITY_GOOD;
        ts = g->link_->server->values().dateAt(g->link_->now());
        s.received(v);
        s.quality = q;
        s.timeStamp = ts;
      } else if (g->readItem(*item, Source, &v, &q, &ts) != result::S_OK) {
        continue;
      }
      // Refreshed items count as sent, so the next timed update sends only what changes
      // afterwards.
      s.sent = true;
      s.sentAsReceived();  // the read just received v
      s.sentQuality = q;
      handles.push_back(s.clientHandle);
      vals.push_back(std::move(v));
      qualities.push_back(q);
      stamps.push_back(ts);
    }
    if (handles.empty()) return;
    g->link_->lastUpdate = g->link_->server->values().dateAt(g->link_->now());
    if (g->DataChange) g->DataChange(TransactionID, handles.size(), handles, vals, qualities, stamps);
  });
}

void OPCGroup::AsyncCancel(int32_t CancelID) {
  enter("AsyncCancel");
  // Only a pending request can be cancelled. The completion is posted instead of called, and is
  // dropped if the group is removed first.
  auto it = pending_.find(CancelID);
  if (it == pending_.end())
    raiseResult(result::E_FAIL, rt::systemText("No request with this cancel id is pending.",
                                               "Keine Anforderung mit dieser Abbruch-ID steht aus."));
  pending_.erase(it);
  std::weak_ptr<OPCGroup> self = weak_from_this();
  rt::EventLoop::instance().post([self, CancelID] {
    if (auto g = self.lock(); g && !g->removed_ && g->AsyncCancelComplete) g->AsyncCancelComplete(CancelID);
  });
}

// ---- OPCItems ----

OPCItems::OPCItems(std::weak_ptr<OPCGroup> group) : group_(std::move(group)) {}

// Resolves the ID to a leaf or command and returns the first failing code. With a null state
// pointer it only validates.
int32_t OPCItems::check(const QString& itemId, int16_t requestedType, const QString& accessPath,
                        std::unique_ptr<detail::ItemState>* state) {
  auto g = group_.lock();
  sim::SimServer& server = *g->link_->server;
  sim::LeafRef leaf;
  sim::Command command;
  const int32_t rc = server.resolve(itemId, &leaf, &command);
  if (rc != result::S_OK) return rc;
  const auto& paths = server.def().accessPaths;
  // The access path is checked only when the server lists paths and the client gave one.
  if (!paths.isEmpty() && !accessPath.isEmpty() && !paths.contains(accessPath)) return result::OPC_E_UNKNOWNPATH;
  const bool isCommand = command.word != sim::Command::None;
  // DA 1.0 servers read their commands, DA 2.0 servers take them written.
  const bool readCommand = server.def().da == 1;
  const rt::VarType canonical = isCommand ? rt::VT_BSTR : leaf.def->type;
  if (!requestAccepted(canonical, requestedType)) return result::OPC_E_BADTYPE;
  if (state) {
    auto s = std::make_unique<detail::ItemState>();
    s->itemId = itemId;
    if (!accessPath.isEmpty()) s->accessPath = std::make_unique<const QString>(accessPath);
    s->requestedType = requestedType;
    s->canonicalType = canonical;
    s->accessRights = isCommand ? (readCommand ? OPCReadable : OPCWritable) : leaf.def->access;
    // The item keeps what reading and writing the leaf need besides its item ID, which is the
    // leaf's: a leaf is found by its exact item ID.
    s->leaf = sim::LeafKey{std::move(leaf.def), leaf.index};
    if (isCommand) s->command = std::make_unique<detail::CommandState>(detail::CommandState{command, {}});
    *state = std::move(s);
  }
  return result::S_OK;
}

std::shared_ptr<OPCItem> OPCItems::Item(const rt::Variant& ItemSpecifier) {
  auto n = sim::ValueModel::asNumber(ItemSpecifier);
  if (!n) rt::raise(rt::err::TypeMismatch);
  const int64_t k = static_cast<int64_t>(*n);
  if (k < 1 || k > Count()) raiseResult(result::E_INVALIDARG);
  return live()[static_cast<size_t>(k - 1)];
}

std::shared_ptr<OPCItem> OPCItems::GetOPCItem(int32_t ServerHandle) {
  const size_t k = indexOf(ServerHandle);
  // Unknown or removed handles raise instead of yielding an error code.
  if (k == items_.size() || items_[k]->s_->removed) raiseResult(result::OPC_E_INVALIDHANDLE);
  return items_[k];
}

const std::vector<std::shared_ptr<OPCItem>>& OPCItems::live() const {
  // removedInList_ counts items marked since the last purge. erase_if keeps the order, so the list
  // stays sorted by handle.
  if (removedInList_ > 0) {
    std::erase_if(items_, [](const auto& item) { return item->s_->removed; });
    removedInList_ = 0;
  }
  return items_;
}

size_t OPCItems::indexOf(int32_t serverHandle) const {
  // Server handles are given out in increasing order and items are only appended or removed, so
  // the list is sorted by handle.
  auto it =
      std::lower_bound(items_.begin(), items_.end(), serverHandle,
                       [](const std::shared_ptr<OPCItem>& item, int32_t h) { return item->s_->serverHandle < h; });
  // items_.size() serves as the not-found index, which callers compare against.
  if (it == items_.end() || (*it)->s_->serverHandle != serverHandle) return items_.size();
  return static_cast<size_t>(it - items_.begin());
}

std::shared_ptr<OPCItem> OPCItems::AddItem(const QString& ItemID, int32_t ClientHandle) {
  Array<int32_t> handles, errors;
  // Goes through AddItems with one entry and raises that entry's error.
  AddItems(1, Array<QString>{ItemID}, Array<int32_t>{ClientHandle}, handles, errors);
  if (errors(1) != result::S_OK) raiseResult(errors(1));
  return GetOPCItem(handles(1));
}

void OPCItems::AddItems(int32_t NumItems, const Array<QString>& ItemIDs, const Array<int32_t>& ClientHandles,
                        Array<int32_t>& ServerHandles, Array<int32_t>& Errors, const Array<int16_t>& RequestedDataTypes,
                        const Array<QString>& AccessPaths) {
  auto g = liveGroup(group_);
  g->enter("AddItems");
  g->validateCount(NumItems, std::min(ItemIDs.size(), ClientHandles.size()));
  Array<int32_t> handles(NumItems), errors(NumItems);
  // Purging first keeps removed items out of the list and out of the reserved room.
  live();
  items_.reserve(items_.size() + static_cast<size_t>(NumItems));
  for (int32_t i = 1; i <= NumItems; ++i) {
    // Items beyond the end of the type or path array take the collection's defaults.
    const int16_t type = i <= RequestedDataTypes.size() ? RequestedDataTypes(i) : defaultRequestedType_;
    const QString path = i <= AccessPaths.size() ? AccessPaths(i) : defaultAccessPath_;
    std::unique_ptr<detail::ItemState> state;
    errors(i) = check(ItemIDs(i), type, path, &state);
    if (errors(i) != result::S_OK) continue;
    // Handles come from a process-wide increasing counter and are appended at the end, which keeps
    // the list sorted for indexOf.
    state->serverHandle = detail::nextServerHandle();
    state->clientHandle = ClientHandles(i);
    state->active = defaultActive_;
    handles(i) = state->serverHandle;
    items_.push_back(std::make_shared<OPCItem>(group_, std::move(state)));
  }
  ServerHandles = std::move(handles);
  Errors = std::move(errors);
}

void OPCItems::Remove(int32_t NumItems, const Array<int32_t>& ServerHandles, Array<int32_t>& Errors) {
  auto g = liveGroup(group_);
  g->enter("Remove");
  g->validateCount(NumItems, ServerHandles.size());
  Array<int32_t> errors(NumItems);
  for (int32_t i = 1; i <= NumItems; ++i) {
    const size_t k = indexOf(ServerHandles(i));
    if (k == items_.size() || items_[k]->s_->removed) {
      errors(i) = result::OPC_E_INVALIDHANDLE;
      continue;
    }
    // Removal only marks the item; its object lives on while held, and leaves the list at the next
    // live().
    items_[k]->s_->removed = true;
    ++removedInList_;
  }
  Errors = std::move(errors);
}

void OPCItems::Validate(int32_t NumItems, const Array<QString>& ItemIDs, Array<int32_t>& Errors,
                        const Array<int16_t>& RequestedDataTypes, const Array<QString>& AccessPaths) {
  auto g = liveGroup(group_);
  g->enter("Validate");
  g->validateCount(NumItems, ItemIDs.size());
  Array<int32_t> errors(NumItems);
  for (int32_t i = 1; i <= NumItems; ++i) {
    const int16_t type = i <= RequestedDataTypes.size() ? RequestedDataTypes(i) : defaultRequestedType_;
    const QString path = i <= AccessPaths.size() ? AccessPaths(i) : defaultAccessPath_;
    // The same checks as AddItems, without creating items.
    errors(i) = check(ItemIDs(i), type, path, nullptr);
  }
  Errors = std::move(errors);
}

void OPCItems::SetActive(int32_t NumItems, const Array<int32_t>& ServerHandles, bool ActiveState,
                         Array<int32_t>& Errors) {
  auto g = liveGroup(group_);
  g->enter("SetActive");
  g->validateCount(NumItems, ServerHandles.size());
  const auto find = [&g](int32_t handle) { return g->itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t) {
    // Activating an inactive item clears sent, so its value goes out with the next update.
    if (ActiveState && !item.s_->active) item.s_->sent = false;
    item.s_->active = ActiveState;
    return result::S_OK;
  });
}

void OPCItems::SetClientHandles(int32_t NumItems, const Array<int32_t>& ServerHandles,
                                const Array<int32_t>& ClientHandles, Array<int32_t>& Errors) {
  auto g = liveGroup(group_);
  g->enter("SetClientHandles");
  g->validateCount(NumItems, std::min(ServerHandles.size(), ClientHandles.size()));
  const auto find = [&g](int32_t handle) { return g->itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t i) {
    item.s_->clientHandle = ClientHandles(i);
    return result::S_OK;
  });
}

void OPCItems::SetDataTypes(int32_t NumItems, const Array<int32_t>& ServerHandles,
                            const Array<int16_t>& RequestedDataTypes, Array<int32_t>& Errors) {
  auto g = liveGroup(group_);
  g->enter("SetDataTypes");
  g->validateCount(NumItems, std::min(ServerHandles.size(), RequestedDataTypes.size()));
  const auto find = [&g](int32_t handle) { return g->itemByHandle(handle); };
  Errors = forEachHandle(NumItems, ServerHandles, find, [&](OPCItem& item, int32_t i) {
    // A refused type leaves the item unchanged; an accepted one clears sent, so the value is sent
    // again in the new type.
    if (!requestAccepted(item.s_->canonicalType, RequestedDataTypes(i))) return result::OPC_E_BADTYPE;
    item.s_->requestedType = RequestedDataTypes(i);
    item.s_->sent = false;
    return result::S_OK;
  });
}

// ---- OPCItem ----

OPCItem::OPCItem(std::weak_ptr<OPCGroup> group, std::unique_ptr<detail::ItemState> state)
    : group_(std::move(group)), s_(std::move(state)) {}

OPCItem::~OPCItem() = default;

int32_t OPCItem::ClientHandle() const { return s_->clientHandle; }
int32_t OPCItem::ServerHandle() const { return s_->serverHandle; }
QString OPCItem::AccessPath() const { return s_->accessPath ? *s_->accessPath : QString(); }
int32_t OPCItem::AccessRights() const { return s_->accessRights; }
QString OPCItem::ItemID() const { return s_->itemId; }
bool OPCItem::IsActive() const { return s_->active; }
int16_t OPCItem::RequestedDataType() const { return s_->requestedType; }
rt::Variant OPCItem::Value() const { return s_->value; }
int32_t OPCItem::Quality() const { return s_->quality; }
double OPCItem::TimeStamp() const { return s_->timeStamp; }
int16_t OPCItem::CanonicalDataType() const { return static_cast<int16_t>(s_->canonicalType); }

// Only items with a leaf have an EU type; command items report none.
int32_t OPCItem::EUType() const { return s_->leaf.def ? s_->leaf.def->euType : OPCNoEnum; }

rt::Variant OPCItem::EUInfo() const {
  if (!s_->leaf.def) return {};
  const auto& d = *s_->leaf.def;
  // Analog EU info is an R8 array with lower bound 0 holding low then high.
  if (d.euType == OPCAnalog)
    return rt::Variant(rt::SafeArray::vector(rt::VT_R8, 0, {rt::Variant(d.euLow), rt::Variant(d.euHigh)}));
  if (d.euType == OPCEnumerated) {
    std::vector<rt::Variant> texts;
    for (const auto& t : d.euTexts) texts.emplace_back(t);
    return rt::Variant(rt::SafeArray::vector(rt::VT_BSTR, 0, std::move(texts)));
  }
  return {};
}

void OPCItem::setClientHandle(int32_t value) {
  auto g = group_.lock();
  // A removed item or a freed group raises before the connection check. The enter name follows the
  // matching collection call.
  if (!g || s_->removed) raiseResult(result::E_FAIL, itemRemovedText());
  g->enter("SetClientHandles");
  s_->clientHandle = value;
}

void OPCItem::setIsActive(bool value) {
  auto g = group_.lock();
  if (!g || s_->removed) raiseResult(result::E_FAIL, itemRemovedText());
  g->enter("SetActive");
  if (value && !s_->active) s_->sent = false;
  s_->active = value;
}

void OPCItem::setRequestedDataType(int16_t value) {
  auto g = group_.lock();
  if (!g || s_->removed) raiseResult(result::E_FAIL, itemRemovedText());
  g->enter("SetDataTypes");
  if (!requestAccepted(s_->canonicalType, value)) raiseResult(result::OPC_E_BADTYPE);
  s_->requestedType = value;
  s_->sent = false;
}

void OPCItem::Read(int16_t Source, rt::Variant* Value, int32_t* Quality, double* TimeStamp) {
  auto g = group_.lock();
  if (!g || s_->removed) raiseResult(result::E_FAIL, itemRemovedText());
  g->enter("Read");
  if (Source != OPCCache && Source != OPCDevice) raiseResult(result::E_INVALIDARG);
  rt::Variant v;
  int32_t q;
  double ts;
  // Unlike SyncRead, a failing item read raises its code here.
  const int32_t rc = g->readItem(*this, Source, &v, &q, &ts);
  if (rc != result::S_OK) raiseResult(rc);
  if (Value) *Value = v;
  if (Quality) *Quality = q;
  if (TimeStamp) *TimeStamp = ts;
}

void OPCItem::Write(const rt::Variant& Value) {
  auto g = group_.lock();
  if (!g || s_->removed) raiseResult(result::E_FAIL, itemRemovedText());
  auto& l = g->enter("Write");
  int32_t rc;
  // The same per-item rules as SyncWrite, but the failing code is raised.
  if (!(s_->accessRights & OPCWritable))
    rc = result::OPC_E_BADRIGHTS;
  else if (s_->command)
    rc = l.server->runWriteCommand(s_->command->command, Value);
  else
    rc = l.server->write(s_->leaf, s_->itemId, Value, l.now());
  if (rc != result::S_OK) raiseResult(rc);
}

}  // namespace opc
