// The slides with the drum and the wave, the edge stretches, the bulge and the tile swing, run
// through the dispatcher on position-coded pictures. The random draws are scripted where a
// count or a picture depends on them.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/system/random.h"
#include "tests/support/effect_harness.h"
#include "tests/support/recorded_frames.h"

namespace mv {
namespace {

using test::EffectHarness;
using test::EffectRun;
using test::Origin;
using test::PixelOrigin;
using test::RunOptions;
using test::Source;

class SlideTest : public ::testing::Test {
 protected:
  void SetUp() override { Random().ClearScript(); }
  void TearDown() override { Random().ClearScript(); }
};

uint32_t Px(const QImage& img, int x, int y) {
  return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
}

uint32_t Coded(Source s, int x, int y) {
  return gdi::ToPixel(test::CodedColor(s, x, y));
}
const uint32_t kBackgroundPx = gdi::ToPixel(test::kBackground);
const uint32_t kBlackPx = gdi::ToPixel(0);

// Display showing `source` with its top-left corner at (ox, oy) on the background.
QImage Placed(Source source, int w, int h, int ox, int oy) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x - ox, sy = y - oy;
      const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = inside ? Coded(source, sx, sy) : kBackgroundPx;
    }
  return img;
}

bool AllBackground(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((Px(img, x, y) & 0xFFFFFF) != (kBackgroundPx & 0xFFFFFF)) return false;
  return true;
}

// The draw calls of each shown frame: frame k (1-based) holds the calls after refresh k - 1 up to
// refresh k.
std::vector<std::vector<gdi::DrawCall>> CallsByFrame(const std::vector<gdi::DrawCall>& calls) {
  std::vector<std::vector<gdi::DrawCall>> frames(2);
  for (const auto& c : calls) {
    if (c.op == gdi::DrawCall::Op::Refresh)
      frames.emplace_back();
    else
      frames.back().push_back(c);
  }
  return frames;  // frames[0] unused
}

// --- The slides -----------------------------------------------------------------------------

struct SlideCase {
  int16_t transition;
  int mx, my;  // how both slides move: -1 or +1 along x or y
};

