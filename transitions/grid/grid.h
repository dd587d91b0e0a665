// The grid flip family: an 8 x 8 (or 4 x 4) grid of tiles turned one band at a time.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 113-121: mode 1 to 9 picks the grid, the bands (columns, rows, or mode 9's
// diagonal cross) and how the tiles of a band turn. Ends on the whole NEW picture.
void TileFlipGrid(Show& sh, int16_t& mode);

}  // namespace mv
