#include "platform/pictures/gif_decode.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/pictures/cancellable.h"
#include "platform/pictures/little_endian.h"
#include "platform/pictures/lzw_codes.h"
#include "platform/pictures/qt_decode.h"

namespace mv::pictures {
namespace {

constexpr QRgb kClearWhite = 0x00FFFFFF;  // what an index past a colour table reads as
// The decode looks at its cancel flag after this many codes or this many pixels.
constexpr uint32_t kCodesBetweenChecks = 1u << 12;
constexpr uint64_t kPixelsBetweenChecks = 1u << 18;

// A colour table, with the entry past its last colour that indexes one too far read.
struct Palette {
  std::array<QRgb, 257> colours{};
  int count = 0;
};

// Reads a table of `count` colours at `at`; false when the file ends first.
bool ReadPalette(std::string_view d, size_t& at, int count, Palette& p) {
  if (d.size() - at < size_t{3} * count) return false;
  for (int k = 0; k < count; ++k, at += 3)
    p.colours[k] = qRgb(static_cast<unsigned char>(d[at]), static_cast<unsigned char>(d[at + 1]),
                        static_cast<unsigned char>(d[at + 2]));
  p.colours[count] = kClearWhite;
  p.count = count;
  return true;
}

// Where the frame's pixels go, in the order its data gives them, rows interlaced or not, as Qt's
// reader places them. A frame that runs past the canvas, or whose data gives more pixels than it
// has, is cut at the canvas.
class Cursor {
 public:
  // `bottom` is the frame's last row on the canvas. With `repeat_rows`, an interlaced pass's row
  // is also copied down over the rows the later passes fill in.
  Cursor(QImage& canvas, int left, int top, int width, int bottom, bool interlaced, bool repeat_rows)
      : canvas_(canvas),
        left_(left),
        top_(top),
        width_(width),
        bottom_(bottom),
        right_(std::max(0, std::min(left + width, canvas.width()) - 1)),
        repeat_rows_(repeat_rows),
        pass_(interlaced ? 1 : 0),
        x_(left),
        y_(top) {}
  int x() const { return x_; }
  int y() const { return y_; }
  void Step() {
    if (++x_ < left_ + width_) return;
    x_ = left_;
    if (left_ < canvas_.width() && y_ < canvas_.height()) NextRow();
  }

 private:
  // The first pass takes every eighth row, the second the rows four after them, the third the
  // rows two after all those, the fourth the rest. Qt's reader goes on from a pass that ends
  // past the frame's last row as below, which for a frame of fewer than five rows on the canvas
  // is not the order the rows were written in.
  void NextRow() {
    static constexpr int kStep[] = {1, 8, 8, 4, 2}, kRepeat[] = {0, 7, 3, 1, 0};
    if (repeat_rows_ && right_ >= left_) {
      const qsizetype bytes = qsizetype{right_ - left_ + 1} * sizeof(QRgb);
      for (int k = 1; k <= std::min(kRepeat[pass_], bottom_ - y_); ++k)
        std::memcpy(canvas_.scanLine(y_ + k) + left_ * sizeof(QRgb),
                    canvas_.constScanLine(y_) + left_ * sizeof(QRgb), bytes);
    }
    y_ += kStep[pass_];
    if (y_ <= bottom_) return;
    if (pass_ == 1) {
      pass_ = 2;
      y_ = top_ + 4;
      if (y_ > bottom_) y_ = top_ + 2;
      if (y_ > bottom_) {
        pass_ = 0;  // row after row from here
        y_ = top_ + 1;
      }
    } else if (pass_ == 2) {
      pass_ = 3;
      y_ = top_ + 2;
    } else if (pass_ == 3) {
      pass_ = 4;
      y_ = top_ + 1;
    }
  }

  QImage& canvas_;
  const int left_, top_, width_, bottom_, right_;
  const bool repeat_rows_;
  int pass_, x_, y_;
};

}  // namespace

std::optional<QImage> DecodeGifFirstFrame(std::string_view d, int64_t max_pixels,
                                          const std::atomic<bool>* cancelled) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  if (d.size() < 13) return std::nullopt;
  int canvas_w = static_cast<int>(Le16(d, 6)), canvas_h = static_cast<int>(Le16(d, 8));
  const unsigned screen = at(10);
  const int global_count = 2 << (screen & 7);
  Palette global;
  size_t i = 13;
  if ((screen & 0x80) && !ReadPalette(d, i, global_count, global)) return std::nullopt;
  const int background = (screen & 0x80) ? at(11) : -1;
  int transparent = -1;
  // The extensions before the frame: the last graphic control one says its transparent colour.
  while (i < d.size() && at(i) == 0x21) {
    if (i + 2 >= d.size()) return std::nullopt;
    const unsigned label = at(i + 1);
    i += 2;
    if (label == 0xF9) {
      const unsigned size = at(i);
      // Qt's reader takes a short block's missing fields from earlier bytes of the file.
      if (size == 0 || (size < 4 && i + 1 < d.size() && (at(i + 1) & 1))) return std::nullopt;
      if (i + 4 < d.size()) transparent = (at(i + 1) & 1) ? at(i + 4) : -1;
    }
    for (;; i += 1 + at(i)) {
      if (i >= d.size()) return std::nullopt;
      if (at(i) == 0) break;
    }
    ++i;
  }
  if (i + 11 > d.size() || at(i) != 0x2C) return std::nullopt;
  const int left = static_cast<int>(Le16(d, i + 1)), top = static_cast<int>(Le16(d, i + 3));
  const int width = static_cast<int>(Le16(d, i + 5)), height = static_cast<int>(Le16(d, i + 7));
  const unsigned frame = at(i + 9);
  i += 10;
  Palette local;
  if ((frame & 0x80) && !ReadPalette(d, i, 2 << (frame & 7), local)) return std::nullopt;
  if (i >= d.size() || at(i) > 12) return std::nullopt;
  const unsigned min_code_size = at(i++);
  // Qt's reader tells the picture's size by its first frame where the canvas is none, or far
  // larger than the frame; a picture of a refused size is not shown.
  auto told = [](int canvas, int start, int span) {
    return canvas == 0 || canvas / 10 > std::max(span, 200) ? start + span : canvas;
  };
  if (!SizeAllowed(QSize(told(canvas_w, left, width), told(canvas_h, top, height)), max_pixels))
    return std::nullopt;
  if (canvas_w == 0) canvas_w = left + width;
  if (canvas_h == 0) canvas_h = top + height;
  if (!SizeAllowed(QSize(canvas_w, canvas_h), max_pixels)) return std::nullopt;

