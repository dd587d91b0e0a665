// The door flips: column doors, both-ways folds, three rows, double doors, the swing and the
// band-by-band grid, checked on worked strip positions, pixels and frame counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

using Op = gdi::DrawCall::Op;

// --- Strips of one frame at speed 1 (frame c is counter value c) ----------------------------------

struct StripSpot {
  size_t index;  // position in the frame's stretch calls
  Box dst;
  Box src;
  bool from_new;
};

struct FrameSpots {
  int16_t transition;
  int w, h;
  int c;
  size_t strips;  // stretch calls in the frame
  std::vector<StripSpot> spots;
};

void PrintTo(const FrameSpots& f, std::ostream* os) {
  *os << "T" << f.transition << " " << f.w << "x" << f.h << " c=" << f.c;
}

class DoorStrips : public testing::TestWithParam<FrameSpots> {};

TEST_P(DoorStrips, WorkedPositions) {
  const FrameSpots& f = GetParam();
  EffectHarness h(f.w, f.h);
  const auto frames = Frames(RunT(h, f.transition, 1));
  const auto strips = Strips(frames[size_t(f.c - 1)]);
  ASSERT_EQ(strips.size(), f.strips);
  for (const StripSpot& s : f.spots) {
    SCOPED_TRACE("strip call " + std::to_string(s.index));
    EXPECT_EQ(Dst(strips[s.index]), s.dst);
    EXPECT_EQ(Src(strips[s.index]), s.src);
    EXPECT_EQ(strips[s.index].src, s.from_new ? h.pics.NewDC() : h.pics.OldDC());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Doors, DoorStrips,
    testing::Values(
        // One column of 42 strips folding left: 1-px strips from x = -2, the left end inset most.
        FrameSpots{33, 1024, 768, 23, 42,
                   {{0, {-2, 235, 1, 298}, {0, 0, 24, 768}, false},
                    {41, {39, 0, 1, 768}, {984, 0, 24, 768}, false}}},
        // Two columns of 16 strips, NEW at the far edges: 16-px bands at 368 and 768.
        FrameSpots{34, 800, 600, 25, 32,
                   {{0, {368, 0, 1, 600}, {0, 0, 24, 600}, true},
                    {1, {768, 0, 1, 600}, {400, 0, 24, 600}, true},
                    {30, {383, 86, 1, 428}, {360, 0, 24, 600}, true},
                    {31, {783, 86, 1, 428}, {760, 0, 24, 600}, true}}},
        // Folding right, NEW from the left edge one pixel early: in place but shifted, full height.
        FrameSpots{32, 1024, 768, 48, 42,
                   {{0, {-1, 0, 24, 768}, {0, 0, 24, 768}, true},
                    {41, {983, 0, 24, 768}, {984, 0, 24, 768}, true}}},
        FrameSpots{32, 1024, 768, 1, 42,
                   {{0, {42, 0, 23, 768}, {0, 0, 24, 768}, false},
                    {41, {985, 10, 23, 748}, {984, 0, 24, 768}, false}}},
        // Both ways: all 42 near strips first, then the 42 far ones.
        FrameSpots{55, 1024, 768, 1, 84,
                   {{0, {-2, 10, 23, 748}, {0, 0, 24, 768}, false},
                    {1, {21, 10, 23, 748}, {24, 0, 24, 768}, false},
                    {41, {941, 0, 23, 768}, {984, 0, 24, 768}, false},
                    {42, {42, 0, 23, 768}, {0, 0, 24, 768}, false},
                    {83, {985, 10, 23, 748}, {984, 0, 24, 768}, false}}},
        // Second half: far faces first, then the near faces, column by column inside each strip.
        FrameSpots{56, 800, 600, 25, 64,
                   {{0, {368, 0, 1, 600}, {0, 0, 24, 600}, true},
                    {1, {768, 0, 1, 600}, {400, 0, 24, 600}, true},
                    {32, {-1, 86, 1, 428}, {0, 0, 24, 600}, true},
                    {33, {399, 86, 1, 428}, {400, 0, 24, 600}, true}}},
        // Three rows, two columns: per strip index column 0 top, middle, bottom, then column 1.
        FrameSpots{39, 1024, 768, 23, 126,
                   {{0, {-2, 115, 1, 26}, {0, 0, 24, 256}, false},
                    {1, {483, 256, 1, 256}, {0, 256, 24, 256}, false},
                    {2, {-2, 627, 1, 26}, {0, 512, 24, 256}, false},
                    {3, {510, 115, 1, 26}, {512, 0, 24, 256}, false},
                    {120, {18, 0, 1, 256}, {480, 0, 24, 256}, false},
                    {121, {503, 371, 1, 26}, {480, 256, 24, 256}, false}}},
        FrameSpots{39, 1024, 768, 25, 126,
                   {{0, {483, 0, 1, 256}, {0, 0, 24, 256}, true},
                    {1, {-1, 371, 1, 26}, {0, 256, 24, 256}, true},
                    {120, {503, 115, 1, 26}, {480, 0, 24, 256}, true},
                    {121, {19, 256, 1, 256}, {480, 256, 24, 256}, true}}},
        // Double doors: left door folds left, right door folds right.
        FrameSpots{37, 1024, 768, 23, 42,
                   {{0, {-2, 115, 1, 538}, {0, 0, 24, 768}, false},
                    {1, {995, 0, 1, 768}, {512, 0, 24, 768}, false},
                    {40, {18, 0, 1, 768}, {480, 0, 24, 768}, false},
                    {41, {1015, 115, 1, 538}, {992, 0, 24, 768}, false}}},
        FrameSpots{37, 1024, 768, 48, 42,
                   {{0, {0, 0, 24, 768}, {0, 0, 24, 768}, true},
                    {1, {511, 0, 24, 768}, {512, 0, 24, 768}, true}}},
        // Closing from the outer edges: the right door comes first in every strip index.
        FrameSpots{38, 1024, 768, 48, 42,
                   {{0, {512, 0, 24, 768}, {512, 0, 24, 768}, true},
                    {1, {-1, 0, 24, 768}, {0, 0, 24, 768}, true}}},
        // The swing: the old doors hang at the centre line, the new ones from the outer edges.
        FrameSpots{54, 1024, 768, 25, 84,
                   {{0, {483, 0, 1, 768}, {0, 0, 24, 768}, false},
                    {1, {511, 115, 1, 538}, {512, 0, 24, 768}, false},
                    {42, {995, 0, 1, 768}, {512, 0, 24, 768}, true},
                    {43, {-1, 115, 1, 538}, {0, 0, 24, 768}, true}}}));
// clang-format on

// --- Pixels of one frame -----------------------------------------------------------------------

struct ColumnLook {
  int x;
  Source source;  // what the whole pixel column shows at mid-height
};

struct FramePixels {
  int16_t transition;
  int16_t speed;
  int frame;
  std::vector<ColumnLook> columns;
};

void PrintTo(const FramePixels& f, std::ostream* os) {
  *os << "T" << f.transition << " speed " << f.speed << " frame " << f.frame;
}

class DoorPixels : public testing::TestWithParam<FramePixels> {};

TEST_P(DoorPixels, WhatColumnsShow) {
  const FramePixels& f = GetParam();
  EffectHarness h(1024, 768);
  RunOptions o;
  o.transition = f.transition;
  o.speed = f.speed;
  o.keep_frames = false;
  o.record_calls = false;
  QImage shot;
  o.on_frame = [&](int n, const QImage& img) {
    if (n == f.frame) shot = img.copy();
  };
  h.Run(o);
  ASSERT_FALSE(shot.isNull());
  for (const ColumnLook& c : f.columns) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    EXPECT_EQ(Origin(shot.pixel(c.x, 384)).source, c.source) << Describe(shot.pixel(c.x, 384));
  }
}

