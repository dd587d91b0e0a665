// The back ends with SDL's disk output: the sound that comes out is written to a file, so these
// tests can tell that the MP3, the looping WAV and the disc's second track really sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/mci_test_util.h"
#include "tests/support/wait.h"

namespace mv::mci::testing {
namespace {

class DiskOutput : public MciTest {
 protected:
  void SetUp() override {
    MciTest::SetUp();
    file_ = std::filesystem::temp_directory_path() /
            ("mci_disk_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    env_.emplace("SDL_DISKAUDIOFILE", file_.string());
  }
  void TearDown() override {
    MciTest::TearDown();
    std::filesystem::remove(file_);
  }

  // The 16-bit samples written so far (the output keeps the source's own format).
  std::vector<int16_t> Written() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  // The output writes as fast as the sound plays, which a loaded machine slows: the test waits
  // for the samples it needs rather than for a time.
  bool WaitForAudible(size_t samples) const {
    return mv::testing::WaitUntil([&] { return Audible(Written()) > samples; });
  }
  // Everything written, once every output is closed: a close returns before the output has drained.
  std::vector<int16_t> Samples() const {
    CloseAll();
    return Written();
  }

  static size_t Audible(const std::vector<int16_t>& s) {
    size_t n = 0;
    for (int16_t v : s) n += std::abs(v) > 100;
    return n;
  }

  // Zero crossings per second of one channel, over the part that sounds.
  static double Frequency(const std::vector<int16_t>& s, int channels, int rate) {
    size_t crossings = 0, frames = 0;
    int16_t prev = 0;
    for (size_t i = 0; i < s.size(); i += channels) {
      if (s[i] == 0) continue;
      if (prev != 0 && (prev < 0) != (s[i] < 0)) ++crossings;
      prev = s[i];
      ++frames;
    }
    return frames == 0 ? 0 : crossings / 2.0 * rate / static_cast<double>(frames);
  }

  std::filesystem::path file_;
  std::optional<ScopedEnv> env_;
};

TEST_F(DiskOutput, Mp3SoundsForASecond) {
  ASSERT_EQ(Mci("open \"" + WinPath(Fixture("tone.mp3")) + "\" type MPEGVideo Alias MP3Play").code, 0u);
  ASSERT_EQ(Mci("play MP3Play").code, 0u);
  ASSERT_TRUE(WaitForAudible(8000u));
  ASSERT_EQ(Mci("close MP3Play").code, 0u);
  const std::vector<int16_t> s = Samples();
  EXPECT_GT(Audible(s), 8000u);  // 8 kHz mono: a second of sound
  EXPECT_NEAR(Frequency(s, 1, 8000), 660, 30);
}

// A one-second 440 Hz tone at 8 kHz mono, in GSM 6.10, which cannot seek back to its start.
std::filesystem::path GsmToneWav(const std::filesystem::path& path) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_GSM610;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return {};
  std::vector<short> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] =
        static_cast<short>(16000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 8000));
  sf_writef_short(f, tone.data(), static_cast<sf_count_t>(tone.size()));
  sf_close(f);
  return path;
}

// A looping WAV sounds on past its own second: the plain tone, and one whose coding cannot seek.
TEST_F(DiskOutput, WavKeepsSoundingPastItsOwnLength) {
  const std::filesystem::path gsm = GsmToneWav(file_.string() + ".wav");
  ASSERT_FALSE(gsm.empty());
  for (const std::filesystem::path& wav : {Fixture("tone.wav"), gsm}) {
    SCOPED_TRACE(wav.filename());
    std::filesystem::remove(file_);
    ASSERT_TRUE(PlaySoundA(WinPath(wav).c_str(), 0, SND_ASYNC | SND_LOOP));
    // Sound for more than twice the file's length: it started again more than once.
    ASSERT_TRUE(WaitForAudible(8000u * 5 / 2));
    ASSERT_TRUE(PlaySoundA(nullptr, 0, 0));
    const std::vector<int16_t> s = Samples();
    EXPECT_GT(Audible(s), 8000u * 5 / 2);
    EXPECT_NEAR(Frequency(s, 1, 8000), 440, 20);
  }
  std::filesystem::remove(gsm);
}

// A float WAV, as audio editors export it, sounds at its own level: a half-scale tone as the
// group's looping music peaks at half of 16-bit full scale.
TEST_F(DiskOutput, FloatWavSoundsAtItsOwnLevel) {
  for (const uint16_t bits : {32, 64}) {
    SCOPED_TRACE(bits);
    std::string data;
    for (int i = 0; i < 8000; ++i) {
      const double v = 0.5 * std::sin(2 * std::numbers::pi * 440 * i / 8000);
      data += bits == 32 ? Bytes(static_cast<float>(v)) : Bytes(v);
    }
    const std::filesystem::path wav = file_.string() + ".wav";
    std::ofstream(wav, std::ios::binary) << WavFile(3, bits, data);
    std::filesystem::remove(file_);
    ASSERT_TRUE(PlaySoundA(WinPath(wav).c_str(), 0, SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(WaitForAudible(8000u));
    ASSERT_TRUE(PlaySoundA(nullptr, 0, 0));
    const std::vector<int16_t> s = Samples();
    std::filesystem::remove(wav);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
    EXPECT_NEAR(peak, 16384, 200);
    EXPECT_NEAR(Frequency(s, 1, 8000), 440, 20);
  }
}

TEST_F(DiskOutput, DiscTrackTwoSoundsAsTrackTwo) {
  ASSERT_EQ(Mci("open cdaudio").code, 0u);
  ASSERT_EQ(Mci("set cdaudio time format tmsf").code, 0u);
  ASSERT_EQ(Mci("play cdaudio from 02:00:00:00").code, 0u);
  ASSERT_TRUE(WaitForAudible(44100u));
  ASSERT_EQ(Mci("close cdaudio").code, 0u);
  const std::vector<int16_t> s = Samples();
  EXPECT_GT(Audible(s), 44100u);                 // stereo: at least half a second
  EXPECT_NEAR(Frequency(s, 2, 44100), 880, 30);  // track 1 is 440 Hz
}

}  // namespace
}  // namespace mv::mci::testing
