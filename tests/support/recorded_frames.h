// The recorder's call list of one run cut into the frames it showed, and the pieces of a call the
// flip tests compare.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/effect_harness.h"

namespace mv::test {

struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.x << "," << b.y << "," << b.w << "," << b.h << ")";
}

using Frame = std::vector<gdi::DrawCall>;

// The drawing calls of each frame shown, split at every refresh of Display (the dispatcher's own
// last refresh gives no frame); with `only` set, the calls onto that DC alone.
inline std::vector<Frame> Frames(const EffectRun& r, gdi::HDC only = 0) {
  std::vector<Frame> frames(1);
  for (const gdi::DrawCall& c : r.calls) {
    if (c.op == gdi::DrawCall::Op::Refresh) {
      frames.emplace_back();
    } else if (c.op != gdi::DrawCall::Op::Yield && (only == 0 || c.dst == only)) {
      frames.back().push_back(c);
    }
  }
  frames.pop_back();
  return frames;
}

// The calls of one kind in a frame.
inline std::vector<gdi::DrawCall> Calls(const std::vector<gdi::DrawCall>& frame, gdi::DrawCall::Op op) {
  std::vector<gdi::DrawCall> s;
  for (const gdi::DrawCall& c : frame) {
    if (c.op == op) s.push_back(c);
  }
  return s;
}
inline std::vector<gdi::DrawCall> Strips(const std::vector<gdi::DrawCall>& frame) {
  return Calls(frame, gdi::DrawCall::Op::StretchBlt);
}

inline Box Dst(const gdi::DrawCall& c) {
  return {c.x, c.y, c.w, c.h};
}
inline Box Src(const gdi::DrawCall& c) {
  return {c.sx, c.sy, c.sw, c.sh};
}

inline EffectRun RunT(EffectHarness& h, int16_t transition, int16_t speed, bool keep_frames = false) {
  RunOptions o;
  o.transition = transition;
  o.speed = speed;
  o.keep_frames = keep_frames;
  return h.Run(o);
}

// Runs the transition at every speed on displays of sizes that are multiples of 4 and not, wide
// and tall enough to give negative strip lengths; `check` looks at each run, traced by its size
// and speed.
inline void RunAtEverySizeAndSpeed(
    int16_t transition, const std::function<void(EffectHarness&, int16_t speed, const EffectRun&)>& check) {
  const std::pair<int, int> sizes[] = {{120, 96}, {97, 75}, {250, 100}, {100, 250}};
  for (const auto& [w, h] : sizes) {
    EffectHarness harness(w, h);
    for (int16_t speed = 1; speed <= 5; ++speed) {
      SCOPED_TRACE("T" + std::to_string(transition) + " at " + std::to_string(w) + "x" + std::to_string(h) +
                   ", speed " + std::to_string(speed));
      check(harness, speed, RunT(harness, transition, speed));
    }
  }
}

// A run during which the display window is asked to close (stop_requested set) at the given yield.
inline EffectRun RunClosedAt(EffectHarness& h, int16_t transition, int16_t speed, int at_yield,
                             bool keep_frames = false) {
  RunOptions o;
  o.transition = transition;
  o.speed = speed;
  o.keep_frames = keep_frames;
  o.on_yield = [at_yield](int n, Show& sh) {
    if (n == at_yield) sh.fx.stop_requested = true;
  };
  return h.Run(o);
}

}  // namespace mv::test
