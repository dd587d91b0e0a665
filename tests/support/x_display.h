// A connection of the tests' own X clients, closed when it goes (for sources that use Xlib alone:
// the X11 headers' macros clash with Qt's and GoogleTest's names).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace mv::testing {

struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

inline DisplayPtr OpenDisplay(const std::string& display) {
  return DisplayPtr(XOpenDisplay(display.c_str()));
}

}  // namespace mv::testing
