// The flips of the whole picture, the crosses, the crossed bands and the checkerboard, run
// through the dispatcher on the effect harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/effect_harness.h"
#include "tests/support/recorded_frames.h"

namespace mv {
namespace {

using test::EffectHarness;
using test::EffectRun;
using test::RunOptions;
using Op = gdi::DrawCall::Op;

using test::Box;
using test::Dst;
using test::Frames;
using test::RunAtEverySizeAndSpeed;
using test::RunT;
using test::Src;
using test::Strips;

// --- Frame counts and the end of every run -------------------------------------------------

struct Counted {
  int16_t transition;
  bool half_step;  // 24/12 with half_turn_speed instead of 48/24 with turn_speed
};

class FlipRun : public testing::TestWithParam<Counted> {};

TEST_P(FlipRun, TwoTOverStepPlusOneFramesEndingOnNew) {
  const Counted c = GetParam();
  RunAtEverySizeAndSpeed(c.transition, [&](EffectHarness& h, int16_t speed, const EffectRun& r) {
    const int s = c.half_step ? std::max(speed / 2, 1) : speed;
    const int frames = (c.half_step ? 24 : 48) / s + 1;
    EXPECT_EQ(r.frame_count, frames + 1);  // and RunTransition's own refresh
    EXPECT_EQ(r.yield_count, frames);
    EXPECT_TRUE(h.fx.transition_done);
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
    EXPECT_TRUE(r.buffers_untouched);
    // The last frame only clears and puts NEW whole.
    const auto all = Frames(r);
    ASSERT_EQ(all.size(), size_t(frames + 1));
    const auto& last = all[size_t(frames - 1)];
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].op, Op::FillBox);
    EXPECT_EQ(last[1].op, Op::BitBlt);
    EXPECT_EQ(Dst(last[1]), (Box{0, 0, h.width(), h.height()}));
    EXPECT_EQ(last[1].src, h.pics.NewDC());
  });
}

INSTANTIATE_TEST_SUITE_P(Flips, FlipRun,
                         testing::Values(Counted{5, false}, Counted{6, false}, Counted{7, false},
                                         Counted{8, false}, Counted{23, false}, Counted{24, false},
                                         Counted{25, false}, Counted{31, true}, Counted{57, false},
                                         Counted{58, false}, Counted{59, false}, Counted{60, false},
                                         Counted{61, false}, Counted{64, false}, Counted{65, false},
                                         Counted{66, false}, Counted{67, false}),
                         [](const testing::TestParamInfo<Counted>& i) {
                           return "T" + std::to_string(i.param.transition);
                         });

TEST(FlipWhole, SpeedZeroEndsOnTheFirstFrame) {
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 5, 0);
  EXPECT_EQ(r.frame_count, 2);
  EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
}

// --- Whole-picture flip --------------------------------------------------------------------

TEST(FlipWhole, TransitionEightAt120x96Speed5) {
  EffectHarness h(120, 96);
  const EffectRun r = RunT(h, 8, 5);
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 11u);  // 10 frames and RunTransition's refresh
  for (size_t f = 0; f < 10; ++f) {
    ASSERT_FALSE(frames[f].empty());
    EXPECT_EQ(frames[f][0].op, Op::FillBox);
    EXPECT_EQ(Dst(frames[f][0]), (Box{0, 0, 119, 95})) << "frame " << f + 1;  // inclusive corners
    EXPECT_EQ(frames[f][0].color, h.opt.back_color);
  }
  const Box first_dst[] = {
      {10, 0, 19, 96}, {29, 1, 19, 94}, {48, 2, 19, 92}, {67, 3, 19, 90}, {86, 5, 19, 86}};
  const Box ninth_dst[] = {
      {6, 3, 21, 90}, {27, 2, 21, 92}, {48, 1, 21, 94}, {69, 0, 21, 96}, {90, 0, 21, 96}};
  const auto first = Strips(frames[0]);
  const auto ninth = Strips(frames[8]);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(ninth.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Dst(first[i]), first_dst[i]) << "strip " << i;
    EXPECT_EQ(Src(first[i]), (Box{24 * i, 0, 24, 96}));
    EXPECT_EQ(first[i].src, h.pics.OldDC());
    EXPECT_EQ(Dst(ninth[i]), ninth_dst[i]) << "strip " << i;
    EXPECT_EQ(Src(ninth[i]), (Box{24 * i, 0, 24, 96}));
    EXPECT_EQ(ninth[i].src, h.pics.NewDC());
  }
}

