// The whole program under Xvfb: a data folder with two pictures, "/s", the first transition's
// NEW picture on the screen where the composition puts it, on unscaled and scaled desktops, and a
// key that ends the show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/show_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/x_desktop.h"

namespace mv {
namespace {

constexpr uint32_t kQuadrant[4] = {0xC80000, 0x00C800, 0x0000C8, 0xC8C800};

// A screen and the desktop's scale (Xft.dpi: 96 unscaled, 144 at 150%, 192 at 200%). The show
// draws in the screen's own pixels, so every scale gives the same frames.
struct Desktop {
  int width, height, dpi;
  friend std::ostream& operator<<(std::ostream& os, const Desktop& d) {
    return os << d.width << "x" << d.height << " at " << d.dpi << " dpi";
  }
};

class ShowOnDesktop : public ShowEndToEnd, public ::testing::WithParamInterface<Desktop> {};

TEST_P(ShowOnDesktop, ShowsTheFirstNewPictureAsComposedAndEndsOnAKey) {
  const Desktop desk = GetParam();
  testing::Xvfb xvfb(std::to_string(desk.width) + "x" + std::to_string(desk.height) + "x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(testing::SetDesktopDpi(xvfb.display(), desk.dpi));

  // Picture 1: wider than tall, one colour. Picture 2: 160 x 240 in four quadrants, which the fit
  // doubles to 320 x 480 at x = 160 in the 640 x 480 area.
  QImage first(300, 200, QImage::Format_RGB32);
  first.fill(0x808080);
  QImage second(160, 240, QImage::Format_RGB32);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x) second.setPixel(x, y, 0xFF000000 | kQuadrant[(x >= 80) + 2 * (y >= 120)]);
  const fs::path p1 = base_ / "pictures" / "first.bmp", p2 = base_ / "pictures" / "second.bmp";
  fs::create_directories(p1.parent_path());
  ASSERT_TRUE(first.save(QString::fromStdString(p1.string()), "BMP"));
  ASSERT_TRUE(second.save(QString::fromStdString(p2.string()), "BMP"));
  WriteDataFolder({p1, p2});

  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));

  // The display area is centred on the screen; the picture stands 160 pixels into it.
  const int top = (desk.height - 480) / 2, left = (desk.width - 640) / 2 + 160;
  auto want = [&](int x, int y) {
    const int u = x - left, v = y - top;
    if (u < 0 || u >= 320 || v < 0 || v >= 480) return kBack;
    return kQuadrant[(u >= 160) + 2 * (v >= 240)];
  };
  // From the display area's top row down, every pixel of the screen; the caption stands above.
  std::vector<uint32_t> shot;
  const int off =
      testing::WaitForScreen(xvfb.display(), desk.width, desk.height, [&](const std::vector<uint32_t>& now) {
        shot = now;
        int wrong = 0;
        for (int y = top; y < desk.height; ++y)
          for (int x = 0; x < desk.width; ++x) wrong += now[size_t(y) * desk.width + x] != want(x, y);
        return wrong;
      });
  ASSERT_EQ(off, 0) << "the second picture never stood composed on the screen";

  // The caption's text is 13 pixels high on an unscaled desktop and grows with the desktop's scale.
  int ink_top = top, ink_bottom = -1;
  for (int y = 0; y < top; ++y)
    for (int x = 0; x < desk.width; ++x)
      if (shot[size_t(y) * desk.width + x] != kBack) {
        ink_top = std::min(ink_top, y);
        ink_bottom = y;
      }
  const double font_px = 13.0 * desk.dpi / 96;
  EXPECT_GE(ink_bottom - ink_top + 1, 0.8 * font_px)
      << "caption ink in rows " << ink_top << ".." << ink_bottom;
  EXPECT_LE(ink_bottom - ink_top + 1, 1.25 * font_px)
      << "caption ink in rows " << ink_top << ".." << ink_bottom;

  const fs::path hand_over = runtime_ / "marovinta" / "Master.bmp";
  EXPECT_TRUE(fs::exists(hand_over));
  ASSERT_TRUE(testing::SendSpaceKey(xvfb.display(), "Marovinta_Main"));
  EXPECT_EQ(show.Wait(), 0);
  EXPECT_FALSE(fs::exists(hand_over));
}

INSTANTIATE_TEST_SUITE_P(Scales, ShowOnDesktop,
                         ::testing::Values(Desktop{1024, 768, 96}, Desktop{1024, 768, 144},
                                           Desktop{1024, 768, 192}, Desktop{2048, 1536, 96},
                                           Desktop{2048, 1536, 192}),
                         [](const auto& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) + "_" +
                                  std::to_string(i.param.dpi) + "dpi";
                         });

