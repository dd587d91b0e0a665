// The cube turns run through the dispatcher on the effect harness: strip geometry of the cube
// pair and the mirrored pair at worked counter values, the undrawn lines, frame counts, repeated
// passes, bands and quadrants with their closing blits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"
#include "transitions/cube/cube.h"

namespace mv::test {
namespace {

using Op = gdi::DrawCall::Op;

Source At(const QImage& img, int x, int y) {
  return Origin(img.pixel(x, y)).source;
}
PixelOrigin OriginAt(const QImage& img, int x, int y) {
  return Origin(img.pixel(x, y));
}

// --- Frame counts ------------------------------------------------------------------------------

struct Count {
  int16_t transition;
  int units;   // passes, bands or groups
  bool shown;  // whether each unit's end frame is refreshed
};

TEST(CubeTurns, FrameCountsAtEverySpeedEndOnNew) {
  const Count cases[] = {{43, 1, true},   {47, 1, true},   {94, 1, true},  {95, 1, true},
                         {48, 1, true},   {51, 1, true},   {96, 3, true},  {97, 3, true},
                         {100, 8, false}, {101, 4, false}, {98, 4, false}, {99, 2, false}};
  for (const auto& [w, ht] : {std::pair{192, 144}, std::pair{101, 77}}) {
    EffectHarness h(w, ht);
    for (const Count& c : cases) {
      for (int16_t speed = 1; speed <= 5; ++speed) {
        SCOPED_TRACE("T" + std::to_string(c.transition) + " speed " + std::to_string(speed) + " at " +
                     std::to_string(w) + "x" + std::to_string(ht));
        const EffectRun r = RunT(h, c.transition, speed);
        const int per_unit = 24 / speed + (c.shown ? 1 : 0);
        EXPECT_EQ(r.yield_count, c.units * per_unit);
        EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
        EXPECT_TRUE(h.fx.transition_done);
      }
    }
  }
}

// --- Cube pair ---------------------------------------------------------------------------------

TEST(CubeTurnPanels, WholePictureAtTheFirstAndLastCounter) {
  EffectHarness h(1024, 768);
  const EffectRun r = RunT(h, 94, 1, true);
  const auto frames = Frames(r);
  // c = 1: 42 strips per face.
  const auto s = Strips(frames[0]);
  ASSERT_EQ(s.size(), 84u);
  EXPECT_EQ(Dst(s[0]), (Box{-1, 10, 23, 748}));  // leaving strip 0
  EXPECT_EQ(Src(s[0]), (Box{0, 0, 24, 768}));
  EXPECT_EQ(s[0].src, h.pics.OldDC());
  EXPECT_EQ(Dst(s[83]), (Box{1007, 235, 1, 298}));  // arriving strip 41
  EXPECT_EQ(Src(s[83]), (Box{984, 0, 24, 768}));
  EXPECT_EQ(s[83].src, h.pics.NewDC());
  const QImage& f1 = r.frames[0];
  EXPECT_EQ(At(f1, 965, 384), Source::Background);  // the line before the common edge
  EXPECT_EQ(At(f1, 966, 384), Source::New);
  EXPECT_EQ(At(f1, 964, 384), Source::Old);
  for (int x = 1008; x < 1024; ++x) EXPECT_EQ(At(f1, x, 384), Source::Background) << x;
  // c = 24: NEW in place, no insets, the last 16 columns still the background.
  const QImage& f24 = r.frames[23];
  for (int x : {0, 500, 1007}) {
    for (int y : {0, 767}) EXPECT_EQ(OriginAt(f24, x, y), (PixelOrigin{Source::New, x, y})) << x << "," << y;
  }
  EXPECT_EQ(At(f24, 1008, 0), Source::Background);
}

TEST(CubeTurnPanels, PanelsAreStripMajorAndNearFacesReachIntoThePanelBefore) {
  EffectHarness h(800, 600);
  const EffectRun r = RunT(h, 45, 2, true);
  const auto s = Strips(Frames(r)[0]);  // c = 2, three panels of 266, 11 strips
  ASSERT_EQ(s.size(), 66u);
  EXPECT_EQ(Dst(s[2]), (Box{265, 5, 22, 590}));  // panel 1's leaving strip 0 (j = 10)
  EXPECT_EQ(Src(s[2]), (Box{266, 0, 24, 600}));
  // Frames with c below 24.
  for (int f = 0; f < 11; ++f) {
    const QImage& img = r.frames[size_t(f)];
    for (int x : {264, 530, 796, 797, 798, 799})
      EXPECT_EQ(At(img, x, 300), Source::Background) << f << ":" << x;
    EXPECT_EQ(At(img, 265, 300), Source::Old) << f;
    EXPECT_EQ(At(img, 531, 300), Source::Old) << f;
  }
}

TEST(CubeTurnPanels, RowPanelsTurnUpward) {
  EffectHarness h(120, 96);
  const auto s = Strips(Frames(RunT(h, 44, 1))[0]);  // two panels of 48 rows, 2 strips, c = 1
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(Dst(s[0]), (Box{0, -1, 120, 23}));  // panel 0 leaving strip 0, j = 1: inset 0
  EXPECT_EQ(Dst(s[3]), (Box{0, 94, 120, 1}));   // panel 1 arriving strip 0 at 48 + 23 * 2
  EXPECT_EQ(Dst(s[5]), (Box{5, 47, 110, 1}));   // panel 0 arriving strip 1: inset 23 \ 4
}

TEST(CubeTurnPanels, AnyOtherAxisShowsOnlyTheBackground) {
  EffectHarness h(64, 48);
  h.tv.frame = 0;
  h.fx.transition_done = false;
  int16_t axis = 3, count = 2;
  std::vector<gdi::DrawCall> calls;
  gdi::SetRecorder([&](const gdi::DrawCall& c) { calls.push_back(c); });
  CubeTurnPanels(h.show, axis, count);
  gdi::SetRecorder({});
  EXPECT_TRUE(h.fx.transition_done);
  for (const auto& c : calls) EXPECT_NE(c.op, Op::StretchBlt);
  EXPECT_EQ(FirstDifference(h.DisplayImage(), h.NewPicture()), "");
}

// --- Repeated passes ---------------------------------------------------------------------------

TEST(CubeTurnThrice, PassesGoOldNewOldNewAndEachEndsOnTheWholePicture) {
  EffectHarness h(96, 72);
  const EffectRun r = RunT(h, 96, 2, true);
  ASSERT_EQ(r.frames.size(), 40u);  // 3 x 13 and the dispatcher's refresh
  EXPECT_EQ(FirstDifference(r.frames[12], h.NewPicture()), "");
  EXPECT_EQ(FirstDifference(r.frames[25], h.OldPicture()), "");
  EXPECT_EQ(FirstDifference(r.frames[38], h.NewPicture()), "");
  const auto frames = Frames(r);
  const auto pass2 = Strips(frames[13]);
  ASSERT_FALSE(pass2.empty());
  EXPECT_EQ(pass2[0].src, h.pics.NewDC());  // leaving
  EXPECT_EQ(pass2[1].src, h.pics.OldDC());  // arriving
  EXPECT_EQ(Strips(frames[26])[0].src, h.pics.OldDC());
  // The pass end is a whole-picture blit, not FinishTransition's: the last frame has the clear
  // and one blit of NEW.
  ASSERT_EQ(frames[38].size(), 2u);
  EXPECT_EQ(frames[38][1].op, Op::BitBlt);
  EXPECT_EQ(frames[38][1].src, h.pics.NewDC());
  EXPECT_EQ(frames[25][1].src, h.pics.OldDC());
}

// --- Two rows ----------------------------------------------------------------------------------

TEST(CubeTurnTwoRows, HalvesTurnOppositeWays) {
  EffectHarness h(1024, 768);
  const EffectRun r = RunT(h, 51, 1, true);  // six columns of 170, 7 strips
  const QImage& f = r.frames[11];            // c = 12: both common edges at P + 84
  for (int k = 0; k < 6; ++k) {
    const int P = 170 * k;
    SCOPED_TRACE("column " + std::to_string(k));
    for (int y : {192, 576}) {
      EXPECT_EQ(At(f, P + 83, y), Source::Background);
      EXPECT_EQ(At(f, P + 168, y), Source::Background);
    }
    EXPECT_EQ(At(f, P + 82, 192), Source::Old);  // top: old on the near side
    EXPECT_EQ(At(f, P + 85, 192), Source::New);
    EXPECT_EQ(At(f, P + 82, 576), Source::New);  // bottom: new on the near side
    EXPECT_EQ(At(f, P + 85, 576), Source::Old);
    if (k < 5) {
      EXPECT_EQ(At(f, P + 169, 192), Source::Old);  // the next column's near faces
      EXPECT_EQ(At(f, P + 169, 576), Source::New);
    }
  }
  for (int x = 1019; x < 1024; ++x) EXPECT_EQ(At(f, x, 192), Source::Background) << x;
  // Later frames: the top edge moves left, the bottom edge right.
  const QImage& g = r.frames[17];  // c = 18: top edge at P + 42, bottom at P + 126
  EXPECT_EQ(At(g, 41, 192), Source::Background);
  EXPECT_EQ(At(g, 125, 576), Source::Background);
}

TEST(CubeTurnTwoRows, OddHeightRoundsEachHalfHeightExpressionAsAWhole) {
  EffectHarness h(100, 101);  // h = 50.5, two columns of 50, 2 strips
  const auto frames = Frames(RunT(h, 48, 1));
  struct Case {
    int frame,
        call;  // per strip index and column: top leaving, top arriving, bottom arriving, bottom leaving
    Box dst, src;
  };
  const Case cases[] = {
      {0, 2, {-1, 56, 1, 40}, {0, 50, 24, 50}},     // c = 1, bottom arriving strip 0: d = 5, 55.5 -> 56
      {0, 9, {47, 5, 1, 40}, {24, 0, 24, 50}},      // top arriving strip 1: 40.5 -> 40
      {0, 11, {25, 50, 23, 50}, {24, 50, 24, 50}},  // bottom leaving strip 1, no inset: 50.5 -> 50
      {3, 11, {28, 52, 20, 48}, {24, 50, 24, 50}},  // c = 4, d = 1: 51.5 -> 52, 48.5 -> 48
      {0, 7, {52, 50, 23, 50}, {50, 50, 24, 50}},   // column 1, bottom leaving strip 0 at P + c * m
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " call " + std::to_string(c.call));
    const auto s = Strips(frames[size_t(c.frame)]);
    ASSERT_EQ(s.size(), 16u);
    EXPECT_EQ(Dst(s[size_t(c.call)]), c.dst);
    EXPECT_EQ(Src(s[size_t(c.call)]), c.src);
  }
}

// --- Bands one after another -------------------------------------------------------------------

TEST(CubeTurnStrips, ColumnBandsEndWithABlitTwoColumnsLeftAndNoRefresh) {
  EffectHarness h(1024, 768);
  const EffectRun r = RunT(h, 100, 5, true);  // G = 128, m = 5, four turning frames a band
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 33u);
  const auto& first = frames[0];
  ASSERT_EQ(first.front().op, Op::FillBox);
  EXPECT_EQ(Dst(first.front()), (Box{0, 0, 128, 768}));
  EXPECT_EQ(Strips(first).size(), 10u);
  for (int k = 1; k < 8; ++k) {
    SCOPED_TRACE("band " + std::to_string(k));
    const auto& f = frames[size_t(4 * k)];  // band k's first frame carries band k-1's end frame
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[0].op, Op::FillBox);
    EXPECT_EQ(Dst(f[0]), (Box{128 * (k - 1), 0, 128 * k, 768}));
    EXPECT_EQ(f[1].op, Op::BitBlt);
    EXPECT_EQ(Dst(f[1]), (Box{128 * (k - 1) - 2, 0, 128, 768}));
    EXPECT_EQ(f[1].sx, 128 * (k - 1));
    EXPECT_EQ(f[1].src, h.pics.NewDC());
    EXPECT_EQ(Dst(f[2]), (Box{128 * k, 0, 128 * (k + 1), 768}));
    const QImage& img = r.frames[size_t(4 * k)];
    for (int x = 120; x <= 128 && 128 * k + x < 1024; ++x)
      EXPECT_EQ(At(img, 128 * k + x, 400), Source::Background) << x;
    EXPECT_EQ(OriginAt(img, 128 * k - 3, 400), (PixelOrigin{Source::New, 128 * k - 1, 400}));
    if (k < 7) {
      EXPECT_EQ(At(img, 128 * k + 130, 400), Source::Old);
    }
  }
}

