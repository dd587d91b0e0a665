// The whole program under Xvfb, as the end-to-end tests start it: a private drive C: and runtime
// folder, a data folder whose group 0 shows the given pictures, and the show's end by a key.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine/startup.h"
#include "platform/files/paths.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wait.h"
#include "tests/support/x_input.h"
#include "tests/support/x_session.h"

namespace mv {

namespace fs = std::filesystem;
using testing::WaitUntil;

constexpr uint32_t kBack = 0x203040;  // 0xRRGGBB, as screenshots read

class ShowEndToEnd : public testing::TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    runtime_ = base_ / "run";
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
  }

  // Group 0 shows 640 x 480 fitted, in sequential order, changing every 10 seconds, on kBack,
  // with the music file when one is given.
  void WriteDataFolder(const std::vector<fs::path>& pictures, const fs::path& music = {},
                       int16_t size_kind = 0) {
    SettingsRecord rec = SettingsRecord::Defaults();
    rec.S_Size[0] = size_kind;
    rec.S_Fit[0] = 1;
    rec.S_Trans_Seq[0] = 0;
    rec.S_Img_Seq[0] = 0;
    rec.S_Secs[0] = 10;
    rec.S_Speed[0] = 5;
    rec.S_Color[0] = static_cast<int32_t>(((kBack & 0xFF) << 16) | (kBack & 0xFF00) | (kBack >> 16));
    const fs::path data = c_ / "Marovinta";
    Put(data / "Marovinta_S.rdm", rec.Encode());
    std::string list;
    for (const fs::path& p : pictures) list += ListRecord{files::WindowsPath(p).value()}.Encode();
    Put(data / "Marovinta_0.rdm", list);
    if (!music.empty()) {
      rec.S_Bgm[0] = 2;
      Put(data / "Marovinta_S.rdm", rec.Encode());
      Put(data / "Marovinta.ini", "[" + std::string(kIniSection) + "]\r\n" + std::string(kBgmKeyPrefix) +
                                      "0=" + files::WindowsPath(music).value() + "\r\n");
    }
  }

  // Two one-colour pictures for a show that only has to run.
  std::vector<fs::path> PlainPictures() {
    std::vector<fs::path> paths;
    for (const uint32_t colour : {0x808080u, 0x406080u}) {
      QImage img(64, 48, QImage::Format_RGB32);
      img.fill(colour);
      paths.push_back(base_ / "pictures" / ("p" + std::to_string(paths.size()) + ".bmp"));
      fs::create_directories(paths.back().parent_path());
      EXPECT_TRUE(img.save(QString::fromStdString(paths.back().string()), "BMP"));
    }
    return paths;
  }

  std::vector<std::string> ChildEnv(const testing::Xvfb& xvfb) const {
    std::vector<std::string> env = testing::XcbEnv(xvfb.display());
    env.push_back("MAROVINTA_C_DRIVE=" + c_.string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    env.push_back("SDL_AUDIODRIVER=dummy");
    // No system bus, so no login manager of the machine reaches a test.
    env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (base_ / "no-bus").string());
    return env;
  }

  fs::path runtime_;
};

// Whether the process has a thread whose name starts with `prefix`.
inline bool HasThread(pid_t pid, std::string_view prefix) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// How a child ended: its exit code and how long after the ending cause it was gone.
struct Ending {
  int code = -1;
  std::chrono::milliseconds after_key{0};
};

// Whether the child has ended; it is left for the object to reap.
inline bool Ended(const testing::Child& child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

// Waits for the child to end, timed from `since`.
inline Ending WaitForExit(testing::Child& child, std::chrono::steady_clock::time_point since) {
  Ending e;
  WaitUntil([&] { return Ended(child); });
  e.after_key =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
  e.code = child.Wait(100);
  return e;
}

// Presses the key, then waits for the child to end.
inline Ending PressAndWaitForExit(testing::Child& child, const std::string& display, const std::string& key) {
  if (!testing::PressKey(display, key)) return {};
  return WaitForExit(child, std::chrono::steady_clock::now());
}

// The ending input reaches the program through the X server and its event loop; the program itself
// must be gone at once after it. The bound leaves a loaded machine, sanitizers and all, room for
// that path, and is still well under what a close that lets the sound drain costs on 1 kHz sound.
constexpr std::chrono::milliseconds kPromptExit{2000};

}  // namespace mv
