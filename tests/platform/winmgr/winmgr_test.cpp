/*
 * Tests for the winmgr layer, which answers Win32-style calls by reading and changing toolkit
 * forms and their Qt widgets. The checks compare winmgr return values with what the widget shows
 * afterwards: the cursor display counter, version info, style bits turned into opacity and
 * stay-on-top flags, queued close messages, recorded SystemParametersInfo calls, caption look-up
 * and X11 embedding. The cross-process tests start toolkit_demo and x11_host as children. They
 * read each child's first output line before checking anything, so the window already stands.
 */
#include "platform/winmgr/winmgr.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <vector>

#include "platform/toolkit/caption_registry.h"
#include "platform/toolkit/form.h"
#include "tests/support/demo_picture.h"
#include "tests/support/qt_app.h"
#include "tests/support/screenshot.h"
#include "tests/support/x_session.h"

namespace mv::winmgr {
namespace {

// Records the mode of every OnQueryUnload call, so a test can see what kind of close unloaded the
// form.
class Window : public tk::Form {
 public:
  using tk::Form::Form;
  std::vector<int> queryModes;

 protected:
  // Only records the mode and leaves the cancel flag alone, so the unload goes ahead.
  void OnQueryUnload(int&, int mode) override { queryModes.push_back(mode); }
};

// The return value is the new count: hiding subtracts one and showing adds one. The cursor stays
// blank while the count is below 0, so 0 → -1 → -2 → -1 is hidden throughout, and it only
// reappears at 0.
TEST(WinMgr, ShowCursorKeepsTheDisplayCounter) {
  auto hidden = [] {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::BlankCursor;
  };
  EXPECT_EQ(ShowCursor(0), -1);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(ShowCursor(0), -2);
  EXPECT_EQ(ShowCursor(1), -1);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(ShowCursor(1), 0);
  EXPECT_FALSE(hidden());
  EXPECT_EQ(ShowCursor(1), 1);
  EXPECT_EQ(ShowCursor(0), 0);
  EXPECT_FALSE(hidden());
}

TEST(WinMgr, VersionIsTheNtFamilyUnlessSwitched) {
  OSVERSIONINFO v;
  // The size field gates the call: 148 is accepted, while 156 and a null pointer both return 0.
  v.dwOSVersionInfoSize = 148;
  ASSERT_EQ(GetVersionExA(&v), 1);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // The family switch is process-wide, so it is set back to false before the test ends.
  SetWin9xFamilyForTest(true);
  ASSERT_EQ(GetVersionExA(&v), 1);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  SetWin9xFamilyForTest(false);
  v.dwOSVersionInfoSize = 156;
  EXPECT_EQ(GetVersionExA(&v), 0);
  EXPECT_EQ(GetVersionExA(nullptr), 0);
}

TEST(WinMgr, StylesLayeredOpacityAndTopmost) {
  Window w("Marovinta_Main");
  w.SetBorderless(true);
  w.Load();
  const HWND h = w.hWnd();
  const int32_t style = GetWindowLongA(h, GWL_STYLE);
  EXPECT_EQ(style & WS_POPUP, WS_POPUP);
  EXPECT_EQ(SetWindowLongA(h, GWL_STYLE, style | WS_CHILD), style);
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CHILD, WS_CHILD);

  // Opacity needs the layered style first.
  EXPECT_EQ(SetLayeredWindowAttributes(h, 0, 100, LWA_ALPHA), 0);
  EXPECT_DOUBLE_EQ(w.widget()->windowOpacity(), 1.0);
  SetWindowLongA(h, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), WS_EX_LAYERED);
  // An alpha of 200 becomes an opacity of 200/255, about 0.784.
  EXPECT_EQ(SetLayeredWindowAttributes(h, 0, 200, LWA_ALPHA), 1);
  EXPECT_NEAR(w.widget()->windowOpacity(), 200 / 255.0, 0.01);

  w.Show();
  EXPECT_EQ(SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE), 1);
  EXPECT_TRUE(w.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.Visible());
  // HWND_TOPMOST adds WS_EX_TOPMOST to the extended style and keeps the layered bit beside it.
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), WS_EX_LAYERED | WS_EX_TOPMOST);

  // Clearing the extended style drops the layered bit, which returns the opacity to full.
  SetWindowLongA(h, GWL_EXSTYLE, 0);
  EXPECT_DOUBLE_EQ(w.widget()->windowOpacity(), 1.0);
  // Unknown handles make both the style read and SetWindowPos return 0.
  EXPECT_EQ(GetWindowLongA(12345678, GWL_STYLE), 0);
  EXPECT_EQ(SetWindowPos(12345678, HWND_TOPMOST, 0, 0, 0, 0, 0), 0);
}

TEST(WinMgr, PostedCloseUnloadsLaterAsACloseRequest) {
  Window w("preview");
  w.Show();
  // The post only queues the close, so the form stays loaded until DoEvents runs it. The unload
  // then reports vbFormControlMenu, the same mode as a close from the window menu.
  EXPECT_EQ(PostMessageA(w.hWnd(), WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(w.Loaded());
  tk::DoEvents();
  EXPECT_FALSE(w.Loaded());
  EXPECT_EQ(w.queryModes, std::vector<int>{tk::vbFormControlMenu});
  // Once gone, a second close does nothing.
  PostMessageA(w.hWnd(), WM_CLOSE, 0, 0);
  tk::DoEvents();
  EXPECT_EQ(w.queryModes.size(), 1u);
  EXPECT_EQ(PostMessageA(987654, WM_CLOSE, 0, 0), 0);
}

TEST(WinMgr, SystemParametersAreRecorded) {
  std::vector<SpiCall> calls;
  SetSpiRecorder([&](const SpiCall& c) { calls.push_back(c); });
  EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0), 1);
  EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0), 1);
  SetSpiRecorder({});
  // The recorder gets one entry per call, in call order, carrying the action code and uiParam. It
  // is cleared before the comparison, so no later call can add to calls.
  EXPECT_EQ(calls, (std::vector<SpiCall>{{97, 0, 0}, {17, 1, 0}}));
  POINT p;
  EXPECT_EQ(GetCursorPos(&p), 1);
}

