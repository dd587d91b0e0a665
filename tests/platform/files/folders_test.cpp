/*
 * Exercises the file helpers against the private drive C: that each test fills: existence checks,
 * folder creation and file deletion, wildcard listing filtered by attributes, attribute lookup,
 * whole-file replacement and whole-file reading.
 */
#include "platform/files/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_drive.h"

namespace mv::files {
namespace {

namespace fs = std::filesystem;
using FoldersTest = mv::testing::TempDrive;

TEST_F(FoldersTest, ExistenceTests) {
  MakeFile("Marovinta/a.mp3", "x");
  fs::create_directories(c_ / "Marovinta/sub");
  struct Case {
    const char* path;
    bool file, folder;
  };
  const Case cases[] = {
      {"C:\\Marovinta\\a.mp3", true, true},  // a folder test on a file answers true
      {"C:\\Marovinta\\a.mp3\\", true, true},   {"C:\\Marovinta\\sub", false, true},
      {"C:\\Marovinta\\sub\\", false, true},    {"C:\\Marovinta", false, true},
      {"C:\\Marovinta\\nothing", false, false}, {"", false, false},
      {"Q:\\Marovinta", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(FolderExists(c.path), c.folder) << c.path;
  }
}

TEST_F(FoldersTest, MakeFolderAndDeleteFile) {
  // The fixture only names the root, so it does not exist yet.
  ASSERT_FALSE(fs::exists(c_));
  EXPECT_TRUE(MakeFolder("C:\\Marovinta"));  // the drive's root comes into being with it
  EXPECT_TRUE(fs::is_directory(c_ / "Marovinta"));
  EXPECT_FALSE(MakeFolder("C:\\Marovinta"));
  // Missing parent folders are not made.
  EXPECT_FALSE(MakeFolder("C:\\no\\such"));

  MakeFile("Marovinta/Marovinta_1.rdm", "abc");
  EXPECT_TRUE(DeleteFile("C:\\Marovinta\\Marovinta_1.rdm"));
  EXPECT_FALSE(fs::exists(c_ / "Marovinta/Marovinta_1.rdm"));
  EXPECT_FALSE(DeleteFile("C:\\Marovinta\\Marovinta_1.rdm"));
  // DeleteFile refuses a folder and leaves it in place.
  EXPECT_FALSE(DeleteFile("C:\\Marovinta"));
  EXPECT_TRUE(fs::is_directory(c_ / "Marovinta"));
}

TEST_F(FoldersTest, FolderScanListingAndAttributes) {
  MakeFile("pics/c.gif", "");
  MakeFile("pics/B.BMP", "");
  MakeFile("pics/a.bmp", "");
  MakeFile("pics/ro.bmp", "");
  fs::permissions(c_ / "pics/ro.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  MakeFile("pics/.hidden.bmp", "");
  MakeFile("pics/x.bmpx", "");
  MakeFile("pics/\xF0\x9F\x98\x80.bmp", "");  // CP932 cannot hold this name
  MakeFile("pics/" + std::string("表.bmp"), "");
  fs::create_directories(c_ / "pics/folder.bmp");

  Listing l = ListFolder("C:\\pics\\*.bmp", kAttrNormal);
  ASSERT_TRUE(l.ok()) << l.error;
  // The default attributes leave out the hidden file, the folder, the name CP932 cannot hold, and
  // x.bmpx, which *.bmp does not match. The read-only file is kept.
  EXPECT_EQ(l.names, (std::vector<std::string>{"a.bmp", "B.BMP", "ro.bmp", Sj("表.bmp")}));

  // Adding the hidden and folder attributes brings in .hidden.bmp and folder.bmp, for six names.
  EXPECT_EQ(ListFolder("C:\\pics\\*.bmp", kAttrHidden | kAttrDirectory).names.size(), 6u);
  // A doubled backslash counts as one separator, ? stands for one character, and extensions match
  // whatever their case.
  EXPECT_EQ(ListFolder("C:\\\\pics\\?.GIF").names, std::vector<std::string>{"c.gif"});
  // These are the four plain .bmp names plus c.gif and x.bmpx.
  EXPECT_EQ(ListFolder("C:\\pics\\*.*").names.size(), 6u);
  EXPECT_EQ(ListFolder("C:\\pics\\a.bmp").names, std::vector<std::string>{"a.bmp"});
  EXPECT_TRUE(ListFolder("C:\\pics\\none.bmp").names.empty());

  Listing missing = ListFolder("C:\\nowhere\\*.bmp");
  // A missing folder fails the listing, unlike a pattern that matches nothing in an existing
  // folder.
  EXPECT_FALSE(missing.ok());
  EXPECT_TRUE(missing.names.empty());

  // The scan keeps the names whose attribute value is exactly 0, 32 or 1.
  EXPECT_EQ(GetAttr("C:\\pics\\a.bmp"), kAttrNormal);
  EXPECT_EQ(GetAttr("C:\\pics\\ro.bmp"), kAttrReadOnly);
  EXPECT_EQ(GetAttr("C:\\pics\\.hidden.bmp"), kAttrHidden);
  EXPECT_EQ(GetAttr("C:\\pics\\folder.bmp"), kAttrDirectory);
  EXPECT_EQ(GetAttr("C:\\pics\\" + Sj("表.bmp")), kAttrNormal);
  EXPECT_EQ(GetAttr("C:\\pics\\gone.bmp"), std::nullopt);
}

TEST_F(FoldersTest, ReplaceFileSwapsWholeFilesAndKeepsTheOldOneOnFailure) {
  MakeFile("Marovinta/list.rdm", "old list");
  ASSERT_TRUE(ReplaceFile("C:\\Marovinta\\list.rdm", "new"));
  EXPECT_EQ(Slurp(c_ / "Marovinta/list.rdm"), "new");
  // A missing target is created, and empty contents are allowed.
  EXPECT_TRUE(ReplaceFile("C:\\Marovinta\\fresh.rdm", ""));
  EXPECT_TRUE(fs::exists(c_ / "Marovinta/fresh.rdm"));

  // The target cannot be replaced (a folder that is not empty): the folder stays as it was
  // and no temporary file is left behind.
  MakeFile("Marovinta/busy/inside", "keep");
  // A non-empty folder at the target makes the replacement fail.
  EXPECT_FALSE(ReplaceFile("C:\\Marovinta\\busy", "x"));
  EXPECT_EQ(Slurp(c_ / "Marovinta/busy/inside"), "keep");
  EXPECT_FALSE(ReplaceFile("C:\\missing\\list.rdm", "x"));
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(c_ / "Marovinta")) ++entries;
  // The three entries are list.rdm, fresh.rdm and busy, so no temporary file is left in the
  // folder.
  EXPECT_EQ(entries, 3);
}

TEST_F(FoldersTest, ReadWholeFileRefusesWhatIsNoPlainFile) {
  MakeFile("a.txt", std::string("a\0b", 3));
  // Embedded NUL bytes are kept.
  EXPECT_EQ(ReadWholeFile("C:\\a.txt"), std::string("a\0b", 3));
  // With 2 as the second argument, the three-byte file gives nothing.
  EXPECT_EQ(ReadWholeFile("C:\\a.txt", 2), std::nullopt);
  ASSERT_EQ(mkfifo((c_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile("C:\\pipe"), std::nullopt);  // returns at once, does not wait for a writer
  EXPECT_FALSE(FileExists("C:\\missing"));
  // The drive root is a folder, so it is refused too.
  EXPECT_EQ(ReadWholeFile("C:\\"), std::nullopt);
}

}  // namespace
}  // namespace mv::files
