#include "platform/mci/audio_output.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace mv::mci {
namespace {

// SDL opens and closes devices without a lock of its own, and outputs close on the closer thread.
std::mutex& DeviceTableMutex() {
  static std::mutex m;
  return m;
}

// One thread that closes outputs in the order they were handed over.
class Closer {
 public:
  struct Job {
    std::shared_ptr<void> source;
    std::unique_ptr<AudioOutput> out;  // declared after the source: closed first
  };

  ~Closer() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job.out.reset();  // the output first: its callback reads the source
      job.source.reset();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

Closer& TheCloser() {
  static Closer closer;
  return closer;
}

}  // namespace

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
  // Some outputs (SDL's default-only ones) open once at a time: what is closing goes first.
  TheCloser().WaitIdle();
  // No changes allowed: SDL converts to what the card takes, the source stays in its own format.
  {
    std::lock_guard lock(DeviceTableMutex());
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (out->device_ == 0) return nullptr;
  return out;
}

AudioOutput::~AudioOutput() {
  // Closing waits for a running callback, so the source outlives its last use.
  if (device_ == 0) return;
  std::lock_guard lock(DeviceTableMutex());
  SDL_CloseAudioDevice(device_);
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

void CloseInBackground(std::unique_ptr<AudioOutput> out, std::shared_ptr<void> source) {
  if (!out && !source) return;
  if (out) out->Pause();
  TheCloser().Add(Closer::Job{std::move(source), std::move(out)});
}

void WaitForClosedOutputs() {
  TheCloser().WaitIdle();
}

}  // namespace mv::mci