// Every shown frame of the slide-out shows OLD moved by 8s per frame, and of the slide-in NEW
// moving in behind it the same way; each is followed by a 10 ms wait.
TEST_F(SlideTest, SlidesMoveTravelStepTimesSpeedPerFrame) {
  const int W = 96, H = 64, s = 3;
  for (const SlideCase c :
       {SlideCase{1, -1, 0}, SlideCase{2, 1, 0}, SlideCase{3, 0, -1}, SlideCase{4, 0, 1},
        SlideCase{133, 1, 0}, SlideCase{134, -1, 0}, SlideCase{135, 0, 1}, SlideCase{136, 0, -1}}) {
    SCOPED_TRACE("transition " + std::to_string(c.transition));
    EffectHarness h(W, H);
    RunOptions o;
    o.transition = c.transition;
    o.speed = s;
    const EffectRun r = h.Run(o);
    const int L = c.mx != 0 ? W : H;
    const int n = L / (8 * s);
    ASSERT_GT(r.frame_count, 2 * n + 1);
    ASSERT_EQ(r.sleeps.size(), static_cast<size_t>(2 * n));
    const int first_in = r.frame_count - 1 - n;  // 0-based index of the slide-in's first frame
    for (int f = 0; f < n; ++f) {
      const int t = 8 * s * f;
      EXPECT_EQ(test::FirstDifference(r.frames[f], Placed(Source::Old, W, H, c.mx * t, c.my * t)), "")
          << "slide-out frame " << f;
      EXPECT_EQ(test::FirstDifference(r.frames[first_in + f],
                                      Placed(Source::New, W, H, -c.mx * (W - t), -c.my * (H - t))),
                "")
          << "slide-in frame " << f;
      EXPECT_EQ(r.sleeps[f], (test::SleepCall{10, f + 1}));
      EXPECT_EQ(r.sleeps[n + f], (test::SleepCall{10, first_in + f + 1}));
    }
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

// --- The drum -------------------------------------------------------------------------------

struct DrumCase {
  int W, H;
  int16_t transition, speed;
  float a_draw;  // the draw that picks the drum's half-width
  int slide, pass;
};

// Frames shown by the slide-out, the pass and the slide-in, told apart by the slides' waits.
TEST_F(SlideTest, DrumPassFrameCounts) {
  for (const DrumCase c : {
           DrumCase{1024, 48, 1, 2, 0.5f, 64, 512},  // the drum passes W in a frame of phase below W
           DrumCase{64, 768, 3, 1, 0.5f, 96, 768},   // 2 pixels a frame at every speed
           DrumCase{64, 768, 3, 5, 0.5f, 19, 768},
           // a = 33: the drum passes W in a frame of phase 120, above W, so cleared frames are
           // shown until the phase starts again: 96 + 3.
           DrumCase{96, 64, 1, 1, 0.3f, 12, 99},
           DrumCase{96, 64, 2, 1, 0.3f, 12, 99},
       }) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " transition " +
                 std::to_string(c.transition) + " speed " + std::to_string(c.speed));
    EffectHarness h(c.W, c.H);
    Random().Script({c.a_draw, 0.2f, 0.5f});
    RunOptions o;
    o.transition = c.transition;
    o.speed = c.speed;
    o.keep_frames = false;
    o.record_calls = false;
    const EffectRun r = h.Run(o);
    EXPECT_EQ(r.frame_count, c.slide + c.pass + c.slide + 1);
    ASSERT_EQ(r.sleeps.size(), static_cast<size_t>(2 * c.slide));
    EXPECT_EQ(r.sleeps[c.slide - 1].after_frame, c.slide);
    EXPECT_EQ(r.sleeps[c.slide].after_frame, c.slide + c.pass + 1);
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

// The drum at 1024 wide, speed 2: the slide-out's last frame has OLD at x = -(W - 16), the
// slide-in starts on the bare background and ends with NEW's left W - 16 columns at x = 16.
TEST_F(SlideTest, DrumRollWorkedFramesAt1024) {
  EffectHarness h(1024, 8);
  RunOptions o;
  o.transition = 1;
  o.speed = 2;
  o.keep_frames = false;
  o.record_calls = false;
  std::map<int, QImage> kept;
  o.on_frame = [&](int n, const QImage& f) {
    if (n == 64 || n == 64 + 512 + 1 || n == 64 + 512 + 64) kept[n] = f;
  };
  const EffectRun r = h.Run(o);
  ASSERT_EQ(r.frame_count, 641);
  EXPECT_EQ(test::FirstDifference(kept[64], Placed(Source::Old, 1024, 8, -(1024 - 16), 0)), "");
  EXPECT_TRUE(AllBackground(kept[577]));
  EXPECT_EQ(test::FirstDifference(kept[640], Placed(Source::New, 1024, 8, 16, 0)), "");
}

// Pass frames carry whole OLD columns (rows), each moved across by at most the drum's half-height,
// and only strictly inside the margins: columns 5..W-6, rows 3..H-4.
TEST_F(SlideTest, DrumCarriesOldLinesInsideTheMargins) {
  struct Case {
    int W, H;
    int16_t transition;
  };
  for (const Case c : {Case{96, 64, 1}, Case{96, 64, 2}, Case{64, 96, 3}, Case{64, 96, 4}}) {
    SCOPED_TRACE("transition " + std::to_string(c.transition));
    const bool columns = c.transition <= 2;
    EffectHarness h(c.W, c.H);
    // Along 96 pixels: a = 27 + floor(22 * 0.3) = 33, the side, b = 11 + floor(12 * 0.5) = 17.
    Random().Script({0.3f, 0.7f, 0.5f});
    RunOptions o;
    o.transition = c.transition;
    o.speed = 1;
    const EffectRun r = h.Run(o);
    const int L = columns ? c.W : c.H;
    const int slide = L / 8;
    const int b = 17;
    int lo = L, hi = -1;
    for (int f = slide; f < r.frame_count - 1 - slide; ++f) {
      const QImage& img = r.frames[f];
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          const PixelOrigin p = Origin(Px(img, x, y));
          if (p.source == Source::Background) continue;
          ASSERT_EQ(p.source, Source::Old) << "frame " << f << " (" << x << "," << y << ")";
          const int along = columns ? x : y;
          const int across = columns ? y - p.y : x - p.x;
          lo = std::min(lo, along);
          hi = std::max(hi, along);
          ASSERT_LE(std::abs(across), b) << "frame " << f;
        }
    }
    const int margin_lo = columns ? 5 : 3, margin_hi = columns ? 6 : 4;
    EXPECT_EQ(lo, margin_lo);
    EXPECT_EQ(hi, L - margin_hi);
  }
}

// stop_requested set between two frames of the drum pass or of the wave crossing: the loop leaves
// after that frame, and NEW still slides in and ends whole on Display.
TEST_F(SlideTest, StopRequestEndsDrumAndWaveButNewStillSlidesIn) {
  for (const int16_t n : {int16_t{1}, int16_t{133}}) {
    SCOPED_TRACE("transition " + std::to_string(n));
    EffectHarness h(96, 64);
    const int slide = 96 / 16;
    const int stop_at = slide + 5;
    const EffectRun r = test::RunClosedAt(h, n, 2, stop_at, /*keep_frames=*/true);
    EXPECT_EQ(r.frame_count, stop_at + slide + 1);
    ASSERT_EQ(r.sleeps.size(), static_cast<size_t>(2 * slide));
    EXPECT_EQ(r.sleeps[slide].after_frame, stop_at + 1);
    EXPECT_TRUE(AllBackground(r.frames[stop_at]));  // the slide-in's first frame
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
    EXPECT_TRUE(h.fx.transition_done);
  }
}

// A speed below 1 (never stored: the group's speed is clamped) still ends, as speed 1.
TEST_F(SlideTest, SpeedBelowOneRunsAsOne) {
  for (const int16_t n : {int16_t{1}, int16_t{133}}) {
    int counts[2];
    for (const int16_t speed : {int16_t{0}, int16_t{1}}) {
      EffectHarness h(64, 48);
      Random().ClearScript();
      Random().Script({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
      RunOptions o;
      o.transition = n;
      o.speed = speed;
      o.keep_frames = false;
      o.max_frames = 2000;
      counts[speed] = h.Run(o).frame_count;
    }
    EXPECT_EQ(counts[0], counts[1]) << "transition " << n;
  }
}

// --- The wave -------------------------------------------------------------------------------

TEST_F(SlideTest, WaveCrossingFrameCounts) {
  struct Case {
    int W, H;
    int16_t transition;
    int crossing;
  };
  for (const Case c : {Case{1024, 48, 133, 205}, Case{1024, 48, 134, 205}, Case{48, 768, 135, 256},
                       Case{48, 768, 136, 256}}) {
    SCOPED_TRACE("transition " + std::to_string(c.transition));
    EffectHarness h(c.W, c.H);
    RunOptions o;
    o.transition = c.transition;
    o.speed = 2;
    o.keep_frames = false;
    o.record_calls = false;
    const EffectRun r = h.Run(o);
    const int slide = (c.transition <= 134 ? c.W : c.H) / 16;
    EXPECT_EQ(r.frame_count, slide + c.crossing + slide + 1);
    ASSERT_EQ(r.sleeps.size(), static_cast<size_t>(2 * slide));
    EXPECT_EQ(r.sleeps[slide].after_frame, slide + c.crossing + 1);
  }
}

// The wave stands still while OLD moves through it: a screen column's shift is the same in every
// crossing frame; it is 3 plus the wave, whose first bump lies on the drawn side.
TEST_F(SlideTest, WaveStandsStillAndItsFirstBumpsAlternate) {
  const int W = 96, H = 64;
  for (const float side_draw : {0.1f, 0.9f}) {
    SCOPED_TRACE(side_draw);
    EffectHarness h(W, H);
    // Side, a = 6 + floor(19 * 0.5) = 15, b = 15: the first two bumps cover columns 0..28, 29..57.
    Random().Script({side_draw, 0.5f, 0.99f});
    RunOptions o;
    o.transition = 133;
    o.speed = 2;
    const EffectRun r = h.Run(o);
    const int slide = W / 16;
    const int crossing = r.frame_count - 1 - 2 * slide;
    ASSERT_EQ(crossing, (2 * W - 1) / 10 + 1);
    // The first crossing frame shows only OLD's column 0, at x = W - 1.
    const QImage& first = r.frames[slide];
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const PixelOrigin p = Origin(Px(first, x, y));
        if (p.source != Source::Background) {
          ASSERT_EQ(x * 1000 + p.x, (W - 1) * 1000) << y;
        }
      }
    std::vector<int> shift(W, -999);
    for (int f = slide; f < slide + crossing; ++f) {
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const PixelOrigin p = Origin(Px(r.frames[f], x, y));
          if (p.source == Source::Background) continue;
          ASSERT_EQ(p.source, Source::Old);
          if (shift[x] == -999) shift[x] = y - p.y;
          ASSERT_EQ(shift[x], y - p.y) << "column " << x << " frame " << f;
        }
    }
    EXPECT_EQ(shift[0], 3);
    const int sign = side_draw < 0.5f ? 1 : -1;
    for (int x = 0; x <= 28; ++x) EXPECT_GE(sign * (shift[x] - 3), 0) << x;
    for (int x = 29; x <= 57; ++x) EXPECT_LE(sign * (shift[x] - 3), 0) << x;
    EXPECT_EQ(std::abs(shift[14] - 3), 15);  // the top: b * sqrt(1 - 1/a^2) = 14.97
  }
}

// --- The edge stretches ---------------------------------------------------------------------

TEST_F(SlideTest, EdgeStretchesFramesAndTransitionDone) {
  struct Case {
    int16_t transition;
    int shrink, grow;
  };
  for (const Case c : {Case{62, 171, 171}, Case{63, 193, 192}}) {
    SCOPED_TRACE("transition " + std::to_string(c.transition));
    EffectHarness h(1024, 768);
    RunOptions o;
    o.transition = c.transition;
    o.keep_frames = false;
    o.record_calls = false;
    std::map<int, QImage> kept;
    o.on_frame = [&](int n, const QImage& f) {
      if (n == 1 || n == c.shrink + 1) kept[n] = f;
    };
    const EffectRun r = h.Run(o);
    // Both phases, the stretch's own refresh of NEW, the dispatcher's.
    EXPECT_EQ(r.frame_count, c.shrink + c.grow + 2);
    EXPECT_FALSE(h.fx.transition_done);
    EXPECT_EQ(test::FirstDifference(kept[1], h.OldPicture()), "");
    // The growing phase starts from NEW's first column (row) over the whole area.
    const QImage& grow = kept[c.shrink + 1];
    for (int y = 0; y < 768; y += 7)
      for (int x = 0; x < 1024; x += 5)
        ASSERT_EQ(Px(grow, x, y), c.transition == 62 ? Coded(Source::New, 0, y) : Coded(Source::New, x, 0));
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

// The last shrinking strip: 2 columns at W = 800, 4 at 640.
TEST_F(SlideTest, HorizontalStretchLastShrinkingWidth) {
  for (const auto& [w, last] : {std::pair{800, 2}, std::pair{640, 4}}) {
    EffectHarness h(w, 8);
    RunOptions o;
    o.transition = 62;
    o.keep_frames = false;
    const EffectRun r = h.Run(o);
    int seen = -1;
    for (const auto& c : r.calls)
      if (c.op == gdi::DrawCall::Op::StretchBlt && c.src == h.pics.OldDC()) seen = c.sw;
    EXPECT_EQ(seen, last) << w;
  }
}

// --- The bulge ------------------------------------------------------------------------------

// One band for r >= 30: L + 2r + 1 frames; two for r = 10 and 20: L + 4r + 1. The radius's range
// follows the height in every direction.
TEST_F(SlideTest, BulgeFrameCounts) {
  struct Case {
    int W, H;
    int16_t transition;
    float k_draw;
    int r;
  };
  for (const Case c :
       {Case{96, 480, 129, 0.1f, 10}, Case{96, 480, 130, 0.7f, 30}, Case{96, 480, 131, 0.3f, 20},
        Case{96, 480, 132, 0.7f, 30}, Case{32, 144, 132, 0.999f, 10}, Case{32, 480, 132, 0.999f, 40},
        Case{32, 600, 132, 0.999f, 50}, Case{32, 768, 132, 0.999f, 60}}) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " transition " +
                 std::to_string(c.transition));
    EffectHarness h(c.W, c.H);
    Random().Script({c.k_draw, 0.3f});
    RunOptions o;
    o.transition = c.transition;
    o.keep_frames = false;
    o.record_calls = false;
    o.max_frames = 5000;
    const EffectRun r = h.Run(o);
    const int L = c.transition <= 130 ? c.W : c.H;
    const int bands = c.r <= 20 ? 2 : 1;
    EXPECT_EQ(r.frame_count, L + 2 * bands * c.r + 1 + 1);
    EXPECT_TRUE(h.fx.transition_done);
  }
}

// The band at a 480-pixel height, r = 30, moving up, in the frame where its top row is 200:
// rows above it OLD, below it NEW; in it each strip of OLD pushed by the rounded half-chord of
// its first row, the end it uncovers black.
TEST_F(SlideTest, BulgeBandAt480) {
  const int W = 80, H = 480, r = 30, P = 200;
  for (const float dir_draw : {0.2f, 0.8f}) {
    SCOPED_TRACE(dir_draw);
    const bool push_left = dir_draw < 0.5f;
    EffectHarness h(W, H);
    Random().Script({0.7f, dir_draw});  // k = 3, then the side
    RunOptions o;
    o.transition = 132;
    o.keep_frames = false;
    o.record_calls = false;
    QImage frame, first;
    o.on_frame = [&](int n, const QImage& f) {
      if (n == 1) first = f;
      if (n == H - P + 1) frame = f;
    };
    h.Run(o);
    EXPECT_EQ(test::FirstDifference(first, h.OldPicture()), "");
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        uint32_t want;
        if (y < P) {
          want = Coded(Source::Old, x, y);
        } else if (y >= P + 2 * r) {
          // The last strip's inclusive box reaches one row past the band: h = 0 there, so only
          // column 0 when pushing right.
          want = (y == P + 2 * r && !push_left && x == 0) ? kBlackPx : Coded(Source::New, x, y);
        } else {
          const int i = y - P;
          const int T = (i < 4 || i >= 2 * r - 4) ? i : i - i % 2;
          const double half_chord = T < r
                                        ? std::sqrt(r * r - (r - T) * (r - T))
                                        : (T <= 2 * r - 2 ? std::sqrt(r * r - (T - r + 1) * (T - r + 1)) : 0);
          const int s = static_cast<int>(std::nearbyint(half_chord));
          if (push_left)
            want = x < W - s ? Coded(Source::Old, x + s, y) : kBlackPx;
          else
            want = x > s ? Coded(Source::Old, x - s, y) : kBlackPx;
        }
        ASSERT_EQ(test::Describe(Px(frame, x, y)), test::Describe(want)) << "(" << x << "," << y << ")";
      }
    }
  }
}

