// How soon a cancelled decode lets the worker go: for a BMP, a GIF, a WMF and a JPEG made at the
// given size, the whole decode's time, then, for a cancel at several points of it, the time from
// the cancel to the answer of a newer (small) request, and to the end of the worker's destructor.
// Median and largest of the repeats, in milliseconds.
//
//   cancel_bench [--size WxH] [--repeat N] [--keep DIR]
//
// The pictures are written to a temporary folder (or DIR, kept afterwards).
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/paths.h"
#include "platform/pictures/picture_worker.h"
#include "tests/support/big_pictures.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void WaitTill(Clock::time_point t) {
  std::this_thread::sleep_until(t);
}

// The whole decode through the worker; 0 when the picture did not load.
double Whole(pictures::PictureWorker& worker, const std::string& path) {
  const auto t0 = Clock::now();
  worker.Start(path, {});
  const bool loaded = worker.Take([] {}).has_value();
  return loaded ? Ms(Clock::now() - t0).count() : 0;
}

// A decode cancelled `after` its start by a newer request: the time from the newer request to
// its answer.
double Answered(pictures::PictureWorker& worker, const std::string& path, const std::string& small,
                Ms after) {
  const auto t0 = Clock::now();
  worker.Start(path, {});
  WaitTill(t0 + std::chrono::duration_cast<Clock::duration>(after));
  const auto t1 = Clock::now();
  worker.Start(small, {});
  worker.Take([] {});
  return Ms(Clock::now() - t1).count();
}

// A worker destroyed `after` the start of a decode: the time its destructor takes.
double Destroyed(const std::string& path, Ms after) {
  auto worker = std::make_unique<pictures::PictureWorker>();
  const auto t0 = Clock::now();
  worker->Start(path, {});
  WaitTill(t0 + std::chrono::duration_cast<Clock::duration>(after));
  const auto t1 = Clock::now();
  worker.reset();
  return Ms(Clock::now() - t1).count();
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  using namespace mv;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  int w = 9000, h = 7000, repeat = 5;
  fs::path keep;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size") std::sscanf(argv[++i], "%dx%d", &w, &h);
    if (a == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    if (a == "--keep") keep = argv[++i];
  }
  fs::path dir = keep;
  if (dir.empty()) {
    char tmpl[] = "/tmp/cancel-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    dir = tmpl;
  }
  fs::create_directories(dir);
  auto put = [&](const std::string& name, const std::string& bytes) {
    const fs::path host = dir / name;
    if (!fs::exists(host)) std::ofstream(host, std::ios::binary) << bytes;
    return files::WindowsPath(fs::absolute(host)).value_or("");
  };
  const std::string small = put("small.bmp", testing::BigBmp(64, 48, 24));
  struct Kind {
    const char* name;
    std::string path;
  };
  std::printf("making the pictures of %dx%d in %s\n", w, h, dir.c_str());
  std::fflush(stdout);
  const std::vector<Kind> kinds = {
      {"BMP 24-bit", put("big24.bmp", testing::BigBmp(w, h, 24))},
      {"BMP 8-bit", put("big8.bmp", testing::BigBmp(w, h, 8))},
      {"BMP top-down", put("big_top_down.bmp", testing::BigBmp(w, h, 24, true))},
      {"GIF", put("big.gif", testing::BigGif(w, h))},
      {"WMF, 40 fills", put("big.wmf", testing::BigWmf(w, h, 40))},
      {"JPEG", put("big.jpg", testing::BigJpeg(w, h))},
  };
  std::printf("median (largest) of %d, ms; a cancel at 30 ms and at 1/4, 1/2, 3/4 of the whole decode\n",
              repeat);
  std::printf("%-14s %15s  %-33s %s\n", "picture", "whole", "newer request answered after",
              "worker destroyed in");
  pictures::PictureWorker worker;
  for (const Kind& k : kinds) {
    std::vector<double> whole;
    for (int i = 0; i < repeat; ++i) whole.push_back(Whole(worker, k.path));
    if (Median(whole) == 0) {
      std::printf("%-14s did not load\n", k.name);
      continue;
    }
    std::printf("%-14s %7.0f (%5.0f) ", k.name, Median(whole), Max(whole));
    const double t = Median(whole);
    const std::vector<Ms> points = {Ms(30), Ms(t / 4), Ms(t / 2), Ms(3 * t / 4)};
    std::string answered, destroyed;
    for (const Ms at : points) {
      std::vector<double> a, d;
      for (int i = 0; i < repeat; ++i) a.push_back(Answered(worker, k.path, small, at));
      for (int i = 0; i < repeat; ++i) d.push_back(Destroyed(k.path, at));
      char cell[64];
      std::snprintf(cell, sizeof cell, " %3.0f (%3.0f)", Median(a), Max(a));
      answered += cell;
      std::snprintf(cell, sizeof cell, " %3.0f (%3.0f)", Median(d), Max(d));
      destroyed += cell;
    }
    std::printf("%s  |%s\n", answered.c_str(), destroyed.c_str());
    std::fflush(stdout);
  }
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