// The settings window keeps the desktop's scale: twice its size on a desktop at 200%.
TEST_F(ShowEndToEnd, TheSettingsWindowScalesWithTheDesktop) {
  bool no_x = false;
  auto size_at = [&](int dpi) {
    testing::FoundWindow size;
    testing::Xvfb xvfb("2048x1536x24");
    no_x = no_x || xvfb.display().empty();
    if (no_x || !testing::SetDesktopDpi(xvfb.display(), dpi)) return size;
    testing::Child settings({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/c"}, ChildEnv(xvfb));
    testing::WaitUntil(
        [&] {
          size = testing::FindWindow(xvfb.display(), std::string(kSettingsCaption)).value_or(size);
          return size.viewable;
        },
        testing::kPatience, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return size;
  };
  const testing::FoundWindow plain = size_at(96), scaled = size_at(192);
  if (no_x) GTEST_SKIP() << "no Xvfb";
  ASSERT_GT(plain.width, 0) << "no settings window";
  EXPECT_EQ(scaled.width, 2 * plain.width);
  EXPECT_EQ(scaled.height, 2 * plain.height);
}

// A WAV file of one second of a 250 Hz tone, 16-bit mono, at `rate` samples a second.
std::string ToneWav(int rate) {
  std::string pcm;
  for (int i = 0; i < rate; ++i) {
    const auto v = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 250 * i / rate));
    pcm += static_cast<char>(v & 0xFF);
    pcm += static_cast<char>((v >> 8) & 0xFF);
  }
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const auto size = static_cast<uint32_t>(pcm.size()), r = static_cast<uint32_t>(rate);
  return "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(r, 4) + le(2 * r, 4) +
         le(2, 2) + le(16, 2) + "data" + le(size, 4) + pcm;
}

// SDL's close lets the output play out its last buffers: 768 ms for the 8 kHz MP3, six seconds
// for the 1 kHz WAV, which is the one whose ending the bound tells from a drain.
class ShowEndsWithMusic : public ShowEndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShowEndsWithMusic, AtOnce) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  fs::path music = fs::path(MAROVINTA_TEST_DATA) / "music" / GetParam();
  if (music.extension() == ".wav") {
    music = base_ / "music" / "tone-1khz.wav";
    Put(music, ToneWav(1000));
  }
  WriteDataFolder(PlainPictures(), music);
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));

  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), "Marovinta_Main"); }))
      << "the show never took the keyboard";
  // SDL plays on a thread of its own once the output is open.
  ASSERT_TRUE(WaitUntil([&] { return HasThread(show.pid(), "SDLAudio"); })) << "the music never started";

  const Ending e = PressAndWaitForExit(show, xvfb.display(), "space");
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(e.after_key, kPromptExit);
}

INSTANTIATE_TEST_SUITE_P(Music, ShowEndsWithMusic, ::testing::Values("tone.mp3", "tone.wav"),
                         [](const auto& i) { return std::string(i.param).substr(5); });

// With the whole screen as the display area the form itself has nothing left to paint; the show
// still takes the keyboard once the server has mapped it, so a key ends it whatever has the focus.
TEST_F(ShowEndToEnd, TheWholeScreenShowHoldsTheKeyboard) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  WriteDataFolder(PlainPictures(), {}, 3);
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));

  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), "Marovinta_Main"); }))
      << "the show never took the keyboard";
  const Ending e = PressAndWaitForExit(show, xvfb.display(), "space");
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(e.after_key, kPromptExit);
}

TEST_F(ShowEndToEnd, EndsAtOnceAfterTheStartUpMessage) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  WriteDataFolder({});  // no pictures: the start-up says so and ends
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));

  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), std::string(kMessageTitle)); }))
      << "no message box with the keyboard";

  const Ending e = PressAndWaitForExit(show, xvfb.display(), "Return");
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(e.after_key, kPromptExit);
}

// --- On a desktop with a window manager and a task bar ------------------------------------

constexpr int kScreenW = 1024, kScreenH = 768;

// A window manager with a task bar at the bottom of the screen, in its default setup (a home of
// its own holds no preferences), ready once it manages the screen and its task bar stands.
class ManagedDesktop {
 public:
  ManagedDesktop(const testing::Xvfb& xvfb, const std::filesystem::path& home)
      : manager_({testing::ProgramPath("icewm")}, {"DISPLAY=" + xvfb.display(), "HOME=" + home.string()}) {
    ready_ = WaitUntil([&] {
      return testing::WindowManagerReady(xvfb.display()) &&
             testing::WorkAreaHeight(xvfb.display()) + kTaskBarRows <= kScreenH;
    });
  }
  static bool Installed() { return !testing::ProgramPath("icewm").empty(); }
  bool ready() const { return ready_; }

