// For each JPEG/BMP/GIF in a folder: the time from the file to the composed picture at a screen
// size, by the full decode the show used before (Qt's reader at full size, a bitmap copy, the
// picture box that holds it, the composition), by libjpeg's own reduced decode keeping all the
// coefficients of a multi-scan picture ("all-coef"), and by the show's reduced decode on the
// worker thread ("new"), with the peak resident memory of each and the mean absolute difference
// per channel of the compositions. --qtclip adds Qt's reader with a scaled clip. --phases tells
// for each JPEG where the time of the all-coef decode goes: the scans (entropy decoding into the
// coefficients), the pixels (IDCT, upsampling, colour) and the composition.
//
//   picture_change_bench FOLDER [--size WxH] [--repeat N] [--fit 0|1] [--passes N] [--no-mallopt]
//                        [--qtclip] [--phases] [--orientation N]
//   picture_change_bench --write-show C_DRIVE FOLDER [SECONDS]
//
// The second form writes a data folder for the real show (`marovinta /s` with MAROVINTA_C_DRIVE
// set to C_DRIVE): the photos of FOLDER in sequential order, fitted at the screen's size, a
// change every SECONDS (default 1), the fastest transitions. Run it with MAROVINTA_VERBOSE=1 to
// see each decode and each change's time.
//
// --orientation N also times the show's decode of each JPEG tagged with that EXIF orientation
// ("turned"), its pixels turned upright as they are decoded (2 to 8; 6 and 8 are quarter turns).
//
// --passes N runs the reduced path over all photos N times more and prints the resident memory
// after each pass (with and without the fixed mmap threshold, see --no-mallopt).
#include <malloc.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/compose.h"
#include "engine/settings_store.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/pictures/exif_orientation.h"
#include "platform/pictures/jpeg_decode.h"
#include "platform/pictures/picture_worker.h"
#include "platform/pictures/pictures.h"
#include "platform/system/memory.h"
#include "platform/toolkit/toolkit.h"
#include "tests/support/turned_photo.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
// clang-format on

