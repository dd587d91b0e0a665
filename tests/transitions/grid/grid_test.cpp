// The grid flip: band loop, band clears and band-end blits, and the strips of every mode on
// worked numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

constexpr int16_t kMode1 = 113, kMode2 = 114, kMode3 = 115, kMode4 = 116, kMode5 = 117, kMode6 = 118,
                  kMode7 = 119, kMode8 = 120, kMode9 = 121;
// Speed 1 steps the counter by 1 (25 frames a band), speed 4 by 2 (13 frames).
constexpr int16_t kStep1 = 1, kStep2 = 4;

// Frame of band b (0-based) at counter c, for a step of 1.
size_t FrameAt(int band, int c) {
  return static_cast<size_t>(25 * band + c - 1);
}

std::vector<gdi::DrawCall> AllCalls(const EffectRun& r, gdi::DrawCall::Op op) {
  std::vector<gdi::DrawCall> s;
  for (const gdi::DrawCall& c : r.calls) {
    if (c.op == op) s.push_back(c);
  }
  return s;
}

// --- Band loop ---------------------------------------------------------------------------------

struct LoopCase {
  int16_t transition;
  int16_t speed;
  int bands;
  int step;
};
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << "T" << c.transition << " speed " << c.speed;
}

class BandLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(BandLoop, CountsEachBandFromZeroAndWritesTheWorkValues) {
  const LoopCase& lc = GetParam();
  EffectHarness h(160, 120);
  std::vector<int> counters;
  RunOptions o;
  o.transition = lc.transition;
  o.speed = lc.speed;
  o.keep_frames = false;
  o.on_yield = [&](int, Show& sh) {
    const int c = sh.tv.frame;
    counters.push_back(c);
    if (c >= 1 && c <= 12) {
      EXPECT_EQ(sh.tv.work.Work_A, 24 - c) << "c " << c;
    }
    if (c >= 13 && c <= 24) {
      EXPECT_EQ(sh.tv.work.Work_B, 24 - c) << "c " << c;
    }
    EXPECT_EQ(sh.tv.turn_spans[0], 24);
    EXPECT_EQ(sh.tv.turn_spans[1], 12);
  };
  const EffectRun r = h.Run(o);

  std::vector<int> want;
  for (int b = 0; b < lc.bands; ++b) {
    for (int c = lc.step; c <= 24 + lc.step; c += lc.step) want.push_back(c);
  }
  EXPECT_EQ(counters, want);
  // One refresh per frame, then the dispatcher's own after the final blit.
  EXPECT_EQ(r.frame_count, static_cast<int>(want.size()) + 1);
  EXPECT_TRUE(h.fx.transition_done);
  EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, BandLoop,
                         testing::Values(LoopCase{kMode1, kStep1, 8, 1}, LoopCase{kMode1, kStep2, 8, 2},
                                         LoopCase{kMode3, kStep1, 4, 1}, LoopCase{kMode4, 5, 4, 2},
                                         LoopCase{kMode6, 3, 8, 1}, LoopCase{kMode9, kStep2, 8, 2}),
                         [](const auto& i) {
                           return "T" + std::to_string(i.param.transition) + "Speed" +
                                  std::to_string(i.param.speed);
                         });

TEST(BandLoop, ClearsOnlyTheBandBeingTurned) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, kMode1, kStep2));
  const auto rows = Frames(RunT(h, kMode4, kStep2));
  const auto cross = Frames(RunT(h, kMode9, kStep2));
  using Op = gdi::DrawCall::Op;
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 13; ++f) {
      const size_t at = static_cast<size_t>(13 * b + f);
      SCOPED_TRACE("band " + std::to_string(b) + " frame " + std::to_string(f));
      const auto fills = Calls(frames[at], Op::FillBox);
      ASSERT_EQ(fills.size(), 1u);
      EXPECT_EQ(fills[0], frames[at].front());
      EXPECT_EQ(Dst(fills[0]), (Box{128 * b, 0, 128 * b + 128, 768}));
      EXPECT_EQ(fills[0].color, kBackground);
      const auto cross_fills = Calls(cross[at], Op::FillBox);
      ASSERT_EQ(cross_fills.size(), 2u);
      EXPECT_EQ(Dst(cross_fills[0]), (Box{128 * b, 0, 128 * b + 128, 768}));
      EXPECT_EQ(Dst(cross_fills[1]), (Box{0, 96 * b, 1024, 96 * b + 96}));
      if (b < 4) {
        EXPECT_EQ(Dst(Calls(rows[at], Op::FillBox).at(0)), (Box{0, 192 * b, 1024, 192 * b + 192}));
      }
    }
  }
}

