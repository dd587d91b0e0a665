// Draw time per frame of the tile flips (70-78) at 1920x1080: each case runs
// one whole transition through the dispatcher on a bare display with no pacing (refreshes,
// yields and the spiral's pauses cost nothing), and reports the mean time per shown frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/show_state.h"
#include "engine/transition_table.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace mv;

constexpr int kW = 1920;
constexpr int kH = 1080;

// One picture buffer or the display: a bitmap selected into its own DC.
struct Canvas {
  gdi::UniqueBitmap bmp;
  gdi::UniqueDC dc;
  gdi::HBITMAP stock = 0;
  Canvas(int w, int h, uint32_t seed) : bmp(gdi::CreateBitmap32(w, h)), dc(gdi::CreateCompatibleDC(0)) {
    stock = gdi::SelectObject(dc.get(), bmp.get());
    const gdi::Surface s = gdi::DcSurface(dc.get());
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        s.row(y)[x] = 0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | (y & 0xFF) << 8;
  }
  ~Canvas() { gdi::SelectObject(dc.get(), stock); }
};

class NoPacingHost : public DisplayHost {
 public:
  explicit NoPacingHost(gdi::HDC dc) : dc_(dc) {}
  gdi::HDC DisplayDC() override { return dc_; }
  void RefreshDisplay() override { ++refreshes; }
  void DoEvents() override {}
  void Sleep(int) override {}
  int64_t refreshes = 0;

 private:
  gdi::HDC dc_;
};

void BM_Transition(benchmark::State& state) {
  Canvas pic0(kW, kH, 0), pic1(kW, kH, 99), display(kW, kH, 0);
  Settings opt;
  opt.Kaiten_Spd = 2;
  opt.Half_Spd = 1;
  opt.Travel_Step = 8;
  opt.Back_Color = 0x00402010;
  PictureBuffers pics;
  pics.Mem_Pic(0).hDC = pic0.dc.get();
  pics.Mem_Pic(1).hDC = pic1.dc.get();
  pics.Buf_Toggle = 1;
  TransitionVars tv;
  Geometry geo{kW, kH, kW / 2.0, kH / 2.0};
  EffectScratch fx;
  NoPacingHost host(display.dc.get());
  Show sh{opt, pics, tv, geo, fx, host};

  for (auto _ : state) {
    tv.Trans_No = static_cast<int16_t>(state.range(0));
    tv.Frm_Cnt = 0;
    fx.Trans_Done = false;
    RunTransition(sh);
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(host.refreshes), benchmark::Counter::kAvgIterations);
  // Seconds per shown frame.
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(host.refreshes),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Transition)
    ->ArgName("transition")
    ->DenseRange(70, 78)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