namespace mv {
namespace {

using Clock = std::chrono::steady_clock;

using bench::Photos;
using bench::StatusKb;

// Frees what the heap keeps and starts the peak over from what is resident now.
void ResetPeak() {
  ReturnFreedMemory();
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Run {
  double ms = 0;
  long peak_kb = 0;  // the peak above what was resident before
};

struct Screen {
  int W, H;
  bool fit;
  gdi::COLORREF back = 0;
};

// The composition target: a W x H bitmap in a DC.
struct Target {
  gdi::UniqueBitmap bmp;
  gdi::UniqueDC dc;
  Target(int W, int H) : bmp(gdi::CreateBitmap32(W, H)), dc(gdi::CreateCompatibleDC(0)) {
    gdi::SelectObject(dc.get(), bmp.get());
  }
  ~Target() { gdi::SelectObject(dc.get(), gdi::StockBitmap()); }
  QImage Pixels() const {
    const gdi::Surface s = gdi::BitmapSurface(bmp.get());
    return QImage(reinterpret_cast<const uchar*>(s.bits), s.width, s.height, s.stride * 4,
                  QImage::Format_RGB32)
        .copy();
  }
};

template <class F>
Run Measure(F&& f) {
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  const auto t0 = Clock::now();
  f();
  const auto t1 = Clock::now();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), StatusKb("VmHWM:") - before};
}

// The show's picture change before the reduced decode: the whole picture decoded by Qt's reader,
// drawn into a bitmap, set into an auto-sizing picture box with a persistent image, composed.
void OldPath(tk::Form& form, const std::string& windows_path, const Screen& s, Target& t) {
  tk::PictureBox box(form);
  box.SetVisible(false);
  box.SetAutoSize(true);
  std::optional<QImage> image;
  {
    std::optional<std::string> bytes = files::ReadWholeFile(windows_path, pictures::kMaxFileBytes);
    const QImage read = bytes ? QImage::fromData(QByteArray::fromStdString(*bytes)) : QImage();
    if (!read.isNull()) image = read.convertToFormat(QImage::Format_RGB32);
  }
  gdi::UniqueBitmap bmp;
  if (image) {
    bmp.reset(gdi::CreateBitmap32(image->width(), image->height(), s.back));
    const gdi::Surface sf = gdi::BitmapSurface(bmp.get());
    QImage target(reinterpret_cast<uchar*>(sf.bits), sf.width, sf.height, sf.stride * 4,
                  QImage::Format_RGB32);
    QPainter p(&target);
    p.drawImage(0, 0, *image);
  }
  image.reset();
  box.SetPicture(std::move(bmp));
  ComposePictureFromDC(t.dc.get(), box.hDC(), s.W, s.H, s.fit, s.back);
}

// The show's picture change now: the reduced decode on the worker, then the composition.
void NewPath(pictures::PictureWorker& worker, const std::string& windows_path, const Screen& s, Target& t) {
  pictures::DecodeOptions o;
  o.back = s.back;
  o.drawn = DrawnSizeOn(s.W, s.H, s.fit);
  worker.Start(windows_path, std::move(o));
  std::optional<pictures::DecodedPicture> pic = worker.Take([] {});
  gdi::UniqueBitmap bmp;
  int ow = 0, oh = 0, sw = 0, sh = 0;
  if (pic) {
    bmp.reset(pictures::ToBitmap(std::move(pic->pixels)));
    ow = pic->width, oh = pic->height, sw = pic->span_width, sh = pic->span_height;
    pic.reset();
  }
  ComposeReduced(t.dc.get(), bmp.get(), ow, oh, sw, sh, s.W, s.H, s.fit, s.back);
}

// Qt's reader asked for the reduced size of a clip trimmed to whole blocks of the reduction.
void QtClipPath(const std::string& windows_path, const Screen& s, Target& t) {
  std::optional<std::string> bytes = files::ReadWholeFile(windows_path, pictures::kMaxFileBytes);
  if (!bytes) return;
  QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(2048);
  const QSize own = reader.size();
  const auto p = PlacePicture(own.width(), own.height(), s.W, s.H, s.fit);
  if (!p) return;
  const int r = pictures::ReductionFor(own, QSize(std::abs(p->w), std::abs(p->h)));
  const QSize trimmed(own.width() / r * r, own.height() / r * r);
  reader.setClipRect(QRect(QPoint(0, 0), trimmed));
  reader.setScaledSize(trimmed / r);
  QImage image = reader.read();
  bytes.reset();
  if (image.isNull()) return;
  gdi::UniqueBitmap bmp(pictures::ToBitmap(image.convertToFormat(QImage::Format_RGB32)));
  image = QImage();
  ComposeReduced(t.dc.get(), bmp.get(), own.width(), own.height(), trimmed.width() / r, trimmed.height() / r,
                 s.W, s.H, s.fit, s.back);
}

struct Phases {
  double scans_ms = 0, pixels_ms = 0, compose_ms = 0;
};

// The reduced decode as libjpeg makes it with its own coefficient arrays, then the composition.
Phases AllCoefficientsPath(const std::filesystem::path& host, const Screen& s, Target& t) {
  Phases ph;
  std::FILE* file = std::fopen(host.c_str(), "rb");
  if (!file) return ph;
  jpeg_decompress_struct d{};
  jpeg_error_mgr errors{};
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, file);
  jpeg_read_header(&d, TRUE);
  const int ow = static_cast<int>(d.image_width), oh = static_cast<int>(d.image_height);
  const auto p = PlacePicture(ow, oh, s.W, s.H, s.fit);
  const int r = p ? pictures::ReductionFor(QSize(ow, oh), QSize(std::abs(p->w), std::abs(p->h))) : 1;
  d.scale_num = 1;
  d.scale_denom = static_cast<unsigned>(r);
  d.out_color_space = JCS_EXT_BGRX;
  d.do_block_smoothing = FALSE;
  jpeg_calc_output_dimensions(&d);
  QImage image(static_cast<int>(d.output_width), static_cast<int>(d.output_height), QImage::Format_RGB32);
  const auto t0 = Clock::now();
  jpeg_start_decompress(&d);  // a multi-scan picture reads all its scans here
  const auto t1 = Clock::now();
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(d.output_scanline));
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(file);
  const auto t2 = Clock::now();
  gdi::UniqueBitmap bmp(pictures::ToBitmap(std::move(image)));
  ComposeReduced(t.dc.get(), bmp.get(), ow, oh, static_cast<int>(std::nearbyint(double(ow) / r)),
                 static_cast<int>(std::nearbyint(double(oh) / r)), s.W, s.H, s.fit, s.back);
  const auto t3 = Clock::now();
  using Ms = std::chrono::duration<double, std::milli>;
  ph.scans_ms = Ms(t1 - t0).count();
  ph.pixels_ms = Ms(t2 - t1).count();
  ph.compose_ms = Ms(t3 - t2).count();
  return ph;
}

