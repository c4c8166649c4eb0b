// The tests' view of run-time errors: which error a call raises.
#pragma once

#include "platform/runtime/RuntimeError.h"

#include <cstdint>
#include <functional>

namespace testsupport {

// The number of the run-time error that fn raises, 0 when it raises none.
inline int32_t errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const rt::RuntimeError& e) {
    return e.Number;
  }
  return 0;
}

}  // namespace testsupport
