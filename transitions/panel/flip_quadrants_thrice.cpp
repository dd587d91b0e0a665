/*
 * Turns the picture three times with RunRepeatedPasses. Each frame clears the display and advances
 * the counter, then draws the column and row quadrant pairs: from the leaving picture in the first
 * half and from the arriving one in the second.
 */
#include "transitions/core/cube_pair.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipQuadrantsThrice(Show& sh) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);

  // Passes 1 and 3 turn OLD to NEW in quadrant layout 1; pass 2 turns back in layout 2.
  RunRepeatedPasses(sh, 3, [&](int pass, gdi::HDC leaving, gdi::HDC arriving) {
    // fx.group holds the zero-based pass number: 0, 1 and 2 for passes 1 to 3.
    sh.fx.group = Wrap16(pass - 1);
    const QuadrantLayout& quadrants = QuadrantLayoutOf(pass == 2 ? 2 : 1);
    RunFrames(sh, [&] {
      ClearDisplay(sh);
      const Phase ph = PhaseOf(AdvanceCounter(sh, sh.opt.turn_speed), HalfSpan(sh));
      if (!ph.drawing) {
        PassEnd(sh, arriving);
        return;
      }
      WriteWorkValue(sh, ph.half);
      const gdi::HDC picture = ph.half == Half::First ? leaving : arriving;
      DrawQuadrantTurns(sh, quadrants.ColumnPair(ph.half), picture, ph.half, T, ph.k);
      DrawQuadrantTurns(sh, quadrants.RowPair(ph.half), picture, ph.half, T, ph.k);
    });
  });
}

}  // namespace mv
