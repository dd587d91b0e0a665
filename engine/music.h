// Marovinta_BGM: background music during the show. An audio CD is polled and (re)started every
// 200 ms, an MP3 file is restarted every second once it has ended, a WAV file loops by itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/settings_store.h"

namespace mv {

// What the music needs of the display window, whose timers drive it.
class MusicTimers {
 public:
  virtual ~MusicTimers() = default;
  virtual void SetTimer2Enabled(bool enabled) = 0;
};

// The kind of a music file, told by the last three letters of its name, upper-cased.
enum class MusicFile { Other, Mp3, Wav };
MusicFile MusicFileKind(std::string_view path);

// The module's state and routines. The music settings (Bgm_Kind, Repeat_Track, Bgm_File) are the
// current group's, read from the settings store.
struct Bgm {
  explicit Bgm(const Settings& settings) : opt(settings) {}

  int32_t SendMciCommand(std::string_view command, std::string& answer);
  std::string QueryMci(std::string_view command);
  int32_t PlayMciDevice(std::string_view device, std::string_view from, std::string_view to);

  void OpenCd();
  void PollCd();
  void PlayPrevTrack() { PlayTrackBeside(-1); }
  void PlayNextTrack() { PlayTrackBeside(+1); }
  void StopCd();

  void PlayMp3();
  bool IsMp3Playing();
  void KeepMp3Playing();
  void StopMp3();

  void PlayWave();
  void StopWave();

  // The ticks of the display window's timers: Timer1 (1000 ms) keeps the MP3 file going, Timer2
  // (200 ms) polls the CD and stays on only while the poll succeeds.
  void Timer1Tick() { KeepMp3Playing(); }
  void Timer2Tick(MusicTimers& window);

  const Settings& opt;

  // Answers of the last poll, shown in the display window's caption while Timer2 runs.
  std::string Cd_Track, Cd_Tracks, Cd_Pos, Cd_Len;
  bool Cd_Ok = false;
  // Answer buffers, each announced to the device with its real size.
  std::array<char, 255> Cd_Mode{};
  std::array<char, 512> Mci_Ret{};
  std::array<char, 256> Mci_Err{};
  std::array<char, 30> Mp3_Mode{};
  std::string Mci_Ans;
  int32_t rc = 0;  // result of the last multimedia call

 private:
  void PlayTrackBeside(int delta);
};

}  // namespace mv
