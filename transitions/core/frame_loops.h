// clang-format off
// The frame loops every effect runs on. The effect supplies the drawing; the loop owns the
// counter, the end test, the refresh and the yield. Notation as in strip_renderer.h: T the
// half-turn span, c the frame counter tv.frame, s its step.
//
// Loop               Each frame                            Ends                           End frame
// RunFrames          frame(), refresh, yield               transition_done after a frame  shown, yields
// RunFrameLoop       clear, c += s, draw(phase)            c past 2T: FinishTransition    shown, yields
// RunGroupedTurn     clear(g), c += s, draw(g, phase)      c past 2T in the last group    per GroupEndFrame
// RunCubeTurn        clear, c += s, draw(c)                c outside 1..T: end()          shown, yields
// RunCubeGroups      clear(g), c += s, draw(g, c)          c outside 1..T, each group     not shown, no yield
// RunRepeatedPasses  a whole pass, from c = 0              after `count` passes           the pass's own
// RunDriftAndReturn  clear, c += s, draw(phase, c), drift  an end test, out then in       cycle end not shown
// RunPass            clear, c += s, draw(phase)            c past 2T: end_frame()         shown, yields
// clang-format on
#pragma once

#include <cstdint>

#include "transitions/core/effect.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

// The frame skeleton every loop shares: frame() draws one frame (and calls FinishTransition on
// the effect's own end test), then the refresh and the yield, until transition_done.
template <class Frame>
void RunFrames(Show& sh, Frame&& frame) {
  do {
    frame();
    EndFrame(sh);
  } while (!sh.fx.transition_done);
}

// The effect frame loop of a plain turn with two halves: each frame clear(), c := c + s, then
// draw(phase) for a drawn half or FinishTransition for the end, refresh and yield, until
// transition_done. The step table must be written first. A step of zero or less ends at once.
template <class Clear, class Draw>
void RunFrameLoop(Show& sh, int16_t s, Clear&& clear, Draw&& draw) {
  const int T = HalfSpan(sh);
  RunFrames(sh, [&] {
    clear();
    const Phase ph = PhaseOf(AdvanceCounter(sh, s), T);
    if (ph.drawing) {
      draw(ph);
    } else {
      FinishTransition(sh);
    }
  });
}

// Whether the frame that ends a group is refreshed and followed by a yield (the families differ).
enum class GroupEndFrame : uint8_t { Shown, NotShown };

// Grouped turns: the groups first .. end-1 turn one after another, the group index kept in
// `group` (fx.group or the effect's own counter). Each frame: clear(group), c := c + s, then
// draw(group, phase) while a half is drawn; when c leaves both halves, end_group(group) makes
// the group-end blit, the index advances and c := 0, and after the last group FinishTransition
// runs in that same frame.
template <class Clear, class Draw, class EndGroup>
void RunGroupedTurn(Show& sh, int16_t s, int16_t& group, int16_t first, int16_t end, GroupEndFrame shown,
                    Clear&& clear, Draw&& draw, EndGroup&& end_group) {
  const int T = HalfSpan(sh);
  group = first;
  do {
    clear(group);
    const Phase ph = PhaseOf(AdvanceCounter(sh, s), T);
    if (ph.drawing) {
      draw(group, ph);
      EndFrame(sh);
      continue;
    }
    end_group(group);
    group = Wrap16(group + 1);
    sh.tv.frame = 0;
    if (group >= end) FinishTransition(sh);
    if (shown == GroupEndFrame::Shown) EndFrame(sh);
  } while (!sh.fx.transition_done);
}

// Whether counter c is a drawn frame of a single-phase turn of span T.
constexpr bool CubeDrawn(int c, int T) {
  return c >= 1 && c <= T;
}

// The single-phase turn: each frame clear(), c := c + s, draw(c) while 1 <= c <= T, otherwise
// end() (which must set transition_done); refresh and yield; until transition_done.
template <class Clear, class Draw, class End>
void RunCubeTurn(Show& sh, int16_t s, Clear&& clear, Draw&& draw, End&& end) {
  const int T = HalfSpan(sh);
  RunFrames(sh, [&] {
    clear();
    const int c = AdvanceCounter(sh, s);
    if (CubeDrawn(c, T)) {
      draw(c);
    } else {
      end();
    }
  });
}

