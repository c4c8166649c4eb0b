// The collections of the common controls (tree nodes, list items, column headers, images, toolbar
// buttons, status panels, tabs): 1-based and keyed, keys unique and compared exactly, an empty
// key no key. A wrong index raises 35600, an unknown key 35601, a key in use 35602 and a removed
// element 35605.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// Error numbers of the common-controls collections.
namespace ccerr {
constexpr int32_t IndexOutOfBounds = 35600;
constexpr int32_t ElementNotFound = 35601;
constexpr int32_t KeyNotUnique = 35602;
constexpr int32_t InvalidKey = 35603;
constexpr int32_t ControlDeleted = 35605;
constexpr int32_t InvalidPropertyValue = 380;
}  // namespace ccerr
// Raises one of the errors above with its description.
[[noreturn]] void raiseCommonControlsError(int32_t number);

namespace cc {

// A key as item actions and properties name it: plain or in double quotes.
QString unquote(const QString& key);
// A new handle for a drag image (CreateDragImage of nodes and list items).
int nextDragImage();

// --- Elements --------------------------------------------------------------------------------
// The elements of the large collections (nodes, list items) raise 35605 once removed, when their
// owner is null. read: a property's value; assign: sets it, true when it changed.

template <class Owner, class V>
const V& read(const Owner* owner, const V& field) {
  if (!owner) raiseCommonControlsError(ccerr::ControlDeleted);
  return field;
}

template <class Owner, class V>
bool assign(const Owner* owner, V& field, const V& value) {
  if (!owner) raiseCommonControlsError(ccerr::ControlDeleted);
  if (field == value) return false;
  field = value;
  return true;
}

// --- Small collections: a vector of shared references, searched in order ------------------------
// `keyOf(element)` gives an element's key.

template <class Ref>
Ref itemByIndex(const std::vector<Ref>& v, int index) {
  if (index < 1 || index > static_cast<int>(v.size())) raiseCommonControlsError(ccerr::IndexOutOfBounds);
  return v[static_cast<size_t>(index - 1)];
}

template <class Ref, class KeyOf>
Ref itemByKey(const std::vector<Ref>& v, const QString& key, KeyOf keyOf) {
  if (!key.isEmpty()) {
    for (const Ref& r : v) {
      if (keyOf(*r) == key) return r;
    }
  }
  raiseCommonControlsError(ccerr::ElementNotFound);
}

template <class Ref, class KeyOf>
void checkNewKey(const std::vector<Ref>& v, const QString& key, KeyOf keyOf) {
  if (key.isEmpty()) return;
  for (const Ref& r : v) {
    if (keyOf(*r) == key) raiseCommonControlsError(ccerr::KeyNotUnique);
  }
}

// index 0 appends; else the element gets that 1-based position (35600 beyond the end).
template <class Ref>
void insertAt(std::vector<Ref>& v, int index, Ref item) {
  if (index < 0 || index > static_cast<int>(v.size()) + 1) raiseCommonControlsError(ccerr::IndexOutOfBounds);
  if (index == 0) {
    v.push_back(std::move(item));
  } else {
    v.insert(v.begin() + (index - 1), std::move(item));
  }
}

// --- Large collections: keys in a hash, removal without renumbering -----------------------------
// A removed element leaves a hole that the next look-up by position closes, so that removing many
// elements one by one costs no renumbering each. T keeps its key in `QString key_` and its place
// in `mutable size_t slot_`, and is a friend of KeyedSlots<T>.
template <class T>
class KeyedSlots {
 public:
  using Ref = std::shared_ptr<T>;

  int count() const { return static_cast<int>(all_.size() - holes_); }
  // The element's 1-based position.
  int indexOf(const T& element) const {
    compact();
    return static_cast<int>(element.slot_) + 1;
  }
  // By 1-based position (35600) or by key (35601).
  Ref item(int index) const {
    compact();
    return itemByIndex(all_, index);
  }
  Ref item(const QString& key) const {
    Ref r = find(key);
    if (!r) raiseCommonControlsError(ccerr::ElementNotFound);
    return r;
  }
  // The element with the key, or nullptr.
  Ref find(const QString& key) const {
    T* element = keys_.value(key, nullptr);
    return element ? all_[element->slot_] : nullptr;
  }
  // 35602 when another element has the key.
  void checkNewKey(const QString& key) const {
    if (!key.isEmpty() && keys_.contains(key)) raiseCommonControlsError(ccerr::KeyNotUnique);
  }
  void setKey(T& element, const QString& key) {
    if (key == element.key_) return;
    checkNewKey(key);
    if (!element.key_.isEmpty()) keys_.remove(element.key_);
    element.key_ = key;
    if (!key.isEmpty()) keys_.insert(key, &element);
  }
  // Adds the element (its key checked) at 1-based position `index`; 0 or count() + 1 appends.
  void insert(const Ref& element, int index = 0) {
    if (index == 0 || index == count() + 1) {
      element->slot_ = all_.size();
      all_.push_back(element);
    } else {
      compact();
      all_.insert(all_.begin() + (index - 1), element);
      for (size_t i = static_cast<size_t>(index - 1); i < all_.size(); ++i) all_[i]->slot_ = i;
    }
    if (!element->key_.isEmpty()) keys_.insert(element->key_, element.get());
  }
  // Takes the element out; the caller keeps it alive while it lets go of it.
  Ref take(T& element) {
    if (!element.key_.isEmpty()) {
      auto it = keys_.find(element.key_);
      if (it != keys_.end() && it.value() == &element) keys_.erase(it);
    }
    Ref kept = std::move(all_[element.slot_]);  // leaves the hole
    ++holes_;
    return kept;
  }
  // Empties the collection and hands out what it held (holes as nullptr).
  std::vector<Ref> takeAll() {
    std::vector<Ref> kept;
    kept.swap(all_);
    holes_ = 0;
    keys_.clear();
    return kept;
  }
  // Every element in order, the removed ones as nullptr.
  const std::vector<Ref>& entries() const { return all_; }
  // The elements in order.
  const std::vector<Ref>& items() const {
    compact();
    return all_;
  }

 private:
  void compact() const {
    if (holes_ == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < all_.size(); ++i) {
      if (!all_[i]) continue;
      if (out != i) all_[out] = std::move(all_[i]);
      all_[out]->slot_ = out;
      ++out;
    }
    all_.resize(out);
    holes_ = 0;
  }

  mutable std::vector<Ref> all_;
  mutable size_t holes_ = 0;
  QHash<QString, T*> keys_;
};

}  // namespace cc
}  // namespace ui