using enum Source;
INSTANTIATE_TEST_SUITE_P(
    Doors, DoorPixels,
    testing::Values(
        // Both ways, c = 12: a 2-px gap between the faces; c = 36: a 1-px gap.
        FramePixels{55, 1, 12, {{501, Old}, {502, Background}, {503, Background}, {504, Old}}},
        FramePixels{55, 1, 36, {{502, New}, {503, Background}, {504, New}}},
        // Column doors: the pixels past the last strip stay background while the turn runs.
        FramePixels{33, 1, 30, {{1007, New}, {1008, Background}, {1023, Background}}},
        // Double doors at c = 48: 504..510 and 1015..1023 background, the right door a pixel left.
        FramePixels{
            37,
            1,
            48,
            {{503, New}, {504, Background}, {510, Background}, {511, New}, {1014, New}, {1015, Background}}},
        // The swing at c = 48: the old doors peek out at 503 and 511; at c = 36 the layers part.
        FramePixels{54, 1, 48, {{502, New}, {503, Old}, {504, Background}, {511, Old}, {512, New}}},
        FramePixels{54, 1, 36, {{250, New}, {251, Background}, {252, Old}, {763, Background}}},
        // Speed 5, c = 45 (frame 9): the old layer still shows between the new one and the centre.
        FramePixels{54, 5, 9, {{439, New}, {440, Old}, {503, Old}, {511, Old}, {574, Old}, {575, New}}}));

