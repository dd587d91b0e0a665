// The stored settings of the ten picture groups and the current group's options, as the show
// and the windows read them; the record files and the INI file they are stored in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "transitions/core/show.h"

namespace mv {

constexpr int kGroups = 10;

// --- The data folder and its files (Windows paths, CP932) -------------------------------------

inline constexpr std::string_view kDataDir = "C:\\Marovinta";
inline constexpr std::string_view kSettingsFile = "\\Marovinta_S.rdm";
inline constexpr std::string_view kIniFile = "\\Marovinta.ini";
inline constexpr std::string_view kScheduleFile = "\\Marovinta_P.rdm";
// "\Marovinta_<g>.rdm", g one decimal digit.
std::string ListFileName(int group);

// INI section and key prefixes (CP932): "BGMﾌｧｲﾙ_" and "半透明_", each followed by the group digit.
inline constexpr std::string_view kIniSection = "Section";
inline constexpr std::string_view kBgmKeyPrefix = "BGM\xCC\xA7\xB2\xD9_";
inline constexpr std::string_view kAlphaKeyPrefix = "\x94\xBC\x93\xA7\x96\xBE_";
inline constexpr int16_t kDefaultAlpha = 200;

// --- Record layouts, serialised field by field (little-endian, no padding) --------------------

struct SettingsRecord {
  static constexpr size_t kLength = 224;

  int16_t S_Group = 0;
  int16_t S_Lock = 0;
  std::array<int16_t, kGroups> S_Preview{}, S_Size{}, S_Fit{}, S_Trans_Seq{}, S_Img_Seq{}, S_Secs{};
  std::array<int32_t, kGroups> S_Color{};
  std::array<int16_t, kGroups> S_Bgm{}, S_Track{}, S_Speed{};

  // Group 0, no lock; every group: no preview, 640 x 480, fit on, in turn, 1 second, black, no
  // music, speed 2.
  static SettingsRecord Defaults();
  std::string Encode() const;
  // Reads the first kLength bytes; missing bytes read as 0.
  static SettingsRecord Decode(std::string_view bytes);
  bool operator==(const SettingsRecord&) const = default;
};

struct ScheduleRecord {
  static constexpr size_t kLength = 202;
  static constexpr int kDays = 8;    // d = 0..7: 1 Sunday .. 7 Saturday
  static constexpr int kSlots = 25;  // h = 0..24: hour h - 1

  int16_t P_Mode = 0;                        // 0 none, 1 by day of week, 2 by hour, 3 by both
  std::array<char, kDays * kSlots> P_Cells;  // "0".."9" a group, " " not set

  ScheduleRecord() { P_Cells.fill(' '); }
  char& Cell(int d, int h) { return P_Cells[static_cast<size_t>(d + kDays * h)]; }
  char Cell(int d, int h) const { return P_Cells[static_cast<size_t>(d + kDays * h)]; }
  std::string Encode() const;
  static ScheduleRecord Decode(std::string_view bytes);
  bool operator==(const ScheduleRecord&) const = default;
};

struct ListRecord {
  static constexpr size_t kLength = 255;

  std::string L_Path;  // CP932; stored left-aligned, filled up with spaces, cut to 255 bytes

  std::string Encode() const;
  // The path with its leading and trailing spaces removed.
  static ListRecord Decode(std::string_view bytes);
};

// --- In-memory settings ------------------------------------------------------------------------

// Module settings of Marovinta_B (and the three music settings of Marovinta_BGM, kept here so a
// group is applied in one place). Texts are CP932 bytes, as stored.
struct Settings {
  std::string Data_Dir;  // "C:\Marovinta", no trailing backslash

  int16_t Cur_Group = 0;
  int16_t Lock_Mode = 0;

  // Per group, entries 0..9, as stored (ApplyGroup clamps what it copies).
  std::array<int16_t, kGroups> Grp_Preview{}, Grp_Size{}, Grp_Fit{}, Grp_Trans_Seq{}, Grp_Img_Seq{},
      Grp_Secs{}, Grp_Bgm{}, Grp_Track{}, Grp_Speed{}, Grp_Alpha{};
  std::array<gdi::COLORREF, kGroups> Grp_Color{};
  std::array<std::string, kGroups> Grp_Bgm_File{};

  // The current group's options.
  int16_t Preview_Mode = 0;
  int16_t Size_Kind = 0;
  int16_t Size_W = 0;
  int16_t Size_H = 0;
  int16_t Fit_Mode = 0;
  int16_t Trans_Order = 0;
  int16_t Img_Order = 0;
  int16_t Interval_Sec = 0;
  int16_t Alpha = 0;
  EffectOptions effect;  // Kaiten_Spd, Half_Spd, Travel_Step, Back_Color
  // Marovinta_BGM's part of the current options.
  int16_t Bgm_Kind = 0;
  int16_t Repeat_Track = 0;
  std::string Bgm_File;
};

// Fills the settings from the data folder (Data_Dir): the settings record (the default one is
// written when the file holds none), then each group's music file and opacity from the INI file,
// and applies the current group. Nothing is read when the settings file cannot be opened.
void ReadSettings(Settings& s);

// Makes group g's options the current ones; a group outside 0..9 applies nothing. Values outside
// their ranges are clamped on the way (speed 1..5, seconds 0..10, opacity 1..255, size kind
// 0..3, music kind 0..2, track 0..30), so a damaged file cannot stall the show or hide it.
void ApplyGroup(Settings& s, int16_t g);

// The settings record for the current group, the lock and the per-group arrays.
SettingsRecord MakeSettingsRecord(const Settings& s);

// Writes the settings record, then each group's music file and opacity into the INI file. Answers
// the paths that could not be written (the settings file, the INI file), none when all were.
std::vector<std::string> WriteSettings(const Settings& s);

// --- Picture lists and the schedule, in the data folder ----------------------------------------

// Whether reading a record file that is missing makes it (empty) on the way, as opening it does.
enum class MissingFile { Leave, MakeEmpty };

// The list file of a group.
std::string PictureListPath(const Settings& s, int group);
// The records in the group's list file; 0 when it is missing (with Leave) or cannot be opened.
int64_t PictureListCount(const Settings& s, int group, MissingFile missing);
// The paths in the group's list file, in order (a record that cannot be read is left out); none
// when the file cannot be opened. A missing file is made empty.
std::vector<std::string> ReadPictureList(const Settings& s, int group);
// Replaces the group's list file with one record per path; false when it could not be written
// (the old file then stays as it was).
bool WritePictureList(const Settings& s, int group, std::span<const std::string> paths);

std::string SchedulePath(const Settings& s);
// The schedule file's record when the file holds exactly one; nullopt otherwise.
std::optional<ScheduleRecord> ReadScheduleRecord(const Settings& s, MissingFile missing);
// Replaces the schedule file with the one record, so the start-up reads it; false when it could
// not be written.
bool WriteScheduleRecord(const Settings& s, const ScheduleRecord& rec);

// Text that is a decimal number as a whole (a sign, a fraction and an exponent allowed, blanks
// around it ignored); nullopt otherwise.
std::optional<double> ParseDecimal(std::string_view text);
// The opacity text of the INI file: a decimal number rounded down; empty or not a number gives
// 200.
int16_t ParseAlpha(std::string_view text);

// A profile-file value, at most 255 bytes; "" when the file, section or key is missing.
std::string ReadIni(std::string_view section, std::string_view key, std::string_view file);
// Sets a profile-file value (section and key names cut to 128 bytes); the result (1 done, 0 not)
// is for the caller's rc.
int32_t WriteIni(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file);

}  // namespace mv
