// The split screens, the mixed-axis quadrants and the cross flips in quadrants: panel orders,
// receding edges and count-down starts on worked numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

// Strip `index` of a frame, where the strips are drawn as a run at speed 5 draws them.
struct StripSpot {
  int16_t transition;
  size_t frame;  // 640 x 480, speed 5: frame 4 is c = 20 (k = 20), frame 6 is c = 30 (k = 18)
  size_t index;
  Box dst;
};

void PrintTo(const StripSpot& s, std::ostream* os) {
  *os << "T" << s.transition << " frame " << s.frame << " strip " << s.index;
}

class At640x480 : public testing::TestWithParam<std::vector<StripSpot>> {};

TEST_P(At640x480, StripsInOrder) {
  EffectHarness h(640, 480);
  const std::vector<StripSpot>& spots = GetParam();
  const auto frames = Frames(RunT(h, spots.front().transition, 5));
  for (const StripSpot& s : spots) {
    SCOPED_TRACE(testing::PrintToString(s));
    const auto strips = Strips(frames[s.frame - 1]);
    ASSERT_LT(s.index, strips.size());
    EXPECT_EQ(Dst(strips[s.index]), s.dst);
    EXPECT_EQ(strips[s.index].src, s.frame < 6 ? h.pics.OldDC() : h.pics.NewDC());
  }
}

// Halves: 13 strips of 320 x 480, offset 6; the right half recedes on its left edge first.
const std::vector<StripSpot> kLayout1 = {
    {18, 4, 0, {120, 0, 4, 480}},
    {18, 4, 1, {440, 60, 4, 360}},
    {18, 4, 24, {168, 60, 4, 360}},
    {18, 4, 25, {488, 0, 4, 480}},
};
// Quarters of 160, 6 strips, offset 3, drawn 0, 2, 1, 3; the count-down from n - 1 leaves the
// strip at the edge that does not recede full length.
const std::vector<StripSpot> kLayout2 = {
    {19, 4, 0, {60, 0, 4, 480}},    {19, 4, 1, {380, 25, 4, 430}}, {19, 4, 2, {220, 0, 4, 480}},
    {19, 4, 3, {540, 25, 4, 430}},  {19, 4, 20, {80, 25, 4, 430}}, {19, 4, 21, {400, 0, 4, 480}},
    {19, 4, 22, {240, 25, 4, 430}}, {19, 4, 23, {560, 0, 4, 480}},
};
// Column quadrants, 13 strips of 320 x 240, count-down from n: top-right, bottom-left,
// top-left, bottom-right in the first half, bottom-left, top-right, bottom-right, top-left in the
// second; a quadrant receding on the left insets its right-most strip by k \ 4 too.
const std::vector<StripSpot> kLayout3 = {
    {20, 4, 0, {440, 65, 4, 110}},   {20, 4, 1, {120, 240, 4, 240}},  {20, 4, 2, {120, 65, 4, 110}},
    {20, 4, 3, {440, 240, 4, 240}},  {20, 4, 48, {488, 5, 4, 230}},   {20, 4, 49, {168, 300, 4, 120}},
    {20, 4, 50, {168, 5, 4, 230}},   {20, 4, 51, {488, 300, 4, 120}}, {20, 6, 0, {108, 298, 6, 124}},
    {20, 6, 1, {428, 0, 6, 240}},    {20, 6, 2, {428, 298, 6, 124}},  {20, 6, 3, {108, 0, 6, 240}},
    {20, 6, 48, {180, 244, 6, 232}}, {20, 6, 49, {500, 54, 6, 132}},  {20, 6, 50, {500, 244, 6, 232}},
    {20, 6, 51, {180, 54, 6, 132}},
};
// Row quadrants, 10 strips of 320 x 240, offset 5, count-down from n.
const std::vector<StripSpot> kLayout4 = {
    {21, 4, 0, {0, 100, 320, 4}},    {21, 4, 1, {370, 100, 220, 4}}, {21, 4, 2, {320, 340, 320, 4}},
    {21, 4, 3, {50, 340, 220, 4}},   {21, 4, 36, {45, 136, 230, 4}}, {21, 4, 37, {325, 136, 310, 4}},
    {21, 4, 38, {365, 376, 230, 4}}, {21, 4, 39, {5, 376, 310, 4}},
};
const std::vector<StripSpot> kLayout5 = {
    {22, 4, 0, {0, 100, 320, 4}},
    {22, 4, 1, {370, 340, 220, 4}},
    {22, 4, 2, {320, 100, 320, 4}},
    {22, 4, 3, {50, 340, 220, 4}},
};
// Mixed-axis quadrants: the column pair, then the row pair (13 and 10 strips), count-down n - 1.
const std::vector<StripSpot> kMixed1 = {
    {26, 4, 0, {440, 60, 4, 120}},   {26, 4, 1, {120, 240, 4, 240}},  {26, 4, 26, {0, 100, 320, 4}},
    {26, 4, 27, {365, 340, 230, 4}}, {26, 6, 0, {108, 294, 6, 132}},  {26, 6, 1, {428, 0, 6, 240}},
    {26, 6, 26, {40, 90, 240, 6}},   {26, 6, 27, {320, 330, 320, 6}},
};
const std::vector<StripSpot> kMixed2 = {
    {27, 4, 0, {120, 60, 4, 120}},  {27, 4, 1, {440, 240, 4, 240}}, {27, 4, 26, {320, 100, 320, 4}},
    {27, 4, 27, {45, 340, 230, 4}}, {27, 6, 0, {428, 294, 6, 132}}, {27, 6, 1, {108, 0, 6, 240}},
    {27, 6, 26, {360, 90, 240, 6}}, {27, 6, 27, {0, 330, 320, 6}},
};
// Cross flips in quadrants. Drawn one layer after another (28) the row layers count down from
// m - 1 in the first half and from m in the second; interleaved (30) always from m.
const std::vector<StripSpot> kCrossLayered = {
    {28, 4, 45, {320, 376, 320, 4}},  // bottom-right row strip 9, e = 0
    {28, 6, 44, {4, 144, 312, 6}},    // top-left row strip 9, e = 1
};
const std::vector<StripSpot> kCrossInterleaved = {
    {30, 4, 77, {325, 376, 310, 4}},  // bottom-right row strip 9, e = 1
};

