// Shared by the command-layer tests: fixture paths as the program names them, command helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// The bytes of a value as a WAV file holds it (little-endian, as the host).
template <class T>
std::string Bytes(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// A mono 8 kHz WAV file as audio editors write it: format `tag` (1 integer PCM, 3 float) with
// `bits` a sample, in the extensible header when asked, around the sample bytes `data`.
inline std::string WavFile(uint16_t tag, uint16_t bits, const std::string& data, bool extensible = false) {
  constexpr uint32_t kRate = 8000;
  const uint16_t block = bits / 8;
  std::string fmt = Bytes<uint16_t>(extensible ? 0xFFFE : tag) + Bytes<uint16_t>(1) + Bytes(kRate) +
                    Bytes(kRate * block) + Bytes(block) + Bytes(bits);
  if (extensible) {
    // Valid bits, speaker mask, and the sub-format: the tag in the media subtype GUID.
    fmt += Bytes<uint16_t>(22) + Bytes(bits) + Bytes<uint32_t>(4) + Bytes(tag) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  } else if (tag != 1) {
    fmt += Bytes<uint16_t>(0);
  }
  std::string body = "WAVEfmt " + Bytes(static_cast<uint32_t>(fmt.size())) + fmt;
  if (tag != 1) body += "fact" + Bytes<uint32_t>(4) + Bytes(static_cast<uint32_t>(data.size() / block));
  body += "data" + Bytes(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2) body += '\0';
  return "RIFF" + Bytes(static_cast<uint32_t>(body.size())) + body;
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
