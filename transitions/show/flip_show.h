// The flip show family: multi-phase turns of the picture. Wobbles before and after a flip, rings
// and nested frames turned from the outside in, a centre panel turned about the whole picture,
// turns that show the picture's mirrored back, and the five-flip show. Each effect is called only
// by RunTransition with its table arguments.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"

namespace mv {

// Transitions 81-83: OLD tilts away and back twice, flips to NEW, and NEW tilts twice; in row
// strips, column strips, or both as crossed layers.
void FlipWobbleRows(Show& sh);
void FlipWobbleColumns(Show& sh);
void FlipWobbleCross(Show& sh);

// Transitions 124-125: the picture's concentric rings, `cells` cells a side, flip one after
// another from the outside in, about the vertical (axis 1) or horizontal centre line.
void FlipRings(Show& sh, int16_t& axis, int16_t& cells);

// Transition 126: four nested rectangles turn from the outside in, the axis alternating.
void FlipNestedFrames(Show& sh);

// Transitions 127-128: the centre panel turns, then the whole picture with the panel on top, then
// the panel again; axis 1 about the vertical centre line, 2 about the horizontal one.
void FlipCentrePanel(Show& sh, int16_t& axis);

// Transitions 84-85: OLD tumbles twice about the horizontal line showing its upside-down back and
// lands as NEW, which spins twice about the vertical line; `edge` picks the edge that recedes
// first.
void MirrorFlipTumbleSpin(Show& sh, int16_t& edge);  // edge: Edge_Sel

// Transitions 86-87: OLD turns to its back, back to OLD, then to NEW, cut into 1, 2 and 4 panels
// times panel_count; axis 1 in columns, any other value in rows. panel_count is the working count
// and is doubled after every turn.
void MirrorFlipPanels(Show& sh, int16_t& axis,
                      int16_t& panel_count);  // axis: Axis_Sel, panel_count: Panel_Cnt

// Transitions 92-93: OLD turns over and over while it slides off Display, then NEW comes back the
// same way; direction 1 slides downwards in rows, any other value to the right in columns.
void MirrorFlipSlide(Show& sh, int16_t& direction);  // direction: Slide_Dir

// Transition 53: five flips in a row: the whole picture to NEW and back, the quadrants to NEW and
// back, and the 4 x 4 checkerboard to NEW.
void FlipShow(Show& sh);

}  // namespace mv
