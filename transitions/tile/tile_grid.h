// What the tile flips share: the set-up of the 4 x 4 grid, the tile origins, the per-tile clear
// and group-end blit, and one strip loop over tiles in a turning frame.
#pragma once

#include <span>

#include "transitions/core/show.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

// Strip thickness and half-turn span of every tile flip.
inline constexpr int16_t kTileT = 12;

// On entry: turn_spans[0] = 24, turn_spans[1] = 12, cell_width = W / 4 and cell_height = H / 4 as reals.
void SetUpTileGrid(Show& sh);

// The grid's column origins 0, cell_width, half_width, half_width + cell_width, and the row origins likewise.
double TileX(const Show& sh, int col);
double TileY(const Show& sh, int row);

// Each tile's box from its origin to origin + (cell_width, cell_height), both corners included, in
// back_color.
void ClearTiles(Show& sh, std::span<const Tile> tiles);

// Each tile copied from NEW, one pixel wider and higher than the tile (cell_width + 1 by cell_height + 1),
// so the corners of its cleared box are covered too.
void TileEndBlits(Show& sh, std::span<const Tile> tiles);

// One strip loop over tiles of one strip axis in a turning frame: OLD in the first half, NEW in
// the second, every tile by the tile-turn rule.
void DrawTileLoop(Show& sh, std::span<const Tile> tiles, const Phase& ph);

}  // namespace mv
