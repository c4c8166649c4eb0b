// An ordered list of records without keys, counted from 1 like the program's other lists:
// the items of a group (`CGroup.m_Items`) and the groups of the connection (`GroupList`).
// A position outside 1 to Count raises run-time error 9 (subscript out of range).
//
// Revision() changes with every change of the list's membership, so that an index kept beside
// the list can tell whether it still holds.
#pragma once

#include "platform/runtime/RuntimeError.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class RecordList {
 public:
  using Ref = std::shared_ptr<T>;

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }

  // The record at a 1-based position.
  const Ref& Item(int32_t index) const { return records_[slot(index)]; }

  // Appends a record at the end.
  void Add(Ref record) {
    records_.push_back(std::move(record));
    ++revision_;
  }

  // Removes the record at a 1-based position; the records behind it move down by one.
  void Remove(int32_t index) {
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(slot(index)));
    ++revision_;
  }

  // Removes every record for which `remove` answers true, in one pass; the others keep their order.
  template <class Predicate>
  void RemoveIf(Predicate remove) {
    if (std::erase_if(records_, remove) > 0) ++revision_;
  }

  void Clear() {
    records_.clear();
    ++revision_;
  }

  uint64_t Revision() const { return revision_; }

  // The last record, or nothing when the list is empty.
  Ref Last() const { return records_.empty() ? Ref{} : records_.back(); }

  // For-each in insertion order.
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  size_t slot(int32_t index) const {
    if (index < 1 || index > Count()) rt::raise(rt::err::SubscriptOutOfRange);
    return static_cast<size_t>(index - 1);
  }

  std::vector<Ref> records_;
  uint64_t revision_ = 0;
};
