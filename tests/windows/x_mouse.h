// A click of the X pointer, as a user's mouse makes it (kept apart from Qt and GoogleTest, whose
// names the X11 headers' macros would clash with).
#pragma once

#include <string>

namespace mv::testing {

// Moves the pointer of the display to (x, y) of the screen and presses and releases the left
// button there, through the XTEST extension; false when the display or the extension is missing.
bool ClickScreenAt(const std::string& display, int x, int y);

}  // namespace mv::testing
