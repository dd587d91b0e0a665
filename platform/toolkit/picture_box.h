// Picture boxes: a persistent image drawn through a DC and shown on the screen, and how showing
// it is paced to the screen's refresh. A window that lends its drawing surface to a running
// transition answers with a picture box's hDC and Refresh, and with DoEvents.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/form.h"

namespace mv::tk {

// A picture box. With a persistent image (the default) drawing goes through hDC into a bitmap the
// box owns and shows; Refresh puts it on the screen. Without one, hDC is a DC over a 1x1 bitmap
// and the box shows its background colour and picture.
class PictureBox {
 public:
  explicit PictureBox(Form& form, bool persistent_image = true);
  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  gdi::HDC hDC() const { return dc_.get(); }
  // The persistent image (for SavePicture); 0 for a box without one.
  gdi::HBITMAP Image() const { return image_.get(); }
  // Clears the persistent image to the background colour, with the picture at (0, 0) on top.
  void Cls();
  // Shows the persistent image on the screen now (paced to the screen's refresh on a real screen).
  // An image identical to the one this box last showed is not shown again and takes no refresh
  // slot: it returns at once.
  void Refresh();

  // The box takes the picture (0 = empty). With AutoSize it takes the picture's size; the
  // persistent image shows the picture at its own size at (0, 0) over the background colour.
  void SetPicture(gdi::UniqueBitmap picture);
  gdi::HBITMAP Picture() const { return picture_.get(); }
  void SetAutoSize(bool on) { auto_size_ = on; }

  // Setting the background colour clears the box, as Cls does.
  void SetBackColor(gdi::COLORREF color);
  gdi::COLORREF BackColor() const { return back_color_; }
  void SetVisible(bool on);
  bool Visible() const { return visible_; }

  // Position in the form's pixels; a new size replaces the persistent image, keeping what was
  // drawn where the old and new sizes overlap.
  void Move(int left, int top, int width, int height);
  void SetLeft(int v) { Move(v, top_, width_, height_); }
  void SetTop(int v) { Move(left_, v, width_, height_); }
  void SetWidth(int v) { Move(left_, top_, v, height_); }
  void SetHeight(int v) { Move(left_, top_, width_, v); }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ScaleWidth() const { return width_; }
  int ScaleHeight() const { return height_; }

  // Index in its control array (0 for a lone box).
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }

  std::function<void(int button, int shift, float x, float y)> OnMouseDown;
  std::function<void(int button, int shift, float x, float y)> OnMouseMove;

  QWidget* widget() const;

 private:
  friend class PictureWidget;
  void Paint(QWidget& w);
  void DrawPicture();

  QPointer<QWidget> widget_;
  gdi::UniqueBitmap picture_;
  gdi::UniqueBitmap image_;  // before dc_: the DC goes first
  gdi::UniqueDC dc_;
  gdi::COLORREF back_color_ = 0x00C0C0C0;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int index_ = 0;
  bool persistent_;
  bool auto_size_ = false;
  bool visible_ = true;
  // The fingerprint of the image the last Refresh put on the screen, while nothing else has
  // painted the box since.
  std::optional<uint64_t> shown_print_;
  bool refreshing_ = false;
};

// Whether presented frames wait for the screen's next refresh: on a real screen, never
// headless (offscreen platform) or under tests (MAROVINTA_TEST set).
bool PacedPresentation();

// The clock that paces presented frames: the time now, and a wait until a given time.
struct PacingClock {
  using TimePoint = std::chrono::steady_clock::time_point;
  std::function<TimePoint()> now;
  std::function<void(TimePoint)> wait_until;
  explicit operator bool() const { return now && wait_until; }
};
// Installs a clock that paces every presented frame, headless too, at the screen's refresh rate
// (tests count the waits); an empty one restores the real clock, which paces only when
// PacedPresentation holds. Returns the clock it replaces.
PacingClock SetPacingClock(PacingClock clock);

// A 64-bit fingerprint of a surface's size and pixels: equal images give equal prints, and two
// different images the same print with a chance of about 2^-64.
uint64_t SurfaceFingerprint(const gdi::Surface& s);
// Tests only: the fingerprint without its AVX2 path, which must give the same prints.
void UsePlainFingerprintOnly(bool only);

}  // namespace mv::tk
