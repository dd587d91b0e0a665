/*
 * Decodes the windows' embedded PNG pictures once into a shared WindowPictures and supplies the
 * drawing helpers built on them: GDI bitmaps of those pictures, marble tiling of panels, label
 * placement, 3-D edges, an outline animation and title-bar dragging. The pictures and the cursor
 * are statics built on first use and shared by every caller. MakeMarbleTile must fill the tile
 * before TileTexture copies from it, and AnimateOpenFromCursor keeps in x, y the point
 * AnimateClose later shrinks back into.
 */
#include "windows/look.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRubberBand>
#include <QThread>
#include <algorithm>

#include "platform/system/numbers.h"
#include "platform/winmgr/winmgr.h"
#include "window_pictures.inc"

namespace mv::windows {

namespace {

tk::Picture Decode(const unsigned char* bytes, size_t size) {
  tk::Picture img;
  // fromRawData wraps the embedded bytes without copying them, and the format is given as PNG
  // instead of being guessed from the data.
  img.loadFromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)), "PNG");
  return img;
}

}  // namespace

const WindowPictures& WindowPictures::Get() {
  // The lambda runs on the first call only, an initialisation C++ performs once even across
  // threads; every later call returns the same object.
  static const WindowPictures pictures = [] {
    WindowPictures p;
    p.marble = Decode(kPicture_marble, sizeof kPicture_marble);
    p.titleSettings = Decode(kPicture_title_settings, sizeof kPicture_title_settings);
    p.titleSchedule = Decode(kPicture_title_schedule, sizeof kPicture_title_schedule);
    p.header = Decode(kPicture_header, sizeof kPicture_header);
    p.buttonReleased = Decode(kPicture_button_released, sizeof kPicture_button_released);
    p.buttonPressed = Decode(kPicture_button_pressed, sizeof kPicture_button_pressed);
    p.markOff = Decode(kPicture_mark_off, sizeof kPicture_mark_off);
    p.markOn = Decode(kPicture_mark_on, sizeof kPicture_mark_on);
    p.exitReleased = Decode(kPicture_exit_released, sizeof kPicture_exit_released);
    p.exitPressed = Decode(kPicture_exit_pressed, sizeof kPicture_exit_pressed);
    p.icon = Decode(kPicture_icon, sizeof kPicture_icon);
    p.cursor = Decode(kPicture_cursor, sizeof kPicture_cursor);
    return p;
  }();
  return pictures;
}

gdi::UniqueBitmap BitmapOf(const tk::Picture& picture) {
  if (picture.isNull()) return {};
  // RGB32 stores one 32-bit word per pixel, so each scanline copies straight into a bitmap row; if
  // the surface cannot be opened the bitmap is returned uncopied.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  gdi::UniqueBitmap bmp(gdi::CreateBitmap32(rgb.width(), rgb.height()));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  if (!s) return bmp;
  for (int y = 0; y < s.height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    std::copy(src, src + s.width, s.row(y));
  }
  return bmp;
}

const QCursor& Cursor() {
  // Never destroyed: a cursor must not outlive the application object.
  static const QCursor* cursor = new QCursor(tk::MakeCursor(WindowPictures::Get().cursor, 12, 1));
  return *cursor;
}

void MakeMarbleTile(tk::PictureBox& tile) {
  tile.SetVisible(false);
  tile.SetAutoSize(true);
  tile.Move(688, 0, 579, 21);
  tile.SetPicture(BitmapOf(WindowPictures::Get().marble));
}

void TileTexture(tk::Panel& panel, tk::PictureBox& tile) {
  const int w = tile.ScaleWidth(), h = tile.ScaleHeight();
  if (w <= 0 || h <= 0) return;
  const int boxW = panel.Width(), boxH = panel.Height();
  int x = 0, y = 0;
  for (;;) {
    // Each blit comes before the test, so every column ends one tile past the bottom and the last
    // column starts past the right edge. The 579 x 21 marble on a 421 x 377 panel fills y = 0, 21,
    // ..., 378 at x = 0, then draws a second column at x = 579, after which 579 > 421 ends the
    // loop.
    gdi::BitBlt(panel.Box().hDC(), x, y, w, h, tile.hDC(), 0, 0, gdi::SRCCOPY);
    if (y > boxH) {
      if (x > boxW) break;
      x += w;
      y = 0;
    } else {
      y += h;
    }
  }
  panel.Update();
}

void StyleCaption(tk::TextLabel& label, std::string_view caption, gdi::COLORREF color) {
  label.SetFont(kFace, kFontPx);
  label.SetTransparent(true);
  label.SetForeColor(color);
  label.SetCaption(caption);
}

void PlaceFaceAndCaption(tk::Image& face, tk::TextLabel& caption, int x, int y, int w, int h) {
  face.SetStretch(true);
  face.Move(x, y, w, h);
  caption.SetAlignment(tk::TextLabel::Align::Center);
  // Starting 4 pixels lower and 4 pixels shorter keeps the caption's bottom on the picture's
  // bottom.
  caption.Move(x, y + 4, w, h - 4);
}

void PlaceOption(tk::Image& mark, tk::TextLabel& caption, int x, int y, int width) {
  constexpr int kMark = 13, kGap = 3;
  mark.SetStretch(true);
  mark.Move(x, y, kMark, kMark);
  caption.SetIndent(kGap);
  caption.SetAutoSize(true);
  caption.Move(x + kMark, y);
  // Auto-size gives the text width plus the 3-pixel indent; a caption narrower than gap plus width
  // is fixed at that width. With width 48, a 40-pixel caption widens to 51 and a 60-pixel one
  // keeps its 60.
  if (caption.Width() < kGap + width) {
    caption.SetAutoSize(false);
    caption.Move(x + kMark, y, kGap + width, caption.Height());
  }
}

