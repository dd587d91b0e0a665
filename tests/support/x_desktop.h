// A desktop as other programs on it see it: the text scale it publishes, the window manager's
// start-up, the windows its task bar lists, and plain windows of another client (kept apart from Qt and
// GoogleTest, whose names the X11 headers' macros would clash with).
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mv::testing {

// Publishes the desktop's text scale as the X resource Xft.dpi (96 unscaled, 192 at 200%), for
// programs that connect afterwards; the server must not reset when its clients leave. False when
// the display cannot be opened.
bool SetDesktopDpi(const std::string& display, int dpi);

// The full path of a program found on PATH; empty when there is none.
std::string ProgramPath(const std::string& name);

// Whether a window manager runs on the display: it owns the WM_S0 selection and names its check
// window on the root.
bool WindowManagerReady(const std::string& display);
// The height of the work area the window manager leaves to windows (the screen less its panels);
// 0 when it announces none.
int WorkAreaHeight(const std::string& display);

// A window found by its name (UTF-8) anywhere under the root, the manager's frames included.
struct FoundWindow {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  bool viewable = false;
};
std::optional<FoundWindow> FindWindow(const std::string& display, const std::string& name);

// A window the manager manages, as a task bar sees it.
struct ManagedWindow {
  std::string name;
  pid_t pid = 0;
  bool skip_taskbar = false;
};
// Every window in the manager's client list.
std::vector<ManagedWindow> ManagedWindows(const std::string& display);

// A plain top-level window of another client, one colour (0xRRGGBB), that counts the key presses
// it receives. It lives as long as the object. An unmanaged one (a notice, a menu) is mapped
// without the window manager.
class PlainWindow {
 public:
  PlainWindow(const std::string& display, const std::string& name, int x, int y, int width, int height,
              unsigned long rgb, bool unmanaged = false);
  ~PlainWindow();
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  bool Viewable() const;
  // Gives it the input focus; false when the server refuses (the window is not viewable yet).
  bool TakeFocus() const;
  bool HasFocus() const;
  // The key presses delivered to it so far.
  int KeyPresses();

 private:
  struct Client;
  std::unique_ptr<Client> client_;
  int presses_ = 0;
};

// Unmaps the top-level window named `name`, as another client may; false when there is none.
bool UnmapWindow(const std::string& display, const std::string& name);

// A client that holds the keyboard with no window of its own, as long as the object lives or
// until Release. held() tells whether the server gave it the grab.
class KeyboardHolder {
 public:
  explicit KeyboardHolder(const std::string& display);
  ~KeyboardHolder();
  KeyboardHolder(const KeyboardHolder&) = delete;
  KeyboardHolder& operator=(const KeyboardHolder&) = delete;
  bool held() const { return held_; }
  void Release();

 private:
  struct Client;
  std::unique_ptr<Client> client_;
  bool held_ = false;
};

// Counts the restacks of top-level windows from its start on: each window raised or lowered
// among its siblings, and each window mapped, which comes on top.
class RestackCounter {
 public:
  explicit RestackCounter(const std::string& display);
  ~RestackCounter();
  RestackCounter(const RestackCounter&) = delete;
  RestackCounter& operator=(const RestackCounter&) = delete;
  // The restacks the server has reported so far.
  int Count();

 private:
  struct Client;
  std::unique_ptr<Client> client_;
  int count_ = 0;
};

}  // namespace mv::testing
