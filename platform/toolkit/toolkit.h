// The window-and-control toolkit: forms, picture boxes with a persistent image, labels, timers,
// the event loop (DoEvents, modal shows, End) and message boxes, on Qt 6 Widgets.
//
// Everything runs on the user-interface thread, after the QApplication has been made.
// Positions and sizes are pixels throughout (forms in screen pixels, controls in their form's);
// callers holding twips divide by TwipsPerPixelX/Y. Texts (captions, message texts) are UTF-8.
//
// Form events are virtual members a window overrides (OnLoad, OnQueryUnload, ...); control events
// are std::function members. Mouse coordinates are in the reporting object's own pixels.
// A window that lends its drawing surface to a running transition answers with a picture box's
// hDC and Refresh, and with DoEvents below.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"

class QTimer;
class QLabel;
class QEventLoop;

namespace mv::tk {

using HWND = int32_t;

// Mouse buttons and shift states as the events report them.
constexpr int vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
constexpr int vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

// Why a form unloads (the QueryUnload event's mode).
constexpr int vbFormControlMenu = 0;  // a close request: the window manager or WM_CLOSE
constexpr int vbFormCode = 1;         // Unload called by the program

// Windows virtual-key codes the KeyDown events report.
namespace vk {
constexpr int16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                  Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                  Left = 37, Up = 38, Right = 39, Down = 40, Snapshot = 44, Insert = 45, Delete = 46,
                  LWin = 91, Apps = 93, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
                  Decimal = 110, Divide = 111, F1 = 112, NumLock = 144, Scroll = 145, Oem1 = 186,
                  OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem2 = 191, Oem3 = 192,
                  Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222, NoMapping = 255;
}
// The virtual-key code of a Qt key (Qt::Key plus whether it came from the keypad); letters and
// digits are their upper-case ASCII codes. Keys without a code give vk::NoMapping.
int16_t VirtualKey(int qtKey, bool keypad = false);

class Form;
class PictureBox;
class Label;
class Timer;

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
  bool Unload(int unloadMode = vbFormCode);
  bool Loaded() const { return loaded_; }
  bool Visible() const;

  HWND hWnd() const { return hwnd_; }
  void SetCaption(std::string_view utf8);
  const std::string& Caption() const { return caption_; }
  void SetBorderless(bool on);
  void SetShowInTaskbar(bool on);
  // The form's OnKeyDown sees every key first, wherever the focus is inside the form.
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }
  // Grabs the keyboard while the form is shown, so keys reach it even without focus.
  void SetGrabKeyboard(bool on);
  void SetBackColor(gdi::COLORREF color);
  gdi::COLORREF BackColor() const { return backColor_; }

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
  virtual void OnQueryUnload(int& /*cancel*/, int /*unloadMode*/) {}
  virtual void OnUnload(int& /*cancel*/) {}
  virtual void OnKeyDown(int16_t& /*keyCode*/, int16_t /*shift*/) {}
  virtual void OnMouseDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void OnMouseMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}

 private:
  friend class FormWidget;
  friend class Timer;
  friend class PictureBox;
  friend class Label;
  void Register();
  void ApplyGrab();

  struct CaptionLock;
  HWND hwnd_;
  std::string caption_;
  std::unique_ptr<QWidget> widget_;
  std::unique_ptr<CaptionLock> captionLock_;
  std::vector<Timer*> timers_;
  QEventLoop* modalLoop_ = nullptr;
  gdi::COLORREF backColor_ = 0x00C0C0C0;
  bool loaded_ = false;
  bool keyPreview_ = false;
  bool grabKeyboard_ = false;
};

// --- Controls ------------------------------------------------------------------------------

// A picture box. With a persistent image (the default) drawing goes through hDC into a bitmap the
// box owns and shows; Refresh puts it on the screen. Without one, hDC is a DC over a 1x1 bitmap
// and the box shows its background colour and picture.
class PictureBox {
 public:
  explicit PictureBox(Form& form, bool persistentImage = true);
  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  gdi::HDC hDC() const { return dc_.get(); }
  // The persistent image (for SavePicture); 0 for a box without one.
  gdi::HBITMAP Image() const { return image_.get(); }
  // Clears the persistent image to the background colour, with the picture at (0, 0) on top.
  void Cls();
  // Shows the persistent image on the screen now (paced to the screen's refresh on a real screen).
  // An image identical to the one this box last showed is not shown again and takes no refresh
  // slot: it returns at once.
  void Refresh();

  // The box takes the picture (0 = empty). With AutoSize it takes the picture's size; the
  // persistent image shows the picture at its own size at (0, 0) over the background colour.
  void SetPicture(gdi::UniqueBitmap picture);
  gdi::HBITMAP Picture() const { return picture_.get(); }
  void SetAutoSize(bool on) { autoSize_ = on; }

