// Repeated passes: one transition turning the picture over several times, each pass a half
// revolution from its first picture to its second.
#pragma once

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

// The whole picture as one panel.
inline Panel WholePanel(const Show& sh, StripAxis axis) {
  return PanelOf(axis, WholePicture(sh));
}

}  // namespace mv
