/*
 * Reads the root window of an X display into 0xRRGGBB pixels, and repeats such screenshots every
 * 50 milliseconds through WaitUntil until the caller's counter finds no wrong pixel.
 */
#include "tests/support/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace mv::testing {

std::vector<uint32_t> Screenshot(const std::string& display, int width, int height) {
  std::vector<uint32_t> px;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return px;
  if (XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, width, height, AllPlanes, ZPixmap)) {
    px.reserve(static_cast<size_t>(width) * height);
    // Pixels go in row by row, masked to the low 24 bits so that only the red, green and blue
    // bytes remain.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return px;
}

int WaitForScreen(const std::string& display, int width, int height,
                  const std::function<int(const std::vector<uint32_t>&)>& off,
                  std::chrono::milliseconds limit) {
  int count = -1;
  WaitUntil(
      [&] {
        const std::vector<uint32_t> shot = Screenshot(display, width, height);
        // A short or empty shot counts as -1, so the wait goes on, and a screen never read reports
        // -1.
        count = shot.size() == static_cast<size_t>(width) * height ? off(shot) : -1;
        return count == 0;
      },
      limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
  return count;
}

}  // namespace mv::testing