  // Setting the background colour clears the box, as Cls does.
  void SetBackColor(gdi::COLORREF color);
  gdi::COLORREF BackColor() const { return backColor_; }
  void SetVisible(bool on);
  bool Visible() const { return visible_; }

  // Position in the form's pixels; a new size replaces the persistent image, keeping what was
  // drawn where the old and new sizes overlap.
  void Move(int left, int top, int width, int height);
  void SetLeft(int v) { Move(v, top_, width_, height_); }
  void SetTop(int v) { Move(left_, v, width_, height_); }
  void SetWidth(int v) { Move(left_, top_, v, height_); }
  void SetHeight(int v) { Move(left_, top_, width_, v); }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ScaleWidth() const { return width_; }
  int ScaleHeight() const { return height_; }

  // Index in its control array (0 for a lone box).
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }

  std::function<void(int button, int shift, float x, float y)> OnMouseDown;
  std::function<void(int button, int shift, float x, float y)> OnMouseMove;

  QWidget* widget() const;

 private:
  friend class PictureWidget;
  void Paint(QWidget& w);
  void DrawPicture();

  QPointer<QWidget> widget_;
  gdi::UniqueBitmap picture_;
  gdi::UniqueBitmap image_;  // before dc_: the DC goes first
  gdi::UniqueDC dc_;
  gdi::COLORREF backColor_ = 0x00C0C0C0;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int index_ = 0;
  bool persistent_;
  bool autoSize_ = false;
  bool visible_ = true;
  // The fingerprint of the image the last Refresh put on the screen, while nothing else has
  // painted the box since.
  uint64_t shownPrint_ = 0;
  bool shownKnown_ = false;
  bool refreshing_ = false;
};

// A label: one line of text on the form, transparent or on its background colour. Labels lie
// under every picture box of their form.
class Label {
 public:
  explicit Label(Form& form);
  ~Label();
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  void SetCaption(std::string_view utf8);
  const std::string& Caption() const { return caption_; }
  // A font by name and pixel size. The Japanese gothic faces map to the IPA gothic fonts.
  void SetFont(std::string_view name, int pixelSize);
  void SetForeColor(gdi::COLORREF color);
  void SetBackColor(gdi::COLORREF color);
  void SetTransparent(bool on);
  // With AutoSize the label takes its text's size whenever the caption or the font changes.
  void SetAutoSize(bool on);
  void SetVisible(bool on);
  void Move(int left, int top);
  void Resize(int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  QLabel* widget() const;

 private:
  void Restyle();
  QPointer<QLabel> widget_;
  std::string caption_;
  gdi::COLORREF foreColor_ = 0, backColor_ = 0x00C0C0C0;
  bool transparent_ = true;
  bool autoSize_ = false;
};

// A timer control: ticks every Interval ms on the UI thread while enabled, inside DoEvents too.
// A tick that falls due while the handler still runs comes as soon as it has returned.
class Timer {
 public:
  explicit Timer(Form& form, int intervalMs = 0);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Setting the interval or enabling restarts the count; an interval of 0 never ticks.
  void SetInterval(int ms);
  int Interval() const { return interval_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  std::function<void()> OnTimer;

 private:
  void Restart();
  Form* form_;
  std::unique_ptr<QTimer> timer_;
  int interval_;
  bool enabled_ = false;
};

// Controls made from one template, told apart by Index (Master(0), Master(1), ...).
template <class Control>
class ControlArray {
 public:
  ControlArray(Form& form, int count) {
    for (int i = 0; i < count; ++i) {
      items_.push_back(std::make_unique<Control>(form));
      items_.back()->SetIndex(i);
    }
  }
  Control& operator()(int i) { return *items_.at(i); }
  Control& operator[](int i) { return *items_.at(i); }
  int size() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<Control>> items_;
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

// Whether presented frames wait for the screen's next refresh: on a real screen, never
// headless (offscreen platform) or under tests (MAROVINTA_TEST set).
bool PacedPresentation();

// The clock that paces presented frames: the time now, and a wait until a given time.
struct PacingClock {
  using TimePoint = std::chrono::steady_clock::time_point;
  std::function<TimePoint()> now;
  std::function<void(TimePoint)> waitUntil;
  explicit operator bool() const { return now && waitUntil; }
};
// Installs a clock that paces every presented frame, headless too, at the screen's refresh rate
// (tests count the waits); an empty one restores the real clock, which paces only when
// PacedPresentation holds. Returns the clock it replaces.
PacingClock SetPacingClock(PacingClock clock);

// A 64-bit fingerprint of a surface's size and pixels: equal images give equal prints, and two
// different images the same print with a chance of about 2^-64.
uint64_t SurfaceFingerprint(const gdi::Surface& s);

}  // namespace mv::tk
