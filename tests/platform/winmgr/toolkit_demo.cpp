// A small program on the toolkit for tests that need a second process or a real X server.
//   toolkit_demo owner CAPTION   a loaded (hidden) form with that caption, until killed
//   toolkit_demo show            a borderless full-screen form with a picture box at (100, 80)
//                                showing the demo picture (160 x 120) over the colour 0x204060
//   toolkit_demo embed ID        the demo picture filling a form embedded into X11 window ID;
//                                prints "refused" and exits 3 when SetParent refuses ID
// Prints "ready" (embed: "ready W H") once the window stands.
#include <QApplication>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/toolkit/toolkit.h"
#include "platform/winmgr/winmgr.h"
#include "tests/support/demo_picture.h"
#include "tests/support/pump_until.h"

namespace {

using namespace mv;

// The server has shown the form once; what it draws next the tests wait for on the screen.
bool Exposed(tk::Form& form) {
  const QWindow* window = form.widget()->windowHandle();
  return window && window->isExposed();
}

void Ready(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class DemoForm : public tk::Form {
 public:
  DemoForm() : tk::Form("Marovinta_Main"), box(*this) {}
  tk::PictureBox box;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "owner" && argc > 2) {
    tk::Form form(argv[2]);
    form.Load();
    Ready("ready");
    return app.exec();
  }
  if (mode == "show") {
    DemoForm form;
    form.SetBorderless(true);
    form.SetShowInTaskbar(false);
    form.SetBackColor(gdi::RGB(0x20, 0x40, 0x60));
    form.Move(0, 0, tk::ScreenWidthPx(), tk::ScreenHeightPx());
    form.box.Move(100, 80, 160, 120);
    form.box.SetPicture(gdi::UniqueBitmap(testing::MakeDemoBitmap(160, 120)));
    form.Show();
    winmgr::SetWindowPos(form.hWnd(), winmgr::HWND_TOPMOST, 0, 0, 0, 0,
                         winmgr::SWP_NOMOVE | winmgr::SWP_NOSIZE | winmgr::SWP_NOACTIVATE);
    form.box.Refresh();
    testing::PumpUntil([&] { return Exposed(form); });
    Ready("ready");
    return app.exec();
  }
  if (mode == "embed" && argc > 2) {
    const auto host = static_cast<winmgr::HWND>(std::strtol(argv[2], nullptr, 10));
    winmgr::RECT r;
    DemoForm form;
    form.SetBorderless(true);
    const bool known = winmgr::GetWindowRect(host, &r) != 0;
    form.Load();
    winmgr::SetWindowLongA(form.hWnd(), winmgr::GWL_STYLE,
                           winmgr::GetWindowLongA(form.hWnd(), winmgr::GWL_STYLE) | winmgr::WS_CHILD);
    if (!winmgr::SetParent(form.hWnd(), host)) {
      Ready("refused");
      return 3;
    }
    if (!known) return 4;  // embedded into something GetWindowRect did not know
    const int w = r.right - r.left, h = r.bottom - r.top;
    form.Move(0, 0, w, h);
    form.box.Move(0, 0, w, h);
    form.box.SetPicture(gdi::UniqueBitmap(testing::MakeDemoBitmap(w, h)));
    form.Show();
    form.box.Refresh();
    testing::PumpUntil([&] { return Exposed(form); });
    Ready("ready " + std::to_string(w) + " " + std::to_string(h));
    return app.exec();
  }
  return 2;
}
