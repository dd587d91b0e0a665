// Decoding pictures off the user-interface thread: one worker thread takes one request at a
// time; the user-interface thread keeps handling its events while it waits for the result, or
// asks now and then whether it is there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/pictures/pictures.h"

namespace mv::pictures {

class PictureWorker {
 public:
  PictureWorker();
  // Cancels what runs and waits for the thread, which stops within a few rows of a decode.
  ~PictureWorker();
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  // Starts decoding the picture file `path` (a Windows path) for drawing; options.cancelled is
  // the worker's own. A request not yet taken is cancelled.
  void Start(const std::string& path, DecodeOptions options);
  // The path of the request waiting to be taken; empty when there is none.
  const std::string& Requested() const { return requested_; }
  // The result of the request, once it is there: until then `pump` runs about every 10 ms (and
  // may throw, which leaves the request to be cancelled later). nullopt when the picture could
  // not be loaded, or when nothing was requested. The request is taken either way.
  std::optional<DecodedPicture> Take(const std::function<void()>& pump);
  // Whether the request's decode has ended, so that Take returns at once; false when nothing was
  // requested. For a caller that keeps its event loop running rather than waiting in Take.
  bool Ready();
  // Drops the request waiting to be taken; a decode that runs for it stops.
  void Cancel();

 private:
  struct Job;
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<Job> queued_;   // for the thread, guarded by mutex_
  std::shared_ptr<Job> current_;  // the request waiting to be taken (user-interface thread)
  std::string requested_;
  bool quit_ = false;
  std::thread thread_;
};

// Runs on the worker before each decode with the request's path and cancel flag, to fake a slow
// decode in tests; an empty function (the default) does nothing.
using DecodeStall = std::function<void(const std::string& path, const std::atomic<bool>& cancelled)>;
void SetDecodeStallForTest(DecodeStall stall);

}  // namespace mv::pictures
