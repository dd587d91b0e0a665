// The tile flips (transitions 70-78): strip geometry of the worked frames, group order, clears
// and group-end blits, frame counts and the spiral's pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/effect_harness.h"
#include "tests/support/recorded_frames.h"

namespace mv {
namespace {

using test::Box;
using test::Dst;
using test::EffectHarness;
using test::EffectRun;
using test::Frames;
using test::RunOptions;
using test::RunT;
using test::Src;
using test::Strips;
using Op = gdi::DrawCall::Op;

std::vector<Box> Boxes(const std::vector<gdi::DrawCall>& frame, Op op) {
  std::vector<Box> boxes;
  for (const auto& c : test::Calls(frame, op)) boxes.push_back(Dst(c));
  return boxes;
}

// --- Every transition: frames and group order --------------------------------------------------

struct GroupOrder {
  int16_t transition;
  int groups;
  std::function<int(int col, int row)> group_of;  // the group in which a tile turns
};

int SpiralIndex(int col, int row) {
  static const int kIndex[4][4] = {
      {0, 11, 10, 9}, {1, 12, 15, 8}, {2, 13, 14, 7}, {3, 4, 5, 6}};  // [col][row]
  return kIndex[col][row];
}

bool IsCentre(int col, int row) {
  return col >= 1 && col <= 2 && row >= 1 && row <= 2;
}

const std::vector<GroupOrder>& Orders() {
  static const std::vector<GroupOrder> kOrders = {
      {70, 4, [](int, int r) { return r; }},
      {71, 4, [](int c, int) { return c; }},
      {72, 16, SpiralIndex},
      {73, 13, [](int c, int r) { return std::min(SpiralIndex(c, r), 12); }},
      {74, 2, [](int c, int r) { return IsCentre(c, r) ? 0 : 1; }},
      {75, 2, [](int c, int r) { return IsCentre(c, r) ? 1 : 0; }},
      {76, 7, [](int c, int r) { return c + r; }},
      {77, 7, [](int c, int r) { return 6 - (c + r); }},
      {78, 4, [](int c, int r) { return std::min(c + r, 6 - (c + r)); }},
  };
  return kOrders;
}

// At the last turning frame of each group (c = 24), the middle of every tile shows NEW when its
// group has turned or is turning and OLD when its group is still to come.
TEST(TileFlips, GroupsTurnInTheirOrderAndFramesPerGroup) {
  EffectHarness h(640, 480);
  for (const GroupOrder& order : Orders()) {
    for (int16_t speed : {int16_t{1}, int16_t{4}}) {
      SCOPED_TRACE("transition " + std::to_string(order.transition) + " speed " + std::to_string(speed));
      const int per_group = speed == 1 ? 25 : 13;
      RunOptions o;
      o.transition = order.transition;
      o.speed = speed;
      o.record_calls = false;
      o.keep_frames = false;
      std::vector<std::string> faults;
      o.on_frame = [&](int frame_no, const QImage& img) {
        if (frame_no % per_group != per_group - 1) return;
        const int group = frame_no / per_group;
        for (int col = 0; col < 4; ++col) {
          for (int row = 0; row < 4; ++row) {
            const auto got = test::Origin(img.pixel(col * 160 + 80, row * 120 + 60)).source;
            const auto want = order.group_of(col, row) <= group ? test::Source::New : test::Source::Old;
            if (got != want) {
              faults.push_back("group " + std::to_string(group) + " tile (" + std::to_string(col) + "," +
                               std::to_string(row) + ")");
            }
          }
        }
      };
      const EffectRun r = h.Run(o);
      EXPECT_EQ(r.frame_count, order.groups * per_group + 1);  // the dispatcher refreshes once more
      EXPECT_EQ(r.yield_count, order.groups * per_group);
      EXPECT_TRUE(faults.empty()) << faults.front();
    }
  }
}

// --- Rows and columns ------------------------------------------------------------------------

TEST(TileFlipBands, WorkedFrameOfRowBandTwo) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 70, 1));
  // Band 2 starts at frame 51; c = 18 is its 18th frame. The first loop is (1,2) then (3,2).
  const auto& f = frames[50 + 17];
  const auto strips = Strips(f);
  ASSERT_EQ(strips.size(), 2u * 21 + 2u * 16);
  EXPECT_EQ(Dst(strips[0]), (Box{316, 384, 6, 192}));
  EXPECT_EQ(Dst(strips[2]), (Box{322, 385, 6, 190}));
  EXPECT_EQ(Dst(strips[40]), (Box{436, 414, 6, 132}));
  EXPECT_EQ(Src(strips[40]), (Box{496, 384, 12, 192}));
  EXPECT_EQ(strips[40].src, h.pics.NewDC());
  EXPECT_EQ(Src(strips[1]), (Box{768, 384, 12, 192}));  // tile (3,2) strip 0
  EXPECT_EQ(Src(strips[42]), (Box{0, 384, 256, 12}));   // then (0,2) and (2,2) in row strips
  EXPECT_EQ(Src(strips[43]), (Box{512, 384, 256, 12}));
  EXPECT_EQ(Boxes(f, Op::FillBox), (std::vector<Box>{{0, 384, 1024, 576}}));
}

