#include "engine/settings_store.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/window_routines.h"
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
  return std::array{std::pair{kOffPreview, &r.S_Preview}, std::pair{kOffSize, &r.S_Size},
                    std::pair{kOffFit, &r.S_Fit},         std::pair{kOffTransSeq, &r.S_Trans_Seq},
                    std::pair{kOffImgSeq, &r.S_Img_Seq},  std::pair{kOffSecs, &r.S_Secs},
                    std::pair{kOffBgm, &r.S_Bgm},         std::pair{kOffTrack, &r.S_Track},
                    std::pair{kOffSpeed, &r.S_Speed}};
}

}  // namespace

SettingsRecord SettingsRecord::Defaults() {
  SettingsRecord r;
  r.S_Fit.fill(1);
  r.S_Secs.fill(1);
  r.S_Speed.fill(2);
  return r;
}

std::string SettingsRecord::Encode() const {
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
  bytes = bytes.substr(0, kLength);
  r.S_Group = GetInt16(bytes, kOffGroup);
  r.S_Lock = GetInt16(bytes, kOffLock);
  for (const auto& [at, field] : Int16Arrays(r)) {
    for (int g = 0; g < kGroups; ++g) (*field)[g] = GetInt16(bytes, at + 2 * g);
  }
  for (int g = 0; g < kGroups; ++g) r.S_Color[g] = GetInt32(bytes, kOffColor + 4 * g);
  return r;
}

// --- ScheduleRecord and ListRecord -----------------------------------------------------------

std::string ScheduleRecord::Encode() const {
  std::string bytes(kLength, '\0');
  PutInt16(bytes, 0, P_Mode);
  bytes.replace(2, P_Cells.size(), P_Cells.data(), P_Cells.size());
  return bytes;
}

ScheduleRecord ScheduleRecord::Decode(std::string_view bytes) {
  ScheduleRecord r;
  r.P_Mode = GetInt16(bytes, 0);
  const std::string cells = files::GetText(bytes, 2, r.P_Cells.size());
  r.P_Cells.fill('\0');
  std::copy(cells.begin(), cells.end(), r.P_Cells.begin());
  return r;
}

std::string ListRecord::Encode() const {
  std::string bytes(kLength, ' ');
  files::PutText(bytes, 0, kLength, L_Path);
  return bytes;
}

ListRecord ListRecord::Decode(std::string_view bytes) {
  return ListRecord{std::string(files::TrimSpaces(files::GetText(bytes, 0, kLength)))};
}

// --- Reading the settings ------------------------------------------------------------------------

std::optional<double> ParseDecimal(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

int16_t ParseAlpha(std::string_view text) {
  const std::optional<double> value = ParseDecimal(text);
  if (!value) return kDefaultAlpha;
  constexpr double lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(ClampTo(std::floor(*value), lo, hi));
}

void ReadSettings(Settings& s) {
  {
    std::optional<files::RecordFile> file =
        files::RecordFile::Open(s.Data_Dir + std::string(kSettingsFile), SettingsRecord::kLength);
    if (!file) return;
    SettingsRecord rec;
    if (file->Count() != 0) {
      std::optional<std::string> bytes = file->Read(1);
      if (!bytes) return;
      rec = SettingsRecord::Decode(*bytes);
    } else {
      rec = SettingsRecord::Defaults();
      file->Write(1, rec.Encode());
    }
    // A current group outside 0..9 would apply nothing and name a list file of no group.
    s.Cur_Group = ClampTo<int16_t>(rec.S_Group, 0, kGroups - 1);
    s.Lock_Mode = rec.S_Lock;
    for (int g = 0; g < kGroups; ++g) {
      s.Grp_Preview[g] = rec.S_Preview[g];
      s.Grp_Size[g] = rec.S_Size[g];
      s.Grp_Fit[g] = rec.S_Fit[g];
      s.Grp_Trans_Seq[g] = rec.S_Trans_Seq[g];
      s.Grp_Img_Seq[g] = rec.S_Img_Seq[g];
      s.Grp_Secs[g] = rec.S_Secs[g];
      s.Grp_Color[g] = static_cast<gdi::COLORREF>(rec.S_Color[g]);
      s.Grp_Bgm[g] = rec.S_Bgm[g];
      s.Grp_Track[g] = rec.S_Track[g];
      s.Grp_Speed[g] = rec.S_Speed[g];
    }
  }  // the settings file is closed before FileExists opens the music files

  const std::string ini = s.Data_Dir + std::string(kIniFile);
  for (int g = 0; g < kGroups; ++g) {
    const std::string digit = std::to_string(g);
    std::string read_str = ReadIni(kIniSection, std::string(kBgmKeyPrefix) + digit, ini);
    if (read_str.empty() || !FileExists(read_str)) {
      s.Grp_Bgm_File[g].clear();
      if (s.Grp_Bgm[g] == 2) s.Grp_Bgm[g] = 0;
    } else {
      s.Grp_Bgm_File[g] = std::move(read_str);
    }
    s.Grp_Alpha[g] = ParseAlpha(ReadIni(kIniSection, std::string(kAlphaKeyPrefix) + digit, ini));
  }

  ApplyGroup(s, s.Cur_Group);
}

void ApplyGroup(Settings& s, int16_t g) {
  if (g < 0 || g >= kGroups) return;
  s.Preview_Mode = s.Grp_Preview[g];
  s.Interval_Sec = ClampTo<int16_t>(s.Grp_Secs[g], 0, 10);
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
  s.Bgm_Kind = ClampTo<int16_t>(s.Grp_Bgm[g], 0, 2);
  s.Repeat_Track = ClampTo<int16_t>(s.Grp_Track[g], 0, 30);
  s.Bgm_File = s.Grp_Bgm_File[g];
  s.effect.turn_speed = ClampTo<int16_t>(s.Grp_Speed[g], 1, 5);
  s.effect.half_turn_speed = HalfTurnSpeed(s.effect.turn_speed);

  s.Alpha = ClampTo<int16_t>(s.Grp_Alpha[g], 1, 255);
}

SettingsRecord MakeSettingsRecord(const Settings& s) {
  SettingsRecord r;
  r.S_Group = s.Cur_Group;
  r.S_Lock = s.Lock_Mode;
  for (int g = 0; g < kGroups; ++g) {
    r.S_Preview[g] = s.Grp_Preview[g];
    r.S_Size[g] = s.Grp_Size[g];
    r.S_Fit[g] = s.Grp_Fit[g];
    r.S_Trans_Seq[g] = s.Grp_Trans_Seq[g];
    r.S_Img_Seq[g] = s.Grp_Img_Seq[g];
    r.S_Secs[g] = s.Grp_Secs[g];
    r.S_Color[g] = static_cast<int32_t>(s.Grp_Color[g]);
    r.S_Bgm[g] = s.Grp_Bgm[g];
    r.S_Track[g] = s.Grp_Track[g];
    r.S_Speed[g] = s.Grp_Speed[g];
  }
  return r;
}

// --- INI ---------------------------------------------------------------------------------------------

std::string ReadIni(std::string_view section, std::string_view key, std::string_view file) {
  std::string value = files::ReadProfileString(section, key, "", file);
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
  return files::WriteProfileString(field(section), field(key), value, file) ? 1 : 0;
}

}  // namespace mv
