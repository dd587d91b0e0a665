/*
 * Decodes picture files on one worker thread while the user-interface thread keeps running. Start
 * builds a Job, points its options' cancel flag at the job's own flag, keeps it as current_ and
 * hands it to Run through queued_. Run takes it, decodes it, and stores result and done under
 * mutex_. Take waits for that in 10 ms steps, running the caller's pump in between, and Ready only
 * asks. The Job is held by both threads through shared_ptr, so a cancelled job lives until the
 * worker has finished with it. current_ and requested_ are used only by the user-interface thread.
 */
#include "platform/pictures/picture_worker.h"

#include <chrono>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/system/verbose.h"

namespace mv::pictures {
namespace {

// Guards the hook, which a test may set while the worker copies it.
std::mutex& StallMutex() {
  static std::mutex m;
  return m;
}
DecodeStall& Stall() {
  static DecodeStall f;
  return f;
}

}  // namespace

void SetDecodeStallForTest(DecodeStall stall) {
  const std::lock_guard lock(StallMutex());
  Stall() = std::move(stall);
}

// cancelled is atomic so the decoder can poll it without taking the worker's mutex.
struct PictureWorker::Job {
  std::string path;
  std::string log_name;  // the path in UTF-8
  std::optional<std::filesystem::path> host;
  DecodeOptions options;
  std::atomic<bool> cancelled{false};
  bool done = false;  // guarded by the worker's mutex, as is result
  std::optional<DecodedPicture> result;
};

// thread_ is the last member, so the thread starts only after the mutex, condition and flags
// exist.
PictureWorker::PictureWorker() : thread_([this] { Run(); }) {}

PictureWorker::~PictureWorker() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so Run's wait sees it; a job still queued is never taken.
    quit_ = true;
    if (current_) current_->cancelled = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PictureWorker::Start(const std::string& path, DecodeOptions options) {
  // The previous decode is stopped and its queued job dropped before the new one replaces it.
  Cancel();
  auto job = std::make_shared<Job>();
  job->path = path;
  job->log_name = files::ToUtf8(path);
  // The path is mapped here: the mapping reads the settings of this thread's program.
  job->host = files::HostPath(path);
  job->options = std::move(options);
  job->options.cancelled = &job->cancelled;
  current_ = job;
  requested_ = path;
  {
    const std::lock_guard lock(mutex_);
    queued_ = std::move(job);
  }
  changed_.notify_all();
}

void PictureWorker::Cancel() {
  if (!current_) return;
  const std::lock_guard lock(mutex_);
  current_->cancelled = true;
  // A job the worker has not taken yet is dropped here; one it has taken stops through its flag,
  // and its result is never read.
  if (queued_ == current_) queued_.reset();
  current_.reset();
  requested_.clear();
}

std::optional<DecodedPicture> PictureWorker::Take(const std::function<void()>& pump) {
  if (!current_) return std::nullopt;
  // This copy keeps the job alive if the pump cancels it or starts another request.
  const std::shared_ptr<Job> job = current_;
  std::unique_lock lock(mutex_);
  // A request cancelled while it waited in the queue is never decoded: do not wait for it.
  while (
      !changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done || job->cancelled; })) {
    // The lock is released for the pump because Start and Cancel, which it may call, take the same
    // mutex.
    lock.unlock();
    pump();
    lock.lock();
  }
  // The pump may have cancelled this request, or started another one over it.
  if (current_ == job) {
    current_.reset();
    requested_.clear();
  }
  if (job->cancelled) return std::nullopt;
  return std::move(job->result);
}

bool PictureWorker::Ready() {
  if (!current_) return false;
  const std::lock_guard lock(mutex_);
  return current_->done;
}

void PictureWorker::Run() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      // quit_ is checked before queued_ is taken, so shutting down abandons a waiting job.
      changed_.wait(lock, [&] { return quit_ || queued_; });
      if (quit_) return;
      job = std::move(queued_);
    }
    const auto began = std::chrono::steady_clock::now();
    std::optional<DecodedPicture> result;
    std::string why;
    {
      DecodeStall stall;
      {
        const std::lock_guard lock(StallMutex());
        // The hook is copied under the lock and called without it, so a blocking hook does not
        // hold up SetDecodeStallForTest.
        stall = Stall();
      }
      if (stall) stall(job->path, job->cancelled);
    }
    // Checked after the stall, so a test that cancels during it sees no decode.
    if (job->cancelled)
      why = "cancelled";
    else if (!job->host)
      why = files::kNoHostPath;
    else
      result = LoadForDrawing(*job->host, job->options, &why);
    if (!result && !job->cancelled) VerboseLog("picture not loaded: " + job->log_name + ": " + why);
    if (result && Verbose()) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
      VerboseLog("picture decoded: " + job->log_name + ": " + std::to_string(result->width) + "x" +
                 std::to_string(result->height) + " as " + std::to_string(result->pixels.width()) + "x" +
                 std::to_string(result->pixels.height()) + " in " + std::to_string(ms.count()) + " ms");
    }
    {
      // result and done are published together, then Take is woken.
      const std::lock_guard lock(mutex_);
      job->result = std::move(result);
      job->done = true;
    }
    changed_.notify_all();
  }
}

}  // namespace mv::pictures