TEST(TileFlipBands, ColumnBandZeroTurnsItsRowStripTilesFirst) {
  EffectHarness h(640, 480);
  const auto frames = Frames(RunT(h, 71, 1));
  // c = 4, first half: tile (0,0) bottom edge recedes, x = (c i) \ 4, y = 8 i + 4 * 5.
  const auto first = Strips(frames[3]);
  ASSERT_EQ(first.size(), 2u * 10 + 2u * 13);
  EXPECT_EQ(Dst(first[2 * 3]), (Box{3, 44, 154, 8}));
  EXPECT_EQ(Src(first[2 * 3]), (Box{0, 36, 160, 12}));
  EXPECT_EQ(Src(first[1]), (Box{0, 240, 160, 12}));   // (0,2)
  EXPECT_EQ(Src(first[20]), (Box{0, 120, 12, 120}));  // then (0,1)
  // c = 20, second half: the top edge recedes, x = (u j) \ 4 with j = 9 - i.
  const auto second = Strips(frames[19]);
  EXPECT_EQ(Dst(second[2 * 3]), (Box{6, 44, 148, 8}));
  EXPECT_EQ(second[0].src, h.pics.NewDC());
}

TEST(TileFlipBands, BandEndCopiesExactlyTheBandAndLeavesTheNextLineCleared) {
  EffectHarness h(64, 48);
  const EffectRun r = RunT(h, 70, 1, /*keep_frames=*/true);
  const auto frames = Frames(r);
  EXPECT_EQ(Boxes(frames[24], Op::StretchBlt), std::vector<Box>{});
  EXPECT_EQ(Boxes(frames[24], Op::FillBox), (std::vector<Box>{{0, 0, 64, 12}}));
  EXPECT_EQ(Boxes(frames[24], Op::BitBlt), (std::vector<Box>{{0, 0, 64, 12}}));
  // The band's end frame: band 0 NEW, row 12 in the background colour, the rest OLD.
  const QImage& img = r.frames[24];
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(test::Origin(img.pixel(x, 11)).source, test::Source::New);
    EXPECT_EQ(test::Origin(img.pixel(x, 12)).source, test::Source::Background);
    EXPECT_EQ(test::Origin(img.pixel(x, 13)).source, test::Source::Old);
  }
}

TEST(TileFlipBands, OddSizeRoundsEachBandsOriginAndSizeApart) {
  // H = 4k + 2 with k = 11: cell_height = 11.5 rounds to 12, half_height = 23, row 3 at 34.5 -> 34.
  EffectHarness h(40, 46);
  const auto frames = Frames(RunT(h, 70, 4));
  std::vector<Box> blits;
  for (int band = 0; band < 4; ++band) {
    const auto b = Boxes(frames[size_t(band * 13 + 12)], Op::BitBlt);
    blits.insert(blits.end(), b.begin(), b.end());
  }
  EXPECT_EQ(blits, (std::vector<Box>{
                       {0, 0, 40, 12}, {0, 12, 40, 12}, {0, 23, 40, 12}, {0, 34, 40, 12}, {0, 0, 40, 46}}));
}

