// The geometry of one strip, on worked numbers computed by hand from the rule.
#include <gtest/gtest.h>

#include <vector>

#include "transitions/core/strip_renderer.h"

namespace mv {

void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}

namespace {

Panel Whole(StripAxis axis, int W, int H) {
  return PanelOf(axis, RealRect{0, 0, double(W), double(H)});
}

struct StripCase {
  const char* what;
  Panel panel;
  int T, k, i, e;
  Packing packing;
  Rect dst, src;
};

void PrintTo(const StripCase& c, std::ostream* os) {
  *os << c.what << " i=" << c.i;
}

class StripAtTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripAtTest, DestinationAndSource) {
  const StripCase& c = GetParam();
  const StripRects r = StripAt(c.panel, c.T, c.k, c.i, c.e, c.packing);
  EXPECT_EQ(r.dst, c.dst);
  EXPECT_EQ(r.src, c.src);
}

constexpr Packing kCentred = Packing::Centred();
const Panel k120x96Cols = Whole(StripAxis::Columns, 120, 96);
const Panel k120x96Rows = Whole(StripAxis::Rows, 120, 96);
const Panel k1024Cols = Whole(StripAxis::Columns, 1024, 768);

INSTANTIATE_TEST_SUITE_P(
    WholePicture, StripAtTest,
    testing::Values(
        // Transition 8 at 120 x 96, speed 5, first frame (c = 5, OLD, e = i).
        StripCase{"T8 c=5", k120x96Cols, 24, 5, 0, 0, kCentred, {10, 0, 19, 96}, {0, 0, 24, 96}},
        StripCase{"T8 c=5", k120x96Cols, 24, 5, 1, 1, kCentred, {29, 1, 19, 94}, {24, 0, 24, 96}},
        StripCase{"T8 c=5", k120x96Cols, 24, 5, 2, 2, kCentred, {48, 2, 19, 92}, {48, 0, 24, 96}},
        StripCase{"T8 c=5", k120x96Cols, 24, 5, 3, 3, kCentred, {67, 3, 19, 90}, {72, 0, 24, 96}},
        StripCase{"T8 c=5", k120x96Cols, 24, 5, 4, 4, kCentred, {86, 5, 19, 86}, {96, 0, 24, 96}},
        // Same run, c = 45 (NEW, k = 3, e = j = 4 - i).
        StripCase{"T8 c=45", k120x96Cols, 24, 3, 0, 4, kCentred, {6, 3, 21, 90}, {0, 0, 24, 96}},
        StripCase{"T8 c=45", k120x96Cols, 24, 3, 3, 1, kCentred, {69, 0, 21, 96}, {72, 0, 24, 96}},
        StripCase{"T8 c=45", k120x96Cols, 24, 3, 4, 0, kCentred, {90, 0, 21, 96}, {96, 0, 24, 96}},
        // Transition 5 (row strips) at c = 5.
        StripCase{"T5 c=5", k120x96Rows, 24, 5, 0, 0, kCentred, {0, 10, 120, 19}, {0, 0, 120, 24}},
        StripCase{"T5 c=5", k120x96Rows, 24, 5, 3, 3, kCentred, {3, 67, 114, 19}, {0, 72, 120, 24}},
        // 1024 x 768, transition 8: c = 12, c = 23, and c = 36 (k = 12, e = j).
        StripCase{"1024 c=12", k1024Cols, 24, 12, 0, 0, kCentred, {252, 0, 12, 768}, {0, 0, 24, 768}},
        StripCase{"1024 c=12", k1024Cols, 24, 12, 41, 41, kCentred, {744, 123, 12, 522}, {984, 0, 24, 768}},
        StripCase{"1024 c=23", k1024Cols, 24, 23, 41, 41, kCentred, {524, 235, 1, 298}, {984, 0, 24, 768}},
        StripCase{"1024 c=36", k1024Cols, 24, 12, 0, 41, kCentred, {252, 123, 12, 522}, {0, 0, 24, 768}},
        // Cross layer at 1024 x 768, c = 12: column strip 10.
        StripCase{"cross", k1024Cols, 24, 12, 10, 10, kCentred, {372, 30, 12, 708}, {240, 0, 24, 768}}));

