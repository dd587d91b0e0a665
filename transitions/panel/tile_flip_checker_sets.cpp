#include <span>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/panel/panel.h"

namespace mv {

namespace {

// Each set row-major (clears, copies, wipes) and in the strip order of each half.
constexpr Tile kOddRowMajor[] = {{1, 0}, {3, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {0, 3}, {2, 3}};
constexpr Tile kEvenRowMajor[] = {{0, 0}, {2, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {1, 3}, {3, 3}};
constexpr Tile kOddFirst[] = {{1, 0}, {3, 0}, {1, 2}, {3, 2}, {0, 1}, {2, 1}, {0, 3}, {2, 3}};
constexpr Tile kOddSecond[] = {{0, 1}, {2, 1}, {0, 3}, {2, 3}, {1, 0}, {3, 0}, {1, 2}, {3, 2}};
constexpr Tile kEvenBoth[] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}};

struct TileSet {
  std::span<const Tile> row_major;
  std::span<const Tile> first;
  std::span<const Tile> second;
};
constexpr TileSet kOddSet{kOddRowMajor, kOddFirst, kOddSecond};
constexpr TileSet kEvenSet{kEvenRowMajor, kEvenBoth, kEvenBoth};

// A tile's origin as reals: 0, cell_width, half_width, half_width + cell_width across, likewise down.
RealRect TileRect(const Show& sh, Tile t) {
  const double x0 = t.col < 2 ? t.col * sh.fx.cell_width : sh.geo.half_width + (t.col - 2) * sh.fx.cell_width;
  const double y0 =
      t.row < 2 ? t.row * sh.fx.cell_height : sh.geo.half_height + (t.row - 2) * sh.fx.cell_height;
  return {x0, y0, sh.fx.cell_width, sh.fx.cell_height};
}

// The box of a tile down to `height` below its top, both corners included.
void ClearTile(Show& sh, Tile t, double height) {
  const RealRect r = TileRect(sh, t);
  ClearBox(sh, r.x, r.y, r.x + r.w, r.y + height);
}

// The top `height` rows of a tile copied from `picture` onto the same place.
void CopyTile(Show& sh, Tile t, gdi::HDC picture, int height) {
  const RealRect r = TileRect(sh, t);
  const int x = CLng(r.x), y = CLng(r.y);
  gdi::BitBlt(sh.Display(), x, y, CLng(r.w), height, picture, x, y, gdi::SRCCOPY);
}

// One wipe: fx.wipe_depth from 0 to cell_height by tv.frame_step, each step drawn, refreshed and yielded.
template <class Step>
void Wipe(Show& sh, Step&& step) {
  const double step_size = sh.tv.frame_step;
  for (sh.fx.wipe_depth = 0; sh.fx.wipe_depth <= sh.fx.cell_height; sh.fx.wipe_depth += step_size) {
    step(sh.fx.wipe_depth);
    EndFrame(sh);
  }
}

// One set turning from OLD to NEW until its end-of-set frame. `wipes`: the whole display is
// cleared and the end copies only the set's tiles; otherwise only the set's tiles are cleared and
// the even set ends on the whole picture.
void TurnSet(Show& sh, const TileSet& set, bool wipes, bool last) {
  constexpr int16_t T = 12;
  RunFrames(sh, [&] {
    if (wipes) {
      ClearDisplay(sh);
    } else {
      for (Tile t : set.row_major) ClearTile(sh, t, sh.fx.cell_height);
    }
    const Phase ph = PhaseOf(AdvanceCounter(sh, sh.opt.half_turn_speed), HalfSpan(sh));
    if (ph.drawing) {
      WriteWorkValue(sh, ph.half);
      DrawTileStrips(sh, ph.half == Half::First ? set.first : set.second, FacePicture(sh, ph.half), ph.half,
                     T, ph.k);
      return;
    }
    sh.fx.transition_done = true;
    if (last && !wipes) {
      Backdrop(sh, sh.NewDC());
      return;
    }
    for (Tile t : set.row_major) CopyTile(sh, t, sh.NewDC(), CLng(sh.fx.cell_height));
  });
}

}  // namespace

void TileFlipCheckerSets(Show& sh, int16_t& kind) {
  SetStepTable(sh, 24, 12);
  sh.tv.frame_step = 1;
  sh.fx.cell_width = sh.W() / 4.0;
  sh.fx.cell_height = sh.H() / 4.0;
  const bool wipes = kind == 1;

  // Hide the even tiles from the top down while the odd ones still show OLD.
  if (wipes) {
    Wipe(sh, [&](double v) {
      for (Tile t : kEvenSet.row_major) ClearTile(sh, t, v);
    });
  }
  TurnSet(sh, kOddSet, wipes, false);
  sh.fx.transition_done = false;
  sh.tv.frame = 0;
  // Hide the finished odd tiles and bring OLD back into the even ones.
  if (wipes) {
    Wipe(sh, [&](double v) {
      for (Tile t : kOddSet.row_major) ClearTile(sh, t, v);
      for (Tile t : kEvenSet.row_major) CopyTile(sh, t, sh.OldDC(), CLng(v));
    });
  }
  TurnSet(sh, kEvenSet, wipes, true);
  if (wipes) {
    // Bring NEW back into the odd tiles, then the whole NEW picture (shown by the dispatcher).
    Wipe(sh, [&](double v) {
      for (Tile t : kOddSet.row_major) CopyTile(sh, t, sh.NewDC(), CLng(v));
    });
    Backdrop(sh, sh.NewDC());
  }
}

}  // namespace mv