namespace {

// The system's 3-D colours (0x00BBGGRR).
constexpr gdi::COLORREF kHilight = gdi::RGB(255, 255, 255), kLight = gdi::RGB(212, 208, 200),
                        kShadow = gdi::RGB(128, 128, 128), kDkShadow = gdi::RGB(64, 64, 64);

// One ring of the edge, `inset` pixels inside the rectangle: the top and left sides first, then
// the bottom and right sides over their corners.
int DrawRing(gdi::HDC dc, int left, int top, int right, int bottom, gdi::COLORREF top_left,
             gdi::COLORREF bottom_right) {
  // An empty rectangle draws nothing and counts as success.
  if (right - left < 1 || bottom - top < 1) return 1;
  int ok = 1;
  // The fills are joined with & rather than &&, so a failed side does not stop the others, and the
  // ring answers 0 if any of them failed.
  ok &= gdi::FillBox(dc, left, top, right - 1, top, top_left) != 0;
  ok &= gdi::FillBox(dc, left, top, left, bottom - 1, top_left) != 0;
  ok &= gdi::FillBox(dc, left, bottom - 1, right - 1, bottom - 1, bottom_right) != 0;
  ok &= gdi::FillBox(dc, right - 1, top, right - 1, bottom - 1, bottom_right) != 0;
  return ok;
}

}  // namespace

int32_t DrawBorder(tk::PictureBox& box, int32_t edge) {
  const gdi::HDC dc = box.hDC();
  const int right = box.ScaleWidth(), bottom = box.ScaleHeight();
  int ok = dc != 0;
  // Inner rings start one pixel in. When a raised and a sunken bit of the same ring are both set,
  // the sunken colours, drawn second, cover the raised ones. The result is 1 only with a device
  // context and every fill done.
  if (edge & BDR_RAISEDOUTER) ok &= DrawRing(dc, 0, 0, right, bottom, kLight, kDkShadow);
  if (edge & BDR_SUNKENOUTER) ok &= DrawRing(dc, 0, 0, right, bottom, kShadow, kHilight);
  if (edge & BDR_RAISEDINNER) ok &= DrawRing(dc, 1, 1, right - 1, bottom - 1, kHilight, kShadow);
  if (edge & BDR_SUNKENINNER) ok &= DrawRing(dc, 1, 1, right - 1, bottom - 1, kDkShadow, kLight);
  return ok;
}

namespace {

// An outline moving from one rectangle to the other in a few steps (about a sixth of a second).
// Only on a real screen: headless and in tests it would only cost time.
void AnimateRects(const winmgr::RECT& from, const winmgr::RECT& to) {
  if (!tk::PacedPresentation()) return;
  QRubberBand band(QRubberBand::Rectangle);
  band.setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) {
    // Linear steps, the last landing exactly on the target: from the point (100, 100) to (0,
    // 0)-(400, 300), step 5 gives left 50 and right 250.
    auto at = [&](int32_t a, int32_t b) { return a + (b - a) * i / kSteps; };
    const int l = at(from.left, to.left), t = at(from.top, to.top);
    const int r = at(from.right, to.right), b = at(from.bottom, to.bottom);
    band.setGeometry(l, t, std::max(1, r - l), std::max(1, b - t));
    band.show();
    band.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(16);
  }
}

}  // namespace

void AnimateOpen(tk::HWND hwnd, int16_t x, int16_t y) {
  winmgr::RECT rect;
  winmgr::GetWindowRect(hwnd, &rect);
  AnimateRects(winmgr::RECT{x, y, x, y}, rect);
}

void AnimateClose(tk::HWND hwnd, int16_t x, int16_t y) {
  winmgr::RECT rect;
  winmgr::GetWindowRect(hwnd, &rect);
  AnimateRects(rect, winmgr::RECT{x, y, x, y});
}

void TitleDrag::MouseDown(tk::Form& form, int button) {
  if (button != tk::vbLeftButton) return;
  Drag_Flg = 1;
  winmgr::POINT p;
  winmgr::GetCursorPos(&p);
  // The offset is kept so MouseMove can hold it: a cursor at (300, 200) over a window at (250,
  // 180) gives 50, 20, and a move to (310, 205) puts the window at (260, 185).
  Drag_Dx = p.x - form.Left();
  Drag_Dy = p.y - form.Top();
}

void TitleDrag::MouseMove(tk::Form& form) {
  if (Drag_Flg != 1) return;
  winmgr::POINT p;
  if (winmgr::GetCursorPos(&p) == 0) return;
  form.Move(p.x - Drag_Dx, p.y - Drag_Dy, form.Width(), form.Height());
}

void CentreOnScreen(tk::Form& form, int width, int height) {
  // Half the leftover space on each axis: a 420-pixel width on a 1920-pixel screen starts at 750.
  const int left = static_cast<int>(IntDiv(tk::ScreenWidthPx() - width, 2));
  const int top = static_cast<int>(IntDiv(tk::ScreenHeightPx() - height, 2));
  form.Move(left, top, width, height);
}

void AnimateOpenFromCursor(tk::Form& form, int16_t& x, int16_t& y) {
  winmgr::POINT p;
  if (winmgr::GetCursorPos(&p) != 0) {
    x = static_cast<int16_t>(p.x);
    y = static_cast<int16_t>(p.y);
  } else {
    x = y = 0;
  }
  AnimateOpen(form.hWnd(), x, y);
}

}  // namespace mv::windows
