#include "platform/pictures/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv::pictures {
namespace {

constexpr std::string_view kExifHeader("Exif\0\0", kExifHeaderSize);
constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kShortType = 3, kLongType = 4;

// Rows a quarter turn gathers before writing them out as columns: each upright row then takes a
// run of this many pixels at once, not one.
constexpr int kBand = 32;

unsigned Byte(std::string_view d, size_t at) {
  return static_cast<unsigned char>(d[at]);
}

void MirrorRow(const uint32_t* from, uint32_t* to, int w) {
  int x = 0;
#ifdef __SSE2__
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + w - 4 - x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
  }
#endif
  for (; x < w; ++x) to[x] = from[w - 1 - x];
}

}  // namespace

bool IsExif(std::string_view app1) {
  return app1.substr(0, kExifHeader.size()) == kExifHeader;
}

int ExifOrientation(std::string_view app1) {
  if (!IsExif(app1)) return 0;
  const std::string_view tiff = app1.substr(kExifHeader.size());
  if (tiff.size() < 8) return 0;
  bool big_endian;
  if (tiff.substr(0, 2) == "II")
    big_endian = false;
  else if (tiff.substr(0, 2) == "MM")
    big_endian = true;
  else
    return 0;
  // Callers keep `at` + 2 (or + 4) within the block.
  auto u16 = [&](size_t at) -> uint32_t {
    return big_endian ? Byte(tiff, at) << 8 | Byte(tiff, at + 1) : Byte(tiff, at) | Byte(tiff, at + 1) << 8;
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return big_endian ? u16(at) << 16 | u16(at + 2) : u16(at) | u16(at + 2) << 16;
  };
  if (u16(2) != 42) return 0;
  const size_t ifd = u32(4);
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return 0;
  const uint32_t entries = u16(ifd);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t at = ifd + 2 + size_t{i} * 12;
    if (at + 12 > tiff.size()) return 0;
    if (u16(at) != kOrientationTag) continue;
    // The standard short, or the long some cameras write; a single one sits first in the
    // entry's own value field.
    const uint32_t type = u16(at + 2);
    if ((type != kShortType && type != kLongType) || u32(at + 4) != 1) return 0;
    const uint32_t value = type == kShortType ? u16(at + 8) : u32(at + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
  }
  return 0;
}

int JpegOrientation(std::string_view jpeg) {
  const size_t n = jpeg.size();
  if (n < 2 || Byte(jpeg, 0) != 0xFF || Byte(jpeg, 1) != 0xD8) return 0;
  size_t i = 2;
  while (i + 1 < n) {
    // Stray bytes and fill bytes before a marker are passed over, as the decoder does.
    if (Byte(jpeg, i) != 0xFF || Byte(jpeg, i + 1) == 0xFF) {
      ++i;
      continue;
    }
    const unsigned marker = Byte(jpeg, i + 1);
    i += 2;
    if (marker == 0xDA || marker == 0xD9) return 0;  // the first scan, or the end
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (n - i < 2) return 0;
    const size_t length = Byte(jpeg, i) << 8 | Byte(jpeg, i + 1);
    if (length < 2 || length > n - i) return 0;
    const std::string_view data = jpeg.substr(i + 2, length - 2);
    if (marker == 0xE1 && IsExif(data)) return ExifOrientation(data);
    i += length;
  }
  return 0;
}

UprightRows::UprightRows(QSize decoded, QSize span, int orientation, QImage::Format format)
    : orientation_(orientation >= 2 && orientation <= 8 ? orientation : 1),
      span_(span.boundedTo(decoded).expandedTo(QSize(1, 1))),
      decoded_width_(decoded.width()) {
  if (orientation_ == 1) {
    out_ = QImage(decoded, format);
    return;
  }
  out_ = QImage(SwapsSides(orientation_) ? span_.transposed() : span_, format);
  const size_t rows = SwapsSides(orientation_) ? kBand : 1;
  scratch_.reset(new (std::nothrow) uint32_t[rows * static_cast<size_t>(std::max(decoded_width_, 1))]);
}

