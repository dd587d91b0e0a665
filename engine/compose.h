// The picture composition of a picture change: a loaded picture fitted (or at its own size),
// centred and cut on the background colour at the display size. The show and the frame dumper
// compose alike through here.
#pragma once

#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/pictures/pictures.h"

namespace mv {

// Where a picture of org_w x org_h pixels lands in a W x H area: the destination box and the
// source size, as the stretch receives them.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;  // destination box
  int sw = 0, sh = 0;              // whole source picture
  bool operator==(const Placement&) const = default;
};

// With `fit`, the side chosen by the picture's shape (the width when it is wider than tall, else
// the height) fills the area and the other follows in proportion, possibly past the area; without
// it the picture keeps its size. Centred in both cases. nullopt for a picture with a side of 0.
std::optional<Placement> PlacePicture(int org_w, int org_h, int W, int H, bool fit);

// The size PlacePicture draws a picture of a given own size at on a W x H display: what a
// decode for the display needs.
pictures::DrawnSize DrawnSizeOn(int W, int H, bool fit);

// Clears the W x H image of `target` to `back` and draws the picture selected into `picture_dc`
// on it, placed by PlacePicture. No picture (0, a DC holding no picture bitmap, a side of 0) gives
// the background only.
void ComposePictureFromDC(gdi::HDC target, gdi::HDC picture_dc, int W, int H, bool fit, gdi::COLORREF back);

// The same for a picture decoded at a reduced size: its bitmap `pixels` (0 for none) holds the
// whole picture in its first span_w x span_h pixels, and it is placed by its own size
// org_w x org_h, so only the pixels differ from a full decode.
void ComposeReduced(gdi::HDC target, gdi::HBITMAP pixels, int org_w, int org_h, int span_w, int span_h, int W,
                    int H, bool fit, gdi::COLORREF back);

// Stretches the first span_w x span_h pixels of `pixels` (a bitmap selected into no DC; 0 draws
// nothing) onto the box (x, y, w, h) of `target`, in the target's stretch mode.
void StretchSpan(gdi::HDC target, int x, int y, int w, int h, gdi::HBITMAP pixels, int span_w, int span_h);

// The same for a picture bitmap that is not selected into any DC (0 for a picture that could not
// be loaded). The caller keeps the bitmap.
void ComposePicture(gdi::HDC target, gdi::HBITMAP picture, int W, int H, bool fit, gdi::COLORREF back);

}  // namespace mv