INSTANTIATE_TEST_SUITE_P(SplitScreen, At640x480,
                         testing::Values(kLayout1, kLayout2, kLayout3, kLayout4, kLayout5),
                         [](const auto& i) { return "T" + std::to_string(i.param.front().transition); });
INSTANTIATE_TEST_SUITE_P(Quadrants, At640x480,
                         testing::Values(kMixed1, kMixed2, kCrossLayered, kCrossInterleaved),
                         [](const auto& i) { return "T" + std::to_string(i.param.front().transition); });

TEST(FlipSplitScreen, RowQuadrantsAt1024x768) {
  // Layout 4, c = 20: the top-left quadrant recedes at the bottom, the top-right at the top
  // (e = 16 - i).
  EffectHarness h(1024, 768);
  const auto s = Strips(Frames(RunT(h, 21, 5))[3]);
  ASSERT_EQ(s.size(), 64u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Dst(s[size_t(4 * i)]), (Box{5 * i, 4 * i + 160, 512 - 10 * i, 4})) << "strip " << i;
    EXPECT_EQ(Src(s[size_t(4 * i)]), (Box{0, 24 * i, 512, 24}));
    EXPECT_EQ(Dst(s[size_t(4 * i + 1)]), (Box{592 - 5 * i, 4 * i + 160, 352 + 10 * i, 4})) << "strip " << i;
    EXPECT_EQ(Src(s[size_t(4 * i + 1)]), (Box{512, 24 * i, 512, 24}));
  }
}

TEST(FlipSplitScreen, QuartersOnHalfPixelsRoundHalvesToEven) {
  // W = 198: quarters at 0, 49.5, 99 and 148.5, spans of 49.5 rounded to 50 (2 strips, offset 1).
  EffectHarness h(198, 48);
  const auto s = Strips(Frames(RunT(h, 19, 1))[0]);
  ASSERT_EQ(s.size(), 8u);
  // Drawn quarter 0, 2, 1, 3 for each strip index.
  const int dst_x[] = {1, 100, 50, 150, 24, 123, 74, 172};
  const int src_x[] = {0, 99, 50, 148, 24, 123, 74, 172};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Dst(s[i]), (Box{dst_x[i], 0, 23, 48})) << "strip " << i;
    EXPECT_EQ(Src(s[i]), (Box{src_x[i], 0, 24, 48})) << "strip " << i;
  }
}

