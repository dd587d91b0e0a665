// The flip family: turning the picture over as a whole, in crosses, crossed bands and as the
// 4 x 4 checkerboard. Each effect is called only by RunTransition with its table arguments.
#pragma once

#include <cstdint>

#include "engine/show_state.h"

namespace mv {

// Transitions 5-8: the whole picture turns about its horizontal (axis 1) or vertical centre line;
// sense picks the receding edges.
void FlipWhole(Show& sh, int16_t& sense, int16_t& axis);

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
