// The known picture the demo program shows: every pixel tells its place (0xRRGGBB).
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace mv::testing {

inline uint32_t DemoPixel(int x, int y, int w, int h) {
  const uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
  const uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
  const uint32_t b = ((x / 16 + y / 16) % 2) ? 0xC0 : 0x20;
  return (r << 16) | (g << 8) | b;
}

// The picture as a new bitmap (BGRX pixels are 0xFFRRGGBB words).
inline gdi::HBITMAP MakeDemoBitmap(int w, int h) {
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(w, h);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.row(y)[x] = 0xFF000000u | DemoPixel(x, y, w, h);
  return bmp;
}

}  // namespace mv::testing
