/*
 * Checks the built-in preview pictures and how the program behaves in its preview and start-up
 * modes. The unit tests decode each picture. They then call ShowPreview on a loaded PreviewWindow
 * with the shared generator scripted, so the chosen picture is known, and read back the masters'
 * pixels. PreviewInHost runs the built program with /p inside a window on a private X server at
 * three DPI settings and polls the host's pixels. ProgramRun starts the program headless with
 * other mode letters and inspects the temporary data folder afterwards.
 */
#include "engine/preview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <thread>

#include "engine/settings_store.h"
#include "platform/gdi/gdi.h"
#include "platform/pictures/pictures.h"
#include "platform/system/random.h"
#include "platform/winmgr/winmgr.h"
#include "tests/engine/x_host.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wait.h"
#include "tests/support/x_desktop.h"
#include "tests/support/x_session.h"

namespace mv {
namespace {

// A failed decode yields a null QImage, whose zero width then fails the size assertions instead of
// failing later on a pixel read.
QImage Picture(int k) {
  return pictures::DecodePicture(PreviewPictureBytes(k)).value_or(QImage());
}

TEST(Preview, ThreeBuiltInColourPictures) {
  std::set<QRgb> firsts;
  for (int k = 0; k < kPreviewPictures; ++k) {
    const QImage img = Picture(k);
    ASSERT_EQ(img.width(), 200) << k;
    ASSERT_EQ(img.height(), 150) << k;
    std::set<QRgb> colours;
    bool grey = true;
    // Sampling every third pixel gives 50 × 67 points; more than 100 distinct colours, and any
    // point with unequal channels, rule out a flat or grey picture.
    for (int y = 0; y < 150; y += 3)
      for (int x = 0; x < 200; x += 3) {
        const QRgb c = img.pixel(x, y);
        colours.insert(c);
        grey = grey && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
      }
    EXPECT_GT(colours.size(), 100u) << k;
    EXPECT_FALSE(grey) << k;
    firsts.insert(img.pixel(10, 10));
  }
  // Three distinct colours at (10, 10) show the pictures are not copies of one another.
  EXPECT_EQ(firsts.size(), 3u);
}

TEST(Preview, ShowsExactlyOnePictureAtTheTopLeft) {
  const struct {
    float u;
    int k;
  } picks[] = {{0.0f, 0}, {0.34f, 1}, {0.99f, 2}};
  for (const auto& p : picks) {
    PreviewWindow x;
    x.Load();
    Random().Script({p.u});
    // The place is given in 15 units per pixel, so 2280 × 1680 must come out as a 152 × 112
    // window.
    EXPECT_EQ(ShowPreview(x, PreviewPlace{0, 0, 152 * 15, 112 * 15}), p.k);
    EXPECT_TRUE(x.Visible());
    EXPECT_EQ(x.Width(), 152);
    EXPECT_EQ(x.Height(), 112);
    EXPECT_EQ(x.BackColor(), gdi::RGB(128, 128, 128));
    const QImage want = Picture(p.k);
    for (int k = 0; k < kPreviewPictures; ++k) {
      EXPECT_EQ(x.Master(k).Visible(), k == p.k);
      EXPECT_EQ(x.Master(k).Width(), 152);
      EXPECT_EQ(x.Master(k).Height(), 112);
    }
    const gdi::Surface s = gdi::DcSurface(x.Master(p.k).hDC());
    ASSERT_TRUE(s);
    for (const auto& [px, py] : {std::pair{0, 0}, {151, 111}, {75, 50}})
      EXPECT_EQ(s.row(py)[px] | 0xFF000000u, want.pixel(px, py) | 0xFF000000u) << px << ',' << py;
    x.Unload();
    // Later draws in this process must not reuse the scripted value.
    Random().ClearScript();
  }
}

// The real program inside a real host window on a private X server, on an unscaled desktop and on
// desktops scaled to 150% and 200% (Xft.dpi): the host's pixels are the picture's pixels at every
// scale.
class PreviewInHost : public testing::DataFolderTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewInHost, DrawsIntoTheHostAndEndsWithIt) {
  testing::Xvfb xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(testing::SetDesktopDpi(xvfb.display(), GetParam()));
  testing::XHost host(xvfb.display(), 152, 112);
  ASSERT_NE(host.id(), 0u);

