#include <array>
#include <span>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/tile/tile.h"
#include "transitions/tile/tile_grid.h"

namespace mv {

namespace {

// The clockwise spiral from the top-left tile: along the top, down the right, back along the
// bottom, up the left, then round the centre block.
constexpr std::array<Tile, 16> kSpiral = {{{0, 0},
                                           {1, 0},
                                           {2, 0},
                                           {3, 0},
                                           {3, 1},
                                           {3, 2},
                                           {3, 3},
                                           {2, 3},
                                           {1, 3},
                                           {0, 3},
                                           {0, 2},
                                           {0, 1},
                                           {1, 1},
                                           {2, 1},
                                           {2, 2},
                                           {1, 2}}};

// The centre block as one group: cleared and copied in this order.
constexpr std::array<Tile, 4> kCentre = {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
constexpr std::array<Tile, 2> kCentreColumns = {{{2, 1}, {1, 2}}};

constexpr int16_t kCentreGroup = 12;

// What pauses after every turning frame.
constexpr int kTurnPauseMs = 10;

}  // namespace

void TileFlipSpiral(Show& sh, int16_t& mode) {
  SetUpTileGrid(sh);
  const bool centre_block = mode == 2;
  const auto group_tiles = [&](int16_t turn_no) -> std::span<const Tile> {
    if (centre_block && turn_no == kCentreGroup) return kCentre;
    return std::span<const Tile>(&kSpiral[static_cast<size_t>(turn_no)], 1);
  };
  int16_t turn_no = 0;
  RunGroupedTurn(
      sh, sh.opt.half_turn_speed, turn_no, 0, centre_block ? kCentreGroup + 1 : 16, GroupEndFrame::Shown,
      [&](int16_t g) { ClearTiles(sh, group_tiles(g)); },
      [&](int16_t g, const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        DrawTileLoop(sh, std::span<const Tile>(&kSpiral[static_cast<size_t>(g)], 1), ph);
        if (centre_block && g == kCentreGroup) {
          // (2,2) turns alone in row strips; (2,1) and (1,2) share a column-strip loop. The
          // second half draws the shared loop first.
          const std::span<const Tile> lower_right(&kCentre[2], 1);
          if (ph.half == Half::First) {
            DrawTileLoop(sh, lower_right, ph);
            DrawTileLoop(sh, kCentreColumns, ph);
          } else {
            DrawTileLoop(sh, kCentreColumns, ph);
            DrawTileLoop(sh, lower_right, ph);
          }
        }
        Pause(sh, kTurnPauseMs);
      },
      [&](int16_t g) { TileEndBlits(sh, group_tiles(g)); });
}

}  // namespace mv
