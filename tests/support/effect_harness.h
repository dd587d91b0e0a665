// Test fixture for transitions: the display state at any W x H with two position-coded pictures,
// one run of RunTransition, and everything the run showed.
//
// Every pixel of the two pictures tells which picture it came from and its x, y there; the
// background colour is neither, so a frame can be read back pixel by pixel (Origin).
//
//   mv::test::EffectHarness h(192, 144);
//   mv::test::RunOptions o;
//   o.transition = 5;
//   o.speed = 2;
//   mv::test::EffectRun r = h.Run(o);
//   EXPECT_EQ(mv::test::FirstDifference(r.last_frame, h.NewPicture()), "");
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tools/offscreen/offscreen_show.h"
#include "transitions/core/show.h"

namespace mv::test {

// Which picture a pixel came from.
enum class Source { Old, New, Background, Other };

struct PixelOrigin {
  Source source = Source::Other;
  int x = 0;  // position in its picture (Old and New only)
  int y = 0;
  bool operator==(const PixelOrigin&) const = default;
};

// The background colour of the harness (0x00BBGGRR): neither an OLD nor a NEW pixel.
constexpr gdi::COLORREF kBackground = 0x00FF00FF;

// The position-coded pixel (as a COLORREF) of picture `source` (Old or New) at x, y. Sides up to
// 2047 pixels.
gdi::COLORREF CodedColor(Source source, int x, int y);
// What a pixel (32-bit BGRX, as in a frame or a surface) shows.
PixelOrigin Origin(uint32_t pixel);
// "OLD(3,4)", "NEW(0,0)", "background", "other(#12ab34)".
std::string Describe(uint32_t pixel);

// "" when both images have the same size and the same pixels, else where and how they differ
// first, e.g. "pixel (3,4): got OLD(3,4), want NEW(3,4) [17 pixels differ]".
std::string FirstDifference(const QImage& got, const QImage& want);

// A wait the effect asked for, and how many frames had been shown when it asked.
struct SleepCall {
  int ms = 0;
  int after_frame = 0;
  bool operator==(const SleepCall&) const = default;
};

struct RunOptions {
  int16_t transition = 1;  // the number RunTransition runs
  int16_t speed = 2;       // turn_speed 1..5; half_turn_speed follows it (HalfTurnSpeed)
  // Buffer that holds NEW (Buf_Toggle); OLD is the other one.
  uint8_t new_buffer = 1;
  // Display holds the whole OLD picture on entry, as for every transition after the show's
  // first; false: background only, as before the show's first transition.
  bool display_holds_old = true;
  // Keep every frame in `frames`. Off, only `last_frame` is kept (and on_frame still sees each).
  bool keep_frames = true;
  // Keep the recorder's call list in `calls`.
  bool record_calls = true;
  // Fill the values the contract calls stale with odd numbers first, so an effect that reads one
  // before setting it shows it.
  bool poison_stale = true;
  // A run that refreshes or yields more often than this is stopped and fails the test.
  int max_frames = 20000;
  // Called at every yield to the event loop (1-based count), between frames: the place to set
  // stop_requested or look at the state.
  std::function<void(int yield_no, Show& show)> on_yield;
  // Called at every refresh of Display with the frame just shown (1-based count).
  std::function<void(int frame_no, const QImage& frame)> on_frame;
};

struct EffectRun {
  int frame_count = 0;               // refreshes of Display, RunTransition's last one included
  int yield_count = 0;               // yields to the event loop
  std::vector<QImage> frames;        // one per refresh (when keep_frames)
  QImage last_frame;                 // Display at the last refresh (null when nothing refreshed)
  std::vector<gdi::DrawCall> calls;  // FillBox, StretchBlt, BitBlt, Refresh, Yield in order
  std::vector<SleepCall> sleeps;
  bool stop_requested_at_entry = false;  // stop_requested as the effect's first draw call saw it
  bool runaway = false;                  // stopped at max_frames (the test has failed)
  bool buffers_untouched = true;         // buffers 0 and 1: same DCs, bitmaps and pixels as before
  bool display_dc_kept = true;           // Display's DC still holds its own bitmap
};

// The display state of the show at W x H (an OffscreenShow): buffers 0 and 1 loaded with the
// position-coded pictures (OLD as Source::Old, NEW as Source::New). The state members are public
// so a test can set or read anything before or after a run.
class EffectHarness : public OffscreenShow {
 public:
  EffectHarness(int width, int height, gdi::COLORREF background = kBackground);

  // Sets up the entry state of the effect contract and runs RunTransition once. Buffers 0 and 1
  // are restored first if an earlier run changed them.
  EffectRun Run(const RunOptions& options);

  // The two pictures as they sit in the buffers (W x H, Format_RGB32).
  const QImage& OldPicture() const { return old_; }
  const QImage& NewPicture() const { return new_; }
  // Display's persistent image now.
  QImage DisplayImage() const;

  int width() const { return width_; }
  int height() const { return height_; }

  // The run's recording of refreshes, yields and waits.
  void RefreshDisplay() override;
  void DoEvents() override;
  void Sleep(int ms) override;

 private:
  struct Active;
  // Buffer new_buffer holds NEW and the other OLD, both intact: reloaded when not.
  void PrepareBuffers(uint8_t new_buffer);
  bool BuffersIntact(uint8_t new_buffer);
  void CheckRunaway();

  int width_;
  int height_;
  QImage old_;
  QImage new_;
  std::array<gdi::HDC, 2> loaded_dc_{};       // the buffers' DCs after the last load
  std::array<gdi::HBITMAP, 2> loaded_bmp_{};  // and their bitmaps
  int loaded_new_ = -1;                       // where NEW was loaded, -1 before the first load
  Active* active_ = nullptr;
};

}  // namespace mv::test
