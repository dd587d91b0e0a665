// Draw time per frame of the flips at 1920 x 1080: whole runs of each effect on a bare display,
// refresh and yield doing nothing, so the figure is the drawing alone. Reported as frame_time
// (seconds per frame, lower is better) beside the run's frame count.
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/show_state.h"
#include "platform/gdi/gdi.h"
#include "transitions/flip/flip.h"

namespace mv {
namespace {

constexpr int kW = 1920, kH = 1080;

// Stands in for the show's display and owns its pixels: a display bitmap and two picture buffers,
// each selected into its own memory DC, with the Show wired to them.
class BareDisplay : public DisplayHost {
 public:
  BareDisplay() {
    display_bmp_.reset(gdi::CreateBitmap32(kW, kH, 0));
    display_dc_.reset(gdi::CreateCompatibleDC(0));
    gdi::SelectObject(display_dc_.get(), display_bmp_.get());
    for (int b = 0; b < 2; ++b) {
      pic_bmp_[b].reset(gdi::CreateBitmap32(kW, kH, 0));
      pic_dc_[b].reset(gdi::CreateCompatibleDC(0));
      gdi::SelectObject(pic_dc_[b].get(), pic_bmp_[b].get());
      const gdi::Surface s = gdi::DcSurface(pic_dc_[b].get());
      for (int y = 0; y < s.height; ++y) {
        // The two buffers get different patterns so a flip's frames differ. For example, pixel
        // (0,0) is 0xFF000000 in buffer 0 and 0xFF808080 in buffer 1.
        for (int x = 0; x < s.width; ++x) s.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13 + b * 0x808080);
      }
      // The picture buffers point at DCs this object owns, so the Show must not outlive it.
      pics.Mem_Pic(b).hDC = pic_dc_[b].get();
    }
    pics.Buf_Toggle = 1;
    opt.Back_Color = 0x00203040;
    geo = Geometry{kW, kH, kW / 2.0, kH / 2.0};
    // COLORONCOLOR drops rows and columns when stretching instead of blending them, which keeps
    // stretched draws on the display cheap.
    gdi::SetStretchBltMode(display_dc_.get(), gdi::COLORONCOLOR);
  }

  gdi::HDC DisplayDC() override { return display_dc_.get(); }
  // Each refresh is one shown frame. This count is the only record of how many frames a run drew.
  void RefreshDisplay() override { ++frames; }
  void DoEvents() override {}
  void Sleep(int) override {}

  // The entry state of one transition at the given speed.
  void Reset(int16_t speed) {
    opt.Kaiten_Spd = speed;
    // Half speed is half the speed, but at least 1. For example, speed 1 gives 0, raised to 1, and
    // speed 4 gives 2.
    opt.Half_Spd = static_cast<int16_t>(speed / 2 > 0 ? speed / 2 : 1);
    // Clears the frame counter and end flags that the previous run left, so each benchmark
    // iteration runs a whole transition from its start.
    tv.Frm_Cnt = 0;
    fx.Trans_Done = false;
    fx.Stop_Flg = false;
  }

  Settings opt;
  PictureBuffers pics;
  TransitionVars tv;
  Geometry geo;
  EffectScratch fx;
  // Show holds these members by reference, with this object as its DisplayHost, so it must be
  // declared after them.
  Show show{opt, pics, tv, geo, fx, *this};
  // Cumulative over all iterations and never reset; RunFlip takes differences for a single run.
  int64_t frames = 0;

