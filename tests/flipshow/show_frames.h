// The drawing calls on Display of each frame a run showed, and the pieces of a call the tests
// compare.
#pragma once

#include <ostream>
#include <vector>

#include "tests/effects/effect_harness.h"

namespace mv::test {

struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.x << "," << b.y << "," << b.w << "," << b.h << ")";
}

using Frame = std::vector<gdi::DrawCall>;

// Calls onto Display cut at every refresh (the dispatcher's own last refresh gives no frame).
inline std::vector<Frame> DisplayFrames(const EffectRun& r, gdi::HDC display) {
  std::vector<Frame> frames(1);
  for (const gdi::DrawCall& c : r.calls) {
    if (c.op == gdi::DrawCall::Op::Refresh) {
      frames.emplace_back();
    } else if (c.op != gdi::DrawCall::Op::Yield && c.dst == display) {
      frames.back().push_back(c);
    }
  }
  frames.pop_back();
  return frames;
}

inline Frame CallsOf(const Frame& f, gdi::DrawCall::Op op) {
  Frame s;
  for (const gdi::DrawCall& c : f) {
    if (c.op == op) s.push_back(c);
  }
  return s;
}
inline Frame StripsOf(const Frame& f) {
  return CallsOf(f, gdi::DrawCall::Op::StretchBlt);
}
inline Box Dst(const gdi::DrawCall& c) {
  return {c.x, c.y, c.w, c.h};
}
inline Box Src(const gdi::DrawCall& c) {
  return {c.sx, c.sy, c.sw, c.sh};
}

// A run that keeps the calls and, optionally, the frames.
inline EffectRun RunOf(EffectHarness& h, int16_t transition, int16_t speed, bool keep_frames = false) {
  RunOptions o;
  o.transition = transition;
  o.speed = speed;
  o.keep_frames = keep_frames;
  return h.Run(o);
}

// The picture mirrored top to bottom or left to right.
inline QImage Mirrored(const QImage& img, bool upside_down) {
  return img.mirrored(!upside_down, upside_down);
}

}  // namespace mv::test
