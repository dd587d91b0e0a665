// Forms, the event loop (DoEvents, modal shows, End), message boxes and the screen, on Qt 6
// Widgets.
//
// Everything runs on the user-interface thread, after the QApplication has been made.
// Positions and sizes are pixels throughout (forms in screen pixels, controls in their form's);
// callers holding twips divide by TwipsPerPixelX/Y. Texts (captions, message texts) are UTF-8.
//
// Form events are virtual members a window overrides (OnLoad, OnQueryUnload, ...); control events
// are std::function members. Mouse coordinates are in the reporting object's own pixels.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"

class QEventLoop;
class QTimer;

namespace mv::tk {

using HWND = int32_t;

// Mouse buttons and shift states as the events report them.
constexpr int vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
constexpr int vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

// Why a form unloads (the QueryUnload event's mode).
constexpr int vbFormControlMenu = 0;  // a close request: the window manager or WM_CLOSE
constexpr int vbFormCode = 1;         // Unload called by the program

class Form;
class PictureBox;
class Timer;
namespace x11 {
class KeepAbove;
}

// --- Forms -------------------------------------------------------------------------------------

class Form {
 public:
  explicit Form(std::string caption = {});
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Loads without showing: runs OnLoad once (again only after an unload).
  void Load();
  // Loads when needed, then shows modeless.
  void Show();
  // Loads when needed, shows, and runs a nested event loop until the form unloads.
  void ShowModal();
  void Hide();
  // Runs OnQueryUnload and OnUnload; unless one cancels, hides the window, stops its timers and
  // ends a modal show. False when cancelled (or not loaded).
  bool Unload(int unload_mode = vbFormCode);
  bool Loaded() const { return loaded_; }
  bool Visible() const;

  HWND hWnd() const { return hwnd_; }
  void SetCaption(std::string_view utf8);
  const std::string& Caption() const { return caption_; }
  void SetBorderless(bool on);
  // Out of the task bar and the pager; said before the window maps.
  void SetShowInTaskbar(bool on);
  // The form stands over the whole desktop, panels and task bars included, out of the window
  // manager's hands: no frame, no task-bar button, its own size and place. While it holds the
  // keyboard it also comes back above any window mapped over it.
  void SetOverDesktop(bool on);
  // The form's OnKeyDown sees every key first, wherever the focus is inside the form.
  void SetKeyPreview(bool on) { key_preview_ = on; }
  bool KeyPreview() const { return key_preview_; }
  // Grabs the keyboard while the form is shown, so keys reach it even without focus. While
  // another client holds the keyboard (a screen locker), the form keeps asking for it and does
  // not come back above other windows: that client is in charge of the screen.
  void SetGrabKeyboard(bool on);
  void SetBackColor(gdi::COLORREF color);
  gdi::COLORREF BackColor() const { return back_color_; }

  void Move(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;

  QWidget* widget() const { return widget_.get(); }
  // The loaded form whose handle this is, or nullptr.
  static Form* FromHandle(HWND hwnd);
  // The loaded form with exactly this caption, or nullptr.
  static Form* FindLoaded(std::string_view caption);

 protected:
  virtual void OnLoad() {}
  virtual void OnQueryUnload(int& /*cancel*/, int /*unload_mode*/) {}
  virtual void OnUnload(int& /*cancel*/) {}
  virtual void OnKeyDown(int16_t& /*key_code*/, int16_t /*shift*/) {}
  virtual void OnMouseDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void OnMouseMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}

 private:
  friend class FormWidget;
  friend class Timer;
  friend class PictureBox;
  void Register();
  void ApplyGrab();
  void ApplyTaskbarState();

  struct CaptionLock;
  HWND hwnd_;
  std::string caption_;
  std::unique_ptr<QWidget> widget_;
  std::unique_ptr<CaptionLock> caption_lock_;
  std::vector<Timer*> timers_;
  std::unique_ptr<x11::KeepAbove> keep_above_;
  // Asks for the keyboard again while the form wants it: a grab another client held first, or
  // one lost when another client unmapped the window, is taken as soon as it is free.
  std::unique_ptr<QTimer> grab_retry_;
  QEventLoop* modal_loop_ = nullptr;
  gdi::COLORREF back_color_ = 0x00C0C0C0;
  bool loaded_ = false;
  bool key_preview_ = false;
  bool grab_keyboard_ = false;
  bool grab_held_ = false;  // the window system took the grab
  bool show_in_taskbar_ = true;
  bool over_desktop_ = false;
};

// --- The event loop and the program ---------------------------------------------------------

// Runs all pending events once: input, paint, due timers, close requests.
void DoEvents();
// Runs the event loop until no form is loaded any more (returns at once when none is).
void RunUntilNoForms();

// Ends the program at once. The handler in force runs; the default one ends the process
// with exit code 0 on the spot, from wherever End is called (also inside a DoEvents inside a
// transition), so no window is drawn again and no further event runs: no destructor, unload or
// close event runs after it. Tests install a handler that records and unwinds (throws) or that
// exits a child process. If a handler returns, the process ends all the same.
[[noreturn]] void End();
using EndHandler = std::function<void()>;
// Installs a handler (an empty one restores the default) and returns the one it replaces.
EndHandler SetEndHandler(EndHandler handler);

// Message boxes: style bits and the answer.
constexpr int vbOKOnly = 0, vbExclamation = 48, vbOK = 1;
struct MsgBoxCall {
  std::string text;
  int buttons;
  std::string title;
};
// Shows a modal message box (UTF-8 texts) and returns the button pressed (vbOK).
int MsgBox(std::string_view text, int buttons, std::string_view title);
using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
// Replaces how message boxes are shown (tests answer them); empty restores the default.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

// The screen: size in pixels, and twips per pixel (15 on every axis).
int ScreenWidthPx();
int ScreenHeightPx();
constexpr int TwipsPerPixelX = 15;
constexpr int TwipsPerPixelY = 15;

}  // namespace mv::tk
