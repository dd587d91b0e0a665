#include <algorithm>
#include <array>
#include <vector>

#include "transitions/core/frame_loops.h"
#include "transitions/grid/grid.h"
#include "transitions/grid/grid_bands.h"

namespace mv {

namespace grid {

Corner BandTile(const Show& sh, bool column_band, int r, const std::vector<double>& xs,
                const std::vector<double>& ys) {
  const size_t first = static_cast<size_t>(sh.fx.group);
  const size_t tile = first + static_cast<size_t>(r);
  return column_band ? Corner{xs[first], ys[tile]} : Corner{xs[tile], ys[first]};
}

void DrawBandLayer(Show& sh, bool column_band, const std::vector<double>& xs, const std::vector<double>& ys,
                   StripAxis axis, gdi::HDC picture, Recede recede, int k) {
  const double tile_w = sh.W() / 8.0, tile_h = sh.H() / 8.0;
  std::array<PanelFace, 8> faces;
  for (int r = 0; r < 8; ++r) {
    const Corner at = BandTile(sh, column_band, r, xs, ys);
    faces[static_cast<size_t>(r)] = TurnFace(axis, RealRect{at.x, at.y, tile_w, tile_h}, picture, recede);
  }
  DrawStrips(sh, faces, kT, k);
}

namespace {

// Fills entries 1.. of one pair of tile tables, band by band: tile t = size * b + r + 1 has its
// corner at (b, r) cells for column bands and (r, b) for row bands. Entry 0 stays unused.
void FillTables(std::vector<double>& xs, std::vector<double>& ys, int size, bool column_band, double cell_w,
                double cell_h) {
  const int count = size * size;
  xs.assign(static_cast<size_t>(count) + 1, 0.0);
  ys.assign(static_cast<size_t>(count) + 1, 0.0);
  int V_j = 0;
  for (int V_i = 1; V_i <= count; V_i += size) {
    for (int V_k = 0; V_k < size; ++V_k) {
      const int col = column_band ? V_j : V_k;
      const int row = column_band ? V_k : V_j;
      xs[static_cast<size_t>(V_i + V_k)] = col * cell_w;
      ys[static_cast<size_t>(V_i + V_k)] = row * cell_h;
    }
    ++V_j;
  }
}

// The band's area in back_color before each frame. The far corners are the next band's first
// line (or W, H); the band-end blit repaints whatever the rounding leaves.
void ClearBand(Show& sh, int mode, double cell_w, double cell_h) {
  const size_t first = static_cast<size_t>(sh.fx.group);
  const double W = sh.W(), H = sh.H();
  if (ColumnBands(mode)) {
    const double x = sh.fx.tile_left[first];
    ClearBox(sh, x, 0, x + cell_w, H);
  }
  if (mode == 9) {
    const double y = sh.fx.second_tile_top[first];
    ClearBox(sh, 0, y, W, y + cell_h);
  } else if (!ColumnBands(mode)) {
    const double y = sh.fx.tile_top[first];
    ClearBox(sh, 0, y, W, y + cell_h);
  }
}

// The rounded span of a band that starts at `start` and is `size` long: the band's own rounded
// size, stretched where that falls short of the next band's rounded start, so no line between two
// bands is left out.
double BandSpan(double start, double size) {
  return std::max<double>(CLng(size), CLng(start + size) - CLng(start));
}

// The blit that leaves the finished band on NEW: column modes and mode 2 copy the band alone,
// rows 4, 6 and 8 everything from the top down to the band's bottom; mode 9 puts OLD back
// everywhere and the NEW square, one tile larger, over it.
void EndBand(Show& sh, int mode, double cell_w, double cell_h) {
  const size_t first = static_cast<size_t>(sh.fx.group);
  const double W = sh.W(), H = sh.H();
  if (mode == 9) {
    Backdrop(sh, sh.OldDC());
    sh.fx.cell_width += W / 8;
    sh.fx.cell_height += H / 8;
    GroupEndBlit(sh, RealRect{0, 0, sh.fx.cell_width, sh.fx.cell_height});
  } else if (ColumnBands(mode)) {
    const double x = sh.fx.tile_left[first];
    GroupEndBlit(sh, RealRect{x, 0, BandSpan(x, cell_w), H});
  } else if (mode == 2) {
    const double y = sh.fx.tile_top[first];
    GroupEndBlit(sh, RealRect{0, y, W, BandSpan(y, cell_h)});
  } else {
    GroupEndBlit(sh, RealRect{0, 0, W, sh.fx.tile_top[first] + cell_h});
  }
}

void DrawHalf(Show& sh, int mode, const Phase& ph) {
  switch (mode) {
    case 3:
    case 4:
      DrawPinwheelBand(sh, mode, ph);
      break;
    case 5:
    case 6:
      DrawDoubleLayerBand(sh, mode, ph);
      break;
    case 9:
      DrawDiagonalCross(sh, ph);
      break;
    default:
      DrawPlainBand(sh, mode, ph);
      break;
  }
}

}  // namespace

}  // namespace grid

void TileFlipGrid(Show& sh, int16_t& mode) {
  using namespace grid;
  const int m = mode;
  if (m < 1 || m > 9) {
    // The dispatcher passes 1 to 9 only; anything else just ends on NEW.
    FinishTransition(sh);
    return;
  }
  SetStepTable(sh, 2 * kT, kT);

  const int size = TilesPerBand(m);
  const double cell_w = static_cast<double>(sh.W()) / size, cell_h = static_cast<double>(sh.H()) / size;
  FillTables(sh.fx.tile_left, sh.fx.tile_top, size, ColumnBands(m), cell_w, cell_h);
  if (m == 9) {
    sh.fx.cell_width = 0;
    sh.fx.cell_height = 0;
    // Mode 9's second pair: the rows of the cross.
    FillTables(sh.fx.second_tile_left, sh.fx.second_tile_top, size, false, cell_w, cell_h);
  }

  const int16_t s = sh.opt.half_turn_speed;
  const int last = size * size;
  sh.fx.group = 1;
  do {
    sh.fx.transition_done = false;
    sh.tv.frame = 0;
    RunFrames(sh, [&] {
      ClearBand(sh, m, cell_w, cell_h);
      const Phase ph = PhaseOf(AdvanceCounter(sh, s), kT);
      if (ph.drawing) {
        WriteWorkValue(sh, ph.half);
        DrawHalf(sh, m, ph);
      } else {
        sh.fx.transition_done = true;
        EndBand(sh, m, cell_w, cell_h);
      }
    });
    sh.fx.group = Wrap16(sh.fx.group + size);
  } while (sh.fx.group <= last);
  FinishTransition(sh);
}

}  // namespace mv
