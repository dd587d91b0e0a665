#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

void FlipSwapAxis(Show& sh, int16_t& order) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const Panel rows = PanelOf(StripAxis::Rows, WholePicture(sh));
  const Panel columns = PanelOf(StripAxis::Columns, WholePicture(sh));

  // No clear: every drawn frame starts with the other picture whole behind the turning face.
  RunFrameLoop(sh, sh.opt.turn_speed, kNoClear, [&](const Phase& ph) {
    WriteWorkValue(sh, ph.half);
    Backdrop(sh, FacePicture(sh, Other(ph.half)));
    // Order 1 turns about the horizontal line first, order 2 about the vertical one; row faces
    // recede at the bottom, column faces at the left.
    const bool on_rows = (order == 1) == (ph.half == Half::First);
    const PanelFace face{on_rows ? rows : columns,
                         Face{FacePicture(sh, ph.half), on_rows ? Recede::Far : Recede::Near}};
    DrawStrips(sh, {face}, T, ph.k);
  });
}

}  // namespace mv