// --- Band-end blits ----------------------------------------------------------------------------

struct EndCase {
  int16_t transition;
  int width;
  std::vector<Box> blits;  // the band ends in order, each from NEW at the same place
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << "T" << c.transition << " at " << c.width << " wide";
}

std::vector<Box> EachBand(int bands, auto box) {
  std::vector<Box> v;
  for (int b = 0; b < bands; ++b) v.push_back(box(b));
  return v;
}

// W = 1366: bands start at nearest(b * 170.75).
constexpr int kX1366[] = {0, 171, 342, 512, 683, 854, 1024, 1195};

class BandEnd : public testing::TestWithParam<EndCase> {};

TEST_P(BandEnd, LeavesTheFinishedAreaOnNew) {
  const EndCase& ec = GetParam();
  EffectHarness h(ec.width, 768);
  const EffectRun r = RunT(h, ec.transition, kStep2);
  const auto blits = AllCalls(r, gdi::DrawCall::Op::BitBlt);
  ASSERT_EQ(blits.size(), ec.blits.size() + 1);
  for (size_t b = 0; b < ec.blits.size(); ++b) {
    SCOPED_TRACE("band " + std::to_string(b));
    EXPECT_EQ(Dst(blits[b]), ec.blits[b]);
    EXPECT_EQ(blits[b].src, h.pics.NewDC());
    EXPECT_EQ(blits[b].sx, ec.blits[b].x);
    EXPECT_EQ(blits[b].sy, ec.blits[b].y);
  }
  // The finish: the whole NEW picture, not refreshed by the effect itself.
  EXPECT_EQ(Dst(blits.back()), (Box{0, 0, ec.width, 768}));
  const auto frames = Frames(r);
  EXPECT_EQ(Calls(frames.back(), gdi::DrawCall::Op::BitBlt).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, BandEnd,
                         testing::Values(EndCase{kMode1, 1024,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{128 * b, 0, 128, 768};
                                                          })},
                                         EndCase{kMode7, 1366,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{kX1366[b], 0, 171, 768};
                                                          })},
                                         EndCase{kMode5, 1366,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{kX1366[b], 0, 171, 768};
                                                          })},
                                         EndCase{kMode3, 1024,
                                                 EachBand(4,
                                                          [](int b) {
                                                            return Box{256 * b, 0, 256, 768};
                                                          })},
                                         EndCase{kMode2, 1024,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{0, 96 * b, 1024, 96};
                                                          })},
                                         EndCase{kMode4, 1024,
                                                 EachBand(4,
                                                          [](int b) {
                                                            return Box{0, 0, 1024, 192 * (b + 1)};
                                                          })},
                                         EndCase{kMode6, 1024,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{0, 0, 1024, 96 * (b + 1)};
                                                          })},
                                         EndCase{kMode8, 1024,
                                                 EachBand(8,
                                                          [](int b) {
                                                            return Box{0, 0, 1024, 96 * (b + 1)};
                                                          })}),
                         [](const auto& i) {
                           return "T" + std::to_string(i.param.transition) + "W" +
                                  std::to_string(i.param.width);
                         });

TEST(BandEnd, DiagonalCrossPutsOldBackAndGrowsTheNewSquare) {
  EffectHarness h(1366, 768);
  const auto blits = AllCalls(RunT(h, kMode9, kStep2), gdi::DrawCall::Op::BitBlt);
  ASSERT_EQ(blits.size(), 17u);
  const int widths[] = {171, 342, 512, 683, 854, 1024, 1195, 1366};
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE("band " + std::to_string(b));
    const gdi::DrawCall& old = blits[size_t(2 * b)];
    const gdi::DrawCall& square = blits[size_t(2 * b + 1)];
    EXPECT_EQ(Dst(old), (Box{0, 0, 1366, 768}));
    EXPECT_EQ(old.src, h.pics.OldDC());
    EXPECT_EQ(Dst(square), (Box{0, 0, widths[b], 96 * (b + 1)}));
    EXPECT_EQ(Src(square), (Box{0, 0, widths[b], 96 * (b + 1)}));
    EXPECT_EQ(square.src, h.pics.NewDC());
  }
}

