#include "platform/files/profile.h"

#include <gtest/gtest.h>

#include "tests/support/temp_drive.h"
#include "tests/support/verbose_log.h"

namespace mv::files {
namespace {

using ProfileTest = mv::testing::TempDrive;
// Slurp(c_ / "Marovinta/Marovinta.ini") reads back what writes to this path produced, so both name
// one file.
constexpr const char* kIni = "C:\\Marovinta\\Marovinta.ini";

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  // MakeFile has not run yet, so the file is missing and the default comes back.
  EXPECT_EQ(ReadProfileString("Section", "a", "dflt", kIni), "dflt");
  MakeFile("Marovinta/Marovinta.ini", "[Other]\r\na=1\r\n[Section]\r\nb=2\r\n");
  // a exists only under [Other], so the empty default is returned for [Section].
  EXPECT_EQ(ReadProfileString("Section", "a", "", kIni), "");
  EXPECT_EQ(ReadProfileString("Nothing", "b", "d", kIni), "d");
  EXPECT_EQ(ReadProfileString("Section", "b", "", kIni), "2");
}

TEST_F(ProfileTest, ReadingFollowsTheProfileRules) {
  const std::string bgm = Sj("BGMﾌｧｲﾙ_0");
  const std::string alpha = Sj("半透明_0");
  MakeFile("Marovinta/Marovinta.ini",
           "; comment\n"
           "[ section ]\n"
           "  " +
               Sj("bgmﾌｧｲﾙ_0") + " =  C:\\My Music\\" + Sj("曲.mp3") + "  \n" + alpha +
               "=\"150.9\"\r\n"
               "empty=\n"
               "[Section]\n" +
               bgm + "=second section is not read\n");
  // SECTION matches "[ section ]" despite the spaces and case, and the key matches the indented
  // lowercase one; the value's outer spaces go, the space inside the path stays, and the copy
  // under the later [Section] is never used.
  EXPECT_EQ(ReadProfileString("SECTION", bgm, "", kIni), "C:\\My Music\\" + Sj("曲.mp3"));
  // The quotes around "150.9" are stripped.
  EXPECT_EQ(ReadProfileString("Section", alpha, "", kIni), "150.9");
  // A key with nothing after = reads as an empty value, not as the default.
  EXPECT_EQ(ReadProfileString("Section", "EMPTY", "d", kIni), "");
  // Case is folded only on single-byte letters: the trail bytes 0x41 and 0x61 differ.
  EXPECT_EQ(ReadProfileString("Section", "\x83\x61_0", "none", kIni), "none");
}

TEST_F(ProfileTest, WritingMakesTheFileWithCrlf) {
  // Only the folder exists before the first write; the write creates the file.
  MakeFile("Marovinta/.keep", "");
  // An empty value still writes the key, and the third write replaces it where it stands, so it
  // stays first.
  ASSERT_TRUE(WriteProfileString("Section", Sj("BGMﾌｧｲﾙ_0"), "", kIni));
  ASSERT_TRUE(WriteProfileString("Section", Sj("半透明_0"), "200", kIni));
  ASSERT_TRUE(WriteProfileString("Section", Sj("BGMﾌｧｲﾙ_0"), "C:\\a.mp3", kIni));
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"),
            "[Section]\r\n" + Sj("BGMﾌｧｲﾙ_0") + "=C:\\a.mp3\r\n" + Sj("半透明_0") + "=200\r\n");
  EXPECT_EQ(ReadProfileString("Section", Sj("半透明_0"), "", kIni), "200");
}

