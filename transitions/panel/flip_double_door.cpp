#include "transitions/core/frame_loops.h"
#include "transitions/panel/doors.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoubleDoor(Show& sh, int16_t& kind) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const DoubleDoors doors = DoubleDoorsOf(sh);
  // Kind 1: the new doors hang at the centre line and open outward; otherwise they hang at the
  // outer edges and close in.
  const bool from_outer_edges = kind != 1;

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        if (ph.half == Half::First) {
          DrawDoorsFolding(sh, doors, T, ph.k);
        } else {
          DrawDoorsGrowing(sh, doors, sh.NewDC(), from_outer_edges, T, ph.k);
        }
      });
}

}  // namespace mv
