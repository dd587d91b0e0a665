#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

void FlipWhole(Show& sh, int16_t& sense, int16_t& axis) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const StripAxis strips = axis == 1 ? StripAxis::Rows : StripAxis::Columns;
  const Panel whole = PanelOf(strips, WholePicture(sh));
  // Sense 1 recedes bottom then top with row strips, left then right with column strips.
  const Recede first = (sense == 1) == (axis == 1) ? Recede::Far : Recede::Near;

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        DrawStrips(sh, {PanelFace{whole, Face{FacePicture(sh, ph.half), RecedeIn(first, ph.half)}}}, T, ph.k);
      });
}

}  // namespace mv