// Origins on half pixels (W = 198: a quarter is 49.5). Halves go to the even neighbour, and the
// integers are added before the one rounding, so consecutive strips alternate; rounding halves
// away from zero would give 51, 63, 85, 173 and a source at 149.
INSTANTIATE_TEST_SUITE_P(
    HalfPixelOrigins, StripAtTest,
    testing::Values(
        StripCase{"W198 q1",
                  {StripAxis::Columns, 49.5, 0, 49.5, 48},
                  24,
                  1,
                  0,
                  0,
                  kCentred,
                  {50, 0, 23, 48},
                  {50, 0, 24, 48}},
        StripCase{"W198 q1",
                  {StripAxis::Columns, 49.5, 0, 49.5, 48},
                  24,
                  1,
                  1,
                  0,
                  kCentred,
                  {74, 0, 23, 48},
                  {74, 0, 24, 48}},
        StripCase{"W198 q3",
                  {StripAxis::Columns, 148.5, 0, 49.5, 48},
                  24,
                  1,
                  0,
                  0,
                  kCentred,
                  {150, 0, 23, 48},
                  {148, 0, 24, 48}},
        StripCase{"W198 q3",
                  {StripAxis::Columns, 148.5, 0, 49.5, 48},
                  24,
                  1,
                  1,
                  0,
                  kCentred,
                  {172, 0, 23, 48},
                  {172, 0, 24, 48}},
        // Tile (1,0) at 198 x 96, c = 1: span nearest(49.5) = 50, 4 strips, offset 2, length 24.
        StripCase{
            "W198 tile", TilePanel(198, 96, {1, 0}), 12, 1, 0, 3, kCentred, {52, 0, 11, 24}, {50, 0, 12, 24}},
        StripCase{
            "W198 tile", TilePanel(198, 96, {1, 0}), 12, 1, 1, 2, kCentred, {62, 0, 11, 24}, {62, 0, 12, 24}},
        StripCase{
            "W198 tile", TilePanel(198, 96, {1, 0}), 12, 1, 2, 1, kCentred, {74, 0, 11, 24}, {74, 0, 12, 24}},
        StripCase{
            "W198 tile", TilePanel(198, 96, {1, 0}), 12, 1, 3, 0, kCentred, {84, 0, 11, 24}, {86, 0, 12, 24}},
        // Odd height: the across origin and length of a bottom half stay reals until rounded.
        StripCase{"H75 rows",
                  {StripAxis::Columns, 0, 37.5, 48, 37.5},
                  24,
                  6,
                  1,
                  1,
                  kCentred,
                  {24, 38, 18, 36},
                  {24, 38, 24, 38}}));

// The edge packings of the door flips and the two faces of a cube pair, 1024 x 768.
INSTANTIATE_TEST_SUITE_P(
    OtherPackings, StripAtTest,
    testing::Values(
        // Door folding to the near edge, shift 2, c = 23: strips 1 px thick from x = -2.
        StripCase{"near", k1024Cols, 24, 23, 0, 41, Packing::NearEdge(2), {-2, 235, 1, 298}, {0, 0, 24, 768}},
        StripCase{"near", k1024Cols, 24, 23, 41, 0, Packing::NearEdge(2), {39, 0, 1, 768}, {984, 0, 24, 768}},
        // Door of 400 px opening from the far edge at c = 25 (k = 23): x = 368 + i.
        StripCase{"far",
                  {StripAxis::Columns, 400, 0, 400, 600},
                  24,
                  23,
                  15,
                  15,
                  Packing::FarEdge(),
                  {783, 86, 1, 428},
                  {760, 0, 24, 600}},
        // Cube pair at c = 1: the leaving face (near, shift 1, k = c, e = j) and the arriving face
        // (far, k = T - c, e = i).
        StripCase{"cube leaving",
                  k1024Cols,
                  24,
                  1,
                  0,
                  41,
                  Packing::NearEdge(1),
                  {-1, 10, 23, 748},
                  {0, 0, 24, 768}},
        StripCase{"cube arriving",
                  k1024Cols,
                  24,
                  23,
                  41,
                  41,
                  Packing::FarEdge(),
                  {1007, 235, 1, 298},
                  {984, 0, 24, 768}}));

