// Draw time per frame of every transition at 1920 x 1080: whole runs through the dispatcher on a
// bare display whose refresh, yield and pause cost nothing, so the figure is the drawing alone.
// Reported as frame_time (seconds per shown frame) beside the run's frame count.
//   transition_bench --benchmark_filter='Transition/59/'      one transition
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/picture_buffer.h"
#include "engine/show_state.h"
#include "engine/transition_table.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"

namespace mv {
namespace {

constexpr int kW = 1920, kH = 1080;

// A W x H bitmap selected into its own DC.
struct Canvas {
  gdi::UniqueBitmap bmp{gdi::CreateBitmap32(kW, kH, 0)};
  gdi::UniqueDC dc{gdi::CreateCompatibleDC(0)};
  gdi::HBITMAP stock = gdi::SelectObject(dc.get(), bmp.get());
  ~Canvas() { gdi::SelectObject(dc.get(), stock); }
};

class BareDisplay : public DisplayHost {
 public:
  BareDisplay() {
    for (int b = 0; b < 2; ++b) {
      const gdi::Surface s = gdi::DcSurface(pic_[b].dc.get());
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) s.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13 + b * 0x808080);
      }
      pics.Mem_Pic(b).hDC = pic_[b].dc.get();
    }
    pics.Buf_Toggle = 1;
    opt.Back_Color = 0x00203040;
    opt.Travel_Step = 8;
    geo = Geometry{kW, kH, kW / 2.0, kH / 2.0};
  }
  ~BareDisplay() override {
    // Buffers 0 and 1 lend this display's DCs: they are not the buffers' to delete.
    pics.Mem_Pic(0).hDC = 0;
    pics.Mem_Pic(1).hDC = 0;
    std::filesystem::remove(handover_);
  }

  gdi::HDC DisplayDC() override { return display_.dc.get(); }
  void RefreshDisplay() override { ++frames; }
  void DoEvents() override {}
  void Sleep(int) override {}
  gdi::HDC Pic_DD_hDC() override { return pic_dd_.dc.get(); }
  gdi::HDC Pic_Dumy_hDC() override { return pic_dd_.dc.get(); }
  // The mirrored face goes through a file of its own, never a running show's.
  void HandOverToBuffer2(PictureBuffers& p, gdi::HDC parent_dc, gdi::HDC picture_dc) override {
    HandOverPicture(p, HandOverTo::MirrorBuffer, parent_dc, picture_dc, handover_windows_);
  }

  // The entry state of one transition at the given speed.
  void Reset(int16_t transition, int16_t speed) {
    opt.Kaiten_Spd = speed;
    opt.Half_Spd = static_cast<int16_t>(speed / 2 > 0 ? speed / 2 : 1);
    tv.Trans_No = transition;
    tv.Frm_Cnt = 0;
    fx.Trans_Done = false;
  }

  Settings opt;
  PictureBuffers pics;
  TransitionVars tv;
  Geometry geo;
  EffectScratch fx;
  Show show{opt, pics, tv, geo, fx, *this};
  int64_t frames = 0;

 private:
  Canvas display_, pic_dd_, pic_[2];
  std::filesystem::path handover_ = std::filesystem::temp_directory_path() / "marovinta-bench-handover.bmp";
  std::string handover_windows_ = files::WindowsPath(handover_).value_or("");
};

void Transition(benchmark::State& state) {
  BareDisplay d;
  const auto transition = static_cast<int16_t>(state.range(0));
  const auto speed = static_cast<int16_t>(state.range(1));
  int64_t run_frames = 0;
  for (auto _ : state) {
    d.Reset(transition, speed);
    const int64_t before = d.frames;
    RunTransition(d.show);
    run_frames = d.frames - before;
  }
  state.SetLabel(std::string(ProcName(TransitionTable()[static_cast<size_t>(transition - 1)].proc)));
  state.counters["frames"] = static_cast<double>(run_frames);
  state.counters["frame_time"] = benchmark::Counter(
      static_cast<double>(d.frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(Transition)
    ->ArgNames({"transition", "speed"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTransitionCount, 1), {2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mv
