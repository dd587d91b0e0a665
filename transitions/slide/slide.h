// Slide, stretch and shape transitions: the slides with the rolling drum or the standing wave
// between them, the edge stretches, the travelling circular bulge and the swinging tiles.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 1-4 (direction 0-3): OLD slides out, a drum carrying OLD rolls across, NEW slides in.
void DrumRoll(Show& sh, int16_t& direction);
// Transitions 133-136 (direction 0-3): OLD slides out, crosses back through a standing wave, NEW
// slides in.
void WaveSweep(Show& sh, int16_t& direction);
// Transition 62: OLD squeezed into its right edge, NEW grown out of its left column.
void StretchHorizontal(Show& sh);
// Transition 63: OLD squeezed into its bottom edge, NEW grown out of its top row.
void StretchVertical(Show& sh);
// Transitions 129-132 (direction 0 right, 1 left, 2 down, 3 up): a circular bulge sweeps OLD aside.
void BulgeSweep(Show& sh, int16_t& direction);
// Transitions 137-140 (kind 3, 4, 1, 2): 16 x 16 tiles swing out in legs around a circle.
void TileSwing(Show& sh, int16_t& kind);

// The slide family, shared by the drum and the wave. Kind 0-3: 0 and 1 move along x, 2 and 3
// along y; kind k of a Rev slide moves as kind k ^ 1 of its plain twin.
void SlideOutOld(Show& sh, int16_t& kind);
void SlideInNew(Show& sh, int16_t& kind);
void SlideOutOldRev(Show& sh, int16_t& kind);
void SlideInNewRev(Show& sh, int16_t& kind);

}  // namespace mv