  // The task bar stands once the work area leaves at least this many rows of the screen to it.
  static constexpr int kTaskBarRows = 20;

 private:
  testing::Child manager_;
  bool ready_ = false;
};

// The windows of the process that a task bar lists: those the manager manages without the
// skip-task-bar state.
std::vector<std::string> InTaskBar(const std::string& display, pid_t pid) {
  std::vector<std::string> listed;
  for (const testing::ManagedWindow& w : testing::ManagedWindows(display))
    if (w.pid == pid && !w.skip_taskbar) listed.push_back(w.name);
  return listed;
}

// The show covers the whole screen, task bar included, stays above a window another program maps
// while it runs, lists itself in no task bar, and keeps every key from the window that had the
// focus.
TEST_F(ShowEndToEnd, CoversTheDesktopOfAWindowManager) {
  if (!ManagedDesktop::Installed()) GTEST_SKIP() << "no icewm";
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  const ManagedDesktop desktop(xvfb, base_);
  ASSERT_TRUE(desktop.ready()) << "the window manager and its task bar never came up";

  // The terminal the user worked in: it has the focus, and a key does reach it.
  testing::PlainWindow terminal(xvfb.display(), "terminal", 100, 100, 300, 200, 0xFFFFFF);
  ASSERT_TRUE(WaitUntil([&] { return terminal.TakeFocus(); })) << "the terminal never took the focus";
  ASSERT_TRUE(testing::PressKey(xvfb.display(), "a"));
  ASSERT_TRUE(WaitUntil([&] { return terminal.KeyPresses() == 1; })) << "a key never reached the terminal";

  WriteDataFolder(PlainPictures());
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));
  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), "Marovinta_Main"); }))
      << "the show never took the keyboard";
  const std::optional<testing::FoundWindow> window = testing::FindWindow(xvfb.display(), "Marovinta_Main");
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->viewable);
  EXPECT_EQ(std::vector<int>({window->x, window->y, window->width, window->height}),
            std::vector<int>({0, 0, kScreenW, kScreenH}));
  EXPECT_EQ(InTaskBar(xvfb.display(), show.pid()), std::vector<std::string>{});

  // Other programs map windows beside the display area while the show runs: one the manager
  // manages, and a notice it does not, which comes on top of every window.
  const int oy = 300, ow = 150, oh = 150;
  const int ox[] = {20, 850};
  testing::PlainWindow other(xvfb.display(), "other", ox[0], oy, ow, oh, 0xFF00FF);
  testing::PlainWindow notice(xvfb.display(), "notice", ox[1], oy, ow, oh, 0x00FFFF, true);
  ASSERT_TRUE(WaitUntil([&] { return other.Viewable() && notice.Viewable(); }));
  // The form's own background, wherever the display area is not: the bottom rows, where the task
  // bar stood, and the other windows' places.
  const int off =
      testing::WaitForScreen(xvfb.display(), kScreenW, kScreenH, [&](const std::vector<uint32_t>& now) {
        int wrong = 0;
        for (int y = 0; y < kScreenH; ++y)
          for (int x = 0; x < kScreenW; ++x) {
            const bool bottom = y >= kScreenH - 30;
            const bool place = y >= oy && y < oy + oh && ((x >= ox[0] && x < ox[0] + ow) || x >= ox[1]);
            if (bottom || place) wrong += now[size_t(y) * kScreenW + x] != kBack;
          }
        return wrong;
      });
  EXPECT_EQ(off, 0) << "pixels of the task bar or of another window stayed on the screen";

  const Ending e = PressAndWaitForExit(show, xvfb.display(), "space");
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(terminal.KeyPresses(), 1) << "the show's key reached the terminal";
  EXPECT_EQ(other.KeyPresses(), 0) << "the show's key reached the other window";
}

TEST_F(ShowEndToEnd, TheSettingsWindowIsInNoTaskBar) {
  if (!ManagedDesktop::Installed()) GTEST_SKIP() << "no icewm";
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  const ManagedDesktop desktop(xvfb, base_);
  ASSERT_TRUE(desktop.ready()) << "the window manager and its task bar never came up";

  WriteDataFolder(PlainPictures());
  testing::Child settings({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/c"}, ChildEnv(xvfb));
  const auto managed = [&] {
    for (const testing::ManagedWindow& w : testing::ManagedWindows(xvfb.display()))
      if (w.pid == settings.pid() && w.name == kSettingsCaption) return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil(managed)) << "the manager never took the settings window";
  EXPECT_EQ(InTaskBar(xvfb.display(), settings.pid()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mv
