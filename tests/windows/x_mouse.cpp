/*
 * Each click opens its own connection to the named display and closes it afterwards, and fakes a
 * move, a left press and a release through XTEST.
 */
#include "tests/windows/x_mouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace mv::testing {

bool ClickScreenAt(const std::string& display, int x, int y) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const bool ok = XTestQueryExtension(d, &event, &error, &major, &minor);
  if (ok) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // Each event is synced before the next, so the server takes the move before the press and the
    // press before the release.
    XSync(d, False);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XSync(d, False);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace mv::testing
