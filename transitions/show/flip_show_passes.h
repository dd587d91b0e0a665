// The last pass of the five-flip show.
#pragma once

#include "transitions/core/show.h"

namespace mv {

// The 4 x 4 checkerboard from OLD to NEW on the 24/12 table at half_turn_speed, ending the transition.
void FlipShowCheckerboard(Show& sh);

}  // namespace mv
