#include "transitions/core/frame_loops.h"
#include "transitions/panel/doors.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoorColumns(Show& sh, int16_t& direction, int16_t& columns) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const int q = columns > 0 ? columns : 0;
  // Direction 1: OLD packs at the near edge, NEW at the far edge; otherwise the other way.
  const DoorEdge old_edge = direction == 1 ? DoorEdge::Near : DoorEdge::Far;
  const std::vector<PanelFace> faces[2] = {ColumnDoors(sh, q, Half::First, EdgeIn(old_edge, Half::First)),
                                           ColumnDoors(sh, q, Half::Second, EdgeIn(old_edge, Half::Second))};

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        if (EdgeIn(old_edge, ph.half) == DoorEdge::Near) {
          WriteDoorAnchors(sh, ph.half);
        }
        DrawStrips(sh, faces[int(ph.half)], T, ph.k);
      });
}

}  // namespace mv
