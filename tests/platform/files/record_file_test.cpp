/*
 * Tests RecordFile, which keeps one file of fixed-size records open at a time, and the helpers
 * that pack little-endian integers and space-padded text into a record. Open creates a missing
 * file inside an existing folder. It fails on a folder, a missing folder or while another record
 * file is open, and logs the reason only in the verbose log. Records are numbered from 1 and
 * record n starts at (n-1) times the record size. Count counts whole records only, and writing
 * past the end grows the file, with zeros in any gap.
 */
#include "platform/files/record_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_drive.h"
#include "tests/support/verbose_log.h"

namespace mv::files {
namespace {

namespace fs = std::filesystem;
using RecordFileTest = mv::testing::TempDrive;

TEST_F(RecordFileTest, MissingFileIsCreatedEmpty) {
  fs::create_directories(c_ / "Marovinta");
  {
    // 255 is the record size in bytes, so an empty file holds no record.
    std::optional<RecordFile> f = RecordFile::Open("C:\\Marovinta\\Marovinta_3.rdm", 255);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Length(), 0);
    EXPECT_EQ(f->Count(), 0);
    EXPECT_EQ(f->Read(1), std::nullopt);
  }
  // The file stays on disk after f goes out of scope.
  EXPECT_TRUE(fs::exists(c_ / "Marovinta/Marovinta_3.rdm"));
  EXPECT_FALSE(RecordFile::Open("C:\\NoFolder\\x.rdm", 255).has_value());
  EXPECT_FALSE(RecordFile::Open("C:\\Marovinta", 255).has_value());        // a folder
  // The failed opens took no slot, and f gave its slot back when its scope ended.
  EXPECT_TRUE(RecordFile::Open("C:\\Marovinta\\x.rdm", 255).has_value());  // the slot is free again
}

TEST_F(RecordFileTest, OneFileOpenAtATime) {
  fs::create_directories(c_);
  std::optional<RecordFile> a = RecordFile::Open("C:\\a.rdm", 10);
  ASSERT_TRUE(a.has_value());
  // a still holds the one slot.
  EXPECT_FALSE(RecordFile::Open("C:\\b.rdm", 10).has_value());
  RecordFile moved = std::move(*a);
  a.reset();
  // The slot moved with the object, so resetting the emptied optional does not free it.
  EXPECT_FALSE(RecordFile::Open("C:\\b.rdm", 10).has_value());
  moved.Close();
  // Close on the moved-to object frees the slot.
  EXPECT_TRUE(RecordFile::Open("C:\\b.rdm", 10).has_value());
}

// A record file that cannot be opened says why in the verbose log, and only there.
TEST_F(RecordFileTest, OpenFailuresGoToTheVerboseLog) {
  fs::create_directories(c_ / "folder.rdm");
  struct Case {
    const char* path;
    bool another_open;
    const char* log;
  };
  const Case cases[] = {
      {"C:\\folder.rdm", false, "record file not opened: C:\\folder.rdm: Is a directory\n"},
      {"C:\\NoFolder\\x.rdm", false,
       "record file not opened: C:\\NoFolder\\x.rdm: No such file or directory\n"},
      {"C:\\b.rdm", true, "record file not opened: C:\\b.rdm: another record file is open\n"},
      {"C:\\a.rdm", false, ""},  // opens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<RecordFile> other;
    // other holds the slot through the capture and lets it go when it leaves scope at the end of
    // the iteration.
    if (c.another_open) other = RecordFile::Open("C:\\other.rdm", 10);
    const mv::testing::VerboseRuns log =
        mv::testing::CaptureVerboseLog([&] { EXPECT_EQ(RecordFile::Open(c.path, 10).has_value(), !*c.log); });
    EXPECT_EQ(log.quiet, "");
    EXPECT_EQ(log.verbose, *c.log ? std::string("marovinta: ") + c.log : "");
  }
}

TEST_F(RecordFileTest, RecordsSitAtFixedOffsets) {
  // 500 = 2 * 224 + 52, so the last 52 bytes are no whole record.
  MakeFile("s.rdm", std::string(500, 'x'));  // two whole 224-byte records and a tail
  std::optional<RecordFile> f = RecordFile::Open("C:\\s.rdm", 224);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->Length(), 500);
  EXPECT_EQ(f->Count(), 2);
  // Record 3 would need bytes 448 to 671, past the 500-byte end.
  EXPECT_EQ(f->Read(3), std::nullopt);  // the tail is no record

  std::string rec(224, '\0');
  PutInt16(rec, 0, 7);
  ASSERT_TRUE(f->Write(1, rec));
  EXPECT_EQ(f->Read(1), rec);
  // Record 1 is overwritten in place; the 52-byte tail stays.
  EXPECT_EQ(f->Length(), 500);  // the rest of the file is not touched
  // A record of any length other than 224 is refused.
  EXPECT_FALSE(f->Write(1, "short"));
  // Record numbers start at 1.
  EXPECT_FALSE(f->Write(0, rec));
  ASSERT_TRUE(f->Write(4, rec));
  // Record 4 starts at 3 * 224 = 672 and ends at 896, so the file grows.
  EXPECT_EQ(f->Length(), 4 * 224);
  f->Close();
  std::string bytes = Slurp(c_ / "s.rdm");
  // 7 is stored low byte first.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x07\x00", 2));
  // Bytes 224 to 499, the rest of the old content, are still x.
  EXPECT_EQ(bytes.substr(224, 276), std::string(276, 'x'));
  // 172 = 672 - 500, the bytes between the old end and record 4.
  EXPECT_EQ(bytes.substr(500, 172), std::string(172, '\0'));  // the gap reads as zeros
}

TEST_F(RecordFileTest, FieldsAreLittleEndianAndTextIsSpacePadded) {
  std::string rec(16, '\0');
  PutInt16(rec, 0, -2);
  // 0x00336699 is stored as 99 66 33 00, low byte first.
  PutInt32(rec, 2, 0x00336699);
  // Offset 15 leaves one byte, too few for a 16-bit field.
  PutInt16(rec, 15, 1);  // would run past the end: nothing written
  EXPECT_EQ(rec.substr(0, 6), std::string("\xFE\xFF\x99\x66\x33\x00", 6));
  EXPECT_EQ(GetInt16(rec, 0), -2);
  EXPECT_EQ(GetInt32(rec, 2), 0x00336699);
  // A field that would run past the end reads as 0.
  EXPECT_EQ(GetInt16(rec, 15), 0);
  EXPECT_EQ(rec[15], '\0');

  std::string list(255, '\0');
  PutText(list, 0, 255, "C:\\a.jpg");
  // The 8-byte path is padded with 255 - 8 = 247 spaces.
  EXPECT_EQ(list, "C:\\a.jpg" + std::string(247, ' '));
  EXPECT_EQ(TrimSpaces(GetText(list, 0, 255)), "C:\\a.jpg");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("   "), "");

  // A longer text is cut to the field, never through a two-byte character.
  std::string longer = std::string(254, 'a') + Sj("表");
  // The last character needs two bytes but only one is left, so it is dropped and that byte
  // becomes a space.
  PutText(list, 0, 255, longer);
  EXPECT_EQ(list, std::string(254, 'a') + " ");
  // Single-byte text is simply cut at 255 bytes.
  PutText(list, 0, 255, std::string(300, 'b'));
  EXPECT_EQ(list, std::string(255, 'b'));
}

}  // namespace
}  // namespace mv::files
