#include "grid/ItemLookup.h"

#include "core/CGroup.h"

namespace grid {

ItemsByClientHandle& ItemsByClientHandle::instance() {
  static ItemsByClientHandle index;
  return index;
}

bool ItemsByClientHandle::sameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

bool ItemsByClientHandle::current(const std::shared_ptr<CGroup>& group) const {
  if (!sameOwner(group_, group)) return false;
  const RecordList<CItem>& items = group->m_Items;
  if (items.Count() != count_) return false;
  if (count_ == 0) return true;
  return sameOwner(first_, items.Item(1)) && sameOwner(last_, items.Last());
}

void ItemsByClientHandle::rebuild(const std::shared_ptr<CGroup>& group) {
  clear();
  if (!group) return;
  const RecordList<CItem>& items = group->m_Items;
  entries_.reserve(items.Count());
  int32_t position = 0;
  for (const std::shared_ptr<CItem>& item : items) {
    ++position;
    if (item && !entries_.contains(item->m_ClientHdl))  // the first one counts
      entries_.insert(item->m_ClientHdl, Entry{item.get(), position});
  }
  group_ = group;
  prepared_ = group.get();
  count_ = items.Count();
  if (count_ > 0) {
    first_ = items.Item(1);
    last_ = items.Last();
  }
}

void ItemsByClientHandle::clear() {
  prepared_ = nullptr;
  entries_.clear();
  group_.reset();
  count_ = -1;
  first_.reset();
  last_.reset();
}

CItem* ItemsByClientHandle::find(const std::shared_ptr<CGroup>& group, int32_t clientHandle) {
  prepare(group);
  return lookup(clientHandle);
}

void ItemsByClientHandle::prepare(const std::shared_ptr<CGroup>& group) {
  if (group && !current(group)) rebuild(group);
  prepared_ = group.get();
}

CItem* ItemsByClientHandle::verified(const Entry& entry, int32_t clientHandle) const {
  const RecordList<CItem>& items = prepared_->m_Items;
  if (entry.position <= items.Count() && items.Item(entry.position).get() == entry.item &&
      entry.item->m_ClientHdl == clientHandle)
    return entry.item;
  return nullptr;
}

CItem* ItemsByClientHandle::lookup(int32_t clientHandle) {
  if (!prepared_) return nullptr;
  auto it = entries_.constFind(clientHandle);
  if (it == entries_.cend()) return nullptr;
  if (CItem* item = verified(it.value(), clientHandle)) return item;
  // The list changed in a way its outline does not show: index it again and look once more.
  const std::shared_ptr<CGroup> group = group_.lock();
  if (!group || group.get() != prepared_) return nullptr;
  rebuild(group);
  it = entries_.constFind(clientHandle);
  return it == entries_.cend() ? nullptr : verified(it.value(), clientHandle);
}

}  // namespace grid
