// The cube family: the picture as cube faces turning a quarter turn, in panels, in two rows of
// opposite turns, three times over, in bands one after another and in quadrants; and the 4 x 4
// tiles that tumble while they drift off the display and back. Each effect is called only by
// RunTransition with its table arguments.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 43-47, 94, 95: `count` panels turning together, side by side with column strips
// (axis 1) or stacked with row strips (axis 2); any other axis draws only the background.
void CubeTurnPanels(Show& sh, int16_t& axis, int16_t& count);

// Transitions 96, 97: the panels of CubeTurnPanels turned three times: OLD to NEW, back, and
// again.
void CubeTurnThrice(Show& sh, int16_t& axis, int16_t& count);

// Transitions 48-51: `count` columns, each with its top half turning one way and its bottom half
// the other.
void CubeTurnTwoRows(Show& sh, int16_t& count);

// Transitions 100, 101: `count` bands turning one after another, columns (orientation 1) from
// the left or rows (any other value) from the top.
void CubeTurnStrips(Show& sh, int16_t& orientation, int16_t& count);

// Transitions 98, 99: the quadrants turning clockwise one at a time (order 1) or in diagonal
// pairs (order 2); any other order draws nothing.
void CubeTurnQuadrants(Show& sh, int16_t& order, int16_t& columns);

// Transitions 88-91: the 4 x 4 tiles tumble while they drift away along the pattern's paths
// (1 right, 2 down, 3 each its own way of four, 4 each up-left or down-right) and come back
// with the new picture. Returns with stop_requested set.
void TileTumbleDrift(Show& sh, int16_t& pattern);  // pattern: Drift_Ptn

// Transitions 102-106: the four quadrants keep turning as cubes (top row one way, bottom row the
// other) while they drift apart along the pattern 1-5 and back. Returns with stop_requested set.
void CubeDriftQuadrants(Show& sh, int16_t& pattern, int16_t& Cut_P);

// Transitions 107-112: `count` column (orientation 1) or row (2) bands keep turning as cubes
// while they drift apart by mode 1-6 and back. Returns with stop_requested set.
void CubeDriftBands(Show& sh, int16_t& orientation, int16_t& mode, int16_t& count);

}  // namespace mv
