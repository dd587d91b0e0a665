// A plain X11 window standing in for a screen-saver host's preview box (kept apart from Qt and
// GoogleTest, whose names the X11 headers' macros would clash with).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mv::testing {

class XHost {
 public:
  // A mapped, green window of the given size on the display; id() is 0 when it failed.
  XHost(const std::string& display, int width, int height);
  ~XHost();
  XHost(const XHost&) = delete;
  XHost& operator=(const XHost&) = delete;

  unsigned long id() const { return window_; }
  // The window's pixels, 0x00RRGGBB row by row; empty when they cannot be read.
  std::vector<uint32_t> Pixels() const;
  void Destroy();

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  int width_, height_;
};

}  // namespace mv::testing
