// The mirrored back face and the three turns that show it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/transitions/show/show_frames.h"
#include "transitions/core/mirror_face.h"
#include "transitions/show/flip_show.h"

namespace mv {
namespace {

using test::Box;
using test::EffectHarness;
using test::EffectRun;
using test::Frame;

// The hand-over bitmap goes to a folder of this process's own, so parallel test processes do not
// pass pictures to one another.
class OwnHandOverFolder : public testing::Environment {
 public:
  void SetUp() override {
    std::string dir = (std::filesystem::temp_directory_path() / "flipshow-XXXXXX").string();
    if (mkdtemp(dir.data()) != nullptr) {
      dir_ = dir;
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};
const auto* const kFolder = testing::AddGlobalTestEnvironment(new OwnHandOverFolder);

// What a DC's bitmap holds, as an image.
QImage ImageOf(gdi::HDC dc) {
  const gdi::Surface s = gdi::DcSurface(dc);
  if (!s) return {};
  QImage img(s.width, s.height, QImage::Format_RGB32);
  for (int y = 0; y < s.height; ++y) {
    std::copy(s.row(y), s.row(y) + s.width, reinterpret_cast<uint32_t*>(img.scanLine(y)));
  }
  return img;
}

// --- The mirrored back face --------------------------------------------------------------------

TEST(MirroredBackFace, BufferTwoHoldsTheMirrorAndPicDdIsLeftBlank) {
  for (const auto& [w, ht] : {std::pair{96, 72}, std::pair{101, 53}}) {
    EffectHarness h(w, ht);
    h.Run({});  // buffers loaded as for a transition
    for (const bool upside_down : {true, false}) {
      for (const bool from_new : {false, true}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(ht) +
                     (upside_down ? " upside-down" : " left-right") + (from_new ? " NEW" : " OLD"));
        BuildMirroredBackFace(h.show, from_new ? h.pics.NewDC() : h.pics.OldDC(),
                              upside_down ? MirrorFlip::UpsideDown : MirrorFlip::LeftRight);
        const QImage& source = from_new ? h.NewPicture() : h.OldPicture();
        EXPECT_EQ(test::FirstDifference(ImageOf(BackFaceDC(h.show)), test::Mirrored(source, upside_down)),
                  "");
        const QImage pic_dd = ImageOf(h.Pic_DD_hDC());
        QImage blank(w, ht, QImage::Format_RGB32);
        blank.fill(pic_dd.pixel(0, 0));
        EXPECT_EQ(test::FirstDifference(pic_dd, blank), "");
        EXPECT_EQ(test::Origin(pic_dd.pixel(0, 0)).source, test::Source::Background);
      }
    }
  }
}

TEST(MirroredBackFace, RebuildingReleasesTheFormerBitmap) {
  EffectHarness h(64, 48);
  h.Run({});
  BuildMirroredBackFace(h.show, h.pics.OldDC(), MirrorFlip::UpsideDown);
  const gdi::Counts before = gdi::LiveCounts();
  for (int k = 0; k < 3; ++k) BuildMirroredBackFace(h.show, h.pics.NewDC(), MirrorFlip::LeftRight);
  const gdi::Counts after = gdi::LiveCounts();
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

// --- Frame counts --------------------------------------------------------------------------------

struct Count {
  int16_t transition;
  int width, height;
  int frames[5];  // frames the effect shows at speeds 1 to 5
};

class MirrorFrameCount : public testing::TestWithParam<Count> {};

TEST_P(MirrorFrameCount, AtEverySpeedEndingOnNew) {
  const Count c = GetParam();
  EffectHarness h(c.width, c.height);
  for (int16_t speed = 1; speed <= 5; ++speed) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    test::RunOptions o;
    o.transition = c.transition;
    o.speed = speed;
    o.keep_frames = false;
    const EffectRun r = h.Run(o);
    EXPECT_EQ(r.frame_count - 1, c.frames[speed - 1]);
    EXPECT_TRUE(h.fx.transition_done);
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mirror, MirrorFrameCount,
    testing::Values(
        // Eight passes of 48 \ s + 1 frames.
        Count{84, 96, 72, {392, 200, 136, 104, 80}}, Count{85, 96, 72, {392, 200, 136, 104, 80}},
        // Three passes.
        Count{86, 96, 72, {147, 75, 51, 39, 30}}, Count{87, 96, 72, {147, 75, 51, 39, 30}},
        // H = 480: 40, 20, 16, 20 and 16 passes of 24 \ Half_Spd + 1 frames.
        Count{92, 48, 480, {1000, 500, 400, 260, 208}},
        // W = 1024: 84, 44, 28, 40 and 32 passes.
        Count{93, 1024, 24, {2100, 1100, 700, 520, 416}}),
    [](const testing::TestParamInfo<Count>& i) { return "T" + std::to_string(i.param.transition); });

// --- Tumble and spin -----------------------------------------------------------------------------

TEST(MirrorFlipTumbleSpin, PassEndsShowTheMirroredBacks) {
  EffectHarness h(96, 72);
  test::RunOptions o;
  o.transition = 84;
  o.speed = 5;  // passes of 10 frames
  const EffectRun r = h.Run(o);
  ASSERT_EQ(r.frames.size(), 81u);
  const QImage old_back = test::Mirrored(h.OldPicture(), true);
  const QImage new_back = test::Mirrored(h.NewPicture(), false);
  const QImage* want[] = {&old_back, &h.OldPicture(), &old_back, &h.NewPicture(),
                          &new_back, &h.NewPicture(), &new_back, &h.NewPicture()};
  for (size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(test::FirstDifference(r.frames[10 * p + 9], *want[p]), "") << "pass " << p;
  }
}

TEST(MirrorFlipTumbleSpin, EdgeSelectionPicksTheEdgeThatRecedesFirst) {
  EffectHarness h(96, 72);
  for (const int16_t t : {84, 85}) {
    const auto frames = test::Frames(test::RunT(h, t, 5), h.DisplayDC());
    // Tumble (rows, c = 5, n = 3): 84 recedes at the bottom, 85 at the top.
    const Frame tumble = test::Strips(frames[0]);
    ASSERT_EQ(tumble.size(), 3u);
    EXPECT_EQ(test::Dst(tumble.front()).x, t == 84 ? 0 : (5 * 2) / 4);
    EXPECT_EQ(test::Dst(tumble.back()).x, t == 84 ? (5 * 2) / 4 : 0);
    // Spin (columns, c = 5, n = 4): 84 recedes at the left, 85 at the right.
    const Frame spin = test::Strips(frames[40]);
    ASSERT_EQ(spin.size(), 4u);
    EXPECT_EQ(test::Dst(spin.front()).y, t == 84 ? (5 * 3) / 4 : 0);
    EXPECT_EQ(test::Dst(spin.back()).y, t == 84 ? 0 : (5 * 3) / 4);
    EXPECT_EQ(spin.front().src, h.pics.NewDC());
  }
}

// --- Mirror panels -------------------------------------------------------------------------------

TEST(MirrorFlipPanels, PanelsDoubleEachPassAndTurnAlike) {
  EffectHarness h(640, 96);
  test::RunOptions o;
  o.transition = 86;
  o.speed = 5;
  const EffectRun r = h.Run(o);
  const auto frames = test::Frames(r, h.DisplayDC());
  // 640: 26 strips; two panels of 320: 13 each; four of 160: 6 each.
  const size_t strips[] = {26, 26, 24};
  const int panels[] = {1, 2, 4};
  for (size_t p = 0; p < 3; ++p) {
    const Frame s = test::Strips(frames[10 * p + 1]);  // c = 10
    ASSERT_EQ(s.size(), strips[p]) << "pass " << p;
    const int m = panels[p], span = 640 / m;
    for (size_t k = 0; k < s.size(); ++k) {
      const int panel = int(k) % m;
      const int i = int(k) / m;
      EXPECT_EQ(s[k].sx, span * panel + 24 * i);
      // Same thickness and insets as panel 0's strip i.
      EXPECT_EQ(s[k].x - span * panel, s[k - size_t(panel)].x);
      EXPECT_EQ(s[k].y, s[k - size_t(panel)].y);
      EXPECT_EQ(s[k].h, s[k - size_t(panel)].h);
    }
  }
  const QImage back = test::Mirrored(h.OldPicture(), false);
  EXPECT_EQ(test::FirstDifference(r.frames[9], back), "");
  EXPECT_EQ(test::FirstDifference(r.frames[19], h.OldPicture()), "");
  EXPECT_EQ(test::FirstDifference(r.frames[29], h.NewPicture()), "");
}

TEST(MirrorFlipPanels, RowsShowTheUpsideDownBackAndTheCountIsDoubled) {
  EffectHarness h(64, 480);
  test::RunOptions o;
  o.transition = 87;
  o.speed = 5;
  const EffectRun r = h.Run(o);
  EXPECT_EQ(test::FirstDifference(r.frames[9], test::Mirrored(h.OldPicture(), true)), "");
  const auto frames = test::Frames(r, h.DisplayDC());
  EXPECT_EQ(test::Strips(frames[21]).size(), 20u);  // 4 panels of 120: 5 strips each
  // The working count doubles in every pass: 1, 2, 4, then 8.
  int16_t axis = 2, count = 1;
  h.fx.transition_done = false;
  h.tv.frame = 0;
  MirrorFlipPanels(h.show, axis, count);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(axis, 2);
}

// --- Mirror card slide ---------------------------------------------------------------------------

TEST(MirrorFlipSlide, CardLeavesAndComesBackToItsPlace) {
  EffectHarness h(48, 480);
  test::RunOptions o;
  o.transition = 92;
  o.speed = 1;
  o.keep_frames = false;
  QImage off_display, last_return;
  int shown = 0;
  o.on_frame = [&](int n, const QImage& f) {
    shown = n;
    if (n == 501) off_display = f;  // the first of the return stage, at Slide_Ofs 500
    if (n == 1000) last_return = f;
  };
  const EffectRun r = h.Run(o);
  ASSERT_EQ(shown, 1001);
  EXPECT_EQ(h.tv.frame_step, 1);
  for (int y = 0; y < 480; y += 7) {
    ASSERT_EQ(test::Origin(off_display.pixel(20, y)).source, test::Source::Background) << y;
  }
  // The last return frame: NEW one step down, a band of background above it.
  for (int x = 0; x < 48; x += 5) {
    EXPECT_EQ(test::Origin(last_return.pixel(x, 0)).source, test::Source::Background);
    for (int y = 1; y < 480; y += 9) {
      ASSERT_EQ(test::Describe(last_return.pixel(x, y)), test::Describe(h.NewPicture().pixel(x, y - 1)));
    }
  }
  EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
}

TEST(MirrorFlipSlide, SpeedZeroDoesNotSlideForever) {
  EffectHarness h(48, 96);
  test::RunOptions o;
  o.transition = 93;
  o.speed = 0;
  o.keep_frames = false;
  const EffectRun r = h.Run(o);
  EXPECT_FALSE(r.runaway);
  EXPECT_EQ(r.frame_count - 1, 4 * 25);  // one pair out, one back
  EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
}

TEST(MirrorFlipSlide, FramesSlideByFrameStepAndShowTheBack) {
  EffectHarness h(240, 48);
  const auto frames = test::Frames(test::RunT(h, 93, 4), h.DisplayDC());
  // Speed 4: Half_Spd 2, frame step 4; frame f of the out stage is drawn at Slide_Ofs 4 f.
  for (const size_t f : {size_t{0}, size_t{3}, size_t{15}}) {
    const Frame s = test::Strips(frames[f]);
    ASSERT_EQ(s.size(), 20u);  // 240 \ 12
    const int c = 2 * (int(f) % 13 + 1);
    const int u = c <= 12 ? c : 24 - c;
    const int thick = c <= 12 ? 12 - c : c - 12;
    EXPECT_EQ(s[0].x, 4 * int(f) + u * 10) << f;
    EXPECT_EQ(s[0].w, thick);
    EXPECT_EQ(s[0].sx, 0);
  }
  // The first pass turns OLD to its left-right back, the second back to OLD.
  EXPECT_EQ(test::Strips(frames[0])[0].src, h.pics.OldDC());
  const gdi::HDC back = test::Strips(frames[7])[0].src;  // c = 16
  EXPECT_NE(back, h.pics.OldDC());
  EXPECT_NE(back, h.pics.NewDC());
  EXPECT_EQ(test::Strips(frames[13])[0].src, back);  // pass 2, c = 2
  // The pass's end blit goes to the card's place.
  const Frame& end = frames[12];
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(test::Dst(end[1]), (Box{48, 0, 240, 48}));
}

}  // namespace
}  // namespace mv
