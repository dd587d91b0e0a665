// frame-hashes: one line per run with a hash of every frame the run showed, so two builds can be
// compared frame for frame over all transitions before and after a change to the drawing code.
//
//   frame-hashes --size 640x480 [--size ...] [--speed 2 ...] [--from 1] [--to 140] [--per-frame]
//
// Prints "transition WxH speed frames hash" per run (and one line per frame with --per-frame);
// diff two outputs. The pictures are the harness's position-coded ones. The hand-over bitmap goes
// to a folder of this process's own, so several can run at once. The random draws of every run
// are scripted (the same for each run), so the clock never re-seeds them.
#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/random.h"
#include "tests/support/effect_harness.h"
#include "transitions/transition_table.h"

namespace {

constexpr int kScriptedDraws = 100000;
// Ends the script: an odd multiple of 2^-25, which no draw of 24 bits can be.
constexpr float kSentinel = 1.0f / 3.0f;

struct Size {
  int w = 0, h = 0;
};

// The harness, hashing Display at every refresh instead of keeping the frame.
class HashingHarness : public mv::test::EffectHarness {
 public:
  using EffectHarness::EffectHarness;

  void RefreshDisplay() override {
    const mv::gdi::Surface s = mv::gdi::DcSurface(DisplayDC());
    uLong crc = crc32(0L, Z_NULL, 0);
    for (int y = 0; y < s.height; ++y)
      crc = crc32(crc, reinterpret_cast<const Bytef*>(s.row(y)), static_cast<uInt>(s.width) * 4);
    frame_hashes.push_back(crc);
    EffectHarness::RefreshDisplay();
  }

  std::vector<uLong> frame_hashes;
};

[[noreturn]] void Usage() {
  std::fputs(
      "usage: frame-hashes --size WxH [--size ...] [--speed S ...] [--from N] [--to N] [--per-frame]\n",
      stderr);
  std::exit(2);
}

int Number(std::string_view text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) Usage();
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes;
  std::vector<int> speeds;
  int from = 1, to = mv::kTransitionCount;
  bool per_frame = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--per-frame") {
      per_frame = true;
      continue;
    }
    if (i + 1 >= argc) Usage();
    const std::string_view value = argv[++i];
    if (arg == "--size") {
      const size_t x = value.find('x');
      if (x == std::string_view::npos) Usage();
      sizes.push_back({Number(value.substr(0, x)), Number(value.substr(x + 1))});
    } else if (arg == "--speed") {
      speeds.push_back(Number(value));
    } else if (arg == "--from") {
      from = Number(value);
    } else if (arg == "--to") {
      to = Number(value);
    } else {
      Usage();
    }
  }
  if (sizes.empty()) Usage();
  if (speeds.empty()) speeds.push_back(2);

  // A private program folder for the hand-over bitmap.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("frame-hashes-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

  for (const Size& size : sizes) {
    HashingHarness h(size.w, size.h);
    for (int speed : speeds) {
      for (int t = from; t <= to; ++t) {
        mv::test::RunOptions o;
        o.transition = static_cast<int16_t>(t);
        o.speed = static_cast<int16_t>(speed);
        o.keep_frames = false;
        o.record_calls = false;
        h.frame_hashes.clear();
        mv::Random().ClearScript();
        uint32_t lcg = 12345;
        for (int k = 0; k < kScriptedDraws; ++k) {
          lcg = lcg * 1664525u + 1013904223u;
          mv::Random().Script({static_cast<float>(lcg >> 8) / 16777216.0f});
        }
        mv::Random().Script({kSentinel});
        const mv::test::EffectRun run = h.Run(o);
        uLong all = crc32(0L, Z_NULL, 0);
        for (uLong f : h.frame_hashes) {
          const uint32_t v = static_cast<uint32_t>(f);
          all = crc32(all, reinterpret_cast<const Bytef*>(&v), sizeof v);
        }
        // A run that used up the script may have drawn from the clock.
        bool unscripted = true;
        for (int k = 0; k <= kScriptedDraws && unscripted; ++k) unscripted = mv::Random().Rnd() != kSentinel;
        std::printf("%d %dx%d %d %d %08lx%s%s\n", t, size.w, size.h, speed, run.frame_count, all,
                    run.runaway ? " runaway" : "", unscripted ? " unscripted" : "");
        if (per_frame) {
          for (size_t f = 0; f < h.frame_hashes.size(); ++f)
            std::printf("  frame %zu %08lx\n", f + 1, h.frame_hashes[f]);
        }
        std::fflush(stdout);
      }
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
