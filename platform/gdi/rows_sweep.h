// The row sweep of rows.h over a set of row kernels. Included by exactly the two files that build
// it for one instruction set each; everything here has internal linkage, so the two builds never
// mix. Nothing from the standard library is instantiated here for the same reason.
#pragma once

#include <cstring>

#include "platform/gdi/rows.h"

namespace mv::gdi::rows {
namespace {

// Rows of a draw are drawn in bands of this many: each draw of a band draws all its rows there
// before the next draw, so a draw's description is read once per band while the band's rows
// stay in the second-level cache.
constexpr int kBandRows = 16;

// One pixel per listed source column; the kernels have no faster way for scattered columns.
inline __attribute__((always_inline)) void GatherColumns(uint32_t* out, const uint32_t* in,
                                                         const int32_t* index, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a = in[index[i]], b = in[index[i + 1]], c = in[index[i + 2]], d = in[index[i + 3]];
    out[i] = a, out[i + 1] = b, out[i + 2] = c, out[i + 3] = d;
  }
  for (; i < n; ++i) out[i] = in[index[i]];
}
// Draws of a width in this range fetch their source rows a band ahead.
struct WidthRange {
  int first, second;
};
constexpr WidthRange kStripPixels{8, 128};

// The source row of destination row y0 + j.
inline __attribute__((always_inline)) const uint32_t* SourceRow(const Draw& d, const int32_t* table, int j) {
  const int64_t sy =
      d.row_table ? int64_t{table[d.rows + static_cast<uint32_t>(j)]}
                  : d.base + d.dir * static_cast<int64_t>((d.pos + static_cast<uint64_t>(j) * d.step) >> 32);
  return d.src + sy * d.src_stride;
}

// Whether a draw's source rows advance one by one with its destination rows.
inline bool RowsOneToOne(const Draw& d) {
  return !d.row_table && d.pos == 0 && d.step == uint64_t{1} << 32;
}

// Rows ya .. yb - 1 of one draw, through `row(out, in)` on each destination row and its source
// row (the first source pixel of the row for Copy and Mirror).
template <class Row>
inline __attribute__((always_inline)) void ForRows(const Target& t, const Draw& d, const int32_t* table,
                                                   int ya, int yb, int first, int last, Row row) {
  uint32_t* out = t.bits + static_cast<ptrdiff_t>(ya) * t.stride + d.x;
  const int offset = d.across == Draw::Across::Table ? 0 : d.src_x;
  if (RowsOneToOne(d)) {
    const uint32_t* in = SourceRow(d, table, ya - d.y0) + offset;
    const ptrdiff_t step = d.dir * d.src_stride;
    for (int y = ya; y < yb; ++y, out += t.stride, in += step) row(out, in);
    return;
  }
  // A strip reads a short piece of many source rows, which the hardware does not fetch ahead:
  // its rows of the next band are asked for now. (Draws a few pixels wide mostly lie side by
  // side and share their source lines.)
  const bool fetch = d.n >= kStripPixels.first && d.n <= kStripPixels.second && yb + kBandRows <= d.y1;
  for (int y = ya; y < yb; ++y, out += t.stride) {
    if (fetch) {
      const uint32_t* ahead = SourceRow(d, table, y + kBandRows - d.y0);
      __builtin_prefetch(ahead + first);
      __builtin_prefetch(ahead + last);
    }
    row(out, SourceRow(d, table, y - d.y0) + offset);
  }
}

// Rows ya .. yb - 1 of one draw. K supplies the kernels.
template <class K>
inline __attribute__((always_inline)) void DrawRowsOf(const Target& t, const Draw& d, const int32_t* table,
                                                      int ya, int yb) {
  const int n = d.n;
  switch (d.across) {
    case Draw::Across::Fill: {
      uint32_t* out = t.bits + static_cast<ptrdiff_t>(ya) * t.stride + d.x;
      for (int y = ya; y < yb; ++y, out += t.stride) K::Fill(out, d.color, n);
      return;
    }
    case Draw::Across::Copy:
      if (n == 1) {
        ForRows(t, d, table, ya, yb, d.src_x, d.src_x, [](uint32_t* out, const uint32_t* in) { *out = *in; });
      } else {
        ForRows(t, d, table, ya, yb, d.src_x, d.src_x + n - 1,
                [n](uint32_t* out, const uint32_t* in) { K::Copy(out, in, n); });
      }
      return;
    case Draw::Across::Mirror:
      ForRows(t, d, table, ya, yb, d.src_x - n + 1, d.src_x,
              [n](uint32_t* out, const uint32_t* in) { K::Mirror(out, in, n); });
      return;
    case Draw::Across::Table:
      break;
  }
  const int32_t* columns = table + d.columns;
  const int first = d.falling ? columns[n - 1] : columns[0];
  const int last = d.falling ? columns[0] : columns[n - 1];
  auto gather = [&](auto kernel) {
    ForRows(t, d, table, ya, yb, first, last, [&](uint32_t* out, const uint32_t* in) { kernel(out, in); });
  };
  if (d.spread == Spread::Wide) {
    gather([&](uint32_t* out, const uint32_t* in) { GatherColumns(out, in, columns, n); });
  } else if (d.spread == Spread::Within8) {
    if (d.falling)
      gather([&](uint32_t* out, const uint32_t* in) { K::template Near<true, false>(out, in, columns, n); });
    else
      gather([&](uint32_t* out, const uint32_t* in) { K::template Near<false, false>(out, in, columns, n); });
  } else {
    if (d.falling)
      gather([&](uint32_t* out, const uint32_t* in) { K::template Near<true, true>(out, in, columns, n); });
    else
      gather([&](uint32_t* out, const uint32_t* in) { K::template Near<false, true>(out, in, columns, n); });
  }
}

// A lone draw: a row that takes the same source row as the one above is copied from that one,
// which saves the gather of an upscale.
template <class K>
void DrawOne(const Target& t, const Draw& d, const int32_t* table) {
  const bool repeats_rows = d.row_table || d.step < uint64_t{1} << 32;
  if (d.across != Draw::Across::Table || !repeats_rows) {
    DrawRowsOf<K>(t, d, table, d.y0, d.y1);
    return;
  }
  const uint32_t* previous = nullptr;
  uint32_t* out = t.bits + static_cast<ptrdiff_t>(d.y0) * t.stride + d.x;
  for (int y = d.y0; y < d.y1; ++y, out += t.stride) {
    const uint32_t* in = SourceRow(d, table, y - d.y0);
    if (in == previous)
      K::Copy(out, out - t.stride, d.n);
    else
      DrawRowsOf<K>(t, d, table, y, y + 1);
    previous = in;
  }
}

template <class K>
void Sweep(const Target& t, const Draw* draws, size_t count, const int32_t* table, const Order& order) {
  if (count == 0) return;
  if (count == 1) {
    DrawOne<K>(t, draws[0], table);
    return;
  }
  const size_t words = (count + 63) / 64;
  std::memset(order.active, 0, words * sizeof(uint64_t));
  const int y_end = draws[order.by_end[count - 1]].y1;
  size_t s = 0, e = 0, live = 0;
  size_t lo = words, hi = 0;  // the words that may hold a live bit: [lo, hi]
  for (int band = draws[order.by_start[0]].y0; band < y_end; band += kBandRows) {
    const int band_end = band + kBandRows < y_end ? band + kBandRows : y_end;
    for (; s < count && draws[order.by_start[s]].y0 < band_end; ++s) {
      const uint32_t i = order.by_start[s];
      order.active[i / 64] |= uint64_t{1} << (i % 64);
      ++live;
      if (i / 64 < lo) lo = i / 64;
      if (i / 64 > hi) hi = i / 64;
    }
    for (; e < count && draws[order.by_end[e]].y1 <= band; ++e) {
      const uint32_t i = order.by_end[e];
      order.active[i / 64] &= ~(uint64_t{1} << (i % 64));
      --live;
    }
    if (live == 0) {
      lo = words, hi = 0;
      // On to the band of the next draw's first row.
      if (s < count) band = draws[order.by_start[s]].y0 - kBandRows;
      continue;
    }
    for (size_t w = lo; w <= hi; ++w) {
      for (uint64_t bits = order.active[w]; bits != 0; bits &= bits - 1) {
        const Draw& d = draws[w * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
        DrawRowsOf<K>(t, d, table, d.y0 > band ? d.y0 : band, d.y1 < band_end ? d.y1 : band_end);
      }
    }
  }
}

}  // namespace
}  // namespace mv::gdi::rows
