// Waiting in tests for something that runs elsewhere (a worker, a timer, the X server, a child
// process): by its condition and a wall-clock deadline, never by a count of turns.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace mv::testing {

// Long enough for a loaded two-core machine under the sanitizers; a test that meets it has failed.
constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(30);

// Checks `done` every few milliseconds until it holds or `limit` has passed; answers whether it
// held. `between` runs between two checks (nothing but the pause when empty).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience,
                      const std::function<void()>& between = {}) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (between) between();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace mv::testing
