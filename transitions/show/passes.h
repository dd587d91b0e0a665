// Repeated passes: one transition turning the picture over several times, each pass a half
// revolution from its first picture to its second.
#pragma once

#include "transitions/core/strip_renderer.h"

namespace mv {

// One pass: Trans_Done := False and c := 0, then frames until Trans_Done. A frame clears, steps c
// by s, and draws a half with draw(phase) or, past 2T, runs end_frame(), which sets Trans_Done;
// then the refresh and the yield, and after_frame().
template <class Draw, class End, class After>
void RunPass(Show& sh, int16_t s, Draw&& draw, End&& end_frame, After&& after_frame) {
  const int T = HalfSpan(sh);
  sh.fx.Trans_Done = false;
  sh.tv.Frm_Cnt = 0;
  do {
    ClearDisplay(sh);
    const Phase ph = PhaseOf(AdvanceCounter(sh, s), T);
    if (ph.drawing) {
      draw(ph);
    } else {
      end_frame();
    }
    EndFrame(sh);
    after_frame();
  } while (!sh.fx.Trans_Done);
}

// The end frame of a pass: Trans_Done, then the pass's second picture whole at (x, y).
inline void PassEnd(Show& sh, gdi::HDC picture, int x = 0, int y = 0) {
  sh.fx.Trans_Done = true;
  gdi::BitBlt(sh.Display(), x, y, sh.W(), sh.H(), picture, 0, 0, gdi::SRCCOPY);
}

// The whole picture as one panel.
inline Panel WholePanel(const Show& sh, StripAxis axis) {
  return PanelOf(axis, WholePicture(sh));
}

}  // namespace mv