uint32_t* UprightRows::Row(int y) {
  if (orientation_ == 1) return reinterpret_cast<uint32_t*>(out_.scanLine(y));
  if (SwapsSides(orientation_)) return scratch_.get() + static_cast<size_t>(y % kBand) * decoded_width_;
  return scratch_.get();
}

void UprightRows::Done(int y) {
  if (orientation_ == 1 || y >= span_.height()) return;  // rows past the span stand for nothing
  if (SwapsSides(orientation_)) {
    if (y % kBand == kBand - 1 || y == span_.height() - 1) Transpose(y - y % kBand, y % kBand + 1);
    return;
  }
  const int w = span_.width();
  const bool flip_rows = orientation_ == 3 || orientation_ == 4;
  const bool mirror = orientation_ == 2 || orientation_ == 3;
  auto* to = reinterpret_cast<uint32_t*>(out_.scanLine(flip_rows ? span_.height() - 1 - y : y));
  const uint32_t* from = scratch_.get();
  if (mirror)
    MirrorRow(from, to, w);
  else
    std::memcpy(to, from, static_cast<size_t>(w) * sizeof(uint32_t));
}

// The band's stored rows become upright columns, and its stored columns upright rows.
void UprightRows::Transpose(int first, int count) {
  const int w = span_.width(), h = span_.height();
  // Orientations 6 and 7 put the first stored row at the right, 7 and 8 the first stored column
  // at the bottom.
  const bool from_right = orientation_ == 6 || orientation_ == 7;
  const bool from_bottom = orientation_ == 7 || orientation_ == 8;
  // The band's rows in the order they take in an upright row, from the column `left` on.
  const uint32_t* rows[kBand];
  for (int j = 0; j < count; ++j)
    rows[j] = scratch_.get() + static_cast<size_t>(from_right ? count - 1 - j : j) * decoded_width_;
  const int left = from_right ? h - first - count : first;
  uchar* const bits = out_.bits();
  const size_t row_bytes = static_cast<size_t>(out_.bytesPerLine());
  auto upright_row = [&](int x) {
    return reinterpret_cast<uint32_t*>(bits + row_bytes * static_cast<size_t>(from_bottom ? w - 1 - x : x)) +
           left;
  };
  int x = 0;
#ifdef __SSE2__
  // Four by four pixels at a time.
  for (; x + 4 <= w; x += 4) {
    uint32_t* to[4] = {upright_row(x), upright_row(x + 1), upright_row(x + 2), upright_row(x + 3)};
    int j = 0;
    for (; j + 4 <= count; j += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j + 1] + x));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j + 2] + x));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j + 3] + x));
      const __m128i ab_lo = _mm_unpacklo_epi32(a, b), cd_lo = _mm_unpacklo_epi32(c, d);
      const __m128i ab_hi = _mm_unpackhi_epi32(a, b), cd_hi = _mm_unpackhi_epi32(c, d);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to[0] + j), _mm_unpacklo_epi64(ab_lo, cd_lo));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to[1] + j), _mm_unpackhi_epi64(ab_lo, cd_lo));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to[2] + j), _mm_unpacklo_epi64(ab_hi, cd_hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to[3] + j), _mm_unpackhi_epi64(ab_hi, cd_hi));
    }
    for (; j < count; ++j)
      for (int i = 0; i < 4; ++i) to[i][j] = rows[j][x + i];
  }
#endif
  for (; x < w; ++x) {
    uint32_t* to = upright_row(x);
    for (int j = 0; j < count; ++j) to[j] = rows[j][x];
  }
}

std::optional<QImage> Upright(const QImage& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  UprightRows rows(image.size(), image.size(), orientation, image.format());
  if (!rows.Allocated()) return std::nullopt;
  const size_t row_bytes = static_cast<size_t>(image.width()) * sizeof(uint32_t);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rows.Row(y), image.constScanLine(y), row_bytes);
    rows.Done(y);
  }
  return rows.Take();
}

}  // namespace mv::pictures
