#include "tests/support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace mv::testing {

bool SetDesktopDpi(const std::string& display, int dpi) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  // The resource database lives on the root window, where xrdb -load puts it.
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace mv::testing
