/*
 * Turns all four quadrants at once over two halves of the turn: each frame clears the display,
 * then draws the layout's column-strip pair and its row-strip pair with the current half's
 * picture.
 */
#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

void FlipQuadrantsMixed(Show& sh, int16_t& layout) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const QuadrantLayout& quadrants = QuadrantLayoutOf(layout);

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        const gdi::HDC picture = FacePicture(sh, ph.half);
        DrawQuadrantTurns(sh, quadrants.ColumnPair(ph.half), picture, ph.half, T, ph.k);
        // Drawn after the column pair, so these quadrants lie on top wherever the two pairs
        // overlap.
        DrawQuadrantTurns(sh, quadrants.RowPair(ph.half), picture, ph.half, T, ph.k);
      });
}

}  // namespace mv
