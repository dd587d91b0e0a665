/*
 * Reads and writes the saver's settings: one fixed-length binary record of per-group arrays, an
 * INI file holding each group's music file and alpha, the per-group picture list files and a
 * one-record schedule. ReadSettings loads the record, writing defaults into an empty file, then
 * reads the INI values. ApplyGroup then copies the current group's values into the working fields
 * with range clamps. WriteSettings goes the other way and answers the paths it could not write.
 * Group arrays cross between Settings and SettingsRecord through one table of member-pointer
 * pairs, so both directions stay in step.
 */
#include "engine/settings_store.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/files/folders.h"
#include "platform/files/profile.h"
#include "platform/files/record_file.h"
#include "platform/system/numbers.h"
#include "platform/toolkit/toolkit.h"

namespace mv {

using files::GetInt16;
using files::GetInt32;
using files::PutInt16;
using files::PutInt32;

std::string ListFileName(int group) {
  // For example, group 3 gives "\Marovinta_3.rdm", which is then appended to the data folder.
  return "\\Marovinta_" + std::to_string(group) + ".rdm";
}

// --- SettingsRecord -----------------------------------------------------------------------------

namespace {

// Byte offsets of the settings record's fields.
constexpr size_t kOffGroup = 0, kOffLock = 2, kOffPreview = 4, kOffSize = 24, kOffFit = 44, kOffTransSeq = 64,
                 kOffImgSeq = 84, kOffSecs = 104, kOffColor = 124, kOffBgm = 164, kOffTrack = 184,
                 kOffSpeed = 204;

// The int16 arrays with their offsets, for one loop in each direction.
template <class Rec>
auto Int16Arrays(Rec& r) {
  // Each pair holds an offset and a pointer into r; entry g of an array sits at offset + 2g, for
  // example S_Size[g] at 24 + 2g. Rec may be const, so Encode reads and Decode writes through the
  // same list. The 32-bit colours are handled separately.
  return std::array{std::pair{kOffPreview, &r.S_Preview}, std::pair{kOffSize, &r.S_Size},
                    std::pair{kOffFit, &r.S_Fit},         std::pair{kOffTransSeq, &r.S_Trans_Seq},
                    std::pair{kOffImgSeq, &r.S_Img_Seq},  std::pair{kOffSecs, &r.S_Secs},
                    std::pair{kOffBgm, &r.S_Bgm},         std::pair{kOffTrack, &r.S_Track},
                    std::pair{kOffSpeed, &r.S_Speed}};
}

// Each per-group array of the settings with the record field that stores it, for the copies in
// both directions.
constexpr std::tuple kGroupFields{
    std::pair{&Settings::Grp_Preview, &SettingsRecord::S_Preview},
    std::pair{&Settings::Grp_Size, &SettingsRecord::S_Size},
    std::pair{&Settings::Grp_Fit, &SettingsRecord::S_Fit},
    std::pair{&Settings::Grp_Trans_Seq, &SettingsRecord::S_Trans_Seq},
    std::pair{&Settings::Grp_Img_Seq, &SettingsRecord::S_Img_Seq},
    std::pair{&Settings::Grp_Secs, &SettingsRecord::S_Secs},
    std::pair{&Settings::Grp_Color, &SettingsRecord::S_Color},
    std::pair{&Settings::Grp_Bgm, &SettingsRecord::S_Bgm},
    std::pair{&Settings::Grp_Track, &SettingsRecord::S_Track},
    std::pair{&Settings::Grp_Speed, &SettingsRecord::S_Speed},
};

template <class F>
void ForEachGroupField(F&& f) {
  // The fold calls f once per pair, in table order.
  std::apply([&](const auto&... field) { (f(field.first, field.second), ...); }, kGroupFields);
}

// The colours are stored as signed 32-bit values: the cast keeps the bits.
template <class To, class From, size_t N>
void CopyArray(std::array<To, N>& to, const std::array<From, N>& from) {
  for (size_t g = 0; g < N; ++g) to[g] = static_cast<To>(from[g]);
}

}  // namespace

SettingsRecord SettingsRecord::Defaults() {
  SettingsRecord r;
  // Every group starts with fit 1, seconds 1 and speed 2; all other fields are zero.
  r.S_Fit.fill(1);
  r.S_Secs.fill(1);
  r.S_Speed.fill(2);
  return r;
}

std::string SettingsRecord::Encode() const {
  // The record starts zeroed, so any byte not written stays 0.
  std::string bytes(kLength, '\0');
  PutInt16(bytes, kOffGroup, S_Group);
  PutInt16(bytes, kOffLock, S_Lock);
  for (const auto& [at, field] : Int16Arrays(*this)) {
    for (int g = 0; g < kGroups; ++g) PutInt16(bytes, at + 2 * g, (*field)[g]);
  }
  for (int g = 0; g < kGroups; ++g) PutInt32(bytes, kOffColor + 4 * g, S_Color[g]);
  return bytes;
}

SettingsRecord SettingsRecord::Decode(std::string_view bytes) {
  SettingsRecord r;
  // Input longer than a record is cut to its length.
  bytes = bytes.substr(0, kLength);
  r.S_Group = GetInt16(bytes, kOffGroup);
  r.S_Lock = GetInt16(bytes, kOffLock);
  for (const auto& [at, field] : Int16Arrays(r)) {
    for (int g = 0; g < kGroups; ++g) (*field)[g] = GetInt16(bytes, at + 2 * g);
  }
  // Colours are 32-bit, at 124 + 4g.
  for (int g = 0; g < kGroups; ++g) r.S_Color[g] = GetInt32(bytes, kOffColor + 4 * g);
  return r;
}

// --- ScheduleRecord and ListRecord -----------------------------------------------------------

std::string ScheduleRecord::Encode() const {
  std::string bytes(kLength, '\0');
  PutInt16(bytes, 0, P_Mode);
  // The cell bytes are copied raw after the 2-byte mode.
  bytes.replace(2, P_Cells.size(), P_Cells.data(), P_Cells.size());
  return bytes;
}

ScheduleRecord ScheduleRecord::Decode(std::string_view bytes) {
  ScheduleRecord r;
  r.P_Mode = GetInt16(bytes, 0);
  const std::string cells = files::GetText(bytes, 2, r.P_Cells.size());
  // The cells are zeroed first, so stored text shorter than the array leaves NULs after it.
  r.P_Cells.fill('\0');
  std::copy(cells.begin(), cells.end(), r.P_Cells.begin());
  return r;
}

std::string ListRecord::Encode() const {
  // Records are padded with spaces, which Decode trims off again.
  std::string bytes(kLength, ' ');
  files::PutText(bytes, 0, kLength, L_Path);
  return bytes;
}

ListRecord ListRecord::Decode(std::string_view bytes) {
  return ListRecord{std::string(files::TrimSpaces(files::GetText(bytes, 0, kLength)))};
}

// --- Reading the settings ------------------------------------------------------------------------

std::optional<double> ParseDecimal(std::string_view text) {
  // Surrounding spaces and tabs are ignored, and blank text has no value.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  // std::from_chars does not accept a leading '+', so one is skipped here.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse as a finite number; trailing characters, inf or nan give nullopt.
  // For example, " +12.7 " gives 12.7.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

int16_t ParseAlpha(std::string_view text) {
  const std::optional<double> value = ParseDecimal(text);
  if (!value) return kDefaultAlpha;
  constexpr double lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  // Floored and then clamped to int16: 12.7 gives 12, -0.5 gives -1 and 1e9 gives 32767.
  // ApplyGroup later narrows the value to 1..255.
  return static_cast<int16_t>(ClampTo(std::floor(*value), lo, hi));
}

void ReadSettings(Settings& s) {
  {
    std::optional<files::RecordFile> file =
        files::RecordFile::Open(s.Data_Dir + std::string(kSettingsFile), SettingsRecord::kLength);
    // When the file cannot be opened, or record 1 cannot be read, s keeps its values and
    // ApplyGroup is not called.
    if (!file) return;
    SettingsRecord rec;
    if (file->Count() != 0) {
      std::optional<std::string> bytes = file->Read(1);
      if (!bytes) return;
      rec = SettingsRecord::Decode(*bytes);
    } else {
      rec = SettingsRecord::Defaults();
      // An empty file gets the defaults written as record 1, so the next read finds them.
      file->Write(1, rec.Encode());
    }
    // A current group outside 0..9 would apply nothing and name a list file of no group.
    s.Cur_Group = ClampTo<int16_t>(rec.S_Group, 0, kGroups - 1);
    s.Lock_Mode = rec.S_Lock;
    ForEachGroupField([&](auto setting, auto stored) { CopyArray(s.*setting, rec.*stored); });
  }  // the settings file is closed before FileExists opens the music files

  const std::string ini = s.Data_Dir + std::string(kIniFile);
  for (int g = 0; g < kGroups; ++g) {
    const std::string digit = std::to_string(g);
    std::string read_str = ReadIni(kIniSection, std::string(kBgmKeyPrefix) + digit, ini);
    // A group whose music file is unnamed or missing loses the name, and a kind of 2 for that
    // group is reset to 0.
    if (read_str.empty() || !files::FileExists(read_str)) {
      s.Grp_Bgm_File[g].clear();
      if (s.Grp_Bgm[g] == 2) s.Grp_Bgm[g] = 0;
    } else {
      s.Grp_Bgm_File[g] = std::move(read_str);
    }
    s.Grp_Alpha[g] = ParseAlpha(ReadIni(kIniSection, std::string(kAlphaKeyPrefix) + digit, ini));
  }

  // Only after every group is read are the current group's values applied.
  ApplyGroup(s, s.Cur_Group);
}

void ApplyGroup(Settings& s, int16_t g) {
  // A group outside 0..9 changes nothing.
  if (g < 0 || g >= kGroups) return;
  s.Preview_Mode = s.Grp_Preview[g];
  s.Interval_Sec = ClampTo<int16_t>(s.Grp_Secs[g], 0, 10);
  // The travel step is 8 whatever the group.
  s.effect.travel_step = 8;
  s.Size_Kind = ClampTo<int16_t>(s.Grp_Size[g], 0, 3);
  s.Fit_Mode = s.Grp_Fit[g];

  switch (s.Size_Kind) {
    case 0:
      s.Size_W = 640, s.Size_H = 480;
      break;
    case 1:
      s.Size_W = 800, s.Size_H = 600;
      break;
    case 2:
      s.Size_W = 1024, s.Size_H = 768;
      break;
    default: {  // the whole screen: its size in twips back to pixels
      // For the whole screen, the pixel size is converted to twips and back with IntDiv.
      const double twips_w = static_cast<double>(tk::ScreenWidthPx()) * tk::TwipsPerPixelX;
      const double twips_h = static_cast<double>(tk::ScreenHeightPx()) * tk::TwipsPerPixelY;
      s.Size_W = static_cast<int16_t>(IntDiv(twips_w, tk::TwipsPerPixelX));
      s.Size_H = static_cast<int16_t>(IntDiv(twips_h, tk::TwipsPerPixelY));
      break;
    }
  }

  s.Trans_Order = s.Grp_Trans_Seq[g];
  s.Img_Order = s.Grp_Img_Seq[g];
  s.effect.back_color = s.Grp_Color[g];
  // Clamp ranges: kind 0..2, repeat track 0..30, speed 1..5 and alpha 1..255. Interval (0..10) and
  // size kind (0..3) are clamped above.
  s.Bgm_Kind = ClampTo<int16_t>(s.Grp_Bgm[g], 0, 2);
  s.Repeat_Track = ClampTo<int16_t>(s.Grp_Track[g], 0, 30);
  s.Bgm_File = s.Grp_Bgm_File[g];
  s.effect.turn_speed = ClampTo<int16_t>(s.Grp_Speed[g], 1, 5);
  // Derived from the already-clamped turn speed.
  s.effect.half_turn_speed = HalfTurnSpeed(s.effect.turn_speed);

  s.Alpha = ClampTo<int16_t>(s.Grp_Alpha[g], 1, 255);
}

SettingsRecord MakeSettingsRecord(const Settings& s) {
  SettingsRecord r;
  r.S_Group = s.Cur_Group;
  r.S_Lock = s.Lock_Mode;
  // The same table as ReadSettings, copied the other way.
  ForEachGroupField([&](auto setting, auto stored) { CopyArray(r.*stored, s.*setting); });
  return r;
}

std::vector<std::string> WriteSettings(const Settings& s) {
  std::vector<std::string> failed;
  const std::string settings_file = s.Data_Dir + std::string(kSettingsFile);
  bool written = false;
  if (auto file = files::RecordFile::Open(settings_file, SettingsRecord::kLength))
    written = file->Write(1, MakeSettingsRecord(s).Encode());
  // A file that could not be opened or written is reported by its path.
  if (!written) failed.push_back(settings_file);

  const std::string ini = s.Data_Dir + std::string(kIniFile);
  bool ini_written = true;
  for (int g = 0; g < kGroups; ++g) {
    const std::string digit = std::to_string(g);
    // Every key is still written after a failure; &= collects the results, so the INI path is
    // reported once.
    ini_written &= WriteIni(kIniSection, std::string(kBgmKeyPrefix) + digit, s.Grp_Bgm_File[g], ini) != 0;
    ini_written &=
        WriteIni(kIniSection, std::string(kAlphaKeyPrefix) + digit, std::to_string(s.Grp_Alpha[g]), ini) != 0;
  }
  if (!ini_written) failed.push_back(ini);
  return failed;
}

// --- Picture lists and the schedule ---------------------------------------------------------------

namespace {

std::optional<files::RecordFile> OpenRecords(const std::string& path, size_t length, MissingFile missing) {
  // With Leave, a missing file answers nullopt. Otherwise the path goes to RecordFile::Open
  // whether or not it exists.
  if (missing == MissingFile::Leave && !files::FileExists(path)) return std::nullopt;
  return files::RecordFile::Open(path, length);
}

}  // namespace

std::string PictureListPath(const Settings& s, int group) {
  return s.Data_Dir + ListFileName(group);
}

int64_t PictureListCount(const Settings& s, int group, MissingFile missing) {
  const auto file = OpenRecords(PictureListPath(s, group), ListRecord::kLength, missing);
  // A list that is not opened counts as 0 pictures.
  return file ? file->Count() : 0;
}

std::vector<std::string> ReadPictureList(const Settings& s, int group) {
  std::vector<std::string> paths;
  const auto file = OpenRecords(PictureListPath(s, group), ListRecord::kLength, MissingFile::MakeEmpty);
  if (!file) return paths;
  const int64_t count = file->Count();
  paths.reserve(static_cast<size_t>(count));
  for (int64_t i = 1; i <= count; ++i) {
    // Records that fail to read are skipped, so the result can be shorter than the count.
    if (std::optional<std::string> bytes = file->Read(i)) paths.push_back(ListRecord::Decode(*bytes).L_Path);
  }
  return paths;
}

bool WritePictureList(const Settings& s, int group, std::span<const std::string> paths) {
  std::string bytes;
  bytes.reserve(paths.size() * ListRecord::kLength);
  for (const std::string& path : paths) bytes += ListRecord{path}.Encode();
  // The whole file is replaced, so a shorter list also shrinks the file.
  return files::ReplaceFile(PictureListPath(s, group), bytes);
}

std::string SchedulePath(const Settings& s) {
  return s.Data_Dir + std::string(kScheduleFile);
}

std::optional<ScheduleRecord> ReadScheduleRecord(const Settings& s, MissingFile missing) {
  const auto file = OpenRecords(SchedulePath(s), ScheduleRecord::kLength, missing);
  // The schedule must hold exactly one record; any other count answers nullopt.
  if (!file || file->Count() != 1) return std::nullopt;
  const std::optional<std::string> bytes = file->Read(1);
  if (!bytes) return std::nullopt;
  return ScheduleRecord::Decode(*bytes);
}

bool WriteScheduleRecord(const Settings& s, const ScheduleRecord& rec) {
  return files::ReplaceFile(SchedulePath(s), rec.Encode());
}

// --- INI ---------------------------------------------------------------------------------------------

std::string ReadIni(std::string_view section, std::string_view key, std::string_view file) {
  std::string value = files::ReadProfileString(section, key, "", file);
  // The value ends at its first NUL and is cut to 255 bytes.
  value = value.substr(0, value.find('\0'));
  if (value.size() > 255) value.resize(255);
  return value;
}

int32_t WriteIni(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file) {
  // Names pass through 128-byte fields; a NUL inside ends them there.
  auto field = [](std::string_view name) {
    name = name.substr(0, 128);
    return name.substr(0, name.find('\0'));
  };
  // Answers 1 on success and 0 otherwise; WriteSettings compares the result with 0.
  return files::WriteProfileString(field(section), field(key), value, file) ? 1 : 0;
}

}  // namespace mv
