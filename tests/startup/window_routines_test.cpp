// The small routines the start-up and the show share: paths, file tests, the system family, the
// screen saver's state and translucency.
#include <gtest/gtest.h>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/winmgr/winmgr.h"
#include "tests/startup/data_folder.h"
#include "tests/winmgr/qt_app.h"

namespace mv {
namespace {

// Each case keeps the text before the last backslash. A drive root keeps none ("C:\b.jpg" gives
// "C:"), a drive-relative name keeps its drive, and a bare or empty name gives "".
TEST(WindowRoutines, GetDirectory) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {{"C:\\a\\b.jpg", "C:\\a"}, {"C:\\b.jpg", "C:"},
               {"C:b.jpg", "C:"},         {"b.jpg", ""},
               {"C:\\a\\", "C:\\a"},      {"", ""},
               {"\\\\x.bmp", "\\"},       {"C:\\ﾌｫﾙﾀﾞ\\x", "C:\\ﾌｫﾙﾀﾞ"}};
  for (const auto& c : cases) EXPECT_EQ(files::GetDirectory(c.path), c.dir) << c.path;
}

class FileTests : public testing::DataFolderTest {};

TEST_F(FileTests, FileAndFolderExist) {
  Put(c_ / "dir" / "file.txt", "x");
  EXPECT_TRUE(files::FileExists("C:\\dir\\file.txt"));
  EXPECT_TRUE(files::FileExists("C:\\dir\\file.txt\\"));
  EXPECT_FALSE(files::FileExists("C:\\dir"));
  EXPECT_FALSE(files::FileExists("C:\\dir\\"));
  EXPECT_FALSE(files::FileExists("C:\\dir\\missing.txt"));
  EXPECT_FALSE(files::FileExists(""));
  EXPECT_TRUE(files::FolderExists("C:\\dir"));
  EXPECT_TRUE(files::FolderExists("C:\\dir\\file.txt"));
  EXPECT_FALSE(files::FolderExists("C:\\nothing"));
}

TEST(WindowRoutines, SystemFamilyAndSaverState) {
  EXPECT_TRUE(winmgr::IsWindowsNT());
  // Switched back so later tests see the default answer.
  winmgr::SetWin9xFamilyForTest(true);
  EXPECT_FALSE(winmgr::IsWindowsNT());
  winmgr::SetWin9xFamilyForTest(false);

  std::vector<winmgr::SpiCall> calls;
  winmgr::SetSpiRecorder([&](const winmgr::SpiCall& c) { calls.push_back(c); });
  winmgr::SetSaverStopped(true);
  winmgr::SetSaverStopped(false);
  // The recorder is cleared before the check because its lambda holds a reference to calls, a
  // local of this test.
  winmgr::SetSpiRecorder({});
  EXPECT_EQ(calls, (std::vector<winmgr::SpiCall>{{97, 0, 0}, {97, 0xFFFFFFFFu, 0}}));
}

TEST(WindowRoutines, TranslucencyLeavesOnlyTheLayeredStyle) {
  tk::Form form("translucent");
  form.Load();
  // The extended style starts with topmost and one more bit, yet only WS_EX_LAYERED is expected
  // afterwards, so SetTranslucency replaces the style; 128 gives an opacity of about 0.502.
  winmgr::SetWindowLongA(form.hWnd(), winmgr::GWL_EXSTYLE, winmgr::WS_EX_TOPMOST | 0x100);
  winmgr::SetTranslucency(form.hWnd(), 128);
  EXPECT_EQ(winmgr::GetWindowLongA(form.hWnd(), winmgr::GWL_EXSTYLE), winmgr::WS_EX_LAYERED);
  EXPECT_NEAR(form.widget()->windowOpacity(), 128 / 255.0, 0.01);
  form.Unload();
}

}  // namespace
}  // namespace mv
