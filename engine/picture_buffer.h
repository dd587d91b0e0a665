// Off-screen picture buffers: the OLD and NEW pictures every transition draws from, and the
// mirrored copy of the mirrored-back-face transitions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"

namespace mv {

// One buffer: a memory DC with the picture's bitmap selected into it, and that bitmap's header.
class clsPicture {
 public:
  int32_t hDC = 0;
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;
  int16_t bmPlanes = 0;
  int16_t bmBitsPixel = 0;
  int32_t bmBits = 0;
};

// Module state of the buffers. Entries of Mem_Pic are created on first access.
struct PictureBuffers {
  std::array<std::unique_ptr<clsPicture>, 4> Mem_Pic_;
  uint8_t Buf_Toggle = 0;
  std::array<gdi::HBITMAP, 4> Old_Bmp{};
  gdi::HDC Load_Dc = 0;
  gdi::HDC Load_Dc2 = 0;

  // Mem_Pic(k), created empty on first access. k must be 0..3.
  clsPicture& Mem_Pic(int k) {
    auto& p = Mem_Pic_.at(static_cast<size_t>(k));
    if (!p) p = std::make_unique<clsPicture>();
    return *p;
  }
  gdi::HDC NewDC() { return Mem_Pic(Buf_Toggle).hDC; }
  gdi::HDC OldDC() { return Mem_Pic(Buf_Toggle ^ 1).hDC; }
};

}  // namespace mv
