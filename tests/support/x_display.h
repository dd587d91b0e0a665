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

// Other programs' windows come and go while the tests look at them: a request on one gone fails
// with BadWindow, which Xlib's default handler answers by ending the process. The tests' clients
// check what their calls return instead.
inline int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

inline DisplayPtr OpenDisplay(const std::string& display) {
  static const bool handler_set = (XSetErrorHandler(IgnoreXError), true);
  (void)handler_set;
  return DisplayPtr(XOpenDisplay(display.c_str()));
}

}  // namespace mv::testing