// The ten worked strips of the tile-turn rule at 1024 x 768.
TEST(TileTurnRule, WorkedStripsAt1024x768) {
  struct Row {
    int c;
    Tile tile;
    int i;
    Rect dst, src;
  };
  const Row rows[] = {
      {6, {1, 0}, 0, {316, 30, 6, 132}, {256, 0, 12, 192}},
      {6, {1, 0}, 20, {436, 0, 6, 192}, {496, 0, 12, 192}},
      {6, {0, 0}, 0, {0, 48, 256, 6}, {0, 0, 256, 12}},
      {6, {0, 0}, 15, {22, 138, 212, 6}, {0, 180, 256, 12}},
      {18, {0, 0}, 0, {22, 48, 212, 6}, {0, 0, 256, 12}},
      {18, {0, 0}, 15, {0, 138, 256, 6}, {0, 180, 256, 12}},
      {18, {1, 0}, 0, {316, 0, 6, 192}, {256, 0, 12, 192}},
      {18, {1, 0}, 20, {436, 30, 6, 132}, {496, 0, 12, 192}},
      {1, {3, 3}, 0, {771, 584, 250, 11}, {768, 576, 256, 12}},
      {13, {3, 3}, 0, {768, 664, 256, 1}, {768, 576, 256, 12}},
  };
  for (const Row& r : rows) {
    const Phase ph = PhaseOf(r.c, 12);
    const Panel p = TilePanel(1024, 768, r.tile);
    const int n = StripCount(p, 12);
    const int e = TileRecede(r.tile, ph.half) == Recede::Far ? r.i : n - 1 - r.i;
    const StripRects got = StripAt(p, 12, ph.k, r.i, e);
    EXPECT_EQ(got.dst, r.dst) << "c=" << r.c << " tile " << r.tile.col << "," << r.tile.row << " strip "
                              << r.i;
    EXPECT_EQ(got.src, r.src) << "c=" << r.c << " tile " << r.tile.col << "," << r.tile.row << " strip "
                              << r.i;
  }
}

TEST(TileTurnRule, AxesAndRecedingEdgesFollowTheCheckerboard) {
  // Per row of the grid, col 0..3: the first-half receding edge (rows: Far = bottom; columns:
  // Far = right).
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const Tile t{col, row};
      EXPECT_EQ(TileAxis(t), (col + row) % 2 == 0 ? StripAxis::Rows : StripAxis::Columns);
      EXPECT_EQ(TileRecede(t, Half::First), col % 2 == 0 ? Recede::Far : Recede::Near);
      EXPECT_EQ(TileRecede(t, Half::Second), col % 2 == 0 ? Recede::Near : Recede::Far);
    }
  }
}

// Seams: the tiles cover every column exactly once when W is a multiple of 4; otherwise a seam
// can leave a column in no tile or in two (W = 4m + 2: none for even m, two for odd m); column 3
// always ends at W.
TEST(TileTurnRule, TileSpansAndSeams) {
  auto coverage = [](int W) {
    std::vector<int> hits(W, 0);
    for (int col = 0; col < 4; ++col) {
      const Panel p = TilePanel(W, 96, {col, 1 - col % 2});  // column-strip tiles
      const int x0 = CLng(p.P);
      for (int x = x0; x < x0 + int(p.S); ++x) hits.at(x)++;
    }
    return hits;
  };
  for (int W : {96, 100, 1024}) {
    for (int h : coverage(W)) EXPECT_EQ(h, 1) << "W=" << W;
  }
  for (int W : {97, 98, 99, 1366, 1370}) {
    const Panel last = TilePanel(W, 96, {3, 0});
    EXPECT_EQ(CLng(last.P) + int(last.S), W) << "W=" << W;
  }
  const std::vector<int> w1370 = coverage(1370);  // m = 342, even: column 684 in no tile
  EXPECT_EQ(w1370[684], 0);
  const std::vector<int> w1366 = coverage(1366);  // m = 341, odd: column 683 in two tiles
  EXPECT_EQ(w1366[683], 2);
}