// The band enters from beyond one edge and leaves beyond the other: the first frame is the whole
// OLD picture and the last frame drawn the whole NEW one, whichever side the strips are pushed to.
// (Pushed toward larger coordinates, the inclusive black box of a strip just off the area once
// reached pixel (0, 0).)
TEST_F(SlideTest, BulgeFirstFrameOldLastFrameNew) {
  struct Case {
    int W, H;
    float k_draw;  // 0: r = 10, two bands; 0.7 at H = 480: r = 30, one band
  };
  for (const Case c : {Case{96, 144, 0.0f}, Case{96, 480, 0.7f}}) {
    for (int16_t transition = 129; transition <= 132; ++transition) {
      for (const float dir_draw : {0.2f, 0.8f}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " transition " +
                     std::to_string(transition) +
                     (dir_draw < 0.5f ? " pushed to smaller" : " pushed to larger"));
        EffectHarness h(c.W, c.H);
        Random().Script({c.k_draw, dir_draw});
        RunOptions o;
        o.transition = transition;
        o.keep_frames = false;
        o.record_calls = false;
        QImage first, drawn[2];  // the last two frames: the last drawn one, then the final refresh
        o.on_frame = [&](int n, const QImage& f) {
          if (n == 1) first = f;
          drawn[0] = std::move(drawn[1]);
          drawn[1] = f;
        };
        const EffectRun r = h.Run(o);
        ASSERT_GT(r.frame_count, 2);
        EXPECT_EQ(test::FirstDifference(first, h.OldPicture()), "");
        EXPECT_EQ(test::FirstDifference(drawn[0], h.NewPicture()), "");
      }
    }
  }
}

