// The signals that ask the process to end: reported in the event loop while the watcher lives,
// an inherited ignored SIGINT kept, and the dispositions before it back when it goes. The signals
// are raised in this process; raise() runs the handler before it returns.
#include "platform/session/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>
#include <vector>

#include "tests/support/qt_app.h"
#include "tests/support/wait.h"

namespace mv::session {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t g_recorded = 0;
void Record(int signo) {
  g_recorded = signo;
}

using Handler = void (*)(int);
Handler HandlerOf(int signo) {
  struct sigaction a = {};
  ::sigaction(signo, nullptr, &a);
  return a.sa_handler;
}
void SetHandler(int signo, Handler h) {
  struct sigaction a = {};
  a.sa_handler = h;
  sigemptyset(&a.sa_mask);
  ::sigaction(signo, &a, nullptr);
}

bool RunEventsUntil(const std::function<bool()>& done) {
  return testing::WaitUntil(done, testing::kPatience, [] { QCoreApplication::processEvents(); });
}

// Keeps the test program's own dispositions out of every case's reach.
class TerminationSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], nullptr, &saved_[i]);
    g_recorded = 0;
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  struct sigaction saved_[3] = {};
};

TEST_F(TerminationSignalsTest, ReportsEachSignalInTheEventLoop) {
  std::vector<int> heard;
  const TerminationSignals watcher([&](int signo) { heard.push_back(signo); });
  for (const int signo : kSignals) std::raise(signo);
  EXPECT_TRUE(heard.empty()) << "reported from inside the signal handler";
  ASSERT_TRUE(RunEventsUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard, std::vector<int>(std::begin(kSignals), std::end(kSignals)));
}

// The dispositions before, while the watcher lives, and after; SIGINT as inherited.
struct Dispositions {
  const char* name;
  Handler before;        // for every signal, SIGINT's as `interrupt`
  Handler interrupt;     // SIGINT's before
  bool interrupt_heard;  // while the watcher lives
};
void PrintTo(const Dispositions& c, std::ostream* os) {
  *os << c.name;
}

class TerminationSignalsDispositions : public TerminationSignalsTest,
                                       public ::testing::WithParamInterface<Dispositions> {};

TEST_P(TerminationSignalsDispositions, AreTakenOverAndGiveBack) {
  const Dispositions& c = GetParam();
  SetHandler(SIGTERM, c.before);
  SetHandler(SIGHUP, c.before);
  SetHandler(SIGINT, c.interrupt);
  {
    std::vector<int> heard;
    const TerminationSignals watcher([&](int signo) { heard.push_back(signo); });
    for (const int signo : {SIGTERM, SIGHUP}) {
      EXPECT_NE(HandlerOf(signo), c.before) << signo;
    }
    if (!c.interrupt_heard) {
      EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN);
    }
    // SIGINT goes first and SIGTERM ends the wait, so a SIGINT heard stands in front of it.
    std::raise(SIGINT);
    std::raise(SIGTERM);
    ASSERT_TRUE(RunEventsUntil([&] { return !heard.empty() && heard.back() == SIGTERM; }));
    const std::vector<int> want =
        c.interrupt_heard ? std::vector<int>{SIGINT, SIGTERM} : std::vector<int>{SIGTERM};
    EXPECT_EQ(heard, want);
  }
  EXPECT_EQ(HandlerOf(SIGTERM), c.before);
  EXPECT_EQ(HandlerOf(SIGHUP), c.before);
  EXPECT_EQ(HandlerOf(SIGINT), c.interrupt);
  EXPECT_EQ(g_recorded, 0) << "a signal reached the disposition the watcher stood in for";
}

INSTANTIATE_TEST_SUITE_P(Before, TerminationSignalsDispositions,
                         ::testing::Values(Dispositions{"Default", SIG_DFL, SIG_DFL, true},
                                           Dispositions{"InterruptIgnored", SIG_DFL, SIG_IGN, false},
                                           Dispositions{"HandlersOfTheProgram", Record, Record, true},
                                           Dispositions{"AllIgnored", SIG_IGN, SIG_IGN, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TerminationSignalsTest, ASignalNotYetHandledGoesToTheDispositionGivenBack) {
  SetHandler(SIGTERM, Record);
  bool heard = false;
  {
    const TerminationSignals watcher([&](int) { heard = true; });
    std::raise(SIGTERM);
  }
  EXPECT_EQ(g_recorded, SIGTERM);
  EXPECT_FALSE(heard);
}

TEST_F(TerminationSignalsTest, AnInnerWatcherTakesOverUntilItGoes) {
  std::vector<int> outer_heard, inner_heard;
  const TerminationSignals outer([&](int signo) { outer_heard.push_back(signo); });
  {
    const TerminationSignals inner([&](int signo) { inner_heard.push_back(signo); });
    std::raise(SIGTERM);
    ASSERT_TRUE(RunEventsUntil([&] { return !inner_heard.empty(); }));
  }
  std::raise(SIGHUP);
  ASSERT_TRUE(RunEventsUntil([&] { return !outer_heard.empty(); }));
  EXPECT_EQ(inner_heard, std::vector<int>{SIGTERM});
  EXPECT_EQ(outer_heard, std::vector<int>{SIGHUP});
}

}  // namespace
}  // namespace mv::session
