// The quadrant flip run three times and the checkerboard flip in two sets: passes and sets with
// their own end blits, transition_done between them, wipes, and the rounding of fractional tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

using Op = gdi::DrawCall::Op;

// transition_done as each yield saw it.
std::vector<bool> DoneAtYields(EffectHarness& h, int16_t transition, int16_t speed,
                               std::vector<gdi::DrawCall>* calls) {
  std::vector<bool> done;
  RunOptions o;
  o.transition = transition;
  o.speed = speed;
  o.keep_frames = false;
  o.on_yield = [&](int, Show& sh) { done.push_back(sh.fx.transition_done); };
  EffectRun r = h.Run(o);
  if (calls) *calls = std::move(r.calls);
  return done;
}

// --- Quadrant flip run three times ---------------------------------------------------------------

TEST(FlipQuadrantsThrice, ThreePassesEachEndingOnItsOwnWholePicture) {
  EffectHarness h(120, 96);
  for (int16_t speed = 1; speed <= 5; ++speed) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    std::vector<gdi::DrawCall> calls;
    const std::vector<bool> done = DoneAtYields(h, 52, speed, &calls);
    const int per_pass = (48 + speed) / speed;
    ASSERT_EQ(done.size(), size_t(3 * per_pass));
    EffectRun r;
    r.calls = calls;
    const auto frames = Frames(r);
    for (int pass = 0; pass < 3; ++pass) {
      for (int f = 0; f < per_pass; ++f) {
        const bool end = f == per_pass - 1;
        EXPECT_EQ(done[size_t(pass * per_pass + f)], end) << "pass " << pass << " frame " << f;
      }
      // The pass-end frame: the clear, then the face reached, whole.
      const auto& end = frames[size_t((pass + 1) * per_pass - 1)];
      ASSERT_EQ(end.size(), 2u);
      EXPECT_EQ(end[0].op, Op::FillBox);
      EXPECT_EQ(Dst(end[1]), (Box{0, 0, 120, 96}));
      EXPECT_EQ(end[1].src, pass == 1 ? h.pics.OldDC() : h.pics.NewDC());
      // The first frame of a pass turns away from where the last one ended.
      const auto first = Strips(frames[size_t(pass * per_pass)]);
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(first[0].src, pass == 1 ? h.pics.NewDC() : h.pics.OldDC());
    }
    // Nothing after the third pass but the dispatcher's refresh.
    EXPECT_TRUE(frames.back().empty());
  }
}

TEST(FlipQuadrantsThrice, WorkedStripsAndTheSwappedAxes) {
  EffectHarness h(1024, 768);  // n_c = 21, m_c = 10; n_r = 16, m_r = 8
  const auto frames = Frames(RunT(h, 52, 1));
  // Pass 1, c = 10: the column loop (top-right, bottom-left), then the row loop.
  const auto p1 = Strips(frames[9]);
  ASSERT_EQ(p1.size(), 74u);
  EXPECT_EQ(Src(p1[0]), (Box{512, 0, 24, 384}));
  EXPECT_EQ(Dst(p1[0]), (Box{612, 50, 14, 284}));
  EXPECT_EQ(Src(p1[1]), (Box{0, 384, 24, 384}));
  EXPECT_EQ(Dst(p1[1]), (Box{100, 384, 14, 384}));
  EXPECT_EQ(Src(p1[42]), (Box{0, 0, 512, 24}));
  EXPECT_EQ(Dst(p1[42]), (Box{0, 80, 512, 14}));
  EXPECT_EQ(Dst(p1[44]), (Box{2, 94, 508, 14}));
  EXPECT_EQ(p1[0].src, h.pics.OldDC());
  // Pass 2, c = 30: layout 2 from OLD, the bottom-right column quadrant first, receding left.
  const auto p2 = Strips(frames[size_t(49 + 29)]);
  ASSERT_EQ(p2.size(), 74u);
  EXPECT_EQ(Src(p2[0]), (Box{512, 384, 24, 384}));
  EXPECT_EQ(Dst(p2[0]), (Box{692, 474, 6, 204}));
  EXPECT_EQ(Src(p2[1]), (Box{0, 0, 24, 384}));
  EXPECT_EQ(Dst(p2[1]), (Box{180, 0, 6, 384}));
  EXPECT_EQ(Src(p2[42]), (Box{512, 0, 512, 24}));
  EXPECT_EQ(p2[0].src, h.pics.OldDC());
}

