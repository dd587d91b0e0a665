/*
 * Queries and drives an X display as a separate client. The free functions other than ProgramPath
 * each open their own connection through OpenDisplay, read or change properties of the root or of
 * a window, and close it on return. Window lookups take the UTF-8 _NET_WM_NAME, fall back to
 * WM_NAME, and search the whole window tree. PlainWindow, KeyboardHolder and RestackCounter
 * instead keep one connection in a hidden Client for their lifetime, so their window, grab or
 * event selection lasts as long as the object. Their queries sync first, so that the server's
 * answers include every earlier request.
 */
#include "tests/support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include "tests/support/x_display.h"

namespace mv::testing {
namespace {

// A property of 32-bit items (windows, atoms, cardinals); empty when missing.
std::vector<unsigned long> Longs(Display* d, Window w, const char* property, Atom type) {
  std::vector<unsigned long> out;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // At most 4096 items are read; the rest of a longer property is dropped, since after is not
  // looked at.
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 4096, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Xlib hands format-32 items back as longs, one unsigned long each even on a 64-bit host,
    // which is why the buffer is read as unsigned long.
    if (format == 32)
      out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
  }
  return out;
}

std::string Name(Display* d, Window w) {
  std::string name;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so up to 4096 bytes of the UTF-8 name are read.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  // Falls back to WM_NAME, which XStoreName sets (as PlainWindow does), when the UTF-8 name is
  // missing or empty.
  if (name.empty()) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
      name = title;
      XFree(title);
    }
  }
  return name;
}

Window FindNamed(Display* d, Window parent, const std::string& name) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  // Gives 0 when the window has gone meanwhile; IgnoreXError keeps that failure from ending the
  // process.
  if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
  Window found = 0;
  // Every direct child is compared before any subtree is searched, and the first match stops both
  // loops through their !found test.
  for (unsigned int i = 0; i < n && !found; ++i) found = Name(d, children[i]) == name ? children[i] : 0;
  for (unsigned int i = 0; i < n && !found; ++i) found = FindNamed(d, children[i], name);
  if (children) XFree(children);
  return found;
}

}  // namespace

bool SetDesktopDpi(const std::string& display, int dpi) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return false;
  // The resource database lives on the root window, where xrdb -load puts it.
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  // Replaces the whole resource database with this one line, so any resource loaded before is
  // dropped.
  XChangeProperty(d.get(), DefaultRootWindow(d.get()), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  // Waits until the server has applied the change, so a program started right afterwards already
  // reads the new value.
  XSync(d.get(), False);
  return true;
}

std::string ProgramPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  // Splits PATH at colons and skips empty entries. The first executable match wins: with
  // PATH=/usr/bin:/bin and the program in both, the result is /usr/bin/name.
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string full = dir + "/" + name;
    if (!dir.empty() && ::access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

bool WindowManagerReady(const std::string& display) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return false;
  const Window root = DefaultRootWindow(d.get());
  return XGetSelectionOwner(d.get(), XInternAtom(d.get(), "WM_S0", False)) != None &&
         !Longs(d.get(), root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

int WorkAreaHeight(const std::string& display) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return 0;
  const std::vector<unsigned long> area =
      Longs(d.get(), DefaultRootWindow(d.get()), "_NET_WORKAREA", XA_CARDINAL);
  // _NET_WORKAREA holds x, y, width and height for each desktop, so index 3 is the first desktop's
  // height: 0,0,1024,740 gives 740.
  return area.size() >= 4 ? static_cast<int>(area[3]) : 0;
}

std::optional<FoundWindow> FindWindow(const std::string& display, const std::string& name) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return std::nullopt;
  const Window root = DefaultRootWindow(d.get());
  const Window w = FindNamed(d.get(), root, name);
  XWindowAttributes a{};
  if (!w || !XGetWindowAttributes(d.get(), w, &a)) return std::nullopt;
  // The attributes give the size and map state. The position is found by translating the window's
  // origin to root coordinates below.
  FoundWindow f{w, 0, 0, a.width, a.height, a.map_state == IsViewable};
  Window child = 0;
  XTranslateCoordinates(d.get(), w, root, 0, 0, &f.x, &f.y, &child);
  return f;
}

std::vector<ManagedWindow> ManagedWindows(const std::string& display) {
  std::vector<ManagedWindow> out;
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return out;
  const Atom skip = XInternAtom(d.get(), "_NET_WM_STATE_SKIP_TASKBAR", False);
  // For each window the manager lists, a missing _NET_WM_PID gives pid 0, and a missing
  // _NET_WM_STATE leaves skip_taskbar false.
  for (const unsigned long w : Longs(d.get(), DefaultRootWindow(d.get()), "_NET_CLIENT_LIST", XA_WINDOW)) {
    ManagedWindow m;
    m.name = Name(d.get(), w);
    const std::vector<unsigned long> pid = Longs(d.get(), w, "_NET_WM_PID", XA_CARDINAL);
    m.pid = pid.empty() ? 0 : static_cast<pid_t>(pid[0]);
    const std::vector<unsigned long> states = Longs(d.get(), w, "_NET_WM_STATE", XA_ATOM);
    m.skip_taskbar = std::find(states.begin(), states.end(), skip) != states.end();
    out.push_back(std::move(m));
  }
  return out;
}

