#include "platform/winmgr/x11_window.h"

#include <X11/Xlib.h>

namespace mv::winmgr::x11 {
namespace {

// A connection of our own, so a refused id never touches the toolkit's connection. Opened on
// first need and kept; no display now may still mean one later.
Display* Connection() {
  static Display* d = nullptr;
  if (!d) d = XOpenDisplay(nullptr);
  return d;
}

bool g_failed = false;
int Trap(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

}  // namespace

std::optional<WindowGeometry> QueryWindow(uint32_t id) {
  // X resource ids use the low 29 bits; anything else cannot be a window.
  if (id == 0 || id > 0x1FFFFFFFu) return std::nullopt;
  Display* d = Connection();
  if (!d) return std::nullopt;
  XSync(d, False);
  g_failed = false;
  XErrorHandler old = XSetErrorHandler(Trap);
  XWindowAttributes a{};
  Status ok = XGetWindowAttributes(d, id, &a);
  int x = 0, y = 0;
  Window child = 0;
  if (ok) XTranslateCoordinates(d, id, a.root, 0, 0, &x, &y, &child);
  XSync(d, False);
  XSetErrorHandler(old);
  if (!ok || g_failed) return std::nullopt;
  return WindowGeometry{x, y, a.width, a.height, static_cast<uint32_t>(a.root)};
}

}  // namespace mv::winmgr::x11
