// The signals that ask a process to end (SIGTERM, SIGHUP, SIGINT), reported inside the event loop
// on the user-interface thread, where the program can end the way its own input ends it.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace mv::session {

// While it lives, SIGTERM, SIGHUP and SIGINT run `on_signal(signo)` from the event loop instead of
// killing the process. A SIGINT ignored when it is made (a background job of a non-interactive
// shell inherits it so) stays ignored. The dispositions in force before come back when it goes;
// one made while another lives takes over until it goes.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signo)> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void(int)> on_signal_;
  int read_fd_ = -1, write_fd_ = -1;
  int outer_write_fd_ = -1;  // the one in force before this one
  struct Previous {
    int signo;
    struct sigaction action;
  };
  Previous previous_[3] = {};
  int caught_ = 0;  // entries of previous_ in use
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace mv::session
