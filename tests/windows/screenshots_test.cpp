// The two windows on a real (virtual) X screen: each is drawn where its layout puts it, and the
// screenshots are kept in the build folder (windows-screens/) to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "engine/settings_store.h"
#include "platform/files/paths.h"
#include "tests/startup/data_folder.h"
#include "tests/winmgr/qt_app.h"
#include "tests/winmgr/screenshot.h"
#include "tests/winmgr/x_session.h"

namespace mv::windows::testing {
namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

class ScreenshotTest : public mv::testing::DataFolderTest {
 protected:
  // Runs the demo on a private X server and grabs the screen once the window is up.
  QImage Shoot(const std::string& which) {
    mv::testing::Xvfb x;
    if (x.display().empty()) return {};
    std::vector<std::string> env = mv::testing::XcbEnv(x.display());
    env.push_back("MAROVINTA_C_DRIVE=" + c_.string());
    mv::testing::Child demo({std::string(MAROVINTA_BIN_DIR) + "/windows_demo", which}, env);
    if (demo.ReadLine() != "shown") return {};
    const std::vector<uint32_t> px = mv::testing::Screenshot(x.display(), kScreenW, kScreenH);
    if (px.size() != size_t{kScreenW} * kScreenH) return {};
    QImage img(kScreenW, kScreenH, QImage::Format_RGB32);
    for (int y = 0; y < kScreenH; ++y)
      for (int i = 0; i < kScreenW; ++i) img.setPixel(i, y, 0xFF000000u | px[size_t(y) * kScreenW + i]);
    const std::filesystem::path dir = std::filesystem::path(MAROVINTA_BIN_DIR) / ".." / "windows-screens";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / (which + ".png")).string()));
    return img;
  }
  // Three pictures in group 0, shown with their thumbnail; group 2 holds one.
  void PutData() {
    std::string list;
    for (const char* name : {"card_24bit.bmp", "card_baseline.jpg", "card_animated.gif"})
      list +=
          ListRecord{
              files::WindowsPath(std::filesystem::path(MAROVINTA_TEST_DATA) / "pictures" / name).value()}
              .Encode();
    Put(Data("Marovinta_0.rdm"), list);
    Put(Data("Marovinta_2.rdm"), list.substr(0, 255));
    SettingsRecord rec = SettingsRecord::Defaults();
    rec.S_Preview[0] = 1;
    rec.S_Color[0] = 0x00804020;
    Put(Data("Marovinta_S.rdm"), rec.Encode());
  }
  static bool Bluish(QRgb c) { return qBlue(c) > qRed(c) + 30; }
  static bool Light(QRgb c) { return qGray(c) > 170; }
  static bool Reddish(QRgb c) { return qRed(c) > qGreen(c) + 60; }
};

TEST_F(ScreenshotTest, TheSettingsWindowStandsCentredWithItsLook) {
  PutData();
  const QImage img = Shoot("settings");
  ASSERT_FALSE(img.isNull());
  const int x = (kScreenW - 577) / 2, y = (kScreenH - 493) / 2;  // 223, 137
  EXPECT_FALSE(Bluish(img.pixel(x - 3, y + 100)));               // the desktop beside it
  EXPECT_TRUE(Bluish(img.pixel(x + 300, y + 10)));               // title bar
  EXPECT_TRUE(Reddish(img.pixel(x + 556 + 2, y + 4 + 7)));       // exit button
  EXPECT_TRUE(Light(img.pixel(x + 7, y + 20 + 300)));            // marble between the panels
  EXPECT_EQ(img.pixel(x + 2 + 448 + 2 + 40 + 10, y + 20 + 2 + 48 + 2 + 188 + 10) & 0xFFFFFF,
            0x204080u);  // swatch
}

TEST_F(ScreenshotTest, TheScheduleWindowStandsCentredOverTheSettingsWindow) {
  PutData();
  const QImage img = Shoot("schedule");
  ASSERT_FALSE(img.isNull());
  const int x = (kScreenW - 421) / 2, y = (kScreenH - 397) / 2;  // 301, 185
  EXPECT_TRUE(Bluish(img.pixel(x + 200, y + 10)));
  EXPECT_TRUE(Reddish(img.pixel(x + 396 + 2, y + 4 + 7)));
  EXPECT_TRUE(Light(img.pixel(x + 7, y + 20 + 200)));
}

}  // namespace
}  // namespace mv::windows::testing
