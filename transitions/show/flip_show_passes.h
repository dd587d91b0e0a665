// The last pass of the five-flip show.
#pragma once

#include "engine/show_state.h"

namespace mv {

// The 4 x 4 checkerboard from OLD to NEW on the 24/12 table at Half_Spd, ending the transition.
void FlipShowCheckerboard(Show& sh);

}  // namespace mv
