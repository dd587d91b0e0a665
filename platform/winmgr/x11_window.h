// Looking at a window of another program on the X server, safely.
#pragma once

#include <cstdint>
#include <optional>

namespace mv::winmgr::x11 {

struct WindowGeometry {
  int x = 0, y = 0;  // top-left corner on the screen
  int width = 0, height = 0;
  uint32_t root = 0;
};

// The geometry of an X11 window by id; nullopt when there is no X display or the id is no
// window. A bad id raises no X error that could end the process.
std::optional<WindowGeometry> QueryWindow(uint32_t id);

}  // namespace mv::winmgr::x11
