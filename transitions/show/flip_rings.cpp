/*
 * Turns the concentric rings of a q by q cell grid from OLD to NEW, outermost first. Each ring is
 * a panel K cells across, drawn in strips over a NEW backdrop (a cleared display for the first
 * ring). The cells inside the ring are recopied from OLD every frame, and K shrinks by two per
 * ring.
 */
#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/show/flip_show.h"

namespace mv {

void FlipRings(Show& sh, int16_t& axis, int16_t& cells) {
  const int q = cells;
  const double cw = sh.W() / double(q), ch = sh.H() / double(q);
  const StripAxis strips = axis == 1 ? StripAxis::Columns : StripAxis::Rows;
  // With q = 6 this gives 3 rings.
  const int rings = CLng(q / 2.0);

  SetStepTable(sh, 48, 24);
  int K = q;
  for (sh.fx.group = 1; sh.fx.group <= rings; ++sh.fx.group) {
    const int r = sh.fx.group;
    // The inner rings turn on the short table, still at turn_speed.
    if (q / 4.0 >= r) {
      SetStepTable(sh, 48, 24);
    } else {
      SetStepTable(sh, 24, 12);
    }
    const int T = HalfSpan(sh);
    const int R = r - 1;
    const Panel panel = PanelOf(strips, RealRect{R * cw, R * ch, K * cw, K * ch});
    // The cells inside the ring stay OLD while the ring turns.
    const int ix = CLng(r * cw), iy = CLng(r * ch);
    // Ring 1 of q = 6 has K = 6, so the OLD inner box starts one cell in and spans 4 cells.
    const int iw = CLng((K - 2) * cw), ih = CLng((K - 2) * ch);

    sh.fx.transition_done = false;
    sh.tv.frame = 0;
    RunFrames(sh, [&] {
      if (r == 1) {
        ClearDisplay(sh);
      } else {
        Backdrop(sh, sh.NewDC());
      }
      const Phase ph = PhaseOf(AdvanceCounter(sh, sh.opt.turn_speed), T);
      if (ph.drawing) {
        DrawStrips(sh, {PanelFace{panel, Face{FacePicture(sh, ph.half), RecedeIn(Recede::Far, ph.half)}}}, T,
                   ph.k);
      } else {
        FinishTransition(sh);
      }
      gdi::BitBlt(sh.Display(), ix, iy, iw, ih, sh.OldDC(), ix, iy, gdi::SRCCOPY);
    });
    K -= 2;
  }
}

}  // namespace mv
