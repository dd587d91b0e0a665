// The tile flips: the sixteen tiles of the 4 x 4 grid turn over group by group (a row or column
// band, one tile along a spiral, the centre block and the ring, a diagonal), each tile about its
// own centre line by the tile-turn rule. Each effect is called only by RunTransition with its
// table argument.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 70-71: mode 1 turns the four rows from the top down, any other mode the four
// columns from the left.
void TileFlipBands(Show& sh, int16_t& mode);

// Transitions 72-73: one tile at a time along a clockwise spiral from the top-left tile, with a
// 10 ms pause after every turning frame; mode 2 turns the centre block together as the last group.
void TileFlipSpiral(Show& sh, int16_t& mode);

// Transitions 74-75: mode 1 turns the centre 2 x 2 block and then the ring of outer tiles, any
// other mode the ring first.
void TileFlipCentreRing(Show& sh, int16_t& mode);

// Transitions 76-78: one diagonal at a time, from the top-left corner (mode 1), from the
// bottom-right corner (mode 2), or from both corners at once to the middle diagonal (mode 3).
void TileFlipDiagonal(Show& sh, int16_t& mode);

}  // namespace mv
