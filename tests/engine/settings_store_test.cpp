/*
 * Tests the settings store and its file formats: the 224-byte settings record with ten-entry
 * per-group arrays, the ini file holding each group's opacity and music path, the picture lists of
 * 255-byte records and the 202-byte schedule. Each fixture test writes files into a temporary data
 * folder and calls ReadSettings through Read. It then checks both the resulting Settings and the
 * bytes left on disk. ApplyGroup copies one group's stored values into the current fields and
 * clamps damaged ones, while the Grp_ arrays keep what was stored.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>

#include "platform/toolkit/toolkit.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_drive.h"

namespace mv {
namespace {

using testing::DataFolderTest;

// Little-endian bytes of a 16-bit or 32-bit value.
std::string Le16(int v) {
  // Negative values come out as two's-complement bytes: -600 gives 0xA8 then 0xFD.
  return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string Le32(uint32_t v) {
  // The low half goes first, so the 32 bits are little-endian as a whole.
  return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16));
}

class SettingsStore : public DataFolderTest {
 protected:
  // ReadSettings needs Data_Dir; C:\Marovinta on the temporary drive is the folder that Data()
  // names.
  Settings Read() {
    Settings s;
    s.Data_Dir = "C:\\Marovinta";
    ReadSettings(s);
    return s;
  }
  void PutIni(const std::string& utf8_lines) { Put(Data("Marovinta.ini"), Sj(utf8_lines)); }
};

TEST_F(SettingsStore, FirstStartWritesExactlyTheDefaultRecord) {
  std::filesystem::create_directories(Data(""));
  const Settings s = Read();

  // Layout: group at 0 and lock at 2, then ten int16 each for preview at 4, size at 24, fit at 44,
  // transition order at 64, image order at 84 and seconds at 104. Ten int32 colours follow at 124,
  // then ten int16 each for music at 164, track at 184 and speed at 204. Only fit, seconds and
  // speed default to non-zero values.
  std::string expected(224, '\0');
  for (int g = 0; g < 10; ++g) {
    expected.replace(44 + 2 * g, 2, Le16(1));   // fit on
    expected.replace(104 + 2 * g, 2, Le16(1));  // one second
    expected.replace(204 + 2 * g, 2, Le16(2));  // speed 2
  }
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), expected);

  EXPECT_EQ(s.Cur_Group, 0);
  EXPECT_EQ(s.Lock_Mode, 0);
  EXPECT_EQ(s.Size_W, 640);
  EXPECT_EQ(s.Size_H, 480);
  EXPECT_EQ(s.Fit_Mode, 1);
  EXPECT_EQ(s.Interval_Sec, 1);
  EXPECT_EQ(s.effect.turn_speed, 2);
  EXPECT_EQ(s.effect.half_turn_speed, 1);
  EXPECT_EQ(s.effect.travel_step, 8);
  EXPECT_EQ(s.effect.back_color, 0u);
  // With no ini file, each group's opacity is 200.
  EXPECT_EQ(s.Alpha, 200);
  EXPECT_EQ(s.Bgm_Kind, 0);
  EXPECT_EQ(s.Bgm_File, "");
  for (int g = 0; g < 10; ++g) {
    EXPECT_EQ(s.Grp_Alpha[g], 200);
    EXPECT_EQ(s.Grp_Bgm_File[g], "");
  }
}

TEST_F(SettingsStore, ShortFileIsReplacedLongFileKeepsItsTail) {
  // A 100-byte file is shorter than one record, so it is overwritten with the defaults.
  Put(Data("Marovinta_S.rdm"), std::string(100, '\x7F'));
  Read();
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), SettingsRecord::Defaults().Encode());

  SettingsRecord rec = SettingsRecord::Defaults();
  rec.S_Group = 3;
  rec.S_Speed[3] = 4;
  const std::string tail(276, '\x5A');
  // A 500-byte file is used as it is: the first 224 bytes are decoded, speed 4 halves to 2, and
  // the 276-byte tail stays untouched.
  Put(Data("Marovinta_S.rdm"), rec.Encode() + tail);
  const Settings s = Read();
  EXPECT_EQ(s.Cur_Group, 3);
  EXPECT_EQ(s.effect.turn_speed, 4);
  EXPECT_EQ(s.effect.half_turn_speed, 2);
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), rec.Encode() + tail);
}

TEST_F(SettingsStore, RecordRoundTripsWithEveryFieldAtItsOffset) {
  SettingsRecord rec;
  rec.S_Group = 7;
  rec.S_Lock = 1;
  for (int g = 0; g < 10; ++g) {
    rec.S_Preview[g] = int16_t(100 + g);
    rec.S_Size[g] = int16_t(200 + g);
    rec.S_Fit[g] = int16_t(300 + g);
    rec.S_Trans_Seq[g] = int16_t(400 + g);
    rec.S_Img_Seq[g] = int16_t(500 + g);
    // Negative seconds check that the 16-bit fields are signed.
    rec.S_Secs[g] = int16_t(-600 - g);
    rec.S_Color[g] = int32_t(0x00102030 + 0x00010101 * g);
    rec.S_Bgm[g] = int16_t(700 + g);
    rec.S_Track[g] = int16_t(800 + g);
    rec.S_Speed[g] = int16_t(900 + g);
  }
  // The layout, field by field.
  std::string expected = Le16(7) + Le16(1);
  for (int base : {100, 200, 300, 400, 500})
    for (int g = 0; g < 10; ++g) expected += Le16(base + g);
  for (int g = 0; g < 10; ++g) expected += Le16(-600 - g);
  for (int g = 0; g < 10; ++g) expected += Le32(0x00102030u + 0x00010101u * g);
  for (int base : {700, 800, 900})
    for (int g = 0; g < 10; ++g) expected += Le16(base + g);
  // 4 + 5 × 20 + 20 + 40 + 3 × 20 = 224 bytes.
  ASSERT_EQ(expected.size(), 224u);
  EXPECT_EQ(rec.Encode(), expected);
  EXPECT_EQ(SettingsRecord::Decode(expected), rec);

  // Through the file and the per-group arrays, unchanged (the arrays keep what is stored).
  Put(Data("Marovinta_S.rdm"), expected);
  const Settings s = Read();
  // Reading keeps the stored values in the Grp_ arrays, so rebuilding the record from them gives
  // it back byte for byte, and the file is not rewritten.
  EXPECT_EQ(MakeSettingsRecord(s), rec);
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), expected);
}

TEST_F(SettingsStore, ApplyGroupClampsDamagedValuesWithoutRewritingTheFile) {
  SettingsRecord rec = SettingsRecord::Defaults();
  rec.S_Group = 12;  // no such group: the last one
  rec.S_Speed[9] = 0;
  rec.S_Secs[9] = 99;
  rec.S_Size[9] = 7;
  rec.S_Bgm[9] = 5;
  rec.S_Track[9] = 99;
  rec.S_Speed[1] = -3;
  rec.S_Secs[1] = -1;
  rec.S_Size[1] = -1;
  rec.S_Track[1] = -1;
  Put(Data("Marovinta_S.rdm"), rec.Encode());
  // Opacities 0 and 300 lie outside 1..255.
  PutIni("[Section]\r\n半透明_9=0\r\n半透明_1=300\r\n");

  Settings s = Read();
  // Group 12 becomes 9. For group 9, speed 0 rises to 1, seconds 99 drop to 10, size kind 7 drops
  // to 3 (the screen size), music 5 drops to 2, track 99 drops to 30 and opacity 0 rises to 1.
  EXPECT_EQ(s.Cur_Group, 9);
  EXPECT_EQ(s.effect.turn_speed, 1);
  EXPECT_EQ(s.effect.half_turn_speed, 1);
  EXPECT_EQ(s.Interval_Sec, 10);
  EXPECT_EQ(s.Size_Kind, 3);
  EXPECT_EQ(s.Size_W, tk::ScreenWidthPx());
  EXPECT_EQ(s.Size_H, tk::ScreenHeightPx());
  EXPECT_EQ(s.Bgm_Kind, 2);
  EXPECT_EQ(s.Repeat_Track, 30);
  EXPECT_EQ(s.Alpha, 1);

  // For group 1 the low ends apply: speed -3 rises to 1; seconds, size kind and track go from -1
  // to 0; and opacity 300 drops to 255.
  ApplyGroup(s, 1);
  EXPECT_EQ(s.effect.turn_speed, 1);
  EXPECT_EQ(s.Interval_Sec, 0);
  EXPECT_EQ(s.Size_Kind, 0);
  EXPECT_EQ(s.Size_W, 640);
  EXPECT_EQ(s.Repeat_Track, 0);
  EXPECT_EQ(s.Alpha, 255);

  // The stored values stay as they were, in the file and in the per-group arrays.
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), rec.Encode());
  EXPECT_EQ(s.Grp_Speed[9], 0);
  EXPECT_EQ(s.Grp_Alpha[9], 0);

  // A group outside 0..9 applies nothing.
  const Settings before = s;
  ApplyGroup(s, 10);
  ApplyGroup(s, -1);
  EXPECT_EQ(s.Size_W, before.Size_W);
  EXPECT_EQ(s.effect.turn_speed, before.effect.turn_speed);
}

TEST_F(SettingsStore, SizeKindsAndHalfSpeeds) {
  Settings s;
  // Size kinds 0 to 2 are fixed sizes; kind 3 is the screen size, as the clamping test shows.
  const struct { int16_t kind, w, h; } sizes[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}};
  for (const auto& c : sizes) {
    s.Grp_Size[4] = c.kind;
    ApplyGroup(s, 4);
    EXPECT_EQ(s.Size_W, c.w);
    EXPECT_EQ(s.Size_H, c.h);
  }
  // These values fit max(1, speed / 2): speeds 1 to 3 give 1, and speeds 4 and 5 give 2.
  const int16_t halves[] = {1, 1, 1, 2, 2};
  for (int16_t speed = 1; speed <= 5; ++speed) {
    s.Grp_Speed[4] = speed;
    ApplyGroup(s, 4);
    EXPECT_EQ(s.effect.turn_speed, speed);
    EXPECT_EQ(s.effect.half_turn_speed, halves[speed - 1]) << "speed " << speed;
  }
}

TEST_F(SettingsStore, IniValuesWithJapaneseKeys) {
  SettingsRecord rec = SettingsRecord::Defaults();
  rec.S_Group = 1;
  rec.S_Size[1] = 2;
  rec.S_Bgm[0] = 2;  // file music, file exists
  rec.S_Bgm[2] = 2;  // file music, file missing
  rec.S_Bgm[3] = 1;  // CD, whatever its key says
  rec.S_Bgm[5] = 2;  // file music, key empty
  Put(Data("Marovinta_S.rdm"), rec.Encode());
  Put(c_ / "music" / "tune.mp3", "ID3");
  PutIni(
      "[Section]\r\n"
      "BGMﾌｧｲﾙ_0=C:\\music\\tune.mp3\r\n半透明_0=150.9\r\n"
      "BGMﾌｧｲﾙ_1=\r\n半透明_1=abc\r\n"
      "BGMﾌｧｲﾙ_2=C:\\music\\gone.mp3\r\n"
      "BGMﾌｧｲﾙ_3=C:\\music\\gone.mp3\r\n半透明_3=\r\n"
      "半透明_4=77\r\n"
      "BGMﾌｧｲﾙ_5=\r\n");
  const Settings s = Read();

  EXPECT_EQ(s.Grp_Alpha[0], 150);
  EXPECT_EQ(s.Grp_Alpha[1], 200);  // not a number: as if missing, and the reading goes on
  EXPECT_EQ(s.Grp_Alpha[2], 200);  // missing
  EXPECT_EQ(s.Grp_Alpha[3], 200);  // empty
  EXPECT_EQ(s.Grp_Alpha[4], 77);
  // A music path is kept only for kind 2 with an existing file. Kind 2 with a missing file or an
  // empty key falls back to kind 0, and kind 1 keeps its kind but not the path.
  EXPECT_EQ(s.Grp_Bgm_File[0], "C:\\music\\tune.mp3");
  EXPECT_EQ(s.Grp_Bgm[0], 2);
  EXPECT_EQ(s.Grp_Bgm_File[2], "");
  EXPECT_EQ(s.Grp_Bgm[2], 0);
  EXPECT_EQ(s.Grp_Bgm_File[3], "");
  EXPECT_EQ(s.Grp_Bgm[3], 1);
  EXPECT_EQ(s.Grp_Bgm[5], 0);
  // The current group was applied although its opacity was not a number.
  EXPECT_EQ(s.Alpha, 200);
  // Group 1's size kind 2 gives 1024 × 768.
  EXPECT_EQ(s.Size_W, 1024);
  EXPECT_EQ(s.Size_H, 768);
  // The music kinds changed in memory only.
  EXPECT_EQ(SettingsRecord::Decode(Slurp(Data("Marovinta_S.rdm"))).S_Bgm[2], 2);
}

TEST_F(SettingsStore, AlphaTextTable) {
  const struct {
    const char* text;
    int16_t alpha;
  } cases[] = {{"", 200},    {"  ", 200},  {"abc", 200},   {"150.9", 150},  {" 42 ", 42},
               {"-0.5", -1}, {"1e2", 100}, {"12abc", 200}, {"99999", 32767}};
  // The whole text, apart from surrounding spaces, must be a number, or the result is 200.
  // Fractions round down (-0.5 to -1, 150.9 to 150), exponents count, and large values stop at
  // 32767, the int16 maximum.
  for (const auto& c : cases) EXPECT_EQ(ParseAlpha(c.text), c.alpha) << '"' << c.text << '"';
}

TEST_F(SettingsStore, IniRoutines) {
  const std::string ini = "C:\\Marovinta\\Marovinta.ini";
  std::filesystem::create_directories(Data(""));
  // A missing ini file reads as an empty value.
  EXPECT_EQ(ReadIni("Section", "x", ini), "");
  // WriteIni returns 1 on success.
  EXPECT_EQ(WriteIni("Section", std::string(kBgmKeyPrefix) + "0", "C:\\a b\\c.mp3", ini), 1);
  EXPECT_EQ(WriteIni("Section", std::string(kAlphaKeyPrefix) + "0", "180", ini), 1);
  EXPECT_EQ(Slurp(Data("Marovinta.ini")), Sj("[Section]\r\nBGMﾌｧｲﾙ_0=C:\\a b\\c.mp3\r\n半透明_0=180\r\n"));
  // Section names match regardless of case.
  EXPECT_EQ(ReadIni("SECTION", std::string(kBgmKeyPrefix) + "0", ini), "C:\\a b\\c.mp3");

  // Values come back cut to 255 bytes; names pass through 128-byte fields.
  EXPECT_EQ(WriteIni("Section", "long", std::string(300, 'v'), ini), 1);
  EXPECT_EQ(ReadIni("Section", "long", ini), std::string(255, 'v'));
  const std::string key(200, 'k');
  EXPECT_EQ(WriteIni("Section", key, "cut", ini), 1);
  EXPECT_EQ(ReadIni("Section", key.substr(0, 128), ini), "cut");
}

TEST_F(SettingsStore, PictureListsRoundTripAndMissingFilesAreMadeOnlyWhenAsked) {
  Settings s;
  s.Data_Dir = "C:\\Marovinta";
  std::filesystem::create_directories(Data(""));

  // Leave: a missing list counts none and stays missing; MakeEmpty makes it.
  EXPECT_EQ(PictureListCount(s, 4, MissingFile::Leave), 0);
  EXPECT_FALSE(std::filesystem::exists(Data("Marovinta_4.rdm")));
  EXPECT_EQ(PictureListCount(s, 4, MissingFile::MakeEmpty), 0);
  EXPECT_TRUE(std::filesystem::exists(Data("Marovinta_4.rdm")));
  // ReadPictureList creates a missing list file, as MakeEmpty does.
  EXPECT_TRUE(ReadPictureList(s, 5).empty());
  EXPECT_TRUE(std::filesystem::exists(Data("Marovinta_5.rdm")));

  const std::vector<std::string> paths = {"C:\\pic\\a.jpg", "Z:\\b c.gif", ""};
  ASSERT_TRUE(WritePictureList(s, 4, paths));
  // Each path becomes one fixed-size record, the empty path included, so three paths count as 3.
  EXPECT_EQ(Slurp(Data("Marovinta_4.rdm")),
            ListRecord{paths[0]}.Encode() + ListRecord{paths[1]}.Encode() + ListRecord{paths[2]}.Encode());
  EXPECT_EQ(ReadPictureList(s, 4), paths);
  EXPECT_EQ(PictureListCount(s, 4, MissingFile::Leave), 3);
  // A trailing part of a record is no record.
  Put(Data("Marovinta_4.rdm"), ListRecord{paths[0]}.Encode() + "partial");
  EXPECT_EQ(ReadPictureList(s, 4), std::vector<std::string>{paths[0]});

  // An empty list leaves an empty file.
  ASSERT_TRUE(WritePictureList(s, 4, {}));
  EXPECT_EQ(Slurp(Data("Marovinta_4.rdm")), "");
}

TEST_F(SettingsStore, TheScheduleIsReadOnlyWhenItHoldsOneRecord) {
  Settings s;
  s.Data_Dir = "C:\\Marovinta";
  std::filesystem::create_directories(Data(""));
  // Without the file there is no record; MakeEmpty leaves a 0-byte file, which still yields no
  // record.
  EXPECT_FALSE(ReadScheduleRecord(s, MissingFile::Leave));
  EXPECT_FALSE(std::filesystem::exists(Data("Marovinta_P.rdm")));
  EXPECT_FALSE(ReadScheduleRecord(s, MissingFile::MakeEmpty));
  EXPECT_EQ(Slurp(Data("Marovinta_P.rdm")), "");

  ScheduleRecord rec;
  rec.P_Mode = 2;
  rec.Cell(0, 13) = '6';
  ASSERT_TRUE(WriteScheduleRecord(s, rec));
  EXPECT_EQ(Slurp(Data("Marovinta_P.rdm")), rec.Encode());
  EXPECT_EQ(ReadScheduleRecord(s, MissingFile::Leave), rec);
  Put(Data("Marovinta_P.rdm"), rec.Encode() + rec.Encode());
  // Two records, 404 bytes, are rejected as well.
  EXPECT_FALSE(ReadScheduleRecord(s, MissingFile::Leave));
}

TEST_F(SettingsStore, WriteSettingsWritesTheRecordAndTheIniAndNamesWhatFailed) {
  std::filesystem::create_directories(Data(""));
  Settings s = Read();
  s.Cur_Group = 2;
  s.Grp_Color[2] = 0x00FF8040;
  s.Grp_Alpha[2] = 90;
  s.Grp_Bgm_File[2] = "C:\\m.mp3";
  // An empty list means both files were written.
  EXPECT_TRUE(WriteSettings(s).empty());
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), MakeSettingsRecord(s).Encode());
  const std::string ini = Slurp(Data("Marovinta.ini"));
  EXPECT_NE(ini.find(Sj("半透明_2=90\r\n")), std::string::npos);
  EXPECT_NE(ini.find(Sj("BGMﾌｧｲﾙ_2=C:\\m.mp3\r\n")), std::string::npos);

  // Folders where the files should be: both are named, the settings file first.
  std::filesystem::remove(Data("Marovinta_S.rdm"));
  std::filesystem::remove(Data("Marovinta.ini"));
  std::filesystem::create_directories(Data("Marovinta_S.rdm"));
  std::filesystem::create_directories(Data("Marovinta.ini"));
  EXPECT_EQ(WriteSettings(s),
            (std::vector<std::string>{"C:\\Marovinta\\Marovinta_S.rdm", "C:\\Marovinta\\Marovinta.ini"}));
}

TEST(Records, ScheduleAndListLayouts) {
  ScheduleRecord sched;
  sched.P_Mode = 3;
  sched.Cell(3, 5) = '7';
  sched.Cell(7, 24) = '9';
  const std::string bytes = sched.Encode();
  // Two bytes of mode come first, then 200 one-byte cells with 8 per hour step: Cell(d, h) sits at
  // byte 2 + d + 8 × h. So Cell(3, 5) is byte 45 and Cell(7, 24) is the last byte, 201.
  ASSERT_EQ(bytes.size(), 202u);
  EXPECT_EQ(bytes.substr(0, 2), Le16(3));
  EXPECT_EQ(bytes[2 + 3 + 8 * 5], '7');
  EXPECT_EQ(bytes[201], '9');
  // The other 198 cells are spaces.
  EXPECT_EQ(std::count(bytes.begin() + 2, bytes.end(), ' '), 198);
  EXPECT_EQ(ScheduleRecord::Decode(bytes), sched);

  const std::string list = ListRecord{"C:\\pic\\a.jpg"}.Encode();
  // Paths are padded with spaces to 255 bytes: 12 + 243.
  EXPECT_EQ(list, "C:\\pic\\a.jpg" + std::string(255 - 12, ' '));
  // Decode trims spaces on both sides, and an all-space record is the empty path; longer paths are
  // cut to 255 bytes on encoding.
  EXPECT_EQ(ListRecord::Decode("  C:\\b c.jpg   " + std::string(240, ' ')).L_Path, "C:\\b c.jpg");
  EXPECT_EQ(ListRecord::Decode(std::string(255, ' ')).L_Path, "");
  EXPECT_EQ(ListRecord{std::string(300, 'x')}.Encode(), std::string(255, 'x'));
}

TEST(Records, KeyPrefixesAreTheCp932Names) {
  // The key prefixes are held already converted to CP932.
  EXPECT_EQ(kBgmKeyPrefix, files::ToCp932("BGMﾌｧｲﾙ_").value());
  EXPECT_EQ(kAlphaKeyPrefix, files::ToCp932("半透明_").value());
}

}  // namespace
}  // namespace mv
