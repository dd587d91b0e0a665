#include "platform/pictures/completeness.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/pictures/cancellable.h"
#include "platform/pictures/little_endian.h"
#include "platform/pictures/lzw_codes.h"

namespace mv::pictures {
namespace {

// A walk of a picture's data looks at its cancel flag once in this many steps.
constexpr uint32_t kStepsBetweenChecks = 1u << 16;
constexpr uint32_t kCodesBetweenChecks = 1u << 12;

constexpr uint32_t kRle8 = 1, kRle4 = 2;

// The pixels of the picture a run-length coded picture's runs write, from `at` on. The reader
// lets a run past a row's end spill over pixels already written; only the row's own count.
Fill RleFill(std::string_view d, size_t at, uint64_t width, uint64_t height, uint32_t compression,
             const std::atomic<bool>* cancelled) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  const uint64_t all = width * height;
  uint64_t x = 0, y = 0, written = 0;
  auto write = [&](uint64_t n) {
    written += std::min(width, x + n) - std::min(width, x);
    x += n;
  };
  uint32_t steps = 0;
  for (size_t i = at; written < all;) {
    if (y >= height) return Fill::kDataEnds;
    if (++steps % kStepsBetweenChecks == 0 && Cancelled(cancelled)) return Fill::kDataEnds;
    if (i + 2 > d.size()) return Fill::kFileEnds;
    const unsigned count = byte(i), value = byte(i + 1);
    i += 2;
    if (count > 0) {
      write(count);
    } else if (value == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture
      return Fill::kDataEnds;
    } else if (value == 2) {  // move on by dx, dy
      if (i + 2 > d.size()) return Fill::kFileEnds;
      x += byte(i);
      y += byte(i + 1);
      i += 2;
    } else {  // `value` pixels given one by one, padded to a word
      const size_t bytes = compression == kRle8 ? value : (value + 1) / 2;
      if (bytes + (bytes & 1) > d.size() - i) return Fill::kFileEnds;
      write(value);
      i += bytes + (bytes & 1);
    }
  }
  return Fill::kWhole;
}

}  // namespace

Fill BmpFill(std::string_view d, const std::atomic<bool>* cancelled) {
  if (d.size() < 14 + 16) return Fill::kFileEnds;
  const uint32_t offset = Le32(d, 10), header = Le32(d, 14);
  uint64_t width, height, bits, compression = 0;
  if (header == 12) {
    width = Le16(d, 18);
    height = Le16(d, 20);
    bits = Le16(d, 24);
  } else if (header >= 40 && d.size() >= 14 + 40) {
    width = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(d, 18)))));
    height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(d, 22)))));
    bits = Le16(d, 28);
    compression = Le32(d, 30);
  } else {
    return Fill::kFileEnds;
  }
  if (offset > d.size()) return Fill::kFileEnds;
  if ((compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4))
    return RleFill(d, offset, width, height, compression, cancelled);
  if (compression != 0 && compression != 3 && compression != 6) return Fill::kWhole;  // not read
  const uint64_t row = (width * bits + 31) / 32 * 4;
  return row * height <= d.size() - offset ? Fill::kWhole : Fill::kFileEnds;
}

namespace {

// The pixels the LZW codes of the data sub-blocks from `at` on yield, as Qt's reader counts them
// out, until `needed` are reached.
Fill LzwFill(std::string_view d, size_t at, unsigned min_code_size, uint64_t needed,
             const std::atomic<bool>* cancelled) {
  if (min_code_size > 12) return Fill::kDamaged;
  LzwCodes codes(d, at, min_code_size);
  uint32_t previous = 0;                      // the pixels the previous code yielded
  uint16_t length[LzwCodes::kMaxCodes] = {};  // the pixels each table entry yields
  uint64_t pixels = 0;
  for (uint32_t steps = 1; pixels < needed; ++steps) {
    if (steps % kCodesBetweenChecks == 0 && Cancelled(cancelled)) return Fill::kDataEnds;
    int code;
    switch (codes.Next(code)) {
      case LzwCodes::Read::kCode:
        break;
      case LzwCodes::Read::kFileEnds:
        return Fill::kFileEnds;
      default:
        return Fill::kDataEnds;
    }
    uint32_t n = 1;
    if (codes.first()) {
      // A first code that is no colour would build the table on nothing.
      if (code > codes.clear()) return Fill::kDamaged;
    } else {
      if (code > codes.next()) return Fill::kDamaged;
      n = code == codes.next() ? previous + 1 : code < codes.clear() ? 1 : length[code];
      if (const int entry = codes.Add(); entry >= 0)
        length[entry] = static_cast<uint16_t>(std::min<uint32_t>(previous + 1, LzwCodes::kMaxCodes));
    }
    previous = n;
    pixels += n;
  }
  return Fill::kWhole;
}

}  // namespace

Fill GifFirstFrameFill(std::string_view d, const std::atomic<bool>* cancelled) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  if (d.size() < 13) return Fill::kFileEnds;
  size_t i = 13;
  if (at(10) & 0x80) i += 3u << ((at(10) & 7) + 1);
  while (i < d.size()) {
    if (at(i) == 0x21) {  // an extension: its label, then data sub-blocks
      for (i += 2;; i += 1 + at(i)) {
        if (i >= d.size()) return Fill::kFileEnds;
        if (at(i) == 0) break;
      }
      ++i;
    } else if (at(i) == 0x2C) {
      if (i + 11 > d.size()) return Fill::kFileEnds;
      const uint64_t width = Le16(d, i + 5), height = Le16(d, i + 7);
      if (width * height == 0) return Fill::kEmpty;  // a frame of no pixels gives the picture none
      const unsigned flags = at(i + 9);
      i += 10;
      if (flags & 0x80) i += 3u << ((flags & 7) + 1);
      if (i >= d.size()) return Fill::kFileEnds;
      return LzwFill(d, i + 1, at(i), width * height, cancelled);
    } else {
      return at(i) == 0x3B ? Fill::kDataEnds : Fill::kDamaged;  // the trailer before any frame
    }
  }
  return Fill::kFileEnds;
}

}  // namespace mv::pictures