// The connection owns the window, so closing it when the object goes also destroys the window on
// the server.
struct PlainWindow::Client {
  DisplayPtr d;
  Window w = 0;
};

PlainWindow::PlainWindow(const std::string& display, const std::string& name, int x, int y, int width,
                         int height, unsigned long rgb, bool unmanaged)
    : client_(std::make_unique<Client>()) {
  client_->d = OpenDisplay(display);
  Display* d = client_->d.get();
  // Without a connection the object stays inert: w is 0, and every query answers false or the
  // count so far.
  if (!d) return;
  // A 24-bit TrueColor screen takes 0xRRGGBB as its pixel value.
  client_->w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, rgb);
  XSetWindowAttributes attributes{};
  // Override-redirect makes the map bypass the window manager, which then neither frames nor
  // places the window.
  attributes.override_redirect = unmanaged;
  XChangeWindowAttributes(d, client_->w, CWOverrideRedirect, &attributes);
  XStoreName(d, client_->w, name.c_str());
  // Placed where it asks to be, as a program that remembers its place is.
  XSizeHints hints{};
  // USPosition and USSize mark the place and size as the user's own, which a manager keeps instead
  // of choosing its own.
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(d, client_->w, &hints);
  // Only key presses are selected, so the loop in KeyPresses finds nothing else queued for this
  // window.
  XSelectInput(d, client_->w, KeyPressMask);
  XMapWindow(d, client_->w);
  XSync(d, False);
}

PlainWindow::~PlainWindow() = default;

bool PlainWindow::Viewable() const {
  Display* d = client_->d.get();
  XWindowAttributes a{};
  return d && XGetWindowAttributes(d, client_->w, &a) && a.map_state == IsViewable;
}

bool PlainWindow::TakeFocus() const {
  Display* d = client_->d.get();
  if (!d || !Viewable()) return false;
  // With RevertToParent, the focus passes to the parent if the window goes. The sync lets HasFocus
  // read the outcome of this request.
  XSetInputFocus(d, client_->w, RevertToParent, CurrentTime);
  XSync(d, False);
  return HasFocus();
}

bool PlainWindow::HasFocus() const {
  Display* d = client_->d.get();
  Window focus = 0;
  int revert = 0;
  if (d) XGetInputFocus(d, &focus, &revert);
  return d && focus == client_->w;
}

int PlainWindow::KeyPresses() {
  Display* d = client_->d.get();
  if (!d) return presses_;
  // The sync makes the server send every event caused so far. The loop then takes each queued
  // KeyPress of this window and adds it to the running total.
  XSync(d, False);
  XEvent e;
  while (XCheckTypedWindowEvent(d, client_->w, KeyPress, &e)) ++presses_;
  return presses_;
}

bool UnmapWindow(const std::string& display, const std::string& name) {
  const DisplayPtr d = OpenDisplay(display);
  if (!d) return false;
  const Window w = FindNamed(d.get(), DefaultRootWindow(d.get()), name);
  if (w) XUnmapWindow(d.get(), w);
  XSync(d.get(), False);
  return w != 0;
}

struct KeyboardHolder::Client {
  DisplayPtr d;
};

KeyboardHolder::KeyboardHolder(const std::string& display) : client_(std::make_unique<Client>()) {
  client_->d = OpenDisplay(display);
  Display* d = client_->d.get();
  if (!d) return;
  // The grab is on the root with owner_events False, so every key goes to this client. Async modes
  // for both devices leave neither frozen.
  held_ =
      XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  XSync(d, False);
}

KeyboardHolder::~KeyboardHolder() {
  Release();
}

void KeyboardHolder::Release() {
  // Ungrabs only a grab that was granted, so a second call, or the destructor after an explicit
  // Release, does nothing more.
  if (Display* d = client_->d.get(); d && held_) {
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
  }
  held_ = false;
}

struct RestackCounter::Client {
  DisplayPtr d;
  std::unordered_map<Window, Window> below;  // each window's lower neighbour, as last reported
};

RestackCounter::RestackCounter(const std::string& display) : client_(std::make_unique<Client>()) {
  client_->d = OpenDisplay(display);
  if (Display* d = client_->d.get()) {
    // SubstructureNotify on the root reports the map, configure and circulate events of every
    // top-level window.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
  }
}

RestackCounter::~RestackCounter() = default;

int RestackCounter::Count() {
  Display* d = client_->d.get();
  if (!d) return count_;
  XSync(d, False);
  // A move or resize also reports a configure; only a change of the window below it is a restack.
  std::unordered_map<Window, Window>& below = client_->below;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    // A map counts as one restack, since a mapped window comes on top.
    if (e.type == MapNotify) ++count_;
    if (e.type == CirculateNotify) ++count_;
    if (e.type == ConfigureNotify) {
      // A window's first configure always counts. After that, a configure counts only when its
      // lower sibling changed: a window reported above 5 and then above 5 again (a move) counts
      // once, and above 7 next counts again.
      const auto [it, fresh] = below.try_emplace(e.xconfigure.window, e.xconfigure.above);
      if (fresh || it->second != e.xconfigure.above) ++count_;
      it->second = e.xconfigure.above;
    }
  }
  return count_;
}

}  // namespace mv::testing