TEST(FlipWhole, SenseAndAxisPickStripsAndEdges) {
  EffectHarness h(120, 96);
  // Transition 7 recedes on the left first: the insets run 5, 3, 2, 1, 0.
  {
    const auto s = Strips(Frames(RunT(h, 7, 5))[0]);
    ASSERT_EQ(s.size(), 5u);
    const int y[] = {5, 3, 2, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Dst(s[i]), (Box{10 + 19 * i, y[i], 19, 96 - 2 * y[i]}));
  }
  // Transition 5: row strips, bottom edge first.
  {
    const auto s = Strips(Frames(RunT(h, 5, 5))[0]);
    ASSERT_EQ(s.size(), 4u);  // 96 \ 24
    const Box want[] = {{0, 10, 120, 19}, {1, 29, 118, 19}, {2, 48, 116, 19}, {3, 67, 114, 19}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Dst(s[i]), want[i]);
  }
  // Transition 6: row strips, top edge first.
  {
    const auto s = Strips(Frames(RunT(h, 6, 5))[0]);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(Dst(s[0]), (Box{3, 10, 114, 19}));
    EXPECT_EQ(Dst(s[3]), (Box{0, 67, 120, 19}));
  }
}

TEST(FlipWhole, EdgeOnFrameShowsOnlyTheBackground) {
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 8, 1, /*keep_frames=*/true);
  ASSERT_GE(r.frames.size(), 49u);
  const QImage& edge_on = r.frames[23];  // c = 24
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 96; ++x) {
      ASSERT_EQ(test::Origin(edge_on.pixel(x, y)).source, test::Source::Background) << x << "," << y;
    }
  }
  // c = 48: NEW flat, strip by strip (96 = 4 * 24, so no margin).
  EXPECT_EQ(test::FirstDifference(r.frames[47], h.NewPicture()), "");
}

// --- Cross layers --------------------------------------------------------------------------

// 96 x 72, speed 4, frame 3: c = 12.
const Box kCols[] = {{24, 0, 12, 72}, {36, 3, 12, 66}, {48, 6, 12, 60}, {60, 9, 12, 54}};
const Box kRows[] = {{0, 12, 96, 12}, {3, 24, 90, 12}, {6, 36, 84, 12}};

std::vector<Box> StripBoxes(const EffectRun& r, size_t frame) {
  std::vector<Box> b;
  for (const gdi::DrawCall& c : Strips(Frames(r)[frame])) b.push_back(Dst(c));
  return b;
}

TEST(FlipCross, LayerOrderAndInterleavedOrder) {
  EffectHarness h(96, 72);
  const std::vector<Box> layered = {kCols[0], kCols[1], kCols[2], kCols[3], kRows[0], kRows[1], kRows[2]};
  const std::vector<Box> interleaved = {kCols[0], kRows[0], kCols[1], kRows[1], kCols[2], kRows[2], kCols[3]};
  EXPECT_EQ(StripBoxes(RunT(h, 23, 4), 2), layered);
  EXPECT_EQ(StripBoxes(RunT(h, 25, 4), 2), interleaved);
}

TEST(FlipCross, PictureChoiceTwoPutsTheOtherPictureOnTheColumns) {
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 24, 4);
  const auto frames = Frames(r);
  for (const auto& [frame, columns, rows] : {std::tuple{size_t{0}, h.pics.NewDC(), h.pics.OldDC()},
                                             std::tuple{size_t{6}, h.pics.OldDC(), h.pics.NewDC()}}) {
    const auto s = Strips(frames[frame]);
    ASSERT_EQ(s.size(), 7u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s[i].src, columns) << "frame " << frame + 1;
    for (size_t i = 4; i < 7; ++i) EXPECT_EQ(s[i].src, rows) << "frame " << frame + 1;
  }
}

TEST(FlipCrossBands, BandsAreDrawnStripMajor) {
  EffectHarness h(96, 72);
  const std::vector<Box> want = {{12, 0, 12, 72}, {60, 0, 12, 72}, {24, 3, 12, 66},
                                 {72, 3, 12, 66}, {0, 0, 96, 12},  {0, 36, 96, 12}};
  EXPECT_EQ(StripBoxes(RunT(h, 57, 4), 2), want);
}

// Is this strip a row strip (its source is the whole width)?
bool IsRow(const gdi::DrawCall& c, int W) {
  return c.sw == W && c.sh == 24;
}

