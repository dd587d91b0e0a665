#include "engine/window_routines.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/winmgr/winmgr.h"
#include "tests/startup/data_folder.h"
#include "tests/winmgr/qt_app.h"

namespace mv {
namespace {

TEST(WindowRoutines, GetDirectory) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {{"C:\\a\\b.jpg", "C:\\a"}, {"C:\\b.jpg", "C:"},
               {"C:b.jpg", "C:"},         {"b.jpg", ""},
               {"C:\\a\\", "C:\\a"},      {"", ""},
               {"\\\\x.bmp", "\\"},       {"C:\\ﾌｫﾙﾀﾞ\\x", "C:\\ﾌｫﾙﾀﾞ"}};
  for (const auto& c : cases) EXPECT_EQ(GetDirectory(c.path), c.dir) << c.path;
}

class FileTests : public testing::DataFolderTest {};

TEST_F(FileTests, FileAndFolderExist) {
  Put(c_ / "dir" / "file.txt", "x");
  EXPECT_TRUE(FileExists("C:\\dir\\file.txt"));
  EXPECT_TRUE(FileExists("C:\\dir\\file.txt\\"));
  EXPECT_FALSE(FileExists("C:\\dir"));
  EXPECT_FALSE(FileExists("C:\\dir\\"));
  EXPECT_FALSE(FileExists("C:\\dir\\missing.txt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(FolderExists("C:\\dir"));
  EXPECT_TRUE(FolderExists("C:\\dir\\file.txt"));
  EXPECT_FALSE(FolderExists("C:\\nothing"));
}

TEST(WindowRoutines, SystemFamilyAndSaverState) {
  EXPECT_TRUE(IsWindowsNT());
  winmgr::SetWin9xFamilyForTest(true);
  EXPECT_FALSE(IsWindowsNT());
  winmgr::SetWin9xFamilyForTest(false);

  std::vector<winmgr::SpiCall> calls;
  winmgr::SetSpiRecorder([&](const winmgr::SpiCall& c) { calls.push_back(c); });
  SetSaverStopped(true);
  SetSaverStopped(false);
  winmgr::SetSpiRecorder({});
  EXPECT_EQ(calls, (std::vector<winmgr::SpiCall>{{97, 0, 0}, {97, 0xFFFFFFFFu, 0}}));
}

TEST(WindowRoutines, TranslucencyLeavesOnlyTheLayeredStyle) {
  tk::Form form("translucent");
  form.Load();
  winmgr::SetWindowLongA(form.hWnd(), winmgr::GWL_EXSTYLE, winmgr::WS_EX_TOPMOST | 0x100);
  SetTranslucency(form.hWnd(), 128);
  EXPECT_EQ(winmgr::GetWindowLongA(form.hWnd(), winmgr::GWL_EXSTYLE), winmgr::WS_EX_LAYERED);
  EXPECT_NEAR(form.widget()->windowOpacity(), 128 / 255.0, 0.01);
  form.Unload();
}

TEST(WindowRoutines, RaisedBorder) {
  tk::Form form;
  tk::PictureBox box(form);
  box.SetBackColor(gdi::RGB(1, 2, 3));
  box.Move(0, 0, 6, 5);
  EXPECT_NE(DrawBorder(box, EDGE_RAISED), 0);
  const gdi::Surface s = gdi::DcSurface(box.hDC());
  ASSERT_TRUE(s);
  auto at = [&](int x, int y) { return gdi::ToColorRef(s.row(y)[x]); };
  const gdi::COLORREF light = at(0, 0), dark = at(5, 4), hilight = at(1, 1), shadow = at(4, 3);
  // Outer ring: light top and left, darkest bottom and right (the corners they share too).
  EXPECT_EQ(at(4, 0), light);
  EXPECT_EQ(at(0, 3), light);
  EXPECT_EQ(at(5, 0), dark);
  EXPECT_EQ(at(0, 4), dark);
  EXPECT_EQ(at(5, 2), dark);
  // Inner ring: white top and left, grey bottom and right.
  EXPECT_EQ(hilight, gdi::RGB(255, 255, 255));
  EXPECT_EQ(at(3, 1), hilight);
  EXPECT_EQ(at(1, 3), shadow);
  EXPECT_EQ(at(4, 1), shadow);
  // Inside, untouched.
  EXPECT_EQ(at(2, 2), gdi::RGB(1, 2, 3));
  EXPECT_EQ(at(3, 2), gdi::RGB(1, 2, 3));
  EXPECT_NE(light, dark);
  EXPECT_NE(dark, shadow);
}

}  // namespace
}  // namespace mv
