// marovinta-frames: runs one transition the way the show runs it and writes every frame shown
// as a PNG, with a contact sheet of them all.
//
//   marovinta-frames --transition N --width W --height H --speed S [--old FILE] [--new FILE]
//                    [--background RRGGBB] --out DIR
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compose.h"
#include "engine/picture_buffer.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/pictures/pictures.h"
#include "platform/system/numbers.h"
#include "tools/offscreen/offscreen_show.h"
#include "transitions/core/show.h"
#include "transitions/transition_table.h"

namespace fs = std::filesystem;

namespace mv::frames {
namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxFrames = 10000;  // a transition that runs longer is stuck
constexpr int kThumbWidth = 160;
constexpr int kSheetSide = 1600;
constexpr int kSheetGap = 4;

const char kUsage[] =
    "usage: marovinta-frames --transition N --width W --height H --speed S [--old FILE] [--new FILE]\n"
    "                        [--background RRGGBB] --out DIR\n"
    "  N 1..140, W and H 1..4096, S 1..5; without --old/--new two generated pictures are used.\n";

[[noreturn]] void Fail(int code, const std::string& message) {
  std::fprintf(stderr, "marovinta-frames: %s\n", message.c_str());
  if (code == 2) std::fputs(kUsage, stderr);
  std::exit(code);
}

struct Options {
  int transition = 0;
  int width = 0;
  int height = 0;
  int speed = 0;
  std::string old_file, new_file;
  gdi::COLORREF background = 0;
  fs::path out;
};

std::optional<long> Number(std::string_view text, int base = 10) {
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

int InRange(std::string_view name, std::string_view text, long lo, long hi) {
  const auto v = Number(text);
  if (!v || *v < lo || *v > hi) {
    Fail(2, std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not \"" + std::string(text) + "\"");
  }
  return static_cast<int>(*v);
}

Options Parse(int argc, char** argv) {
  Options o;
  bool have[4] = {};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) Fail(2, "missing value after " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--transition") {
      o.transition = InRange("--transition", value, 1, kTransitionCount), have[0] = true;
    } else if (arg == "--width") {
      o.width = InRange("--width", value, 1, kMaxSide), have[1] = true;
    } else if (arg == "--height") {
      o.height = InRange("--height", value, 1, kMaxSide), have[2] = true;
    } else if (arg == "--speed") {
      o.speed = InRange("--speed", value, 1, 5), have[3] = true;
    } else if (arg == "--old") {
      o.old_file = value;
    } else if (arg == "--new") {
      o.new_file = value;
    } else if (arg == "--background") {
      const auto rgb = value.size() == 6 ? Number(value, 16) : std::nullopt;
      if (!rgb || *rgb < 0)
        Fail(2, "--background must be six hex digits RRGGBB, not \"" + std::string(value) + "\"");
      o.background = gdi::RGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
    } else if (arg == "--out") {
      o.out = fs::path(value);
    } else {
      Fail(2, "unknown option " + std::string(arg));
    }
  }
  const char* names[] = {"--transition", "--width", "--height", "--speed"};
  for (int k = 0; k < 4; ++k) {
    if (!have[k]) Fail(2, std::string(names[k]) + " is required");
  }
  if (o.out.empty()) Fail(2, "--out is required");
  return o;
}

// --- Generated pictures: easy to tell apart, and a letter F that shows mirroring -------------

void FillRect(const gdi::Surface& s, int x0, int y0, int x1, int y1, gdi::COLORREF c) {
  for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, s.width); ++x) s.row(y)[x] = gdi::ToPixel(c);
  }
}

// A block letter F in the box (x, y, size).
void LetterF(const gdi::Surface& s, int x, int y, int size, gdi::COLORREF c) {
  const int t = std::max(size / 5, 1);
  FillRect(s, x, y, x + t, y + size, c);
  FillRect(s, x, y, x + size * 3 / 4, y + t, c);
  FillRect(s, x, y + size * 2 / 5, x + size / 2, y + size * 2 / 5 + t, c);
}

// Landscape, cool: blue to cyan with a white grid and a white F at the left.
gdi::HBITMAP MakeOld(int w, int h) {
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(w, h);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool grid = (x * 8 / w) != ((x + 1) * 8 / w) || (y * 6 / h) != ((y + 1) * 6 / h);
      s.row(y)[x] = gdi::ToPixel(grid ? gdi::RGB(255, 255, 255) : gdi::RGB(20, 60 + 160 * y / h, 200));
    }
  }
  const int size = std::min(w, h) / 2;
  LetterF(s, w / 10, (h - size) / 2, size, gdi::RGB(255, 255, 255));
  return bmp;
}

