// One QApplication for a test program, and a private runtime folder so window captions of
// parallel tests never meet.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

namespace mv::testing {

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/marovinta-test-XXXXXX";
    if (const char* dir = ::mkdtemp(tmpl)) {
      runtime_ = dir;
      ::setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    static int argc = 1;
    static char name[] = "marovinta-test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
  }

 private:
  QApplication* app_ = nullptr;
  std::string runtime_;
};

inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace mv::testing
