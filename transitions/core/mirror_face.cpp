#include "transitions/core/mirror_face.h"

#include "transitions/core/effect.h"

namespace mv {

void BuildMirroredBackFace(Show& sh, gdi::HDC source, MirrorFlip flip) {
  const gdi::HDC pic_dd = sh.host.Pic_DD_hDC();
  const int W = sh.W(), H = sh.H();
  // Negative extents mirror the copy; either way it covers (0, 0)-(W-1, H-1).
  if (flip == MirrorFlip::UpsideDown) {
    gdi::StretchBlt(pic_dd, 0, H, W, -H, source, 0, 0, W, H, gdi::SRCCOPY);
  } else {
    gdi::StretchBlt(pic_dd, W, 0, -W, H, source, 0, 0, W, H, gdi::SRCCOPY);
  }
  // Pic_DD keeps its image in memory, so there is nothing to refresh before the hand-over.
  sh.host.HandOverToMirrorBuffer(pic_dd);
  gdi::FillBox(pic_dd, 0, 0, W - 1, H - 1, sh.opt.back_color);
}

}  // namespace mv