// --- Spiral ------------------------------------------------------------------------------------

TEST(TileFlipSpiral, WorkedTileOneAt640x480) {
  EffectHarness h(640, 480);
  const auto frames = Frames(RunT(h, 72, 1));
  // Group 1 is tile (1,0): c = 4 in its 4th frame, c = 20 in its 20th.
  const auto first = Strips(frames[25 + 3]);
  const auto second = Strips(frames[25 + 19]);
  ASSERT_EQ(first.size(), 13u);
  ASSERT_EQ(second.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(Dst(first[size_t(i)]), (Box{184 + 8 * i, 12 - i, 8, 96 + 2 * i})) << i;
    EXPECT_EQ(Src(first[size_t(i)]), (Box{160 + 12 * i, 0, 12, 120})) << i;
    EXPECT_EQ(first[size_t(i)].src, h.pics.OldDC());
    EXPECT_EQ(Dst(second[size_t(i)]), (Box{184 + 8 * i, i, 8, 120 - 2 * i})) << i;
    EXPECT_EQ(second[size_t(i)].src, h.pics.NewDC());
  }
  // The tile's clear box and its group-end blit, one pixel larger than the tile.
  EXPECT_EQ(Boxes(frames[25 + 24], Op::FillBox), (std::vector<Box>{{160, 0, 320, 120}}));
  EXPECT_EQ(Boxes(frames[25 + 24], Op::BitBlt), (std::vector<Box>{{160, 0, 161, 121}}));
}

TEST(TileFlipSpiral, PausesTenMillisecondsAfterEveryTurningFrameOnly) {
  EffectHarness h(96, 96);
  for (int16_t speed : {int16_t{1}, int16_t{5}}) {
    RunOptions o;
    o.transition = 72;
    o.speed = speed;
    o.keep_frames = false;
    const EffectRun r = h.Run(o);
    const int per_group = speed == 1 ? 25 : 13;
    std::vector<test::SleepCall> want;
    for (int f = 0; f < 16 * per_group; ++f) {
      if (f % per_group != per_group - 1) want.push_back({10, f});
    }
    EXPECT_EQ(r.sleeps, want) << "speed " << speed;
  }
  // The other tile flips do not pause.
  EXPECT_TRUE(RunT(h, 74, 1).sleeps.empty());
}

TEST(TileFlipSpiral, CentreBlockTurnsTogetherAsTheLastGroupOfModeTwo) {
  EffectHarness h(96, 96);  // tiles 24 x 24: two strips each
  const auto frames = Frames(RunT(h, 73, 1));
  ASSERT_EQ(frames.size(), 13u * 25 + 1);
  const size_t start = 12 * 25;
  // First half: (1,1) and (2,2) in loops of their own, then (2,1) and (1,2) strip by strip.
  std::vector<Box> first;
  for (const auto& c : Strips(frames[start])) first.push_back(Src(c));
  EXPECT_EQ(first, (std::vector<Box>{{24, 24, 24, 12},
                                     {24, 36, 24, 12},
                                     {48, 48, 24, 12},
                                     {48, 60, 24, 12},
                                     {48, 24, 12, 24},
                                     {24, 48, 12, 24},
                                     {60, 24, 12, 24},
                                     {36, 48, 12, 24}}));
  // Second half: the shared column loop before (2,2).
  std::vector<Box> second;
  for (const auto& c : Strips(frames[start + 12])) second.push_back(Src(c));
  EXPECT_EQ(second, (std::vector<Box>{{24, 24, 24, 12},
                                      {24, 36, 24, 12},
                                      {48, 24, 12, 24},
                                      {24, 48, 12, 24},
                                      {60, 24, 12, 24},
                                      {36, 48, 12, 24},
                                      {48, 48, 24, 12},
                                      {48, 60, 24, 12}}));
  const auto& end = frames[start + 24];
  EXPECT_EQ(Boxes(end, Op::FillBox),
            (std::vector<Box>{{24, 24, 48, 48}, {48, 24, 72, 48}, {48, 48, 72, 72}, {24, 48, 48, 72}}));
  EXPECT_EQ(Boxes(end, Op::BitBlt),
            (std::vector<Box>{
                {24, 24, 25, 25}, {48, 24, 25, 25}, {48, 48, 25, 25}, {24, 48, 25, 25}, {0, 0, 96, 96}}));
}

