/*
 * Tests of ScanPictureFolder and Unstorable. ScanPictureFolder takes a host folder and its
 * Windows-form name. It collects matching files into paths, grouped by extension whatever the
 * case, and runs the yield callback once for each path taken. It puts the names it cannot store
 * into refused, and passes messages to the tell callback.
 */
#include "windows/picture_folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "tests/support/temp_drive.h"

namespace mv::windows {
namespace {

namespace fs = std::filesystem;

class PictureFolderScanTest : public mv::testing::DataFolderTest {
 protected:
  // Everything one scan leaves behind: its result, how often it yielded and each message it passed
  // on.
  struct Run {
    FolderScan scan;
    int yields = 0;
    std::vector<std::string> told;
  };
  // The callbacks write into r, so the counts are read from the Run that is returned.
  Run Scan(const fs::path& dir) {
    Run r;
    const std::string folder = files::WindowsPath(dir).value();
    r.scan = ScanPictureFolder(
        dir, folder, [&] { ++r.yields; }, [&](std::string_view text) { r.told.emplace_back(text); });
    return r;
  }
};

TEST_F(PictureFolderScanTest, TakesPicturesByExtensionAndNamesWhatTheListsCannotHold) {
  const fs::path dir = base_ / "scan";
  fs::create_directories(dir / "sub");
  // A directory named like a picture, left out of paths just as the hidden, png and subfolder
  // files are.
  fs::create_directories(dir / "d.jpg");
  for (const char* name : {"w.wmf", "b.BMP", "a.jpg", "c.Gif", ".h.jpg", "x.png", "sub/y.bmp", "ro.JPG"})
    Put(dir / name, "x");
  // The file is read-only, yet it is still listed, so the scan goes only by its name.
  fs::permissions(dir / "ro.JPG", fs::perms::owner_read);
  // 250 letters plus ".bmp" fit as a name, but the folder prefix pushes the whole path past 255
  // bytes.
  const std::string long_name = std::string(250, 'n') + ".bmp";
  Put(dir / long_name, "x");
  Put(dir / "café.jpg", "x");
  Put(dir / "a\\b.gif", "x");

  const Run r = Scan(dir);
  const std::string z = files::WindowsPath(dir).value() + "\\";
  EXPECT_EQ(r.scan.paths,
            (std::vector<std::string>{z + "b.BMP", z + "c.Gif", z + "a.jpg", z + "ro.JPG", z + "w.wmf"}));
  EXPECT_EQ(r.yields, 5);
  EXPECT_TRUE(r.told.empty());
  // The names CP932 cannot hold come first (in the folder's order), then the long paths.
  ASSERT_EQ(r.scan.refused.size(), 3u);
  EXPECT_EQ(r.scan.refused.back(), long_name + " : ﾊﾟｽが 255 ﾊﾞｲﾄを超えます");
  // The unstorable names come out in the folder's order, which is not fixed, so they are sorted
  // before the check.
  std::vector<std::string> unheld(r.scan.refused.begin(), r.scan.refused.end() - 1);
  std::sort(unheld.begin(), unheld.end());
  EXPECT_EQ(unheld, (std::vector<std::string>{"a\\b.gif : 名前に \\ を含みます",
                                              "café.jpg : Shift_JIS で表せない文字を含みます"}));
}

TEST_F(PictureFolderScanTest, AFolderThatCannotBeListedIsToldOncePerExtension) {
  const Run r = Scan(base_ / "missing");
  EXPECT_TRUE(r.scan.paths.empty());
  // Four messages, all alike: the missing folder is reported once per extension searched.
  ASSERT_EQ(r.told.size(), 4u);
  for (const std::string& text : r.told) EXPECT_EQ(text, r.told[0]);
  EXPECT_FALSE(r.told[0].empty());
}

TEST_F(PictureFolderScanTest, MoreFilesThanACountHoldsEndEachExtensionWithAMessage) {
  const fs::path dir = base_ / "many";
  fs::create_directories(dir);
  // 32766 bmp files, then a.gif, make 32767 paths. b.gif and c.jpg each overflow, giving two
  // messages.
  for (int i = 0; i < 32766; ++i) Put(dir / (std::to_string(i) + ".bmp"), "");
  for (const char* name : {"a.gif", "b.gif", "c.jpg"}) Put(dir / name, "");
  const Run r = Scan(dir);
  ASSERT_EQ(r.scan.paths.size(), 32767u);
  EXPECT_EQ(r.yields, 32767);
  EXPECT_TRUE(r.scan.paths.back().ends_with(".gif"));
  EXPECT_EQ(r.told, (std::vector<std::string>(2, "オーバーフローしました。")));
}

TEST(Unstorable, WhyAPathCannotBeStored) {
  const struct {
    fs::path host;
    size_t limit;
    std::optional<std::string_view> why;
  } cases[] = {
      {"/tmp/a.jpg", 255, std::nullopt},
      {"/tmp/a.jpg", 5, "ﾊﾟｽが 255 ﾊﾞｲﾄを超えます"},
      {"/tmp/caf\xC3\xA9\xE2\x82\xAC.jpg", 255, "Shift_JIS で表せない文字を含みます"},
      {"/tmp/a\\b.jpg", 255, "名前に \\ を含みます"},
  };
  for (const auto& c : cases) EXPECT_EQ(Unstorable(c.host, c.limit), c.why) << c.host;
}

}  // namespace
}  // namespace mv::windows
