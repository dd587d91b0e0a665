// A private drive C: in a fresh temporary folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/paths.h"

namespace mv::files::testing {

class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mv-files-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    c_ = base_ / "c";
    setenv("MAROVINTA_C_DRIVE", c_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(base_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(base_, ec);
  }

  // Writes a host file under drive C:, making its folders.
  void MakeFile(const std::filesystem::path& rel, std::string_view bytes) {
    std::filesystem::create_directories((c_ / rel).parent_path());
    std::ofstream(c_ / rel, std::ios::binary) << bytes;
  }
  std::string Slurp(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // CP932 bytes of UTF-8 text that CP932 holds.
  static std::string Sj(std::string_view utf8) { return ToCp932(utf8).value(); }

  std::filesystem::path base_;
  std::filesystem::path c_;
};

}  // namespace mv::files::testing
