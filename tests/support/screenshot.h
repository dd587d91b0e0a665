// The screen of an X display as 0xRRGGBB pixels, row by row (empty when it cannot be read).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mv::testing {
std::vector<uint32_t> Screenshot(const std::string& display, int width, int height);
}