TEST(CubeTurnStrips, RowBandsClearFromTheLineBefore) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 101, 2));  // G = 192, m = 8
  EXPECT_EQ(Dst(frames[0][0]), (Box{0, -1, 1024, 192}));
  EXPECT_EQ(Strips(frames[0]).size(), 16u);
  const auto& f = frames[12];
  EXPECT_EQ(Dst(f[1]), (Box{0, -2, 1024, 192}));
  EXPECT_EQ(f[1].op, Op::BitBlt);
  EXPECT_EQ(Dst(f[2]), (Box{0, 191, 1024, 384}));
}

// --- Quadrants ---------------------------------------------------------------------------------

TEST(CubeTurnQuadrants, ClockwiseGroupsAtTheFirstCounter) {
  EffectHarness h(1024, 768);
  const EffectRun r = RunT(h, 98, 1, true);
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 97u);
  // Top-right, c = 1.
  {
    const auto s = Strips(frames[24]);
    ASSERT_EQ(s.size(), 42u);
    EXPECT_EQ(Dst(s[0]), (Box{511, 5, 23, 374}));
    EXPECT_EQ(s[0].src, h.pics.OldDC());
    EXPECT_EQ(Dst(s[41]), (Box{1015, 115, 1, 154}));
    EXPECT_EQ(Src(s[41]), (Box{992, 0, 24, 384}));
    const QImage& img = r.frames[24];
    EXPECT_EQ(At(img, 994, 192), Source::Background);
    EXPECT_EQ(At(img, 995, 192), Source::New);
    for (int x = 1016; x < 1024; ++x) EXPECT_EQ(At(img, x, 192), Source::Background) << x;
  }
  // Bottom-right, c = 1, with the top-right closing blit one column left.
  {
    const auto s = Strips(frames[48]);
    ASSERT_EQ(s.size(), 42u);
    EXPECT_EQ(Dst(s[0]), (Box{511, 499, 1, 154}));
    EXPECT_EQ(s[0].src, h.pics.NewDC());
    EXPECT_EQ(Src(s[0]), (Box{512, 384, 24, 384}));
    EXPECT_EQ(Dst(s[41]), (Box{993, 389, 23, 374}));
    EXPECT_EQ(s[41].src, h.pics.OldDC());
    EXPECT_EQ(At(r.frames[48], 532, 576), Source::Background);  // before the common edge at 533
    EXPECT_EQ(At(r.frames[48], 533, 576), Source::Old);
    for (int f : {48, 72, 95}) {
      const QImage& img = r.frames[size_t(f)];
      EXPECT_EQ(OriginAt(img, 511, 100), (PixelOrigin{Source::New, 512, 100})) << f;
      EXPECT_EQ(OriginAt(img, 1022, 100), (PixelOrigin{Source::New, 1023, 100})) << f;
      EXPECT_EQ(At(img, 1023, 100), Source::Background) << f;
    }
  }
}

