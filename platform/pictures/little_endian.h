// Reading the little-endian fields of picture files (BMP, GIF, WMF headers), unchecked: callers
// test the bounds first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mv::pictures {

inline uint32_t Le16(std::string_view d, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(d[at]) |
                               (static_cast<unsigned char>(d[at + 1]) << 8));
}
inline uint32_t Le32(std::string_view d, size_t at) {
  return Le16(d, at) | (Le16(d, at + 2) << 16);
}

}  // namespace mv::pictures
