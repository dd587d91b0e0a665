// Repeated passes: one transition turning the picture over several times, each pass a half
// revolution from its first picture to its second.
#pragma once

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

// The end frame of a pass: transition_done, then the pass's second picture whole at (x, y).
inline void PassEnd(Show& sh, gdi::HDC picture, int x = 0, int y = 0) {
  sh.fx.transition_done = true;
  gdi::BitBlt(sh.Display(), x, y, sh.W(), sh.H(), picture, 0, 0, gdi::SRCCOPY);
}

// The whole picture as one panel.
inline Panel WholePanel(const Show& sh, StripAxis axis) {
  return PanelOf(axis, WholePicture(sh));
}

}  // namespace mv
