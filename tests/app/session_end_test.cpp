// The show ends as a key ends it when its session is asked to lock, when the system is about to
// sleep, and on the signals that ask a process to end: the screen locker started at that moment
// takes the keyboard and the screen, and the show leaves no more files behind than after a key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/show_fixture.h"
#include "tests/support/login_manager.h"
#include "tests/support/screenshot.h"
#include "tests/support/x_desktop.h"
#include "tests/support/x_input.h"

namespace mv {
namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

// The show, its standard error (the verbose log) on the output the test reads.
std::vector<std::string> ShowWithLog() {
  return {"/bin/sh", "-c", "exec \"$0\" /s 2>&1", std::string(MAROVINTA_BIN_DIR) + "/marovinta"};
}

// Reads the show's output until a line holds `text`; false when the output ends first or the
// line does not come in time (the show goes on logging its picture changes meanwhile).
bool LogSays(testing::Child& show, std::string_view text) {
  const auto end = std::chrono::steady_clock::now() + testing::kPatience;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const std::string line = show.ReadLine(static_cast<int>(left.count()));
    if (line.empty()) return false;
    if (line.find(text) != std::string::npos) return true;
  }
}

// --- The session asked to lock, the system about to sleep -----------------------------------

struct LockTrigger {
  const char* name;
  const char* session_id;  // XDG_SESSION_ID; empty: the show looks its session up by its process
  std::function<bool(testing::LoginManager&)> send;
};
void PrintTo(const LockTrigger& t, std::ostream* os) {
  *os << t.name;
}

class ShowEndsForTheLocker : public ShowEndToEnd, public ::testing::WithParamInterface<LockTrigger> {};

TEST_P(ShowEndsForTheLocker, WhichTakesTheKeyboardAndTheScreen) {
  const LockTrigger& trigger = GetParam();
  if (!testing::LoginManager::Installed()) GTEST_SKIP() << "no dbus-daemon, dbus-send or python3-dbusmock";
  const std::string locker = testing::ProgramPath("i3lock");
  if (locker.empty()) GTEST_SKIP() << "no i3lock";
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  testing::LoginManager manager(base_);
  ASSERT_TRUE(manager.ready()) << "the login manager never came on its bus";
  ASSERT_TRUE(manager.AddSession("c1"));
  if (std::string_view(trigger.session_id).empty()) {
    ASSERT_TRUE(manager.AnswerSessionOfAnyProcess("c1"));
  }

  WriteDataFolder(PlainPictures());
  std::vector<std::string> env = ChildEnv(xvfb);
  env.insert(env.end(), {"DBUS_SYSTEM_BUS_ADDRESS=" + manager.address(),
                         "XDG_SESSION_ID=" + std::string(trigger.session_id), "MAROVINTA_VERBOSE=1"});
  testing::Child show(ShowWithLog(), env);
  ASSERT_TRUE(LogSays(show, "lock requests of session /org/freedesktop/login1/session/c1 are heard"));
  ASSERT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), "Marovinta_Main"); }))
      << "the show never took the keyboard";

  // The locker starts as the signal goes out, as one started on that signal does.
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(trigger.send(manager));
  testing::Child lock({locker, "-n", "-c", "20a020"}, {"DISPLAY=" + xvfb.display()});
  const Ending e = WaitForExit(show, sent);
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(e.after_key, kPromptExit);

  // A locker that cannot take the keyboard gives up within a second or two.
  EXPECT_FALSE(WaitUntil([&] { return Ended(lock); }, std::chrono::seconds(4))) << "the locker gave up";
  EXPECT_TRUE(testing::KeyboardHeldByAClient(xvfb.display())) << "no one holds the keyboard";
  const std::vector<uint32_t> shot = testing::Screenshot(xvfb.display(), kScreenW, kScreenH);
  ASSERT_EQ(shot.size(), size_t{kScreenW * kScreenH});
  EXPECT_EQ(shot[size_t{kScreenH / 2} * kScreenW + kScreenW / 2], 0x20a020u) << "the locker's colour";
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, ShowEndsForTheLocker,
    ::testing::Values(LockTrigger{"Lock", "c1", [](testing::LoginManager& m) { return m.Lock("c1"); }},
                      LockTrigger{"Sleep", "c1",
                                  [](testing::LoginManager& m) { return m.PrepareForSleep(true); }},
                      LockTrigger{"LockOfTheSessionOfItsProcess", "",
                                  [](testing::LoginManager& m) { return m.Lock("c1"); }}),
    [](const auto& i) { return std::string(i.param.name); });

// --- The signals that ask a process to end ----------------------------------------------------

struct EndSignal {
  const char* name;
  int signo;
};
void PrintTo(const EndSignal& s, std::ostream* os) {
  *os << s.name;
}

class ShowEndsOnSignal : public ShowEndToEnd, public ::testing::WithParamInterface<EndSignal> {};

// The entries under `folder`, relative to it, sorted; folders end in '/'.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    entries.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_P(ShowEndsOnSignal, AsAKeyEndsIt) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  WriteDataFolder(PlainPictures());

  // A show in a runtime folder of its own, ended by `end`: what it leaves there.
  const auto run = [&](const std::string& folder, const std::function<Ending(testing::Child&)>& end) {
    const fs::path runtime = base_ / folder;
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::vector<std::string> env = ChildEnv(xvfb);
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "MAROVINTA_VERBOSE=1"});
    testing::Child show(ShowWithLog(), env);
    // The fixture gives no system bus: the show runs as ever and says what it will not hear.
    EXPECT_TRUE(LogSays(show, "lock requests will not be heard: no system bus"));
    EXPECT_TRUE(WaitUntil([&] { return testing::KeyboardGoesTo(xvfb.display(), "Marovinta_Main"); }))
        << "the show never took the keyboard";
    EXPECT_TRUE(fs::exists(runtime / "marovinta" / "Master.bmp"));
    const Ending e = end(show);
    EXPECT_EQ(e.code, 0);
    EXPECT_LT(e.after_key, kPromptExit);
    return Listing(runtime);
  };
  const std::vector<std::string> after_key = run(
      "run-key", [&](testing::Child& show) { return PressAndWaitForExit(show, xvfb.display(), "space"); });
  const std::vector<std::string> after_signal = run("run-signal", [&](testing::Child& show) {
    const auto sent = std::chrono::steady_clock::now();
    ::kill(show.pid(), GetParam().signo);
    return WaitForExit(show, sent);
  });
  EXPECT_EQ(after_signal, after_key);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShowEndsOnSignal,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGHUP", SIGHUP},
                                           EndSignal{"SIGINT", SIGINT}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace mv
