/*
 * Finds the first item of a group's m_Items with a given client handle through one shared index.
 * rebuild() fills either a dense table offset by the smallest handle or a handle-sorted vector,
 * and records the group, the list's length and its first and last records. prepare() rebuilds only
 * when that record no longer matches, and must come before lookup(); find() does both. Each hit is
 * checked against the list at its stored position, and a failed check rebuilds once and looks
 * again.
 */
#include "grid/ItemLookup.h"

#include "core/CGroup.h"

#include <algorithm>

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
  // An empty list has no first or last record, so the group and the length decide.
  if (count_ == 0) return true;
  return sameOwner(first_, items.Item(1)) && sameOwner(last_, items.Last());
}

void ItemsByClientHandle::rebuild(const std::shared_ptr<CGroup>& group) {
  clear();
  if (!group) return;
  const RecordList<CItem>& items = group->m_Items;
  int64_t low = 0, high = -1;
  for (const std::shared_ptr<CItem>& item : items) {
    if (!item) continue;
    // high below low means no item has been seen yet; the first one sets both bounds.
    if (high < low) {
      low = high = item->m_ClientHdl;
    } else {
      low = std::min<int64_t>(low, item->m_ClientHdl);
      high = std::max<int64_t>(high, item->m_ClientHdl);
    }
  }
  const int64_t span = high - low + 1;
  int32_t position = 0;
  // 100 items with handles 1 to 100 give span 100, a dense table; handles 5 to 300 give span 296,
  // above 2 × 100 + 64 = 264, so the sorted vector.
  if (span > 0 && span <= 2 * static_cast<int64_t>(items.Count()) + 64) {
    base_ = low;
    byHandle_.assign(static_cast<size_t>(span), Entry{});
    for (const std::shared_ptr<CItem>& item : items) {
      ++position;
      if (!item) continue;
      Entry& entry = byHandle_[static_cast<size_t>(item->m_ClientHdl - base_)];
      if (!entry.item) entry = Entry{item.get(), position};  // the first one counts
    }
  } else if (span > 0) {
    spread_.reserve(static_cast<size_t>(items.Count()));
    for (const std::shared_ptr<CItem>& item : items) {
      ++position;
      if (item) spread_.emplace_back(item->m_ClientHdl, Entry{item.get(), position});
    }
    // Stable: of equal handles the first one in the list stays first.
    std::stable_sort(spread_.begin(), spread_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  group_ = group;
  // Left set so that lookup() works straight after a rebuild without prepare().
  prepared_ = group.get();
  count_ = items.Count();
  if (count_ > 0) {
    first_ = items.Item(1);
    last_ = items.Last();
  }
}

void ItemsByClientHandle::clear() {
  prepared_ = nullptr;
  byHandle_.clear();
  byHandle_.shrink_to_fit();
  spread_.clear();
  spread_.shrink_to_fit();
  base_ = 0;
  group_.reset();
  // A length of -1 matches no list, so the next prepare() rebuilds.
  count_ = -1;
  first_.reset();
  last_.reset();
}

CItem* ItemsByClientHandle::find(const std::shared_ptr<CGroup>& group, int32_t clientHandle) {
  prepare(group);
  return lookup(clientHandle);
}

void ItemsByClientHandle::prepare(const std::shared_ptr<CGroup>& group) {
  // A null group leaves prepared_ null, and lookup() then answers nullptr.
  if (group && !current(group)) rebuild(group);
  prepared_ = group.get();
}

CItem* ItemsByClientHandle::verified(const Entry& entry, int32_t clientHandle) const {
  const RecordList<CItem>& items = prepared_->m_Items;
  // Removals can leave the stored position past the list's end, so the bound is tested before
  // Item() is read.
  if (entry.position <= items.Count() && items.Item(entry.position).get() == entry.item &&
      entry.item->m_ClientHdl == clientHandle)
    return entry.item;
  return nullptr;
}

const ItemsByClientHandle::Entry* ItemsByClientHandle::entryOf(int32_t clientHandle) const {
  if (!byHandle_.empty()) {
    // Taken in 64 bits so that a handle far below base_ gives a negative index rather than
    // wrapping.
    const int64_t i = static_cast<int64_t>(clientHandle) - base_;
    if (i < 0 || i >= static_cast<int64_t>(byHandle_.size())) return nullptr;
    const Entry& entry = byHandle_[static_cast<size_t>(i)];
    return entry.item ? &entry : nullptr;
  }
  auto it = std::lower_bound(spread_.begin(), spread_.end(), clientHandle,
                             [](const auto& e, int32_t handle) { return e.first < handle; });
  return it != spread_.end() && it->first == clientHandle ? &it->second : nullptr;
}

CItem* ItemsByClientHandle::lookup(int32_t clientHandle) {
  if (!prepared_) return nullptr;
  const Entry* entry = entryOf(clientHandle);
  if (!entry) return nullptr;
  if (CItem* item = verified(*entry, clientHandle)) return item;
  // The list changed in a way its outline does not show: index it again and look once more.
  const std::shared_ptr<CGroup> group = group_.lock();
  // No rebuild when the group is gone or another group has been prepared since.
  if (!group || group.get() != prepared_) return nullptr;
  rebuild(group);
  entry = entryOf(clientHandle);
  return entry ? verified(*entry, clientHandle) : nullptr;
}

}  // namespace grid
