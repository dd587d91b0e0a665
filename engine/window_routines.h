// Small routines of Marovinta_B shared by the start-up, the settings store, the display window
// and the settings and schedule windows: file tests, cutting the folder out of a path, the
// family of the system, translucency, the screen saver's running state, a raised edge around a
// picture box and the opening and closing animation of a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace mv {

// True when the path names a file that can be opened for reading (one trailing "\" is dropped
// first); a folder, a missing or an empty path gives False.
bool FileExists(std::string_view path);
// True when something of that name exists, a folder or a plain file.
bool FolderExists(std::string_view path);
// The path up to its last "\" or ":", without a trailing "\": C:\a\b.jpg gives C:\a, C:\b.jpg
// and C:b.jpg give C:, b.jpg gives "".
std::string GetDirectory(std::string_view path);

// True on the NT family (the version query answers 1 with platform id 2).
bool IsWindowsNT();
// Tells the system whether a screen saver runs: stopped True passes 0, False passes -1.
void SetSaverStopped(bool stopped);
// The extended style becomes exactly WS_EX_LAYERED, then the window's opacity is alpha / 255.
void SetTranslucency(tk::HWND hwnd, uint8_t alpha);

// Edge bits and BF_RECT as DrawBorder takes them.
constexpr int32_t BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8;
constexpr int32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
// Draws a 3-D edge (outer and inner ring, system colours) on all four sides of the box's
// persistent image, inside (0, 0)-(ScaleWidth, ScaleHeight). Answers the drawing result for rc.
int32_t DrawBorder(tk::PictureBox& box, int32_t edge);

// The window grows out of the point (x, y) on opening and shrinks back into it on closing:
// an outline moving between the point and the window's rectangle.
void AnimateOpen(tk::HWND hwnd, int16_t x, int16_t y);
void AnimateClose(tk::HWND hwnd, int16_t x, int16_t y);

}  // namespace mv