// --- Checkerboard flip in two sets ---------------------------------------------------------------

TEST(TileFlipCheckerSets, TransitionDoneAtTheEndOfEachSet) {
  EffectHarness h(640, 480);
  for (int16_t speed : {1, 4}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    const int per_set = speed >= 4 ? 13 : 25;
    // Without wipes: the two sets back to back.
    std::vector<bool> done = DoneAtYields(h, 69, speed, nullptr);
    ASSERT_EQ(done.size(), size_t(2 * per_set));
    for (size_t y = 0; y < done.size(); ++y) {
      EXPECT_EQ(done[y], y == size_t(per_set - 1) || y == size_t(2 * per_set - 1)) << "yield " << y + 1;
    }
    // With wipes of 121 steps before, between and after the sets.
    done = DoneAtYields(h, 68, speed, nullptr);
    ASSERT_EQ(done.size(), size_t(2 * per_set + 3 * 121));
    const size_t odd_end = 121 + per_set - 1, even_end = 2 * 121 + 2 * per_set - 1;
    for (size_t y = 0; y < done.size(); ++y) {
      EXPECT_EQ(done[y], y == odd_end || y >= even_end) << "yield " << y + 1;
    }
  }
}

TEST(TileFlipCheckerSets, FractionalTilesRoundHalfToEven) {
  EffectHarness h(854, 1050);  // cell_width = 213.5, cell_height = 262.5
  const auto frames = Frames(RunT(h, 69, 1));
  ASSERT_EQ(frames.size(), 51u);
  // Each frame of the odd set clears its eight tiles only, corners both included.
  const auto boxes = Calls(frames[0], Op::FillBox);
  ASSERT_EQ(boxes.size(), 8u);
  EXPECT_EQ(Dst(boxes[0]), (Box{214, 0, 427, 262}));  // (1,0): 213.5 .. 427, 0 .. 262.5
  EXPECT_EQ(Dst(boxes[1]), (Box{640, 0, 854, 262}));  // (3,0)
  EXPECT_EQ(Dst(boxes[2]), (Box{0, 262, 214, 525}));  // (0,1)
  // The odd set's end: its tiles copied from NEW at their rounded places, row-major.
  const auto copies = Calls(frames[24], Op::BitBlt);
  ASSERT_EQ(copies.size(), 8u);
  const Box want[] = {{214, 0, 214, 262},   {640, 0, 214, 262},   {0, 262, 214, 262}, {427, 262, 214, 262},
                      {214, 525, 214, 262}, {640, 525, 214, 262}, {0, 788, 214, 262}, {427, 788, 214, 262}};
  for (size_t t = 0; t < 8; ++t) {
    EXPECT_EQ(Dst(copies[t]), want[t]) << "tile " << t;
    EXPECT_EQ(Src(copies[t]).x, want[t].x);
    EXPECT_EQ(Src(copies[t]).y, want[t].y);
    EXPECT_EQ(copies[t].src, h.pics.NewDC());
  }
  // The even set's end, without wipes: the whole NEW picture.
  const auto last = Calls(frames[49], Op::BitBlt);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(Dst(last[0]), (Box{0, 0, 854, 1050}));
}

