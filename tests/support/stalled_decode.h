// A slow decode faked on the picture worker: each decode of one file (of every file when the
// file is empty) stalls until its request is cancelled or, when held, until the test lets it go.
// The stall is removed with the object, and one still running then ends at once.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/pictures/picture_worker.h"
#include "tests/support/wait.h"

namespace mv::testing {

class StalledDecode {
  // Shared with the worker's thread, which may still be inside the stall when the test ends.
  struct State {
    std::atomic<int> started{0}, ended{0}, cancelled{0};
    std::atomic<bool> running{false}, release{false}, gone{false};
  };
  const std::shared_ptr<State> state_ = std::make_shared<State>();

 public:
  explicit StalledDecode(std::string file = {}, bool held = false) {
    pictures::SetDecodeStallForTest([state = state_, file = std::move(file), held](
                                        const std::string& path, const std::atomic<bool>& stop) {
      if (!file.empty() && path != file) return;
      ++state->started;
      state->running = true;
      WaitUntil([&] { return state->gone || (held ? state->release.load() : stop.load()); });
      if (stop) ++state->cancelled;
      state->running = false;
      ++state->ended;
    });
  }
  ~StalledDecode() {
    state_->gone = true;
    pictures::SetDecodeStallForTest({});
  }
  StalledDecode(const StalledDecode&) = delete;
  StalledDecode& operator=(const StalledDecode&) = delete;

  // The decodes of the file, by how far they went.
  std::atomic<int>& started = state_->started;
  std::atomic<int>& ended = state_->ended;
  std::atomic<int>& cancelled = state_->cancelled;
  std::atomic<bool>& running = state_->running;
  std::atomic<bool>& release = state_->release;  // lets a held decode go
};

}  // namespace mv::testing
