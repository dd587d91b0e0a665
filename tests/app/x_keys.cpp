/*
 * Lets tests drive an X server: each function opens a connection to the named display, acts once
 * and closes it before returning. Windows are matched by exact title among the root's direct
 * children only. SendSpaceKey sends a space press and release straight to that window, PressKey
 * fakes any named keysym through XTest to whatever has the focus, and WindowMapped reports whether
 * the titled window is viewable.
 */
#include "tests/app/x_keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

namespace mv::testing {
namespace {

Window FindNamed(Display* d, Window parent, const std::string& name) {
  Window root_return = 0, parent_return = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &n)) return 0;
  Window found = 0;
  // The first child whose title matches wins; 0 means no match or a failed tree query.
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title) {
      if (name == title) found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool SendSpaceKey(const std::string& display, const std::string& name) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  const Window w = FindNamed(d, root, name);
  if (w) {
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent e;
      std::memset(&e, 0, sizeof e);
      e.xkey.type = type;
      e.xkey.display = d;
      e.xkey.window = w;
      e.xkey.root = root;
      e.xkey.time = CurrentTime;
      e.xkey.x = e.xkey.y = 1;
      e.xkey.same_screen = True;
      e.xkey.keycode = XKeysymToKeycode(d, XK_space);
      XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
  }
  XCloseDisplay(d);
  // True means the window was found and the events were queued, not that the window handled them.
  return w != 0;
}

bool PressKey(const std::string& display, const std::string& keysym) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const KeySym sym = XStringToKeysym(keysym.c_str());
  // An unknown keysym name, or one with no key in the current keyboard map, gives code 0, so
  // nothing is pressed and false is returned.
  const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(d, sym) : 0;
  const bool ok = XTestQueryExtension(d, &event, &error, &major, &minor) && code != 0;
  if (ok) {
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return ok;
}

bool WindowMapped(const std::string& display, const std::string& name) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window w = FindNamed(d, DefaultRootWindow(d), name);
  XWindowAttributes a{};
  const bool mapped = w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  XCloseDisplay(d);
  return mapped;
}

}  // namespace mv::testing
