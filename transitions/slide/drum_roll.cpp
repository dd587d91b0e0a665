// The slides and the rolling drum (transitions 1-4).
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

// The copy of one slide frame: where the picture lands, taken from its top-left corner.
struct SlideCopy {
  int x, y, w, h;
};

// Plain slides; a Rev slide passes kind ^ 1. Kind 0 moves everything left, 1 right, 2 up, 3 down.
SlideCopy OutCopy(int kind, int t, int W, int H) {
  switch (kind) {
    case 0:
      return {-t, 0, W, H};
    case 1:
      return {t, 0, W, H};
    case 2:
      return {0, -t, W, H};
    case 3:
      return {0, t, W, H};
    default:
      return {0, 0, 0, 0};
  }
}

SlideCopy InCopy(int kind, int t, int W, int H) {
  switch (kind) {
    case 0:
      return {W - t, 0, t, H};
    case 1:
      return {t - W, 0, W, H};
    case 2:
      return {0, H - t, W, t};
    case 3:
      return {0, t - H, W, H};
    default:
      return {0, 0, 0, 0};
  }
}

// One slide: frames at t = travel_step * tv.frame until the next t passes the area's size. The
// frame that passes it is never shown: the slide-out clears it, the slide-in leaves it under
// whatever is drawn next.
void RunSlide(Show& sh, int kind, bool bring_in) {
  // Speed and step are clamped where they are set; the guard keeps a bad value from looping.
  const int s = std::max<int>(1, sh.opt.turn_speed);
  const int step = std::max<int>(1, sh.opt.travel_step);
  const int limit = kind < 2 ? sh.W() : sh.H();
  sh.tv.frame = 0;
  for (;;) {
    ClearDisplay(sh);
    const int t = step * sh.tv.frame;
    const SlideCopy c = bring_in ? InCopy(kind, t, sh.W(), sh.H()) : OutCopy(kind, t, sh.W(), sh.H());

    gdi::BitBlt(sh.Display(), c.x, c.y, c.w, c.h, bring_in ? sh.NewDC() : sh.OldDC(), 0, 0, gdi::SRCCOPY);
    sh.tv.frame = Wrap16(sh.tv.frame + s);
    if (step * sh.tv.frame > limit) {
      if (!bring_in) ClearDisplay(sh);
      return;
    }
    EndFrame(sh);
    Pause(sh, 10);
  }
}

// The drum: a closed path of 4a points, 2a along one side of the axis of travel and 2a back
// along the other, following a half-ellipse of half-axes a (along) and b (across).
struct Drum {
  int32_t Arc_R = 0;             // a
  std::vector<float> Arc_Tbl;    // the half-ellipse profile, 2a samples
  std::vector<int16_t> Coord_I;  // path coordinate along the axis of travel
  std::vector<float> Coord_S;    // path coordinate across it
  int32_t Off_X = 0, Off_Y = 0;  // where path coordinate (0, 0) lies on Display
};

Drum DrumInit(Show& sh, int d) {
  Drum dr;
  const int D = d < 2 ? sh.W() : sh.H();
  Randomize();
  const int hi = CInt(D / 2.0);
  const int lo = CInt(D / 3.6);
  // At least 1, so the phase loop of a pass always has a frame.
  const int a = std::max(1, RndInt(lo, hi));
  dr.Arc_R = a;
  const int sigma = std::floor(2.0f * Rnd()) == 0 ? 1 : -1;
  dr.Arc_Tbl.assign(2 * a, 0.0f);
  dr.Coord_S.assign(4 * a, 0.0f);
  dr.Coord_I.assign(4 * a, 0);

  const double b = RndInt(CInt(a / 3.0), CInt(2.0 * a / 3.0));
  const double a2 = static_cast<double>(a) * a;
  int Arc_Cnt = 0;
  auto sample = [&](double x) { dr.Arc_Tbl[Arc_Cnt++] = Sng(std::sqrt(b * b - x * x * b * b / a2)); };
  for (int x = a; x >= 1; --x) sample(x);
  for (int x = 1; x <= a; ++x) sample(x);

  const bool rising = d == 0 || d == 2;
  for (int i = 0; i < 2 * a; ++i) {
    dr.Coord_I[i] = Wrap16(rising ? i : 2 * a - 1 - i);
    dr.Coord_S[i] = static_cast<float>(sigma) * dr.Arc_Tbl[i];
    dr.Coord_I[2 * a + i] = Wrap16(rising ? 2 * a - i : i - 1);
    dr.Coord_S[2 * a + i] = static_cast<float>(-sigma) * dr.Arc_Tbl[i];
  }

  switch (d) {
    case 0:
      dr.Off_X = -sh.W();
      break;
    case 1:
      dr.Off_X = sh.W();
      break;
    case 2:
      dr.Off_Y = -sh.H();
      break;
    case 3:
      dr.Off_Y = sh.H();
      break;
    default:
      break;
  }
  return dr;
}

