// The login manager's requests on a private bus with a stand-in login manager: what is not this
// session's lock or a sleep is not heard, a hung manager holds nothing up, and the verbose log
// says why nothing will be heard. The show's own ending on them is tested end to end.
#include "platform/session/lock_requests.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/login_manager.h"
#include "tests/support/qt_app.h"
#include "tests/support/wait.h"

namespace mv::session {

void PrintTo(LockRequest r, std::ostream* os) {
  *os << (r == LockRequest::Lock ? "Lock" : "Sleep");
}

namespace {

namespace fs = std::filesystem;

// Standard error goes to a file while it lives, so the verbose log can be read as it grows.
class StderrToFile {
 public:
  explicit StderrToFile(fs::path file) : file_(std::move(file)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

  std::string Text() const {
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path file_;
  int saved_ = -1;
};

// A private bus with the login manager and sessions c1 and c2, this process in c1 unless a case
// says otherwise; the verbose log on.
class LockRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::LoginManager::Installed()) GTEST_SKIP() << "no dbus-daemon, dbus-send or python3-dbusmock";
    std::string tmpl = (fs::temp_directory_path() / "mv-session-XXXXXX").native();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    manager_ = std::make_unique<testing::LoginManager>(dir_);
    ASSERT_TRUE(manager_->ready()) << "the login manager never came on its bus";
    ASSERT_TRUE(manager_->AddSession("c1"));
    ASSERT_TRUE(manager_->AddSession("c2"));
    ::setenv("XDG_SESSION_ID", "c1", 1);
    ::setenv("MAROVINTA_VERBOSE", "1", 1);
    log_ = std::make_unique<StderrToFile>(dir_ / "stderr");
  }
  void TearDown() override {
    log_.reset();
    ::unsetenv("MAROVINTA_VERBOSE");
    ::unsetenv("XDG_SESSION_ID");
    QDBusConnection::disconnectFromBus(kConnection);
    manager_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // The listener's own connection to `address`.
  static QDBusConnection Bus(const std::string& address) {
    return QDBusConnection::connectToBus(QString::fromStdString(address), kConnection);
  }
  bool LogSays(const std::string& text) {
    return testing::WaitUntil([&] { return log_->Text().find(text) != std::string::npos; },
                              testing::kPatience, [] { QCoreApplication::processEvents(); });
  }
  static constexpr const char* kHeard =
      "lock requests of session /org/freedesktop/login1/session/c1 are heard";

  static inline const QString kConnection = QStringLiteral("session-test");
  fs::path dir_;
  std::unique_ptr<testing::LoginManager> manager_;
  std::unique_ptr<StderrToFile> log_;
};

// A signal the listener must let pass, then one it must hear: the first heard is the second one,
// since the manager's signals arrive in the order it sends them.
struct PassThenHear {
  const char* name;
  std::function<bool(testing::LoginManager&)> pass;
  std::function<bool(testing::LoginManager&)> hear;
  LockRequest heard;
};
void PrintTo(const PassThenHear& c, std::ostream* os) {
  *os << c.name;
}

class LockRequestsIgnore : public LockRequestsTest, public ::testing::WithParamInterface<PassThenHear> {};

TEST_P(LockRequestsIgnore, WhatIsNotThisSessionsLockOrASleep) {
  const PassThenHear& c = GetParam();
  std::vector<LockRequest> heard;
  const LockRequests requests(Bus(manager_->address()), [&](LockRequest r) { heard.push_back(r); });
  ASSERT_TRUE(LogSays(kHeard));
  ASSERT_TRUE(c.pass(*manager_));
  ASSERT_TRUE(c.hear(*manager_));
  ASSERT_TRUE(testing::WaitUntil([&] { return !heard.empty(); }, testing::kPatience,
                                 [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(heard.front(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LockRequestsIgnore,
    ::testing::Values(
        PassThenHear{"TheSystemWakingUp", [](testing::LoginManager& m) { return m.PrepareForSleep(false); },
                     [](testing::LoginManager& m) { return m.Lock("c1"); }, LockRequest::Lock},
        PassThenHear{"AnotherSessionsLock", [](testing::LoginManager& m) { return m.Lock("c2"); },
                     [](testing::LoginManager& m) { return m.PrepareForSleep(true); }, LockRequest::Sleep}),
    [](const auto& i) { return std::string(i.param.name); });

// Were the look-up of the session to wait for its answer, the listener would not be made before
// the manager's call timed out, and then it would never hear the session's lock.
TEST_F(LockRequestsTest, AHungLoginManagerHoldsNothingUp) {
  std::vector<LockRequest> heard;
  manager_->Hang();
  const LockRequests requests(Bus(manager_->address()), [&](LockRequest r) { heard.push_back(r); });
  manager_->Resume();
  ASSERT_TRUE(LogSays(kHeard));
  ASSERT_TRUE(manager_->Lock("c1"));
  EXPECT_TRUE(testing::WaitUntil([&] { return !heard.empty(); }, testing::kPatience,
                                 [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(heard, std::vector<LockRequest>{LockRequest::Lock});
}

// Why nothing will be heard: the case's preparation, the session it names, and what the log says.
struct Unheard {
  const char* name;
  const char* session_id;
  std::function<std::string(testing::LoginManager&, const fs::path& dir)> prepare;  // gives the bus
  std::function<std::string()> says;
};
void PrintTo(const Unheard& c, std::ostream* os) {
  *os << c.name;
}

class LockRequestsUnheard : public LockRequestsTest, public ::testing::WithParamInterface<Unheard> {};

TEST_P(LockRequestsUnheard, TheLogSaysWhy) {
  const Unheard& c = GetParam();
  ::setenv("XDG_SESSION_ID", c.session_id, 1);
  const std::string address = c.prepare(*manager_, dir_);
  ASSERT_FALSE(address.empty());
  const LockRequests requests(Bus(address), [](LockRequest) {});
  EXPECT_TRUE(LogSays("marovinta: lock requests will not be heard: " + c.says())) << log_->Text();
  EXPECT_EQ(log_->Text().find(" are heard"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LockRequestsUnheard,
    ::testing::Values(
        Unheard{"NoSystemBus", "c1",
                [](testing::LoginManager&, const fs::path& dir) {
                  return "unix:path=" + (dir / "no-bus").string();
                },
                [] { return std::string("no system bus (org.freedesktop.DBus.Error."); }},
        Unheard{
            "NoLoginManager", "c1",
            [](testing::LoginManager& m, const fs::path&) { return m.Quit() ? m.address() : std::string(); },
            [] { return std::string("GetSession(c1) failed (org.freedesktop.DBus.Error.ServiceUnknown: "); }},
        Unheard{"NoSessionOfTheProcess", "",
                [](testing::LoginManager& m, const fs::path&) {
                  return m.AnswerNoSessionForAnyProcess() ? m.address() : std::string();
                },
                [] {
                  return "GetSessionByPID(" + std::to_string(::getpid()) +
                         ") failed (org.freedesktop.login1.NoSessionForPID: ";
                }}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace mv::session
