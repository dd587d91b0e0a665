#include "transitions/core/mirror_face.h"
#include "transitions/show/flip_show.h"
#include "transitions/show/passes.h"

namespace mv {

namespace {

constexpr int16_t T = 12;

struct Slide {
  StripAxis axis;
  int16_t ofs = 0;    // Slide_Ofs: added along the slide to everything a frame draws
  int16_t pairs = 0;  // C_j: pairs out less pairs back
};

// The card's strips at its slide offset; the far edge recedes in the first half, the near one in
// the second.
void DrawCard(Show& sh, const Slide& slide, gdi::HDC picture, const Phase& ph) {
  const Panel panel = WholePanel(sh, slide.axis);
  const int n = StripCount(panel, T);
  const Recede recede = RecedeIn(Recede::Far, ph.half);
  int16_t j = Wrap16(n - 1);
  for (int i = 0; i < n; ++i) {
    StripRects r = StripAt(panel, T, ph.k, i, recede == Recede::Far ? i : j);
    (slide.axis == StripAxis::Rows ? r.dst.y : r.dst.x) += slide.ofs;
    Blit(sh, r.dst.x, r.dst.y, r.dst.w, r.dst.h, picture, r.src.x, r.src.y, r.src.w, r.src.h);
    j = Wrap16(j - 1);
  }
}

// A pair of passes, front to back and back to front; each frame moves the card by tv.frame_step,
// outwards (+1) or back (-1).
void Pair(Show& sh, Slide& slide, gdi::HDC front, int sense) {
  const gdi::HDC back = BackFaceDC(sh);
  const gdi::HDC pictures[2][2] = {{front, back}, {back, front}};
  for (sh.fx.group = 0; sh.fx.group <= 1; ++sh.fx.group) {
    const gdi::HDC* pass = pictures[sh.fx.group];
    RunPass(
        sh, sh.opt.half_turn_speed,
        [&](const Phase& ph) { DrawCard(sh, slide, ph.half == Half::First ? pass[0] : pass[1], ph); },
        [&] {
          slide.pairs = Wrap16(slide.pairs + sense);
          if (slide.axis == StripAxis::Rows) {
            PassEnd(sh, pass[1], 0, slide.ofs);
          } else {
            PassEnd(sh, pass[1], slide.ofs, 0);
          }
        },
        [&] { slide.ofs = Wrap16(slide.ofs + sense * sh.tv.frame_step); });
  }
}

}  // namespace

void MirrorFlipSlide(Show& sh, int16_t& direction) {
  const bool down = direction == 1;
  const MirrorFlip flip = down ? MirrorFlip::UpsideDown : MirrorFlip::LeftRight;
  const int limit = down ? sh.H() : sh.W();
  SetStepTable(sh, 2 * T, T);
  sh.tv.frame_step = sh.opt.turn_speed;
  Slide slide{down ? StripAxis::Rows : StripAxis::Columns};

  BuildMirroredBackFace(sh, sh.OldDC(), flip);
  // A card that does not move (a speed of 0) would never leave: one pair and back.
  do {
    Pair(sh, slide, sh.OldDC(), +1);
  } while (slide.ofs <= limit && sh.tv.frame_step > 0);

  BuildMirroredBackFace(sh, sh.NewDC(), flip);
  do {
    Pair(sh, slide, sh.NewDC(), -1);
  } while (slide.pairs != 0);

  FinishTransition(sh);
}

}  // namespace mv
