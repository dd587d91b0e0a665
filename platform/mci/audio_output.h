// One stream of 16-bit samples to the sound card, fed on SDL's audio thread.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace mv::mci {

// True once SDL's audio is up (it is started on first use).
bool AudioAvailable();

// Outputs SDL can name; 1 when it can only offer a default output.
int AudioOutputCount();

class AudioOutput {
 public:
  // Fills `frames` frames of interleaved samples; answers how many it filled. Fewer means the
  // source has ended. Runs on the audio thread, with the output locked.
  using Pull = std::function<int(int16_t* out, int frames)>;

  // nullptr when no output can be opened for this format. Waits for the outputs still closing.
  static std::unique_ptr<AudioOutput> Open(int rate, int channels, Pull pull);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Start();  // clears the ended state and lets the source play
  void Pause();
  // Started and the source has not ended.
  bool Playing() const { return started_ && !ended_.load(); }

  // Runs `f` while the audio thread is held off the source.
  template <typename F>
  void Locked(F&& f) {
    SDL_LockAudioDevice(device_);
    f();
    SDL_UnlockAudioDevice(device_);
  }

 private:
  AudioOutput(int channels, Pull pull) : channels_(channels), pull_(std::move(pull)) {}
  static void Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int channels_;
  Pull pull_;
  bool started_ = false;
  std::atomic<bool> ended_{false};
};

// Closes an output without waiting for it: the output falls silent at once and is closed on a
// thread of its own, then `source` (what it played) goes. SDL's close lets the output drain for up
// to three buffers first, most of a second for 8 kHz sound, and no caller (least of all the end of
// the show) should wait for that.
void CloseInBackground(std::unique_ptr<AudioOutput> out, std::shared_ptr<void> source);

// Returns once every output handed to CloseInBackground is closed and its source gone.
void WaitForClosedOutputs();

}  // namespace mv::mci