TEST(CubeTurnQuadrants, DiagonalPairsTurnTogetherTopFirst) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 99, 2));
  ASSERT_EQ(frames.size(), 25u);
  const auto s = Strips(frames[0]);
  ASSERT_EQ(s.size(), 84u);
  // Strip 0: top-left leaving, arriving; bottom-right arriving, leaving.
  EXPECT_EQ(Dst(s[0]).x, -1);
  EXPECT_EQ(s[0].src, h.pics.OldDC());
  EXPECT_EQ(s[1].src, h.pics.NewDC());
  EXPECT_EQ(Dst(s[2]).x, 511);
  EXPECT_EQ(s[2].src, h.pics.NewDC());
  EXPECT_EQ(s[3].src, h.pics.OldDC());
  // Group 1's end: two closing blits in place, then group 2's clears.
  const auto& f = frames[12];
  ASSERT_GE(f.size(), 6u);
  EXPECT_EQ(f[2].op, Op::BitBlt);
  EXPECT_EQ(Dst(f[2]), (Box{0, 0, 512, 384}));
  EXPECT_EQ(Dst(f[3]), (Box{512, 384, 512, 384}));
  EXPECT_EQ(f[3].sx, 512);
  EXPECT_EQ(Dst(f[4]), (Box{512, 0, 1023, 384}));  // top-right clear box
}

TEST(CubeTurnQuadrants, AnyOtherOrderDrawsNothing) {
  EffectHarness h(64, 48);
  h.fx.transition_done = false;
  int16_t order = 3, columns = 2;
  std::vector<gdi::DrawCall> calls;
  gdi::SetRecorder([&](const gdi::DrawCall& c) { calls.push_back(c); });
  CubeTurnQuadrants(h.show, order, columns);
  gdi::SetRecorder({});
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(h.fx.transition_done);
  EXPECT_EQ(h.tv.turn_spans[0], 48);
  EXPECT_EQ(h.tv.turn_spans[1], 24);
}

}  // namespace
}  // namespace mv::test