int WriteShow(const std::filesystem::path& c_drive, const char* folder, int secs) {
  SettingsRecord rec = SettingsRecord::Defaults();
  rec.S_Size[0] = 3;  // the screen
  rec.S_Fit[0] = 1;
  rec.S_Trans_Seq[0] = 0;
  rec.S_Img_Seq[0] = 0;
  rec.S_Secs[0] = static_cast<int16_t>(secs);
  rec.S_Speed[0] = 5;
  const std::filesystem::path data = c_drive / "Marovinta";
  std::filesystem::create_directories(data);
  std::ofstream(data / "Marovinta_S.rdm", std::ios::binary) << rec.Encode();
  std::string list;
  for (const auto& p : Photos(folder))
    list += ListRecord{files::WindowsPath(std::filesystem::absolute(p)).value_or("")}.Encode();
  std::ofstream(data / "Marovinta_0.rdm", std::ios::binary) << list;
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The turn alone, in ms, at the size the show decodes a photo of own size `stored` tagged with
// the orientation: its rows written as the decoder writes them, less the same rows written with
// no turn. Run after the rest, with the blocks kept in the heap, so that page faults, which the
// show pays alike with the turn or without, do not drown the figure.
double TurnMs(QSize stored, int orientation, const Screen& s, int repeat) {
  const QSize upright = pictures::SwapsSides(orientation) ? stored.transposed() : stored;
  const int r = pictures::ReductionFor(upright, DrawnSizeOn(s.W, s.H, s.fit)(upright));
  const QSize decoded((stored.width() + r - 1) / r, (stored.height() + r - 1) / r);
  const QSize span(pictures::SpanAt(stored.width(), r), pictures::SpanAt(stored.height(), r));
  std::vector<uint32_t> row(static_cast<size_t>(decoded.width()));
  for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<uint32_t>(x * 2654435761u);
  auto write = [&](int o) {
    const auto t0 = Clock::now();
    pictures::UprightRows rows(decoded, span, o, QImage::Format_RGB32);
    for (int y = 0; y < decoded.height(); ++y) {
      std::memcpy(rows.Row(y), row.data(), row.size() * sizeof(uint32_t));
      rows.Done(y);
    }
    const QImage image = rows.Take();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  // The least of many runs: the work is the same each time, the machine's other load is not.
  double turned = 1e9, plain = 1e9;
  for (int k = 0; k < std::max(repeat, 25); ++k)
    turned = std::min(turned, write(orientation)), plain = std::min(plain, write(1));
  return turned - plain;
}

struct Difference {
  double r = 0, g = 0, b = 0;
};
Difference MeanAbsolute(const QImage& a, const QImage& b) {
  Difference d;
  const double n = double(a.width()) * a.height();
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      d.r += std::abs(int((pa[x] >> 16) & 255) - int((pb[x] >> 16) & 255));
      d.g += std::abs(int((pa[x] >> 8) & 255) - int((pb[x] >> 8) & 255));
      d.b += std::abs(int(pa[x] & 255) - int(pb[x] & 255));
    }
  }
  d.r /= n, d.g /= n, d.b /= n;
  return d;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  using namespace mv;
  if (argc >= 4 && std::string(argv[1]) == "--write-show")
    return WriteShow(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: %s FOLDER [--size WxH] [--repeat N] [--fit 0|1] [--passes N] [--no-mallopt] [--qtclip] "
        "[--phases] [--orientation N]\n",
        argv[0]);
    return 2;
  }
  Screen s{1920, 1080, true};
  int repeat = 3, passes = 0, orientation = 0;
  bool mallopt_on = true, qtclip = false, phases = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &s.W, &s.H);
    if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    if (a == "--fit" && i + 1 < argc) s.fit = std::atoi(argv[++i]) != 0;
    if (a == "--passes" && i + 1 < argc) passes = std::atoi(argv[++i]);
    if (a == "--no-mallopt") mallopt_on = false;
    if (a == "--qtclip") qtclip = true;
    if (a == "--phases") phases = true;
    if (a == "--orientation" && i + 1 < argc) orientation = std::atoi(argv[++i]);
  }
  if (mallopt_on) KeepLargeBlocksMapped();

  const std::vector<std::filesystem::path> photos = Photos(argv[1]);

  tk::Form form;
  pictures::PictureWorker worker;
  std::printf("screen %dx%d, fit %d, median of %d; peak = resident above the start of the change\n", s.W, s.H,
              s.fit, repeat);
  std::printf("%-40s %11s %3s %8s %8s %8s %8s %8s %8s %8s  %-17s %s\n", "photo", "size", "1/r", "full ms",
              "allc ms", "new ms", "full MB", "allc MB", "new MB", qtclip ? "qtclip ms" : "",
              "|new-full| R G B", "|new-allc| R G B");
  std::vector<QSize> turn_sizes;  // of the JPEGs tagged
  for (const auto& photo : photos) {
    const std::string win = files::WindowsPath(std::filesystem::absolute(photo)).value_or("");
    QImageReader header(QString::fromStdString(photo.string()));
    const QSize own = header.size();
    const bool jpeg = header.format() == "jpeg";
    const auto place = PlacePicture(own.width(), own.height(), s.W, s.H, s.fit);
    const int r =
        place && jpeg ? pictures::ReductionFor(own, QSize(std::abs(place->w), std::abs(place->h))) : 1;
    // A copy of the photo tagged with the orientation, for the turned decode.
    std::string turned_win;
    const std::filesystem::path turned =
        std::filesystem::temp_directory_path() / "picture_change_bench_turned.jpg";
    if (jpeg && orientation) {
      std::ifstream in(photo, std::ios::binary);
      testing::ExifFields tag;
      tag.orientation = orientation;
      std::ofstream(turned, std::ios::binary) << testing::WithSegments(
          std::string(std::istreambuf_iterator<char>(in), {}), testing::ExifSegment(tag));
      turned_win = files::WindowsPath(turned).value_or("");
    }
    std::vector<double> old_ms, all_ms, new_ms, clip_ms, turned_ms;
    long old_peak = 0, all_peak = 0, new_peak = 0, turned_peak = 0;
    Target old_t(s.W, s.H), all_t(s.W, s.H), new_t(s.W, s.H), clip_t(s.W, s.H), turned_t(s.W, s.H);
    std::vector<Phases> phase_runs;
    for (int k = 0; k < repeat; ++k) {
      const Run o = Measure([&] { OldPath(form, win, s, old_t); });
      Phases ph;
      const Run a = jpeg ? Measure([&] { ph = AllCoefficientsPath(photo, s, all_t); }) : Run{};
      phase_runs.push_back(ph);
      const Run n = Measure([&] { NewPath(worker, win, s, new_t); });
      const Run c = qtclip ? Measure([&] { QtClipPath(win, s, clip_t); }) : Run{};
      const Run t = turned_win.empty() ? Run{} : Measure([&] { NewPath(worker, turned_win, s, turned_t); });
      turned_ms.push_back(t.ms), turned_peak = std::max(turned_peak, t.peak_kb);
      old_ms.push_back(o.ms), all_ms.push_back(a.ms), new_ms.push_back(n.ms), clip_ms.push_back(c.ms);
      old_peak = std::max(old_peak, o.peak_kb), all_peak = std::max(all_peak, a.peak_kb),
      new_peak = std::max(new_peak, n.peak_kb);
    }
    const QImage new_pixels = new_t.Pixels();
    const Difference d = MeanAbsolute(new_pixels, old_t.Pixels());
    const Difference da = jpeg ? MeanAbsolute(new_pixels, all_t.Pixels()) : Difference{};
    char clip[32] = "";
    if (qtclip) std::snprintf(clip, sizeof clip, "%8.1f", Median(clip_ms));
    std::printf(
        "%-40s %5dx%-5d %3d %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8s  %5.2f %5.2f %5.2f  %5.2f %5.2f %5.2f\n",
        photo.filename().c_str(), own.width(), own.height(), r, Median(old_ms), Median(all_ms),
        Median(new_ms), old_peak / 1024.0, all_peak / 1024.0, new_peak / 1024.0, clip, d.r, d.g, d.b, da.r,
        da.g, da.b);
    if (phases && jpeg) {
      std::vector<double> scans, pixels, compose;
      for (const Phases& ph : phase_runs)
        scans.push_back(ph.scans_ms), pixels.push_back(ph.pixels_ms), compose.push_back(ph.compose_ms);
      std::printf("    all-coef phases: scans %.1f ms, pixels %.1f ms, bitmap and composition %.1f ms\n",
                  Median(scans), Median(pixels), Median(compose));
    }
    if (!turned_win.empty()) {
      std::printf("    tagged with orientation %d: new %.1f ms, peak %.1f MB\n", orientation,
                  Median(turned_ms), turned_peak / 1024.0);
      turn_sizes.push_back(own);
      std::filesystem::remove(turned);
    }
    std::fflush(stdout);
  }
  for (const QSize own : turn_sizes)
    std::printf("the turn alone to orientation %d of a %dx%d photo: %.2f ms\n", orientation, own.width(),
                own.height(), TurnMs(own, orientation, s, repeat));
  for (int pass = 1; pass <= passes; ++pass) {
    Target t(s.W, s.H);
    for (const auto& photo : photos)
      NewPath(worker, files::WindowsPath(std::filesystem::absolute(photo)).value_or(""), s, t);
    std::printf("pass %d of the reduced path over all photos (mallopt %s): resident %.1f MB, peak %.1f MB\n",
                pass, mallopt_on ? "on" : "off", StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0);
  }
  return 0;
}
