#include "engine/music.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/files/paths.h"
#include "platform/mci/mci.h"
#include "platform/system/numbers.h"

namespace mv {
namespace {

// The system's own texts, in CP932 like every answer of the multimedia layer.
// "コマンド文字列が指定されていません"
constexpr const char* kNoCommand =
    "\x83\x52\x83\x7d\x83\x93\x83\x68\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8e\x77\x92\xe8\x82\xb3\x82\xea\x82\xc4"
    "\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
// "Error (文字列が取れません)"
constexpr const char* kNoErrorText =
    "Error (\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8e\xe6\x82\xea\x82\xdc\x82\xb9\x82\xf1)";

constexpr const char* kCurrentTrack = "status cdaudio current track";
constexpr const char* kTrackPosition = "status cdaudio position track ";

template <size_t N>
std::string TextOf(const std::array<char, N>& buffer) {
  return std::string(buffer.data(), strnlen(buffer.data(), N));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A text compared with a number: the whole text, blanks around it allowed, must be a number.
std::optional<double> NumberOf(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// The number a text starts with (blanks skipped); 0 when it starts with none.
double LeadingNumber(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  return std::isfinite(v) ? v : 0;
}

// A real as a 16-bit integer; nullopt where the conversion would overflow.
std::optional<int16_t> ToInt16(double v) {
  const double r = std::nearbyint(v);
  if (r < -32768 || r > 32767) return std::nullopt;
  return CInt(r);
}

bool ContainsErr(const std::string& answer) {
  for (size_t i = 0; i + 3 <= answer.size(); ++i)
    if ((answer[i] | 0x20) == 'e' && (answer[i + 1] | 0x20) == 'r' && (answer[i + 2] | 0x20) == 'r')
      return true;
  return false;
}

void Send(const std::string& command) {
  mci::mciSendStringA(command.c_str(), nullptr, 0, 0);
}

}  // namespace

MusicFile MusicFileKind(std::string_view path) {
  // The last three characters, not bytes: the name is CP932 text.
  const std::string text = files::ToUtf8(path);
  size_t start = text.size();
  for (int chars = 0; chars < 3 && start > 0;) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++chars;
  }
  std::string last = text.substr(start);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (last == "MP3") return MusicFile::Mp3;
  if (last == "WAV") return MusicFile::Wav;
  return MusicFile::Other;
}

int32_t Bgm::SendMciCommand(std::string_view command, std::string& answer) {
  if (command.empty()) {
    answer = kNoCommand;
    return -1;
  }
  const auto code = static_cast<int32_t>(
      mci::mciSendStringA(std::string(command).c_str(), Mci_Ret.data(), Mci_Ret.size(), 0));
  rc = code;
  if (code != 0) {
    answer = mci::mciGetErrorStringA(static_cast<mci::MCIERROR>(code), Mci_Err.data(), Mci_Err.size())
                 ? TextOf(Mci_Err)
                 : std::string(kNoErrorText);
    return code;
  }
  answer = TextOf(Mci_Ret);
  return 0;
}

std::string Bgm::QueryMci(std::string_view command) {
  const int32_t code = SendMciCommand(command, Mci_Ans);
  rc = code;
  return code != 0 ? "Error:" + std::to_string(code) : Mci_Ans;
}

int32_t Bgm::PlayMciDevice(std::string_view device, std::string_view from, std::string_view to) {
  std::string command = "play ";
  command += device;
  if (!from.empty()) (command += " from ") += from;
  if (!to.empty()) (command += " to ") += to;
  return SendMciCommand(command, Mci_Ans);
}

void Bgm::OpenCd() {
  // Nothing plays yet: the first poll starts the disc.
  rc = static_cast<int32_t>(mci::mciSendStringA("open cdaudio", nullptr, 0, 0));
  rc = static_cast<int32_t>(mci::mciSendStringA("set cdaudio time format tmsf", nullptr, 0, 0));
}

void Bgm::PollCd() {
  Cd_Ok = true;
  Cd_Track = QueryMci(kCurrentTrack);
  if (ContainsErr(Cd_Track)) {
    Cd_Ok = false;
    return;
  }
  Cd_Tracks = QueryMci("status cdaudio number of tracks");
  if (ContainsErr(Cd_Tracks)) {
    Cd_Ok = false;
    return;
  }
  Cd_Pos = QueryMci("status cdaudio position");
  Cd_Len = QueryMci("status cdaudio length");
  rc = static_cast<int32_t>(mci::mciSendStringA("status cdaudio mode", Cd_Mode.data(), Cd_Mode.size(), 0));
  const bool stopped = TextOf(Cd_Mode).substr(0, 7) == "stopped";

  if (opt.Repeat_Track != 0) {
    // A track answer that is no number fails the poll.
    const std::optional<double> track = NumberOf(Cd_Track);
    if (!track) {
      Cd_Ok = false;
      return;
    }
    if (*track != opt.Repeat_Track || stopped) {
      const std::string p = QueryMci(kTrackPosition + std::to_string(opt.Repeat_Track));
      PlayMciDevice("cdaudio", p, "");
    }
  } else if (stopped) {
    PlayMciDevice("cdaudio", "", "");
  }
}

void Bgm::Timer2Tick(MusicTimers& window) {
  PollCd();
  window.SetTimer2Enabled(Cd_Ok);
}

void Bgm::PlayTrackBeside(int delta) {
  // A statement that fails (a number out of 16-bit range) is skipped: n stays 0, p stays empty.
  int16_t n = 0;
  if (const auto v = ToInt16(LeadingNumber(QueryMci(kCurrentTrack)))) n = *v;
  std::string p;
  if (const auto target = ToInt16(n + delta)) p = QueryMci(kTrackPosition + std::to_string(*target));
  PlayMciDevice("cdaudio", p, "");
}

void Bgm::StopCd() {
  rc = static_cast<int32_t>(mci::mciSendStringA("stop cdaudio", nullptr, 0, 0));
  rc = static_cast<int32_t>(mci::mciSendStringA("close cdaudio", nullptr, 0, 0));
}

void Bgm::PlayMp3() {
  // Padded to the old fixed field of 255 characters, but never cut: a longer path still opens,
  // and a cut can no longer leave the file open under a shortened alias.
  std::string command = "open \"" + opt.Bgm_File + "\" type MPEGVideo Alias MP3Play";
  if (command.size() < 255) command.resize(255, ' ');
  if (mci::mciSendStringA(command.c_str(), nullptr, 0, 0) != 0) return;
  Send("play MP3Play");
}

bool Bgm::IsMp3Playing() {
  mci::mciSendStringA("status MP3Play mode", Mp3_Mode.data(), Mp3_Mode.size(), 0);
  return TextOf(Mp3_Mode).substr(0, 7) == "playing";
}

void Bgm::KeepMp3Playing() {
  if (IsMp3Playing()) return;
  Send("stop MP3Play");
  Send("play MP3Play from 0");
}

void Bgm::StopMp3() {
  Send("stop MP3Play");
  Send("close MP3Play");
}

void Bgm::PlayWave() {
  if (mci::waveOutGetNumDevs() > 0)
    rc = mci::PlaySoundA(opt.Bgm_File.c_str(), 0, mci::SND_ASYNC | mci::SND_LOOP) ? 1 : 0;
}

void Bgm::StopWave() {
  rc = mci::PlaySoundA(nullptr, 0, 0) ? 1 : 0;
}

}  // namespace mv
