// What a picture box's Refresh costs to tell a frame that shows nothing new, at 1920x1080 and
// 3840x2160: the fingerprint of the image alone, and a whole Refresh of an unchanged image on a
// shown box (offscreen platform). For scale: a compare with a kept copy of the last frame, and
// the copy itself, on the same pixels.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/toolkit.h"

namespace {

using namespace mv;

// A frame of varied pixels, so no pass can stop early.
gdi::UniqueBitmap Frame(int w, int h) {
  gdi::UniqueBitmap bmp(gdi::CreateBitmap32(w, h));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * 104729);
  return bmp;
}

void SetSizeLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1) * 4);
}

void BM_Fingerprint(benchmark::State& state) {
  const gdi::UniqueBitmap bmp = Frame(int(state.range(0)), int(state.range(1)));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  for (auto _ : state) benchmark::DoNotOptimize(tk::SurfaceFingerprint(s));
  SetSizeLabel(state);
}

void BM_RefreshUnchanged(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "presentation_bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  const int w = int(state.range(0)), h = int(state.range(1));
  tk::Form form;
  form.Move(0, 0, w, h);
  tk::PictureBox box(form);
  box.Move(0, 0, w, h);
  const gdi::UniqueBitmap bmp = Frame(w, h);
  const gdi::UniqueDC src(gdi::CreateCompatibleDC(0));
  gdi::SelectObject(src.get(), bmp.get());
  gdi::BitBlt(box.hDC(), 0, 0, w, h, src.get(), 0, 0, gdi::SRCCOPY);
  form.Show();
  tk::DoEvents();
  // Frames are compared only where they are paced; a clock that never waits times the check alone.
  const tk::PacingClock old_clock =
      tk::SetPacingClock({[] { return std::chrono::steady_clock::now(); }, [](auto) {}});
  box.Refresh();  // shown once; every Refresh below finds nothing new
  for (auto _ : state) box.Refresh();
  tk::SetPacingClock(old_clock);
  SetSizeLabel(state);
}

void BM_CompareWithKeptCopy(benchmark::State& state) {
  const gdi::UniqueBitmap bmp = Frame(int(state.range(0)), int(state.range(1)));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  const size_t bytes = size_t(s.stride) * size_t(s.height) * 4;
  std::vector<uint32_t> kept(s.bits, s.bits + bytes / 4);
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(kept.data(), s.bits, bytes));
  SetSizeLabel(state);
}

void BM_CopyFrame(benchmark::State& state) {
  const gdi::UniqueBitmap bmp = Frame(int(state.range(0)), int(state.range(1)));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  const size_t bytes = size_t(s.stride) * size_t(s.height) * 4;
  std::vector<uint32_t> kept(bytes / 4);
  for (auto _ : state) {
    std::memcpy(kept.data(), s.bits, bytes);
    benchmark::ClobberMemory();
  }
  SetSizeLabel(state);
}

#define SIZES ->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Fingerprint) SIZES;
BENCHMARK(BM_RefreshUnchanged) SIZES;
BENCHMARK(BM_CompareWithKeptCopy) SIZES;
BENCHMARK(BM_CopyFrame) SIZES;

}  // namespace
