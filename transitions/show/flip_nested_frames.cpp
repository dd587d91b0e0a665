#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/show/flip_show.h"

namespace mv {

namespace {

struct Stage {
  int16_t T;
  StripAxis axis;
  Recede first;  // the edge that recedes in the first half
};

// Stage k turns the rectangle k - 1 eighths in from every edge; stages 3 and 4 turn the other
// way round from stages 1 and 2.
constexpr Stage kStages[] = {{24, StripAxis::Columns, Recede::Far},
                             {24, StripAxis::Rows, Recede::Far},
                             {12, StripAxis::Columns, Recede::Near},
                             {12, StripAxis::Rows, Recede::Near}};

RealRect StageRect(const Show& sh, int k) {
  const double w8 = sh.W() / 8.0, h8 = sh.H() / 8.0;
  return RealRect{(k - 1) * w8, (k - 1) * h8, (10 - 2 * k) * w8, (10 - 2 * k) * h8};
}

}  // namespace

void FlipNestedFrames(Show& sh) {
  for (sh.fx.group = 1; sh.fx.group <= 4; ++sh.fx.group) {
    const int k = sh.fx.group;
    const Stage& st = kStages[k - 1];
    sh.fx.transition_done = false;
    sh.tv.frame = 0;
    SetStepTable(sh, 2 * st.T, st.T);
    const Panel panel = PanelOf(st.axis, StageRect(sh, k));
    // Only the ring between this rectangle and the next shows the turn.
    const RealRect inner = StageRect(sh, k + 1);
    const int ix = CLng(inner.x), iy = CLng(inner.y), iw = CLng(inner.w), ih = CLng(inner.h);

    RunFrames(sh, [&] {
      if (k == 1) {
        ClearDisplay(sh);
      } else {
        Backdrop(sh, sh.NewDC());
      }
      const Phase ph = PhaseOf(AdvanceCounter(sh, sh.opt.turn_speed), st.T);
      if (ph.drawing) {
        if (k >= 3) WriteWorkValue(sh, ph.half);
        DrawStrips(sh, {PanelFace{panel, Face{FacePicture(sh, ph.half), RecedeIn(st.first, ph.half)}}}, st.T,
                   ph.k);
      } else {
        FinishTransition(sh);
      }
      if (k < 4) gdi::BitBlt(sh.Display(), ix, iy, iw, ih, sh.OldDC(), ix, iy, gdi::SRCCOPY);
    });
  }
}

}  // namespace mv