// Portrait-ish, warm: red and orange rings about the centre with a black F at the right. Its
// shape differs from the area's, so the background shows beside it.
gdi::HBITMAP MakeNew(int w, int h) {
  const int pw = std::max(w * 3 / 4, 1);
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(pw, h);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  const int ring = std::max(std::min(pw, h) / 12, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < pw; ++x) {
      const double dx = x - pw / 2.0, dy = y - h / 2.0;
      const int r = static_cast<int>(std::sqrt(dx * dx + dy * dy)) / ring;
      s.row(y)[x] = gdi::ToPixel(r % 2 ? gdi::RGB(250, 150, 30) : gdi::RGB(200, 30, 40));
    }
  }
  const int size = std::min(pw, h) / 3;
  LetterF(s, pw - size - pw / 10, h / 10, size, gdi::RGB(0, 0, 0));
  return bmp;
}

// A picture for the display start: pixels holding the whole picture in their first span, placed
// by its own size.
struct SourcePicture {
  gdi::UniqueBitmap pixels;
  int width = 0, height = 0, span_width = 0, span_height = 0;
};

SourcePicture Generated(gdi::HBITMAP bmp) {
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  SourcePicture p;
  p.pixels.reset(bmp);
  p.width = p.span_width = s.width;
  p.height = p.span_height = s.height;
  return p;
}

// A picture file decoded as the show decodes it: a large JPEG only as large as the W x H display
// draws it.
SourcePicture LoadFile(const std::string& file, int W, int H, gdi::COLORREF back) {
  std::error_code ec;
  const fs::path abs = fs::absolute(file, ec);
  if (ec || !fs::is_regular_file(abs, ec)) Fail(1, "cannot read picture file \"" + file + "\"");
  pictures::DecodeOptions o;
  o.back = back;
  o.drawn = DrawnSizeOn(W, H, true);
  std::string why;
  std::optional<pictures::DecodedPicture> decoded = pictures::LoadForDrawing(abs, o, &why);
  if (!decoded)
    Fail(1, "\"" + file + "\" is not a picture that can be loaded (BMP, GIF, JPEG or WMF): " + why);
  SourcePicture p;
  p.width = decoded->width;
  p.height = decoded->height;
  p.span_width = decoded->span_width;
  p.span_height = decoded->span_height;
  p.pixels.reset(pictures::ToBitmap(std::move(decoded->pixels)));
  return p;
}

// --- Display on a bare bitmap, writing each refresh out -------------------------------------

class FrameWriter : public OffscreenShow {
 public:
  FrameWriter(int w, int h, gdi::COLORREF back, fs::path out, std::string handover_path)
      : OffscreenShow(w, h, back, std::move(handover_path)), out_(std::move(out)) {}

