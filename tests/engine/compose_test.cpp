// Picture composition: where a picture lands in the display area, and what the area then holds.
#include "engine/compose.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace mv {
namespace {

TEST(PlacePicture, FitsOneSideCentresAndCuts) {
  struct Case {
    int org_w, org_h, W, H;
    bool fit;
    Placement want;
  };
  const Case cases[] = {
      {2000, 1000, 1024, 768, true, {0, 128, 1024, 512, 2000, 1000}},
      {600, 800, 640, 480, true, {140, 0, 360, 480, 600, 800}},
      {1000, 900, 1024, 768, true, {0, -77, 1024, 922, 1000, 900}},  // taller than the area: cut
      {500, 500, 640, 480, true, {80, 0, 480, 480, 500, 500}},       // square fills the height
      {300, 500, 640, 480, true, {176, 0, 288, 480, 300, 500}},
      {100, 50, 640, 480, true, {0, 80, 640, 320, 100, 50}},  // small pictures grow
      {320, 240, 640, 480, false, {160, 120, 320, 240, 320, 240}},
      {800, 600, 640, 480, false, {-80, -60, 800, 600, 800, 600}},
      {641, 480, 640, 480, false, {0, 0, 641, 480, 641, 480}},    // -0.5 to the even 0
      {643, 480, 640, 480, false, {-2, 0, 643, 480, 643, 480}},   // -1.5 to the even -2
      {645, 483, 640, 480, false, {-2, -2, 645, 483, 645, 483}},  // -2.5 to -2, -1.5 to -2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.org_w) + "x" + std::to_string(c.org_h) + (c.fit ? " fit" : ""));
    const auto p = PlacePicture(c.org_w, c.org_h, c.W, c.H, c.fit);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, c.want);
  }
  for (const bool fit : {true, false}) {
    EXPECT_FALSE(PlacePicture(0, 10, 640, 480, fit));
    EXPECT_FALSE(PlacePicture(10, 0, 640, 480, fit));
  }
}

constexpr gdi::COLORREF kBack = gdi::RGB(1, 2, 3);

struct Target {
  gdi::UniqueBitmap bmp;
  gdi::UniqueDC dc;
  Target(int w, int h)
      : bmp(gdi::CreateBitmap32(w, h, gdi::RGB(200, 200, 200))), dc(gdi::CreateCompatibleDC(0)) {
    gdi::SelectObject(dc.get(), bmp.get());
  }
  ~Target() { gdi::SelectObject(dc.get(), gdi::StockBitmap()); }
  gdi::COLORREF At(int x, int y) const { return gdi::ToColorRef(gdi::BitmapSurface(bmp.get()).row(y)[x]); }
};

// A picture whose pixel (x, y) is RGB(x, y, 99).
gdi::HBITMAP Picture(int w, int h) {
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(w, h);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.row(y)[x] = gdi::ToPixel(gdi::RGB(x, y, 99));
  }
  return bmp;
}

TEST(ComposePicture, ClearsTheAreaThenDrawsThePlacedPicture) {
  Target t(8, 8);
  const gdi::UniqueBitmap pic(Picture(4, 2));  // wider than tall: 8 x 4 at y = 2
  ComposePicture(t.dc.get(), pic.get(), 8, 8, true, kBack);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const gdi::COLORREF want = (y >= 2 && y < 6) ? gdi::RGB(x / 2, (y - 2) / 2, 99) : kBack;
      ASSERT_EQ(t.At(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(gdi::GetStretchBltMode(t.dc.get()), gdi::COLORONCOLOR);
  // The caller keeps its picture, free to be selected elsewhere.
  const gdi::UniqueDC other(gdi::CreateCompatibleDC(0));
  EXPECT_NE(gdi::SelectObject(other.get(), pic.get()), 0);
  gdi::SelectObject(other.get(), gdi::StockBitmap());
}

TEST(ComposePicture, NoPictureGivesBackgroundOnly) {
  const gdi::UniqueBitmap pic(Picture(4, 2));
  const gdi::UniqueDC empty_box(gdi::CreateCompatibleDC(0));  // holds no picture
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    Target t(6, 5);
    ComposePicture(t.dc.get(), pic.get(), 6, 5, true, gdi::RGB(9, 9, 9));  // leftovers of a picture
    if (variant == 0) ComposePicture(t.dc.get(), 0, 6, 5, true, kBack);
    if (variant == 1) ComposePictureFromDC(t.dc.get(), empty_box.get(), 6, 5, false, kBack);
    if (variant == 2) ComposePictureFromDC(t.dc.get(), 0, 6, 5, true, kBack);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) ASSERT_EQ(t.At(x, y), kBack) << x << "," << y;
    }
  }
}

