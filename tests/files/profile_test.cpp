/*
 * Checks the profile-string reader and writer on an INI file in each test's private drive C:,
 * covering defaults, trimming, case folding, quotes, CRLF output, in-place edits and the refusal
 * of text that would add lines, keys or sections.
 */
#include "platform/files/profile.h"

#include <gtest/gtest.h>

#include "temp_drive.h"

namespace mv::files {
namespace {

using ProfileTest = testing::TempDrive;
constexpr const char* kIni = "C:\\Marovinta\\Marovinta.ini";

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  // No file exists yet, so the default comes back.
  EXPECT_EQ(ReadProfileString("Section", "a", "dflt", kIni), "dflt");
  MakeFile("Marovinta/Marovinta.ini", "[Other]\r\na=1\r\n[Section]\r\nb=2\r\n");
  // Key a lives only in [Other], and the search stays in the named section.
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
  // Section names match whatever their case and surrounding spaces. Keys and values are trimmed at
  // both ends but keep their inner spaces, and only the first matching section is searched.
  EXPECT_EQ(ReadProfileString("SECTION", bgm, "", kIni), "C:\\My Music\\" + Sj("曲.mp3"));
  // Surrounding double quotes are stripped.
  EXPECT_EQ(ReadProfileString("Section", alpha, "", kIni), "150.9");
  // A key that is present but empty gives an empty string, not the default.
  EXPECT_EQ(ReadProfileString("Section", "EMPTY", "d", kIni), "");
  // Case is folded only on single-byte letters: the trail bytes 0x41 and 0x61 differ.
  EXPECT_EQ(ReadProfileString("Section", "\x83\x61_0", "none", kIni), "none");
}

TEST_F(ProfileTest, WritingMakesTheFileWithCrlf) {
  MakeFile("Marovinta/.keep", "");
  // Rewriting this key two calls later keeps its first place in the file, ahead of the key written
  // in between.
  ASSERT_TRUE(WriteProfileString("Section", Sj("BGMﾌｧｲﾙ_0"), "", kIni));
  ASSERT_TRUE(WriteProfileString("Section", Sj("半透明_0"), "200", kIni));
  ASSERT_TRUE(WriteProfileString("Section", Sj("BGMﾌｧｲﾙ_0"), "C:\\a.mp3", kIni));
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"),
            "[Section]\r\n" + Sj("BGMﾌｧｲﾙ_0") + "=C:\\a.mp3\r\n" + Sj("半透明_0") + "=200\r\n");
  EXPECT_EQ(ReadProfileString("Section", Sj("半透明_0"), "", kIni), "200");
}

TEST_F(ProfileTest, WritingKeepsOtherLinesAndAddsToTheRightSection) {
  MakeFile("Marovinta/Marovinta.ini", "; mine\n[A]\nx=1\n\n[Section]\nold = 1\n\n[B]\ny=2\n");
  // Section and key match whatever their case, the key takes the written spelling, and the spaces
  // around = are dropped.
  ASSERT_TRUE(WriteProfileString("section", "OLD", "3", kIni));
  // A new key goes after the section's last key, ahead of the blank line before [B].
  ASSERT_TRUE(WriteProfileString("Section", "new", "4", kIni));
  // A missing section is added at the end, and every LF line ending is rewritten as CRLF.
  ASSERT_TRUE(WriteProfileString("C", "z", "5", kIni));
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"),
            "; mine\r\n[A]\r\nx=1\r\n\r\n[Section]\r\nOLD=3\r\nnew=4\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=5\r\n");
}

TEST_F(ProfileTest, TextThatWouldBreakTheFileIsRefused) {
  MakeFile("Marovinta/Marovinta.ini", "[Section]\r\na=1\r\n");
  const std::string before = Slurp(c_ / "Marovinta/Marovinta.ini");
  EXPECT_FALSE(WriteProfileString("Section", "a", "1\r\n[Evil]\r\nb=2", kIni));
  EXPECT_FALSE(WriteProfileString("Section", "a", "line\nbreak", kIni));
  EXPECT_FALSE(WriteProfileString("Section", "a=b", "1", kIni));
  EXPECT_FALSE(WriteProfileString("Sec]tion", "a", "1", kIni));
  EXPECT_FALSE(WriteProfileString("Section", "", "1", kIni));
  EXPECT_FALSE(WriteProfileString("", "a", "1", kIni));
  // Each refusal above leaves the file byte for byte as it was.
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"), before);
  ASSERT_TRUE(WriteProfileString("Section", "a", std::string("2\0[x]", 6), kIni));  // a NUL ends the value
  EXPECT_EQ(Slurp(c_ / "Marovinta/Marovinta.ini"), "[Section]\r\na=2\r\n");
  // The writer does not create a missing folder.
  EXPECT_FALSE(WriteProfileString("Section", "a", "1", "C:\\missing\\x.ini"));
}

}  // namespace
}  // namespace mv::files
