/*
 * Builds the preview window's three picture boxes from JPEGs compiled into the program, decoding
 * each into a 32-bit bitmap when the form loads. ShowPreview converts a twip placement to pixels,
 * sizes every box to the window and shows one box chosen at random. A timer ends the program once
 * the host window no longer answers GetWindowRect.
 */
#include "engine/preview.h"

#include <QImage>
#include <cstring>

#include "platform/pictures/pictures.h"
#include "platform/system/numbers.h"
#include "platform/system/random.h"
#include "platform/winmgr/winmgr.h"
#include "preview_pictures.inc"

namespace mv {
namespace {

constexpr gdi::COLORREF kGrey = gdi::RGB(128, 128, 128);

template <size_t N>
std::string_view Bytes(const unsigned char (&a)[N]) {
  // Views the embedded array as bytes over its full length N, so each picture's size comes from
  // its array.
  return {reinterpret_cast<const char*>(a), N};
}

// A bitmap of the picture at its own size; 0 when it does not decode. Only the built-in 200 x 150
// pictures come here, never a user's photo, so they are decoded whole.
gdi::UniqueBitmap BitmapOf(std::string_view jpeg) {
  std::optional<QImage> image = pictures::DecodePicture(jpeg);
  if (!image) return {};
  // Format_RGB32 stores 4 bytes per pixel, which matches the row copy below of width × 4 bytes.
  const QImage rgb = image->convertToFormat(QImage::Format_RGB32);
  gdi::UniqueBitmap bmp(gdi::CreateBitmap32(rgb.width(), rgb.height()));
  const gdi::Surface s = gdi::BitmapSurface(bmp.get());
  // When the bitmap has no surface the empty result is answered, and the UniqueBitmap frees what
  // was created.
  if (!s) return {};
  for (int y = 0; y < s.height; ++y) std::memcpy(s.row(y), rgb.constScanLine(y), size_t(s.width) * 4);
  return bmp;
}

}  // namespace

std::string_view PreviewPictureBytes(int k) {
  switch (k) {
    case 0:
      return Bytes(kPreviewPicture0);
    case 1:
      return Bytes(kPreviewPicture1);
    case 2:
      return Bytes(kPreviewPicture2);
    default:
      return {};
  }
}

PreviewWindow::PreviewWindow() {
  // All three boxes are added before any is styled, so the loop below can address indices 0..2.
  for (int k = 0; k < kPreviewPictures; ++k) Master.Add(*this);
  SetBorderless(true);
  SetShowInTaskbar(false);
  SetBackColor(kGrey);
  for (int k = 0; k < kPreviewPictures; ++k) {
    Master(k).SetVisible(false);
    Master(k).SetBackColor(kGrey);
  }
}

void PreviewWindow::OnLoad() {
  for (int k = 0; k < kPreviewPictures; ++k) Master(k).SetPicture(BitmapOf(PreviewPictureBytes(k)));
}

void PreviewWindow::WatchHost(tk::HWND host) {
  host_watch_.OnTimer = [host] {
    winmgr::RECT rect;
    // Runs on each tick of host_watch_; the first failed GetWindowRect ends the program.
    if (!winmgr::GetWindowRect(host, &rect)) tk::End();
  };
  host_watch_.SetEnabled(true);
}

void PreviewWindow::OnUnload(int& /*cancel*/) {
  // The close is posted to the window's own handle, so it is handled after this unload returns.
  winmgr::PostMessageA(hWnd(), winmgr::WM_CLOSE, 0, 0);
}

int ShowPreview(PreviewWindow& window, const PreviewPlace& place) {
  window.Move(place.Pv_Left / tk::TwipsPerPixelX, place.Pv_Top / tk::TwipsPerPixelY,
              place.Pv_Width / tk::TwipsPerPixelX, place.Pv_Height / tk::TwipsPerPixelY);
  // The boxes are sized from double division, while Move above divides the int16 twips as
  // integers. For example, 3000 twips at 15 twips per pixel gives 200 pixels.
  const double w = static_cast<double>(place.Pv_Width) / tk::TwipsPerPixelX;
  const double h = static_cast<double>(place.Pv_Height) / tk::TwipsPerPixelY;
  for (int k = 0; k < kPreviewPictures; ++k) {
    tk::PictureBox& box = window.Master(k);
    box.Move(0, 0, CLng(w), CLng(h));
    box.Cls();  // the picture again over the resized image
    box.SetVisible(false);
  }
  Randomize();
  // Rnd() × 3 lies in [0, 3), so VbInt gives 0..2; the clamp keeps the index within the three
  // boxes.
  const int k = ClampTo(VbInt(Rnd() * 3.0), 0, kPreviewPictures - 1);
  window.Master(k).SetVisible(true);
  window.Show();
  return k;
}

}  // namespace mv
