// Desktop settings on a test's X server, as a desktop session publishes them for its programs
// (kept apart from Qt and GoogleTest, whose names the X11 headers' macros would clash with).
#pragma once

#include <string>

namespace mv::testing {

// Publishes the desktop's text scale as the X resource Xft.dpi (96 unscaled, 192 at 200%), for
// programs that connect afterwards; the server must not reset when its clients leave. False when
// the display cannot be opened.
bool SetDesktopDpi(const std::string& display, int dpi);

}  // namespace mv::testing