TEST(BandEnd, DiagonalCrossTurnsOffDiagonalTilesTwice) {
  // 640 x 480, step 2: band b ends on frame 13 (b + 1). Tile (column 5, row 2) is OLD after the
  // end of band 2 and NEW only after band 5; the NEW square after band 0 is 80 x 60.
  EffectHarness h(640, 480);
  RunOptions o;
  o.transition = kMode9;
  o.speed = kStep2;
  o.keep_frames = false;
  int checked = 0;
  o.on_frame = [&](int n, const QImage& f) {
    const auto at = [&](int x, int y) { return Origin(f.pixel(x, y)); };
    if (n == 13) {
      EXPECT_EQ(at(79, 59), (PixelOrigin{Source::New, 79, 59}));
      EXPECT_EQ(at(80, 59), (PixelOrigin{Source::Old, 80, 59}));
      EXPECT_EQ(at(79, 60), (PixelOrigin{Source::Old, 79, 60}));
      ++checked;
    }
    if (n == 13 * 3 || n == 13 * 5) {
      EXPECT_EQ(at(440, 150), (PixelOrigin{Source::Old, 440, 150})) << "frame " << n;
      ++checked;
    }
    if (n == 13 * 3 - 1) {
      // Band 2 at c = 2T: its row arm shows NEW over the tile.
      EXPECT_EQ(at(400, 120), (PixelOrigin{Source::New, 400, 120}));
      ++checked;
    }
    if (n == 13 * 6) {
      EXPECT_EQ(at(440, 150), (PixelOrigin{Source::New, 440, 150}));
      EXPECT_EQ(at(480, 150), (PixelOrigin{Source::Old, 480, 150}));
      ++checked;
    }
  };
  h.Run(o);
  EXPECT_EQ(checked, 5);
}

// Once a band has ended, everything from the first band up to the next band's first line shows
// NEW: no line of background stays between two bands where the band-end copy's rounded size falls
// short of the next band's rounded start (1600 x 900 in mode 2: rows 224, 337, 674 and 787; W =
// 202 in mode 1: columns 75 and 151).
struct SeamCase {
  int16_t transition;
  int width, height;
};
void PrintTo(const SeamCase& c, std::ostream* os) {
  *os << "T" << c.transition << " " << c.width << "x" << c.height;
}

class BandSeams : public testing::TestWithParam<SeamCase> {};

TEST_P(BandSeams, FinishedBandsShowNewUpToTheNextBand) {
  const SeamCase& c = GetParam();
  const bool columns = c.transition != kMode2;
  const int bands = c.transition == kMode3 ? 4 : 8;
  const int side = columns ? c.width : c.height;
  EffectHarness h(c.width, c.height);
  RunOptions o;
  o.transition = c.transition;
  o.speed = kStep2;
  o.keep_frames = false;
  o.record_calls = false;
  int checked = 0;
  o.on_frame = [&](int n, const QImage& f) {
    if (n % 13 != 0 || n / 13 > bands) return;
    const int b = n / 13 - 1;  // the band that ended in this frame
    const int end = static_cast<int>(std::nearbyint((b + 1) * double(side) / bands));
    ++checked;
    for (int line = 0; line < end; ++line) {
      for (int across = 0; across < (columns ? c.height : c.width); ++across) {
        const int x = columns ? line : across, y = columns ? across : line;
        ASSERT_EQ(Origin(f.pixel(x, y)), (PixelOrigin{Source::New, x, y}))
            << "after band " << b << " at (" << x << "," << y << "): " << Describe(f.pixel(x, y));
      }
    }
  };
  h.Run(o);
  EXPECT_EQ(checked, bands);
}

