// The wave sweep (transitions 133-136).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/system/numbers.h"
#include "platform/system/random.h"
#include "transitions/core/effect.h"
#include "transitions/slide/slide.h"

namespace mv {
namespace {

// The standing wave: the shift across the direction of travel at each screen column (row) 0..D.
// Pairs of half-ellipse bumps of one random size each, alternating sides throughout.
std::vector<float> WaveInit(Show& sh, int d) {
  const int D = d < 2 ? sh.W() : sh.H();
  Randomize();
  std::vector<float> Wave_Tbl(static_cast<size_t>(std::max(D, 0)) + 1, 0.0f);
  int j = 0;
  const int Rnd_Dir = static_cast<int>(std::floor(2.0f * Rnd()));
  const float side = Rnd_Dir == 0 ? 1.0f : -1.0f;
  std::vector<float> Arc_Tbl;
  for (;;) {
    // At least 1, so every bump adds a value and the table fills up.
    const int a = std::max(1, RndInt(D / 16, D / 4));
    Arc_Tbl.assign(2 * a, 0.0f);
    const double b = RndInt(a / 3, a);
    const double a2 = static_cast<double>(a) * a;
    int Arc_Cnt = 0;
    auto sample = [&](double x) { Arc_Tbl[Arc_Cnt++] = Sng(std::sqrt(b * b - x * x * b * b / a2)); };
    for (int x = a; x >= 1; --x) sample(x);
    for (int x = 1; x <= a - 1; ++x) sample(x);
    for (const float bump_side : {side, -side}) {
      for (int i = 0; i <= 2 * a - 2; ++i) {
        Wave_Tbl[j] = bump_side * Arc_Tbl[i];
        if (++j > D) return Wave_Tbl;
      }
    }
  }
}

// OLD crossing the cleared area through the wave, one frame per start position of its first
// column (row): 10 pixels a frame along x, 6 along y. Ends early when stop_requested is set.
void WaveCrossing(Show& sh, const std::vector<float>& Wave_Tbl, int d) {
  const bool columns = d < 2;
  const int W = sh.W(), H = sh.H();
  const int L = columns ? W : H;
  const int step = columns ? 10 : 6;
  const bool leftwards = d == 0 || d == 2;
  const float Lift = 3;
  const gdi::HDC old_dc = sh.OldDC();

  for (int32_t Cur_Pos = leftwards ? L - 1 : -L; leftwards ? Cur_Pos >= -L : Cur_Pos <= L - 1;
       Cur_Pos += leftwards ? -step : step) {
    int32_t Src_Pos = 0;
    int32_t Wave_X = Cur_Pos;
    ClearDisplay(sh);
    for (;;) {
      // Screen lines left of (above) the area are passed over. The source line L, one past the
      // buffer, leaves Display as it is.
      if (Wave_X >= 0) {
        const int shift = CLng(Lift + Wave_Tbl[Wave_X]);
        if (columns)
          gdi::BitBlt(sh.Display(), Wave_X, shift, 1, H, old_dc, Src_Pos, 0, gdi::SRCCOPY);
        else
          gdi::BitBlt(sh.Display(), shift, Wave_X, W, 1, old_dc, 0, Src_Pos, gdi::SRCCOPY);
      }
      if (++Src_Pos > L) break;
      if (++Wave_X > L) break;
      if (sh.fx.stop_requested) break;
    }
    EndFrame(sh);
    if (sh.fx.stop_requested) return;
  }
}

}  // namespace

void WaveSweep(Show& sh, int16_t& direction) {
  int16_t d = direction;
  SlideOutOldRev(sh, d);
  const std::vector<float> Wave_Tbl = WaveInit(sh, d);
  if (d >= 0 && d <= 3) WaveCrossing(sh, Wave_Tbl, d);
  // A crossing left early on stop_requested still ends with NEW slid in and finished.
  ClearDisplay(sh);
  SlideInNewRev(sh, d);
  FinishTransition(sh);
}

}  // namespace mv
