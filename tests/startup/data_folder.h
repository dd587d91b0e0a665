// A private drive C: for each test, with the data folder's files at hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/paths.h"

namespace mv::testing {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mv-startup-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    c_ = base_ / "c";
    std::filesystem::create_directories(c_);
    setenv("MAROVINTA_C_DRIVE", c_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  // The host path of a file of the data folder C:\Marovinta.
  std::filesystem::path Data(const std::string& name) const { return c_ / "Marovinta" / name; }
  void Put(const std::filesystem::path& host, std::string_view bytes) {
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Sj(std::string_view utf8) { return files::ToCp932(utf8).value(); }

  std::filesystem::path base_;
  std::filesystem::path c_;
};

}  // namespace mv::testing