INSTANTIATE_TEST_SUITE_P(Modes, BandSeams,
                         testing::Values(SeamCase{kMode2, 1600, 900}, SeamCase{kMode1, 202, 150},
                                         SeamCase{kMode3, 202, 150}, SeamCase{kMode5, 202, 150},
                                         SeamCase{kMode7, 202, 150}, SeamCase{kMode2, 160, 202},
                                         SeamCase{kMode7, 1366, 768}),
                         [](const auto& i) {
                           return "T" + std::to_string(i.param.transition) + "_" +
                                  std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// --- Plain bands (modes 1, 2, 7, 8) -------------------------------------------------------------

TEST(PlainBands, AlternateTheRecedingEdgeTileByTile) {
  // Mode 1 at 1024 x 768, c = 6: 10 strips, S \ 2T = 5; tiles drawn 0, 2, 4, 6, 1, 3, 5, 7 per
  // strip. Tile 0 (pattern A) recedes on the right, tile 1 on the left.
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, kMode1, kStep1));
  const auto s = Strips(frames[FrameAt(0, 6)]);
  ASSERT_EQ(s.size(), 80u);
  EXPECT_EQ(Dst(s[72]), (Box{84, 13, 6, 70}));  // strip 9, tile 0: d = 13
  EXPECT_EQ(Src(s[72]), (Box{108, 0, 12, 96}));
  EXPECT_EQ(s[72].src, h.pics.OldDC());
  EXPECT_EQ(Dst(s[76]), (Box{84, 96, 6, 96}));      // strip 9, tile 1: e = j = 0
  EXPECT_EQ(Dst(s[1]), (Box{30, 192, 6, 96}));      // strip 0, tile 2
  EXPECT_EQ(Dst(s[4]), (Box{30, 96 + 13, 6, 70}));  // strip 0, tile 1: e = j = 9
  // Second half of band 3 (X = 384), c = 18: NEW, the left edge of tile 0 recedes.
  const auto t = Strips(frames[FrameAt(3, 18)]);
  EXPECT_EQ(Dst(t[0]), (Box{384 + 30, 13, 6, 70}));
  EXPECT_EQ(Src(t[0]), (Box{384, 0, 12, 96}));
  EXPECT_EQ(t[0].src, h.pics.NewDC());
}

TEST(PlainBands, RowStripsCollapseShortOfTheTileMiddle) {
  // Mode 2 at 640 x 480: 5 row strips of the 60-px tile, S \ 2T = 2, so at c = T every strip
  // lies on Y + 24 with no height.
  EffectHarness h(640, 480);
  const auto frames = Frames(RunT(h, kMode2, kStep1));
  const auto s = Strips(frames[FrameAt(1, 12)]);
  ASSERT_EQ(s.size(), 40u);
  for (const gdi::DrawCall& c : s) {
    EXPECT_EQ(c.y, 60 + 24);
    EXPECT_EQ(c.h, 0);
  }
  // c = 6, tile 1 (X = 80, pattern B): its last strip keeps the full length.
  const auto t = Strips(frames[FrameAt(1, 6)]);
  EXPECT_EQ(Dst(t[4 * 8 + 4]), (Box{80, 60 + 24 + 12, 80, 6}));
  EXPECT_EQ(Src(t[4 * 8 + 4]), (Box{80, 60 + 48, 80, 12}));
}

TEST(PlainBands, AlternateTheRecedingEdgeBandByBand) {
  EffectHarness h(1024, 768);
  // Mode 7: row strips, tiles in order; the first band recedes at the bottom first, the eighth
  // at the top. Strip 0 of tile 0 at c = 6.
  const auto seven = Frames(RunT(h, kMode7, kStep1));
  EXPECT_EQ(Dst(Strips(seven[FrameAt(0, 6)])[0]), (Box{0, 24, 128, 6}));
  EXPECT_EQ(Dst(Strips(seven[FrameAt(7, 6)])[0]), (Box{896 + 10, 24, 108, 6}));
  EXPECT_EQ(Dst(Strips(seven[FrameAt(7, 18)])[0]), (Box{896, 24, 128, 6}));
  // Mode 8: column strips in row bands; the second band recedes on the left first.
  const auto eight = Frames(RunT(h, kMode8, kStep1));
  const auto s = Strips(eight[FrameAt(1, 6)]);
  ASSERT_EQ(s.size(), 80u);
  EXPECT_EQ(Dst(s[0]), (Box{30, 96 + 13, 6, 70}));
  EXPECT_EQ(Dst(s[9 * 8 + 1]), (Box{128 + 84, 96, 6, 96}));
}