TEST(WinMgr, FindWindowSeesOwnAndOtherProcessesWindows) {
  const char* settings = "Marovintaの設定";
  {
    Window w(settings);
    EXPECT_EQ(FindWindowA(nullptr, settings), 0) << "a form that is not loaded is no window";
    w.Load();
    EXPECT_EQ(FindWindowA(nullptr, settings), w.hWnd());
    EXPECT_EQ(FindWindowA(nullptr, "Marovinta_Main"), 0);
    w.Unload();
    EXPECT_EQ(FindWindowA(nullptr, settings), 0);
  }

  testing::Child other({MAROVINTA_BIN_DIR "/toolkit_demo", "owner", settings}, {});
  ASSERT_EQ(other.ReadLine(), "ready");
  // A window in another process is found as the negative of that process's pid. The partial
  // caption finds nothing, so the look-up compares whole captions.
  EXPECT_EQ(FindWindowA(nullptr, settings), -other.pid());
  EXPECT_EQ(FindWindowA(nullptr, "Marovinta_Main"), 0);
  EXPECT_EQ(FindWindowA(nullptr, "Marovintaの"), 0);

  // Killed, it leaves no entry behind: the look-up finds nothing and clears its file.
  other.Kill();
  EXPECT_EQ(FindWindowA(nullptr, settings), 0);
  const auto dir = tk::captions::Folder();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(WinMgr, EmbedsIntoAForeignX11WindowAndRefusesBadIds) {
  testing::Xvfb xvfb("640x480x24");
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const std::vector<std::string> env = testing::XcbEnv(xvfb.display());
  testing::Child host({MAROVINTA_BIN_DIR "/x11_host", "40", "30", "200", "150", "3366cc"}, env);
  const std::string id = host.ReadLine();
  ASSERT_FALSE(id.empty());

  // Ids that are no window: refused, and the X error does not end the process.
  for (const char* bad : {"12345", "536870656", "0"}) {
    // For each bad id the child must print "refused" and exit with 3, which is toolkit_demo's path
    // when SetParent fails.
    testing::Child demo({MAROVINTA_BIN_DIR "/toolkit_demo", "embed", bad}, env);
    EXPECT_EQ(demo.ReadLine(), "refused") << bad;
    EXPECT_EQ(demo.Wait(), 3) << bad;
  }

  testing::Child demo({MAROVINTA_BIN_DIR "/toolkit_demo", "embed", id}, env);
  ASSERT_EQ(demo.ReadLine(), "ready 200 150") << "the host's size comes from X11";
  // The demo picture fills the host window on the screen, once the server has caught up.
  const int wrong = testing::WaitForScreen(xvfb.display(), 640, 480, [](const std::vector<uint32_t>& shot) {
    // Counts the pixels inside the host rectangle at (40, 30) that differ from the demo picture.
    // It also adds the pixels just above it, just left of it and just past its far corner, each of
    // which must still read 0.
    int off = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        off += shot[(30 + y) * 640 + 40 + x] != testing::DemoPixel(x, y, 200, 150);
    return off + (shot[29 * 640 + 40] != 0) + (shot[30 * 640 + 39] != 0) + (shot[180 * 640 + 240] != 0);
  });
  EXPECT_EQ(wrong, 0);
}

TEST(SaverState, SystemFamilyAndSaverState) {
  // IsWindowsNT follows the same test switch as GetVersionExA.
  EXPECT_TRUE(IsWindowsNT());
  SetWin9xFamilyForTest(true);
  EXPECT_FALSE(IsWindowsNT());
  SetWin9xFamilyForTest(false);

  std::vector<SpiCall> calls;
  SetSpiRecorder([&](const SpiCall& c) { calls.push_back(c); });
  SetSaverStopped(true);
  SetSaverStopped(false);
  SetSpiRecorder({});
  // Stopping and restarting the saver are both recorded under action 97, with uiParam 0 and then
  // 0xFFFFFFFF.
  EXPECT_EQ(calls, (std::vector<SpiCall>{{97, 0, 0}, {97, 0xFFFFFFFFu, 0}}));
}

TEST(SaverState, TranslucencyLeavesOnlyTheLayeredStyle) {
  tk::Form form("translucent");
  form.Load();
  // SetTranslucency replaces the whole extended style with the layered bit, dropping WS_EX_TOPMOST
  // and the other bit set here. The alpha 128 gives an opacity of about 0.502.
  SetWindowLongA(form.hWnd(), GWL_EXSTYLE, WS_EX_TOPMOST | 0x100);
  SetTranslucency(form.hWnd(), 128);
  EXPECT_EQ(GetWindowLongA(form.hWnd(), GWL_EXSTYLE), WS_EX_LAYERED);
  EXPECT_NEAR(form.widget()->windowOpacity(), 128 / 255.0, 0.01);
  form.Unload();
}

}  // namespace
}  // namespace mv::winmgr
