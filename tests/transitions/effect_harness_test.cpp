// The harness itself: the coded pictures read back, the entry state it sets up, and what it
// collects while a transition runs.
#include "tests/support/effect_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace mv::test {
namespace {

// Each source's coded colour must decode through Origin to the same source and coordinates, out to
// (2047,2047) and on non-square spots such as (5,1000); kBackground decodes as Background, and an
// uncoded colour such as white decodes as Other.
TEST(EffectHarness, CodedPixelsReadBackAndTheBackgroundIsNeitherPicture) {
  for (const Source s : {Source::Old, Source::New}) {
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{639, 479}, std::pair{2047, 2047}, std::pair{5, 1000}}) {
      EXPECT_EQ(Origin(gdi::ToPixel(CodedColor(s, x, y))), (PixelOrigin{s, x, y}));
    }
  }
  // The same spot must get different colours in OLD and NEW, or a frame showing OLD could pass for
  // NEW.
  EXPECT_NE(CodedColor(Source::Old, 3, 4), CodedColor(Source::New, 3, 4));
  EXPECT_EQ(Origin(gdi::ToPixel(kBackground)).source, Source::Background);
  EXPECT_EQ(Origin(gdi::ToPixel(0x00FFFFFF)).source, Source::Other);
  EXPECT_EQ(Describe(gdi::ToPixel(CodedColor(Source::New, 3, 4))), "NEW(3,4)");
  EXPECT_EQ(Describe(gdi::ToPixel(kBackground)), "background");
  EXPECT_EQ(Describe(gdi::ToPixel(0x00123456)), "other(#123456)");
}

// FirstDifference returns an empty string for equal images, and otherwise names the first
// differing pixel plus a count of all of them. Here (3,2) and (5,5) differ, so (3,2) is named with
// "[2 pixels differ]".
TEST(EffectHarness, FirstDifferenceNamesWhereAndWhat) {
  EffectHarness h(8, 6);
  EXPECT_EQ(FirstDifference(h.NewPicture(), h.NewPicture()), "");
  QImage got = h.NewPicture();
  got.setPixel(3, 2, gdi::ToPixel(CodedColor(Source::Old, 3, 2)));
  got.setPixel(5, 5, gdi::ToPixel(kBackground));
  EXPECT_EQ(FirstDifference(got, h.NewPicture()),
            "pixel (3,2): got OLD(3,2), want NEW(3,2) [2 pixels differ]");
  // Differing sizes are reported instead of any pixel.
  EXPECT_EQ(FirstDifference(QImage(4, 6, QImage::Format_RGB32), h.NewPicture()), "size 4x6, want 8x6");
}

TEST(EffectHarness, SetsUpTheEntryStateInEitherBufferLayout) {
  EffectHarness h(30, 20);
  // The layouts 0, 1, 1, 0 make each layout follow itself once and the other once, so the entry
  // state is built from either earlier layout.
  for (const uint8_t new_buffer : {uint8_t{0}, uint8_t{1}, uint8_t{1}, uint8_t{0}}) {
    for (const bool holds_old : {true, false}) {
      RunOptions o;
      o.transition = 0;  // runs nothing: Display is shown as the effect would find it
      o.new_buffer = new_buffer;
      o.display_holds_old = holds_old;
      const EffectRun r = h.Run(o);
      EXPECT_EQ(h.pics.Buf_Toggle, new_buffer);
      // Whichever buffer is new, NewDC and OldDC hold their coded pictures; (29,19) is the
      // bottom-right corner of 30 x 20.
      EXPECT_EQ(Origin(gdi::DcSurface(h.pics.NewDC()).row(19)[29]), (PixelOrigin{Source::New, 29, 19}));
      EXPECT_EQ(Origin(gdi::DcSurface(h.pics.OldDC()).row(0)[7]), (PixelOrigin{Source::Old, 7, 0}));
      EXPECT_EQ(h.opt.back_color, kBackground);
      QImage want(30, 20, QImage::Format_RGB32);
      want.fill(gdi::ToPixel(kBackground));
      // Display starts as OLD or as a plain background fill.
      EXPECT_EQ(FirstDifference(r.last_frame, holds_old ? h.OldPicture() : want), "");
      EXPECT_TRUE(r.buffers_untouched);
    }
  }
}

// on_frame gets frame numbers counting from 1, and on_yield lets a test call the host mid-run. The
// sleep at yield 2 is recorded with its milliseconds and the frame it followed.
TEST(EffectHarness, CollectsFramesCallsYieldsAndSleeps) {
  EffectHarness h(48, 36);
  RunOptions o;
  o.transition = 5;
  o.speed = 4;
  int seen_frames = 0;
  o.on_frame = [&](int frame_no, const QImage& frame) {
    EXPECT_EQ(frame_no, ++seen_frames);
    EXPECT_EQ(frame.size(), QSize(48, 36));
  };
  o.on_yield = [&](int yield_no, Show& sh) {
    if (yield_no == 2) sh.host.Sleep(7);
  };
  const EffectRun r = h.Run(o);
  ASSERT_GE(r.frame_count, 3);
  EXPECT_EQ(seen_frames, r.frame_count);
  ASSERT_EQ(r.frames.size(), static_cast<size_t>(r.frame_count));
  EXPECT_EQ(FirstDifference(r.frames.back(), r.last_frame), "");
  int refreshes = 0, yields = 0;
  for (const gdi::DrawCall& c : r.calls) {
    refreshes += c.op == gdi::DrawCall::Op::Refresh;
    yields += c.op == gdi::DrawCall::Op::Yield;
  }
  // Each frame ends in one Refresh call and each yield is one Yield call, so the call log closes
  // with a Refresh.
  EXPECT_EQ(refreshes, r.frame_count);
  EXPECT_EQ(yields, r.yield_count);
  EXPECT_EQ(r.calls.back().op, gdi::DrawCall::Op::Refresh);
  ASSERT_EQ(r.sleeps.size(), 1u);
  EXPECT_EQ(r.sleeps[0].ms, 7);
  EXPECT_GE(r.sleeps[0].after_frame, 1);

  // With frames and calls not kept, the counts must still match the full run.
  o.keep_frames = false;
  o.record_calls = false;
  o.on_frame = nullptr;
  o.on_yield = nullptr;
  const EffectRun lean = h.Run(o);
  EXPECT_TRUE(lean.frames.empty());
  EXPECT_TRUE(lean.calls.empty());
  EXPECT_EQ(lean.frame_count, r.frame_count);
}

TEST(EffectHarness, StopsARunawayAndFailsTheTest) {
  EffectHarness h(48, 36);
  RunOptions o;
  o.transition = 5;
  o.speed = 1;
  o.max_frames = 3;
  EffectRun r;
  // A cap of 3 frames stops speed 1 early. The expected non-fatal failure is absorbed here, and r
  // records the runaway.
  EXPECT_NONFATAL_FAILURE(r = h.Run(o), "was stopped after");
  EXPECT_TRUE(r.runaway);
  EXPECT_LE(r.frame_count, 4);
  // The harness is fit for the next run.
  o.max_frames = 20000;
  const EffectRun again = h.Run(o);
  EXPECT_FALSE(again.runaway);
  EXPECT_EQ(FirstDifference(again.last_frame, h.NewPicture()), "");
}

}  // namespace
}  // namespace mv::test
