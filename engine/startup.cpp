/*
 * Parses the command line into a mode letter and window handles, ends at once when a show or
 * settings window already exists, then runs one face of the program per mode. "P" attaches the
 * preview window to its host; "C" opens the settings window and ends; "A" changes the password
 * (not on NT) and ends; any letter other than "S" ends. With "S" or no letter, the settings,
 * schedule and local time pick a group, its picture list is loaded, and the display window opens
 * through the hooks. The Program carries the settings and start-up state from step to step.
 */
#include "engine/startup.h"

#include <limits>

#include "engine/password.h"
#include "platform/files/folders.h"
#include "platform/system/numbers.h"
#include "platform/toolkit/toolkit.h"
#include "platform/winmgr/winmgr.h"

namespace mv {
namespace {

// Byte offset of character n (from 1) of UTF-8 text; the text's size when it has fewer.
size_t CharOffset(std::string_view s, int n) {
  // Steps over UTF-8 continuation bytes, so a multibyte character counts once. For "/p 123",
  // character 2 is at offset 1 and character 4 at offset 3. Any n of 1 or less gives 0.
  size_t i = 0;
  for (int c = 1; c < n && i < s.size(); ++c) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::optional<int32_t> ToHandle(double v) {
  // A NaN fails both comparisons and gives nullopt; the half-unit margins keep only values that
  // can round into int32.
  if (!(v >= std::numeric_limits<int32_t>::min() - 0.5 && v < std::numeric_limits<int32_t>::max() + 0.5))
    return std::nullopt;
  return CLng(v);
}

std::tm LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Twips of a pixel extent as a 16-bit field (held to its range).
int16_t Twips16(int32_t pixels, int twips_per_pixel) {
  // For example, 800 pixels at 15 twips each give 12000, while 3000 pixels give 45000, which is
  // held to 32767.
  return static_cast<int16_t>(ClampTo<int64_t>(int64_t{pixels} * twips_per_pixel, 0, 32767));
}

void Message(std::string_view text) {
  tk::MsgBox(text, tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
}

// Mode "P": the preview window becomes a child of the host window and shows a picture.
void StartPreview(Program& program) {
  StartupState& st = program.start;
  const int32_t host = PreviewHandle(st.Command);
  winmgr::RECT rect;
  // A number that names no window leaves nothing to draw into.
  if (!winmgr::GetWindowRect(host, &rect)) tk::End();
  // The preview takes the host's whole window rectangle, starting at its corner, with the size in
  // twips.
  st.Pv.Pv_Left = 0;
  st.Pv.Pv_Top = 0;
  st.Pv.Pv_Width = Twips16(rect.right - rect.left, tk::TwipsPerPixelX);
  st.Pv.Pv_Height = Twips16(rect.bottom - rect.top, tk::TwipsPerPixelY);

  program.preview = std::make_unique<PreviewWindow>();
  PreviewWindow& x = *program.preview;
  x.Load();
  // WS_CHILD is set before SetParent, so the window is reparented as a child; Load comes first so
  // that hWnd exists.
  const int32_t style = winmgr::GetWindowLongA(x.hWnd(), winmgr::GWL_STYLE);
  winmgr::SetWindowLongA(x.hWnd(), winmgr::GWL_STYLE, style | winmgr::WS_CHILD);
  if (!winmgr::SetParent(x.hWnd(), host)) tk::End();
  x.WatchHost(host);
  ShowPreview(x, st.Pv);
}

}  // namespace

std::string ModeLetter(std::string_view command) {
  // For "/s" the letter is "S"; only ASCII a..z is upper-cased, and a multibyte second character
  // is kept as it is.
  const size_t at = CharOffset(command, 2);
  if (at >= command.size()) return {};
  std::string letter(command.substr(at, CharOffset(command, 3) - at));
  for (char& c : letter)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return letter;
}

bool DrawsAtScreenPixels(std::string_view mode) {
  // An empty mode starts the show, like "S".
  return mode.empty() || mode == "S" || mode == "P";
}

int32_t PreviewHandle(std::string_view command) {
  // Only the leading numeric run counts, so "/p 1234 x" gives 1234; a lone sign has no digits and
  // gives 0.
  std::string_view t = command.substr(CharOffset(command, 4));
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
    t.remove_prefix(1);
  // The longest leading run of the form [sign] digits [. digits].
  size_t n = 0;
  if (n < t.size() && (t[n] == '+' || t[n] == '-')) ++n;
  const size_t digits = n;
  while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
  if (n < t.size() && t[n] == '.') {
    ++n;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
  }
  const std::optional<double> value = n > digits ? ParseDecimal(t.substr(0, n)) : std::nullopt;
  return value ? ToHandle(*value).value_or(0) : 0;
}

std::optional<int32_t> PasswordHandle(std::string_view command) {
  // Unlike PreviewHandle, the whole remainder must parse, so trailing text gives nullopt.
  const std::optional<double> value = ParseDecimal(command.substr(CharOffset(command, 4)));
  return value ? ToHandle(*value) : std::nullopt;
}

int16_t ScheduledGroup(int16_t sched_mode, const ScheduleRecord& rec, int16_t week_day, int16_t now_hour,
                       int16_t cur_group) {
  // Hour h uses slot h + 1, since slot 0 belongs to day-only mode. For example, mode 3 on a
  // Tuesday (3) at 14:00 reads Cell(3, 15), index 3 + 8 * 15 = 123. Mode 1 reads slot 0, and mode
  // 2 reads day 0.
  int d = 0, h = 0;
  switch (sched_mode) {
    case 1:
      d = week_day;
      break;
    case 2:
      h = now_hour + 1;
      break;
    case 3:
      d = week_day, h = now_hour + 1;
      break;
    default:
      return cur_group;
  }
  if (d < 0 || d >= ScheduleRecord::kDays || h < 0 || h >= ScheduleRecord::kSlots) return cur_group;
  const char cell = rec.Cell(d, h);
  return cell >= '0' && cell <= '9' ? static_cast<int16_t>(cell - '0') : cur_group;
}

void ReadSchedule(Program& program) {
  StartupState& st = program.start;
  // Reset first, so that a missing or malformed file means no schedule.
  st.Sched_Mode = 0;
  const std::optional<ScheduleRecord> rec = ReadScheduleRecord(program.opt, MissingFile::Leave);
  if (!rec) return;
  st.Sched_Rec = *rec;
  st.Sched_Mode = st.Sched_Rec.P_Mode;
}

bool LoadPictureList(Program& program, int16_t group) {
  StartupState& st = program.start;
  // More paths than a 16-bit count holds count as none.
  auto read = [&](int16_t g) -> std::vector<std::string> {
    // The count is taken first, with MakeEmpty, so a missing list file is created; over 32767
    // records count as none, so the 16-bit Img_Cnt cannot wrap.
    if (PictureListCount(program.opt, g, MissingFile::MakeEmpty) > std::numeric_limits<int16_t>::max())
      return {};
    return ReadPictureList(program.opt, g);
  };
  std::vector<std::string> paths = read(group);
  // When group already is Cur_Group, the same file is simply read twice.
  if (paths.empty()) paths = read(program.opt.Cur_Group);
  st.Img_Cnt = static_cast<int16_t>(paths.size());
  // Entry 0 stays empty, so pictures sit at 1..Img_Cnt.
  st.Img_List.assign(1, std::string());
  st.Img_List.insert(st.Img_List.end(), std::make_move_iterator(paths.begin()),
                     std::make_move_iterator(paths.end()));
  return st.Img_Cnt != 0;
}

void Main(Program& program, std::string_view command, const MainHooks& hooks) {
  StartupState& st = program.start;

  // One show or settings window at a time; both look-ups are made, whatever the mode.
  const bool show_open = winmgr::FindWindowA(nullptr, std::string(kShowCaption).c_str()) != 0;
  const bool settings_open = winmgr::FindWindowA(nullptr, std::string(kSettingsCaption).c_str()) != 0;
  if (show_open || settings_open) tk::End();

  st.Command = std::string(command);
  st.Mode = ModeLetter(command);

  if (st.Mode == "P") {
    StartPreview(program);
    return;
  }

  program.opt.Data_Dir = std::string(kDataDir);
  // The folder must exist before ReadSettings opens its files.
  if (!files::FolderExists(program.opt.Data_Dir)) files::MakeFolder(program.opt.Data_Dir);
  ReadSettings(program.opt);

  if (st.Mode == "C") {
    tk::DoEvents();
    if (hooks.ShowSettingsWindow) hooks.ShowSettingsWindow(program);
    tk::End();
  }

  if (st.Mode == "A") {
    // A handle that is not a number skips the change silently.
    if (!winmgr::IsWindowsNT()) {
      if (const std::optional<int32_t> handle = PasswordHandle(command))
        ChangeScreenSavePassword(program.opt.Data_Dir, *handle);
    }
    tk::End();
  }

  // An unknown letter ends here, so only "S" or no letter reaches the show.
  if (!st.Mode.empty() && st.Mode != "S") tk::End();

  // The show: the schedule picks whose pictures are shown; the options stay the current group's.
  ReadSchedule(program);
  const std::tm now = hooks.LocalTime ? hooks.LocalTime() : LocalNow();
  // tm_wday 0..6 (Sunday first) becomes 1..7, matching the schedule's days.
  st.Week_Day = static_cast<int16_t>(now.tm_wday + 1);
  st.Now_Hour = static_cast<int16_t>(now.tm_hour);
  const int16_t group =
      ScheduledGroup(st.Sched_Mode, st.Sched_Rec, st.Week_Day, st.Now_Hour, program.opt.Cur_Group);

  if (!LoadPictureList(program, group)) {
    Message(kNoPicturesMessage);
    tk::End();
  }
  // One picture gets its own message, since a transition needs two.
  if (st.Img_Cnt < 2) {
    Message(kTooFewPicturesMessage);
    tk::End();
  }
  if (hooks.ShowDisplayWindow) hooks.ShowDisplayWindow(program);
}

}  // namespace mv
