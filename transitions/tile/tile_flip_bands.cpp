#include <array>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/tile/tile.h"
#include "transitions/tile/tile_grid.h"

namespace mv {

namespace {

// The two strip loops of band k, two tiles each: a row band draws its column-strip tiles first,
// a column band its tiles of rows 0 and 2 first; the left or upper tile leads each loop.
struct BandLoops {
  std::array<Tile, 2> first;
  std::array<Tile, 2> second;
};

BandLoops LoopsOf(bool rows, int k) {
  if (rows) {
    const int odd = 1 - k % 2;  // first column whose tile turns in column strips
    return {{Tile{odd, k}, Tile{odd + 2, k}}, {Tile{1 - odd, k}, Tile{3 - odd, k}}};
  }
  return {{Tile{k, 0}, Tile{k, 2}}, {Tile{k, 1}, Tile{k, 3}}};
}

// Band k as a rectangle: a row band is W wide and cell_height high, a column band cell_width wide and H
// high.
RealRect BandRect(const Show& sh, bool rows, int k) {
  if (rows) return RealRect{0, TileY(sh, k), static_cast<double>(sh.W()), sh.fx.cell_height};
  return RealRect{TileX(sh, k), 0, sh.fx.cell_width, static_cast<double>(sh.H())};
}

}  // namespace

void TileFlipBands(Show& sh, int16_t& mode) {
  SetUpTileGrid(sh);
  const bool rows = mode == 1;
  int16_t turn_no = 0;
  RunGroupedTurn(
      sh, sh.opt.half_turn_speed, turn_no, 0, 4, GroupEndFrame::Shown,
      [&](int16_t band) {
        // The box reaches the next band's origin, one line past the band.
        const RealRect r = BandRect(sh, rows, band);
        ClearBox(sh, r.x, r.y, r.x + r.w, r.y + r.h);
      },
      [&](int16_t band, const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        const BandLoops loops = LoopsOf(rows, band);
        DrawTileLoop(sh, loops.first, ph);
        DrawTileLoop(sh, loops.second, ph);
      },
      [&](int16_t band) { GroupEndBlit(sh, BandRect(sh, rows, band)); });
}

}  // namespace mv
