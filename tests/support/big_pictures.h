// Large pictures made in memory, whose decode takes long enough to be cancelled halfway: a BMP, a
// GIF with a transparent colour, a WMF of whole-picture fills and a JPEG, each w x h pixels.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "tests/support/jpeg_bytes.h"

namespace mv::testing {

namespace big_pictures_detail {

inline void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// The palette index of a pixel: stripes that run across the picture.
inline uint8_t Shade(int x, int y) {
  return static_cast<uint8_t>((x / 7 + y / 5) & 0xFF);
}

}  // namespace big_pictures_detail

// A BMP of 24 bits a pixel, or 8 with a grey palette; its rows bottom-up or top-down.
inline std::string BigBmp(int w, int h, int bits, bool top_down = false) {
  using namespace big_pictures_detail;
  const uint32_t colours = bits == 8 ? 256 : 0;
  const uint32_t row = (static_cast<uint32_t>(w) * bits / 8 + 3) & ~3u;
  const uint32_t offset = 14 + 40 + colours * 4;
  std::string s = "BM";
  s.reserve(offset + size_t{row} * h);
  Put32(s, offset + row * static_cast<uint32_t>(h));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(w));
  Put32(s, top_down ? 0u - static_cast<uint32_t>(h) : static_cast<uint32_t>(h));
  Put16(s, 1);
  Put16(s, static_cast<uint32_t>(bits));
  for (int i = 0; i < 6; ++i) Put32(s, i == 4 ? colours : 0);  // compression .. important colours
  for (uint32_t i = 0; i < colours; ++i) Put32(s, i * 0x010101u);
  std::string line(row, '\0');
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = Shade(x, y);
      if (bits == 8) {
        line[x] = static_cast<char>(v);
      } else {
        line[3 * x] = static_cast<char>(v);
        line[3 * x + 1] = static_cast<char>(255 - v);
        line[3 * x + 2] = static_cast<char>(v ^ 0x55);
      }
    }
    s += line;
  }
  return s;
}

// A GIF of 256 colours, colour 0 transparent, coded with literal codes only: a clear code every
// 250 of them keeps them 9 bits wide.
inline std::string BigGif(int w, int h) {
  using namespace big_pictures_detail;
  std::string s = "GIF89a";
  Put16(s, static_cast<uint32_t>(w));
  Put16(s, static_cast<uint32_t>(h));
  s += "\xF7";  // a global table of 256 colours
  s += '\0';
  s += '\0';
  for (int i = 0; i < 256; ++i)
    s += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
  s += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);  // colour 0 is transparent
  s += ',';
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, static_cast<uint32_t>(w));
  Put16(s, static_cast<uint32_t>(h));
  s += '\0';
  s += '\x08';  // the LZW minimum code size
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  auto code = [&](uint32_t c) {
    bits |= c << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
  };
  constexpr uint32_t kClear = 256, kEnd = 257;
  int run = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (run++ % 250 == 0) code(kClear);
      code(Shade(x, y));
    }
  }
  code(kEnd);
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    s += static_cast<char>(n);
    s.append(data, at, n);
  }
  s += '\0';
  s += ';';
  return s;
}

// A placeable WMF of w x h pixels (96 units an inch) that paints the whole picture black, then
// white, `fills` times over.
inline std::string BigWmf(int w, int h, int fills) {
  using namespace big_pictures_detail;
  std::string records;
  for (int i = 0; i < fills; ++i) {
    Put32(records, 9);  // PatBlt: words, function, raster operation, height, width, y, x
    Put16(records, 0x061D);
    Put32(records, i % 2 ? 0x00FF0062 : 0x00000042);
    Put16(records, static_cast<uint32_t>(h));
    Put16(records, static_cast<uint32_t>(w));
    Put16(records, 0);
    Put16(records, 0);
  }
  Put32(records, 3);  // the end
  Put16(records, 0);
  std::string s;
  Put32(s, 0x9AC6CDD7);
  Put16(s, 0);
  for (const uint32_t v : {0u, 0u, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 96u}) Put16(s, v);
  Put32(s, 0);
  Put16(s, 0);  // checksum, not checked
  Put16(s, 1);
  Put16(s, 9);
  Put16(s, 0x0300);
  Put32(s, static_cast<uint32_t>((18 + records.size()) / 2));
  Put16(s, 0);
  Put32(s, 9);
  Put16(s, 0);
  return s + records;
}

// A baseline JPEG of the same stripes.
inline std::string BigJpeg(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int v = big_pictures_detail::Shade(x, y);
      row[x] = qRgb(v, 255 - v, v ^ 0x55);
    }
  }
  return JpegBytes(image, 95);
}

}  // namespace mv::testing
