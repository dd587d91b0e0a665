#include "platform/session/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace mv::session {
namespace {

// The write end of the pipe of the watcher in force; the handler only writes the signal's number
// there, since nothing else it could do is safe inside a signal handler.
std::atomic<int> g_write_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void Note(int signo) {
  const int saved = errno;
  const int fd = g_write_fd.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

bool Ignored(const struct sigaction& a) {
  return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_IGN;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
  int fds[2];
  // Non-blocking, so a flood of signals can never stall the handler on a full pipe.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  outer_write_fd_ = g_write_fd.exchange(write_fd_);

  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old = {};
    if (::sigaction(signo, nullptr, &old) != 0) continue;
    if (signo == SIGINT && Ignored(old)) continue;
    struct sigaction act = {};
    act.sa_handler = Note;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    if (::sigaction(signo, &act, &previous_[caught_].action) == 0) previous_[caught_++].signo = signo;
  }
}

TerminationSignals::~TerminationSignals() {
  if (read_fd_ < 0) return;
  for (int i = caught_ - 1; i >= 0; --i) ::sigaction(previous_[i].signo, &previous_[i].action, nullptr);
  g_write_fd.store(outer_write_fd_);
  notifier_.reset();
  // Signals that came but were not handled yet go to the dispositions now in force, as they would
  // have without this object.
  unsigned char pending[16];
  ssize_t n;
  while ((n = ::read(read_fd_, pending, sizeof pending)) > 0)
    for (ssize_t i = 0; i < n; ++i) ::raise(pending[i]);
  ::close(read_fd_);
  ::close(write_fd_);
}

void TerminationSignals::Drain() {
  unsigned char signos[16];
  ssize_t n;
  while ((n = ::read(read_fd_, signos, sizeof signos)) > 0)
    for (ssize_t i = 0; i < n; ++i) on_signal_(signos[i]);
}

}  // namespace mv::session
