/*
 * Emulates the Win32 window-manager calls over toolkit forms, and over X11 for windows of other
 * programs. Handles are resolved to forms through Form::FromHandle; what a form lacks (stored
 * style bits, the topmost flag, an embedding host) lives in one process-wide map keyed by handle.
 * Stored styles only report back, except WS_EX_LAYERED, which gates opacity, while topmost, moving
 * and parenting act on the Qt widget. Cursor hiding is a counter, and the system-parameter and
 * version queries answer recorded or fixed values.
 */
#include "platform/winmgr/winmgr.h"

#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/toolkit/caption_registry.h"
#include "platform/winmgr/x11_window.h"

namespace mv::winmgr {
namespace {

// What the window manager keeps per form beyond the toolkit's own state.
struct WindowState {
  bool styleSet = false;
  int32_t style = 0;
  int32_t exStyle = 0;
  bool topmost = false;
  std::unique_ptr<QWindow> host;  // a window of another program we were embedded into
};

struct State {
  // Entries appear on first lookup through operator[], even from getters, and nothing in this file
  // erases them.
  std::unordered_map<HWND, WindowState> windows;
  // Starts at 0, where the cursor shows; cursorHidden records whether the blank override cursor is
  // pushed, so it is pushed and restored once per crossing.
  int cursorCount = 0;
  bool cursorHidden = false;
  bool win9x = false;
  std::function<void(const SpiCall&)> spiRecorder;
};
State& S() {
  static State s;
  return s;
}

tk::Form* Own(HWND hwnd) {
  return tk::Form::FromHandle(hwnd);
}

bool IsX11() {
  return QGuiApplication::platformName() == "xcb";
}

int32_t DefaultStyle(const tk::Form& f) {
  return (f.widget()->windowFlags() & Qt::FramelessWindowHint) ? WS_POPUP : WS_OVERLAPPEDWINDOW;
}

void SetTopmost(tk::Form& f, bool on) {
  QWidget* w = f.widget();
  Qt::WindowFlags flags = w->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // Tell the platform window directly: going through QWidget::setWindowFlags would hide it.
  w->overrideWindowFlags(flags);
  // A widget without a native window yet has no handle, and only the widget's flags change then.
  if (QWindow* h = w->windowHandle()) h->setFlags(flags);
  if (on && w->isVisible()) w->raise();
}

}  // namespace

HWND FindWindowA(const char* /*className*/, const char* caption) {
  if (!caption || !*caption) return 0;
  // Forms of this process win; a caption held by another process answers minus its pid, so pid
  // 1234 gives -1234.
  if (tk::Form* f = tk::Form::FindLoaded(caption)) return f->hWnd();
  const pid_t other = tk::captions::FindOther(caption);
  return other > 0 ? -static_cast<HWND>(other) : 0;
}

int GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return 0;
  if (tk::Form* f = Own(hwnd)) {
    const QWidget* w = f->widget();
    const QPoint p = w->isVisible() ? w->mapToGlobal(QPoint(0, 0)) : w->pos();
    *rect = RECT{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
    return 1;
  }
  // Negative handles from FindWindowA end here, so no call acts on them.
  if (hwnd <= 0) return 0;
  const auto g = x11::QueryWindow(static_cast<uint32_t>(hwnd));
  if (!g) return 0;
  *rect = RECT{g->x, g->y, g->x + g->width, g->y + g->height};
  return 1;
}

int32_t GetWindowLongA(HWND hwnd, int index) {
  tk::Form* f = Own(hwnd);
  if (!f) return 0;
  WindowState& ws = S().windows[hwnd];
  if (index == GWL_STYLE) {
    const int32_t style = ws.styleSet ? ws.style : DefaultStyle(*f);
    // WS_VISIBLE always follows the form's visibility, never the stored bits: a stored WS_POPUP on
    // a shown form answers 0x90000000.
    return f->Visible() ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
  }
  if (index == GWL_EXSTYLE) return ws.topmost ? (ws.exStyle | WS_EX_TOPMOST) : ws.exStyle;
  return 0;
}

int32_t SetWindowLongA(HWND hwnd, int index, int32_t value) {
  tk::Form* f = Own(hwnd);
  if (!f || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  // Read before storing, so the previous value carries the live WS_VISIBLE and topmost bits, which
  // are stripped from what is stored because they are derived at read time.
  const int32_t old = GetWindowLongA(hwnd, index);
  WindowState& ws = S().windows[hwnd];
  if (index == GWL_STYLE) {
    ws.styleSet = true;
    ws.style = value & ~WS_VISIBLE;
  } else {
    ws.exStyle = value & ~WS_EX_TOPMOST;
    if (!(value & WS_EX_LAYERED)) f->widget()->setWindowOpacity(1.0);
  }
  return old;
}

HWND SetParent(HWND child, HWND parent) {
  tk::Form* f = Own(child);
  if (!f) return 0;
  WindowState& ws = S().windows[child];
  QWidget* w = f->widget();
  const HWND previous = ws.host ? static_cast<HWND>(ws.host->winId()) : 0;
  if (parent == 0) {
    if (QWindow* h = w->windowHandle()) h->setParent(nullptr);
    ws.host.reset();
    return previous;
  }
  // Only windows of other programs can host: negative handles and this process's forms are
  // refused.
  if (parent < 0 || Own(parent)) return 0;
  const auto g = x11::QueryWindow(static_cast<uint32_t>(parent));
  // The id is checked on a separate connection before Qt wraps it, so an id that is no window
  // fails here.
  if (!g || !IsX11()) return 0;
  std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(parent)));
  if (!host) return 0;
  w->winId();  // the form needs its own X window before it can move into the host
  w->windowHandle()->setParent(host.get());
  ws.host = std::move(host);
  // On first embedding the previous parent is the root window the query reported.
  return previous ? previous : static_cast<HWND>(g->root);
}

int SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
  tk::Form* f = Own(hwnd);
  if (!f) return 0;
  QWidget* w = f->widget();
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    S().windows[hwnd].topmost = insertAfter == HWND_TOPMOST;
    SetTopmost(*f, insertAfter == HWND_TOPMOST);
  }
  if (!(flags & SWP_NOMOVE)) w->move(x, y);
  if (!(flags & SWP_NOSIZE)) w->resize(std::max(cx, 0), std::max(cy, 0));
  if (flags & SWP_SHOWWINDOW) {
    if (flags & SWP_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
  }
  if (flags & SWP_HIDEWINDOW) w->hide();
  // Any call without SWP_NOACTIVATE activates a visible form, a pure move too.
  if (!(flags & SWP_NOACTIVATE) && w->isVisible()) w->activateWindow();
  return 1;
}

int ShowCursor(int show) {
  State& s = S();
  s.cursorCount += show ? 1 : -1;
  const bool hide = s.cursorCount < 0;
  // Two ShowCursor(0) calls reach -2 and hide; one ShowCursor(1) reaches -1 and stays hidden; it
  // shows again at 0. Without a qApp only the count moves.
  if (hide != s.cursorHidden && qApp) {
    if (hide)
      QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    else
      QGuiApplication::restoreOverrideCursor();
    s.cursorHidden = hide;
  }
  return s.cursorCount;
}

int SetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF /*key*/, uint8_t alpha, uint32_t flags) {
  tk::Form* f = Own(hwnd);
  // The layered check reads the stored exStyle; the colour key is ignored, and without LWA_ALPHA
  // the call answers 1 and changes nothing.
  if (!f || !(S().windows[hwnd].exStyle & WS_EX_LAYERED)) return 0;
  if (flags & LWA_ALPHA) f->widget()->setWindowOpacity(alpha / 255.0);
  return 1;
}

int PostMessageA(HWND hwnd, uint32_t msg, uintptr_t /*wParam*/, intptr_t /*lParam*/) {
  if (!Own(hwnd)) return 0;
  if (msg == WM_CLOSE) {
    // Queued, so the unload runs from the event loop after the caller returns, resolving the
    // handle again in case the form is gone; other messages are accepted and dropped.
    QMetaObject::invokeMethod(
        qApp,
        [hwnd] {
          if (tk::Form* f = Own(hwnd)) f->Unload(tk::vbFormControlMenu);
        },
        Qt::QueuedConnection);
  }
  return 1;
}

int SystemParametersInfoA(uint32_t action, uint32_t uiParam, void* /*pvParam*/, uint32_t winIni) {
  if (S().spiRecorder) S().spiRecorder(SpiCall{action, uiParam, winIni});
  return 1;
}

void SetSpiRecorder(std::function<void(const SpiCall&)> recorder) {
  S().spiRecorder = std::move(recorder);
}

int GetCursorPos(POINT* point) {
  if (!point || !qApp) return 0;
  const QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return 1;
}

int GetVersionExA(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return 0;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (S().win9x) {
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 10;
    info->dwBuildNumber = 2222;
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  } else {
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  }
  return 1;
}

void SetWin9xFamilyForTest(bool on) {
  S().win9x = on;
}

bool IsWindowsNT() {
  OSVERSIONINFO info;
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) == 1 && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void SetSaverStopped(bool stopped) {
  // The Boolean is -1 for True; its complement, widened, is the running flag.
  const int32_t flag = stopped ? -1 : 0;
  // Stopped gives ~(-1) = 0; not stopped gives ~0 = -1, passed as 0xFFFFFFFF.
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, static_cast<uint32_t>(~flag), nullptr, 0);
}

void SetTranslucency(HWND hwnd, uint8_t alpha) {
  // Must come first: SetLayeredWindowAttributes refuses a window whose stored exStyle lacks
  // WS_EX_LAYERED.
  SetWindowLongA(hwnd, GWL_EXSTYLE, WS_EX_LAYERED);
  SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA);
}

}  // namespace mv::winmgr
