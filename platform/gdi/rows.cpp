/*
 * Dispatches the row sweep to its AVX2 or SSE2 build, checked on every call so a test can force
 * SSE2, and measures how far apart the source columns of 8 neighbouring pixels lie.
 */
#include "platform/gdi/rows.h"

#include "platform/system/cpu.h"

namespace mv::gdi::rows {

namespace {

bool sse2_only = false;

}  // namespace

bool UsesAvx2() {
  return HasAvx2() && !sse2_only;
}

void UseSse2Only(bool only) {
  sse2_only = only;
}

Spread SpreadOf(const int32_t* columns, int n, bool falling) {
  // Fewer than 8 pixels leave no full block for a Near kernel, so such rows gather column by
  // column.
  if (n < 8) return Spread::Wide;
  int widest = 0;
  for (int i = 0; i + 8 <= n; ++i) {
    // Only the window's end columns are compared; upscaled columns 0,0,1,1,2,2,3,3 give 3, so
    // Within8.
    const int d = falling ? columns[i] - columns[i + 7] : columns[i + 7] - columns[i];
    if (d > widest) widest = d;
  }
  return widest < 8 ? Spread::Within8 : widest < 16 ? Spread::Within16 : Spread::Wide;
}

Spread SpreadOfStep(uint64_t step, int n) {
  if (n < 8) return Spread::Wide;
  // Seven steps move the walk by exactly 7 * step, so its whole part by at most that plus one.
  const uint64_t widest = static_cast<uint64_t>((static_cast<unsigned __int128>(step) * 7) >> 32) + 1;
  return widest < 8 ? Spread::Within8 : widest < 16 ? Spread::Within16 : Spread::Wide;
}

void DrawRows(const Target& target, const Draw* draws, size_t count, const int32_t* table,
              const Order& order) {
  if (UsesAvx2())
    DrawRowsAvx2(target, draws, count, table, order);
  else
    DrawRowsSse2(target, draws, count, table, order);
}

}  // namespace mv::gdi::rows
