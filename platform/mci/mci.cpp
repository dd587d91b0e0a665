// The command-string interpreter and the devices behind it.
#include "platform/mci/mci.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/mci/audio_output.h"
#include "platform/mci/sources.h"
#include "platform/system/verbose.h"

namespace mv::mci {
namespace {

// The open cdaudio device: the disc reader, the output that pulls audio from it, and the time
// format used for positions in commands and answers.
struct CdDevice {
  std::unique_ptr<CdDisc> disc;
  std::unique_ptr<AudioOutput> out;  // declared after the disc: closed first
  bool tmsf = false;                 // else msf, the default
};

// One music file opened under an alias; its output pulls decoded samples from the stream.
struct FileDevice {
  std::unique_ptr<Mp3Stream> stream;
  std::unique_ptr<AudioOutput> out;
};

// The single PlaySoundA sound; the layer holds one, so a new sound always replaces the old.
struct Sound {
  std::unique_ptr<WaveStream> stream;
  std::unique_ptr<AudioOutput> out;
  // Silent at once; the output is closed before the stream goes, as its audio thread reads it.
  void Reset() { CloseInBackground(std::move(out), std::move(stream)); }
};

// A device that closes: silent at once, closed without waiting for the output to drain.
void Retire(std::unique_ptr<CdDevice> cd) {
  // A null pointer (no CD open) does nothing; the output is handed over before the disc, as in
  // Sound::Reset.
  if (cd) CloseInBackground(std::move(cd->out), std::move(cd->disc));
}
void Retire(FileDevice&& device) {
  CloseInBackground(std::move(device.out), std::move(device.stream));
}

// The layer's process-wide state, like the system's own device table.
struct Layer {
  // Held by every command, sound and close call while it touches the devices; a synchronous
  // PlaySoundA drops it between its polls.
  std::mutex mutex;
  Fakes fakes;
  std::unique_ptr<CdDevice> cd;
  // "cdaudio" is never a key here, as OpenFile refuses that alias.
  std::map<std::string, FileDevice> files;  // by lower-case alias
  Sound sound;
};

// A function-local static, built on first use and shared by every call for the life of the
// process.
Layer& TheLayer() {
  static Layer layer;
  return layer;
}

struct Reply {
  MCIERROR code = 0;
  std::string text;
};

// An error reply carries no text; mciSendStringA writes an empty answer for it.
Reply Fail(MCIERROR code) {
  return {code, {}};
}

// Only ASCII A–Z are changed; every other byte passes through as it is.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// Only `token` is lowered, so `word` must be written in lower case: Is("PLAY", "play") matches,
// but nothing ever matches "Play".
bool Is(std::string_view token, std::string_view word) {
  return token.size() == word.size() &&
         std::equal(token.begin(), token.end(), word.begin(), [](char a, char b) { return Lower(a) == b; });
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits on spaces, tabs, CR and LF; runs of blanks collapse, so no token is empty. For example, "
// play  cdaudio" gives {"play", "cdaudio"}. The views point into `s`, which must outlive them.
// Quotation marks get no special treatment here.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A decimal number of digits only.
std::optional<int64_t> Integer(std::string_view s) {
  int64_t v = 0;
  // At most 12 digits keeps a field below 10^12, so ParsePosition's field*60*75 sums stay far
  // inside int64. An empty field, as in "1:" or "::", fails here.
  if (s.empty() || s.size() > 12) return std::nullopt;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars takes a leading minus, so signs are refused explicitly; leading zeros are accepted,
  // so "007" gives 7.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s[0] == '-' || s[0] == '+') return std::nullopt;
  return v;
}

std::string Decimal(int64_t v) {
  return std::to_string(v);
}

// ---- audio CD ----

constexpr lsn_t kLeadIn = 150;  // msf addresses count the 2-second lead-in

// 75 frames a second; for example, 150 gives "00:02:00" and 4500 gives "01:00:00".
std::string Msf(lsn_t frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", frames / (60 * 75), frames / 75 % 60, frames % 75);
  return buf;
}

// msf is absolute, with the lead-in added, so lsn 0 reads "00:02:00". tmsf is track plus offset:
// lsn 1000 in a track starting at 850 gives offset 150, "02:00:02:00".
std::string Position(const CdDevice& cd, lsn_t lsn) {
  if (!cd.tmsf) return Msf(lsn + kLeadIn);
  const int track = cd.disc->TrackAt(lsn);
  const lsn_t off = lsn - cd.disc->TrackStart(track);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", track, off / (60 * 75), off / 75 % 60, off % 75);
  return buf;
}

// A position in the device's time format: tmsf "t[:m[:s[:f]]]", msf "m[:s[:f]]".
std::optional<lsn_t> ParsePosition(const CdDevice& cd, std::string_view text, MCIERROR& error) {
  // Fields split on ':' are digits only; missing trailing fields count as 0, and a single field is
  // never range-checked, only the resulting sector. For example, msf "1:30" gives (1*60+30)*75 -
  // 150 = 6600, and tmsf "3" gives the start of track 3.
  std::vector<int64_t> fields;
  size_t start = 0;
  while (true) {
    const size_t colon = text.find(':', start);
    const auto field = Integer(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    // The count is checked before the push, so a fifth field fails.
    if (!field || fields.size() == 4) {
      error = MCIERR_BAD_INTEGER;
      return std::nullopt;
    }
    fields.push_back(*field);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  const CdDisc& disc = *cd.disc;
  lsn_t lsn = 0;
  if (cd.tmsf) {
    fields.resize(4, 0);
    // The track must be checked here, since TrackStart indexes the start table with it.
    if (fields[0] < disc.FirstTrack() || fields[0] > disc.LastTrack()) {
      error = MCIERR_OUTOFRANGE;
      return std::nullopt;
    }
    lsn = disc.TrackStart(static_cast<int>(fields[0])) +
          static_cast<lsn_t>((fields[1] * 60 + fields[2]) * 75 + fields[3]);
  } else {
    if (fields.size() > 3) {
      error = MCIERR_BAD_INTEGER;
      return std::nullopt;
    }
    fields.resize(3, 0);
    // "00:00:00" gives -150, which the disc range check below rejects.
    lsn = static_cast<lsn_t>((fields[0] * 60 + fields[1]) * 75 + fields[2]) - kLeadIn;
  }
  // The end is exclusive: the lead-out sector itself is out of range.
  if (lsn < disc.DiscStart() || lsn >= disc.DiscEnd()) {
    error = MCIERR_OUTOFRANGE;
    return std::nullopt;
  }
  return lsn;
}

Reply OpenCd(Layer& layer) {
  // Only one CD device exists at a time. On any failure below, the half-built device is destroyed
  // here and the layer is left unchanged.
  if (layer.cd) return Fail(MCIERR_DEVICE_OPEN);
  auto cd = std::make_unique<CdDevice>();
  cd->disc = CdDisc::Open();
  if (!cd->disc) return Fail(MCIERR_CANNOT_LOAD_DRIVER);  // no drive
  CdDisc* disc = cd->disc.get();
  cd->out = AudioOutput::Open(CdDisc::kRate, 2,
                              [disc](int16_t* out, int frames) { return disc->Read(out, frames); });
  if (!cd->out) return Fail(MCIERR_WAVE_OUTPUTSUNSUITABLE);
  layer.cd = std::move(cd);
  return {};
}

Reply CdStatus(CdDevice& cd, const std::vector<std::string_view>& args) {
  // "mode" answers even with no disc. The other items check their keywords first, so a bad keyword
  // is reported before a missing disc.
  if (args.empty()) return Fail(MCIERR_MISSING_PARAMETER);
  const CdDisc& disc = *cd.disc;
  if (args.size() == 1 && Is(args[0], "mode"))
    return {0, !disc.HasDisc() ? "not ready" : cd.out->Playing() ? "playing" : "stopped"};

  enum class Item { CurrentTrack, Tracks, Position, TrackPosition, Length } item;
  if (args.size() == 2 && Is(args[0], "current") && Is(args[1], "track")) {
    item = Item::CurrentTrack;
  } else if (args.size() == 3 && Is(args[0], "number") && Is(args[1], "of") && Is(args[2], "tracks")) {
    item = Item::Tracks;
  } else if (args.size() == 1 && Is(args[0], "position")) {
    item = Item::Position;
  } else if (args.size() == 3 && Is(args[0], "position") && Is(args[1], "track")) {
    item = Item::TrackPosition;
  } else if (args.size() == 1 && Is(args[0], "length")) {
    item = Item::Length;
  } else if (args.size() == 2 && Is(args[0], "position") && Is(args[1], "track")) {
    return Fail(MCIERR_MISSING_PARAMETER);
  } else {
    return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
  }
  if (!disc.HasDisc()) return Fail(MCIERR_DEVICE_NOT_READY);
  switch (item) {
    case Item::CurrentTrack:
      return {0, Decimal(disc.TrackAt(disc.Position()))};
    case Item::Tracks:
      return {0, Decimal(disc.LastTrack() - disc.FirstTrack() + 1)};
    case Item::Position:
      return {0, Position(cd, disc.Position())};
    case Item::TrackPosition: {
      const auto track = Integer(args[2]);
      if (!track) return Fail(MCIERR_BAD_INTEGER);
      if (*track < disc.FirstTrack() || *track > disc.LastTrack()) return Fail(MCIERR_OUTOFRANGE);
      return {0, Position(cd, disc.TrackStart(static_cast<int>(*track)))};
    }
    case Item::Length:
      // Sectors from the first track's start to the lead-out, with no lead-in added; for example,
      // 4500 sectors gives "01:00:00".
      return {0, Msf(disc.DiscEnd() - disc.DiscStart())};
  }
  return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
}

Reply CdPlay(CdDevice& cd, const std::vector<std::string_view>& args) {
  CdDisc& disc = *cd.disc;
  if (!disc.HasDisc()) return Fail(MCIERR_DEVICE_NOT_READY);
  std::optional<lsn_t> from, to;
  // from/to pairs may come in any order; if a keyword is repeated, the later value wins. Positions
  // are read in the current time format.
  for (size_t i = 0; i < args.size(); i += 2) {
    const bool is_from = Is(args[i], "from");
    if (!is_from && !Is(args[i], "to")) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
    if (i + 1 == args.size()) return Fail(MCIERR_MISSING_PARAMETER);
    MCIERROR error = 0;
    const auto lsn = ParsePosition(cd, args[i + 1], error);
    if (!lsn) return Fail(error);
    (is_from ? from : to) = lsn;
  }
  // Without a start, play goes on from where the disc stands; a disc played to its end starts over.
  lsn_t start = from.value_or(disc.Position());
  if (!from && start >= disc.DiscEnd()) start = disc.DiscStart();
  const lsn_t end = to.value_or(disc.DiscEnd());
  // For example, "from 00:10:00 to 00:05:00", or a "to" before where the disc stands, fails here.
  if (start >= end) return Fail(MCIERR_OUTOFRANGE);
  // The audio thread reads the disc during play, so playback is paused and the range is set under
  // the output's lock before restarting.
  cd.out->Pause();
  cd.out->Locked([&] { disc.SetRange(start, end); });
  cd.out->Start();
  return {};
}

// Only "time format tmsf|msf". Positions are kept as sectors, so switching changes only how later
// commands are parsed and answered.
Reply CdSet(CdDevice& cd, const std::vector<std::string_view>& args) {
  if (args.size() < 3 || !Is(args[0], "time") || !Is(args[1], "format"))
    return Fail(args.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD);
  if (args.size() > 3) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
  if (Is(args[2], "tmsf")) {
    cd.tmsf = true;
  } else if (Is(args[2], "msf")) {
    cd.tmsf = false;
  } else {
    return Fail(MCIERR_BAD_TIME_FORMAT);
  }
  return {};
}

Reply CdCommand(Layer& layer, std::string_view verb, const std::vector<std::string_view>& args) {
  // Run has already checked that the CD is open and that the verb is one of its five.
  CdDevice& cd = *layer.cd;
  if (Is(verb, "status")) return CdStatus(cd, args);
  if (Is(verb, "play")) return CdPlay(cd, args);
  if (Is(verb, "set")) return CdSet(cd, args);
  // stop and close take no arguments.
  if (!args.empty()) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
  if (Is(verb, "stop")) {
    // Pausing keeps the disc's position, so a later play without "from" continues from there.
    cd.out->Pause();
    return {};
  }
  // Run lets only five verbs through, so the one left here is close.
  Retire(std::move(layer.cd));  // close
  return {};
}

// ---- music file under an alias ----

Reply OpenFile(Layer& layer, std::string_view element, const std::vector<std::string_view>& args) {
  // "type" and "alias" pairs may come in any order, each at most once; a repeat or any other word
  // is an unrecognized keyword.
  std::optional<std::string_view> type, alias;
  for (size_t i = 0; i < args.size(); i += 2) {
    std::optional<std::string_view>* slot = Is(args[i], "type")    ? &type
                                            : Is(args[i], "alias") ? &alias
                                                                   : nullptr;
    if (slot == nullptr || slot->has_value()) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
    if (i + 1 == args.size()) return Fail(MCIERR_MISSING_PARAMETER);
    *slot = args[i + 1];
  }
  // The type is checked before the alias, so a command missing both reports the missing type.
  if (!type) return Fail(MCIERR_DEVICE_TYPE_REQUIRED);
  if (!Is(*type, "mpegvideo")) return Fail(MCIERR_INVALID_DEVICE_NAME);
  if (!alias) return Fail(MCIERR_MISSING_PARAMETER);
  // Aliases are compared in lower case, so "BGM" and "bgm" clash; "cdaudio" is refused because Run
  // sends that name to the CD.
  const std::string key = LowerText(*alias);
  if (key == "cdaudio" || layer.files.count(key) != 0) return Fail(MCIERR_DUPLICATE_ALIAS);

  // The Windows path from the command is mapped to a host path; no mapping counts as a missing
  // file.
  const std::optional<std::filesystem::path> host = files::HostPath(element);
  if (!host) return Fail(MCIERR_FILE_NOT_FOUND);
  FileDevice device;
  MCIERROR error = 0;
  device.stream = Mp3Stream::Open(*host, error);
  if (!device.stream) return Fail(error);
  Mp3Stream* stream = device.stream.get();
  device.out = AudioOutput::Open(stream->Rate(), stream->Channels(),
                                 [stream](int16_t* out, int frames) { return stream->Read(out, frames); });
  // The output is built but not started; the first play starts it.
  if (!device.out) return Fail(MCIERR_WAVE_OUTPUTSUNSUITABLE);
  layer.files.emplace(key, std::move(device));
  return {};
}

Reply FileCommand(Layer& layer, std::map<std::string, FileDevice>::iterator it, std::string_view verb,
                  const std::vector<std::string_view>& args) {
  // `it` comes from Run's lookup under the layer lock and stays valid for this whole call.
  FileDevice& file = it->second;
  if (Is(verb, "status")) {
    if (args.size() == 1 && Is(args[0], "mode")) return {0, file.out->Playing() ? "playing" : "stopped"};
    return Fail(args.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD);
  }
  if (Is(verb, "play")) {
    std::optional<int64_t> from;
    if (!args.empty()) {
      if (!Is(args[0], "from") || args.size() > 2) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
      if (args.size() == 1) return Fail(MCIERR_MISSING_PARAMETER);
      // "from" is the only play option; without it, playback resumes where the stream stands.
      from = Integer(args[1]);  // milliseconds
      if (!from) return Fail(MCIERR_BAD_INTEGER);
    }
    file.out->Pause();
    // The seek runs under the output lock because the audio thread reads the stream.
    if (from) file.out->Locked([&] { file.stream->SeekMs(*from); });
    file.out->Start();
    return {};
  }
  // Files take no "set", and stop and close take no arguments; the verb left after stop is close.
  if (!args.empty() || Is(verb, "set")) return Fail(MCIERR_UNRECOGNIZED_KEYWORD);
  if (Is(verb, "stop")) {
    file.out->Pause();
    return {};
  }
  // The device is moved out first and the emptied entry erased afterwards, while `it` is still
  // valid.
  Retire(std::move(it->second));  // close
  layer.files.erase(it);
  return {};
}

// ---- the interpreter ----

Reply Open(Layer& layer, std::string_view rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  // `rest` starts right after the verb, so leading blanks are trimmed before looking for a
  // quotation mark.
  if (rest.empty()) return Fail(MCIERR_MISSING_DEVICE_NAME);
  std::string_view element;
  std::vector<std::string_view> args;
  if (rest.front() == '"') {
    // The name runs to the last quotation mark: no keyword follows with one, so a name that holds
    // quotation marks or keywords itself still comes through whole.
    const size_t close = rest.rfind('"');
    // A single quotation mark finds itself at index 0. For example, `"C:\a b.mp3" type mpegvideo
    // alias bgm` gives the name `C:\a b.mp3`.
    if (close == 0) return Fail(MCIERR_NO_CLOSING_QUOTE);
    element = rest.substr(1, close - 1);
    args = Tokens(rest.substr(close + 1));
  } else {
    args = Tokens(rest);
    // `rest` is non-empty and does not start with a blank, so there is at least one token.
    element = args.front();
    args.erase(args.begin());
  }
  // A quoted "cdaudio" opens the CD too; the CD takes no options.
  if (Is(element, "cdaudio")) return args.empty() ? OpenCd(layer) : Fail(MCIERR_UNRECOGNIZED_KEYWORD);
  return OpenFile(layer, element, args);
}

Reply Run(Layer& layer, std::string_view command) {
  const std::vector<std::string_view> tokens = Tokens(command);
  if (tokens.empty()) return Fail(MCIERR_MISSING_COMMAND_STRING);
  const std::string_view verb = tokens[0];
  // The raw text after the verb is passed on, not tokens, so a quoted name keeps its inner blanks.
  // The offset is valid because `verb` is a view into `command`.
  if (Is(verb, "open")) return Open(layer, command.substr(verb.data() + verb.size() - command.data()));
  if (!Is(verb, "play") && !Is(verb, "stop") && !Is(verb, "close") && !Is(verb, "status") && !Is(verb, "set"))
    return Fail(MCIERR_UNRECOGNIZED_COMMAND);
  if (tokens.size() < 2) return Fail(MCIERR_MISSING_DEVICE_NAME);
  // Everything after the verb and the device name.
  const std::vector<std::string_view> args(tokens.begin() + 2, tokens.end());
  if (Is(tokens[1], "cdaudio")) {
    if (!layer.cd) return Fail(MCIERR_INVALID_DEVICE_NAME);
    return CdCommand(layer, verb, args);
  }
  // The same lowering that OpenFile used to build the key.
  const auto it = layer.files.find(LowerText(tokens[1]));
  if (it == layer.files.end()) return Fail(MCIERR_INVALID_DEVICE_NAME);
  return FileCommand(layer, it, verb, args);
}

struct ErrorText {
  MCIERROR code;
  const char* text;
};

// Holds one text for each code in the header's enum; the lookup is linear.
constexpr ErrorText kErrorTexts[] = {
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a keyword the device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not known."},
    {MCIERR_INVALID_DEVICE_NAME, "The device is not open or its name is not known."},
    {MCIERR_DEVICE_OPEN, "The device is already open."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The device cannot be started: no drive was found."},
    {MCIERR_MISSING_COMMAND_STRING, "The command string is empty."},
    {MCIERR_PARAM_OVERFLOW, "The answer does not fit in the buffer given."},
    {MCIERR_BAD_INTEGER, "A number in the command is not valid."},
    {MCIERR_MISSING_PARAMETER, "A value is missing from the command."},
    {MCIERR_FILE_NOT_FOUND, "The file was not found."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready: there is no disc."},
    {MCIERR_OUTOFRANGE, "A value in the command is out of range."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The device type must be given."},
    {MCIERR_DUPLICATE_ALIAS, "The alias is already in use."},
    {MCIERR_MISSING_DEVICE_NAME, "The device name is missing."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is not known."},
    {MCIERR_NO_CLOSING_QUOTE, "A closing quotation mark is missing."},
    {MCIERR_INVALID_FILE, "The file cannot be played by this device."},
    {MCIERR_WAVE_OUTPUTSUNSUITABLE, "No audio output can play this sound."},
};

// The error text of a code; null for an unknown one.
const char* ErrorTextOf(MCIERROR code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return nullptr;
}

void LogFailedCommand(const char* command, MCIERROR code) {
  // With verbose logging off, nothing is built at all; a null command is logged as empty.
  if (!Verbose()) return;
  const char* text = ErrorTextOf(code);
  VerboseLog("MCI command failed: \"" + files::ToUtf8(command ? command : "") +
             "\": " + std::to_string(code) + " " + (text ? text : "(no text)"));
}

bool SoundNotPlayed(const char* sound, std::string_view why) {
  // Always false, so PlaySoundA can return its result directly.
  VerboseLog("sound not played: " + files::ToUtf8(sound) + ": " + std::string(why));
  return false;
}

}  // namespace

MCIERROR mciSendStringA(const char* command, char* answer, uint32_t answer_size, uintptr_t /*callback*/) {
  Layer& layer = TheLayer();
  // A fake takes the whole call: no lock and no logging.
  if (layer.fakes.send_string) return layer.fakes.send_string(command, answer, answer_size);
  Reply reply;
  {
    std::lock_guard lock(layer.mutex);
    reply = command == nullptr ? Fail(MCIERR_MISSING_COMMAND_STRING) : Run(layer, command);
  }
  // Logging runs after the lock is released.
  if (reply.code != 0) LogFailedCommand(command, reply.code);
  // With no buffer, the code is returned and any text is dropped, so there is never an overflow.
  if (answer == nullptr || answer_size == 0) return reply.code;
  if (reply.code != 0) {
    answer[0] = '\0';
    return reply.code;
  }
  // answer_size is above 0 here, so one byte always remains for the NUL. For example, "playing"
  // with size 4 gives "pla" and MCIERR_PARAM_OVERFLOW.
  const size_t n = std::min<size_t>(reply.text.size(), answer_size - 1);
  std::memcpy(answer, reply.text.data(), n);
  answer[n] = '\0';
  if (n == reply.text.size()) return 0;
  LogFailedCommand(command, MCIERR_PARAM_OVERFLOW);
  return MCIERR_PARAM_OVERFLOW;
}

bool mciGetErrorStringA(MCIERROR code, char* text, uint32_t text_size) {
  const char* known = ErrorTextOf(code);
  // An unknown code or a missing buffer leaves the buffer untouched. A text that is too long is
  // cut and still gives true.
  if (text == nullptr || text_size == 0 || known == nullptr) return false;
  const size_t n = std::min<size_t>(std::strlen(known), text_size - 1);
  std::memcpy(text, known, n);
  text[n] = '\0';
  return true;
}

uint32_t waveOutGetNumDevs() {
  Layer& layer = TheLayer();
  if (layer.fakes.wave_out_get_num_devs) return layer.fakes.wave_out_get_num_devs();
  return static_cast<uint32_t>(AudioOutputCount());
}

bool PlaySoundA(const char* sound, uintptr_t /*module*/, uint32_t flags) {
  Layer& layer = TheLayer();
  if (layer.fakes.play_sound) return layer.fakes.play_sound(sound, flags);
  std::unique_lock lock(layer.mutex);
  // The reset runs before any check, so even a call that fails stops the sound already playing.
  layer.sound.Reset();  // a new sound, or none, ends the one playing
  if (sound == nullptr) return true;
  // Other flags, SND_NODEFAULT among them, have no effect here.
  const bool async = (flags & SND_ASYNC) != 0;
  const bool loop = (flags & SND_LOOP) != 0;
  if (loop && !async) return SoundNotPlayed(sound, "a loop must play asynchronously");
  const std::optional<std::filesystem::path> host = files::HostPath(sound);
  if (!host) return SoundNotPlayed(sound, files::kNoHostPath);
  Sound s;
  s.stream = WaveStream::Open(*host, loop);
  if (!s.stream) return SoundNotPlayed(sound, "not a WAV file that can be played, or missing");
  WaveStream* stream = s.stream.get();
  s.out = AudioOutput::Open(stream->Rate(), stream->Channels(),
                            [stream](int16_t* out, int frames) { return stream->Read(out, frames); });
  if (!s.out) return SoundNotPlayed(sound, "no audio output can play it");
  s.out->Start();
  // Reset has already emptied layer.sound, so this assignment destroys nothing that is still
  // playing.
  layer.sound = std::move(s);
  if (async) return true;
  // Polls every 10 ms with the lock dropped. It watches whatever sound the layer holds: a sound
  // started meanwhile by another call keeps this call waiting, and a stop from another call ends
  // the wait.
  while (layer.sound.out && layer.sound.out->Playing()) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lock.lock();
  }
  layer.sound.Reset();
  return true;
}

Fakes SetFakes(Fakes fakes) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  // The previous fakes are returned; passing an empty Fakes restores the real layer.
  std::swap(layer.fakes, fakes);
  return fakes;
}

void CloseAll() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.mutex);
    layer.sound.Reset();
    for (auto& [alias, device] : layer.files) Retire(std::move(device));
    layer.files.clear();
    Retire(std::move(layer.cd));
  }
  // The wait runs outside the lock, so other calls are not blocked while outputs finish closing.
  WaitForClosedOutputs();
}

}  // namespace mv::mci
