// Finding the current group's item by client handle in constant time, for the OPC event
// handlers, which get thousands of client handles per event.
//
// The answer is always the one a walk of the group's item list would give: the first CItem of
// m_Items whose m_ClientHdl is the handle, or none. The index remembers, per handle, the first
// item with it and its position; it is built again whenever the list's membership may have
// changed (the list's length, or its first or last record, is not what it was when the index was
// built), and every answer is checked against the list before it is given. Records are only
// appended to the list or removed from it, and an item keeps its client handle for its life.
//
// The program gives client handles out in sequence, so the index is a table by handle less the
// smallest one: a lookup is one subtraction and one check. Handles spread far apart (more than
// twice the table's items) go into a sorted table searched by halving instead. Memory: 16 bytes
// per handle in the table.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CGroup;
class CItem;

namespace grid {

class ItemsByClientHandle {
 public:
  // The first item of group's m_Items with that client handle, or nullptr.
  CItem* find(const std::shared_ptr<CGroup>& group, int32_t clientHandle);
  // The same for many handles in a row while the list does not change (one event): prepare()
  // once, then lookup() per handle.
  void prepare(const std::shared_ptr<CGroup>& group);
  CItem* lookup(int32_t clientHandle);
  // Builds the index for the group now (the grid fill does, as it writes every item's row).
  void rebuild(const std::shared_ptr<CGroup>& group);
  void clear();

  // The index of the program's one main window.
  static ItemsByClientHandle& instance();

 private:
  struct Entry {
    CItem* item = nullptr;  // nullptr: no item has this handle
    int32_t position = 0;   // 1-based, in m_Items
  };
  // The entry of a handle; nullptr when none.
  const Entry* entryOf(int32_t clientHandle) const;
  bool current(const std::shared_ptr<CGroup>& group) const;
  // The entry's item when the list still holds it at the entry's position with that handle.
  CItem* verified(const Entry& entry, int32_t clientHandle) const;
  static bool sameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b);

  std::vector<Entry> byHandle_;  // the entry of handle base_ + i
  int64_t base_ = 0;
  std::vector<std::pair<int32_t, Entry>> spread_;  // by handle, when the handles lie far apart
  std::weak_ptr<CGroup> group_;
  const CGroup* prepared_ = nullptr;  // the group prepare() made ready, until the next change
  // What the list looked like when the index was built. Weak references compare by owner, so a
  // record freed and another made at its address do not look alike.
  int32_t count_ = -1;
  std::weak_ptr<CItem> first_;
  std::weak_ptr<CItem> last_;
};

}  // namespace grid
