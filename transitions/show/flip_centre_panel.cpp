#include "transitions/core/strip_renderer.h"
#include "transitions/show/flip_show.h"

namespace mv {

namespace {

enum class Backdrops : uint8_t { Old, Clear, New };

// One phase, frame by frame: backdrop, c += s, and the layers of a drawn half, refreshed; returns
// at the first c past 2T without drawing or refreshing anything more.
template <class Draw>
void RunPhase(Show& sh, int16_t T, int16_t s, Backdrops backdrop, Draw&& draw) {
  SetStepTable(sh, 2 * T, T);
  for (;;) {
    switch (backdrop) {
      case Backdrops::Old:
        Backdrop(sh, sh.OldDC());
        break;
      case Backdrops::Clear:
        ClearDisplay(sh);
        break;
      case Backdrops::New:
        Backdrop(sh, sh.NewDC());
        break;
    }
    const Phase ph = PhaseOf(AdvanceCounter(sh, s), T);
    if (!ph.drawing) return;
    WriteWorkValue(sh, ph.half);
    draw(ph);
    EndFrame(sh);
  }
}

}  // namespace

void FlipCentrePanel(Show& sh, int16_t& axis) {
  const double W = sh.W(), H = sh.H();
  const bool turning = axis == 1 || axis == 2;
  const StripAxis strips = axis == 1 ? StripAxis::Columns : StripAxis::Rows;
  // The centre panel recedes at the left (axis 1) or the bottom (axis 2) first, the whole
  // picture always at the opposite edge.
  const Recede centre_first = axis == 1 ? Recede::Near : Recede::Far;
  const Panel centre = PanelOf(strips, RealRect{W / 4, H / 4, W / 2, H / 2});
  const Panel whole = PanelOf(strips, WholePicture(sh));

  const auto centre_turn = [&](const Phase& ph) {
    if (!turning) return;
    DrawStrips(sh, {PanelFace{centre, Face{FacePicture(sh, ph.half), RecedeIn(centre_first, ph.half)}}},
               HalfSpan(sh), ph.k);
  };

  RunPhase(sh, 12, sh.opt.half_turn_speed, Backdrops::Old, centre_turn);

  sh.tv.frame = 0;
  RunPhase(sh, 24, sh.opt.turn_speed, Backdrops::Clear, [&](const Phase& ph) {
    if (!turning) return;
    // A card with OLD and the NEW centre on its front, NEW and the OLD centre on its back.
    const gdi::HDC face = FacePicture(sh, ph.half);
    const gdi::HDC other = FacePicture(sh, Other(ph.half));
    DrawStrips(sh, {PanelFace{whole, Face{face, RecedeIn(Other(centre_first), ph.half)}}}, 24, ph.k);
    DrawStrips(sh, {PanelFace{centre, Face{other, RecedeIn(centre_first, ph.half)}}}, 24, ph.k);
  });

  sh.tv.frame = 0;
  RunPhase(sh, 12, sh.opt.half_turn_speed, Backdrops::New, centre_turn);
  FinishTransition(sh);
  EndFrame(sh);
}

}  // namespace mv
