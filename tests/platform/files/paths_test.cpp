/*
 * Checks how CP932 Windows paths map to host paths and back: C: lies under a root taken from the
 * environment, Z: is the host's own root, and other drives, relative paths, NUL bytes and broken
 * CP932 are refused. Also covers text conversion, the private program folder, GetDirectory and the
 * existence checks.
 */
#include "platform/files/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/folders.h"
#include "tests/support/temp_drive.h"

namespace mv::files {
namespace {

namespace fs = std::filesystem;
using PathsTest = mv::testing::TempDrive;

TEST_F(PathsTest, WindowsPathsMapToTheirDrive) {
  struct Case {
    std::string windows;
    std::optional<fs::path> host;  // relative: under drive C:'s root
  };
  const Case cases[] = {
      {"C:\\Marovinta\\Marovinta_S.rdm", "Marovinta/Marovinta_S.rdm"},
      {"c:/a\\b//c\\", "a/b/c"},
      {"C:\\\\x.bmp", "x.bmp"},  // a drive root with two backslashes
      {"C:b.jpg", "b.jpg"},      // no backslash: from the root
      {"C:\\..\\..\\x", "x"},    // ".." stops at the root
      {"C:\\a\\.\\..\\..\\b\\..\\c", "c"},
      {"Z:\\etc\\passwd", "/etc/passwd"},
      {"z:\\..\\..\\tmp", "/tmp"},
      {"Z:\\", "/"},
      {"D:\\x", std::nullopt},
      {"\\x", std::nullopt},
      {"x.bmp", std::nullopt},
      {"", std::nullopt},
      {"C", std::nullopt},
      {std::string("C:\\a\0b", 6), std::nullopt},
      {"C:\\\x81", std::nullopt},  // a lead byte with nothing after it is not CP932
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    std::optional<fs::path> got = HostPath(c.windows);
    if (!c.host) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      // Relative expectations are joined onto c_, while Z: expectations stay absolute. Both sides
      // are normalised before comparing.
      fs::path want = c.host->is_absolute() ? *c.host : c_ / *c.host;
      // An empty expectation means the drive root itself.
      if (c.host->empty()) want = c_;
      EXPECT_EQ(got->lexically_normal(), want.lexically_normal());
    }
  }
}

TEST_F(PathsTest, BackslashByteInsideAKanjiIsNoSeparator) {
  // "ソ" is 83 5C and "表" is 95 5C in CP932: their second byte is the byte of "\".
  std::string win = "C:\\" + Sj("ソフト") + "\\" + Sj("表.bmp");
  // Confirms that the trail byte really is the backslash byte, so this case is exercised.
  ASSERT_EQ(win.substr(3, 2), "\x83\x5C");
  // Only real separators split the path, and each name comes back as UTF-8.
  EXPECT_EQ(HostPath(win), c_ / "ソフト" / "表.bmp");
}

TEST_F(PathsTest, HostPathsBecomeZDrivePathsAndComeBack) {
  const fs::path host = "/home/user/写真/ソ表/ﾌｧｲﾙ 1.jpg";
  std::optional<std::string> win = WindowsPath(host);
  ASSERT_TRUE(win.has_value());
  EXPECT_EQ(*win, "Z:\\home\\user\\" + Sj("写真") + "\\" + Sj("ソ表") + "\\" + Sj("ﾌｧｲﾙ 1.jpg"));
  // The Z: form maps back to the very same host path.
  EXPECT_EQ(HostPath(*win), host);
  EXPECT_EQ(WindowsPath("/"), "Z:\\");
  // . and .. are resolved before the path is turned into Z: form.
  EXPECT_EQ(WindowsPath("/a/./b/../c"), "Z:\\a\\c");
}

TEST_F(PathsTest, HostPathsCp932CannotHoldAreRefused) {
  EXPECT_FALSE(WindowsPath("/tmp/\xF0\x9F\x98\x80.jpg").has_value());  // an emoji
  EXPECT_FALSE(WindowsPath("/tmp/caf\xC3\xA9\xCC\x81").has_value());   // a combining accent
  EXPECT_FALSE(WindowsPath("/tmp/a\\b.jpg").has_value());              // would read back as two names
  EXPECT_FALSE(WindowsPath("/tmp/\xFF.jpg").has_value());              // not UTF-8
}

TEST_F(PathsTest, TextConversion) {
  // The INI keys and a path survive CP932 -> UTF-8 -> CP932 byte for byte.
  for (std::string_view utf8 : {"BGMﾌｧｲﾙ_0", "半透明_9", "C:\\画像\\ソ～①.jpg", "~\\"}) {
    std::optional<std::string> cp = ToCp932(utf8);
    ASSERT_TRUE(cp.has_value()) << utf8;
    EXPECT_EQ(ToUtf8(*cp), utf8);
    EXPECT_EQ(ToCp932(ToUtf8(*cp)), cp);
  }
  EXPECT_EQ(ToCp932("半"), "\x94\xBC");
  EXPECT_EQ(ToCp932("ﾌ"), "\xCC");
  EXPECT_FALSE(ToCp932("\xF0\x9F\x98\x80").has_value());
  EXPECT_FALSE(ToCp932("\xC3").has_value());  // cut UTF-8
  // ToUtf8 turns a broken byte into U+FFFD (EF BF BD), while ToUtf8Exact refuses the text.
  EXPECT_EQ(ToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_FALSE(ToUtf8Exact("a\x81").has_value());
}

TEST_F(PathsTest, CDriveFollowsTheEnvironment) {
  // With the override gone, XDG_DATA_HOME chooses the root; without it, HOME/.local/share does.
  unsetenv("MAROVINTA_C_DRIVE");
  setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
  EXPECT_EQ(CDriveRoot(), base_ / "data" / "marovinta" / "c");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", (base_ / "home").c_str(), 1);
  EXPECT_EQ(CDriveRoot(), base_ / "home" / ".local/share/marovinta/c");
  EXPECT_EQ(HostPath("C:\\x"), base_ / "home" / ".local/share/marovinta/c/x");
}

TEST_F(PathsTest, ProgramFolderIsPrivate) {
  setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
  fs::path folder = ProgramFolder();
  EXPECT_EQ(folder, base_ / "marovinta");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The folder's Windows form is its Z: path.
  EXPECT_EQ(ProgramFolderWindows(), WindowsPath(folder));
  EXPECT_EQ(HostPath(ProgramFolderWindows() + "\\Master.bmp"), folder / "Master.bmp");

  // An existing folder that others could read is made private again.
  chmod(folder.c_str(), 0755);
  // Called only for its effect, which resets the mode to 0700.
  ProgramFolder();
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Without a runtime folder: the cache folder.
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_CACHE_HOME");
  setenv("HOME", (base_ / "home").c_str(), 1);
  // With neither the runtime nor the cache variable set, HOME/.cache is used and the folder is
  // created.
  EXPECT_EQ(ProgramFolder(), base_ / "home" / ".cache" / "marovinta");
  EXPECT_TRUE(fs::is_directory(base_ / "home" / ".cache" / "marovinta"));
}

TEST_F(PathsTest, GetDirectory) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {{"C:\\a\\b.jpg", "C:\\a"}, {"C:\\b.jpg", "C:"},
               {"C:b.jpg", "C:"},         {"b.jpg", ""},
               {"C:\\a\\", "C:\\a"},      {"", ""},
               {"\\\\x.bmp", "\\"},       {"C:\\ﾌｫﾙﾀﾞ\\x", "C:\\ﾌｫﾙﾀﾞ"}};
  // The cut falls at the last backslash or right after the drive colon, so a root loses its
  // backslash and a bare name gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(GetDirectory(c.path), c.dir) << c.path;
}

TEST_F(PathsTest, FileAndFolderExist) {
  MakeFile("dir/file.txt", "x");
  EXPECT_TRUE(FileExists("C:\\dir\\file.txt"));
  // A trailing backslash still finds the file, but a folder never counts as a file.
  EXPECT_TRUE(FileExists("C:\\dir\\file.txt\\"));
  EXPECT_FALSE(FileExists("C:\\dir"));
  EXPECT_FALSE(FileExists("C:\\dir\\"));
  EXPECT_FALSE(FileExists("C:\\dir\\missing.txt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(FolderExists("C:\\dir"));
  // FolderExists answers true on a file as well.
  EXPECT_TRUE(FolderExists("C:\\dir\\file.txt"));
  EXPECT_FALSE(FolderExists("C:\\nothing"));
}

}  // namespace
}  // namespace mv::files
