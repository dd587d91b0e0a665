// The panel rows, the staggered quarters and the axis swap, run through the dispatcher on the
// effect harness; frame counts for every flip of this family.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

using Op = gdi::DrawCall::Op;

// --- Frame counts and the last frame ---------------------------------------------------------

enum class Ending {
  Cleared,    // the last frame clears Display and puts NEW whole
  Backdrop,   // no clear: NEW whole alone
  GroupEnd,   // the last panel's box, its group-end blit, NEW whole
  Staggered,  // whatever the quarters still draw, then NEW whole
};

struct Counted {
  int16_t transition;
  Ending ending;
  int groups = 1;
};

// Frames of one run at speed s (the dispatcher's own refresh not counted).
int FramesOf(const Counted& c, int s) {
  if (c.ending == Ending::Staggered) return (66 + s - 1) / s;  // up to the first c >= 66
  return c.groups * (48 / s + 1);
}

class FlipFrames : public testing::TestWithParam<Counted> {};

TEST_P(FlipFrames, FrameCountAndTheLastFrame) {
  const Counted c = GetParam();
  RunAtEverySizeAndSpeed(c.transition, [&](EffectHarness& h, int16_t speed, const EffectRun& r) {
    const int frames = FramesOf(c, speed);
    EXPECT_EQ(r.frame_count, frames + 1);
    EXPECT_EQ(r.yield_count, frames);
    EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
    const auto all = Frames(r);
    ASSERT_EQ(all.size(), size_t(frames + 1));
    const auto& last = all[size_t(frames - 1)];
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().op, Op::BitBlt);
    EXPECT_EQ(Dst(last.back()), (Box{0, 0, h.width(), h.height()}));
    EXPECT_EQ(last.back().src, h.pics.NewDC());
    switch (c.ending) {
      case Ending::Cleared:
        ASSERT_EQ(last.size(), 2u);
        EXPECT_EQ(last[0].op, Op::FillBox);
        break;
      case Ending::Backdrop:
        EXPECT_EQ(last.size(), 1u);
        break;
      case Ending::GroupEnd:
        ASSERT_EQ(last.size(), 3u);
        EXPECT_EQ(last[0].op, Op::FillBox);
        EXPECT_EQ(last[1].op, Op::BitBlt);
        break;
      case Ending::Staggered:
        // c = 66 still draws the last quarter at s = 1, 2, 3; from s = 4 the run ends past it.
        EXPECT_EQ(Strips(last).empty(), speed >= 4);
        break;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Flips, FlipFrames,
    testing::Values(Counted{9, Ending::GroupEnd, 2}, Counted{10, Ending::Cleared},
                    Counted{11, Ending::Cleared}, Counted{12, Ending::GroupEnd, 3},
                    Counted{13, Ending::Cleared}, Counted{14, Ending::Cleared},
                    Counted{15, Ending::Staggered}, Counted{16, Ending::Cleared},
                    Counted{17, Ending::Cleared}, Counted{18, Ending::Cleared}, Counted{19, Ending::Cleared},
                    Counted{20, Ending::Cleared}, Counted{21, Ending::Cleared}, Counted{22, Ending::Cleared},
                    Counted{26, Ending::Cleared}, Counted{27, Ending::Cleared}, Counted{28, Ending::Cleared},
                    Counted{29, Ending::Cleared}, Counted{30, Ending::Cleared},
                    Counted{122, Ending::Backdrop}, Counted{123, Ending::Backdrop}),
    [](const testing::TestParamInfo<Counted>& i) { return "T" + std::to_string(i.param.transition); });

TEST(FlipQuartersStaggered, FrameCountsForEachSpeed) {
  EffectHarness h(96, 72);
  const int want[] = {66, 33, 22, 17, 14};
  for (int16_t speed = 1; speed <= 5; ++speed) {
    EXPECT_EQ(RunT(h, 15, speed).yield_count, want[speed - 1]) << "speed " << speed;
  }
}

TEST(FlipQuartersStaggered, AStepOfZeroEndsOnTheFirstFrame) {
  EffectHarness h(96, 72);
  for (int16_t speed : {int16_t{0}, int16_t{-2}}) {
    const EffectRun r = RunT(h, 15, speed);
    EXPECT_EQ(r.frame_count, 2) << "speed " << speed;
    EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

// --- Panel rows --------------------------------------------------------------------------------

TEST(FlipPanelRow, PanelsTogetherAreDrawnStripMajor) {
  EffectHarness h(1024, 768);
  // Transition 13, speed 4, frame 3 (c = 12): three panels of 341, 14 strips each, offset 7.
  {
    const auto s = Strips(Frames(RunT(h, 13, 4))[2]);
    ASSERT_EQ(s.size(), 42u);
    EXPECT_EQ(Dst(s[1]), (Box{425, 0, 12, 768}));  // panel 1, strip 0
    EXPECT_EQ(Src(s[1]), (Box{341, 0, 24, 768}));
    EXPECT_EQ(Dst(s[41]), (Box{922, 39, 12, 690}));  // panel 2, strip 13
    EXPECT_EQ(Src(s[41]), (Box{994, 0, 24, 768}));
    for (const auto& c : s) EXPECT_EQ(c.src, h.pics.OldDC());
  }
  // Transition 17: five stacked panels of 153 rows, 6 strips each, offset 3. At c = 12 panel 4's
  // strip 5 recedes at the bottom; at c = 36 panel 0's strip 0 at the top (j = 5).
  {
    const auto frames = Frames(RunT(h, 17, 4));
    const auto first = Strips(frames[2]);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(Dst(first[29]), (Box{15, 708, 994, 12}));
    EXPECT_EQ(Src(first[29]), (Box{0, 732, 1024, 24}));
    const auto second = Strips(frames[8]);
    EXPECT_EQ(Dst(second[0]), (Box{15, 36, 994, 12}));
    EXPECT_EQ(second[0].src, h.pics.NewDC());
  }
}

TEST(FlipPanelRow, OneAfterAnotherClearsFourColumnsIntoTheNextPanel) {
  // Transition 12 at 800 x 600, speed 5: panels of 266, ten frames each.
  EffectHarness h(800, 600);
  const auto frames = Frames(RunT(h, 12, 5));
  ASSERT_EQ(frames.size(), 31u);
  const Box boxes[] = {{0, 0, 269, 599}, {266, 0, 535, 599}, {532, 0, 801, 599}};  // corners
  for (size_t f = 0; f < 30; ++f) {
    const auto fills = Calls(frames[f], Op::FillBox);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(Dst(fills[0]), boxes[f / 10]) << "frame " << f + 1;
    const auto blits = Calls(frames[f], Op::BitBlt);
    if (f % 10 != 9) {
      EXPECT_TRUE(blits.empty()) << "frame " << f + 1;
      EXPECT_EQ(Strips(frames[f]).size(), 11u) << "frame " << f + 1;
      continue;
    }
    // The group-end frame: the panel from NEW, no strips; the last also finishes.
    EXPECT_TRUE(Strips(frames[f]).empty());
    ASSERT_EQ(blits.size(), f == 29 ? 2u : 1u);
    const int x = 266 * int(f / 10);
    EXPECT_EQ(Dst(blits[0]), (Box{x, 0, 266, 600}));
    EXPECT_EQ(Src(blits[0]).x, x);
    EXPECT_EQ(blits[0].src, h.pics.NewDC());
  }
  EXPECT_EQ(h.fx.group, 3);
}

TEST(FlipPanelRow, TheNeighbourOfTheTurningHalfShowsItsFirstColumnsCleared) {
  // Transition 9 at 96 x 72, frame 1: the left half turns; columns 48-51 show the background,
  // the rest of the right half OLD. After the left half's group end it is NEW.
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 9, 5, /*keep_frames=*/true);
  for (int y : {0, 35, 71}) {
    for (int x = 48; x < 52; ++x) EXPECT_EQ(Origin(r.frames[0].pixel(x, y)).source, Source::Background);
    EXPECT_EQ(Origin(r.frames[0].pixel(52, y)), (PixelOrigin{Source::Old, 52, y}));
    EXPECT_EQ(Origin(r.frames[9].pixel(10, y)), (PixelOrigin{Source::New, 10, y}));
    EXPECT_EQ(Origin(r.frames[9].pixel(60, y)), (PixelOrigin{Source::Old, 60, y}));
  }
}

// --- Staggered quarters ------------------------------------------------------------------------

TEST(FlipQuartersStaggered, QuartersRunTheirOwnCountersSixStepsApart) {
  // W = 384: quarters of 96, 4 strips each, offset 2. Speed 4: 17 frames.
  EffectHarness h(384, 96);
  const auto frames = Frames(RunT(h, 15, 4));
  ASSERT_EQ(frames.size(), 18u);
  const size_t strips[] = {4, 8, 8, 12, 16, 16, 16, 16, 16, 16, 16, 16, 12, 8, 8, 4, 0};
  for (size_t f = 0; f < 17; ++f) EXPECT_EQ(Strips(frames[f]).size(), strips[f]) << "frame " << f + 1;

  // c = 8: quarter 0 at k = 8, quarter 1 at k = 2, each after its own inclusive box.
  const auto& f2 = frames[1];
  ASSERT_EQ(f2.size(), 10u);
  EXPECT_EQ(f2[0].op, Op::FillBox);
  EXPECT_EQ(Dst(f2[0]), (Box{0, 0, 96, 95}));
  EXPECT_EQ(f2[5].op, Op::FillBox);
  EXPECT_EQ(Dst(f2[5]), (Box{96, 0, 192, 95}));
  for (int i = 0; i < 4; ++i) {
    const int d = (2 * i) / 4;
    EXPECT_EQ(Dst(f2[size_t(6 + i)]), (Box{100 + 22 * i, d, 22, 96 - 2 * d}));
    EXPECT_EQ(Src(f2[size_t(6 + i)]), (Box{96 + 24 * i, 0, 24, 96}));
  }
  // c = 40: quarter 0's growing face counts down from n: every strip inset, the right-most by 2.
  const auto f10 = Strips(frames[9]);
  for (int i = 0; i < 4; ++i) {
    const int d = 8 - 2 * i;
    EXPECT_EQ(Dst(f10[size_t(i)]), (Box{16 + 16 * i, d, 16, 96 - 2 * d}));
    EXPECT_EQ(f10[size_t(i)].src, h.pics.NewDC());
  }
  // The last quarter's box runs W \ 3 past its origin, beyond the right edge.
  const auto f16 = Calls(frames[15], Op::FillBox);
  ASSERT_EQ(f16.size(), 1u);
  EXPECT_EQ(Dst(f16[0]), (Box{288, 0, 416, 95}));
}

TEST(FlipQuartersStaggered, AQuarterKeepsItsLastFaceWhenTheStepMissesFlat) {
  // Speed 4: quarter 1 (c_1 = c - 6) last draws c_1 = 46, k = 2, and keeps that frame.
  EffectHarness h(384, 96);
  const EffectRun r = RunT(h, 15, 4, /*keep_frames=*/true);
  ASSERT_EQ(r.frames.size(), 18u);
  const QImage& kept = r.frames[15];                                 // c = 64
  EXPECT_EQ(Origin(kept.pixel(98, 48)).source, Source::Background);  // strip 0 starts at 96 + 4
  EXPECT_EQ(Origin(kept.pixel(100, 48)).source, Source::New);
  EXPECT_EQ(Origin(kept.pixel(190, 48)).source, Source::Background);  // past the 4 strips
}

// --- Axis swap ---------------------------------------------------------------------------------

struct SwapFrame {
  int16_t transition;
  size_t frame;     // speed 5: frame 1 is c = 5, frame 5 is c = 25
  bool new_behind;  // the backdrop is NEW (first half) or OLD (second half)
  std::vector<Box> strips;
};

TEST(FlipSwapAxis, BackdropThenTheFaceAboutOneLineAndThenTheOther) {
  const SwapFrame cases[] = {
      {122, 0, true, {{0, 10, 120, 19}, {1, 29, 118, 19}, {2, 48, 116, 19}, {3, 67, 114, 19}}},
      {122, 4, false, {{46, 23, 1, 50}, {47, 17, 1, 62}, {48, 11, 1, 74}, {49, 5, 1, 86}, {50, 0, 1, 96}}},
      {123, 0, true, {{10, 5, 19, 86}, {29, 3, 19, 90}, {48, 2, 19, 92}, {67, 1, 19, 94}, {86, 0, 19, 96}}},
      {123, 4, false, {{0, 46, 120, 1}, {5, 47, 110, 1}, {11, 48, 98, 1}, {17, 49, 86, 1}}},
  };
  EffectHarness h(120, 96);
  for (const SwapFrame& c : cases) {
    SCOPED_TRACE("T" + std::to_string(c.transition) + " frame " + std::to_string(c.frame + 1));
    const auto frame = Frames(RunT(h, c.transition, 5))[c.frame];
    ASSERT_EQ(frame.size(), c.strips.size() + 1);
    EXPECT_EQ(frame[0].op, Op::BitBlt);
    EXPECT_EQ(Dst(frame[0]), (Box{0, 0, 120, 96}));
    EXPECT_EQ(frame[0].src, c.new_behind ? h.pics.NewDC() : h.pics.OldDC());
    for (size_t i = 0; i < c.strips.size(); ++i) {
      EXPECT_EQ(Dst(frame[i + 1]), c.strips[i]) << "strip " << i;
      EXPECT_EQ(frame[i + 1].src, c.new_behind ? h.pics.OldDC() : h.pics.NewDC());
    }
  }
}

TEST(FlipSwapAxis, EdgeOnShowsNewAndTheNextFrameOldAgain) {
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 122, 1, /*keep_frames=*/true);
  ASSERT_GE(r.frames.size(), 25u);
  EXPECT_EQ(FirstDifference(r.frames[23], h.NewPicture()), "");  // c = 24
  // c = 25: OLD whole but for NEW columns 1 px thick about x = 46 .. 49.
  const QImage& f25 = r.frames[24];
  EXPECT_EQ(Origin(f25.pixel(10, 36)), (PixelOrigin{Source::Old, 10, 36}));
  EXPECT_EQ(Origin(f25.pixel(80, 36)), (PixelOrigin{Source::Old, 80, 36}));
  for (int x = 46; x < 50; ++x) EXPECT_EQ(Origin(f25.pixel(x, 36)).source, Source::New) << x;
}

}  // namespace
}  // namespace mv::test
