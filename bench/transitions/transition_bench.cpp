// Draw time per frame of every transition at one screen size (1920 x 1080 unless --size WxH):
// whole runs through the dispatcher on a bare display whose refresh, yield and pause cost nothing,
// so the figure is the drawing alone. Reported as frame_time (seconds per shown frame) beside the
// run's frame count. The Copy case, and copy_ms in the context (a median measured at start-up),
// give one 1:1 full-frame copy at the same size to compare with.
//   transition_bench --size 3840x2160 --benchmark_filter='Transition/59/'      one transition
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/system/random.h"
#include "tools/offscreen/offscreen_show.h"
#include "transitions/transition_table.h"

namespace mv {
namespace {

// The screen size of the run, set from the command line before any case runs.
int kW = 1920, kH = 1080;

std::filesystem::path HandOverFile() {
  return std::filesystem::temp_directory_path() / "marovinta-bench-handover.bmp";
}

// A W x H picture of a pattern of its own for buffer b.
gdi::HBITMAP Pattern(int b) {
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(kW, kH, 0);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13 + b * 0x808080);
  }
  return bmp;
}

// The mirrored face goes through a file of its own, never a running show's.
class BareDisplay : public OffscreenShow {
 public:
  BareDisplay() : OffscreenShow(kW, kH, 0x00203040, files::WindowsPath(HandOverFile()).value_or("")) {
    for (uint8_t b = 0; b < 2; ++b) LoadBuffer(b, Pattern(b));
    pics.Buf_Toggle = 1;
  }
  ~BareDisplay() override { std::filesystem::remove(HandOverFile()); }

  // A real refresh reads the frame's pixels, so whatever the layer held back is drawn first.
  void RefreshDisplay() override {
    gdi::GdiFlush();
    ++frames;
  }

  // The entry state of one transition at the given speed. The random draws are the same for
  // every run (the clock would re-seed them), so runs of the transitions that draw them compare.
  void Reset(int16_t speed) {
    Random().ClearScript();
    uint32_t lcg = 12345;
    for (int k = 0; k < 100000; ++k) {
      lcg = lcg * 1664525u + 1013904223u;
      Random().Script({static_cast<float>(lcg >> 8) / 16777216.0f});
    }
    SetSpeed(speed);
    tv.frame = 0;
    fx.transition_done = false;
  }

  int64_t frames = 0;
};

void Transition(benchmark::State& state) {
  BareDisplay d;
  const auto transition = static_cast<int16_t>(state.range(0));
  const auto speed = static_cast<int16_t>(state.range(1));
  int64_t run_frames = 0;
  for (auto _ : state) {
    state.PauseTiming();  // the scripted draws take longer to queue than a short run to draw
    d.Reset(speed);
    state.ResumeTiming();
    const int64_t before = d.frames;
    RunTransition(d.show, transition);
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

// The 1:1 full-frame copy of a picture onto Display.
void CopyFrame(BareDisplay& d) {
  gdi::BitBlt(d.DisplayDC(), 0, 0, kW, kH, d.pics.Mem_Pic(0).hDC, 0, 0, gdi::SRCCOPY);
  gdi::GdiFlush();
}

void Copy(benchmark::State& state) {
  BareDisplay d;
  for (auto _ : state) {
    CopyFrame(d);
    benchmark::ClobberMemory();
  }
  state.counters["frame_time"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Copy)->Unit(benchmark::kMillisecond);

// Median CPU time of one full-frame copy.
double MeasureCopy() {
  BareDisplay d;
  std::vector<double> samples;
  for (int k = 0; k < 41; ++k) {
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    CopyFrame(d);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    samples.push_back(static_cast<double>(b.tv_sec - a.tv_sec) +
                      1e-9 * static_cast<double>(b.tv_nsec - a.tv_nsec));
  }
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// Takes --size WxH out of the arguments; false when it is malformed.
bool TakeSize(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") != 0) continue;
    if (i + 1 >= argc) return false;
    const std::string_view v = argv[i + 1];
    const size_t x = v.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const auto a = std::from_chars(v.data(), v.data() + x, w);
    const auto b = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
    if (a.ec != std::errc() || a.ptr != v.data() + x || b.ec != std::errc() || b.ptr != v.data() + v.size() ||
        w < 16 || h < 16 || w > 8192 || h > 8192)
      return false;
    kW = w;
    kH = h;
    std::memmove(argv + i, argv + i + 2, sizeof(char*) * static_cast<size_t>(argc - i - 2));
    argc -= 2;
    --i;
  }
  return true;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  if (!mv::TakeSize(argc, argv)) {
    std::fputs("transition_bench: --size takes WxH, each side 16..8192\n", stderr);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("size", std::to_string(mv::kW) + "x" + std::to_string(mv::kH));
  char copy_ms[32];
  std::snprintf(copy_ms, sizeof copy_ms, "%.3f", mv::MeasureCopy() * 1e3);
  benchmark::AddCustomContext("copy_ms", copy_ms);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