// --- Frame counts, ending on NEW ---------------------------------------------------------------

TEST(DoorFlips, FrameCountsAtEverySpeed) {
  EffectHarness h(320, 240);
  for (int16_t t : {32, 33, 36, 37, 38, 39, 42, 54, 55, 56}) {
    for (int16_t s = 1; s <= 5; ++s) {
      SCOPED_TRACE("T" + std::to_string(t) + " speed " + std::to_string(s));
      const EffectRun r = RunT(h, t, s);
      const int frames = (48 + s) / s;  // the first c above 48 finishes
      EXPECT_EQ(r.yield_count, frames);
      const auto all = Frames(r);
      ASSERT_EQ(all.size(), size_t(frames + 1));
      // The finishing frame: the clear, then NEW whole.
      const auto& last = all[size_t(frames - 1)];
      ASSERT_EQ(last.size(), 2u);
      EXPECT_EQ(last[0].op, Op::FillBox);
      EXPECT_EQ(Dst(last[1]), (Box{0, 0, 320, 240}));
      EXPECT_EQ(last[1].src, h.pics.NewDC());
      // At c = 24 (speeds 1 to 4) every strip is 0 px thick.
      if (s < 5) {
        for (const auto& call : Strips(all[size_t(24 / s - 1)])) EXPECT_EQ(call.w, 0);
      }
    }
  }
}

// --- Bands ---------------------------------------------------------------------------------------

struct BandRun {
  int16_t transition;
  int w, h;
  std::vector<Box> group_end;  // the group-end copies, in order
};

class DoorBands : public testing::TestWithParam<BandRun> {};