TEST(StripRule, CountsAndPackingOffsetRoundTheSpanFirst) {
  // half_width = 47.5 is rounded to 48 before `\`: two strips, not one.
  EXPECT_EQ(StripCount({StripAxis::Columns, 0, 0, 47.5, 10}, 24), 2);
  // Thickness 0 at k = T: the strip is still handed over, zero thick.
  EXPECT_EQ(StripAt(k1024Cols, 24, 24, 5, 5).dst.w, 0);
  // The inset is not limited: a far strip of a wide, low panel gets a negative length.
  const StripRects wide = StripAt(Whole(StripAxis::Columns, 2400, 100), 24, 23, 99, 99);
  EXPECT_EQ(wide.dst.h, 100 - 2 * ((23 * 99) / 4));
  EXPECT_LT(wide.dst.h, 0);
}

TEST(FrameLoop, PhaseOfCounter) {
  EXPECT_FALSE(PhaseOf(0, 24).drawing);
  EXPECT_EQ(PhaseOf(1, 24).half, Half::First);
  EXPECT_EQ(PhaseOf(24, 24).k, 24);
  EXPECT_EQ(PhaseOf(25, 24).half, Half::Second);
  EXPECT_EQ(PhaseOf(25, 24).k, 23);
  EXPECT_EQ(PhaseOf(48, 24).k, 0);
  EXPECT_FALSE(PhaseOf(49, 24).drawing);
  EXPECT_FALSE(PhaseOf(-3, 24).drawing);
}

TEST(CrossLayers, BandsCutTheRectangleByIntegerSpans) {
  // Crossed bands at 96 x 72 with two bands, c = 12: column bands 48 wide, row bands 36 high.
  const CrossLayer cols{StripAxis::Columns, {0, 0, 96, 72}, 2, {}};
  const CrossLayer rows{StripAxis::Rows, {0, 0, 96, 72}, 2, {}};
  EXPECT_EQ(StripAt(cols.Band(1), 24, 12, 0, 0).dst, (Rect{60, 0, 12, 72}));
  EXPECT_EQ(StripAt(cols.Band(1), 24, 12, 1, 1).dst, (Rect{72, 3, 12, 66}));
  EXPECT_EQ(StripAt(rows.Band(1), 24, 12, 0, 0).dst, (Rect{0, 36, 96, 12}));
  // 16 bands at W = 640: 40 px each, one strip, packing offset 0.
  const CrossLayer thin{StripAxis::Columns, {0, 0, 640, 480}, 16, {}};
  EXPECT_EQ(StripAt(thin.Band(3), 24, 10, 0, 0).dst, (Rect{120, 0, 14, 480}));
}

TEST(QuadrantLayouts, AxesEdgesAndOrders) {
  const QuadrantLayout& l1 = QuadrantLayoutOf(1);
  EXPECT_EQ(l1.columns[0].quadrant, Quadrant::TopRight);
  EXPECT_EQ(l1.columns[0].first, Recede::Near);
  EXPECT_EQ(l1.columns[1].quadrant, Quadrant::BottomLeft);
  EXPECT_EQ(l1.columns[1].first, Recede::Far);
  EXPECT_EQ(l1.rows[0].quadrant, Quadrant::TopLeft);
  EXPECT_EQ(l1.rows[0].first, Recede::Far);
  EXPECT_EQ(l1.rows[1].quadrant, Quadrant::BottomRight);
  EXPECT_EQ(l1.rows[1].first, Recede::Near);
  EXPECT_EQ(l1.ColumnPair(Half::Second)[0].quadrant, Quadrant::BottomLeft);
  EXPECT_EQ(l1.RowPair(Half::Second)[0].quadrant, Quadrant::TopLeft);

  const QuadrantLayout& l2 = QuadrantLayoutOf(0);  // anything but 1
  EXPECT_EQ(l2.columns[0].quadrant, Quadrant::TopLeft);
  EXPECT_EQ(l2.columns[0].first, Recede::Near);
  EXPECT_EQ(l2.columns[1].quadrant, Quadrant::BottomRight);
  EXPECT_EQ(l2.columns[1].first, Recede::Far);
  EXPECT_EQ(l2.rows[0].quadrant, Quadrant::TopRight);
  EXPECT_EQ(l2.rows[0].first, Recede::Far);
  EXPECT_EQ(l2.rows[1].quadrant, Quadrant::BottomLeft);
  EXPECT_EQ(l2.rows[1].first, Recede::Near);
  EXPECT_EQ(l2.ColumnPair(Half::Second)[0].quadrant, Quadrant::BottomRight);
}

}  // namespace
}  // namespace mv
