/*
 * Keeps one group's removed item records aside and takes them out of the group's list together at
 * each flush, while take finds records by server handle through an index built from a copy of the
 * list. The constructor registers the bracket with the navigator and flushes the bracket that was
 * open before; the destructor flushes and hands that one back. A change of the item list's
 * revision rebuilds the index at the next take.
 */
#include "mainwindow/RemovalBracket.h"

#include "core/CGroup.h"
#include "core/Globals.h"
#include "mainwindow/NavigatorServices.h"

#include <QSet>

#include <utility>

namespace mainwindow {

RemovalBracket::RemovalBracket(NavigatorServices& navigator, std::shared_ptr<CGroup> group)
    : navigator_(navigator), group_(std::move(group)) {
  outer_ = navigator_.BeginDelItems(*this);
  if (outer_) outer_->flush();
}

RemovalBracket::~RemovalBracket() {
  flush();
  navigator_.EndDelItems(*this, outer_);
}

bool RemovalBracket::isNamed(const QString& name) {
  if (!group_ || !GroupList) return false;
  // The cached answer holds only while the name, the group's own name, the very group list object
  // and its revision all still match.
  if (name == foundAs_ && group_->Name() == name && foundIn_.lock() == GroupList &&
      GroupList->Revision() == foundInRevision_)
    return true;
  foundAs_.clear();
  foundIn_.reset();
  if (groupNamed(name) != group_) return false;
  foundAs_ = name;
  foundIn_ = GroupList;
  foundInRevision_ = GroupList->Revision();
  return true;
}

std::shared_ptr<CItem> RemovalBracket::take(int32_t handle) {
  if (!group_) return nullptr;
  if (!indexed_ || group_->m_Items.Revision() != itemsRevision_) {
    // Flushing before indexing takes the removed records out first, so the new index holds none of
    // them.
    flush();
    index();
  }
  auto first = firstByHandle_.find(handle);
  if (first == firstByHandle_.end()) return nullptr;
  const auto i = static_cast<size_t>(first.value());
  // With handle 7 at positions 2 and 5, first is 2 and next of 2 is 5: the first take returns
  // record 2 and leaves 5 first, the second returns 5 and drops the key.
  if (nextWithHandle_[i] < 0)
    firstByHandle_.erase(first);
  else
    first.value() = nextWithHandle_[i];
  return records_[i];
}

void RemovalBracket::index() {
  const RecordList<CItem>& items = group_->m_Items;
  const auto n = static_cast<size_t>(items.Count());
  records_.assign(items.begin(), items.end());
  nextWithHandle_.assign(n, -1);
  firstByHandle_.reserve(static_cast<qsizetype>(n));
  removed_.reserve(n);
  // From the last record to the first, so that each handle's queue starts with its first.
  for (size_t i = n; i-- > 0;) {
    const int32_t h = records_[i]->m_SrvHdl;
    auto first = firstByHandle_.find(h);
    if (first == firstByHandle_.end()) {
      firstByHandle_.insert(h, static_cast<int32_t>(i));
    } else {
      nextWithHandle_[i] = first.value();
      first.value() = static_cast<int32_t>(i);
    }
  }
  itemsRevision_ = items.Revision();
  indexed_ = true;
}

void RemovalBracket::removed(std::shared_ptr<CItem> record) {
  if (record) removed_.push_back(std::move(record));
}

void RemovalBracket::flush() {
  if (!removed_.empty() && group_) {
    QSet<const CItem*> gone;
    gone.reserve(static_cast<qsizetype>(removed_.size()));
    for (const std::shared_ptr<CItem>& record : removed_) gone.insert(record.get());
    // Records are matched by pointer, so a record removed twice leaves once.
    group_->m_Items.RemoveIf([&gone](const std::shared_ptr<CItem>& item) { return gone.contains(item.get()); });
  }
  removed_.clear();
  indexed_ = false;
  firstByHandle_.clear();
  nextWithHandle_.clear();
  records_.clear();
}

}  // namespace mainwindow
