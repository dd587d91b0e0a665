// Start-up: the command line, the single-instance test, the mode's face of the program (preview,
// settings window, password change or the show), the schedule and the picture list.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preview.h"
#include "engine/settings_store.h"

namespace mv {

inline constexpr std::string_view kShowCaption = "Marovinta_Main";
inline constexpr std::string_view kSettingsCaption = "Marovintaの設定";
inline constexpr std::string_view kMessageTitle = "Marovinta";
inline constexpr std::string_view kNoPicturesMessage = "画像ﾌｧｲﾙを設定して下さい。";
inline constexpr std::string_view kTooFewPicturesMessage = "画像ﾌｧｲﾙは最低２つ以上必要です。";

// --- The command line ---------------------------------------------------------------------------

// The mode letter: the command line's second character, upper-cased; "" when it is shorter.
std::string ModeLetter(std::string_view command);
// Whether the mode's windows take the screen's own pixels: the show and the preview draw pictures
// pixel for pixel, while the settings and password windows scale with the desktop.
bool DrawsAtScreenPixels(std::string_view mode);
// The preview's host window: the leading decimal number from the fourth character on, rounded;
// 0 when there is none (or it does not fit 32 bits).
int32_t PreviewHandle(std::string_view command);
// The password dialog's window: the text from the fourth character on as a whole number
// (blanks around it allowed, a fraction rounded); nullopt when it is not a number.
std::optional<int32_t> PasswordHandle(std::string_view command);

// --- The schedule ---------------------------------------------------------------------------------

// The group whose pictures are shown: the schedule cell the mode names for the day (1 Sunday ..
// 7 Saturday) and hour (0..23), when it holds a digit; otherwise the current group.
int16_t ScheduledGroup(int16_t sched_mode, const ScheduleRecord& rec, int16_t week_day, int16_t now_hour,
                       int16_t cur_group);

// --- Marovinta_B's start-up state -----------------------------------------------------------------

struct StartupState {
  std::string Command;  // the arguments joined by one space, as given
  std::string Mode;     // the mode letter

  ScheduleRecord Sched_Rec;
  int16_t Sched_Mode = 0;  // 0 when the schedule file is missing or not one record
  int16_t Week_Day = 0;    // 1 Sunday .. 7 Saturday, at start-up
  int16_t Now_Hour = 0;    // 0..23, at start-up

  std::vector<std::string> Img_List;  // the picture paths at 1..Img_Cnt; entry 0 stays empty
  int16_t Img_Cnt = 0;

  PreviewPlace Pv;
};

// The module's state for the whole run: the settings, the start-up state and the preview window.
struct Program {
  Settings opt;
  StartupState start;
  std::unique_ptr<PreviewWindow> preview;

  // True when the show was started with "S" (not without a mode letter).
  bool StartedWithS() const { return start.Mode == "S"; }
};

// The windows Main opens, and the clock it reads. The windows are wired by the program's entry.
struct MainHooks {
  // Mode "S" or no mode: shows the display window DisplayWindow modeless, which starts the show.
  std::function<void(Program&)> ShowDisplayWindow;
  // Mode "C": shows the settings window SettingsWindow modally; returns when it has unloaded.
  std::function<void(Program&)> ShowSettingsWindow;
  // The local date and time; the system clock when empty.
  std::function<std::tm()> LocalTime;
};

// The program's start. Returns with a window open (the preview or the show), or ends the program.
void Main(Program& program, std::string_view command, const MainHooks& hooks = {});

// Reads the schedule file into Sched_Rec and Sched_Mode (0 when missing or not one record); a
// missing file is not made.
void ReadSchedule(Program& program);
// Loads the picture list of the group into Img_List, falling back to the current group's list
// when the group's list holds none. False when neither holds a record (Img_Cnt 0).
bool LoadPictureList(Program& program, int16_t group);

}  // namespace mv
