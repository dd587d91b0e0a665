// The panel and band flips: door-like panels folding edge-on toward one edge and the new picture
// unfolding from the other, double doors, the quadrant flip run three times and the checkerboard
// turned in two sets. Each effect is called only by RunTransition with its table arguments.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 32-36: `columns` equal columns; direction 1 folds OLD toward each column's left
// edge and unfolds NEW from its right edge, any other direction the mirror image.
void FlipDoorColumns(Show& sh, int16_t& direction, int16_t& columns);

// Transitions 55-56: every column folds toward both its edges at once and NEW unfolds from both.
void FlipDoorBothWays(Show& sh, int16_t& columns);

// Transitions 39-42: `columns` columns by three rows of doors, the middle row mirrored.
void FlipDoorThreeRows(Show& sh, int16_t& columns);

// Transitions 37-38: OLD opens as double doors; kind 1 brings NEW in from the centre line, any
// other kind from the outer edges.
void FlipDoubleDoor(Show& sh, int16_t& kind);

// Transition 54: the double doors, then the old doors swing back under the new ones.
void FlipDoubleDoorSwing(Show& sh);

// Transition 52: the mixed quadrant flip old to new, back to old with the axes swapped, and to
// new again; each pass ends with its own whole-picture blit.
void FlipQuadrantsThrice(Show& sh);

// Transitions 68-69: the odd tiles of the 4 x 4 checkerboard turn, then the even ones; kind 1
// hides and restores the tiles with row-by-row wipes, any other kind keeps them.
void TileFlipCheckerSets(Show& sh, int16_t& kind);

// Transitions 79-80: the 4 x 3 door grid turns one band at a time; kind 1 by rows top to bottom,
// any other kind by columns left to right.
void FlipDoorBands(Show& sh, int16_t& kind);

}  // namespace mv