TEST_P(DoorBands, GroupEndCopiesFromTheTopLeftCorner) {
  const BandRun& b = GetParam();
  EffectHarness h(b.w, b.h);
  for (int16_t speed : {1, 4}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    const int s = speed >= 4 ? 2 : 1;
    const int per_band = 24 / s + 1;
    const auto frames = Frames(RunT(h, b.transition, speed));
    const size_t bands = b.group_end.size() + 1;
    ASSERT_EQ(frames.size(), bands * per_band + 1);
    for (size_t g = 0; g < bands; ++g) {
      const auto& end = frames[(g + 1) * per_band - 1];
      ASSERT_EQ(end.size(), 2u);
      EXPECT_EQ(end[0].op, Op::FillBox);
      EXPECT_EQ(end[1].op, Op::BitBlt);
      EXPECT_EQ(Dst(end[1]), g + 1 < bands ? b.group_end[g] : (Box{0, 0, b.w, b.h}));
      EXPECT_EQ(Src(end[1]).x, 0);
      EXPECT_EQ(Src(end[1]).y, 0);
      EXPECT_EQ(end[1].src, h.pics.NewDC());
      // c = 12: the band shows only the background.
      for (const auto& call : Strips(frames[g * per_band + 12 / s - 1])) EXPECT_EQ(call.w, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, DoorBands,
    testing::Values(BandRun{79, 640, 480, {{0, 0, 640, 160}, {0, 0, 640, 320}}},
                    BandRun{79, 320, 1024, {{0, 0, 320, 341}, {0, 0, 320, 683}}},
                    BandRun{79, 320, 800, {{0, 0, 320, 267}, {0, 0, 320, 533}}},
                    BandRun{80, 854, 200, {{0, 0, 214, 200}, {0, 0, 427, 200}, {0, 0, 640, 200}}}));

// At c = 12 the strips are 0 pixels thick and the turning band shows nothing but the background,
// from the first line of its strips on, also where a band edge is fractional (rows at H = 1024:
// 341.33 and 682.67, strips from 341 and 682; columns at W = 854 and 202).
TEST(DoorBands, MidTurnTheWholeBandIsCleared) {
  struct Case {
    int16_t transition;
    int w, h;
  };
  for (const Case c : {Case{79, 320, 1024}, Case{79, 640, 480}, Case{80, 854, 200}, Case{80, 202, 150}}) {
    SCOPED_TRACE("T" + std::to_string(c.transition) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    const bool rows = c.transition == 79;
    const int bands = rows ? 3 : 4;
    const int size = rows ? c.h / 3 : c.w / 4;  // q or p
    EffectHarness h(c.w, c.h);
    RunOptions o;
    o.transition = c.transition;
    o.speed = 1;
    o.keep_frames = false;
    o.record_calls = false;
    std::vector<QImage> mid;
    o.on_frame = [&](int n, const QImage& img) {
      if (n % 25 == 12) mid.push_back(img);
    };
    h.Run(o);
    ASSERT_EQ(mid.size(), size_t(bands));
    for (int b = 0; b < bands; ++b) {
      const int from = b * size, to = b + 1 < bands ? (b + 1) * size : (rows ? c.h : c.w);
      for (int line = from; line < to; ++line) {
        for (int across = 0; across < (rows ? c.w : c.h); ++across) {
          const int x = rows ? across : line, y = rows ? line : across;
          ASSERT_EQ(Origin(mid[b].pixel(x, y)).source, Source::Background)
              << "band " << b << " (" << x << "," << y << "): " << Describe(mid[b].pixel(x, y));
        }
      }
    }
  }
}

TEST(DoorBands, RowsMirrorTheMiddleAndClearOnlyTheBand) {
  EffectHarness h(640, 480);  // p = q = 160, n = 13
  const auto frames = Frames(RunT(h, 80, 1));
  // Column band 1 at c = 11, first half: the clear box, then per strip rows 0, 1, 2.
  const auto& f = frames[size_t(25 + 11 - 1)];
  ASSERT_EQ(f[0].op, Op::FillBox);
  EXPECT_EQ(Dst(f[0]), (Box{160, 0, 320, 480}));  // corners, both included
  const auto strips = Strips(f);
  ASSERT_EQ(strips.size(), 39u);
  EXPECT_EQ(Dst(strips[0]), (Box{160, 33, 1, 94}));          // row 0, near edge, shift 0
  EXPECT_EQ(Dst(strips[1]), (Box{160 + 143, 160, 1, 160}));  // row 1, far edge
  EXPECT_EQ(Src(strips[1]), (Box{160, 160, 12, 160}));
  EXPECT_EQ(Dst(strips[2]), (Box{160, 353, 1, 94}));
  EXPECT_EQ(Dst(strips[37]), (Box{160 + 155, 193, 1, 94}));
  // Second half, c = 13: rows 0 and 2 grow at the far edge, row 1 at the near edge.
  const auto second = Strips(frames[size_t(25 + 13 - 1)]);
  EXPECT_EQ(Dst(second[0]), (Box{160 + 143, 0, 1, 160}));
  EXPECT_EQ(Dst(second[1]), (Box{160, 193, 1, 94}));
  EXPECT_EQ(second[1].src, h.pics.NewDC());
}

TEST(DoorBands, LaterBandsKeepTheOldPicture) {
  EffectHarness h(640, 480);
  RunOptions o;
  o.transition = 79;
  o.speed = 1;
  o.keep_frames = false;
  o.record_calls = false;
  QImage shot;
  o.on_frame = [&](int n, const QImage& img) {
    if (n == 25 + 5) shot = img.copy();  // band 1 turning
  };
  h.Run(o);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(Origin(shot.pixel(10, 10)), (PixelOrigin{Source::New, 10, 10}));
  EXPECT_EQ(Origin(shot.pixel(10, 320)).source, Source::Background);  // first row of band 2
  EXPECT_EQ(Origin(shot.pixel(10, 321)), (PixelOrigin{Source::Old, 10, 321}));
  EXPECT_EQ(Origin(shot.pixel(10, 479)), (PixelOrigin{Source::Old, 10, 479}));
}

}  // namespace
}  // namespace mv::test
