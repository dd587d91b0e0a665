#include "engine/window_routines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRubberBand>
#include <QThread>

#include "platform/files/folders.h"
#include "platform/gdi/gdi.h"
#include "platform/winmgr/winmgr.h"

namespace mv {

bool FileExists(std::string_view path) {
  return files::FileExists(path);
}

bool FolderExists(std::string_view path) {
  return files::FolderExists(path);
}

std::string GetDirectory(std::string_view path) {
  const size_t cut = path.find_last_of("\\:");
  if (cut == std::string_view::npos) return {};
  std::string_view dir = path.substr(0, cut + 1);
  if (dir.ends_with('\\')) dir.remove_suffix(1);
  return std::string(dir);
}

bool IsWindowsNT() {
  winmgr::OSVERSIONINFO info;
  info.dwOSVersionInfoSize = sizeof(info);
  return winmgr::GetVersionExA(&info) == 1 && info.dwPlatformId == winmgr::VER_PLATFORM_WIN32_NT;
}

void SetSaverStopped(bool stopped) {
  // The Boolean is -1 for True; its complement, widened, is the running flag.
  const int32_t flag = stopped ? -1 : 0;
  winmgr::SystemParametersInfoA(winmgr::SPI_SETSCREENSAVERRUNNING, static_cast<uint32_t>(~flag), nullptr, 0);
}

void SetTranslucency(tk::HWND hwnd, uint8_t alpha) {
  winmgr::SetWindowLongA(hwnd, winmgr::GWL_EXSTYLE, winmgr::WS_EX_LAYERED);
  winmgr::SetLayeredWindowAttributes(hwnd, 0, alpha, winmgr::LWA_ALPHA);
}

namespace {

// The system's 3-D colours (0x00BBGGRR).
constexpr gdi::COLORREF kHilight = gdi::RGB(255, 255, 255), kLight = gdi::RGB(212, 208, 200),
                        kShadow = gdi::RGB(128, 128, 128), kDkShadow = gdi::RGB(64, 64, 64);

// One ring of the edge, `inset` pixels inside the rectangle: the top and left sides first, then
// the bottom and right sides over their corners.
int DrawRing(gdi::HDC dc, int left, int top, int right, int bottom, gdi::COLORREF top_left,
             gdi::COLORREF bottom_right) {
  if (right - left < 1 || bottom - top < 1) return 1;
  int ok = 1;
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

}  // namespace mv
