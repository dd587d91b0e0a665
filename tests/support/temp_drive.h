// A private drive C: in a fresh temporary folder for each test; DataFolderTest also makes the
// drive and gives the program's data folder at hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/paths.h"

namespace mv::testing {

class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mv-test-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    c_ = base_ / "c";
    setenv("MAROVINTA_C_DRIVE", c_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken its own rights away.
    std::filesystem::permissions(base_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(base_, ec);
  }

  // Writes a host file under drive C:, making its folders.
  void MakeFile(const std::filesystem::path& rel, std::string_view bytes) { Put(c_ / rel, bytes); }
  // Writes a host file, making its folders.
  static void Put(const std::filesystem::path& host, std::string_view bytes) {
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // CP932 bytes of UTF-8 text that CP932 holds.
  static std::string Sj(std::string_view utf8) { return files::ToCp932(utf8).value(); }

  std::filesystem::path base_;
  std::filesystem::path c_;
};

class DataFolderTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    std::filesystem::create_directories(c_);
  }
  // The host path of a file of the data folder C:\Marovinta.
  std::filesystem::path Data(const std::string& name) const { return c_ / "Marovinta" / name; }
};

}  // namespace mv::testing
