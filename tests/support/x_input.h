// Keys and clicks sent to an X display as a user's keyboard and mouse make them (kept apart from
// Qt and GoogleTest, whose names the X11 headers' macros would clash with).
#pragma once

#include <string>

namespace mv::testing {

// Sends a press and a release of the space bar to the top-level window named `name`; false when
// the display cannot be opened or no such window is mapped.
bool SendSpaceKey(const std::string& display, const std::string& name);

// Presses and releases a key as the keyboard would (XTest), to whichever window has the keyboard;
// `keysym` is an X key name ("space", "Return"). False when the display cannot be opened, it has
// no XTest or the name is not known. Returns once the server has taken both events.
bool PressKey(const std::string& display, const std::string& keysym);

// Moves the pointer of the display to (x, y) of the screen and presses and releases the left
// button there, through the XTEST extension; false when the display or the extension is missing.
bool ClickScreenAt(const std::string& display, int x, int y);
// Whether a top-level window named `name` is mapped on the display.
bool WindowMapped(const std::string& display, const std::string& name);
// Whether a client holds the keyboard: a grab of the caller's own is refused (and let go at once
// when it is not).
bool KeyboardHeldByAClient(const std::string& display);
// Whether a key pressed now reaches the top-level window named `name`: a program has grabbed the
// keyboard (only the program under test can), or the input focus lies in that window.
bool KeyboardGoesTo(const std::string& display, const std::string& name);

}  // namespace mv::testing