// Grouped cube turns: groups 0 .. count-1 one after another, each from c = 0 with its own
// clear(g); drawn frames draw(g, c) and are shown; the frame on which c leaves 1..T runs
// end_group(g) and is neither shown nor followed by a yield. The caller finishes the transition.
template <class Clear, class Draw, class EndGroup>
void RunCubeGroups(Show& sh, int16_t s, int count, Clear&& clear, Draw&& draw, EndGroup&& end_group) {
  const int T = HalfSpan(sh);
  for (int g = 0; g < count; ++g) {
    sh.tv.frame = 0;
    for (;;) {
      clear(g);
      const int c = AdvanceCounter(sh, s);
      if (!CubeDrawn(c, T)) break;
      draw(g, c);
      EndFrame(sh);
    }
    end_group(g);
  }
}

// Repeated passes: passes 1 .. count, each from c = 0 with transition_done cleared; odd passes turn
// OLD into NEW, even ones NEW back into OLD. pass(p, leaving, arriving) runs one whole pass.
template <class Pass>
void RunRepeatedPasses(Show& sh, int count, Pass&& pass) {
  for (int p = 1; p <= count; ++p) {
    sh.tv.frame = 0;
    sh.fx.transition_done = false;
    const bool forward = p % 2 == 1;
    pass(p, forward ? sh.OldDC() : sh.NewDC(), forward ? sh.NewDC() : sh.OldDC());
  }
}

// The drift-and-return loop (RunDriftAndReturn): pieces that keep turning while they drift away cycle by
// cycle until an out end test holds at a cycle end, then drift back the same way until an in end test holds,
// and the whole NEW picture is put in place. stop_requested is the phase-end flag: cleared as each
// phase starts, set by an end test (or by the window closing), read at cycle ends only.
enum class DriftPhase : uint8_t { Out, In };

// The effect's part of the loop.
//   draw(phase, c)        one drawn frame at counter c, after the clear
//   drift(sign)           after a drawn frame's refresh and yield: offsets += sign * amounts
//                         (+1 out, -1 in)
//   end_test(phase)       at a cycle end: whether the phase's end test holds
//   cycle_end(phase_ends) after the end test, with stop_requested as it then is
// A cycle runs c from 0 by s; 1 <= c <= last_drawn draws, anything else is the cycle end, which
// is neither shown nor followed by a yield.
template <class Draw, class Drift, class EndTest, class CycleEnd>
void RunDriftAndReturn(Show& sh, int16_t s, int last_drawn, Draw&& draw, Drift&& drift, EndTest&& end_test,
                       CycleEnd&& cycle_end) {
  // A step that can never draw would never move a piece, so no end test could hold: finish at
  // once instead of spinning without yielding.
  if (s < 1 || s > last_drawn) {
    sh.fx.stop_requested = true;
    FinishTransition(sh);
    return;
  }
  for (const DriftPhase phase : {DriftPhase::Out, DriftPhase::In}) {
    sh.fx.stop_requested = false;
    do {
      sh.tv.frame = 0;
      for (;;) {
        ClearDisplay(sh);
        const int c = AdvanceCounter(sh, s);
        if (c < 1 || c > last_drawn) break;
        draw(phase, c);
        EndFrame(sh);
        drift(phase == DriftPhase::Out ? 1 : -1);
      }
      if (end_test(phase)) sh.fx.stop_requested = true;
      cycle_end(sh.fx.stop_requested);
    } while (!sh.fx.stop_requested);
  }
  FinishTransition(sh);
}

// One pass: transition_done := False and c := 0, then frames until transition_done. A frame clears, steps c
// by s, and draws a half with draw(phase) or, past 2T, runs end_frame(), which sets transition_done;
// then the refresh and the yield, and after_frame().
template <class Draw, class End, class After>
void RunPass(Show& sh, int16_t s, Draw&& draw, End&& end_frame, After&& after_frame) {
  const int T = HalfSpan(sh);
  sh.fx.transition_done = false;
  sh.tv.frame = 0;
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
  } while (!sh.fx.transition_done);
}

}  // namespace mv
