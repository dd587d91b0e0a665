// The worker hand-off on any bytes: the picture file is decoded on the worker thread while this
// thread waits, starts another request over it or cancels it, as the show does. No crash, no
// hang, no result for a cancelled request.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "platform/files/paths.h"
#include "platform/pictures/picture_worker.h"

namespace {

std::string g_file;  // Windows path of the input
std::string g_host;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::fuzz::StartGui();
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  g_host = (dir / ("fuzz_worker_" + std::to_string(getpid()) + ".pic")).string();
  g_file = mv::files::WindowsPath(g_host).value();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One worker per input: its end, with a decode still running for a cancelled request, is part
  // of the hand-off; and no decode outlives the input into the process's exit.
  mv::pictures::PictureWorker worker;
  if (size < 3) return 0;
  const int mode = data[0] % 4, drawn_w = data[1] * 4, drawn_h = data[2] * 4;
  {
    std::ofstream f(g_host, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));
  }
  mv::pictures::DecodeOptions o;
  o.max_pixels = mv::fuzz::kFuzzMaxPixels;
  o.drawn = [=](QSize) { return QSize(drawn_w, drawn_h); };
  worker.Start(g_file, o);
  if (mode == 1) worker.Start(g_file, o);  // a second request over the first
  if (mode == 2) {
    worker.Cancel();
    if (worker.Take([] {}).has_value()) __builtin_trap();
    return 0;
  }
  int pumps = 0;
  const auto picture = worker.Take([&] {
    if (mode == 3 && ++pumps == 1) worker.Cancel();  // a change given up while it waits
  });
  if (picture &&
      (picture->span_width > picture->pixels.width() || picture->span_height > picture->pixels.height()))
    __builtin_trap();
  return 0;
}
