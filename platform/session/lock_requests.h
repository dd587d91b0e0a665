// The login manager (org.freedesktop.login1) on the system bus asking the session to lock, or
// telling that the system goes to sleep: the moments a screen locker starts and needs the keyboard.
#pragma once

#include <functional>
#include <memory>

class QDBusConnection;

namespace mv::session {

enum class LockRequest {
  Lock,   // the session of this process is asked to lock
  Sleep,  // the system is about to sleep
};

// While it lives, `on_request` runs in the event loop on each Lock signal of this process's
// session and each PrepareForSleep(true) of the manager. The session is looked up as screen
// lockers look it up: $XDG_SESSION_ID through GetSession, else GetSessionByPID of this process.
// Nothing waits for the login manager: a missing or hung one only means nothing is heard, which
// the verbose log tells with the reason.
class LockRequests {
 public:
  // Listens on the system bus.
  explicit LockRequests(std::function<void(LockRequest)> on_request);
  // Listens on `bus` instead.
  LockRequests(const QDBusConnection& bus, std::function<void(LockRequest)> on_request);
  ~LockRequests();
  LockRequests(const LockRequests&) = delete;
  LockRequests& operator=(const LockRequests&) = delete;

 private:
  class Listener;
  std::unique_ptr<Listener> listener_;
};

}  // namespace mv::session
