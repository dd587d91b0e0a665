// A private bus with a stand-in login manager on it (python3-dbusmock's logind template), for
// tests of what the program does when the session is asked to lock or the system goes to sleep.
// The program under test finds it as its system bus through DBUS_SYSTEM_BUS_ADDRESS.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace mv::testing {

class LoginManager {
 public:
  static constexpr const char* kPython = "/usr/bin/python3";  // PATH may lead to one without dbusmock

  // Whether the bus daemon, its client and the mock are installed.
  static bool Installed() {
    return ::access("/usr/bin/dbus-daemon", X_OK) == 0 && ::access("/usr/bin/dbus-send", X_OK) == 0 &&
           Run({kPython, "-c", "import dbusmock"});
  }

  // Starts the bus with its socket in `folder`, then the login manager on it, and waits until the
  // manager answers on the bus; ready() tells whether it came up.
  explicit LoginManager(const std::filesystem::path& folder)
      : bus_({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1",
              "--address=unix:path=" + (folder / "bus").string()},
             {}) {
    address_ = bus_.ReadLine();
    if (address_.empty()) return;
    manager_ = std::make_unique<Child>(
        std::vector<std::string>{kPython, "-m", "dbusmock", "--system", "--template", "logind", "-l",
                                 (folder / "login-manager.log").string()},
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address_});
    ready_ = Eventually([&] { return NameOwned(); });
  }
  LoginManager(const LoginManager&) = delete;
  LoginManager& operator=(const LoginManager&) = delete;

  bool ready() const { return ready_; }
  // The bus's address, for DBUS_SYSTEM_BUS_ADDRESS.
  const std::string& address() const { return address_; }

  // Adds session `id` of a user on seat0.
  bool AddSession(const std::string& id) {
    return Send({"/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession", "string:" + id,
                 "string:seat0", "uint32:1000", "string:user", "boolean:true"});
  }
  // The template has no GetSessionByPID: this one answers session `id` for every process.
  bool AnswerSessionOfAnyProcess(const std::string& id) {
    return AddManagerMethod("GetSessionByPID", "u", "o",
                            "ret = '/org/freedesktop/login1/session/" + id + "'");
  }
  // A GetSessionByPID that, as the real one does for a process outside every session, fails.
  bool AnswerNoSessionForAnyProcess() {
    return AddManagerMethod("GetSessionByPID", "u", "o",
                            "raise dbus.exceptions.DBusException('PID does not belong to any known session', "
                            "name='org.freedesktop.login1.NoSessionForPID')");
  }
  // Session `id` is asked to lock: it sends its Lock signal. Returns once the signal is sent.
  bool Lock(const std::string& id) {
    return Send({"/org/freedesktop/login1/session/" + id, "org.freedesktop.login1.Session.Lock"});
  }
  // The manager sends PrepareForSleep(start) (dbus-send cannot build the mock's argument list).
  bool PrepareForSleep(bool start) {
    return Run({kPython, "-c",
                "import sys, dbus\n"
                "dbus.bus.BusConnection(sys.argv[1]).get_object('org.freedesktop.login1', "
                "'/org/freedesktop/login1').EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', "
                "'b', [sys.argv[2] == '1'], dbus_interface='org.freedesktop.DBus.Mock')",
                address_, start ? "1" : "0"});
  }
  // The manager goes, and its name with it.
  bool Quit() {
    manager_.reset();
    return Eventually([&] { return !NameOwned(); });
  }
  // Stops the manager without closing its connection, as a hung one, and lets it go on.
  void Hang() { ::kill(manager_->pid(), SIGSTOP); }
  void Resume() { ::kill(manager_->pid(), SIGCONT); }

 private:
  bool AddManagerMethod(const std::string& name, const std::string& in, const std::string& out,
                        const std::string& code) {
    return Send({"/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddMethod",
                 "string:org.freedesktop.login1.Manager", "string:" + name, "string:" + in, "string:" + out,
                 "string:" + code});
  }
  // Each check starts a client of the bus: a few a second will do.
  static bool Eventually(const std::function<bool()>& done) {
    return WaitUntil(done, kPatience, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  }
  // Whether the manager holds its name on the bus (asked of the bus, which always answers).
  bool NameOwned() {
    Child c({"/usr/bin/dbus-send", "--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.login1"},
            {});
    for (std::string line = c.ReadLine(); !line.empty(); line = c.ReadLine())
      if (line.find("boolean") != std::string::npos) return line.find("true") != std::string::npos;
    return false;
  }
  // A call to the manager, answered.
  bool Send(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/dbus-send", "--bus=" + address_, "--print-reply",
                               "--dest=org.freedesktop.login1"});
    return Run(args);
  }
  static bool Run(const std::vector<std::string>& argv) {
    Child c(argv, {});
    return c.Wait() == 0;
  }

  Child bus_;
  std::string address_;
  std::unique_ptr<Child> manager_;
  bool ready_ = false;
};

}  // namespace mv::testing