// --- Centre and ring ---------------------------------------------------------------------------

TEST(TileFlipCentreRing, WorkedTileTwoOneAndTheRingOrder) {
  EffectHarness h(640, 480);
  const auto frames = Frames(RunT(h, 74, 1));
  // Centre stage, c = 4: (1,1) and (2,2) row strips (10 each), then (2,1) and (1,2) interleaved.
  const auto centre = Strips(frames[3]);
  ASSERT_EQ(centre.size(), 2u * 10 + 2u * 13);
  for (int i : {0, 5, 12}) {
    const int d = (4 * i) / 4;
    EXPECT_EQ(Dst(centre[size_t(20 + 2 * i)]), (Box{320 + 8 * i + 24, 120 + d, 8, 120 - 2 * d})) << i;
    EXPECT_EQ(Src(centre[size_t(20 + 2 * i)]), (Box{320 + 12 * i, 120, 12, 120})) << i;
  }
  // Second half, c = 20 (u = 4): the left edge recedes, d' = (4 j) \ 4 with j = 12 - i.
  const auto centre2 = Strips(frames[19]);
  EXPECT_EQ(Dst(centre2[20 + 2 * 2]), (Box{320 + 8 * 2 + 24, 120 + 10, 8, 100}));
  // Ring stage: column tiles lead with (1,0) in the first half and (0,1) in the second.
  const auto ring1 = Strips(frames[25]);
  const auto ring2 = Strips(frames[25 + 12]);
  ASSERT_EQ(ring1.size(), 6u * 13 + 6u * 10);
  EXPECT_EQ(Src(ring1[0]), (Box{160, 0, 12, 120}));
  EXPECT_EQ(Src(ring1[5]), (Box{320, 360, 12, 120}));  // (2,3) ends the first strip step
  EXPECT_EQ(Src(ring2[0]), (Box{0, 120, 12, 120}));
  EXPECT_EQ(Src(ring1[6 * 13]), (Box{0, 0, 160, 12}));  // then the row tiles from (0,0)
  EXPECT_EQ(Src(ring1[6 * 13 + 5]), (Box{480, 360, 160, 12}));
}

TEST(TileFlipCentreRing, StageClearsAndStageEndBlits) {
  EffectHarness h(640, 480);
  const auto centre_first = Frames(RunT(h, 74, 4));
  EXPECT_EQ(Boxes(centre_first[0], Op::FillBox), (std::vector<Box>{{160, 120, 480, 360}}));
  EXPECT_EQ(Boxes(centre_first[12], Op::BitBlt), (std::vector<Box>{{160, 120, 322, 242}}));
  EXPECT_EQ(Boxes(centre_first[13], Op::FillBox),
            (std::vector<Box>{{0, 0, 640, 120}, {480, 0, 640, 480}, {0, 360, 640, 480}, {0, 0, 160, 480}}));
  EXPECT_EQ(Boxes(centre_first[25], Op::BitBlt), (std::vector<Box>{{0, 0, 640, 480}}));

  const auto ring_first = Frames(RunT(h, 75, 4));
  EXPECT_EQ(Boxes(ring_first[12], Op::BitBlt),
            (std::vector<Box>{{0, 0, 640, 121}, {480, 0, 161, 480}, {0, 360, 640, 121}, {0, 0, 161, 480}}));
  EXPECT_EQ(Boxes(ring_first[13], Op::FillBox), (std::vector<Box>{{160, 120, 480, 360}}));
  EXPECT_EQ(Boxes(ring_first[25], Op::BitBlt), (std::vector<Box>{{0, 0, 640, 480}}));
}

