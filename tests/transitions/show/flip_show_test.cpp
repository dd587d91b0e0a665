// The wobbles, rings, nested frames, centre panel and the five-flip show, run through the
// dispatcher on the effect harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transitions/show/show_frames.h"

namespace mv {
namespace {

using test::Box;
using test::EffectHarness;
using test::EffectRun;
using test::Frame;
using Op = gdi::DrawCall::Op;

std::vector<Frame> FramesOf(EffectHarness& h, int16_t transition, int16_t speed) {
  return test::Frames(test::RunT(h, transition, speed), h.DisplayDC());
}

// Frames shown by the effect (without the dispatcher's last refresh), at every speed, and the end.
struct Count {
  int16_t transition;
  int frames[5];
};

class ShowFrameCount : public testing::TestWithParam<Count> {};

TEST_P(ShowFrameCount, AtEverySpeedEndingOnNew) {
  const Count c = GetParam();
  EffectHarness h(120, 96);
  for (int16_t speed = 1; speed <= 5; ++speed) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    const EffectRun r = test::RunT(h, c.transition, speed);
    EXPECT_EQ(r.frame_count - 1, c.frames[speed - 1]);
    EXPECT_TRUE(h.fx.transition_done);
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Show, ShowFrameCount,
    testing::Values(Count{81, {160, 136, 128, 124, 121}}, Count{82, {161, 137, 129, 125, 122}},
                    Count{83, {160, 136, 128, 124, 121}}, Count{124, {222, 114, 78, 60, 45}},
                    Count{125, {222, 114, 78, 60, 45}},
                    // Stages of 48 \ s + 1 and 24 \ s + 1 frames.
                    Count{126, {148, 76, 52, 40, 30}},
                    // Centre panel: 24 \ Half_Spd, 48 \ s, 24 \ Half_Spd + 1.
                    Count{127, {97, 73, 65, 37, 34}},
                    // Four passes of 48 \ s + 1, then 24 \ Half_Spd + 1.
                    Count{53, {221, 125, 93, 65, 53}}),
    [](const testing::TestParamInfo<Count>& i) { return "T" + std::to_string(i.param.transition); });

// --- Wobble flips ----------------------------------------------------------------------------

TEST(FlipWobble, StripsOfTheTiltsAndTheFlipAt1024x768) {
  EffectHarness h(1024, 768);
  struct Case {
    int16_t transition;
    size_t frame;  // 0-based: phase 0 is frames 0-13, phase 2 frames 28-41, the flip from 56
    size_t strip;
    Box dst, src;
    bool from_new;
  };
  const Case cases[] = {
      // Rows, phase 0, c = 14: the top recedes.
      {81, 13, 0, {108, 224, 808, 10}, {0, 0, 1024, 24}, false},
      {81, 13, 31, {0, 534, 1024, 10}, {0, 744, 1024, 24}, false},
      // Rows, flip at speed 1, c = 30: the bottom recedes on NEW.
      {81, 56 + 29, 0, {0, 288, 1024, 6}, {0, 0, 1024, 24}, true},
      {81, 56 + 29, 31, {139, 474, 746, 6}, {0, 744, 1024, 24}, true},
      // Columns, phase 0, c = 14: the right recedes; phase 2: the left.
      {82, 13, 0, {294, 0, 10, 768}, {0, 0, 24, 768}, false},
      {82, 13, 41, {704, 143, 10, 482}, {984, 0, 24, 768}, false},
      {82, 41, 0, {294, 143, 10, 482}, {0, 0, 24, 768}, false},
      {82, 41, 41, {704, 0, 10, 768}, {984, 0, 24, 768}, false},
  };
  for (int16_t t : {81, 82}) {
    const auto frames = FramesOf(h, t, 1);
    for (const Case& c : cases) {
      if (c.transition != t) continue;
      SCOPED_TRACE("T" + std::to_string(t) + " frame " + std::to_string(c.frame) + " strip " +
                   std::to_string(c.strip));
      const Frame s = test::Strips(frames[c.frame]);
      ASSERT_EQ(s.size(), t == 81 ? 32u : 42u);
      EXPECT_EQ(test::Dst(s[c.strip]), c.dst);
      EXPECT_EQ(test::Src(s[c.strip]), c.src);
      EXPECT_EQ(s[c.strip].src, c.from_new ? h.pics.NewDC() : h.pics.OldDC());
    }
  }
}

TEST(FlipWobble, TiltsStepByOneAtEverySpeedAndTheFlipAtKaitenSpd) {
  EffectHarness h(96, 72);
  const auto frames = FramesOf(h, 81, 5);
  // 4 tilts of 14 frames, the flip at c = 5 .. 45 (9 frames), 4 tilts more.
  ASSERT_EQ(frames.size(), 122u);  // and the finishing blit
  auto thickness = [&](size_t f) { return test::Strips(frames[f]).front().h; };
  for (size_t f = 0; f < 14; ++f) EXPECT_EQ(thickness(f), 24 - int(f + 1)) << f;    // up to 14
  for (size_t f = 14; f < 28; ++f) EXPECT_EQ(thickness(f), 24 - int(27 - f)) << f;  // back to 0
  EXPECT_EQ(thickness(56), 19);                                                     // c = 5
  EXPECT_EQ(thickness(64), 21);                                                     // c = 45
  EXPECT_EQ(test::Strips(frames[65]).front().src, h.pics.NewDC());                  // phase 5, c = 1
  EXPECT_EQ(thickness(65), 23);
  // The last tilt ends flat on NEW.
  for (const auto& s : test::Strips(frames[120])) EXPECT_EQ(s.h, 24);
}

TEST(FlipWobble, OnlyTheColumnsShowTheFlatNewAfterTheFlip) {
  EffectHarness h(96, 72);
  const auto cols = FramesOf(h, 82, 4);
  // Flip frames 56 .. 67 (c = 4 .. 48); frame 68 is the clear and the end blit alone.
  const Frame& end = cols[68];
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(end[1].op, Op::BitBlt);
  EXPECT_EQ(test::Dst(end[1]), (Box{0, 0, 96, 72}));
  EXPECT_EQ(end[1].src, h.pics.NewDC());
  const auto rows = FramesOf(h, 81, 4);
  // Phase 5's first frame carries the unshown end blit first, then clears.
  ASSERT_EQ(rows[68][1].op, Op::BitBlt);
  EXPECT_EQ(rows[68][2].op, Op::FillBox);
  EXPECT_EQ(test::Strips(rows[68]).front().h, 23);
}

TEST(FlipWobble, CrossDrawsTheOtherPictureBeneath) {
  EffectHarness h(1024, 768);
  struct Case {
    size_t frame;
    bool rows_first;
    bool top_is_old;
  };
  // Phase 0, phase 2, flip first half and second half (speed 1), phase 5, phase 7.
  const Case cases[] = {{0, true, true},        {28, false, true},  {56, true, true},
                        {56 + 30, true, false}, {105, true, false}, {133, false, false}};
  const auto frames = FramesOf(h, 83, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    const Frame s = test::Strips(frames[c.frame]);
    ASSERT_EQ(s.size(), 74u);
    const size_t beneath_n = c.rows_first ? 32 : 42;
    const gdi::HDC top = c.top_is_old ? h.pics.OldDC() : h.pics.NewDC();
    const gdi::HDC beneath = c.top_is_old ? h.pics.NewDC() : h.pics.OldDC();
    EXPECT_EQ(s.front().sw == 1024, c.rows_first);
    EXPECT_EQ(s.front().src, beneath);
    EXPECT_EQ(s[beneath_n - 1].src, beneath);
    EXPECT_EQ(s[beneath_n].src, top);
    EXPECT_EQ(s.back().src, top);
  }
}

TEST(FlipWobble, CrossMarginShowsTheLayerBeneath) {
  EffectHarness h(1024, 768);
  test::RunOptions o;
  o.transition = 83;
  o.keep_frames = false;
  QImage flat_old;
  o.on_frame = [&](int n, const QImage& f) {
    if (n == 28) flat_old = f;  // the last frame of phase 1
  };
  o.speed = 2;
  h.Run(o);
  ASSERT_FALSE(flat_old.isNull());
  EXPECT_EQ(test::Describe(flat_old.pixel(1000, 300)), test::Describe(h.OldPicture().pixel(1000, 300)));
  EXPECT_EQ(test::Describe(flat_old.pixel(1010, 300)), test::Describe(h.NewPicture().pixel(1010, 300)));
}

// --- Ring flips --------------------------------------------------------------------------------

TEST(FlipRings, WorkedExampleAt1024x768) {
  EffectHarness h(1024, 768);
  // Speed 2, c = 10 is the fifth frame of a ring; rings of 25 and 13 frames.
  const size_t start[] = {0, 25, 50, 75, 88, 101};
  struct Ring {
    int n;
    Box first_dst, first_src, last_dst, last_src, interior;
  };
  const Ring rings[] = {
      {42, {210, 0, 14, 768}, {0, 0, 24, 768}, {784, 102, 14, 564}, {984, 0, 24, 768}, {85, 64, 853, 640}},
      {35,
       {255, 64, 14, 640},
       {85, 64, 24, 640},
       {731, 149, 14, 470},
       {901, 64, 24, 640},
       {171, 128, 683, 512}},
      {28,
       {311, 128, 14, 512},
       {171, 128, 24, 512},
       {689, 195, 14, 378},
       {819, 128, 24, 512},
       {256, 192, 512, 384}},
      {42,
       {466, 192, 2, 384},
       {256, 192, 12, 384},
       {548, 294, 2, 180},
       {748, 192, 12, 384},
       {341, 256, 341, 256}},
      {28,
       {481, 256, 2, 256},
       {341, 256, 12, 256},
       {535, 323, 2, 122},
       {665, 256, 12, 256},
       {427, 320, 171, 128}},
      {14, {497, 320, 2, 128}, {427, 320, 12, 128}, {523, 352, 2, 64}, {583, 320, 12, 128}, {512, 384, 0, 0}},
  };
  const auto frames = FramesOf(h, 124, 2);
  for (size_t r = 0; r < 6; ++r) {
    SCOPED_TRACE("ring " + std::to_string(r + 1));
    const Frame& f = frames[start[r] + 4];
    const Frame s = test::Strips(f);
    ASSERT_EQ(s.size(), size_t(rings[r].n));
    EXPECT_EQ(test::Dst(s.front()), rings[r].first_dst);
    EXPECT_EQ(test::Src(s.front()), rings[r].first_src);
    EXPECT_EQ(test::Dst(s.back()), rings[r].last_dst);
    EXPECT_EQ(test::Src(s.back()), rings[r].last_src);
    EXPECT_EQ(s.front().src, h.pics.OldDC());
    // Backdrop first (clear in ring 1, NEW after), the interior from OLD last.
    EXPECT_EQ(f.front().op, r == 0 ? Op::FillBox : Op::BitBlt);
    EXPECT_EQ(f.back().op, Op::BitBlt);
    EXPECT_EQ(test::Dst(f.back()), rings[r].interior);
    EXPECT_EQ(f.back().src, h.pics.OldDC());
  }
  // Rows: ring 1 at c = 10.
  const Frame s = test::Strips(FramesOf(h, 125, 2)[4]);
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(test::Dst(s.front()), (Box{0, 160, 1024, 14}));
  EXPECT_EQ(test::Src(s.front()), (Box{0, 0, 1024, 24}));
  EXPECT_EQ(test::Dst(s.back()), (Box{77, 594, 870, 14}));
  EXPECT_EQ(test::Src(s.back()), (Box{0, 744, 1024, 24}));
}

// After each ring's end frame: NEW around the OLD interior.
TEST(FlipRings, EachRingEndsWithNewAroundTheOldInterior) {
  EffectHarness h(240, 192);
  test::RunOptions o;
  o.transition = 124;
  o.speed = 5;  // rings of 10 and 5 frames
  const EffectRun r = h.Run(o);
  const int ends[] = {9, 19, 29, 34, 39, 44};
  for (int ring = 1; ring <= 6; ++ring) {
    SCOPED_TRACE("ring " + std::to_string(ring));
    const QImage& f = r.frames[size_t(ends[ring - 1])];
    const int K = 12 - 2 * (ring - 1);
    const int x0 = 20 * ring, y0 = 16 * ring, x1 = x0 + 20 * (K - 2), y1 = y0 + 16 * (K - 2);
    for (int y = 0; y < 192; y += 4) {
      for (int x = 0; x < 240; x += 4) {
        const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
        const QImage& want = inside ? h.OldPicture() : h.NewPicture();
        ASSERT_EQ(test::Describe(f.pixel(x, y)), test::Describe(want.pixel(x, y))) << x << "," << y;
      }
    }
  }
}

// --- Nested frames -----------------------------------------------------------------------------

TEST(FlipNestedFrames, StagesAt1024x768) {
  EffectHarness h(1024, 768);
  // Speed 4: stages of 13, 13, 7 and 7 frames.
  const auto frames = FramesOf(h, 126, 4);
  ASSERT_EQ(frames.size(), 41u);
  struct Stage {
    size_t first;
    size_t n;
    bool columns;
    Box inner;  // repainted from OLD
  };
  const Stage stages[] = {{0, 42, true, {128, 96, 768, 576}},
                          {13, 24, false, {256, 192, 512, 384}},
                          {26, 42, true, {384, 288, 256, 192}},
                          {33, 16, false, {0, 0, 0, 0}}};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    const Frame& f = frames[stages[k].first];
    const Frame s = test::Strips(f);
    ASSERT_EQ(s.size(), stages[k].n);
    EXPECT_EQ(s.front().src, h.pics.OldDC());
    EXPECT_EQ(s.front().sw == 24 || s.front().sw == 12, stages[k].columns);
    EXPECT_EQ(f.front().op, k == 0 ? Op::FillBox : Op::BitBlt);
    if (k < 3) {
      EXPECT_EQ(test::Dst(f.back()), stages[k].inner);
      EXPECT_EQ(f.back().src, h.pics.OldDC());
    } else {
      EXPECT_EQ(f.back().op, Op::StretchBlt);
    }
  }
  // Stage 3 recedes at the left first: strip 0 is the most inset (c = 4, j = 41: d = 41).
  const Frame s3 = test::Strips(frames[26]);
  EXPECT_EQ(test::Dst(s3.front()), (Box{256 + 4 * 21, 192 + 41, 8, 384 - 82}));
  EXPECT_EQ(test::Dst(s3.back()).y, 192);
}

TEST(FlipNestedFrames, EighthsEndingInAHalfRoundOnce) {
  // H = 900: H / 8 = 112.5; stage 2 turns rows from y = 112.5.
  EffectHarness h(160, 900);
  const auto frames = FramesOf(h, 126, 4);
  const Frame s = test::Strips(frames[13]);  // stage 2, c = 4
  // n = nearest(675) \ 24 = 28; strip i at 112.5 + 20 i + 4 * 14.
  ASSERT_EQ(s.size(), 28u);
  EXPECT_EQ(test::Dst(s[0]).y, 168);  // 168.5 -> 168
  EXPECT_EQ(test::Dst(s[1]).y, 188);  // 188.5 -> 188
  EXPECT_EQ(test::Src(s[1]).y, 136);  // 136.5 -> 136
  EXPECT_EQ(test::Src(s[2]).y, 160);  // 160.5 -> 160
  EXPECT_EQ(test::Src(s[0]).h, 24);
}

// --- Centre panel ------------------------------------------------------------------------------

TEST(FlipCentrePanel, PhasesAndLayersAt800x600) {
  EffectHarness h(800, 600);
  // Speed 2 (Half_Spd 1): 24 frames, 24 frames, 24 frames and the end.
  const auto frames = FramesOf(h, 127, 2);
  ASSERT_EQ(frames.size(), 74u);
  const Frame p1 = frames[0];
  EXPECT_EQ(p1.front().op, Op::BitBlt);
  EXPECT_EQ(p1.front().src, h.pics.OldDC());
  const Frame s1 = test::Strips(p1);
  ASSERT_EQ(s1.size(), 33u);
  EXPECT_EQ(test::Src(s1.front()), (Box{200, 150, 12, 300}));
  // c = 1, left recedes: strip 0 inset (1 * 32) \ 4 = 8.
  EXPECT_EQ(test::Dst(s1.front()), (Box{200 + 16, 150 + 8, 11, 300 - 16}));
  // Phase 2, c = 2: the whole picture from OLD (33 strips), then the centre from NEW (16).
  const Frame p2 = frames[24];
  // The pass that ended phase 1 was drawn over unshown: its OLD backdrop, then the clear.
  EXPECT_EQ(p2[0].op, Op::BitBlt);
  EXPECT_EQ(p2[1].op, Op::FillBox);
  const Frame s2 = test::Strips(p2);
  ASSERT_EQ(s2.size(), 49u);
  EXPECT_EQ(s2[0].src, h.pics.OldDC());
  EXPECT_EQ(test::Dst(s2[0]).y, 0);  // right recedes: strip 0 not inset
  EXPECT_EQ(s2[33].src, h.pics.NewDC());
  EXPECT_EQ(test::Dst(s2[33]).y, 150 + (2 * 15) / 4);  // left recedes
  // Second half of phase 2 (c = 26): NEW whole, OLD centre.
  const Frame s2b = test::Strips(frames[24 + 12]);
  EXPECT_EQ(s2b[0].src, h.pics.NewDC());
  EXPECT_EQ(s2b[33].src, h.pics.OldDC());
  // Phase 3 on a NEW backdrop; the end is the whole NEW.
  EXPECT_EQ(frames[48][0].op, Op::FillBox);  // phase 2's unshown last pass
  EXPECT_EQ(frames[48][1].src, h.pics.NewDC());
  const Frame& end = frames[72];
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(test::Dst(end[1]), (Box{0, 0, 800, 600}));
  EXPECT_EQ(end[1].src, h.pics.NewDC());
}

TEST(FlipCentrePanel, RowsRecedeAtTheBottomFirst) {
  EffectHarness h(96, 96);
  const Frame s = test::Strips(FramesOf(h, 128, 2)[0]);
  ASSERT_EQ(s.size(), 4u);  // 48 \ 12
  EXPECT_EQ(test::Dst(s.front()).x, 24);
  EXPECT_EQ(test::Dst(s.back()).x, 24 + (1 * 3) / 4);
  EXPECT_EQ(test::Src(s.back()), (Box{24, 60, 48, 12}));
}

// --- Five-flip show ----------------------------------------------------------------------------

TEST(FlipShow, WorkedExamplesAndPassEnds) {
  EffectHarness h(640, 480);
  // Speed 2: passes of 25 frames; c = 10 is frame 4 of a pass.
  const auto frames = FramesOf(h, 53, 2);
  ASSERT_EQ(frames.size(), 5 * 25 + 1u);
  const Frame p1 = test::Strips(frames[4]);
  ASSERT_EQ(p1.size(), 26u);
  EXPECT_EQ(test::Dst(p1[0]), (Box{130, 62, 14, 356}));
  EXPECT_EQ(test::Src(p1[0]), (Box{0, 0, 24, 480}));
  EXPECT_EQ(test::Dst(p1[25]), (Box{480, 0, 14, 480}));
  EXPECT_EQ(test::Src(p1[25]), (Box{600, 0, 24, 480}));
  EXPECT_EQ(p1[0].src, h.pics.OldDC());
  // Pass 3: column loop (top-right, bottom-left strip by strip), then the row loop.
  const Frame p3 = test::Strips(frames[50 + 4]);
  ASSERT_EQ(p3.size(), 2 * (13 + 10u));
  EXPECT_EQ(test::Dst(p3[0]), (Box{380, 30, 14, 180}));
  EXPECT_EQ(test::Src(p3[0]), (Box{320, 0, 24, 240}));
  const gdi::DrawCall& tl9 = p3[26 + 2 * 9];
  EXPECT_EQ(test::Dst(tl9), (Box{22, 176, 276, 14}));
  EXPECT_EQ(test::Src(tl9), (Box{0, 216, 320, 24}));
  // Pass 2 starts from NEW; pass ends alternate NEW, OLD, NEW, OLD.
  EXPECT_EQ(test::Strips(frames[25])[0].src, h.pics.NewDC());
  const gdi::HDC ends[] = {h.pics.NewDC(), h.pics.OldDC(), h.pics.NewDC(), h.pics.OldDC()};
  for (size_t p = 0; p < 4; ++p) {
    const Frame& end = frames[25 * p + 24];
    ASSERT_EQ(end.size(), 2u);
    EXPECT_EQ(end[1].op, Op::BitBlt);
    EXPECT_EQ(end[1].src, ends[p]) << "pass " << p + 1;
  }
  // Pass 4 turns the column quadrants top-left and bottom-right.
  const Frame p4 = test::Strips(frames[75]);
  EXPECT_EQ(test::Src(p4[0]), (Box{0, 0, 24, 240}));
  EXPECT_EQ(test::Src(p4[1]), (Box{320, 240, 24, 240}));
  EXPECT_EQ(p4[0].src, h.pics.NewDC());
}

TEST(FlipShow, CheckerboardPassAt1024x768) {
  EffectHarness h(1024, 768);
  // Speed 2 (Half_Spd 1): c = 6 is frame 5 of the last pass, c = 18 frame 17.
  const auto frames = FramesOf(h, 53, 2);
  const size_t start = 100;
  const Frame a = test::Strips(frames[start + 5]);
  ASSERT_EQ(a.size(), 8 * (21 + 16u));
  EXPECT_EQ(test::Dst(a[0]), (Box{316, 30, 6, 132}));  // tile (1,0), strip 0
  EXPECT_EQ(test::Src(a[0]), (Box{256, 0, 12, 192}));
  EXPECT_EQ(a[0].src, h.pics.OldDC());
  const gdi::DrawCall& row15 = a[8 * 21 + 8 * 15];  // tile (0,0), strip 15
  EXPECT_EQ(test::Dst(row15), (Box{22, 138, 212, 6}));
  EXPECT_EQ(test::Src(row15), (Box{0, 180, 256, 12}));
  const Frame b = test::Strips(frames[start + 17]);
  EXPECT_EQ(test::Dst(b[8 * 20 + 4]), (Box{436, 30, 6, 132}));  // tile (1,0), strip 20
  EXPECT_EQ(test::Src(b[8 * 20 + 4]), (Box{496, 0, 12, 192}));
  EXPECT_EQ(test::Dst(b[8 * 21]), (Box{22, 48, 212, 6}));  // tile (0,0), strip 0
  EXPECT_EQ(b[0].src, h.pics.NewDC());
}

}  // namespace
}  // namespace mv
