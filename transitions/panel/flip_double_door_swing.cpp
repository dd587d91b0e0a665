#include "transitions/core/frame_loops.h"
#include "transitions/panel/doors.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoubleDoorSwing(Show& sh) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const DoubleDoors doors = DoubleDoorsOf(sh);

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        if (ph.half == Half::First) {
          DrawDoorsFolding(sh, doors, T, ph.k);
          return;
        }
        // The old doors swing back from the centre line, and the new ones close in over them.
        DrawDoorsGrowing(sh, doors, sh.OldDC(), false, T, ph.k);
        DrawDoorsGrowing(sh, doors, sh.NewDC(), true, T, ph.k);
      });
}

}  // namespace mv