  auto colour_in = [&](const Palette* palette, int code) -> QRgb {
    const int index = code & 0xFF;
    if (index > (palette ? palette->count : global_count)) return kClearWhite;
    const QRgb c = palette ? palette->colours[index] : 0;
    return index == transparent ? c & kClearWhite : c;
  };
  const Palette* const global_palette = (screen & 0x80) ? &global : nullptr;
  const Palette* const palette = (frame & 0x80) ? &local : global_palette;
  auto colour = [&](int code) { return colour_in(palette, code); };

  // Allocated untouched: the canvas is filled, or the frame covers it, a band at a time below.
  QImage canvas(canvas_w, canvas_h, transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (canvas.isNull()) return std::nullopt;
  const bool covered = left == 0 && top == 0 && width >= canvas_w && height >= canvas_h;
  if (!covered) {
    // The background is a colour of the global palette: Qt's reader takes it from a frame's local
    // palette before reading it, which gives whatever the memory held.
    const QRgb fill = transparent >= 0  ? colour_in(global_palette, transparent)
                      : background >= 0 ? colour_in(global_palette, background)
                                        : 0;
    if (!ForEachBand(canvas, cancelled, [&](QImage& band, int) {
          for (int y = 0; y < band.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(band.scanLine(y));
            std::fill(row, row + band.width(), fill);
          }
        }))
      return std::nullopt;
  }

  uchar* const bits = canvas.bits();
  const qsizetype stride = canvas.bytesPerLine();
  const int bottom = std::max(0, std::min(top + height, canvas_h) - 1);
  Cursor cursor(canvas, left, top, width, bottom, frame & 0x40, transparent < 0);
  const uint64_t needed = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height);
  uint64_t given = 0, check_at = kPixelsBetweenChecks;
  auto put = [&](int code) {
    if (cursor.x() < canvas_w && cursor.y() < canvas_h)
      reinterpret_cast<QRgb*>(bits + cursor.y() * stride)[cursor.x()] = colour(code);
    cursor.Step();
    ++given;
  };

  // Qt's reader's walk of the code table, with its checks: a code past the table stands for the
  // previous code's string and its first pixel.
  const size_t data_at = i;
  LzwCodes codes(d, data_at, min_code_size);
  std::array<int, LzwCodes::kMaxCodes> prefix{}, suffix{};
  for (int k = 0; k < codes.clear(); ++k) suffix[k] = k;
  std::vector<int> stack;
  stack.reserve(2 * LzwCodes::kMaxCodes);
  int first = 0, previous = 0;
  bool damaged = false;
  LzwCodes::Read read = LzwCodes::Read::kCode;
  for (uint32_t steps = 1; !damaged; ++steps) {
    if ((steps % kCodesBetweenChecks == 0 || given >= check_at) && Cancelled(cancelled)) return std::nullopt;
    if (given >= check_at) check_at = given + kPixelsBetweenChecks;
    int code;
    read = codes.Next(code);
    if (read != LzwCodes::Read::kCode) break;
    if (codes.first()) {
      first = previous = code;
      put(code);
      continue;
    }
    const int given_code = code;
    stack.clear();
    if (code >= codes.next()) {
      stack.push_back(first);
      code = previous;
    }
    while (code >= codes.clear() + 2) {
      damaged = code >= codes.next() || code == prefix[code] || stack.size() + 1 >= 2 * LzwCodes::kMaxCodes;
      if (damaged) break;
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    if (damaged || code >= LzwCodes::kMaxCodes) {
      damaged = true;
      continue;
    }
    stack.push_back(first = suffix[code]);
    if (const int entry = codes.Add(); entry >= 0) {
      prefix[entry] = previous;
      suffix[entry] = first;
    }
    previous = given_code;
    for (auto p = stack.rbegin(); p != stack.rend(); ++p) put(*p);
  }
  // Qt's reader gives up at damaged data, or at the file's end before the frame's data does, but
  // keeps the frame once it has read the last of the file in its chunks of 4 KB and taken in a
  // byte of the data whole.
  constexpr size_t kChunk = 4096;
  const size_t last = codes.position() - 1;  // the byte it stopped at
  if (damaged && ((last / kChunk + 1) * kChunk < d.size() || last < data_at + 2)) return std::nullopt;
  if (read == LzwCodes::Read::kFileEnds && codes.position() < data_at + 2) return std::nullopt;
  if (covered && given < needed) return std::nullopt;  // pixels of the canvas left unset
  if (Cancelled(cancelled)) return std::nullopt;
  return canvas;
}

}  // namespace mv::pictures
