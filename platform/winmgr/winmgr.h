// The window-manager calls the program makes, over the toolkit's forms and, for a host window of
// another program (the preview box), over X11.
//
// Handles: a form's own handle (Form::hWnd), or an X11 window id for a window of another program.
// A window of another process found by caption (FindWindowA) answers minus that process's id:
// enough to tell that it exists, and no call acts on it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/toolkit.h"

namespace mv::winmgr {

using HWND = tk::HWND;

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  int32_t x = 0, y = 0;
};
struct OSVERSIONINFO {
  uint32_t dwOSVersionInfoSize = 0;
  uint32_t dwMajorVersion = 0, dwMinorVersion = 0, dwBuildNumber = 0, dwPlatformId = 0;
  char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFO) == 148);

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int32_t WS_POPUP = INT32_MIN;  // 0x80000000
constexpr int32_t WS_CHILD = 0x40000000;
constexpr int32_t WS_VISIBLE = 0x10000000;
constexpr int32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int32_t WS_EX_TOPMOST = 0x00000008;
constexpr int32_t WS_EX_LAYERED = 0x00080000;
constexpr uint32_t LWA_ALPHA = 2;
constexpr HWND HWND_TOPMOST = -1;
constexpr HWND HWND_NOTOPMOST = -2;
constexpr uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                   SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t SPI_SETSCREENSAVEACTIVE = 17;
constexpr uint32_t SPI_SETSCREENSAVERRUNNING = 97;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// A top-level window with exactly this caption (UTF-8), in this process or another; 0 when none.
// The class name is not looked at.
HWND FindWindowA(const char* className, const char* caption);
// The window's rectangle in screen pixels; 0 on failure (an unknown handle, or an X11 id that is
// not a window).
int GetWindowRect(HWND hwnd, RECT* rect);
int32_t GetWindowLongA(HWND hwnd, int index);
// Stores the style or extended style and returns the previous one. Clearing WS_EX_LAYERED makes
// the window opaque again; WS_CHILD takes effect with SetParent.
int32_t SetWindowLongA(HWND hwnd, int index, int32_t value);
// Makes a form a child of a window of another program (an X11 window id, checked first: an id
// that is no window is refused and no X error ends the process). Answers the previous parent (the
// X root window for a top-level form), 0 on failure. Parent 0 makes the form top-level again.
HWND SetParent(HWND child, HWND parent);
// Topmost (HWND_TOPMOST) or not (HWND_NOTOPMOST), moving and sizing unless told not to, and
// activating unless SWP_NOACTIVATE.
int SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, uint32_t flags);
// The display counter: the cursor shows while it is 0 or more. Answers the new count.
int ShowCursor(int show);
// Whole-window opacity alpha / 255 for a window with WS_EX_LAYERED (LWA_ALPHA); 0 otherwise.
int SetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF key, uint8_t alpha, uint32_t flags);
// Queues the message; WM_CLOSE asks the form to unload as a close from the window manager does.
// 0 for a handle that is no form of this process.
int PostMessageA(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Has no meaning on Linux: the call is only recorded. Answers 1.
int SystemParametersInfoA(uint32_t action, uint32_t uiParam, void* pvParam, uint32_t winIni);
struct SpiCall {
  uint32_t action, uiParam, winIni;
  bool operator==(const SpiCall&) const = default;
};
// Tests see every SystemParametersInfoA call here (an empty recorder switches it off).
void SetSpiRecorder(std::function<void(const SpiCall&)> recorder);
// The pointer position in screen pixels; 0 when it cannot be read.
int GetCursorPos(POINT* point);
// Fills the version when dwOSVersionInfoSize is 148: the NT family, unless the test switch
// below asks for the 95/98/Me family. 0 on a wrong size.
int GetVersionExA(OSVERSIONINFO* info);
void SetWin9xFamilyForTest(bool on);

// True on the NT family (the version query answers 1 with platform id 2).
bool IsWindowsNT();
// Tells the system whether a screen saver runs: stopped True passes 0, False passes -1.
void SetSaverStopped(bool stopped);
// The extended style becomes exactly WS_EX_LAYERED, then the window's opacity is alpha / 255.
void SetTranslucency(HWND hwnd, uint8_t alpha);

}  // namespace mv::winmgr