// --- The tile swing -------------------------------------------------------------------------

// Where a tile's BitBlt lands in a frame, and from which picture.
struct TileDraw {
  int x = 0, y = 0;
  gdi::HDC src = 0;
};
TileDraw FindTile(const std::vector<gdi::DrawCall>& frame, int home_x, int home_y) {
  for (const auto& c : frame)
    if (c.op == gdi::DrawCall::Op::BitBlt && c.w == 16 && c.sx == home_x && c.sy == home_y)
      return {c.x, c.y, c.src};
  return {-9999, -9999, 0};
}

// At 640 x 480, tile 300 (home 144, 464) has its slot at the circle's right, (489, 232), so
// d = (345, -232); tile 900 (home 464, 464) at its left, (135, 232), d = (-329, -232). Each leg
// ends at the route's multiple of d from home.
TEST_F(SlideTest, TileSwingLegs) {
  struct Leg {
    int mx, my;
    bool from_new;
  };
  struct Case {
    int16_t transition;
    std::vector<Leg> legs;
  };
  const std::vector<Case> cases = {
      {139, {{1, -1, false}, {0, -2, false}, {-1, -1, false}, {0, 0, true}}},
      {140, {{-1, -1, false}, {0, -2, false}, {-1, -1, false}, {0, 0, true}}},
      {137, {{-1, 1, false}, {0, 2, false}, {-1, 1, false}, {0, 0, true}}},
      {138, {{-1, -1, false}, {0, 0, false}, {-1, -1, true}}},
  };
  struct Tile {
    int hx, hy, dx, dy;
  };
  EffectHarness h(640, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE("transition " + std::to_string(c.transition));
    RunOptions o;
    o.transition = c.transition;
    o.keep_frames = false;
    const EffectRun r = h.Run(o);
    ASSERT_EQ(r.frame_count, 60 * static_cast<int>(c.legs.size()) + 1);
    const auto frames = CallsByFrame(r.calls);
    for (size_t leg = 0; leg < c.legs.size(); ++leg) {
      const auto& end = frames[60 * (leg + 1)];
      EXPECT_EQ(std::count_if(end.begin(), end.end(),
                              [](const gdi::DrawCall& d) { return d.op == gdi::DrawCall::Op::BitBlt; }),
                40 * 30);
      for (const Tile t : {Tile{144, 464, 345, -232}, Tile{464, 464, -329, -232}}) {
        const TileDraw d = FindTile(end, t.hx, t.hy);
        const Leg& l = c.legs[leg];
        EXPECT_EQ(d.x, t.hx + l.mx * t.dx) << "leg " << leg + 1;
        EXPECT_EQ(d.y, t.hy + l.my * t.dy) << "leg " << leg + 1;
        EXPECT_EQ(d.src, l.from_new ? h.pics.NewDC() : h.pics.OldDC()) << "leg " << leg + 1;
      }
    }
    if (c.transition == 137) {
      // The first frame is already one step along: (144 - 345/60, 464 - 232/60) rounded.
      const TileDraw d = FindTile(frames[1], 144, 464);
      EXPECT_EQ(d.x, 138);
      EXPECT_EQ(d.y, 460);
    }
  }
}

// At 800 x 600 the bottom 8 rows belong to no tile: they show the background until the final copy,
// while the tiled area already shows NEW whole on the last leg's end.
TEST_F(SlideTest, TileSwingMarginAndHalfSizes) {
  EffectHarness h(800, 600);
  h.geo.half_width = -1;  // the tile swing sets both again
  h.geo.half_height = -1;
  RunOptions o;
  o.transition = 137;
  o.keep_frames = false;
  o.record_calls = false;
  QImage last_leg;
  o.on_frame = [&](int n, const QImage& f) {
    if (n == 240) last_leg = f;
  };
  const EffectRun r = h.Run(o);
  ASSERT_EQ(r.frame_count, 241);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; x += 3)
      ASSERT_EQ(Px(last_leg, x, y), y < 592 ? Coded(Source::New, x, y) : kBackgroundPx) << x << "," << y;
  EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  EXPECT_EQ(h.geo.half_width, 400.0);
  EXPECT_EQ(h.geo.half_height, 300.0);
}

}  // namespace
}  // namespace mv