TEST_F(ProfileTest, WritingKeepsOtherLinesAndAddsToTheRightSection) {
  // The input has LF endings, a comment, blank lines and spaces around =.
  MakeFile("Marovinta/Marovinta.ini", "; mine\n[A]\nx=1\n\n[Section]\nold = 1\n\n[B]\ny=2\n");
  // Both names match regardless of case; the line is rewritten with the caller's spelling and no
  // spaces around =.
  ASSERT_TRUE(WriteProfileString("section", "OLD", "3", kIni));
  // A new key goes after the section's last key, before the blank line that follows it.
  ASSERT_TRUE(WriteProfileString("Section", "new", "4", kIni));
  // An unknown section is appended at the end of the file.
  ASSERT_TRUE(WriteProfileString("C", "z", "5", kIni));
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"),
            "; mine\r\n[A]\r\nx=1\r\n\r\n[Section]\r\nOLD=3\r\nnew=4\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=5\r\n");
}

// A profile that cannot be read or written says why in the verbose log, and only there; a
// missing file is no failure.
TEST_F(ProfileTest, ReadAndWriteFailuresGoToTheVerboseLog) {
  // A folder named like an ini file is a path that exists but is not a plain file.
  std::filesystem::create_directories(c_ / "Marovinta/folder.ini");
  struct Case {
    bool write;
    const char* key;
    const char* file;
    const char* log;
  };
  const Case cases[] = {
      {false, "a", "C:\\Marovinta\\missing.ini", ""},
      {false, "a", "C:\\Marovinta\\folder.ini",
       "profile not read: C:\\Marovinta\\folder.ini: not a plain file"},
      {true, "a", "C:\\Marovinta\\folder.ini",
       "profile not written: C:\\Marovinta\\folder.ini: the file cannot be read: not a plain file"},
      {true, "a", "C:\\missing\\x.ini", "profile not written: C:\\missing\\x.ini: No such file or directory"},
      {true, "a=b", kIni,
       "profile not written: C:\\Marovinta\\Marovinta.ini: [Section] a=b: a name is empty, or a name or the "
       "value "
       "holds a character the file cannot keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const mv::testing::VerboseRuns log = mv::testing::CaptureVerboseLog([&] {
      if (c.write)
        EXPECT_FALSE(WriteProfileString("Section", c.key, "1", c.file));
      else
        EXPECT_EQ(ReadProfileString("Section", c.key, "d", c.file), "d");
    });
    // Nothing goes to the quiet log, whether the call failed or not.
    EXPECT_EQ(log.quiet, "");
    // An empty expectation means no line was logged; otherwise the line carries the marovinta:
    // prefix and a newline.
    EXPECT_EQ(log.verbose, *c.log ? std::string("marovinta: ") + c.log + "\n" : "");
  }
}

TEST_F(ProfileTest, TextThatWouldBreakTheFileIsRefused) {
  MakeFile("Marovinta/Marovinta.ini", "[Section]\r\na=1\r\n");
  const std::string before = Slurp(c_ / "Marovinta/Marovinta.ini");
  // CR and LF inside a value would start a new section in the file.
  EXPECT_FALSE(WriteProfileString("Section", "a", "1\r\n[Evil]\r\nb=2", kIni));
  EXPECT_FALSE(WriteProfileString("Section", "a", "line\nbreak", kIni));
  EXPECT_FALSE(WriteProfileString("Section", "a=b", "1", kIni));
  EXPECT_FALSE(WriteProfileString("Sec]tion", "a", "1", kIni));
  // An empty key or section name is refused like the others.
  EXPECT_FALSE(WriteProfileString("Section", "", "1", kIni));
  EXPECT_FALSE(WriteProfileString("", "a", "1", kIni));
  // None of the refused writes changed the file.
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"), before);
  // The 6-byte string is 2, NUL, [x] and the literal's own NUL; only the 2 is written.
  ASSERT_TRUE(WriteProfileString("Section", "a", std::string("2\0[x]", 6), kIni));  // a NUL ends the value
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"), "[Section]\r\na=2\r\n");
  // A missing folder is not created.
  EXPECT_FALSE(WriteProfileString("Section", "a", "1", "C:\\missing\\x.ini"));
}

}  // namespace
}  // namespace mv::files
