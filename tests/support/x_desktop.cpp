#include "tests/support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace mv::testing {
namespace {

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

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

WindowSize MappedWindowSize(const std::string& display, const std::string& title) {
  WindowSize size;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return size;
  const Atom name_atom = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  // A window may go between the listing and the look at it.
  const XErrorHandler old = XSetErrorHandler(IgnoreError);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && size.width == 0; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XWindowAttributes attr;
      if (XGetWindowProperty(d, children[i], name_atom, 0, 1024, False, utf8, &type, &format, &count, &after,
                             &data) == Success &&
          data && std::string(reinterpret_cast<const char*>(data), count) == title &&
          XGetWindowAttributes(d, children[i], &attr) && attr.map_state == IsViewable)
        size = {attr.width, attr.height};
      if (data) XFree(data);
    }
    if (children) XFree(children);
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return size;
}

}  // namespace mv::testing
