// Shared by the command-layer tests: fixture paths as the program names them, command helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/paths.h"
#include "platform/mci/mci.h"

namespace mv::mci::testing {

inline std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(MAROVINTA_TEST_DATA) / "music" / name;
}

// The Windows path ("Z:\...") the program would hold for a host file.
inline std::string WinPath(const std::filesystem::path& host) {
  std::optional<std::string> p = files::WindowsPath(host);
  EXPECT_TRUE(p.has_value()) << host;
  return p.value_or("");
}

struct Answer {
  MCIERROR code;
  std::string text;
};

inline Answer Mci(const std::string& command) {
  char buf[512] = "unchanged";
  const MCIERROR code = mciSendStringA(command.c_str(), buf, sizeof buf, 0);
  return {code, buf};
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Every test starts and ends with no device open.
class MciTest : public ::testing::Test {
 protected:
  void SetUp() override { CloseAll(); }
  void TearDown() override { CloseAll(); }
};

}  // namespace mv::mci::testing
