// The first frame of a GIF decoded by our own decoder, pixel for pixel as Qt's reader gives it.
#include "platform/pictures/gif_decode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/pictures/pictures.h"

namespace mv::pictures {
namespace {

namespace fs = std::filesystem;

// Little-endian, as GIF stores its 16-bit fields: 300 is written as the bytes 0x2C, 0x01.
void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// The LZW data sub-blocks of `indices`, coded with a table of strings as an encoder builds it,
// so that codes stand for long runs and for the string just being added.
std::string LzwBlocks(const std::vector<int>& indices, int min_code_size) {
  // The clear code is 2^min_code_size and the end code is one higher; the first free table entry
  // is two past clear. With a minimum of 8: clear 256, end 257, first entry 258, and codes start 9
  // bits wide.
  const int clear = 1 << min_code_size;
  std::string data;
  // `bits` holds `held` pending bits; codes are packed with the least significant bit first.
  uint32_t bits = 0;
  int held = 0, code_size = min_code_size + 1, next = clear + 2;
  // Each code goes in above the pending bits, and whole bytes leave from the bottom. At most 7
  // bits stay pending, and codes are at most 12 bits wide, so 19 bits fit in the uint32_t.
  auto put = [&](int code) {
    bits |= static_cast<uint32_t>(code) << held;
    for (held += code_size; held >= 8; held -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
  };
  // Maps a string's code and the index that follows it to the code of the longer string.
  std::map<std::pair<int, int>, int> table;
  put(clear);
  // -1 means no string has been started yet.
  int prefix = -1;
  for (const int index : indices) {
    if (prefix < 0) {
      prefix = index;
      continue;
    }
    // The current string plus this index is already in the table, so the string grows without
    // output.
    if (auto found = table.find({prefix, index}); found != table.end()) {
      prefix = found->second;
      continue;
    }
    // Writes the longest known string, then adds that string plus the new index to the table.
    put(prefix);
    if (next < 4096) {
      table[{prefix, index}] = next++;
      // With a minimum of 8, codes stay 9 bits wide until entry 512 has been added; next then
      // becomes 513 and later codes are 10 bits wide.
      if (next > (1 << code_size) && code_size < 12) ++code_size;
    } else {
      put(clear);
      table.clear();
      code_size = min_code_size + 1;
      next = clear + 2;
    }
    prefix = index;
  }
  // Writes the string still pending when the input ends; empty input writes only clear and end.
  if (prefix >= 0) {
    put(prefix);
    // The reader adds an entry for the last code too, and may read the end code a bit wider.
    if (next < 4096 && next > clear + 2 && ++next > (1 << code_size) && code_size < 12) ++code_size;
  }
  // The end code; a partial last byte is flushed after it.
  put(clear + 1);
  if (held > 0) data += static_cast<char>(bits & 0xFF);
  std::string blocks;
  // The data is cut into sub-blocks of at most 255 bytes, each after a byte that gives its length;
  // an empty block ends the data.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    blocks += static_cast<char>(n);
    blocks.append(data, at, n);
  }
  return blocks + '\0';
}

// Parameters of one synthetic single-frame GIF, filled in by designated initializers.
struct Gif {
  const char* name;
  int canvas_w, canvas_h;
  int global_bits = 8;  // a global table of 2^bits colours; 0: none
  // The background colour index, written into the screen descriptor.
  int background = 0;
  int transparent = -1;                          // -1: no graphic control extension
  int left = 0, top = 0, width = 0, height = 0;  // 0 x 0: the canvas
  int local_bits = 0;                            // a local table of 2^bits colours; 0: none
  bool interlaced = false;
  // Sets the LZW minimum code size and also the range of the pixel indices: 0 to 2^min_code_size -
  // 1.
  int min_code_size = 8;
  // Writes a GIF87a header instead of GIF89a.
  bool old_version = false;
  int extra_pixels = 0;  // the data gives this many pixels more than the frame has
};

// 2^bits RGB triples computed from k and `salt`, wrapped to bytes; salt 0 gives the global palette
// and 101 gives a local palette.
std::string Palette(int bits, int salt) {
  std::string s;
  for (int k = 0; k < (1 << bits); ++k)
    s += {static_cast<char>(k * 37 + salt), static_cast<char>(k * 11 + 3 * salt), static_cast<char>(255 - k)};
  return s;
}

// Writes the header, screen descriptor, optional global palette, optional graphic control
// extension, image descriptor, optional local palette, LZW data and the ';' trailer.
std::string Encode(const Gif& g) {
  const int width = g.width ? g.width : g.canvas_w, height = g.height ? g.height : g.canvas_h;
  std::string s = g.old_version ? "GIF87a" : "GIF89a";
  Put16(s, g.canvas_w);
  Put16(s, g.canvas_h);
  // Bit 7 flags a global table and the low bits hold its size minus one, so 8 bits give 0x87.
  s += static_cast<char>(g.global_bits ? 0x80 | (g.global_bits - 1) : 0);
  s += static_cast<char>(g.background);
  // The pixel aspect ratio byte, left at 0.
  s += '\0';
  if (g.global_bits) s += Palette(g.global_bits, 0);
  // A graphic control extension with the transparency flag set, no delay, the transparent index
  // and the block terminator.
  if (g.transparent >= 0)
    s += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(g.transparent) + '\0';
  s += ',';
  Put16(s, g.left);
  Put16(s, g.top);
  Put16(s, width);
  Put16(s, height);
  // The same layout as the screen flags, plus 0x40 for interlacing.
  s += static_cast<char>((g.local_bits ? 0x80 | (g.local_bits - 1) : 0) | (g.interlaced ? 0x40 : 0));
  if (g.local_bits) s += Palette(g.local_bits, 101);
  s += static_cast<char>(g.min_code_size);
  std::vector<int> indices;
  // Indices are taken modulo 2^min_code_size, so they can go past a smaller palette but never past
  // the code size.
  const int colours = 1 << g.min_code_size;
  for (int k = 0; k < width * height + g.extra_pixels; ++k) {
    // max(1, width) keeps an empty frame from dividing by zero.
    const int x = k % std::max(1, width), y = k / std::max(1, width);
    // Runs of one colour and stretches of every colour, the transparent one among them.
    indices.push_back(((x / 5) % 3 == 0 ? x + y : (x / 7 + y / 3)) % colours);
  }
  s += LzwBlocks(indices, g.min_code_size);
  return s + ';';
}

// Qt's reader's first frame, in the format the picture decoder gives GIFs.
QImage QtFirstFrame(const std::string& bytes) {
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "gif");
  QImage image = reader.read();
  // A failed read is returned as is, so the caller's isNull check catches it.
  if (image.isNull()) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The same format and the same stored bits pixel for pixel, but for the colour of a pixel with
// no alpha, which is never shown.
void ExpectSameBits(const QImage& got, const QImage& want) {
  // Formats and sizes must match before the pixels are compared.
  ASSERT_EQ(got.format(), want.format());
  ASSERT_EQ(got.size(), want.size());
  const bool alpha = want.format() == QImage::Format_ARGB32;
  // A fully transparent pixel compares as 0 whatever colour it stores.
  auto shown = [&](QRgb c) { return alpha && qAlpha(c) == 0 ? QRgb{0} : c; };
  for (int y = 0; y < want.height(); ++y) {
    // Both formats are 32 bits per pixel, so each scanline is read as QRgb values.
    const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
    // ASSERT stops at the first pixel that differs instead of reporting every one.
    for (int x = 0; x < want.width(); ++x) ASSERT_EQ(shown(g[x]), shown(w[x])) << "at " << x << ", " << y;
  }
}

TEST(GifDecode, GivesTheFirstFrameAsQtsReaderDoes) {
  const Gif cases[] = {
      {.name = "full size", .canvas_w = 61, .canvas_h = 43},
      {.name = "an old version's file", .canvas_w = 30, .canvas_h = 20, .old_version = true},
      {.name = "interlaced", .canvas_w = 40, .canvas_h = 37, .interlaced = true},
      {.name = "interlaced with a transparent colour",
       .canvas_w = 40,
       .canvas_h = 37,
       .transparent = 3,
       .interlaced = true},
      {.name = "interlaced, one row", .canvas_w = 9, .canvas_h = 1, .interlaced = true},
      {.name = "a transparent colour", .canvas_w = 50, .canvas_h = 30, .transparent = 5},
      {.name = "a transparent colour past the palette",
       .canvas_w = 20,
       .canvas_h = 20,
       .global_bits = 2,
       .transparent = 6,
       .min_code_size = 3},
      {.name = "a local palette", .canvas_w = 33, .canvas_h = 21, .local_bits = 8},
      {.name = "a local palette only",
       .canvas_w = 33,
       .canvas_h = 21,
       .global_bits = 0,
       .local_bits = 4,
       .min_code_size = 4},
      {.name = "no palette at all", .canvas_w = 16, .canvas_h = 8, .global_bits = 0},
      {.name = "indices past a small palette",
       .canvas_w = 40,
       .canvas_h = 10,
       .global_bits = 2,
       .min_code_size = 4},
      {.name = "indices past a small local palette",
       .canvas_w = 40,
       .canvas_h = 10,
       .local_bits = 1,
       .min_code_size = 3},
      {.name = "an offset frame on the background",
       .canvas_w = 50,
       .canvas_h = 40,
       .background = 7,
       .left = 5,
       .top = 9,
       .width = 30,
       .height = 20},
      {.name = "an offset frame on a background past the palette",
       .canvas_w = 50,
       .canvas_h = 40,
       .global_bits = 2,
       .background = 9,
       .left = 5,
       .top = 9,
       .width = 30,
       .height = 20,
       .min_code_size = 2},
      {.name = "an offset frame with a transparent colour",
       .canvas_w = 50,
       .canvas_h = 40,
       .background = 7,
       .transparent = 2,
       .left = 5,
       .top = 9,
       .width = 30,
       .height = 20},
      {.name = "an offset frame without a global palette",
       .canvas_w = 50,
       .canvas_h = 40,
       .global_bits = 0,
       .left = 1,
       .top = 2,
       .width = 30,
       .height = 20,
       .local_bits = 8},
      {.name = "an offset transparent frame without a global palette",
       .canvas_w = 50,
       .canvas_h = 40,
       .global_bits = 0,
       .transparent = 1,
       .left = 1,
       .top = 2,
       .width = 30,
       .height = 20,
       .local_bits = 8},
      {.name = "a narrower frame", .canvas_w = 50, .canvas_h = 20, .width = 49, .height = 20},
      {.name = "a frame past the canvas",
       .canvas_w = 30,
       .canvas_h = 20,
       .left = 10,
       .top = 5,
       .width = 30,
       .height = 30},
      {.name = "an interlaced frame past the canvas",
       .canvas_w = 30,
       .canvas_h = 20,
       .left = 3,
       .top = 2,
       .width = 20,
       .height = 40,
       .interlaced = true},
      {.name = "more pixels than the frame has",
       .canvas_w = 30,
       .canvas_h = 30,
       .left = 2,
       .top = 2,
       .width = 20,
       .height = 10,
       .extra_pixels = 75},
      {.name = "more pixels, interlaced",
       .canvas_w = 30,
       .canvas_h = 30,
       .left = 2,
       .top = 2,
       .width = 20,
       .height = 10,
       .interlaced = true,
       .extra_pixels = 75},
      {.name = "a canvas of no size",
       .canvas_w = 0,
       .canvas_h = 0,
       .left = 3,
       .top = 4,
       .width = 20,
       .height = 10},
      {.name = "a table that fills up", .canvas_w = 300, .canvas_h = 200},
  };
  // Every file is first decoded by Qt's reader, which must accept it, and then by our decoder, and
  // the two are compared.
  for (const Gif& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Encode(c);
    const QImage want = QtFirstFrame(bytes);
    ASSERT_FALSE(want.isNull());
    const std::optional<QImage> got = DecodeGifFirstFrame(bytes, int64_t{1} << 30);
    ASSERT_TRUE(got.has_value());
    ExpectSameBits(*got, want);
  }
  // Heights 1 to 9 give interlace passes with no rows: the passes start at rows 0, 4, 2 and 1, so
  // a frame one row high has rows only in the first pass, and row 8 is reached at height 9.
  for (int rows = 1; rows <= 9; ++rows) {
    SCOPED_TRACE(rows);
    for (const int transparent : {-1, 4})
      for (const int top : {0, 3}) {
        const std::string bytes = Encode({.name = "",
                                          .canvas_w = 12,
                                          .canvas_h = 16,
                                          .transparent = transparent,
                                          .top = top,
                                          .width = 12,
                                          .height = rows,
                                          .interlaced = true});
        const std::optional<QImage> got = DecodeGifFirstFrame(bytes, int64_t{1} << 30);
        ASSERT_TRUE(got.has_value());
        ExpectSameBits(*got, QtFirstFrame(bytes));
      }
  }
  // Every minimum code size from 2 to 8, with a global palette of the same size, with and without
  // a transparent index.
  for (int size = 2; size <= 8; ++size) {
    SCOPED_TRACE(size);
    for (const bool transparent : {false, true}) {
      const std::string bytes = Encode({.name = "",
                                        .canvas_w = 70,
                                        .canvas_h = 30,
                                        .global_bits = size,
                                        .transparent = transparent ? 1 : -1,
                                        .min_code_size = size});
      const std::optional<QImage> got = DecodeGifFirstFrame(bytes, int64_t{1} << 30);
      ASSERT_TRUE(got.has_value());
      ExpectSameBits(*got, QtFirstFrame(bytes));
    }
  }
}

// Qt's reader paints the background of a frame with a local palette in a colour of that palette
// before reading it: whatever its memory held.
TEST(GifDecode, TheBackgroundIsAColourOfTheGlobalPalette) {
  // A 16-wide frame at left 4 on a 20×20 canvas with a local palette, so column 0 shows the
  // background.
  const std::string bytes = Encode(
      {.name = "", .canvas_w = 20, .canvas_h = 20, .background = 7, .left = 4, .width = 16, .local_bits = 8});
  const std::optional<QImage> got = DecodeGifFirstFrame(bytes, int64_t{1} << 30);
  ASSERT_TRUE(got.has_value());
  const std::string global = Palette(8, 0);
  // Entry 7 of the global palette starts at byte 3 × 7 = 21.
  auto byte = [&](int k) { return static_cast<unsigned char>(global[3 * 7 + k]); };
  EXPECT_EQ(got->pixel(0, 10), qRgb(byte(0), byte(1), byte(2)));
  // Inside the frame, the pixel must be the one Qt's reader gives.
  EXPECT_EQ(got->pixel(4, 0), QtFirstFrame(bytes).pixel(4, 0));
}

TEST(GifDecode, TheFixturesComeOutAsQtsReaderGivesThem) {
  for (const char* name : {"card_animated.gif", "card_transparent.gif"}) {
    SCOPED_TRACE(name);
    // Reads the whole file in binary mode; the fixtures go through DecodePicture instead of the
    // GIF decoder directly.
    std::ifstream f(fs::path(MAROVINTA_TEST_DATA) / "pictures" / name, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(f), {});
    const std::optional<QImage> got = DecodePicture(bytes);
    ASSERT_TRUE(got.has_value());
    ExpectSameBits(*got, QtFirstFrame(bytes));
  }
}

TEST(GifDecode, ACancelledDecodeGivesNothing) {
  // Without the flag the same bytes decode, so the empty result can only come from the
  // cancellation.
  const std::string bytes = Encode({.name = "", .canvas_w = 64, .canvas_h = 64, .left = 4, .width = 60});
  const std::atomic<bool> cancelled(true);
  EXPECT_TRUE(DecodeGifFirstFrame(bytes, int64_t{1} << 30).has_value());
  EXPECT_FALSE(DecodeGifFirstFrame(bytes, int64_t{1} << 30, &cancelled).has_value());
}

}  // namespace
}  // namespace mv::pictures
