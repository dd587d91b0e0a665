// Waiting on the user-interface thread: pending events (timers, input, the decode worker's
// results) run while the test waits for its condition.
#pragma once

#include <chrono>
#include <functional>

#include "platform/toolkit/toolkit.h"
#include "tests/support/wait.h"

namespace mv::testing {

// Runs pending events until `done` holds (true) or `limit` has passed (false).
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience) {
  return WaitUntil(done, limit, [] { tk::DoEvents(); });
}

}  // namespace mv::testing
