// What forms ask of the X11 desktop beyond Qt's own flags (internal to the toolkit). Every call
// does nothing when the program does not run on X11.
#pragma once

#include <QtGui/qwindowdefs.h>

#include <memory>

namespace mv::tk::x11 {

// Puts the skip-task-bar and skip-pager states on a window that is not mapped yet, where the
// window manager reads them when it maps the window; Qt keeps them when it adds its own states.
void SkipTaskbar(WId window);

// Maps the window again when another client has unmapped it: a window out of the window
// manager's hands has nobody else to bring it back.
void MapAgainIfUnmapped(WId window);

// Raises the window again whenever another top-level window is mapped or stacked above it, for
// as long as the object lives: a window another program maps without the window manager (a
// notice, a menu) comes on top of every window, and some managers raise their own windows so.
class KeepAbove {
 public:
  explicit KeepAbove(WId window);
  ~KeepAbove();
  KeepAbove(const KeepAbove&) = delete;
  KeepAbove& operator=(const KeepAbove&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace mv::tk::x11