TEST(TileFlipCheckerSets, StripOrderAndEdgesOfBothSets) {
  EffectHarness h(640, 480);  // odd set n = 13, m = 6; even set n = 10, m = 5
  const auto frames = Frames(RunT(h, 69, 1));
  // Odd set, c = 3 (first half): tile (1,0) receding left, then (3,0) ...; (0,1) receding right.
  const auto odd = Strips(frames[2]);
  ASSERT_EQ(odd.size(), 8u * 13);
  EXPECT_EQ(Src(odd[0]), (Box{160, 0, 12, 120}));
  EXPECT_EQ(Dst(odd[0]), (Box{178, 9, 9, 102}));   // x 160 + 3 * 6, inset (3 * 12) \ 4
  EXPECT_EQ(Dst(odd[4]), (Box{18, 120, 9, 120}));  // (0,1): strip 0 full length
  EXPECT_EQ(odd[0].src, h.pics.OldDC());
  // Odd set, c = 15 (second half): (0,1) first, now receding left.
  const auto odd2 = Strips(frames[14]);
  EXPECT_EQ(Src(odd2[0]), (Box{0, 120, 12, 120}));
  EXPECT_EQ(Dst(odd2[0]), (Box{54, 147, 3, 66}));  // 9 * 6 = 54; inset (9 * 12) \ 4 = 27
  EXPECT_EQ(odd2[0].src, h.pics.NewDC());
  // Even set, c = 3: row strips, (0,0) receding at the bottom.
  const auto even = Strips(frames[25 + 2]);
  ASSERT_EQ(even.size(), 8u * 10);
  EXPECT_EQ(Src(even[0]), (Box{0, 0, 160, 12}));
  EXPECT_EQ(Dst(even[0]), (Box{0, 15, 160, 9}));
  EXPECT_EQ(Dst(even[4]), (Box{166, 135, 148, 9}));  // (1,1): top recedes, inset (3 * 9) \ 4
}

TEST(TileFlipCheckerSets, WipesHideAndRestoreFromTheTop) {
  EffectHarness h(640, 480);  // cell_height = 120: 121 wipe steps
  const auto frames = Frames(RunT(h, 68, 1));
  ASSERT_EQ(frames.size(), size_t(3 * 121 + 50 + 1));
  // First wipe, wipe depth 5: the even tiles, boxes down to y0 + 5.
  const auto& w1 = frames[5];
  ASSERT_EQ(w1.size(), 8u);
  EXPECT_EQ(w1[0].op, Op::FillBox);
  EXPECT_EQ(Dst(w1[0]), (Box{0, 0, 160, 5}));
  EXPECT_EQ(Dst(w1[2]), (Box{160, 120, 320, 125}));  // (1,1)
  // Middle wipe, step 7: the odd tiles boxed, then the even tiles copied back from OLD.
  const auto& w2 = frames[size_t(121 + 25 + 7)];
  ASSERT_EQ(w2.size(), 16u);
  EXPECT_EQ(Dst(w2[0]), (Box{160, 0, 320, 7}));
  EXPECT_EQ(w2[8].op, Op::BitBlt);
  EXPECT_EQ(Dst(w2[8]), (Box{0, 0, 160, 7}));
  EXPECT_EQ(w2[8].src, h.pics.OldDC());
  // Last wipe, step 120: the odd tiles whole from NEW; then NEW whole with no refresh of its own.
  const auto& w3 = frames[size_t(2 * 121 + 50 + 120)];
  ASSERT_EQ(w3.size(), 8u);
  EXPECT_EQ(Dst(w3[7]), (Box{320, 360, 160, 120}));
  EXPECT_EQ(w3[7].src, h.pics.NewDC());
  const auto& tail = frames.back();
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(Dst(tail[0]), (Box{0, 0, 640, 480}));
}

TEST(TileFlipCheckerSets, WhatTheOtherSetShows) {
  EffectHarness h(640, 480);
  auto shot_of = [&](int16_t transition, int frame) {
    RunOptions o;
    o.transition = transition;
    o.speed = 1;
    o.keep_frames = false;
    o.record_calls = false;
    QImage shot;
    o.on_frame = [&](int n, const QImage& img) {
      if (n == frame) shot = img.copy();
    };
    h.Run(o);
    return shot;
  };
  // Without wipes, the even tiles keep OLD while the odd set turns, but for the boxes' edge lines.
  QImage s = shot_of(69, 5);
  EXPECT_EQ(Origin(s.pixel(10, 10)), (PixelOrigin{Source::Old, 10, 10}));
  EXPECT_EQ(Origin(s.pixel(321, 10)), (PixelOrigin{Source::Old, 321, 10}));
  EXPECT_EQ(Origin(s.pixel(320, 10)).source, Source::Background);
  // While the even set turns, the odd tiles show NEW.
  s = shot_of(69, 25 + 5);
  EXPECT_EQ(Origin(s.pixel(170, 10)), (PixelOrigin{Source::New, 170, 10}));
  // With wipes, the whole display is cleared while a set turns.
  s = shot_of(68, 121 + 5);
  EXPECT_EQ(Origin(s.pixel(10, 10)).source, Source::Background);
}

}  // namespace
}  // namespace mv::test