TEST(ComposePicture, FromAPictureBoxAtItsOwnSizeCentredAndCut) {
  Target t(4, 4);
  const gdi::UniqueBitmap pic(Picture(6, 2));
  const gdi::UniqueDC box(gdi::CreateCompatibleDC(0));
  gdi::SelectObject(box.get(), pic.get());
  ComposePictureFromDC(t.dc.get(), box.get(), 4, 4, false, kBack);  // x = -1, y = 1
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const gdi::COLORREF want = (y == 1 || y == 2) ? gdi::RGB(x + 1, y - 1, 99) : kBack;
      ASSERT_EQ(t.At(x, y), want) << x << "," << y;
    }
  }
  gdi::SelectObject(box.get(), gdi::StockBitmap());
}

// A reduced picture is placed by its own size, and each drawn pixel comes from the reduced pixel
// that covers the full-size pixel a full decode would sample.
TEST(ComposeReduced, PlacedByTheOwnSizeSampledFromTheCoveringPixel) {
  const struct {
    int org_w, org_h, reduction, W, H;
    bool fit;
  } cases[] = {
      {64, 32, 2, 24, 20, true},  {64, 32, 4, 24, 20, true},
      {64, 32, 8, 24, 20, true},  {48, 64, 4, 20, 12, true},  // taller than wide: fills the height
      {64, 64, 2, 30, 20, true},                              // square: fills the height
      {40, 40, 1, 20, 20, false},                             // at its own size, cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.org_w) + "x" + std::to_string(c.org_h) + " at 1/" +
                 std::to_string(c.reduction));
    const int rw = c.org_w / c.reduction, rh = c.org_h / c.reduction;
    const gdi::UniqueBitmap full(Picture(c.org_w, c.org_h));
    // What a reduced decode gives: pixel (i, j) stands for the block at (i, j) * reduction.
    const gdi::UniqueBitmap reduced(gdi::CreateBitmap32(rw, rh));
    const gdi::Surface rs = gdi::BitmapSurface(reduced.get());
    for (int j = 0; j < rh; ++j)
      for (int i = 0; i < rw; ++i)
        rs.row(j)[i] = gdi::ToPixel(gdi::RGB(i * c.reduction, j * c.reduction, 99));

    Target want(c.W, c.H), got(c.W, c.H);
    ComposePicture(want.dc.get(), full.get(), c.W, c.H, c.fit, kBack);
    ComposeReduced(got.dc.get(), reduced.get(), c.org_w, c.org_h, rw, rh, c.W, c.H, c.fit, kBack);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        const gdi::COLORREF w = want.At(x, y);
        const gdi::COLORREF g = got.At(x, y);
        if (w == kBack) {
          ASSERT_EQ(g, kBack) << x << "," << y;
          continue;
        }
        // The full decode's sample, rounded down to its block.
        const int wx = int(w & 0xFF) / c.reduction * c.reduction,
                  wy = int((w >> 8) & 0xFF) / c.reduction * c.reduction;
        ASSERT_EQ(g, gdi::RGB(wx, wy, 99)) << x << "," << y;
      }
  }
  // Nothing decoded: the background only.
  Target t(6, 5);
  ComposeReduced(t.dc.get(), 0, 40, 30, 20, 15, 6, 5, true, kBack);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(t.At(x, y), kBack);
}

}  // namespace
}  // namespace mv
