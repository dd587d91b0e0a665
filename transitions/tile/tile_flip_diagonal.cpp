#include <algorithm>
#include <array>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/tile/tile.h"
#include "transitions/tile/tile_grid.h"

namespace mv {

namespace {

constexpr int kLastDiagonal = 6;

// The tiles of diagonal d (column + row = d), from the lowest column up. Every tile of a
// diagonal turns about the same axis.
struct Diagonal {
  std::array<Tile, 4> tiles{};
  size_t count = 0;
  std::span<const Tile> span() const { return {tiles.data(), count}; }
};

Diagonal DiagonalOf(int d) {
  Diagonal diag;
  for (int col = std::max(0, d - 3); col <= std::min(3, d); ++col)
    diag.tiles[diag.count++] = Tile{col, d - col};
  return diag;
}

}  // namespace

void TileFlipDiagonal(Show& sh, int16_t& mode) {
  SetUpTileGrid(sh);
  // Mode 2 runs the wave from the bottom-right corner, mode 3 both waves to the middle diagonal;
  // any other mode runs from the top-left corner as 1 does, so the loop always ends.
  const bool from_bottom_right = mode == 2;
  const bool two_waves = mode == 3;
  const int16_t groups = two_waves ? 4 : kLastDiagonal + 1;
  const auto turn_no_of = [&](int16_t g) -> int { return from_bottom_right ? kLastDiagonal - g : g; };
  // The second diagonal of a group: only the bottom-right wave of mode 3, before it meets the
  // middle diagonal.
  const auto paired = [&](int turn_no) { return two_waves && turn_no < 3; };

  int16_t group = 0;
  RunGroupedTurn(
      sh, sh.opt.half_turn_speed, group, 0, groups, GroupEndFrame::Shown,
      [&](int16_t g) {
        const int turn_no = turn_no_of(g);
        ClearTiles(sh, DiagonalOf(turn_no).span());
        if (paired(turn_no)) ClearTiles(sh, DiagonalOf(kLastDiagonal - turn_no).span());
      },
      [&](int16_t g, const Phase& ph) {
        const int turn_no = turn_no_of(g);
        WriteWorkValue(sh, ph.half);
        DrawTileLoop(sh, DiagonalOf(turn_no).span(), ph);
        if (paired(turn_no)) DrawTileLoop(sh, DiagonalOf(kLastDiagonal - turn_no).span(), ph);
      },
      [&](int16_t g) {
        const int turn_no = turn_no_of(g);
        TileEndBlits(sh, DiagonalOf(turn_no).span());
        if (paired(turn_no)) TileEndBlits(sh, DiagonalOf(kLastDiagonal - turn_no).span());
      });
}

}  // namespace mv
