/*
 * Checks the GDI layer's StretchBlt, BitBlt and FillBox against a reference that works out one
 * destination pixel at a time, and checks its handle bookkeeping. Each Canvas fills its bitmap
 * with pixels that encode a tag, x and y, so a wrong source pixel or a stray write shows up when
 * whole pixel vectors are compared. Reference, built on SourceOf, gives the expected result for
 * fixed, random and long-row cases. The long-row and batched cases run with SSE2-only kernels and
 * with the native set, and batched draws are made under HeldDraws. Further tests cover inclusive
 * clipped fills, colour conversion, DC and bitmap ownership, debug-only misuse reports, size
 * limits and the draw-call recorder.
 */
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/rows.h"

namespace mv::gdi {
namespace {

// A DC holding a fresh W x H bitmap whose every pixel tells its own x and y.
struct Canvas {
  // Declared before dc, so it is destroyed after the DC has let it go.
  UniqueBitmap bmp;
  UniqueDC dc;
  // The bitmap is selected into the new DC so that blits through dc reach it.
  Canvas(int w, int h, uint32_t tag) : bmp(CreateBitmap32(w, h)), dc(CreateCompatibleDC(0)) {
    SelectObject(dc.get(), bmp.get());
    Surface s = BitmapSurface(bmp.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.row(y)[x] = Code(tag, x, y);
  }
  // Selects the stock bitmap back so that bmp is no longer selected and can be deleted.
  ~Canvas() { SelectObject(dc.get(), StockBitmap()); }
  static uint32_t Code(uint32_t tag, int x, int y) {
    // Alpha is FF, x sits in bits 0 to 10, y in bits 11 to 21 and the tag from bit 22; tag 1, x 3,
    // y 4 gives 0xFF000000 | 0x400000 | 0x2000 | 3 = 0xFF402003.
    return 0xFF000000u | (tag << 22) | (uint32_t(y) << 11) | uint32_t(x);
  }
  // Row after row, width pixels each, so pixel (x, y) sits at index y * width + x as Reference
  // indexes it.
  std::vector<uint32_t> Pixels() const {
    Surface s = BitmapSurface(bmp.get());
    std::vector<uint32_t> v;
    for (int y = 0; y < s.height; ++y) v.insert(v.end(), s.row(y), s.row(y) + s.width);
    return v;
  }
};

// The pixel rule, written out one destination pixel at a time.
int64_t SourceOf(int64_t t, int64_t dext, int64_t s, int64_t sext) {
  // Samples at pixel centres: offset = floor((2t + 1) * sn / (2 * dn)); shrinking 24 source pixels
  // to 9, t = 0 gives 24 / 18 = 1 and t = 8 gives 408 / 18 = 22.
  const int64_t dn = std::abs(dext), sn = std::abs(sext);
  // A negative source extent covers s + sext up to s - 1, so the span is taken from its low end.
  const int64_t slo = sext < 0 ? s + sext : s;
  const int64_t off = ((2 * t + 1) * sn) / (2 * dn);
  // The walk is mirrored only when exactly one extent is negative; two negative extents cancel.
  const bool mirror = (dext < 0) != (sext < 0);
  // Mirrored, t = 0 takes the span's highest pixel, slo + sn - 1.
  return mirror ? slo + sn - 1 - off : slo + off;
}

std::vector<uint32_t> Reference(std::vector<uint32_t> dst, int dw, int dh, const std::vector<uint32_t>& src,
                                int sw_, int sh_, int x, int y, int w, int h, int sx, int sy, int sw,
                                int sh) {
  // A zero extent on either side draws nothing.
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return dst;
  // A negative destination extent also starts at its low end, so tx and ty always count upward and
  // SourceOf alone decides the mirroring.
  const int64_t xlo = w < 0 ? x + w : x, ylo = h < 0 ? y + h : y;
  for (int64_t ty = 0; ty < std::abs(h); ++ty) {
    const int64_t dy = ylo + ty, syy = SourceOf(ty, h, sy, sh);
    // Pixels outside either bitmap are skipped one by one, so clipping never shifts which source
    // pixel a kept destination pixel gets.
    if (dy < 0 || dy >= dh || syy < 0 || syy >= sh_) continue;
    for (int64_t tx = 0; tx < std::abs(w); ++tx) {
      const int64_t dx = xlo + tx, sxx = SourceOf(tx, w, sx, sw);
      if (dx < 0 || dx >= dw || sxx < 0 || sxx >= sw_) continue;
      dst[dy * dw + dx] = src[syy * sw_ + sxx];
    }
  }
  return dst;
}

// A destination rectangle x, y, w, h and a source rectangle sx, sy, sw, sh, each extent possibly
// zero or negative; name labels the test case.
struct BlitCase {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;
};

class StretchRule : public ::testing::TestWithParam<BlitCase> {};

TEST_P(StretchRule, MatchesThePixelRule) {
  const BlitCase c = GetParam();
  // Tags 1 and 2 keep destination and source pixels apart.
  Canvas dst(40, 30, 1), src(24, 20, 2);
  const auto expected =
      Reference(dst.Pixels(), 40, 30, src.Pixels(), 24, 20, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh);
  StretchBlt(dst.dc.get(), c.x, c.y, c.w, c.h, src.dc.get(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
  EXPECT_EQ(dst.Pixels(), expected);
}

// The exact_walk rows have unclipped extents past 2^15, which are walked exactly, not in fixed
// point.
INSTANTIATE_TEST_SUITE_P(Cases, StretchRule,
                         ::testing::Values(BlitCase{"one_to_one", 3, 4, 10, 8, 2, 1, 10, 8},
                                           BlitCase{"up", 0, 0, 40, 30, 0, 0, 24, 20},
                                           BlitCase{"up_odd", 1, 2, 37, 27, 3, 1, 7, 5},
                                           BlitCase{"down", 0, 0, 9, 7, 0, 0, 24, 20},
                                           BlitCase{"down_odd", 5, 5, 11, 3, 1, 2, 23, 17},
                                           BlitCase{"half_size", 3, 1, 12, 10, 0, 0, 24, 20},
                                           BlitCase{"third_size_clipped", -2, 0, 8, 7, 1, 0, 24, 21},
                                           BlitCase{"mirror_x_dst", 20, 0, -12, 10, 0, 0, 12, 10},
                                           BlitCase{"mirror_x_src", 0, 0, 12, 10, 12, 0, -12, 10},
                                           BlitCase{"mirror_y", 0, 20, 24, -20, 0, 0, 24, 20},
                                           BlitCase{"mirror_both_scaled", 39, 29, -30, -25, 0, 0, 24, 20},
                                           BlitCase{"both_negative_not_mirrored", 20, 20, -10, -10, 20, 15,
                                                    -10, -10},
                                           BlitCase{"zero_dst_width", 0, 0, 0, 10, 0, 0, 10, 10},
                                           BlitCase{"zero_src_height", 0, 0, 10, 10, 0, 0, 10, 0},
                                           BlitCase{"dst_partly_left_top", -5, -3, 20, 12, 0, 0, 20, 12},
                                           BlitCase{"dst_partly_right_bottom", 30, 25, 20, 12, 0, 0, 10, 6},
                                           BlitCase{"dst_outside", 50, 0, 10, 10, 0, 0, 10, 10},
                                           BlitCase{"src_partly_outside", 0, 0, 30, 30, -4, -6, 30, 30},
                                           BlitCase{"src_overruns_by_one", 0, 0, 25, 21, 0, 0, 25, 21},
                                           BlitCase{"src_overrun_mirrored", 39, 0, -30, 20, -3, 0, 30, 20},
                                           BlitCase{"src_outside", 0, 0, 10, 10, 30, 30, 10, 10},
                                           BlitCase{"one_pixel_row_stretched", 0, 7, 40, 1, 0, 3, 24, 1},
                                           BlitCase{"narrow_column_strip", 13, 0, 3, 30, 5, 0, 12, 20},
                                           BlitCase{"exact_walk_x", -20000, 0, 40000, 10, 0, 0, 24, 20},
                                           BlitCase{"exact_walk_y", 0, -20000, 10, 40000, 0, 0, 24, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixed seed gives the same 3000 cases on every run; positions and extents reach past both
// bitmaps and include zero and negative extents.
TEST(StretchRule, RandomCasesMatchThePixelRule) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(-30, 60), ext(-50, 50);
  // The source is made once; each case gets a fresh destination.
  Canvas src(24, 20, 2);
  const auto src_px = src.Pixels();
  for (int i = 0; i < 3000; ++i) {
    Canvas dst(40, 30, 1);
    const int x = pos(rng), y = pos(rng), w = ext(rng), h = ext(rng);
    const int sx = pos(rng), sy = pos(rng), sw = ext(rng), sh = ext(rng);
    const auto expected = Reference(dst.Pixels(), 40, 30, src_px, 24, 20, x, y, w, h, sx, sy, sw, sh);
    StretchBlt(dst.dc.get(), x, y, w, h, src.dc.get(), sx, sy, sw, sh, SRCCOPY);
    // The message prints every argument so a failing case can be run again on its own.
    ASSERT_EQ(dst.Pixels(), expected)
        << x << "," << y << "," << w << "," << h << " <- " << sx << "," << sy << "," << sw << "," << sh;
  }
}

// The row kernels come in an SSE2 and an AVX2 build: the cases below run on each the processor has.
class EachKernelSet : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // True forces the SSE2 kernels; false runs the native set and is skipped where AVX2 is absent.
    if (!GetParam() && !rows::UsesAvx2()) GTEST_SKIP() << "no AVX2 here";
    rows::UseSse2Only(GetParam());
  }
  // Goes back to the native kernels so later tests do not stay on SSE2.
  void TearDown() override { rows::UseSse2Only(false); }
};

// Rows long enough for every kernel's blocks and tails, strips narrow and wide, upscales and
// shrinks of every ratio, mirrored or not, partly outside either bitmap.
TEST_P(EachKernelSet, LongRowsAndStripsMatchThePixelRule) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pos(-40, 320), ext(-330, 330), narrow(-40, 40), coin(0, 3);
  Canvas src(160, 36, 2);
  const auto src_px = src.Pixels();
  for (int i = 0; i < 1500; ++i) {
    Canvas dst(300, 40, 1);
    // Dividing keeps y, sx and sy near the bitmaps, which are far shorter than they are wide.
    const int x = pos(rng), y = pos(rng) / 8, sx = pos(rng) / 2, sy = pos(rng) / 9;
    // One time in four an extent comes from the narrow range and gives a strip; otherwise rows
    // reach 330 destination and 165 source pixels.
    const int w = coin(rng) == 0 ? narrow(rng) : ext(rng), sw = coin(rng) == 0 ? narrow(rng) : ext(rng) / 2;
    const int h = narrow(rng), sh = narrow(rng);
    const auto expected = Reference(dst.Pixels(), 300, 40, src_px, 160, 36, x, y, w, h, sx, sy, sw, sh);
    StretchBlt(dst.dc.get(), x, y, w, h, src.dc.get(), sx, sy, sw, sh, SRCCOPY);
    ASSERT_EQ(dst.Pixels(), expected)
        << x << "," << y << "," << w << "," << h << " <- " << sx << "," << sy << "," << sw << "," << sh;
  }
}

// Held draws are drawn together, band by band; overlapping fills and blits from two pictures
// still end as if each had been drawn when it was made.
TEST_P(EachKernelSet, HeldDrawsEndAsIfDrawnOneByOne) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pos(-20, 120), ext(-90, 90), thin(1, 14), kind(0, 5);
  constexpr int kW = 110, kH = 90;
  Canvas a(70, 60, 2), b(96, 80, 3);
  const auto a_px = a.Pixels(), b_px = b.Pixels();
  for (int round = 0; round < 60; ++round) {
    // Each round starts from a fresh destination, so one round's errors do not carry into the
    // next.
    Canvas dst(kW, kH, 1);
    auto expected = dst.Pixels();
    {
      // While held is in scope draws are held back, yet reading the pixels inside the scope must
      // still give the finished picture.
      const HeldDraws held;
      // Rounds grow from 1 draw to 1 + 59 * 4 = 237.
      const int draws = 1 + round * 4;
      for (int i = 0; i < draws; ++i) {
        // Every third draw takes b, so draws from two pictures interleave.
        const Canvas& src = i % 3 == 0 ? b : a;
        const auto& src_px = i % 3 == 0 ? b_px : a_px;
        // The bitmap sizes Reference needs for the chosen source.
        const int sw_ = i % 3 == 0 ? 96 : 70, sh_ = i % 3 == 0 ? 80 : 60;
        int x = pos(rng), y = pos(rng), w = ext(rng), h = ext(rng);
        int sx = pos(rng) / 2, sy = pos(rng) / 2, sw = ext(rng), sh = ext(rng);
        switch (kind(rng)) {
          case 0: {  // a fill
            const COLORREF c = RGB(i, round, 7);
            FillBox(dst.dc.get(), x, y, x + w, y + h, c);
            // FillBox corners are inclusive and may come in either order, so the expected box runs
            // from the smaller to the larger coordinate, cut to the canvas; if it lies wholly off
            // the canvas, l > r or t > btm and the loops set nothing.
            const int l = std::max(0, std::min(x, x + w)), r = std::min(kW - 1, std::max(x, x + w));
            const int t = std::max(0, std::min(y, y + h)), btm = std::min(kH - 1, std::max(y, y + h));
            for (int yy = t; yy <= btm; ++yy)
              for (int xx = l; xx <= r; ++xx) expected[yy * kW + xx] = ToPixel(c);
            // Skips the blit and its reference step below.
            continue;
          }
          case 1:  // a column strip, as a turning face draws them
            // The strip runs from y to the bottom edge and takes 60 source rows.
            w = thin(rng), sw = thin(rng) + 4, h = kH - y, sh = 60;
            break;
          case 2:  // a one-pixel column
            // A source height equal to h keeps rows one to one.
            w = 1, sw = 1, sh = h;
            break;
          case 3:  // a row strip
            // The strip runs from x to the right edge and takes 64 source columns.
            h = thin(rng) / 3 + 1, sh = thin(rng) / 3 + 1, w = kW - x, sw = 64;
            break;
          default:
            break;
        }
        StretchBlt(dst.dc.get(), x, y, w, h, src.dc.get(), sx, sy, sw, sh, SRCCOPY);
        // Reference is applied in draw order to the accumulated expectation, which is what drawing
        // one by one would give.
        expected = Reference(expected, kW, kH, src_px, sw_, sh_, x, y, w, h, sx, sy, sw, sh);
      }
      ASSERT_EQ(dst.Pixels(), expected) << "round " << round << ", read while held";
    }
    // The pixels must stay the same once held has ended.
    ASSERT_EQ(dst.Pixels(), expected) << "round " << round;
  }
}

// true gives the SSE2-only run and false the native run.
INSTANTIATE_TEST_SUITE_P(Kernels, EachKernelSet, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "sse2" : "native"); });

// Source and destination are the same bitmap; Reference reads an untouched copy, so each blit must
// read its source as it was before its own writes.
TEST(StretchRule, WithinOneBitmapTheSourceIsReadAsItWas) {
  const BlitCase cases[] = {{"right_down", 3, 2, 30, 20, 0, 0, 30, 20},
                            {"left_up", 0, 0, 30, 20, 4, 5, 30, 20},
                            {"stretched_over_itself", 0, 0, 40, 30, 5, 5, 20, 15},
                            {"mirrored_in_place", 30, 0, -30, 25, 0, 0, 30, 25}};
  for (const BlitCase& c : cases) {
    Canvas canvas(40, 30, 1);
    const auto before = canvas.Pixels();
    const auto expected =
        Reference(before, 40, 30, before, 40, 30, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh);
    {
      const HeldDraws held;
      StretchBlt(canvas.dc.get(), c.x, c.y, c.w, c.h, canvas.dc.get(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
    }
    EXPECT_EQ(canvas.Pixels(), expected) << c.name;
  }
}

// Each call returns 0 and the destination keeps every pixel.
TEST(StretchRule, BadHandlesDrawNothing) {
  Canvas dst(8, 8, 1), src(8, 8, 2);
  const auto before = dst.Pixels();
  // A null source DC.
  EXPECT_EQ(StretchBlt(dst.dc.get(), 0, 0, 8, 8, 0, 0, 0, 8, 8, SRCCOPY), 0);
  EXPECT_EQ(StretchBlt(0, 0, 0, 8, 8, src.dc.get(), 0, 0, 8, 8, SRCCOPY), 0);
  EXPECT_EQ(BitBlt(dst.dc.get(), 0, 0, 8, 8, src.bmp.get(), 0, 0, SRCCOPY), 0);  // a bitmap is no DC
  EXPECT_EQ(FillBox(0, 0, 0, 3, 3, 0), 0);
  EXPECT_EQ(dst.Pixels(), before);
}

TEST(FillBox, CornersAreInclusiveInEitherOrderAndClipped) {
  Canvas c(6, 5, 0);
  // Corners (4, 3) and (1, 1) come in reverse order and fill x 1 to 4, y 1 to 3.
  FillBox(c.dc.get(), 4, 3, 1, 1, RGB(10, 20, 30));
  // Only (0, 0) of this box lies on the canvas.
  FillBox(c.dc.get(), -3, -3, 0, 0, RGB(1, 2, 3));
  // Only (5, 4) of this box lies on the canvas.
  FillBox(c.dc.get(), 5, 4, 9, 9, RGB(4, 5, 6));
  const Surface s = DcSurface(c.dc.get());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      // Pixels that no fill reaches keep their Code value.
      uint32_t want = Canvas::Code(0, x, y);
      if (x >= 1 && x <= 4 && y >= 1 && y <= 3) want = ToPixel(RGB(10, 20, 30));
      if (x == 0 && y == 0) want = ToPixel(RGB(1, 2, 3));
      if (x == 5 && y == 4) want = ToPixel(RGB(4, 5, 6));
      EXPECT_EQ(s.row(y)[x], want) << x << "," << y;
    }
}

TEST(Colours, ConvertBetweenColorRefAndPixel) {
  // The pixel gets alpha FF with red in bits 16 to 23 and blue in the low byte; ToColorRef turns
  // it back.
  EXPECT_EQ(ToPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(ToColorRef(0xFF123456u), RGB(0x12, 0x34, 0x56));
}

TEST(Handles, OwnershipFollowsSelectAndDelete) {
  // Taken first, so a leaked DC or bitmap shows as a difference at the end.
  const Counts start = LiveCounts();
  const HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0);
  const HBITMAP bmp = CreateBitmap32(10, 7, RGB(1, 2, 3));
  ASSERT_NE(bmp, 0);

  // A new DC holds the stock bitmap; selecting hands it back.
  const HGDIOBJ stock = SelectObject(dc, bmp);
  EXPECT_EQ(stock, StockBitmap());
  EXPECT_EQ(DeleteObject(stock), 0) << "the stock bitmap is never deleted";
  EXPECT_EQ(DeleteObject(bmp), 0) << "a selected bitmap cannot be deleted";

  BITMAP info{};
  // 24 is the size of the buffer passed; 23 is too small and gets 0.
  EXPECT_EQ(GetObjectA(bmp, 24, &info), 24);
  EXPECT_EQ(info.bmWidth, 10);
  EXPECT_EQ(info.bmHeight, 7);
  // 4 bytes per pixel: 10 * 4 = 40.
  EXPECT_EQ(info.bmWidthBytes, 40);
  EXPECT_EQ(info.bmPlanes, 1);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(GetObjectA(bmp, 23, &info), 0);

  // Selecting the stock bitmap back frees the picture for deletion, once.
  EXPECT_EQ(SelectObject(dc, stock), bmp);
  EXPECT_EQ(DeleteObject(bmp), 1);
  // A second delete of the same bitmap fails.
  EXPECT_EQ(DeleteObject(bmp), 0);
  EXPECT_EQ(DeleteDC(dc), 1);
  EXPECT_EQ(DeleteDC(dc), 0);
  // A deleted DC accepts no selection.
  EXPECT_EQ(SelectObject(dc, stock), 0);

  // Handles of one kind are no handles of the other, and stale handles stay dead after reuse.
  const HDC dc2 = CreateCompatibleDC(0);
  EXPECT_EQ(DeleteObject(dc2), 0);
  // The old dc value still fails, though a new DC now exists.
  EXPECT_EQ(DeleteDC(dc), 0);
  EXPECT_EQ(DeleteDC(dc2), 1);
  EXPECT_EQ(DeleteDC(0), 0);
  EXPECT_EQ(DeleteObject(0), 0);
  // A DC is not created from a deleted one.
  EXPECT_EQ(CreateCompatibleDC(dc2), 0) << "a deleted parent is refused";

  EXPECT_EQ(LiveCounts().dcs, start.dcs);
  EXPECT_EQ(LiveCounts().bitmaps, start.bitmaps);
}

TEST(Handles, DeletingADcLeavesItsBitmapToItsOwner) {
  const HDC dc = CreateCompatibleDC(0);
  const HBITMAP bmp = CreateBitmap32(4, 4);
  SelectObject(dc, bmp);
  EXPECT_EQ(DeleteDC(dc), 1);
  // The bitmap still has its pixels after the DC is gone and is deleted by its owner.
  EXPECT_TRUE(BitmapSurface(bmp));
  EXPECT_EQ(DeleteObject(bmp), 1);
}

TEST(Handles, ABitmapIsSelectedIntoOneDcAtATime) {
  UniqueBitmap bmp(CreateBitmap32(4, 4));
  UniqueDC a(CreateCompatibleDC(0)), b(CreateCompatibleDC(0));
  EXPECT_NE(SelectObject(a.get(), bmp.get()), 0);
  // bmp is already selected into a, so b is refused.
  EXPECT_EQ(SelectObject(b.get(), bmp.get()), 0);
  // Releases bmp so each handle's owner can delete it.
  SelectObject(a.get(), StockBitmap());
}

// Misuse fails harmlessly either way; only a debug build reports it, a few times at most. The
// report count is per process, so the calls run in a fresh one.
TEST(HandlesDeathTest, MisuseIsReportedInDebugBuildsOnly) {
  // threadsafe runs the child as a fresh process, which starts with no misuse reported yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const HDC dead = CreateCompatibleDC(0);
        DeleteDC(dead);
        const HDC dc = CreateCompatibleDC(0);
        const HBITMAP bmp = CreateBitmap32(2, 2);
        SelectObject(dc, bmp);
        const HDC unknown = (1 << 28) | 0xFFFFF;
        testing::internal::CaptureStderr();
        DeleteDC(0);  // 0 is no misuse
        DeleteDC(dead);
        DeleteObject(dc);
        DeleteObject(bmp);
        FillBox(unknown, 0, 0, 1, 1, 0);
        for (int i = 0; i < 10; ++i) GetStretchBltMode(dead);
        const std::string log = testing::internal::GetCapturedStderr();
        std::string expected;
#ifdef NDEBUG
        (void)unknown;
#else
        auto line = [&](const char* call, int32_t handle, const char* what, const char* end = "") {
          char text[160];
          // Each handle prints as eight hex digits of its 32-bit value.
          std::snprintf(text, sizeof text, "marovinta: gdi misuse: %s(0x%08x): %s%s\n", call,
                        static_cast<unsigned>(handle), what, end);
          expected += text;
        };
        line("DeleteDC", dead, "a deleted handle");
        line("DeleteObject", dc, "not a handle of this kind");
        line("DeleteObject", bmp, "a bitmap still selected into a DC");
        line("FillBox", unknown, "not a handle this layer made");
        for (int i = 0; i < 3; ++i) line("GetStretchBltMode", dead, "a deleted handle");
        line("GetStretchBltMode", dead, "a deleted handle", " (further misuse not reported)");
#endif
        std::fputs(log.c_str(), stderr);
        std::exit(log == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Handles, RefusesImpossibleSizes) {
  EXPECT_EQ(CreateBitmap32(0, 10), 0);
  EXPECT_EQ(CreateBitmap32(10, -1), 0);
  // 100000 * 100000 pixels at 4 bytes each would be 40 billion bytes.
  EXPECT_EQ(CreateBitmap32(100000, 100000), 0);
}

TEST(Recorder, SeesEveryDrawCallWithItsArguments) {
  Canvas dst(8, 8, 1), src(8, 8, 2);
  std::vector<DrawCall> calls;
  // Each draw call made from now on is passed to the callback.
  SetRecorder([&](const DrawCall& c) { calls.push_back(c); });
  FillBox(dst.dc.get(), 0, 0, 3, 3, RGB(1, 1, 1));
  StretchBlt(dst.dc.get(), 1, 2, -3, 4, src.dc.get(), 5, 6, 7, 8, SRCCOPY);
  BitBlt(dst.dc.get(), 0, 0, 8, 8, src.dc.get(), 0, 0, SRCCOPY);
  RecordRefresh(dst.dc.get());
  RecordYield();
  // Recording stops here, so the fill after it is not seen and five calls remain.
  SetRecorder(nullptr);
  FillBox(dst.dc.get(), 0, 0, 1, 1, 0);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].op, DrawCall::Op::FillBox);
  EXPECT_EQ(calls[1],
            (DrawCall{DrawCall::Op::StretchBlt, dst.dc.get(), 1, 2, -3, 4, src.dc.get(), 5, 6, 7, 8, 0}));
  EXPECT_EQ(calls[2].op, DrawCall::Op::BitBlt) << "a BitBlt is recorded once, as itself";
  EXPECT_EQ(calls[3].op, DrawCall::Op::Refresh);
  EXPECT_EQ(calls[4].op, DrawCall::Op::Yield);
}

}  // namespace
}  // namespace mv::gdi
