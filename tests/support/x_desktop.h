// The desktop as a test's X server holds it: the settings a desktop session publishes for its
// programs, and the programs' windows (kept apart from Qt and GoogleTest, whose names the X11
// headers' macros would clash with).
#pragma once

#include <string>

namespace mv::testing {

// Publishes the desktop's text scale as the X resource Xft.dpi (96 unscaled, 192 at 200%), for
// programs that connect afterwards; the server must not reset when its clients leave. False when
// the display cannot be opened.
bool SetDesktopDpi(const std::string& display, int dpi);

// The size of the mapped top-level window titled `title` (its UTF-8 _NET_WM_NAME); 0 x 0 when
// there is none.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize MappedWindowSize(const std::string& display, const std::string& title);

}  // namespace mv::testing