// --- Diagonals ---------------------------------------------------------------------------------

TEST(TileFlipDiagonal, WorkedTilesThreeOneAndZeroOne) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 76, 1));
  // Diagonal 4 (tiles (1,3), (2,2), (3,1), row strips) starts at frame 101; c = 5.
  const auto d4 = Strips(frames[100 + 4]);
  ASSERT_EQ(d4.size(), 3u * 16);
  const int c = 5;
  for (int i : {0, 7, 15}) {
    const int j = 15 - i, d = (c * j) / 4;
    const auto& s = d4[size_t(3 * i + 2)];  // (3,1) is the third tile of each strip step
    EXPECT_EQ(Src(s), (Box{768, 192 + 12 * i, 256, 12})) << i;
    EXPECT_EQ(Dst(s), (Box{768 + d, 192 + (12 - c) * i + c * 8, 256 - 2 * d, 12 - c})) << i;
  }
  // Diagonal 1 ((0,1), (1,0), column strips), c = 20 (u = 4): the left edge of (0,1) recedes.
  const auto d1 = Strips(frames[25 + 19]);
  ASSERT_EQ(d1.size(), 2u * 21);
  for (int i : {0, 20}) {
    const int j = 20 - i, d = (4 * j) / 4;
    EXPECT_EQ(Dst(d1[size_t(2 * i)]), (Box{8 * i + 4 * 10, 192 + d, 8, 192 - 2 * d})) << i;
    EXPECT_EQ(d1[size_t(2 * i)].src, h.pics.NewDC());
  }
}

TEST(TileFlipDiagonal, TwoWavesTurnTogetherAndMeetInTheMiddle) {
  EffectHarness h(1024, 768);
  const auto frames = Frames(RunT(h, 78, 1));
  ASSERT_EQ(frames.size(), 4u * 25 + 1);
  // Group 2: diagonals 2 and 4, six tiles of 16 row strips, in two loops.
  const auto g2 = Strips(frames[50]);
  ASSERT_EQ(g2.size(), 96u);
  EXPECT_EQ(Src(g2[0]), (Box{0, 384, 256, 12}));     // (0,2) opens diagonal 2
  EXPECT_EQ(Src(g2[48]), (Box{256, 576, 256, 12}));  // (1,3) opens diagonal 4
  EXPECT_EQ(Boxes(frames[50], Op::FillBox).size(), 6u);
  EXPECT_EQ(Boxes(frames[74], Op::BitBlt).size(), 6u);
  // Group 3: the middle diagonal alone, the last.
  EXPECT_EQ(Strips(frames[75]).size(), 4u * 21);
  EXPECT_EQ(Boxes(frames[99], Op::BitBlt), (std::vector<Box>{{0, 576, 257, 193},
                                                             {256, 384, 257, 193},
                                                             {512, 192, 257, 193},
                                                             {768, 0, 257, 193},
                                                             {0, 0, 1024, 768}}));
}

TEST(TileFlipDiagonal, OddWidthRoundsTileOriginsAndBlits) {
  // W = 4k + 2 with k = 11 odd: columns at 0, 12, 23, 34; every blit 12 wide.
  EffectHarness h(46, 40);
  const auto frames = Frames(RunT(h, 77, 4));
  // Mode 2 starts with (3,3) and ends with (0,0).
  EXPECT_EQ(Boxes(frames[12], Op::BitBlt), (std::vector<Box>{{34, 30, 12, 11}}));
  EXPECT_EQ(Boxes(frames[13 * 3 + 12], Op::BitBlt),
            (std::vector<Box>{{0, 30, 12, 11}, {12, 20, 12, 11}, {23, 10, 12, 11}, {34, 0, 12, 11}}));
  EXPECT_EQ(Boxes(frames[13 * 6 + 12], Op::BitBlt), (std::vector<Box>{{0, 0, 12, 11}, {0, 0, 46, 40}}));
}

}  // namespace
}  // namespace mv