  void RefreshDisplay() override {
    const gdi::Surface s = gdi::BitmapSurface(DisplayBitmap());
    const QImage frame(reinterpret_cast<const uchar*>(s.bits), s.width, s.height, s.stride * 4,
                       QImage::Format_RGB32);
    ++count_;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", count_);
    if (!frame.save(QString::fromStdString((out_ / name).string()), "PNG")) {
      Fail(1, "cannot write " + (out_ / name).string());
    }
    const int tw = std::min(kThumbWidth, s.width);
    const int th = std::max(s.height * tw / s.width, 1);
    // `frame` borrows Display's pixels: a thumbnail must own its own.
    thumbs_.push_back(tw == s.width ? frame.copy()
                                    : frame.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (count_ >= kMaxFrames) {
      WriteSheet();
      Fail(3, "stopped after " + std::to_string(count_) + " frames: the transition does not end");
    }
  }

  // All frames in rows, oldest first; thumbnails shrink as frames grow many, so the sheet stays
  // about kSheetSide pixels square.
  void WriteSheet() const {
    if (thumbs_.empty()) return;
    const int n = static_cast<int>(thumbs_.size());
    const double aspect = static_cast<double>(thumbs_[0].height()) / thumbs_[0].width();
    const int cols = std::clamp(static_cast<int>(std::ceil(std::sqrt(n * aspect))), 1, n);
    const int rows = (n + cols - 1) / cols;
    const int tw = std::clamp(
        std::min(kSheetSide / cols, kSheetSide / std::max(1, static_cast<int>(rows * aspect))) - kSheetGap, 8,
        thumbs_[0].width());
    const int th = std::max(static_cast<int>(tw * aspect), 1);
    QImage sheet(kSheetGap + cols * (tw + kSheetGap), kSheetGap + rows * (th + kSheetGap),
                 QImage::Format_RGB32);
    sheet.fill(0xFF404040u);
    for (int i = 0; i < n; ++i) {
      const QImage t = thumbs_[i].scaled(tw, th, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      const int x0 = kSheetGap + (i % cols) * (tw + kSheetGap);
      const int y0 = kSheetGap + (i / cols) * (th + kSheetGap);
      for (int y = 0; y < th; ++y) {
        std::copy_n(reinterpret_cast<const uint32_t*>(t.constScanLine(y)), tw,
                    reinterpret_cast<uint32_t*>(sheet.scanLine(y0 + y)) + x0);
      }
    }
    if (!sheet.save(QString::fromStdString((out_ / "sheet.png").string()), "PNG")) {
      Fail(1, "cannot write " + (out_ / "sheet.png").string());
    }
  }

  int count() const { return count_; }

 private:
  fs::path out_;
  int count_ = 0;
  std::vector<QImage> thumbs_;
};

int Run(const Options& o) {
  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (!fs::is_directory(o.out, ec)) Fail(1, "cannot make the folder " + o.out.string());
  for (const auto& entry : fs::directory_iterator(o.out, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("frame-") && name.ends_with(".png")) fs::remove(entry.path(), ec);
  }

  const int W = o.width, H = o.height;
  const SourcePicture old_pic =
      o.old_file.empty() ? Generated(MakeOld(W, H)) : LoadFile(o.old_file, W, H, o.background);
  const SourcePicture new_pic =
      o.new_file.empty() ? Generated(MakeNew(W, H)) : LoadFile(o.new_file, W, H, o.background);

  // The display start and the mirrored transitions hand pictures over through a file of the
  // dumper's own.
  const fs::path handover = o.out / "handover.bmp";
  const std::string handover_path = files::WindowsPath(fs::absolute(handover)).value_or("");
  FrameWriter display(W, H, o.background, o.out, handover_path);
  display.SetSpeed(static_cast<int16_t>(o.speed));
  PictureBuffers& pics = display.pics;

  // The display start: both pictures composed on Pic_DD and handed over, OLD into buffer 0 and
  // NEW into buffer 1.
  const gdi::UniqueBitmap pic_dd_bmp(gdi::CreateBitmap32(W, H, o.background));
  const gdi::UniqueDC pic_dd(gdi::CreateCompatibleDC(0));
  gdi::SelectObject(pic_dd.get(), pic_dd_bmp.get());
  for (uint8_t k = 0; k < 2; ++k) {
    const SourcePicture& p = k == 0 ? old_pic : new_pic;
    ComposeReduced(pic_dd.get(), p.pixels.get(), p.width, p.height, p.span_width, p.span_height, W, H, true,
                   o.background);
    pics.Buf_Toggle = k;
    HandOverPicture(pics, HandOverTo::NewBuffer, display.ParentDC(), pic_dd.get(), handover_path);
  }
  gdi::SelectObject(pic_dd.get(), gdi::StockBitmap());

  // Display holds the whole OLD picture, as after every transition but the show's first.
  gdi::BitBlt(display.DisplayDC(), 0, 0, W, H, pics.OldDC(), 0, 0, gdi::SRCCOPY);
  display.tv.frame = 0;
  display.fx.transition_done = false;
  RunTransition(display.show, o.transition);
  fs::remove(handover, ec);

  display.WriteSheet();
  const TransitionEntry& e = TransitionTable()[static_cast<size_t>(o.transition - 1)];
  std::printf("transition %d (%s) at %dx%d, speed %d: %d frames in %s\n", o.transition,
              std::string(ProcName(e.proc)).c_str(), W, H, o.speed, display.count(), o.out.string().c_str());
  return 0;
}

}  // namespace
}  // namespace mv::frames

int main(int argc, char** argv) {
  const mv::frames::Options options = mv::frames::Parse(argc, argv);
  // A metafile's text needs the fonts of a GUI application, as in the show; the frames go to
  // files, so no screen is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  const QGuiApplication app(qt_argc, argv);
  return mv::frames::Run(options);
}
