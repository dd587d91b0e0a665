// The drift-and-return loop: pieces that keep turning while they drift away cycle by cycle until
// an out end test holds at a cycle end, then drift back the same way until an in end test holds,
// and the whole NEW picture is put in place. Stop_Flg is the phase-end flag: cleared as each
// phase starts, set by an end test (or by the window closing), read at cycle ends only.
#pragma once

#include <cstdint>

#include "transitions/core/effect.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

enum class DriftPhase : uint8_t { Out, In };

// The effect's part of the loop.
//   draw(phase, c)        one drawn frame at counter c, after the clear
//   drift(sign)           after a drawn frame's refresh and yield: offsets += sign * amounts
//                         (+1 out, -1 in)
//   end_test(phase)       at a cycle end: whether the phase's end test holds
//   cycle_end(phase_ends) after the end test, with Stop_Flg as it then is
// A cycle runs c from 0 by s; 1 <= c <= last_drawn draws, anything else is the cycle end, which
// is neither shown nor followed by a yield.
template <class Draw, class Drift, class EndTest, class CycleEnd>
void RunDriftAndReturn(Show& sh, int16_t s, int last_drawn, Draw&& draw, Drift&& drift, EndTest&& end_test,
                       CycleEnd&& cycle_end) {
  // A step that can never draw would never move a piece, so no end test could hold: finish at
  // once instead of spinning without yielding.
  if (s < 1 || s > last_drawn) {
    sh.fx.Stop_Flg = true;
    FinishTransition(sh);
    return;
  }
  for (const DriftPhase phase : {DriftPhase::Out, DriftPhase::In}) {
    sh.fx.Stop_Flg = false;
    do {
      sh.tv.Frm_Cnt = 0;
      for (;;) {
        ClearDisplay(sh);
        const int c = AdvanceCounter(sh, s);
        if (c < 1 || c > last_drawn) break;
        draw(phase, c);
        EndFrame(sh);
        drift(phase == DriftPhase::Out ? 1 : -1);
      }
      if (end_test(phase)) sh.fx.Stop_Flg = true;
      cycle_end(sh.fx.Stop_Flg);
    } while (!sh.fx.Stop_Flg);
  }
  FinishTransition(sh);
}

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
