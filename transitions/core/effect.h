// The effect contract's building blocks, shared by every transition: clearing Display, ending a
// frame, and the finishing blit.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/system/numbers.h"
#include "transitions/core/show.h"

namespace mv {

// Effects take their table constants as int16_t&: they are passed by reference, as the table's
// procedures always were, and one effect changes its own argument as it runs (the panel count of
// MirrorFlipPanels). The dispatcher hands each call fresh copies, so nothing else sees a change.

// A filled box of back_color on Display between two corners given as reals (both corners
// included; each coordinate rounded half to even).
inline void ClearBox(Show& sh, double x1, double y1, double x2, double y2) {
  gdi::FillBox(sh.Display(), CLng(x1), CLng(y1), CLng(x2), CLng(y2), sh.opt.back_color);
}

// The whole of Display in back_color.
inline void ClearDisplay(Show& sh) {
  ClearBox(sh, 0, 0, sh.W() - 1, sh.H() - 1);
}

// Every call of an effect into its host goes through these, so the event-loop seam is one place.

// Shows Display's image now.
inline void Refresh(Show& sh) {
  sh.host.RefreshDisplay();
}

// Lets pending events run once (input may set stop_requested meanwhile).
inline void Yield(Show& sh) {
  sh.host.DoEvents();
}

// Waits ms milliseconds without letting events run.
inline void Pause(Show& sh, int ms) {
  sh.host.Sleep(ms);
}

// End of a drawn frame: show it, then let pending events run once.
inline void EndFrame(Show& sh) {
  Refresh(sh);
  Yield(sh);
}

// The end of a pass: transition_done first, so a frame loop that calls this ends after the
// current frame; then the whole picture the pass arrives at, at (x, y), without a refresh.
inline void PassEnd(Show& sh, gdi::HDC picture, int x = 0, int y = 0) {
  sh.fx.transition_done = true;
  gdi::BitBlt(sh.Display(), x, y, sh.W(), sh.H(), picture, 0, 0, gdi::SRCCOPY);
}

// The last drawing of a transition: the end of its pass at the whole NEW picture.
inline void FinishTransition(Show& sh) {
  PassEnd(sh, sh.NewDC());
}

// One stretch from a picture buffer onto Display.
inline void Blit(Show& sh, int x, int y, int w, int h, gdi::HDC src, int sx, int sy, int swidth,
                 int sheight) {
  gdi::StretchBlt(sh.Display(), x, y, w, h, src, sx, sy, swidth, sheight, gdi::SRCCOPY);
}

}  // namespace mv