TEST(FlipCrossQuadrants, WorkedStripAt1024x768InBothOrders) {
  // c = 12: column strip 3 of the top-right quadrant, e = 21 - 3.
  EffectHarness h(1024, 768);
  for (const auto& [transition, index] :
       {std::pair{int16_t{28}, size_t{6}}, std::pair{int16_t{30}, size_t{24}}}) {
    const auto s = Strips(Frames(RunT(h, transition, 4))[2]);
    ASSERT_EQ(s.size(), 148u);
    EXPECT_EQ(Dst(s[index]), (Box{668, 54, 12, 276})) << "T" << transition;
    EXPECT_EQ(Src(s[index]), (Box{584, 0, 24, 384})) << "T" << transition;
    EXPECT_EQ(s[index].src, h.pics.OldDC());
  }
}

TEST(FlipCrossQuadrants, InterleavedOrderColumnsBeforeRowsForEachIndex) {
  // 640 x 480: 13 column strips and 10 row strips per quadrant. Indexes 0 to 9 draw the four
  // quadrants' column strips and then their row strips; 10 to 12 only column strips.
  EffectHarness h(640, 480);
  const auto frames = Frames(RunT(h, 30, 5));
  for (size_t f : {size_t{3}, size_t{5}}) {
    const auto s = Strips(frames[f]);
    ASSERT_EQ(s.size(), 92u);
    auto is_row = [](const gdi::DrawCall& c) { return c.sw == 320 && c.sh == 24; };
    for (size_t n = 0; n < 92; ++n) EXPECT_EQ(is_row(s[n]), n < 80 && n % 8 >= 4) << "strip " << n;
    // Column quadrants top-right, bottom-left, top-left, bottom-right; in the second half
    // bottom-left, top-right, bottom-right, top-left. Rows top-left, bottom-right, top-right,
    // bottom-left.
    const int first_cols[][2] = {{320, 0}, {0, 240}, {0, 0}, {320, 240}};
    const int second_cols[][2] = {{0, 240}, {320, 0}, {320, 240}, {0, 0}};
    const int rows[][2] = {{0, 0}, {320, 240}, {320, 0}, {0, 240}};
    for (size_t q = 0; q < 4; ++q) {
      const auto& col = f == 3 ? first_cols[q] : second_cols[q];
      EXPECT_EQ((std::pair{s[q].sx, s[q].sy}), (std::pair{col[0], col[1]})) << "frame " << f + 1;
      EXPECT_EQ((std::pair{s[4 + q].sx, s[4 + q].sy}), (std::pair{rows[q][0], rows[q][1]}))
          << "frame " << f + 1;
    }
  }
}

TEST(FlipCrossQuadrants, PictureChoiceTwoLeavesTheFirstLayersOnTheOtherPicture) {
  // T29 at 100 x 60, speed 2, c = 48: every layer flat (2 column strips, 1 row strip per
  // quadrant). The layer drawn last is NEW; the one under it OLD shows where the last does not
  // reach; the rest is background.
  EffectHarness h(100, 60);
  const EffectRun r = RunT(h, 29, 2, /*keep_frames=*/true);
  ASSERT_GE(r.frames.size(), 24u);
  const QImage& f = r.frames[23];
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      const int lx = x % 50, ly = y % 30;
      const bool rows_on_top = (x >= 50) == (y < 30);  // top-right and bottom-left
      const bool in_cols = lx < 48, in_rows = ly < 24;
      Source want = Source::Background;
      if (rows_on_top ? in_rows : in_cols) {
        want = Source::New;
      } else if (rows_on_top ? in_cols : in_rows) {
        want = Source::Old;
      }
      const PixelOrigin got = Origin(f.pixel(x, y));
      ASSERT_EQ(got.source, want) << x << "," << y;
      if (want != Source::Background) {
        ASSERT_EQ((std::pair{got.x, got.y}), (std::pair{x, y})) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace mv::test
