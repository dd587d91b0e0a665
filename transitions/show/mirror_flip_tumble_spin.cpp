#include "transitions/core/mirror_face.h"
#include "transitions/show/flip_show.h"
#include "transitions/show/passes.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// The four passes of a stage: front, back, front, back, ending on `last` instead of the front.
void Stage(Show& sh, StripAxis axis, Recede first, gdi::HDC front, gdi::HDC last) {
  const gdi::HDC back = BackFaceDC(sh);
  const Panel panel = WholePanel(sh, axis);
  const gdi::HDC pictures[4][2] = {{front, back}, {back, front}, {front, back}, {back, last}};
  for (sh.fx.group = 0; sh.fx.group <= 3; ++sh.fx.group) {
    const gdi::HDC* pass = pictures[sh.fx.group];
    RunPass(
        sh, sh.opt.turn_speed,
        [&](const Phase& ph) {
          const gdi::HDC picture = ph.half == Half::First ? pass[0] : pass[1];
          DrawStrips(sh, {PanelFace{panel, Face{picture, RecedeIn(first, ph.half)}}}, T, ph.k);
        },
        [&] { PassEnd(sh, pass[1]); }, [] {});
  }
}

}  // namespace

void MirrorFlipTumbleSpin(Show& sh, int16_t& edge) {
  SetStepTable(sh, 2 * T, T);
  // 1: the bottom recedes first in the tumble and the left in the spin; otherwise the top and
  // the right.
  const bool one = edge == 1;
  BuildMirroredBackFace(sh, sh.OldDC(), MirrorFlip::UpsideDown);
  Stage(sh, StripAxis::Rows, one ? Recede::Far : Recede::Near, sh.OldDC(), sh.NewDC());
  BuildMirroredBackFace(sh, sh.NewDC(), MirrorFlip::LeftRight);
  Stage(sh, StripAxis::Columns, one ? Recede::Near : Recede::Far, sh.NewDC(), sh.NewDC());
}

}  // namespace mv
