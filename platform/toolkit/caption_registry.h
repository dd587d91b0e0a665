// Window captions seen across processes: each loaded top-level window with a caption holds a
// lock file named after its caption in a per-user folder for as long as it exists. The lock
// (flock) goes with the process, so a crashed process leaves no live entry; a stale file is
// removed by the next look-up that finds it unlocked.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace mv::tk::captions {

// The registry folder: $XDG_RUNTIME_DIR/marovinta/windows, else /tmp/marovinta-<uid>/windows.
// Made 0700 when missing; empty when it cannot be made or is not the user's own.
std::filesystem::path Folder();

// An entry held for one window; released (and its file removed) when destroyed.
class Entry {
 public:
  Entry() = default;
  Entry(std::string_view caption, int handle);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// The process id of another live process holding a window with exactly this caption; 0 when
// there is none.
pid_t FindOther(std::string_view caption);

}  // namespace mv::tk::captions
