#include <algorithm>
#include <vector>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Panel p of `count` equal panels: side by side with column strips, or stacked with row strips.
// The span is a whole number; the pixels past count * span belong to no panel.
RealRect PanelRect(const Show& sh, StripAxis axis, int span, int p) {
  if (axis == StripAxis::Columns) return RealRect{double(span) * p, 0, double(span), double(sh.H())};
  return RealRect{0, double(span) * p, double(sh.W()), double(span)};
}

// Every panel recedes on its far edge (right or bottom) first, the count-down start n - 1.
Face PanelRowFace(Show& sh, Half half) {
  return Face{FacePicture(sh, half), RecedeIn(Recede::Far, half)};
}

void AllTogether(Show& sh, StripAxis axis, int count) {
  const int span = IntDiv(axis == StripAxis::Columns ? sh.W() : sh.H(), count);
  std::vector<PanelFace> faces(static_cast<size_t>(std::max(count, 0)));
  for (size_t p = 0; p < faces.size(); ++p) faces[p].panel = PanelOf(axis, PanelRect(sh, axis, span, int(p)));

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        for (PanelFace& pf : faces) pf.face = PanelRowFace(sh, ph.half);
        DrawStrips(sh, faces, T, ph.k);
      });
}

void OneAfterAnother(Show& sh, int count) {
  const int span = IntDiv(sh.W(), count);
  auto rect = [&](int16_t p) { return PanelRect(sh, StripAxis::Columns, span, p); };

  RunGroupedTurn(
      sh, sh.opt.turn_speed, sh.fx.group, 0, static_cast<int16_t>(count), GroupEndFrame::Shown,
      // The turning panel and the first 4 columns to its right, both corners included.
      [&](int16_t p) { ClearBox(sh, double(span) * p, 0, double(span) * p + span + 3, sh.H() - 1); },
      [&](int16_t p, const Phase& ph) {
        DrawStrips(sh, {PanelFace{PanelOf(StripAxis::Columns, rect(p)), PanelRowFace(sh, ph.half)}}, T, ph.k);
      },
      [&](int16_t p) { GroupEndBlit(sh, rect(p)); });
}

}  // namespace

void FlipPanelRow(Show& sh, int16_t& mode, int16_t& axis, int16_t& count) {
  SetStepTable(sh, 2 * T, T);
  if (mode == 1) {
    AllTogether(sh, axis == 1 ? StripAxis::Columns : StripAxis::Rows, count);
  } else {
    OneAfterAnother(sh, count);  // always side by side
  }
}

void FlipQuartersStaggered(Show& sh) {
  // Its own spans, not the step table: half turn 24, whole turn 48; each quarter starts 6 steps
  // after the one to its left, and the run ends once the counter reaches 66.
  constexpr int kHalf = 24, kDelay = 6, kEnd = 66;
  const int16_t s = sh.opt.turn_speed;
  const int Q = IntDiv(sh.W(), 4);

  RunFrames(sh, [&] {
    const int c = AdvanceCounter(sh, s);
    for (int q = 0; q < 4; ++q) {
      const Phase ph = PhaseOf(c - kDelay * q, kHalf);
      if (!ph.drawing) continue;
      // Each box takes in the first column of the next quarter; the last reaches the right edge.
      const int x1 = q * Q, x2 = q < 3 ? x1 + Q : x1 + IntDiv(sh.W(), 3);
      ClearBox(sh, x1, 0, x2, sh.H() - 1);
      const Panel quarter = PanelOf(StripAxis::Columns, RealRect{double(x1), 0, double(Q), double(sh.H())});
      // The growing face recedes on the left with the count-down from n: its right-most strip is
      // inset too.
      const Face face = ph.half == Half::First ? Face{sh.OldDC(), Recede::Far}
                                               : Face{sh.NewDC(), Recede::Near, CountDown::FromN};
      DrawStrips(sh, {PanelFace{quarter, face}}, kHalf, ph.k);
    }
    // A step of zero or less would never reach the end: it ends at once, like every turn.
    if (c >= kEnd || c <= 0) FinishTransition(sh);
  });
}

}  // namespace mv
