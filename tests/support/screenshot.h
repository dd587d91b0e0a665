// The screen of an X display as 0xRRGGBB pixels, row by row (empty when it cannot be read).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace mv::testing {

std::vector<uint32_t> Screenshot(const std::string& display, int width, int height);

// Takes screenshots until `off` counts no pixel off what the test wants (the server and the
// program may still be drawing) or `limit` passes; the last count, or -1 when the screen could
// not be read.
int WaitForScreen(const std::string& display, int width, int height,
                  const std::function<int(const std::vector<uint32_t>&)>& off,
                  std::chrono::milliseconds limit = kPatience);

}  // namespace mv::testing
