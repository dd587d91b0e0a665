// The show beside a client that already holds the keyboard when it starts (a screen locker, or
// any grab): the show leaves the screen to it instead of taking turns with it on top, and takes
// the keyboard as soon as it is free; the same when another client unmaps the show's window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "tests/app/show_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/x_desktop.h"

namespace mv {
namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr uint32_t kLockerColour = 0x20A020;
// How long the show and the client that holds the keyboard are watched side by side. Two
// programs that raise themselves over each other restack many times a second.
constexpr std::chrono::seconds kSideBySide{3};
constexpr int kMostRestacks = 10;

enum class Holder { ScreenLocker, KeyboardGrab };

class HeldKeyboard : public ShowEndToEnd, public ::testing::WithParamInterface<Holder> {};

TEST_P(HeldKeyboard, TheShowLeavesTheScreenToItAndTakesTheKeyboardOnceFree) {
  const bool locker = GetParam() == Holder::ScreenLocker;
  if (locker && testing::ProgramPath("i3lock").empty()) GTEST_SKIP() << "no i3lock";
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";

  std::optional<testing::Child> screen_locker;
  std::optional<testing::KeyboardHolder> grab;
  if (locker) {
    screen_locker.emplace(std::vector<std::string>{testing::ProgramPath("i3lock"), "-n", "-c", "20a020"},
                          std::vector<std::string>{"DISPLAY=" + xvfb.display()});
  } else {
    grab.emplace(xvfb.display());
    ASSERT_TRUE(grab->held());
  }
  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardHeldByAClient(xvfb.display()); }))
      << "the keyboard was never held before the show";

  WriteDataFolder(PlainPictures());
  testing::RestackCounter restacks(xvfb.display());
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));
  ASSERT_TRUE(WaitUntil([&] { return testing::WindowMapped(xvfb.display(), "Marovinta_Main"); }))
      << "the show never mapped its window";
  // Beside a windowless grab, another program maps a window of its own once the show's start has
  // put the show on top (its background stands where the window comes): what holds the keyboard
  // keeps the screen, so the show does not come back above that window.
  const int nx = 20, ny = 300, n_size = 150;
  const size_t n_probe = size_t(ny + n_size / 2) * kScreenW + nx + n_size / 2;
  constexpr uint32_t kNoticeColour = 0xFF00FF;
  std::optional<testing::PlainWindow> notice;
  if (!locker) {
    ASSERT_EQ(testing::WaitForScreen(xvfb.display(), kScreenW, kScreenH,
                                     [&](const std::vector<uint32_t>& now) { return now[n_probe] != kBack; }),
              0)
        << "the show's background never stood on the screen";
    notice.emplace(xvfb.display(), "notice", nx, ny, n_size, n_size, kNoticeColour, true);
    ASSERT_TRUE(WaitUntil([&] { return notice->Viewable(); }));
  }
  std::this_thread::sleep_for(kSideBySide);
  EXPECT_LE(restacks.Count(), kMostRestacks) << "the show and the keyboard's holder took turns on top";
  const std::vector<uint32_t> shot = testing::Screenshot(xvfb.display(), kScreenW, kScreenH);
  ASSERT_FALSE(shot.empty());
  if (locker)
    EXPECT_EQ(shot[size_t(kScreenH / 2) * kScreenW + kScreenW / 2], kLockerColour)
        << "the locker does not stand on top";
  else
    EXPECT_EQ(shot[n_probe], kNoticeColour) << "the show came back above another window without the keyboard";

  // The holder lets the keyboard go (the locker is unlocked): the show takes it, with no redraw of
  // its window when nothing covered it, and the next key ends the show, not the application under it.
  if (locker)
    screen_locker.reset();
  else
    grab->Release();
  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardHeldByAClient(xvfb.display()); }))
      << "the show never took the keyboard once it was free";
  const Ending e = PressAndWaitForExit(show, xvfb.display(), "space");
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(e.after_key, kPromptExit);
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldKeyboard, ::testing::Values(Holder::ScreenLocker, Holder::KeyboardGrab),
                         [](const auto& i) {
                           return i.param == Holder::ScreenLocker ? "ScreenLocker" : "KeyboardGrab";
                         });

// Another client unmaps the show's window, which loses the keyboard with it: the show maps it
// again and takes the keyboard back, so keys never reach the applications under it.
TEST_F(ShowEndToEnd, TakesTheKeyboardBackWhenAnotherClientUnmapsItsWindow) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  WriteDataFolder(PlainPictures());
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, ChildEnv(xvfb));
  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardHeldByAClient(xvfb.display()); }))
      << "the show never took the keyboard";

  ASSERT_TRUE(testing::UnmapWindow(xvfb.display(), "Marovinta_Main"));
  ASSERT_TRUE(WaitUntil([&] {
    return testing::WindowMapped(xvfb.display(), "Marovinta_Main") &&
           testing::KeyboardHeldByAClient(xvfb.display());
  })) << "the show never came back with the keyboard";
  const Ending e = PressAndWaitForExit(show, xvfb.display(), "space");
  EXPECT_EQ(e.code, 0);
}

}  // namespace
}  // namespace mv