 private:
  gdi::UniqueBitmap display_bmp_;
  gdi::UniqueDC display_dc_;
  gdi::UniqueBitmap pic_bmp_[2];
  gdi::UniqueDC pic_dc_[2];
};

// run_frames keeps the last iteration's count. frame_time inverts the rate of all frames, giving
// total time over total frames. For example, 600 frames in 1.2 s give 0.002 s per frame.
void RunFlip(benchmark::State& state, std::function<void(Show&)> effect) {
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

// The effects take their parameters as non-const int16_t references, which a literal cannot bind.
// Each call therefore gets fresh local copies of the template constants.
template <int16_t A>
void One(Show& sh, void (*f)(Show&, int16_t&)) {
  int16_t a = A;
  f(sh, a);
}
template <int16_t A, int16_t B>
void Two(Show& sh, void (*f)(Show&, int16_t&, int16_t&)) {
  int16_t a = A, b = B;
  f(sh, a, b);
}
template <int16_t A, int16_t B, int16_t C>
void Three(Show& sh, void (*f)(Show&, int16_t&, int16_t&, int16_t&)) {
  int16_t a = A, b = B, c = C;
  f(sh, a, b, c);
}

// Every case passes Arg(1), so each flip runs at speed 1, with half speed 1.
#define FLIP1(NAME, FN, A) \
  BENCHMARK_CAPTURE(RunFlip, NAME, [](Show& sh) { One<A>(sh, FN); })->Arg(1)->Unit(benchmark::kMillisecond)
#define FLIP3(NAME, FN, A, B, C)                                             \
  BENCHMARK_CAPTURE(RunFlip, NAME, [](Show& sh) { Three<A, B, C>(sh, FN); }) \
      ->Arg(1)                                                               \
      ->Unit(benchmark::kMillisecond)
#define FLIP2(NAME, N, FN, A, B) \
  BENCHMARK_CAPTURE(RunFlip, NAME, [](Show& sh) { Two<A, B>(sh, FN); })->Arg(1)->Unit(benchmark::kMillisecond)
#define FLIP0(NAME, FN) \
  BENCHMARK_CAPTURE(RunFlip, NAME, [](Show& sh) { FN(sh); })->Arg(1)->Unit(benchmark::kMillisecond)

// FLIP2 calls the effect with its two trailing values. Here FlipWhole gets a = 1 and b = 1.
FLIP2(T05_FlipWhole, 5, FlipWhole, 1, 1);
FLIP2(T06_FlipWhole, 6, FlipWhole, 2, 1);
FLIP2(T07_FlipWhole, 7, FlipWhole, 1, 2);
FLIP2(T08_FlipWhole, 8, FlipWhole, 2, 2);
FLIP3(T09_FlipPanelRow, FlipPanelRow, 2, 0, 2);
FLIP3(T10_FlipPanelRow, FlipPanelRow, 1, 1, 2);
FLIP3(T11_FlipPanelRow, FlipPanelRow, 1, 2, 2);
FLIP3(T12_FlipPanelRow, FlipPanelRow, 2, 0, 3);
FLIP3(T13_FlipPanelRow, FlipPanelRow, 1, 1, 3);
FLIP3(T14_FlipPanelRow, FlipPanelRow, 1, 2, 3);
// FLIP0 effects take only the Show.
FLIP0(T15_FlipQuartersStaggered, FlipQuartersStaggered);
FLIP3(T16_FlipPanelRow, FlipPanelRow, 1, 2, 4);
FLIP3(T17_FlipPanelRow, FlipPanelRow, 1, 2, 5);
FLIP1(T18_FlipSplitScreen, FlipSplitScreen, 1);
FLIP1(T19_FlipSplitScreen, FlipSplitScreen, 2);
FLIP1(T20_FlipSplitScreen, FlipSplitScreen, 3);
FLIP1(T21_FlipSplitScreen, FlipSplitScreen, 4);
FLIP1(T22_FlipSplitScreen, FlipSplitScreen, 5);
FLIP2(T23_FlipCross, 23, FlipCross, 1, 1);
FLIP2(T24_FlipCross, 24, FlipCross, 1, 2);
FLIP2(T25_FlipCross, 25, FlipCross, 2, 1);
FLIP1(T26_FlipQuadrantsMixed, FlipQuadrantsMixed, 1);
FLIP1(T27_FlipQuadrantsMixed, FlipQuadrantsMixed, 2);
FLIP2(T28_FlipCrossQuadrants, 28, FlipCrossQuadrants, 1, 1);
FLIP2(T29_FlipCrossQuadrants, 29, FlipCrossQuadrants, 1, 2);
FLIP2(T30_FlipCrossQuadrants, 30, FlipCrossQuadrants, 2, 1);
FLIP0(T31_TileFlipChecker, TileFlipChecker);
FLIP2(T57_FlipCrossBands, 57, FlipCrossBands, 2, 1);
FLIP2(T58_FlipCrossBands, 58, FlipCrossBands, 4, 1);
FLIP2(T59_FlipCrossBands, 59, FlipCrossBands, 8, 1);
FLIP2(T60_FlipCrossBands, 60, FlipCrossBands, 16, 1);
FLIP0(T61_FlipCrossAlternating, FlipCrossAlternating);
FLIP2(T64_FlipCrossBands, 64, FlipCrossBands, 2, 2);
FLIP2(T65_FlipCrossBands, 65, FlipCrossBands, 4, 2);
FLIP2(T66_FlipCrossBands, 66, FlipCrossBands, 8, 2);
FLIP2(T67_FlipCrossBands, 67, FlipCrossBands, 12, 2);
FLIP1(T122_FlipSwapAxis, FlipSwapAxis, 1);
FLIP1(T123_FlipSwapAxis, FlipSwapAxis, 2);

}  // namespace
}  // namespace mv
