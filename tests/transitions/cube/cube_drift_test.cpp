// The drifting quadrant cubes and cube bands run through the dispatcher: quarter turns per phase
// by pattern and speed, the face flag from cycle to cycle, strip positions with their offsets,
// and stop_requested as the phase-end flag.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

// Quarter turns of the out phase; the in phase runs as many.
struct Turns {
  int16_t transition;
  int16_t speed;
  int out;
};

void ExpectTurns(EffectHarness& h, const Turns& t) {
  SCOPED_TRACE("T" + std::to_string(t.transition) + " speed " + std::to_string(t.speed));
  RunOptions o;
  o.transition = t.transition;
  o.speed = t.speed;
  o.keep_frames = false;
  o.record_calls = false;
  const EffectRun r = h.Run(o);
  EXPECT_EQ(r.yield_count, 2 * t.out * (24 / t.speed));
  EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
  EXPECT_TRUE(h.fx.stop_requested);
  EXPECT_TRUE(h.fx.transition_done);
}

TEST(CubeDrift, QuarterTurnsPerPhaseAt1024x768) {
  EffectHarness h(1024, 768);
  const Turns cases[] = {
      {102, 1, 6},  {103, 1, 4}, {104, 1, 3},  {105, 1, 2},  {106, 1, 3},  {102, 2, 11}, {106, 2, 5},
      {103, 5, 24}, {105, 4, 8}, {106, 3, 7},  {107, 1, 3},  {108, 1, 4},  {109, 1, 2},  {110, 1, 6},
      {111, 1, 4},  {112, 1, 6}, {107, 5, 16}, {108, 3, 12}, {110, 4, 22}, {111, 2, 8},  {112, 5, 32},
  };
  for (const Turns& t : cases) ExpectTurns(h, t);
}

TEST(CubeDrift, FacesSwapEveryQuarterTurnAndTheLastBringsNewIn) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 107, 1));  // three quarter turns each way, 24 frames each
  ASSERT_EQ(frames.size(), 145u);
  const bool old_leaves[] = {true, false, true, true, false, true};
  for (int cycle = 0; cycle < 6; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    for (int f : {24 * cycle, 24 * cycle + 23}) {
      const auto s = Strips(frames[size_t(f)]);
      ASSERT_EQ(s.size(), 80u);
      EXPECT_EQ(s[0].src, old_leaves[cycle] ? h.pics.OldDC() : h.pics.NewDC());
      EXPECT_EQ(s[1].src, old_leaves[cycle] ? h.pics.NewDC() : h.pics.OldDC());
    }
  }
}

TEST(CubeDriftBands, StripsAtHalfTurnMovedByTheirOffsets) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 107, 1));
  // c = 12 after 11 drift steps: bands 0 and 1 at -88, bands 2 and 3 at +88.
  const auto s = Strips(frames[11]);
  ASSERT_EQ(s.size(), 80u);
  const int X[] = {-88, -88, 88, 88};
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE("band " + std::to_string(b));
    const int P = 256 * b;
    EXPECT_EQ(Dst(s[size_t(2 * b)]), (Box{X[b] + P - 1, 27, 12, 714}));  // leaving strip 0
    EXPECT_EQ(Src(s[size_t(2 * b)]), (Box{P, 0, 24, 768}));
    EXPECT_EQ(Dst(s[size_t(72 + 2 * b + 1)]), (Box{X[b] + P + 228, 27, 12, 714}));  // arriving strip 9
  }
  // Speed 5: the out phase ends with band 2 exactly 512 to the right, so the first in frame's
  // band 2 leaving strip 0 still covers the display's last column.
  const auto fast = Frames(RunT(h, 107, 5));
  EXPECT_EQ(Strips(fast[64])[4].x, 512 + 512 - 1);
  // Rows (transition 110): the offsets move across, the strips stack down the band.
  const auto rows = Frames(RunT(h, 110, 2));
  const auto r1 = Strips(rows[1]);                         // c = 4, bands 0 and 2 at +8, 1 and 3 at -8
  EXPECT_EQ(Dst(r1[0]), (Box{8 + 7, -1, 1024 - 14, 20}));  // (4 * 7) \ 4 = 7
  EXPECT_EQ(Dst(r1[2]), (Box{-8 + 7, 192 - 1, 1024 - 14, 20}));
}

TEST(CubeDriftQuadrants, TopRowIsACubePairBottomRowAMirroredPair) {
  EffectHarness h(1024, 768);
  const EffectRun r = RunT(h, 102, 1, true);
  const auto frames = Frames(r);
  // c = 1, home: the most foreshortened strips are inset 115 and 154 high.
  const auto s0 = Strips(frames[0]);
  ASSERT_EQ(s0.size(), 168u);
  EXPECT_EQ(Dst(s0[160 + 1]), (Box{23 * 21 + 20, 115, 1, 154}));     // quadrant 1 arriving strip 20
  EXPECT_EQ(Dst(s0[160 + 7]), (Box{512 + 21 + 460, 389, 23, 374}));  // quadrant 4 leaving strip 20
  // c = 2 after one step: the top row moved left, the bottom row right.
  const auto s1 = Strips(frames[1]);
  EXPECT_EQ(Dst(s1[0]), (Box{-8 - 1, 10, 22, 364}));  // quadrant 1 leaving strip 0: (2 * 20) \ 4
  EXPECT_EQ(s1[4].src, h.pics.NewDC());               // quadrant 3: the arriving face first
  EXPECT_EQ(Dst(s1[4]), (Box{8 - 1, 494, 2, 164}));   // (22 * 20) \ 4 = 110
  EXPECT_EQ(Src(s1[4]), (Box{0, 384, 24, 384}));
  EXPECT_EQ(s1[5].src, h.pics.OldDC());
  // Undrawn stripes at the right of every quadrant while at home.
  const QImage& f0 = r.frames[0];
  for (int x : {504, 510, 1016, 1023}) {
    EXPECT_EQ(Origin(f0.pixel(x, 100)).source, Source::Background) << x;
    EXPECT_EQ(Origin(f0.pixel(x, 600)).source, Source::Background) << x;
  }
}

TEST(CubeDrift, ClosingTheWindowEndsThePhaseAtTheCycleEnd) {
  EffectHarness h(640, 480);
  struct Case {
    int16_t transition;
    int close_at;
    int yields;
  };
  // Speed 2, 12 frames a quarter turn. T108 at 480 high: 5 quarter turns out (480 needs 5 x 96).
  const Case cases[] = {{108, 1, 24}, {108, 13, 48}, {108, 61, 72}, {103, 1, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE("T" + std::to_string(c.transition) + " closed at " + std::to_string(c.close_at));
    const EffectRun r = test::RunClosedAt(h, c.transition, 2, c.close_at);
    EXPECT_EQ(r.yield_count, c.yields);
    EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

TEST(CubeDrift, ASpeedThatCannotDrawFinishesAtOnce) {
  EffectHarness h(96, 72);
  for (int16_t t : {int16_t{102}, int16_t{107}}) {
    for (int16_t speed : {int16_t{0}, int16_t{25}}) {
      SCOPED_TRACE("T" + std::to_string(t) + " speed " + std::to_string(speed));
      const EffectRun r = RunT(h, t, speed);
      EXPECT_EQ(r.yield_count, 0);
      EXPECT_FALSE(r.runaway);
      EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
      EXPECT_TRUE(h.fx.stop_requested);
    }
  }
}

}  // namespace
}  // namespace mv::test
