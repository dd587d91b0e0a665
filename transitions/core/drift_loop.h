// What the drifting cubes share besides their loop (RunDriftAndReturn, frame_loops.h): the face
// flag.
#pragma once

#include <cstdint>

#include "transitions/core/effect.h"
#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

// The face flag of drifting cubes: False while every cube's leaving face shows OLD and its
// arriving face NEW, True while they are swapped. It turns over at every cycle end that does not
// end the phase, so each quarter turn starts from the face the last one brought to the front.
struct FaceFlag {
  bool Face_Flg = false;

  gdi::HDC Leaving(Show& sh) const { return Face_Flg ? sh.NewDC() : sh.OldDC(); }
  gdi::HDC Arriving(Show& sh) const { return Face_Flg ? sh.OldDC() : sh.NewDC(); }
  void AtCycleEnd(bool phase_ends) {
    if (!phase_ends) Face_Flg = !Face_Flg;
  }
};

}  // namespace mv
