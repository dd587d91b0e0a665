// The drawing layer: device contexts and 32-bit bitmaps behind small integer handles, with the
// blits the show draws its frames with.
//
// Handles are 32-bit integers, 0 = none. Every call on handle 0, on a handle of the wrong kind or
// on a deleted handle fails harmlessly: it returns 0 and draws nothing. Single-threaded: all calls
// come from the user-interface thread.
//
// Pixels are 32 bits, B,G,R,X in memory with X = 0xFF (Qt's Format_RGB32), so a QImage can wrap a
// bitmap's pixels without copying. Colours on the caller's side are 0x00BBGGRR and are converted by
// ToPixel / ToColorRef only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace mv::gdi {

using HDC = int32_t;
using HBITMAP = int32_t;
using HGDIOBJ = int32_t;
using COLORREF = uint32_t;

constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr int COLORONCOLOR = 3;
constexpr int BLACKONWHITE = 1;

// The 24-byte BITMAP header that GetObjectA fills.
struct BITMAP {
  int32_t bmType;
  int32_t bmWidth;
  int32_t bmHeight;
  int32_t bmWidthBytes;
  int16_t bmPlanes;
  int16_t bmBitsPixel;
  int32_t bmBits;
};
static_assert(sizeof(BITMAP) == 24);

constexpr uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ToColorRef(uint32_t px) {
  return ((px >> 16) & 0xFFu) | (px & 0xFF00u) | ((px & 0xFFu) << 16);
}
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// --- The calls the engine and the effects make ---------------------------------------------

// A new memory DC holding the stock 1x1 bitmap. The parent only has to be 0 or a live DC.
HDC CreateCompatibleDC(HDC parent);
// Deletes the DC; the bitmap selected into it lives on (its owner deletes it).
int DeleteDC(HDC dc);
// Selects a bitmap into a DC and returns the one that was selected (0 on failure). A bitmap is
// selected into at most one DC at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// Deletes a bitmap that is not selected into any DC. The stock bitmap cannot be deleted.
int DeleteObject(HGDIOBJ obj);
// Fills `out` with the bitmap's header when cb >= 24; returns the bytes written.
int GetObjectA(HGDIOBJ obj, int cb, void* out);
// Returns the previous mode (0 on failure). Stretching is nearest-pixel in every mode.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Nearest-pixel stretch. The destination covers the half-open span between x and x + w (and y,
// y + h), the source likewise; where the signs of the two extents differ on an axis, that axis
// is mirrored. Destination pixel t (from the low end of its span) takes source offset
// floor((t + 0.5) * |sw| / |w|) from the low end of the source span (the high end when mirrored).
// A zero extent draws nothing. Pixels outside the destination bitmap, and those whose sample
// falls outside the source bitmap, are left as they were. Within one bitmap, the source is read
// as it was before the blit.
int StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop);
// StretchBlt at 1:1.
int BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);
// Fills the box between two corners, both inclusive, in either order.
int FillBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
// Draws every draw held back now (the other calls do it when they need to).
void GdiFlush();

// While one of these lives, FillBox, StretchBlt and BitBlt onto one bitmap may be held back and
// drawn together, row by row, which makes a frame of many narrow strips cheap. A call that reads
// pixels (BitmapSurface, DcSurface, a draw onto another bitmap, a refresh) or frees a bitmap
// draws them first, so the pixels it reaches show every draw made before it (a Surface fetched
// earlier may not, until the next such call). Without one, every draw is done when its call
// returns.
class HeldDraws {
 public:
  HeldDraws();
  ~HeldDraws();
  HeldDraws(const HeldDraws&) = delete;
  HeldDraws& operator=(const HeldDraws&) = delete;
};

// --- What the rest of the layer needs ------------------------------------------------------

// A new W x H bitmap filled with `color` (0 when a side is not positive or too large).
HBITMAP CreateBitmap32(int width, int height, COLORREF color = 0);
// The stock 1x1 bitmap every new DC starts with.
HBITMAP StockBitmap();
// The bitmap currently selected into a DC (0 for a bad DC).
HBITMAP CurrentBitmap(HDC dc);

// Direct access to a bitmap's pixels, for the picture loaders and for presenting a picture box.
struct Surface {
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
  explicit operator bool() const { return bits != nullptr; }
  uint32_t* row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};
Surface BitmapSurface(HBITMAP bmp);
// The surface of the bitmap selected into a DC.
Surface DcSurface(HDC dc);

// Live handle counts, for tests that check that nothing leaks.
struct Counts {
  int dcs = 0;
  int bitmaps = 0;  // the stock bitmap not included
};
Counts LiveCounts();

// --- The recorder: tests see every draw call with its arguments -----------------------------

struct DrawCall {
  enum class Op { FillBox, StretchBlt, BitBlt, Refresh, Yield };
  Op op;
  HDC dst = 0;
  int x = 0, y = 0, w = 0, h = 0;  // FillBox: x, y = first corner, w, h = second corner
  HDC src = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  COLORREF color = 0;
  bool operator==(const DrawCall&) const = default;
};
using Recorder = std::function<void(const DrawCall&)>;
// Installs a recorder (an empty one switches recording off).
void SetRecorder(Recorder recorder);
// The toolkit reports a picture box's refresh and each yield to the event loop here.
void RecordRefresh(HDC dc);
void RecordYield();

// Owner of one handle the layer hands out, deleted with Delete. Declare a bitmap owner before
// the DC it is selected into, so the DC goes first.
template <auto Delete>
class UniqueHandle {
 public:
  using Handle = int32_t;
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }
  Handle get() const { return h_; }
  Handle release() {
    const Handle h = h_;
    h_ = 0;
    return h;
  }
  void reset(Handle h = 0) {
    if (h_) Delete(h_);
    h_ = h;
  }

 private:
  Handle h_ = 0;
};

using UniqueDC = UniqueHandle<&DeleteDC>;
using UniqueBitmap = UniqueHandle<&DeleteObject>;

}  // namespace mv::gdi
