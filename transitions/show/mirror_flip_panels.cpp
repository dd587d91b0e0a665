/*
 * Builds a mirrored back face of OLD, then runs three passes, OLD to back, back to OLD and OLD to
 * NEW, each cutting the picture into panel_count equal panels that turn together. The pass-end
 * step doubles panel_count, and the next pass reads it afresh.
 */
#include <vector>

#include "transitions/core/mirror_face.h"
#include "transitions/show/flip_show.h"
#include "transitions/show/passes.h"

namespace mv {

void MirrorFlipPanels(Show& sh, int16_t& axis, int16_t& panel_count) {
  constexpr int16_t T = 24;
  SetStepTable(sh, 2 * T, T);
  const bool columns = axis == 1;
  const StripAxis strip_axis = columns ? StripAxis::Columns : StripAxis::Rows;
  BuildMirroredBackFace(sh, sh.OldDC(), columns ? MirrorFlip::LeftRight : MirrorFlip::UpsideDown);

  const gdi::HDC back = BackFaceDC(sh);
  const gdi::HDC pictures[3][2] = {{sh.OldDC(), back}, {back, sh.OldDC()}, {sh.OldDC(), sh.NewDC()}};
  std::vector<PanelFace> faces;
  for (const auto& pass : pictures) {
    // Equal panels side by side (columns) or stacked (rows), all turning together.
    const int m = panel_count;
    // With 640 wide and m = 2, span is 320 and the panels start at 0 and 320; m of 0 or less draws
    // no panels.
    const int span = m > 0 ? IntDiv(columns ? sh.W() : sh.H(), m) : 0;
    const double across = columns ? sh.H() : sh.W();
    RunPass(
        sh, sh.opt.turn_speed,
        [&](const Phase& ph) {
          faces.clear();
          const Face face{ph.half == Half::First ? pass[0] : pass[1], RecedeIn(Recede::Far, ph.half)};
          for (int r = 0; r < m; ++r) {
            faces.push_back(PanelFace{Panel{strip_axis, double(span) * r, 0, double(span), across}, face});
          }
          DrawStrips(sh, faces, T, ph.k);
        },
        [&] {
          // This writes the caller's variable, so it holds the doubled count after the transition.
          panel_count = Wrap16(panel_count * 2);
          PassEnd(sh, pass[1]);
        },
        [] {});
  }
}

}  // namespace mv
