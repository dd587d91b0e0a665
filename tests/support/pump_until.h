// Waiting for something that runs elsewhere (a worker, a timer, the X server) while the event
// loop keeps running, with a wall-clock deadline rather than a count of turns.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/toolkit/toolkit.h"

namespace mv::testing {

// Runs pending events until `done` holds (true) or `limit` has passed (false), sleeping about a
// millisecond between checks.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    tk::DoEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace mv::testing
