// The settings window's thumbnail of each photo of a folder, as a user gets it: the real window on
// a private Xvfb with the preview on, one XTest click on the photo's row, and the time from the
// click to the thumbnail and its caption in the window, with the process's peak resident memory
// (VmHWM). Each click runs in a process of its own, so the peak is the window's and that photo's.
//
//   thumbnail_bench FOLDER [--repeat N] [--close-after MS]
//
// --close-after MS clicks the close box MS after the row instead, while the thumbnail decodes, and
// times the end of the process from that click.
//
// The folder's JPEG, BMP and GIF files make the list of group 0, in name order.
#include <QApplication>
#include <QImageReader>
#include <QListWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/settings_store.h"
#include "engine/startup.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/toolkit/toolkit.h"
#include "tests/support/pump_until.h"
#include "tests/support/x_input.h"
#include "tests/support/x_session.h"
#include "windows/settings_window.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Photos;
using bench::StatusKb;

using testing::PumpUntil;

// Shows the settings window and waits for it to settle with row `row` in view; the screen point
// to click for that row, or nullopt (having printed "failed WHY") when the window did not show.
std::optional<QPoint> ShowAndFindRow(windows::SettingsWindow& w, int row) {
  w.Show();
  QListWidget* list = w.List_1->list();
  if (!PumpUntil([&] { return w.widget()->windowHandle()->isExposed() && list->count() > row; },
                 std::chrono::seconds(30))) {
    std::printf("failed the window did not show\n");
    return std::nullopt;
  }
  // The opening animation and the first paints settle.
  const auto settle = Clock::now() + std::chrono::milliseconds(500);
  PumpUntil([&] { return Clock::now() > settle; }, std::chrono::seconds(5));
  list->scrollToItem(list->item(row));
  tk::DoEvents();
  const QRect r = list->visualItemRect(list->item(row));
  return list->viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
}

Program ProgramWithStoredSettings() {
  Program program;
  program.opt.Data_Dir = std::string(kDataDir);
  files::MakeFolder(program.opt.Data_Dir);
  ReadSettings(program.opt);
  return program;
}

// One click on row `row` in a fresh settings window; prints
// "clicked MS HWM_BEFORE_KB RSS_BEFORE_KB HWM_KB" or "failed WHY".
int Click(int argc, char** argv, int row, const fs::path& photo) {
  QApplication app(argc, argv);
  const QSize own = QImageReader(QString::fromStdString(photo.string())).size();
  const std::string caption = "Size ： " + std::to_string(own.width()) + " * " + std::to_string(own.height());
  Program program = ProgramWithStoredSettings();
  windows::SettingsWindow w(program);
  const std::optional<QPoint> at = ShowAndFindRow(w, row);
  if (!at) return 1;
  const long hwm_before = StatusKb("VmHWM:"), rss_before = StatusKb("VmRSS:");

  const auto clicked = Clock::now();
  if (!testing::ClickScreenAt(std::getenv("DISPLAY"), at->x(), at->y())) {
    std::printf("failed no XTest\n");
    return 1;
  }
  const auto shown = [&] {
    if (w.F_Size->Caption() != caption || !w.Pic_K->Box().Visible()) return false;
    const gdi::Surface s = gdi::DcSurface(w.Pic_K->Box().hDC());
    return s && (s.row(s.height / 2)[s.width / 2] & 0xFFFFFF) != 0xE0E0E0;
  };
  if (!PumpUntil(shown, std::chrono::seconds(120))) {
    std::printf("failed no thumbnail, caption \"%s\"\n", w.F_Size->Caption().c_str());
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
  std::printf("clicked %.1f %ld %ld %ld\n", ms, hwm_before, rss_before, StatusKb("VmHWM:"));
  std::fflush(stdout);
  std::_Exit(0);
}

// A click on row `row`, then, `after_ms` later, one on the close box while the thumbnail decodes;
// prints "closing NS" (the steady clock when the close box was clicked) or "failed WHY", then
// ends as the program does once its settings window has gone.
int CloseWhileDecoding(int argc, char** argv, int row, int after_ms) {
  QApplication app(argc, argv);
  Program program = ProgramWithStoredSettings();
  {
    windows::SettingsWindow w(program);
    const std::optional<QPoint> at = ShowAndFindRow(w, row);
    if (!at) return 1;
    const QPoint close = w.ImgExit.widget()->mapToGlobal(w.ImgExit.widget()->rect().center());
    if (!testing::ClickScreenAt(std::getenv("DISPLAY"), at->x(), at->y())) {
      std::printf("failed no XTest\n");
      return 1;
    }
    if (!PumpUntil([&] { return w.ThumbnailDecoding(); }, std::chrono::seconds(30))) {
      std::printf("failed no decode\n");
      return 1;
    }
    const auto decoding = Clock::now() + std::chrono::milliseconds(after_ms);
    PumpUntil([&] { return Clock::now() > decoding; }, std::chrono::seconds(30));
    if (!w.ThumbnailDecoding()) {
      std::printf("failed the decode ended before the close\n");
      return 1;
    }
    const auto closing = Clock::now();
    if (!testing::ClickScreenAt(std::getenv("DISPLAY"), close.x(), close.y())) {
      std::printf("failed no XTest\n");
      return 1;
    }
    std::printf("closing %lld\n", static_cast<long long>(closing.time_since_epoch().count()));
    std::fflush(stdout);
    PumpUntil([&] { return !w.Loaded(); }, std::chrono::seconds(120));
  }
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One photo's row closed `after_ms` into its thumbnail's decode, in fresh processes: the time
// from the click on the close box to the end of the process, in ms, one for each repeat; false,
// with the reason in `failure`, when a process did not get that far.
bool TimeExits(const char* self, size_t row, int after_ms, int repeat, const std::vector<std::string>& env,
               std::vector<double>& ms, std::string& failure) {
  for (int i = 0; i < repeat; ++i) {
    testing::Child child({self, "--close", std::to_string(row), std::to_string(after_ms)}, env);
    std::istringstream line(child.ReadLine(180000));
    std::string word;
    long long closing = 0;
    if (!(line >> word) || word != "closing" || !(line >> closing)) {
      failure = line.str().empty() ? "no answer" : line.str();
      return false;
    }
    if (child.Wait(120000) != 0) {
      failure = "the process failed or did not end";
      return false;
    }
    const Clock::time_point clicked{Clock::duration(closing)};
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - clicked).count());
  }
  return true;
}

