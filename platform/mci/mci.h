// The multimedia command layer: command strings for the audio CD ("cdaudio") and for music files
// opened as MPEGVideo under an alias, error texts, the wave-output count and looping WAV sounds.
// Sound goes out through SDL audio; the CD is read digitally (libcdio) and played through it too.
//
// Texts are CP932 bytes. File paths inside commands are Windows paths.
// A close (and a sound stopped by PlaySoundA) silences the output at once and returns without
// waiting for it to drain; the output itself is closed in the background, and the next open
// waits for that.
// MAROVINTA_CD_DEVICE names the CD drive or a disc image (.cue) to use instead of the default drive.
#pragma once

#include <cstdint>
#include <functional>

namespace mv::mci {

using MCIERROR = uint32_t;

// Error codes the layer answers with (0 = success).
enum : MCIERROR {
  MCIERR_UNRECOGNIZED_KEYWORD = 259,
  MCIERR_UNRECOGNIZED_COMMAND = 261,
  MCIERR_INVALID_DEVICE_NAME = 263,
  MCIERR_DEVICE_OPEN = 265,
  MCIERR_CANNOT_LOAD_DRIVER = 266,
  MCIERR_MISSING_COMMAND_STRING = 267,
  MCIERR_PARAM_OVERFLOW = 268,
  MCIERR_BAD_INTEGER = 270,
  MCIERR_MISSING_PARAMETER = 273,
  MCIERR_FILE_NOT_FOUND = 275,
  MCIERR_DEVICE_NOT_READY = 276,
  MCIERR_OUTOFRANGE = 282,
  MCIERR_DEVICE_TYPE_REQUIRED = 287,
  MCIERR_DUPLICATE_ALIAS = 289,
  MCIERR_MISSING_DEVICE_NAME = 292,
  MCIERR_BAD_TIME_FORMAT = 293,
  MCIERR_NO_CLOSING_QUOTE = 294,
  MCIERR_INVALID_FILE = 296,
  MCIERR_WAVE_OUTPUTSUNSUITABLE = 326,
};

// PlaySoundA flags.
enum : uint32_t { SND_SYNC = 0x0, SND_ASYNC = 0x1, SND_NODEFAULT = 0x2, SND_LOOP = 0x8 };

// Runs one command string. The answer (text, NUL-terminated) goes into `answer` when it is given
// and `answer_size` is above 0; an answer that does not fit gives MCIERR_PARAM_OVERFLOW.
// `callback` (a window to notify) is accepted and not used.
MCIERROR mciSendStringA(const char* command, char* answer, uint32_t answer_size, uintptr_t callback);

// The error text of a code, NUL-terminated and cut to the buffer. False for an unknown code.
bool mciGetErrorStringA(MCIERROR code, char* text, uint32_t text_size);

// Number of audio outputs (0 when no sound can be played).
uint32_t waveOutGetNumDevs();

// Plays a WAV file (a Windows path): SND_ASYNC returns at once, SND_LOOP repeats it until the next
// call. A null sound stops what plays. False when the file cannot be played.
bool PlaySoundA(const char* sound, uintptr_t module, uint32_t flags);

// Test seams: a set member replaces the real call; an empty one uses the real layer.
struct Fakes {
  std::function<MCIERROR(const char* command, char* answer, uint32_t answer_size)> send_string;
  std::function<uint32_t()> wave_out_get_num_devs;
  std::function<bool(const char* sound, uint32_t flags)> play_sound;
};

// Installs `fakes` and returns the ones they replace.
Fakes SetFakes(Fakes fakes);

// Closes every open device and stops every sound (what the end of the process would do), and
// returns once every output, also those closed before, is closed.
void CloseAll();

}  // namespace mv::mci
