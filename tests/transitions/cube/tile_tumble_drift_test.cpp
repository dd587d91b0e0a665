// The tumbling tile drift run through the dispatcher: cycles per phase by pattern and speed, the
// frames at the half-turn and whole-turn counters, the scripted directions, and stop_requested as the
// phase-end flag (window closing in either phase).
#include <gtest/gtest.h>

#include <string>

#include "platform/system/random.h"
#include "tests/support/recorded_frames.h"

namespace mv::test {
namespace {

// Yields of a run: cycles out and back, each 24 \ s frames with s = Half_Spd.
struct Cycles {
  int16_t transition;
  int16_t speed;
  int cycles_out;
};

TEST(TileTumbleDrift, CyclesOutAndBackAndEndsOnNew) {
  const Cycles cases[] = {
      {88, 1, 4},  // 768 > 640
      {88, 4, 7},  // 672
      {89, 4, 6},  // 480 is not past the edge; 576 is
      {89, 1, 3},  // 576
      {90, 1, 4},  // tile 1 always moves right
      {91, 1, 3},  // down-right: y passes 480 first
  };
  EffectHarness h(640, 480);
  for (const Cycles& c : cases) {
    SCOPED_TRACE("T" + std::to_string(c.transition) + " speed " + std::to_string(c.speed));
    const int s = c.speed >= 4 ? 2 : 1;
    const EffectRun r = RunT(h, c.transition, c.speed);
    EXPECT_EQ(r.yield_count, 2 * c.cycles_out * (24 / s));
    EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
    EXPECT_TRUE(h.fx.stop_requested);
    EXPECT_TRUE(h.fx.transition_done);
  }
}

TEST(TileTumbleDrift, EdgeOnAtTheHalfTurnFlatAtTheWholeTurn) {
  EffectHarness h(640, 480);
  const EffectRun r = RunT(h, 88, 1, true);
  // c = 12: every strip zero thick.
  const QImage& edge_on = r.frames[11];
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7)
      ASSERT_EQ(Origin(edge_on.pixel(x, y)).source, Source::Background) << x << "," << y;
  // c = 24: flat, every tile 23 drift steps (184 pixels) to the right; 160 x 120 tiles of 13
  // column strips (156 columns) or 10 row strips (120 rows).
  const QImage& flat = r.frames[23];
  EXPECT_EQ(Origin(flat.pixel(189, 5)), (PixelOrigin{Source::Old, 5, 5}));            // tile 1, rows
  EXPECT_EQ(Origin(flat.pixel(184 + 158, 60)), (PixelOrigin{Source::Old, 158, 60}));  // full width
  EXPECT_EQ(Origin(flat.pixel(184 + 170, 60)), (PixelOrigin{Source::Old, 170, 60}));  // tile 2, columns
  EXPECT_EQ(Origin(flat.pixel(184 + 316, 60)).source, Source::Background);  // past tile 2's 156 columns
  EXPECT_EQ(Origin(flat.pixel(100, 60)).source, Source::Background);
  // The in phase draws NEW from the outermost offset: tile 1 at 768 - 8 after its first frame.
  const auto frames = Frames(r);
  const auto first_in = Strips(frames[96]);
  ASSERT_EQ(first_in.size(), 8u * 13 + 8u * 10);
  EXPECT_EQ(first_in[104].src, h.pics.NewDC());
  EXPECT_EQ(first_in[104].x, 768);
  EXPECT_EQ(Strips(frames[97])[104].x, 760);
  // The last drawn frame: one step short of home.
  EXPECT_EQ(Strips(frames[191])[104].x, 8);
}

TEST(TileTumbleDrift, DirectionsComeFromTheGeneratorAndTileOneGoesRight) {
  EffectHarness h(640, 480);
  Random().ClearScript();
  Random().Script(
      {0.0f, 0.0f, 0.3f, 0.5f, 0.99f, 0.24f, 0.25f, 0.74f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  const EffectRun r = RunT(h, 90, 1);
  Random().ClearScript();
  ASSERT_EQ(h.fx.tile_directions.size(), 17u);
  const double want[] = {3, 1, 2, 3, 4, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 1};
  for (int t = 1; t <= 16; ++t) EXPECT_EQ(h.fx.tile_directions[size_t(t)], want[t - 1]) << "tile " << t;
  EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
}

TEST(TileTumbleDrift, TilesMoveByTheirDirections) {
  EffectHarness h(640, 480);
  Random().ClearScript();
  // Tile 2 left (direction 1); the rest down.
  Random().Script(
      {0.0f, 0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
  const auto frames = Frames(RunT(h, 90, 1));
  Random().ClearScript();
  // Tile 2: columns from x = 160, Sw \ 24 = 6: strip 0 at 160 + c * 6 + Dx.
  EXPECT_EQ(Strips(frames[0])[0].x, 166);
  EXPECT_EQ(Strips(frames[1])[0].x, 172 - 8);
  // Tile 4 (direction 4): down by 8; its strip 0 is inset (c * 12) \ 4 at the top.
  EXPECT_EQ(Strips(frames[0])[1].y, 3);
  EXPECT_EQ(Strips(frames[1])[1].y, 6 + 8);
  // Tile 1: rows, right.
  EXPECT_EQ(Strips(frames[1])[104].x, 8);
  // Pattern 4 with the same directions: tile 2 up-left, tile 4 down-right.
  Random().Script(
      {0.0f, 0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
  const auto diag = Frames(RunT(h, 91, 1));
  Random().ClearScript();
  EXPECT_EQ(Strips(diag[1])[0].x, 172 - 8);
  EXPECT_EQ(Strips(diag[1])[0].y, 6 - 8);
  EXPECT_EQ(Strips(diag[1])[1].x, 480 + 12 + 8);
  EXPECT_EQ(Strips(diag[1])[1].y, 6 + 8);
}

TEST(TileTumbleDrift, ClosingTheWindowEndsThePhaseAtTheCycleEnd) {
  EffectHarness h(640, 480);
  struct Case {
    int close_at;  // yield at which stop_requested is set
    int yields;
  };
  // Speed 1: four cycles of 24 each way. Closing in the out phase cuts it short and the tiles
  // still come back as far; closing in the in phase ends it at its cycle end.
  const Case cases[] = {{1, 48}, {30, 96}, {100, 120}, {96, 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE("close at " + std::to_string(c.close_at));
    const EffectRun r = test::RunClosedAt(h, 88, 1, c.close_at);
    EXPECT_EQ(r.yield_count, c.yields);
    EXPECT_EQ(FirstDifference(r.last_frame, h.NewPicture()), "");
    EXPECT_TRUE(h.fx.transition_done);
  }
}

}  // namespace
}  // namespace mv::test