// The drum rolling across the cleared area, OLD wound around it: columns for directions 0 and 1
// (moving 2s pixels and 4 path points a frame), rows for 2 and 3 (2 pixels and 2 points at every
// speed). Returns on its position limit or when stop_requested is set.
void DrumPass(Show& sh, Drum& dr, int d) {
  const bool columns = d < 2;
  const int W = sh.W(), H = sh.H();
  const int L = columns ? W : H;
  const int v = columns ? 2 * std::max<int>(1, sh.opt.turn_speed) : 2;
  const int phase_step = columns ? 4 : 2;
  // A line is drawn only strictly between these.
  const int low = columns ? 4 : 2;
  const int high = columns ? W - 5 : H - 3;
  const bool forward = d == 0 || d == 2;
  int32_t& along_off = columns ? dr.Off_X : dr.Off_Y;
  const int32_t across_off = columns ? dr.Off_Y : dr.Off_X;
  const int32_t points = 4 * dr.Arc_R;
  const gdi::HDC old_dc = sh.OldDC();

  // OLD's column (row) Src_Pos at path index Tbl_Idx. A source line at L or beyond lies outside
  // the buffer and the blit leaves Display as it is there.
  auto copy_line = [&](int32_t Tbl_Idx, int32_t Src_Pos) {
    if (Tbl_Idx < 0 || Tbl_Idx >= points) return;
    const int along = along_off + dr.Coord_I[Tbl_Idx];
    if (along <= low || along >= high) return;
    const int across = CLng(across_off + static_cast<double>(dr.Coord_S[Tbl_Idx]));
    if (columns)
      gdi::BitBlt(sh.Display(), along, across, 1, H, old_dc, Src_Pos, 0, gdi::SRCCOPY);
    else
      gdi::BitBlt(sh.Display(), across, along, W, 1, old_dc, 0, Src_Pos, gdi::SRCCOPY);
  };

  for (;;) {
    for (int32_t p = 0; p <= points - 1; p += phase_step) {
      int32_t Src_Pos = p;
      int32_t Tbl_Idx = points - 1;
      along_off += forward ? v : -v;
      ClearDisplay(sh);
      // Lines p..L on the path indexes from the last one down.
      for (;;) {
        copy_line(Tbl_Idx, Src_Pos);
        --Tbl_Idx;
        ++Src_Pos;
        if (Src_Pos > L) break;
        // Reached only from the second line on, so only in frames whose phase is below L.
        if (forward ? along_off > L : along_off < -L) return;
        if (sh.fx.stop_requested) return;
      }
      // Lines 0..p-1 on the path indexes p down to 1 (line 0 on index 0 when p is 0).
      Src_Pos = 0;
      Tbl_Idx = p;
      for (;;) {
        copy_line(Tbl_Idx, Src_Pos);
        if (--Tbl_Idx < 1) break;
        ++Src_Pos;
        if (sh.fx.stop_requested) break;
      }
      EndFrame(sh);
      if (sh.fx.stop_requested) return;
    }
  }
}

}  // namespace

void SlideOutOld(Show& sh, int16_t& kind) {
  RunSlide(sh, kind, false);
}
void SlideInNew(Show& sh, int16_t& kind) {
  RunSlide(sh, kind, true);
}
void SlideOutOldRev(Show& sh, int16_t& kind) {
  RunSlide(sh, kind ^ 1, false);
}
void SlideInNewRev(Show& sh, int16_t& kind) {
  RunSlide(sh, kind ^ 1, true);
}

void DrumRoll(Show& sh, int16_t& direction) {
  int16_t d = direction;
  SlideOutOld(sh, d);
  Drum dr = DrumInit(sh, d);
  if (d >= 0 && d <= 3) DrumPass(sh, dr, d);
  // A pass left early on stop_requested still ends with NEW slid in and finished.
  ClearDisplay(sh);
  SlideInNew(sh, d);
  FinishTransition(sh);
}

}  // namespace mv
