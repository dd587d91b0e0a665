/*
 * Drives an X display the way a test's user would. Each public function opens its own connection
 * with OpenDisplay and then does one of three things: sends space-key events straight to a window
 * found by its title, fakes keyboard or pointer input through XTest, or asks whether a titled
 * window is mapped or would get the keyboard. FindNamed searches the children of a window before
 * descending into each child's subtree, and QueryTree supplies both the children and the parent
 * links. Calling XSync after faked input makes each function return only after the server has
 * taken the events.
 */
#include "tests/support/x_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/x_display.h"

namespace mv::testing {
namespace {

bool HasXTest(Display* d) {
  int event = 0, error = 0, major = 0, minor = 0;
  // The event, error and version outputs are only required by the call; only the extension's
  // presence is returned.
  return XTestQueryExtension(d, &event, &error, &major, &minor);
}

// A window's parent and children; an empty parent when the window is gone.
struct Tree {
  Window parent = 0;
  std::vector<Window> children;
};
Tree QueryTree(Display* d, Window w) {
  Tree t;
  Window root_return = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  // On failure this returns an empty Tree whose parent is 0, which ends the focus walk in
  // KeyboardGoesTo.
  if (!XQueryTree(d, w, &root_return, &t.parent, &children, &n)) return {};
  t.children.assign(children, children + n);
  // The child list is allocated by Xlib, so it is freed after copying; it can be null when there
  // are no children.
  if (children) XFree(children);
  return t;
}

// Searched level by level: a window manager's frame holds the window it manages.
Window FindNamed(Display* d, Window parent, const std::string& name) {
  const std::vector<Window> children = QueryTree(d, parent).children;
  for (const Window child : children) {
    char* title = nullptr;
    // Windows with no name yield false or a null title and are skipped.
    if (XFetchName(d, child, &title) && title) {
      const bool found = name == title;
      XFree(title);
      if (found) return child;
    }
  }
  // A match directly under `parent` wins over any deeper window with the same name.
  for (const Window child : children)
    if (const Window found = FindNamed(d, child, name)) return found;
  return 0;
}

// A grab of our own only tells whether another one holds the keyboard; it is let go at once.
bool OtherClientHoldsKeyboard(Display* d) {
  // AlreadyGrabbed means another client holds the keyboard; every other refusal, such as
  // GrabFrozen, counts as not held.
  const int grab = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (grab == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  XSync(d, False);
  return grab == AlreadyGrabbed;
}

}  // namespace

bool SendSpaceKey(const std::string& display, const std::string& name) {
  const DisplayPtr owner = OpenDisplay(display);
  Display* d = owner.get();
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  const Window w = FindNamed(d, root, name);
  if (w) {
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent e;
      // Zeroing leaves the modifier state, the subwindow and the serial at 0.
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
  return w != 0;
}

bool PressKey(const std::string& display, const std::string& keysym) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return false;
  const KeySym sym = XStringToKeysym(keysym.c_str());
  // An unknown name gives NoSymbol, and a keysym absent from the keymap gives keycode 0; both
  // return false.
  const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(d.get(), sym) : 0;
  if (!HasXTest(d.get()) || code == 0) return false;
  XTestFakeKeyEvent(d.get(), code, True, CurrentTime);
  XTestFakeKeyEvent(d.get(), code, False, CurrentTime);
  XSync(d.get(), False);
  return true;
}

bool ClickScreenAt(const std::string& display, int x, int y) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d || !HasXTest(d.get())) return false;
  // Screen -1 means the pointer's current screen.
  XTestFakeMotionEvent(d.get(), -1, x, y, CurrentTime);
  XSync(d.get(), False);
  XTestFakeButtonEvent(d.get(), Button1, True, CurrentTime);
  XSync(d.get(), False);
  XTestFakeButtonEvent(d.get(), Button1, False, CurrentTime);
  XSync(d.get(), False);
  return true;
}

bool WindowMapped(const std::string& display, const std::string& name) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return false;
  const Window w = FindNamed(d.get(), DefaultRootWindow(d.get()), name);
  XWindowAttributes a{};
  // IsViewable needs the window and all its ancestors mapped; a w of 0 returns before the
  // attributes are queried.
  return w && XGetWindowAttributes(d.get(), w, &a) && a.map_state == IsViewable;
}

bool KeyboardHeldByAClient(const std::string& display) {
  const DisplayPtr d = OpenDisplay(display);
  return d && OtherClientHoldsKeyboard(d.get());
}

bool KeyboardGoesTo(const std::string& display, const std::string& name) {
  const DisplayPtr owner = OpenDisplay(display);
  Display* d = owner.get();
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  const Window w = FindNamed(d, root, name);
  if (!w) return false;
  // Any other client's grab is counted as reaching the window, without checking which client holds
  // it.
  if (OtherClientHoldsKeyboard(d)) return true;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // The walk climbs parents from the focus window until it meets w, None (0), PointerRoot, the
  // root, or a failed query. For example, focus on a child of w reaches w after one step.
  for (; focus != 0 && focus != PointerRoot && focus != root; focus = QueryTree(d, focus).parent)
    if (focus == w) return true;
  return false;
}

}  // namespace mv::testing