int Bench(const char* self, const fs::path& folder, int repeat, int close_after_ms) {
  const std::vector<fs::path> photos = Photos(folder);
  if (photos.empty()) {
    std::fprintf(stderr, "no photos in %s\n", folder.c_str());
    return 2;
  }
  char tmpl[] = "/tmp/thumbnail-bench-XXXXXX";
  const char* made = ::mkdtemp(tmpl);
  if (!made) return 1;
  const fs::path c_drive = made;
  const fs::path data = c_drive / "Marovinta";
  fs::create_directories(data);
  SettingsRecord rec = SettingsRecord::Defaults();
  rec.S_Preview[0] = 1;
  std::ofstream(data / "Marovinta_S.rdm", std::ios::binary) << rec.Encode();
  std::string list;
  for (const fs::path& p : photos)
    list += ListRecord{files::WindowsPath(fs::absolute(p)).value_or("")}.Encode();
  std::ofstream(data / "Marovinta_0.rdm", std::ios::binary) << list;

  testing::Xvfb x("1024x768x24");
  if (x.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::vector<std::string> env = testing::XcbEnv(x.display());
  env.push_back("MAROVINTA_C_DRIVE=" + c_drive.string());

  if (close_after_ms >= 0) {
    std::printf(
        "the close box clicked %d ms into the thumbnail's decode, to the end of the process (ms, "
        "median of %d; the end is seen within 10 ms)\n",
        close_after_ms, repeat);
    std::printf("%-40s %11s %9s %9s\n", "photo", "size", "ms", "max ms");
  } else {
    std::printf(
        "click to thumbnail in a fresh settings window, median of %d; memory in MB: resident before "
        "the click, the process's peak before it and after it\n",
        repeat);
    std::printf("%-40s %11s %9s %9s %9s %9s %9s\n", "photo", "size", "ms", "max ms", "rss", "peak0", "peak");
  }
  int status = 0;
  for (size_t k = 0; k < photos.size(); ++k) {
    const QSize own = QImageReader(QString::fromStdString(photos[k].string())).size();
    if (close_after_ms >= 0) {
      std::vector<double> ms;
      std::string failure;
      if (TimeExits(self, k, close_after_ms, repeat, env, ms, failure))
        std::printf("%-40s %5dx%-5d %9.1f %9.1f\n", photos[k].filename().c_str(), own.width(), own.height(),
                    Median(ms), *std::max_element(ms.begin(), ms.end()));
      else
        std::printf("%-40s %s\n", photos[k].filename().c_str(), failure.c_str());
      status = failure.empty() ? status : 1;
      std::fflush(stdout);
      continue;
    }
    std::vector<double> ms;
    long rss = 0, hwm0 = 0, hwm = 0;
    std::string failure;
    for (int i = 0; i < repeat && failure.empty(); ++i) {
      testing::Child child({self, "--click", std::to_string(k), photos[k].string()}, env);
      std::istringstream line(child.ReadLine(180000));
      std::string word;
      double t = 0;
      long h0 = 0, r = 0, h = 0;
      if (!(line >> word) || word != "clicked" || !(line >> t >> h0 >> r >> h)) {
        failure = line.str().empty() ? "no answer" : line.str();
        break;
      }
      ms.push_back(t);
      rss = std::max(rss, r), hwm0 = std::max(hwm0, h0), hwm = std::max(hwm, h);
    }
    if (!failure.empty()) {
      std::printf("%-40s %s\n", photos[k].filename().c_str(), failure.c_str());
      status = 1;
      continue;
    }
    std::printf("%-40s %5dx%-5d %9.1f %9.1f %9.1f %9.1f %9.1f\n", photos[k].filename().c_str(), own.width(),
                own.height(), Median(ms), *std::max_element(ms.begin(), ms.end()), rss / 1024.0,
                hwm0 / 1024.0, hwm / 1024.0);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(c_drive, ec);
  return status;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--click")
    return mv::Click(argc, argv, std::atoi(argv[2]), argv[3]);
  if (argc >= 4 && std::string(argv[1]) == "--close")
    return mv::CloseWhileDecoding(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [--repeat N] [--close-after MS]\n", argv[0]);
    return 2;
  }
  int repeat = 3, close_after_ms = -1;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    if (std::string(argv[i]) == "--close-after") close_after_ms = std::max(0, std::atoi(argv[++i]));
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  return mv::Bench(self.c_str(), argv[1], repeat, close_after_ms);
}
