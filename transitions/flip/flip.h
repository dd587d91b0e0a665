// The flip family: turning the picture over as a whole, in panels, split screens and quadrants,
// in crosses and crossed bands, about one centre line and then the other, and as the 4 x 4
// checkerboard. Each effect is called only by RunTransition with its table arguments.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 5-8: the whole picture turns about its horizontal (axis 1) or vertical centre line;
// sense picks the receding edges.
void FlipWhole(Show& sh, int16_t& sense, int16_t& axis);

// Transitions 9-14, 16 and 17: `count` equal panels, each turning about its own centre line.
// Mode 1 turns them all together, side by side (axis 1) or stacked; any other mode turns them
// side by side one after another, left to right.
void FlipPanelRow(Show& sh, int16_t& mode, int16_t& axis, int16_t& count);

// Transition 15: the four full-height quarters turn together, each starting 6 counter steps after
// the one to its left.
void FlipQuartersStaggered(Show& sh);

// Transitions 18-22: halves (layout 1), quarters (2) or quadrants (3-5) turning together, each
// layout with its own axis, receding edges and order.
void FlipSplitScreen(Show& sh, int16_t& layout);

// Transitions 26-27: the four quadrants turn together, one diagonal pair about horizontal lines
// and the other about vertical lines, as quadrant layout 1 or 2 says.
void FlipQuadrantsMixed(Show& sh, int16_t& layout);

// Transitions 28-30: the cross flip inside each quadrant; draw order 1 draws the layers one after
// another (picture choice 2 puts the other picture on the layers drawn first), any other order
// interleaves them strip by strip.
void FlipCrossQuadrants(Show& sh, int16_t& order, int16_t& choice);

// Transitions 122-123: OLD folds onto one centre line over NEW, then NEW opens from the other
// centre line over OLD; order 1 folds onto the horizontal line first.
void FlipSwapAxis(Show& sh, int16_t& order);

// Transition 31: all sixteen tiles of the 4 x 4 grid turn at once, neighbours about crossed axes.
void TileFlipChecker(Show& sh);

// Transitions 23-25: a column layer and a row layer over the whole picture; draw order 1 draws
// the layers one after the other (picture choice 2 puts the other picture on the column layer),
// any other order interleaves them strip by strip.
void FlipCross(Show& sh, int16_t& order, int16_t& choice);

// Transition 61: the cross layers, the layer drawn first changing with the counter's parity.
void FlipCrossAlternating(Show& sh);

// Transitions 57-60 and 64-67: the cross layers cut into `bands` bands each; layering 1 keeps
// one layer order, any other value alternates it frame by frame.
void FlipCrossBands(Show& sh, int16_t& bands, int16_t& layering);

}  // namespace mv
