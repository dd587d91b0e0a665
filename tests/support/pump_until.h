// Waiting on the user-interface thread: pending events (timers, input, the decode worker's
// results) run while the test waits for its condition.
#pragma once

#include <chrono>
#include <functional>

#include "platform/toolkit/toolkit.h"
#include "tests/support/wait.h"

namespace mv::testing {

inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  return WaitUntil(done, limit, [] { tk::DoEvents(); });
}

}  // namespace mv::testing