  std::vector<std::string> env = testing::XcbEnv(xvfb.display());
  env.push_back("MAROVINTA_C_DRIVE=" + c_.string());
  testing::Child child({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/p", std::to_string(host.id())}, env);
  // One of the three pictures fills the host, cut at its size.
  int shown = -1;
  // Polls every 20 ms, up to kPatience, until the host's row-major 152-pixel rows equal the
  // top-left 152 × 112 of some picture with its top byte masked off; an empty capture matches
  // nothing.
  testing::WaitUntil(
      [&] {
        const std::vector<uint32_t> px = host.Pixels();
        for (int k = 0; k < kPreviewPictures && !px.empty() && shown < 0; ++k) {
          const QImage want = Picture(k);
          bool same = true;
          for (int y = 0; y < 112 && same; ++y)
            for (int x = 0; x < 152 && same; ++x)
              same = px[size_t(y) * 152 + x] == (want.pixel(x, y) & 0xFFFFFF);
          if (same) shown = k;
        }
        return shown >= 0;
      },
      testing::kPatience, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  EXPECT_GE(shown, 0) << "no preview picture in the host window";

  // Destroying the host window is expected to end the child with exit code 0.
  host.Destroy();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(Data("")));  // the preview reads no settings
}

INSTANTIATE_TEST_SUITE_P(Scales, PreviewInHost, ::testing::Values(96, 144, 192),
                         [](const auto& i) { return std::to_string(i.param) + "dpi"; });

// The program as the host starts it, headless.
class ProgramRun : public testing::DataFolderTest {
 protected:
  int RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(MAROVINTA_BIN_DIR) + "/marovinta"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The offscreen platform lets the child run without a display, and the data drive points at
    // this test's temporary folder.
    testing::Child child(argv, {"QT_QPA_PLATFORM=offscreen", "MAROVINTA_C_DRIVE=" + c_.string()});
    return child.Wait();
  }
};

TEST_F(ProgramRun, FreshRunOfANonModeLeavesTheDefaultRecord) {
  // A letter that is no mode still writes the default 224-byte record before the program ends.
  ASSERT_EQ(RunProgram({"/x"}), 0);
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), SettingsRecord::Defaults().Encode());
  EXPECT_EQ(std::filesystem::file_size(Data("Marovinta_S.rdm")), 224u);
}

TEST_F(ProgramRun, EndsAtOnceWhereNothingIsToBeShown) {
  EXPECT_EQ(RunProgram({"/a", "1234"}), 0);
  // /a exits with 0 and leaves no password file, and /p with a number that names no window also
  // exits with 0.
  EXPECT_FALSE(std::filesystem::exists(Data("Marovinta_Pwd.dat")));
  EXPECT_EQ(RunProgram({"/p", "1234"}), 0);
}

TEST_F(ProgramRun, SettingsModeKeepsTheSettingsWindowOpen) {
  testing::Child child({std::string(MAROVINTA_BIN_DIR) + "/marovinta", "/c"},
                       {"QT_QPA_PLATFORM=offscreen", "MAROVINTA_C_DRIVE=" + c_.string()});
  // The child is still running here, so finding a window with the settings caption shows that /c
  // keeps it open.
  const bool seen = testing::WaitUntil([] { return winmgr::FindWindowA(nullptr, "Marovintaの設定") != 0; });
  EXPECT_TRUE(seen) << "the settings window of the child never appeared";
}

}  // namespace
}  // namespace mv
