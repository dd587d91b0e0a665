#include "platform/mci/audio_output.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace mv::mci {

bool AudioAvailable() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
  return ready;
}

int AudioOutputCount() {
  if (!AudioAvailable()) return 0;
  const int n = SDL_GetNumAudioDevices(0);
  // A negative count means SDL cannot list outputs but offers its default one.
  return n < 0 ? 1 : n;
}

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, Pull pull) {
  if (!AudioAvailable() || rate <= 0 || channels <= 0 || channels > 8) return nullptr;
  std::unique_ptr<AudioOutput> out(new AudioOutput(channels, std::move(pull)));
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 2048;
  want.callback = &AudioOutput::Callback;
  want.userdata = out.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the card takes, the source stays in its own format.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) return nullptr;
  return out;
}

AudioOutput::~AudioOutput() {
  // Closing waits for a running callback, so the source outlives its last use.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void AudioOutput::Start() {
  ended_ = false;
  started_ = true;
  SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::Pause() {
  started_ = false;
  SDL_PauseAudioDevice(device_, 1);
}

void AudioOutput::Callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int frames = len / static_cast<int>(sizeof(int16_t)) / out->channels_;
  int filled = 0;
  if (!out->ended_) {
    filled = std::clamp(out->pull_(samples, frames), 0, frames);
    if (filled < frames) out->ended_ = true;
  }
  std::memset(samples + filled * out->channels_, 0,
              static_cast<size_t>(frames - filled) * out->channels_ * sizeof(int16_t));
}

}  // namespace mv::mci
