// The whole program under Xvfb: a data folder with two pictures, "/s", the first transition's
// NEW picture on the screen where the composition puts it, and a key that ends the show.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/settings_store.h"
#include "platform/files/paths.h"
#include "tests/show/x_keys.h"
#include "tests/winmgr/screenshot.h"
#include "tests/winmgr/x_session.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr uint32_t kBack = 0x203040;  // 0xRRGGBB, as screenshots read
constexpr uint32_t kQuadrant[4] = {0xC80000, 0x00C800, 0x0000C8, 0xC8C800};

void Put(const fs::path& host, std::string_view bytes) {
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

class ShowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "mv-show-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    runtime_ = base_ / "run";
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // Group 0 shows 640 x 480 fitted, in sequential order, changing every 10 seconds, on kBack.
  void WriteDataFolder(const std::vector<fs::path>& pictures) {
    SettingsRecord rec = SettingsRecord::Defaults();
    rec.S_Size[0] = 0;
    rec.S_Fit[0] = 1;
    rec.S_Trans_Seq[0] = 0;
    rec.S_Img_Seq[0] = 0;
    rec.S_Secs[0] = 10;
    rec.S_Speed[0] = 5;
    rec.S_Color[0] = static_cast<int32_t>(((kBack & 0xFF) << 16) | (kBack & 0xFF00) | (kBack >> 16));
    const fs::path data = base_ / "c" / "Marovinta";
    Put(data / "Marovinta_S.rdm", rec.Encode());
    std::string list;
    for (const fs::path& p : pictures) list += ListRecord{files::WindowsPath(p).value()}.Encode();
    Put(data / "Marovinta_0.rdm", list);
  }

  fs::path base_, runtime_;
};

TEST_F(ShowEndToEnd, ShowsTheFirstNewPictureAndEndsOnAKey) {
  testing::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";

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

  std::vector<std::string> env = testing::XcbEnv(xvfb.display());
  env.push_back("MAROVINTA_C_DRIVE=" + (base_ / "c").string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
  testing::Child show({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/s"}, env);

  // Display is centred: (192, 144); the picture lands at (352, 144) .. (671, 623).
  const int left = (kScreenW - 640) / 2 + 160, top = (kScreenH - 480) / 2;
  struct Probe {
    int x, y;
    uint32_t want;
  };
  const Probe probes[] = {
      {left, top, kQuadrant[0]},
      {left + 80, top + 120, kQuadrant[0]},
      {left + 240, top + 120, kQuadrant[1]},
      {left + 80, top + 360, kQuadrant[2]},
      {left + 240, top + 360, kQuadrant[3]},
      {left + 319, top + 479, kQuadrant[3]},
      {left + 159, top + 239, kQuadrant[0]},
      {left + 160, top + 240, kQuadrant[3]},
      {left - 1, top + 200, kBack},    // Display's background beside the picture
      {left + 320, top + 200, kBack},  // and on the other side
      {100, 400, kBack},               // the window around Display
  };
  std::vector<uint32_t> shot;
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shot = testing::Screenshot(xvfb.display(), kScreenW, kScreenH);
    if (shot.size() != size_t(kScreenW) * kScreenH) continue;
    shown = true;
    for (const Probe& p : probes) shown = shown && shot[size_t(p.y) * kScreenW + p.x] == p.want;
  }
  ASSERT_TRUE(shown) << "the second picture never stood composed on the screen";
  for (const Probe& p : probes) EXPECT_EQ(shot[size_t(p.y) * kScreenW + p.x], p.want) << p.x << "," << p.y;

  const fs::path hand_over = runtime_ / "marovinta" / "Master.bmp";
  EXPECT_TRUE(fs::exists(hand_over));
  ASSERT_TRUE(testing::SendSpaceKey(xvfb.display(), "Marovinta_Main"));
  EXPECT_EQ(show.Wait(10000), 0);
  EXPECT_FALSE(fs::exists(hand_over));
}

}  // namespace
}  // namespace mv
