// One array of the item batch: positions 1 to n, sized and released with the others.
// A position outside them raises run-time error 9 (subscript out of range).
#pragma once

#include "platform/runtime/RuntimeError.h"

#include <cstdint>
#include <memory>

template <class T>
class BatchArray {
 public:
  // Gives the array the positions 1 to n, each holding a fresh value; what it held is dropped.
  void redim(int32_t n) {
    if (n < 1) rt::raise(rt::err::SubscriptOutOfRange);
    elements_ = std::make_unique<T[]>(static_cast<size_t>(n));
    count_ = n;
  }
  // Releases every position.
  void erase() {
    elements_.reset();
    count_ = 0;
  }

  int32_t Count() const { return count_; }  // 0 when the array has no positions
  T& operator[](int32_t index) { return elements_[slot(index)]; }
  const T& operator[](int32_t index) const { return elements_[slot(index)]; }

 private:
  size_t slot(int32_t index) const {
    if (index < 1 || index > count_) rt::raise(rt::err::SubscriptOutOfRange);
    return static_cast<size_t>(index - 1);
  }

  std::unique_ptr<T[]> elements_;
  int32_t count_ = 0;
};
