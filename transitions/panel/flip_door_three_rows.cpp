#include <vector>

#include "transitions/core/edge_packing.h"
#include "transitions/core/frame_loops.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoorThreeRows(Show& sh, int16_t& columns) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const int p = columns > 0 ? columns : 0;
  const int CW = p > 0 ? sh.W() / p : 0;
  const int R = sh.H() / 3;

  // Top and bottom rows fold OLD toward the left edge and unfold NEW from the right; the middle
  // row is mirrored. Per strip index: column by column, rows top to bottom.
  std::vector<PanelFace> faces[2];
  for (Half half : {Half::First, Half::Second}) {
    for (int k = 0; k < p; ++k) {
      for (int r = 0; r < 3; ++r) {
        const DoorEdge old_edge = r == 1 ? DoorEdge::Far : DoorEdge::Near;
        const DoorEdge edge = EdgeIn(old_edge, half);
        faces[int(half)].push_back(
            {ColumnPanel(double(k) * CW, CW, double(r) * R, R), DoorFace(sh, half, edge, kDoorShifts)});
      }
    }
  }

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteDoorAnchors(sh, ph.half);
        DrawStrips(sh, faces[int(ph.half)], T, ph.k);
      });
}

}  // namespace mv
