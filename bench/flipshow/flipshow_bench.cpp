// Draw time per frame of the flip show family at 1920 x 1080: whole runs of each effect on a bare
// display, refresh and yield doing nothing. Reported as frame_time (seconds per frame) beside the
// run's frame count. The mirrored turns include their one or two back-face builds.
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/show_state.h"
#include "platform/gdi/gdi.h"
#include "transitions/show/flip_show.h"

namespace mv {
namespace {

constexpr int kW = 1920, kH = 1080;

// A display host whose display, spare and two picture surfaces are 1920 x 1080 bitmaps in memory
// DCs; RefreshDisplay only counts frames and DoEvents and Sleep return at once, so a run times
// drawing alone.
class BareDisplay : public DisplayHost {
 public:
  BareDisplay() {
    Surface(display_bmp_, display_dc_, 0);
    Surface(pic_dd_bmp_, pic_dd_dc_, 0);
    // Both picture buffers get a gradient, offset by b * 0x808080 for the second, so the outgoing
    // and incoming pictures differ.
    for (int b = 0; b < 2; ++b) {
      Surface(pic_bmp_[b], pic_dc_[b], 0);
      const gdi::Surface s = gdi::DcSurface(pic_dc_[b].get());
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) s.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13 + b * 0x808080);
      }
      // The buffers only borrow these DCs, which is why the destructor clears them again.
      pics.Mem_Pic(b).hDC = pic_dc_[b].get();
    }
    pics.Buf_Toggle = 1;
    opt.Back_Color = 0x00203040;
    // The size and its halves, 960 and 540.
    geo = Geometry{kW, kH, kW / 2.0, kH / 2.0};
    gdi::SetStretchBltMode(display_dc_.get(), gdi::COLORONCOLOR);
  }
  ~BareDisplay() override {
    // The buffers must not delete the DCs this display owns.
    pics.Mem_Pic(0).hDC = 0;
    pics.Mem_Pic(1).hDC = 0;
  }

  gdi::HDC DisplayDC() override { return display_dc_.get(); }
  void RefreshDisplay() override { ++frames; }
  void DoEvents() override {}
  void Sleep(int) override {}
  gdi::HDC Pic_DD_hDC() override { return pic_dd_dc_.get(); }
  // Both calls hand out the same spare surface.
  gdi::HDC Pic_Dumy_hDC() override { return pic_dd_dc_.get(); }

  // Brings the effect back to its start for each iteration; Half_Spd is half the speed but at
  // least 1, so speed 3 gives 1 and speed 1 gives 1, not 0.
  void Reset(int16_t speed) {
    opt.Kaiten_Spd = speed;
    opt.Half_Spd = static_cast<int16_t>(speed / 2 > 0 ? speed / 2 : 1);
    tv.Frm_Cnt = 0;
    fx.Trans_Done = false;
    fx.Stop_Flg = false;
  }

  Settings opt;
  PictureBuffers pics;
  TransitionVars tv;
  Geometry geo;
  EffectScratch fx;
  // Declared after the five members it refers to, since members are built in declaration order.
  Show show{opt, pics, tv, geo, fx, *this};
  int64_t frames = 0;

 private:
  static void Surface(gdi::UniqueBitmap& bmp, gdi::UniqueDC& dc, uint32_t fill) {
    bmp.reset(gdi::CreateBitmap32(kW, kH, fill));
    dc.reset(gdi::CreateCompatibleDC(0));
    gdi::SelectObject(dc.get(), bmp.get());
  }
  // Each bitmap is declared before its DC, so the DC is destroyed first.
  gdi::UniqueBitmap display_bmp_;
  gdi::UniqueDC display_dc_;
  gdi::UniqueBitmap pic_dd_bmp_;
  gdi::UniqueDC pic_dd_dc_;
  gdi::UniqueBitmap pic_bmp_[2];
  gdi::UniqueDC pic_dc_[2];
};

// run_frames keeps the last run's count, while frame_time divides the time of all iterations by
// the frames of all of them.
void RunShow(benchmark::State& state, std::function<void(Show&)> effect) {
  BareDisplay d;
  const auto speed = static_cast<int16_t>(state.range(0));
  int64_t run_frames = 0;
  for (auto _ : state) {
    d.Reset(speed);
    const int64_t before = d.frames;
    effect(d.show);
    run_frames = d.frames - before;
  }
  state.counters["frames"] = static_cast<double>(run_frames);
  state.counters["frame_time"] = benchmark::Counter(
      static_cast<double>(d.frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// CALL runs inside a fresh lambda, so the int16_t arguments start again at their set values on
// each run; Arg(3) is the speed.
#define SHOW(NAME, CALL) \
  BENCHMARK_CAPTURE(RunShow, NAME, [](Show& sh) { CALL; })->Arg(3)->Unit(benchmark::kMillisecond)

SHOW(T053_FlipShow, FlipShow(sh));
SHOW(T081_FlipWobbleRows, FlipWobbleRows(sh));
SHOW(T082_FlipWobbleColumns, FlipWobbleColumns(sh));
SHOW(T083_FlipWobbleCross, FlipWobbleCross(sh));
SHOW(T084_MirrorFlipTumbleSpin, int16_t a = 1; MirrorFlipTumbleSpin(sh, a));
SHOW(T086_MirrorFlipPanels, int16_t a = 1; int16_t b = 1; MirrorFlipPanels(sh, a, b));
SHOW(T092_MirrorFlipSlide, int16_t a = 1; MirrorFlipSlide(sh, a));
SHOW(T124_FlipRings, int16_t a = 1; int16_t q = 12; FlipRings(sh, a, q));
SHOW(T126_FlipNestedFrames, FlipNestedFrames(sh));
SHOW(T127_FlipCentrePanel, int16_t a = 1; FlipCentrePanel(sh, a));

}  // namespace
}  // namespace mv
