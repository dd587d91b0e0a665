/*
 * Places a picture centred in a W x H area and draws it there on the background colour.
 * PlacePicture computes the destination box in single precision. DrawnSizeOn reuses it to size a
 * decode. Each compose function first clears the target through Clear, which also sets the stretch
 * mode, and then stretches the picture into the placed box.
 */
#include "engine/compose.h"

#include <cstdlib>

#include "platform/system/numbers.h"

namespace mv {

std::optional<Placement> PlacePicture(int org_w, int org_h, int W, int H, bool fit) {
  if (org_w <= 0 || org_h <= 0) return std::nullopt;
  // Single precision throughout, every value rounded half to even only when it is passed on.
  const float Org_W = static_cast<float>(org_w);
  const float Org_H = static_cast<float>(org_h);
  const float fw = static_cast<float>(W);
  const float fh = static_cast<float>(H);
  float Fit_W = Org_W;
  float Fit_H = Org_H;
  if (fit) {
    if (Org_W > Org_H) {
      Fit_W = fw;
      // Example: an 800x600 picture on a 640x480 area with fit gives Fit_W = 640 and Fit_H =
      // 600*640/800 = 480.
      Fit_H = Org_H * fw / Org_W;
    } else {
      Fit_H = fh;
      Fit_W = Org_W * fh / Org_H;
    }
  }
  // Without fit, an 800x600 picture on 640x480 gives x = -80, so the box starts off the area and
  // is cut.
  const float x = (fw - Fit_W) / 2.0f;
  const float y = (fh - Fit_H) / 2.0f;
  return Placement{CLng(x), CLng(y), CLng(Fit_W), CLng(Fit_H), CLng(Org_W), CLng(Org_H)};
}

pictures::DrawnSize DrawnSizeOn(int W, int H, bool fit) {
  return [W, H, fit](QSize own) {
    const std::optional<Placement> p = PlacePicture(own.width(), own.height(), W, H, fit);
    // A picture with a side of 0 has no placement, so its own size is kept.
    return p ? QSize(std::abs(p->w), std::abs(p->h)) : own;
  };
}

namespace {

void Clear(gdi::HDC target, int W, int H, gdi::COLORREF back) {
  gdi::FillBox(target, 0, 0, W - 1, H - 1, back);
  // The mode is set here so that every later StretchBlt onto the target uses it.
  gdi::SetStretchBltMode(target, gdi::COLORONCOLOR);
}

}  // namespace

void ComposePictureFromDC(gdi::HDC target, gdi::HDC picture_dc, int W, int H, bool fit, gdi::COLORREF back) {
  Clear(target, W, H, back);
  const gdi::HBITMAP picture = gdi::CurrentBitmap(picture_dc);
  // A DC holding only the stock bitmap has no picture selected into it.
  if (picture == 0 || picture == gdi::StockBitmap()) return;
  const gdi::Surface s = gdi::BitmapSurface(picture);
  if (const auto p = PlacePicture(s.width, s.height, W, H, fit))
    gdi::StretchBlt(target, p->x, p->y, p->w, p->h, picture_dc, 0, 0, s.width, s.height, gdi::SRCCOPY);
}

void StretchSpan(gdi::HDC target, int x, int y, int w, int h, gdi::HBITMAP pixels, int span_w, int span_h) {
  if (pixels == 0) return;
  const gdi::UniqueDC dc(gdi::CreateCompatibleDC(target));
  const gdi::HGDIOBJ held = gdi::SelectObject(dc.get(), pixels);
  if (held == 0) return;
  gdi::StretchBlt(target, x, y, w, h, dc.get(), 0, 0, span_w, span_h, gdi::SRCCOPY);
  // The previous object is put back, so the bitmap is no longer selected into the DC when the DC
  // is released.
  gdi::SelectObject(dc.get(), held);
}

void ComposeReduced(gdi::HDC target, gdi::HBITMAP pixels, int org_w, int org_h, int span_w, int span_h, int W,
                    int H, bool fit, gdi::COLORREF back) {
  Clear(target, W, H, back);
  if (const auto p = PlacePicture(org_w, org_h, W, H, fit))
    StretchSpan(target, p->x, p->y, p->w, p->h, pixels, span_w, span_h);
}

void ComposePicture(gdi::HDC target, gdi::HBITMAP picture, int W, int H, bool fit, gdi::COLORREF back) {
  const gdi::Surface s = gdi::BitmapSurface(picture);
  // The span is the whole bitmap, so all of its pixels are stretched.
  ComposeReduced(target, picture, s.width, s.height, s.width, s.height, W, H, fit, back);
}

}  // namespace mv
