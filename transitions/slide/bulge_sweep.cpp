// The circular bulge (transitions 129-132): a band as wide as a circle's diameter crosses the
// area one pixel a frame, pushing OLD's strips aside by the circle's half-chord; NEW shows
// behind it, OLD ahead of it.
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

struct Bulge {
  int32_t Arc_R = 0;           // r, a multiple of 10
  std::vector<float> Arc_Tbl;  // half-chord at each line across the band, 2r entries
  int32_t Bulge_Pos = 0;       // the band's first line along the direction of travel
  int32_t Rnd_Dir = 0;         // 0 pushes toward smaller coordinates, 1 toward larger
};

Bulge BulgeInit(Show& sh, int direction, int32_t Rad_Min, int32_t Rad_Max) {
  Bulge bg;
  Randomize();
  const float u = Rnd();
  // The multiplier stays in the lower half of Rad_Min..Rad_Max.
  const int32_t k = VbInt((Rad_Max / 2.0 - Rad_Min + 1) * u + Rad_Min);
  const int32_t r = 10 * k;
  bg.Arc_R = r;
  bg.Arc_Tbl.assign(static_cast<size_t>(std::max(2 * r, 0)), 0.0f);
  int Arc_Cnt = 0;
  auto sample = [&](double x) { bg.Arc_Tbl[Arc_Cnt++] = Sng(std::sqrt(double(r) * r - x * x)); };
  for (int Arc_X = r; Arc_X >= 1; --Arc_X) sample(Arc_X);
  for (int Arc_X = 1; Arc_X <= r - 1; ++Arc_X) sample(Arc_X);
  switch (direction) {
    case 1:
      bg.Bulge_Pos = sh.W();
      break;
    case 3:
      bg.Bulge_Pos = sh.H();
      break;
    default:
      bg.Bulge_Pos = -2 * r;
      break;
  }
  bg.Rnd_Dir = VbInt(2.0 * Rnd());
  return bg;
}

// One frame, for every direction: 0 right and 1 left carry columns pushed along y, 2 down and
// 3 up carry rows pushed along x. Ends the transition once the band has left the area.
void BulgeStep(Show& sh, Bulge& bg, int direction) {
  const bool rows = direction >= 2;
  const bool backward = direction == 1 || direction == 3;  // moving left or up
  const int W = sh.W(), H = sh.H();
  const int L = rows ? H : W;
  const int C = rows ? W : H;  // size across
  const int32_t r = bg.Arc_R;
  const int32_t P = bg.Bulge_Pos;
  const bool two_bands = r == 10 || r == 20;
  const gdi::HDC old_dc = sh.OldDC(), new_dc = sh.NewDC();

  // Lines first..first+count-1 of a picture onto the same lines of Display, shifted across.
  auto copy_lines = [&](gdi::HDC src, int first, int count, int shift) {
    if (rows)
      gdi::BitBlt(sh.Display(), shift, first, W, count, src, 0, first, gdi::SRCCOPY);
    else
      gdi::BitBlt(sh.Display(), first, shift, count, H, src, first, 0, gdi::SRCCOPY);
  };

  // The area past the band's far side, and the area before its near side: behind the band NEW,
  // ahead of it OLD.
  if (P + 2 * r < L) copy_lines(backward ? new_dc : old_dc, P + 2 * r, L - P - 2 * r, 0);
  if (P > 0) copy_lines(backward ? old_dc : new_dc, 0, P, 0);

  // One strip of the band: OLD pushed by h, the end it uncovers filled black (the box's corners
  // are reals, h unrounded; where it reaches past the strip a later drawing covers it). A strip
  // wholly off the area draws nothing: its inclusive box would reach one line onto the area.
  auto strip = [&](int pos, int thick, float h) {
    if (pos + thick <= 0 || pos >= L) return;
    const int shift = bg.Rnd_Dir == 0 ? -CLng(h) : CLng(h);
    copy_lines(old_dc, pos, thick, shift);
    const int from = bg.Rnd_Dir == 0 ? CLng(C - static_cast<double>(h)) : 0;
    const int to = bg.Rnd_Dir == 0 ? C : CLng(h);
    if (rows)
      gdi::FillBox(sh.Display(), from, pos, to, pos + thick, gdi::RGB(0, 0, 0));
    else
      gdi::FillBox(sh.Display(), pos, from, pos + thick, to, gdi::RGB(0, 0, 0));
  };

  int32_t Tbl_Idx = 0;
  int32_t Cur_Pos = P;
  do {
    const int32_t T = Tbl_Idx;
    int Strip_W;
    if (r > 100 && T > (2 * r) / 4 && (2.0 * r * 3) / 4 > T)
      Strip_W = 3;
    else if (T > 2 * r - 5 || T < 4)
      Strip_W = 1;
    else
      Strip_W = 2;
    const float h = T < static_cast<int32_t>(bg.Arc_Tbl.size()) ? bg.Arc_Tbl[T] : 0.0f;
    strip(Cur_Pos, Strip_W, h);
    // The second band trails the first.
    if (two_bands) strip(backward ? Cur_Pos + 2 * r : Cur_Pos - 2 * r, Strip_W, h);
    Tbl_Idx += Strip_W;
    Cur_Pos += Strip_W;
  } while (Tbl_Idx <= 2 * r - 1);

  Refresh(sh);

  bg.Bulge_Pos += backward ? -1 : 1;
  const bool gone =
      backward ? bg.Bulge_Pos < (two_bands ? -4 * r : -2 * r) : bg.Bulge_Pos > (two_bands ? L + 2 * r : L);
  if (gone) FinishTransition(sh);
}

}  // namespace

void BulgeSweep(Show& sh, int16_t& direction) {
  // The radius follows the area's height in every direction.
  int32_t Rad_Max = ((sh.H() / 40) * 60) / 100;
  if (Rad_Max < 2) Rad_Max = 2;
  const int32_t Rad_Min = 1;
  sh.fx.transition_done = false;
  Bulge bg = BulgeInit(sh, direction, Rad_Min, Rad_Max);
  if (direction < 0 || direction > 3) return;
  while (!sh.fx.transition_done) {
    BulgeStep(sh, bg, direction);
    Yield(sh);
  }
}

}  // namespace mv
