/*
 * Opens its own connection to the named X display, maps a green override-redirect window of the
 * given size at (40,30), and reads its pixels back with XGetImage. Destroy may run before the
 * destructor, which destroys the window first and only then closes the connection.
 */
#include "tests/engine/x_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mv::testing {

XHost::XHost(const std::string& display, int width, int height) : width_(width), height_(height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  display_ = d;
  XSetWindowAttributes a{};
  a.background_pixel = 0x00FF00;
  // Override-redirect keeps a window manager from moving or decorating the window.
  a.override_redirect = True;
  window_ = XCreateWindow(d, DefaultRootWindow(d), 40, 30, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &a);
  XMapWindow(d, window_);
  XSync(d, False);
}

XHost::~XHost() {
  Destroy();
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<uint32_t> XHost::Pixels() const {
  std::vector<uint32_t> px;
  if (!window_) return px;
  XImage* img = XGetImage(static_cast<Display*>(display_), window_, 0, 0, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
  XDestroyImage(img);
  return px;
}

void XHost::Destroy() {
  if (!window_) return;
  XDestroyWindow(static_cast<Display*>(display_), window_);
  XSync(static_cast<Display*>(display_), False);
  // Zeroing the id makes later Destroy calls do nothing and makes Pixels return empty.
  window_ = 0;
}

}  // namespace mv::testing