// --- Pinwheel (modes 3, 4) --------------------------------------------------------------------

class Pinwheel : public testing::TestWithParam<int16_t> {};

TEST_P(Pinwheel, QuadrantsOfTheFirstTileAt1024x768) {
  // Tile (0, 0), quadrants 128 x 96: 10 column strips, 8 row strips. Per strip the column pass
  // draws top-right then bottom-left of each of the four tiles (second half the other way
  // round); the row pass after it top-left then bottom-right.
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, GetParam(), kStep1));
  const auto c1 = Strips(frames[FrameAt(0, 1)]);
  ASSERT_EQ(c1.size(), 144u);
  EXPECT_EQ(Dst(c1[0]), (Box{133, 2, 11, 92}));  // top-right
  EXPECT_EQ(Src(c1[0]), (Box{128, 0, 12, 96}));
  EXPECT_EQ(Dst(c1[1]), (Box{5, 96, 11, 96}));   // bottom-left
  EXPECT_EQ(Dst(c1[80]), (Box{0, 4, 128, 11}));  // top-left
  EXPECT_EQ(Src(c1[80]), (Box{0, 0, 128, 12}));
  EXPECT_EQ(Dst(c1[81]), (Box{129, 100, 126, 11}));  // bottom-right
  EXPECT_EQ(c1[0].src, h.pics.OldDC());

  const auto c11 = Strips(frames[FrameAt(0, 11)]);
  EXPECT_EQ(Dst(c11[0]), (Box{183, 24, 1, 48}));
  EXPECT_EQ(Dst(c11[81]), (Box{147, 140, 90, 1}));

  const auto c13 = Strips(frames[FrameAt(0, 13)]);
  EXPECT_EQ(Dst(c13[1]), (Box{183, 0, 1, 96}));  // top-right, strip 0
  EXPECT_EQ(Dst(c13[9 * 8 + 1]), (Box{192, 24, 1, 48}));
  EXPECT_EQ(Dst(c13[0]), (Box{55, 96 + 24, 1, 48}));  // bottom-left, strip 0: the left edge recedes
  EXPECT_EQ(c13[0].src, h.pics.NewDC());
}

INSTANTIATE_TEST_SUITE_P(Modes, Pinwheel, testing::Values(kMode3, kMode4),
                         [](const auto& i) { return "T" + std::to_string(i.param); });

TEST(Pinwheel, RoundsQuadrantOriginsOnceAtTheEnd) {
  // 1366 x 768, tile in the second column (X = 341.5): at c = 2T the top-right quadrant's first
  // strip lies at nearest(341.5 + 170.75) = 512, and the top-left quadrant's row strips start at
  // 342, 171 long.
  EffectHarness h(1366, 768);
  const auto s = Strips(Frames(RunT(h, kMode3, kStep1))[FrameAt(1, 24)]);
  ASSERT_EQ(s.size(), size_t(8 * (14 + 8)));
  EXPECT_EQ(Dst(s[1]), (Box{512, 0, 12, 96}));
  EXPECT_EQ(Dst(s[14 * 8]), (Box{342, 0, 171, 12}));
}

// --- Double layer (modes 5, 6) --------------------------------------------------------------------

struct LayerCase {
  int16_t transition;
  int c;
  std::vector<int> back_d;   // strips 0..9
  std::vector<int> front_d;  // strips 0..7
};
void PrintTo(const LayerCase& l, std::ostream* os) {
  *os << "T" << l.transition << " c " << l.c;
}

class DoubleLayer : public testing::TestWithParam<LayerCase> {};

