#include "platform/toolkit/x11_desktop.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <vector>

// After Qt: Xlib's macros (Bool, Status) break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace mv::tk::x11 {
namespace {

// A connection of the toolkit's own, so that watching the root window leaves Qt's event masks
// alone. Errors on it (a window gone before a raise reaches it) fall to the handler Qt installs
// with the application, which ignores them.
Display* Connection() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

}  // namespace

void SkipTaskbar(WId window) {
  Display* d = Connection();
  if (!d || !window) return;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  std::vector<Atom> atoms;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (format == 32) atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    XFree(data);
  }
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const Atom a = XInternAtom(d, name, False);
    if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  }
  XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  // Qt reads the property back on its own connection when it maps the window.
  XSync(d, False);
}

void MapAgainIfUnmapped(WId window) {
  Display* d = Connection();
  if (!d || !window) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, static_cast<Window>(window), &attributes) &&
      attributes.map_state == IsUnmapped) {
    XMapWindow(d, static_cast<Window>(window));
    XFlush(d);
  }
}

struct KeepAbove::Watch {
  Display* d;
  Window window;
  std::unique_ptr<QSocketNotifier> notifier;

  // Only this object selects events on the toolkit's connection.
  void Select(long mask) {
    XSelectInput(d, DefaultRootWindow(d), mask);
    XFlush(d);
  }

  void Drain() {
    bool covered = false;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      // A window mapped anew, or stacked right above this one.
      if (e.type == MapNotify) covered |= e.xmap.window != window;
      if (e.type == ConfigureNotify) covered |= e.xconfigure.window != window && e.xconfigure.above == window;
    }
    if (covered) {
      XRaiseWindow(d, window);
      XFlush(d);
    }
  }
};

KeepAbove::KeepAbove(WId window) {
  Display* d = Connection();
  if (!d || !window) return;
  watch_ = std::make_unique<Watch>(Watch{d, static_cast<Window>(window), nullptr});
  watch_->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
  QObject::connect(watch_->notifier.get(), &QSocketNotifier::activated, [w = watch_.get()] { w->Drain(); });
  watch_->Select(SubstructureNotifyMask);
  // Whatever was mapped before the watch began.
  XRaiseWindow(d, watch_->window);
  XFlush(d);
}

KeepAbove::~KeepAbove() {
  if (!watch_) return;
  watch_->notifier.reset();
  watch_->Select(NoEventMask);
  XSync(watch_->d, True);
}

}  // namespace mv::tk::x11
