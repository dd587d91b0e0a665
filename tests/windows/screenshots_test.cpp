// The two windows on a real (virtual) X screen: each is drawn where its layout puts it and answers
// a click of the X pointer on a list row; the screenshots are kept in the build folder
// (windows-screens/) to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "platform/files/paths.h"
#include "tests/support/qt_app.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_drive.h"
#include "tests/support/x_input.h"
#include "tests/support/x_session.h"

namespace mv::windows::testing {
namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

class ScreenshotTest : public mv::testing::DataFolderTest {
 protected:
  // The demo showing a window on a private X server, and where the user clicks next.
  struct Session {
    mv::testing::Xvfb x;
    std::unique_ptr<mv::testing::Child> demo;
    QPoint click;
    QRect look;  // where the click shows
  };
  std::unique_ptr<Session> Start(const std::string& which) {
    auto s = std::make_unique<Session>();
    if (s->x.display().empty()) return nullptr;
    std::vector<std::string> env = mv::testing::XcbEnv(s->x.display());
    env.push_back("MAROVINTA_C_DRIVE=" + c_.string());
    s->demo = std::make_unique<mv::testing::Child>(
        std::vector<std::string>{std::string(MAROVINTA_BIN_DIR) + "/windows_demo", which}, env);
    std::istringstream line(s->demo->ReadLine());
    std::string word;
    int v[6];
    if (!(line >> word >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) || word != "shown") return nullptr;
    s->click = {v[0], v[1]};
    s->look = {v[2], v[3], v[4], v[5]};
    return s;
  }
  // Grabs the screen until `shows` holds (the server and the window may still be drawing, the
  // window still opening) or the patience runs out; the last grab, kept in the build folder
  // (windows-screens/) as name.png. A null image when the screen cannot be read.
  QImage GrabWhen(const Session& s, const std::string& name,
                  const std::function<bool(const QImage&)>& shows) {
    QImage img;
    mv::testing::WaitForScreen(s.x.display(), kScreenW, kScreenH, [&](const std::vector<uint32_t>& px) {
      img = QImage(kScreenW, kScreenH, QImage::Format_RGB32);
      for (int y = 0; y < kScreenH; ++y)
        for (int i = 0; i < kScreenW; ++i) img.setPixel(i, y, 0xFF000000u | px[size_t(y) * kScreenW + i]);
      return shows(img) ? 0 : 1;
    });
    if (img.isNull()) return img;
    const std::filesystem::path dir = std::filesystem::path(MAROVINTA_BIN_DIR) / ".." / "windows-screens";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / (name + ".png")).string()));
    return img;
  }
  // Clicks as a user's mouse does, then grabs the screen until `shows` holds.
  QImage ClickAndWait(const Session& s, const std::string& name,
                      const std::function<bool(const QImage&)>& shows) {
    if (!mv::testing::ClickScreenAt(s.x.display(), s.click.x(), s.click.y())) return {};
    return GrabWhen(s, name, shows);
  }
  // How many pixels of the rectangle have the colour.
  static int Count(const QImage& img, const QRect& r, const std::function<bool(QRgb)>& is) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += is(img.pixel(x, y) & 0xFFFFFF);
    return n;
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

TEST_F(ScreenshotTest, TheSettingsWindowStandsCentredAndAClickOnARowShowsItsThumbnail) {
  PutData();
  const auto s = Start("settings");
  ASSERT_NE(s, nullptr);
  const int x = (kScreenW - 577) / 2, y = (kScreenH - 493) / 2;  // 223, 137
  const QPoint title(x + 300, y + 10), exit(x + 556 + 2, y + 4 + 7), marble(x + 7, y + 20 + 300),
      swatch(x + 2 + 448 + 2 + 40 + 10, y + 20 + 2 + 48 + 2 + 188 + 10);
  const auto empty = [](QRgb c) { return c == 0xE0E0E0; };
  const int area = s->look.width() * s->look.height();
  const QImage img = GrabWhen(*s, "settings", [&](const QImage& now) {
    return Bluish(now.pixel(title)) && Reddish(now.pixel(exit)) && Light(now.pixel(marble)) &&
           (now.pixel(swatch) & 0xFFFFFF) == 0x204080u && Count(now, s->look, empty) == area;
  });
  ASSERT_FALSE(img.isNull());
  EXPECT_FALSE(Bluish(img.pixel(x - 3, y + 100)));  // the desktop beside it
  EXPECT_TRUE(Bluish(img.pixel(title)));
  EXPECT_TRUE(Reddish(img.pixel(exit)));
  EXPECT_TRUE(Light(img.pixel(marble)));  // between the panels
  EXPECT_EQ(img.pixel(swatch) & 0xFFFFFF, 0x204080u);
  EXPECT_EQ(Count(img, s->look, empty), area);  // no thumbnail before the click

  const QImage clicked = ClickAndWait(
      *s, "settings-clicked", [&](const QImage& now) { return Count(now, s->look, empty) < area / 2; });
  ASSERT_FALSE(clicked.isNull());
  EXPECT_LT(Count(clicked, s->look, empty), area / 2);
}

TEST_F(ScreenshotTest, TheScheduleWindowStandsCentredAndAClickOnAnHourEnablesTheGroups) {
  PutData();
  const auto s = Start("schedule");
  ASSERT_NE(s, nullptr);
  const int x = (kScreenW - 421) / 2, y = (kScreenH - 397) / 2;  // 301, 185
  const QPoint title(x + 200, y + 10), exit(x + 396 + 2, y + 4 + 7), marble(x + 7, y + 20 + 200);
  // Group 0 holds three pictures: its digit turns from dimmed to black.
  const auto black = [](QRgb c) { return c == 0; };
  const QImage img = GrabWhen(*s, "schedule", [&](const QImage& now) {
    return Bluish(now.pixel(title)) && Reddish(now.pixel(exit)) && Light(now.pixel(marble)) &&
           Count(now, s->look, black) == 0;
  });
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(Bluish(img.pixel(title)));
  EXPECT_TRUE(Reddish(img.pixel(exit)));
  EXPECT_TRUE(Light(img.pixel(marble)));
  EXPECT_EQ(Count(img, s->look, black), 0);
  const QImage clicked =
      ClickAndWait(*s, "schedule-clicked", [&](const QImage& now) { return Count(now, s->look, black) > 0; });
  ASSERT_FALSE(clicked.isNull());
  EXPECT_GT(Count(clicked, s->look, black), 0);
}

}  // namespace
}  // namespace mv::windows::testing