TEST_P(DoubleLayer, BackColumnsUnderFrontRows) {
  // 1024 x 768, tile 2 of the first band: back strip i at X + 6i + 30, front strip i at
  // Y + 6i + 24 (both 6 thick at c = 6 and c = 18).
  const LayerCase& lc = GetParam();
  EffectHarness h(1024, 768);
  const auto s = Strips(Frames(RunT(h, lc.transition, kStep1))[FrameAt(0, lc.c)]);
  ASSERT_EQ(s.size(), 144u);
  const bool columns = lc.transition == kMode5;
  const int X = columns ? 0 : 256, Y = columns ? 192 : 0;
  const bool first = lc.c <= 12;
  for (int i = 0; i < 10; ++i) {
    const gdi::DrawCall& b = s[size_t(8 * i + 2)];
    const int d = lc.back_d[size_t(i)];
    EXPECT_EQ(Dst(b), (Box{X + 6 * i + 30, Y + d, 6, 96 - 2 * d})) << "back " << i;
    EXPECT_EQ(Src(b), (Box{X + 12 * i, Y, 12, 96}));
    EXPECT_EQ(b.src, first ? h.pics.NewDC() : h.pics.OldDC());
  }
  for (int i = 0; i < 8; ++i) {
    const gdi::DrawCall& f = s[size_t(80 + 8 * i + 2)];
    const int d = lc.front_d[size_t(i)];
    EXPECT_EQ(Dst(f), (Box{X + d, Y + 6 * i + 24, 128 - 2 * d, 6})) << "front " << i;
    EXPECT_EQ(Src(f), (Box{X, Y + 12 * i, 128, 12}));
    EXPECT_EQ(f.src, first ? h.pics.OldDC() : h.pics.NewDC());
  }
}

const std::vector<int> kRise10 = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13},
                       kFall10 = {13, 12, 10, 9, 7, 6, 4, 3, 1, 0};
const std::vector<int> kRise8 = {0, 1, 3, 4, 6, 7, 9, 10}, kFall8 = {10, 9, 7, 6, 4, 3, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    Modes, DoubleLayer,
    testing::Values(LayerCase{kMode5, 6, kRise10, kRise8}, LayerCase{kMode6, 6, kFall10, kRise8},
                    LayerCase{kMode5, 18, kFall10, kFall8}, LayerCase{kMode6, 18, kRise10, kFall8}),
    [](const auto& i) { return "T" + std::to_string(i.param.transition) + "C" + std::to_string(i.param.c); });

TEST(DoubleLayer, RoundsTheWholeSumOnce) {
  // W = 1366, band 2 of mode 5 (X = 341.5), c = 5: first column strip at nearest(341.5 + 35).
  EffectHarness h(1366, 768);
  const auto s = Strips(Frames(RunT(h, kMode5, kStep1))[FrameAt(2, 5)]);
  ASSERT_EQ(s.size(), size_t(8 * (14 + 8)));
  EXPECT_EQ(s[0].x, 376);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(s[size_t(8 * i)].sx, 342 + 12 * i) << "strip " << i;
}

// --- Diagonal cross (mode 9) -----------------------------------------------------------------

TEST(DiagonalCross, ArmsRecedeByBandParity) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, kMode9, kStep1));
  for (int band : {0, 1}) {
    SCOPED_TRACE("band " + std::to_string(band));
    const auto s = Strips(frames[FrameAt(band, 6)]);
    ASSERT_EQ(s.size(), 144u);
    const std::vector<int>& row_d = band == 0 ? kRise8 : kFall8;
    const std::vector<int>& col_d = band == 0 ? kRise10 : kFall10;
    for (int r : {0, 5}) {
      for (int i = 0; i < 8; ++i) {
        const int d = row_d[size_t(i)];
        EXPECT_EQ(Dst(s[size_t(8 * i + r)]), (Box{128 * band + d, 96 * r + 6 * i + 24, 128 - 2 * d, 6}));
        EXPECT_EQ(s[size_t(8 * i + r)].src, h.pics.OldDC());
      }
      for (int i = 0; i < 10; ++i) {
        const int d = col_d[size_t(i)];
        EXPECT_EQ(Dst(s[size_t(64 + 8 * i + r)]), (Box{128 * r + 6 * i + 30, 96 * band + d, 6, 96 - 2 * d}));
      }
    }
  }
}

}  // namespace
}  // namespace mv::test