TEST(FlipCrossBands, AlternateLayeringFollowsTheCounterOfThePreviousFrame) {
  EffectHarness h(96, 72);
  // Even speeds keep Lay_Ord at 0: layering 2 draws what layering 1 draws.
  for (const auto& [alt, plain] :
       {std::pair{int16_t{64}, int16_t{57}}, std::pair{int16_t{65}, int16_t{58}}}) {
    const EffectRun a = RunT(h, alt, 2);
    const EffectRun b = RunT(h, plain, 2);
    EXPECT_EQ(a.calls, b.calls) << "T" << alt << " against T" << plain;
  }
  // Speed 1: frame 1 takes Lay_Ord 0 (columns carry NEW, drawn first in the first half); frame 2
  // takes 1 (rows carry NEW and are drawn first).
  const auto frames = Frames(RunT(h, 64, 1));
  const auto f1 = Strips(frames[0]);
  const auto f2 = Strips(frames[1]);
  ASSERT_FALSE(f1.empty());
  ASSERT_FALSE(f2.empty());
  EXPECT_FALSE(IsRow(f1.front(), 96));
  EXPECT_EQ(f1.front().src, h.pics.NewDC());
  EXPECT_TRUE(IsRow(f1.back(), 96));
  EXPECT_EQ(f1.back().src, h.pics.OldDC());
  EXPECT_TRUE(IsRow(f2.front(), 96));
  EXPECT_EQ(f2.front().src, h.pics.NewDC());
  EXPECT_FALSE(IsRow(f2.back(), 96));
  EXPECT_EQ(f2.back().src, h.pics.OldDC());
  // Second half (frame 30, c = 30, Lay_Ord 1): the layer with NEW (rows) is drawn last.
  const auto f30 = Strips(frames[29]);
  EXPECT_FALSE(IsRow(f30.front(), 96));
  EXPECT_EQ(f30.front().src, h.pics.OldDC());
  EXPECT_TRUE(IsRow(f30.back(), 96));
  EXPECT_EQ(f30.back().src, h.pics.NewDC());
}

TEST(FlipCrossAlternating, OddCounterDrawsTheRowsFirst) {
  EffectHarness h(96, 72);
  const auto frames = Frames(RunT(h, 61, 1));
  const auto f1 = Strips(frames[0]);  // c = 1
  const auto f2 = Strips(frames[1]);  // c = 2
  EXPECT_TRUE(IsRow(f1.front(), 96));
  EXPECT_FALSE(IsRow(f1.back(), 96));
  EXPECT_FALSE(IsRow(f2.front(), 96));
  EXPECT_TRUE(IsRow(f2.back(), 96));
  for (const auto& c : f1) EXPECT_EQ(c.src, h.pics.OldDC());
  // Even speed: always columns first.
  for (const auto& f : Frames(RunT(h, 61, 2))) {
    const auto s = Strips(f);
    if (!s.empty()) {
      EXPECT_FALSE(IsRow(s.front(), 96));
    }
  }
}

// --- Checkerboard --------------------------------------------------------------------------

TEST(TileFlipChecker, StripsPerFrameAndTheBandOfTheFirstSecondHalfFrame) {
  EffectHarness h(1024, 768);
  RunOptions o;
  o.transition = 31;
  o.speed = 1;  // Half_Spd 1
  o.keep_frames = false;
  const auto frames = Frames(h.Run(o));
  ASSERT_EQ(frames.size(), 26u);
  for (size_t f = 0; f < 24; ++f) EXPECT_EQ(Strips(frames[f]).size(), 296u) << "frame " << f + 1;
  // c = 1: set B first ((1,0) first, 21 strips), so the 169th strip is tile (0,0)'s first row
  // strip; the tile (3,3) strip 0 of the worked numbers is the 16th of set A's first index.
  const auto f1 = Strips(frames[0]);
  EXPECT_EQ(Dst(f1[0]), (Box{266, 5, 11, 182}));  // tile (1,0) strip 0: j = 20, d = 5
  EXPECT_EQ(Dst(f1[8 * 21 + 7]), (Box{771, 584, 250, 11}));
  // c = 13: tile (1,0) shows a band of 21 NEW strips, 1 px each, at x = 366 .. 386.
  const auto f13 = Strips(frames[12]);
  std::vector<int> xs;
  for (const auto& c : f13) {
    if (c.sx >= 256 && c.sx < 512 && c.sy == 0 && c.sw == 12) xs.push_back(c.x);
  }
  ASSERT_EQ(xs.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(xs[size_t(i)], 366 + i);
  for (const auto& c : f13) EXPECT_EQ(c.src, h.pics.NewDC());
}

TEST(TileFlipChecker, SecondHalfTakesSetBInItsOtherOrder) {
  EffectHarness h(96, 96);
  const auto frames = Frames(RunT(h, 31, 1));
  // Tiles 24 x 24: two strips each. First half opens with tile (1,0), the second with (0,1).
  const auto f1 = Strips(frames[0]);
  const auto f13 = Strips(frames[12]);
  EXPECT_EQ(Src(f1[0]), (Box{24, 0, 12, 24}));
  EXPECT_EQ(Src(f13[0]), (Box{0, 24, 12, 24}));
  EXPECT_EQ(f1.size(), 32u);
}

TEST(TileFlipChecker, EdgeOnFrameShowsOnlyTheBackground) {
  EffectHarness h(100, 76);
  const EffectRun r = RunT(h, 31, 1, /*keep_frames=*/true);
  ASSERT_GE(r.frames.size(), 12u);
  for (int y = 0; y < 76; ++y) {
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(test::Origin(r.frames[11].pixel(x, y)).source, test::Source::Background) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace mv
