// The effect contract's building blocks, shared by every transition: clearing Display, ending a
// frame, and the finishing blit.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/system/numbers.h"
#include "transitions/core/show.h"

namespace mv {

// A filled box of back_color on Display between two corners given as reals (both corners
// included; each coordinate rounded half to even).
inline void ClearBox(Show& sh, double x1, double y1, double x2, double y2) {
  sh.rc = gdi::FillBox(sh.Display(), CLng(x1), CLng(y1), CLng(x2), CLng(y2), sh.opt.back_color);
}

// The whole of Display in back_color.
inline void ClearDisplay(Show& sh) {
  ClearBox(sh, 0, 0, sh.W() - 1, sh.H() - 1);
}

// End of a drawn frame: show it, then let pending events run once.
inline void EndFrame(Show& sh) {
  sh.host.RefreshDisplay();
  sh.host.DoEvents();
}

// The last drawing of a transition: Trans_Done first, so a frame loop that calls this ends after
// the current frame; then the whole NEW picture, without a refresh.
inline void FinishTransition(Show& sh) {
  sh.fx.Trans_Done = true;
  sh.rc = gdi::BitBlt(sh.Display(), 0, 0, sh.W(), sh.H(), sh.NewDC(), 0, 0, gdi::SRCCOPY);
}

// One stretch from a picture buffer onto Display.
inline void Blit(Show& sh, int x, int y, int w, int h, gdi::HDC src, int sx, int sy, int swidth,
                 int sheight) {
  sh.rc = gdi::StretchBlt(sh.Display(), x, y, w, h, src, sx, sy, swidth, sheight, gdi::SRCCOPY);
}

}  // namespace mv
