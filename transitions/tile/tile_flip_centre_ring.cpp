#include <array>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/tile/tile.h"
#include "transitions/tile/tile_grid.h"

namespace mv {

namespace {

constexpr int16_t kCentreStage = 0;
constexpr int16_t kRingStage = 1;

// Strip loops of each stage, in drawing order. The ring's column tiles start from the other
// group of three in the second half.
constexpr std::array<Tile, 2> kCentreRows = {{{1, 1}, {2, 2}}};
constexpr std::array<Tile, 2> kCentreColumns = {{{2, 1}, {1, 2}}};
constexpr std::array<Tile, 6> kRingColumnsFirst = {{{1, 0}, {3, 0}, {3, 2}, {0, 1}, {0, 3}, {2, 3}}};
constexpr std::array<Tile, 6> kRingColumnsSecond = {{{0, 1}, {0, 3}, {2, 3}, {1, 0}, {3, 0}, {3, 2}}};
constexpr std::array<Tile, 6> kRingRows = {{{0, 0}, {2, 0}, {0, 2}, {3, 1}, {1, 3}, {3, 3}}};

void ClearStage(Show& sh, int16_t stage) {
  const double W = sh.W(), H = sh.H();
  const double cw = sh.fx.cell_width, ch = sh.fx.cell_height;
  const double right = cw + sh.geo.half_width, bottom = ch + sh.geo.half_height;
  if (stage == kCentreStage) {
    ClearBox(sh, cw, ch, right, bottom);
    return;
  }
  // Top, right, bottom, left; the corner tiles are cleared twice.
  ClearBox(sh, 0, 0, W, ch);
  ClearBox(sh, right, 0, W, H);
  ClearBox(sh, 0, bottom, W, H);
  ClearBox(sh, 0, 0, cw, H);
}

void DrawStage(Show& sh, int16_t stage, const Phase& ph) {
  WriteWorkValue(sh, ph.half);
  if (stage == kCentreStage) {
    DrawTileLoop(sh, kCentreRows, ph);
    DrawTileLoop(sh, kCentreColumns, ph);
    return;
  }
  DrawTileLoop(sh, ph.half == Half::First ? kRingColumnsFirst : kRingColumnsSecond, ph);
  DrawTileLoop(sh, kRingRows, ph);
}

// The copy from NEW after the first stage; each rectangle is a pixel wider or higher than the
// stage where it meets the other one.
void StageEndBlit(Show& sh, int16_t stage) {
  const double W = sh.W(), H = sh.H();
  const double blit_w = sh.fx.cell_width + 1, blit_h = sh.fx.cell_height + 1;
  if (stage == kCentreStage) {
    GroupEndBlit(sh, RealRect{sh.fx.cell_width, sh.fx.cell_height, 2 * blit_w, 2 * blit_h});
    return;
  }
  GroupEndBlit(sh, RealRect{0, 0, W, blit_h});
  GroupEndBlit(sh, RealRect{sh.fx.cell_width + sh.geo.half_width, 0, blit_w, H});
  GroupEndBlit(sh, RealRect{0, sh.fx.cell_height + sh.geo.half_height, W, blit_h});
  GroupEndBlit(sh, RealRect{0, 0, blit_w, H});
}

}  // namespace

void TileFlipCentreRing(Show& sh, int16_t& mode) {
  SetUpTileGrid(sh);
  // Mode 1 turns the centre first; every other mode the ring first.
  const bool centre_first = mode == 1;
  const auto stage_of = [&](int16_t g) -> int16_t { return centre_first ? g : 1 - g; };
  int16_t group = 0;
  RunGroupedTurn(
      sh, sh.opt.half_turn_speed, group, 0, 2, GroupEndFrame::Shown,
      [&](int16_t g) { ClearStage(sh, stage_of(g)); },
      [&](int16_t g, const Phase& ph) { DrawStage(sh, stage_of(g), ph); },
      [&](int16_t g) {
        // The second stage ends in the whole-picture copy alone.
        if (g == 0) StageEndBlit(sh, stage_of(g));
      });
}

}  // namespace mv
