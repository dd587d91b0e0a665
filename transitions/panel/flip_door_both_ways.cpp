#include "transitions/core/frame_loops.h"
#include "transitions/panel/doors.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoorBothWays(Show& sh, int16_t& columns) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const int q = columns > 0 ? columns : 0;

  // Two strip loops a half, one face of every column each: the shrinking faces near then far,
  // the growing faces far then near, so the second loop lies on top where they overlap.
  const std::vector<PanelFace> first[2] = {ColumnDoors(sh, q, Half::First, DoorEdge::Near),
                                           ColumnDoors(sh, q, Half::First, DoorEdge::Far)};
  const std::vector<PanelFace> second[2] = {ColumnDoors(sh, q, Half::Second, DoorEdge::Far),
                                            ColumnDoors(sh, q, Half::Second, DoorEdge::Near)};

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteDoorAnchors(sh, ph.half);
        for (const std::vector<PanelFace>& faces : ph.half == Half::First ? first : second) {
          DrawStrips(sh, faces, T, ph.k);
        }
      });
}

}  // namespace mv
