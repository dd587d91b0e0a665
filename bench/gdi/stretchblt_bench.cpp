// Our StretchBlt against pixman's nearest-scaled SRC composite, on the same work at 1920x1080.
// Each case runs once with our blits ("Ours") and once with pixman ("Pixman"); compare the two.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "platform/gdi/gdi.h"

namespace {

using namespace mv::gdi;

constexpr int kW = 1920;
constexpr int kH = 1080;

// One rectangle of work: a destination box and the source box stretched onto it.
struct Piece {
  int x, y, w, h, sx, sy, sw, sh;
};

std::vector<Piece> Work(int kind) {
  std::vector<Piece> v;
  switch (kind) {
    case 0:  // 1:1
      v.push_back({0, 0, kW, kH, 0, 0, kW, kH});
      break;
    case 1:  // up from 1280x720
      v.push_back({0, 0, kW, kH, 0, 0, 1280, 720});
      break;
    case 2:  // down to 960x540
      v.push_back({0, 0, 960, 540, 0, 0, kW, kH});
      break;
    case 3:  // mirrored across
      v.push_back({kW, 0, -kW, kH, 0, 0, kW, kH});
      break;
    case 4:  // 12-pixel column strips from 24-pixel source strips, shortened at the ends
    case 5:  // 24-pixel column strips from 24-pixel source strips
      for (int i = 0; i < kW / 24; ++i) {
        const int t = kind == 4 ? 12 : 24, inset = i / 4;
        v.push_back({i * t + (kind == 4 ? kW / 4 : 0), inset, t, kH - 2 * inset, i * 24, 0, 24, kH});
      }
      break;
    case 6:  // 1-pixel row strips, each a little narrower than its source row
      for (int y = 0; y < kH; ++y) v.push_back({y / 8, y, kW - y / 4, 1, 0, y, kW, 1});
      break;
    case 7:  // 8x8 tiles
      for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) v.push_back({x, y, 8, 8, kW - 8 - x, kH - 8 - y, 8, 8});
      break;
  }
  return v;
}

const char* kNames[] = {"one_to_one",       "up_1280x720",      "down_960x540", "mirrored",
                        "column_strips_12", "column_strips_24", "row_strips_1", "tiles_8x8"};

struct Canvas {
  UniqueBitmap bmp;
  UniqueDC dc;
  Canvas() : bmp(CreateBitmap32(kW, kH, RGB(10, 20, 30))), dc(CreateCompatibleDC(0)) {
    SelectObject(dc.get(), bmp.get());
    Surface s = BitmapSurface(bmp.get());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) s.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13);
  }
  ~Canvas() { SelectObject(dc.get(), StockBitmap()); }
};

void Ours(benchmark::State& state) {
  Canvas src, dst;
  const auto work = Work(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Held as the show holds a frame's draws, so the strip cases take the banded sweep.
    const HeldDraws held;
    for (const Piece& p : work)
      StretchBlt(dst.dc.get(), p.x, p.y, p.w, p.h, src.dc.get(), p.sx, p.sy, p.sw, p.sh, SRCCOPY);
    GdiFlush();
    benchmark::ClobberMemory();
  }
  state.SetLabel(kNames[state.range(0)]);
}

void Pixman(benchmark::State& state) {
  Canvas src, dst;
  Surface ss = BitmapSurface(src.bmp.get()), ds = BitmapSurface(dst.bmp.get());
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, ss.bits, ss.stride * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, ds.bits, ds.stride * 4);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const auto work = Work(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const Piece& p : work) {
      // Destination pixel (dx, dy) samples source ((dx - x) * sw / w + sx, ...), mirrored when w < 0.
      const int dx = p.w < 0 ? p.x + p.w : p.x, dw = p.w < 0 ? -p.w : p.w;
      pixman_transform_t t;
      const pixman_fixed_t fx = pixman_double_to_fixed(double(p.sw) / p.w);
      const pixman_fixed_t fy = pixman_double_to_fixed(double(p.sh) / p.h);
      pixman_transform_init_scale(&t, fx, fy);
      // Source origin for the destination box's first pixel.
      t.matrix[0][2] = pixman_int_to_fixed(p.w < 0 ? p.sx + p.sw : p.sx);
      t.matrix[1][2] = pixman_int_to_fixed(p.sy);
      pixman_image_set_transform(s, &t);
      pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, dx, p.y, dw, p.h);
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(Ours)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
