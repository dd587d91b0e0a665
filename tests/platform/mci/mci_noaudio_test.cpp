// A machine without sound output: everything that would play fails the way the show expects.
#include <gtest/gtest.h>

#include "tests/support/mci_test_util.h"

namespace mv::mci::testing {
namespace {

TEST_F(MciTest, NoAudioOutputRefusesMusicWithoutCrashing) {
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  EXPECT_FALSE(PlaySoundA(WinPath(Fixture("tone.wav")).c_str(), 0, SND_ASYNC | SND_LOOP));
  EXPECT_EQ(Mci("open \"" + WinPath(Fixture("tone.mp3")) + "\" type MPEGVideo Alias MP3Play").code,
            MCIERR_WAVE_OUTPUTSUNSUITABLE);
  EXPECT_EQ(Mci("status MP3Play mode").code, MCIERR_INVALID_DEVICE_NAME);
  // The disc is there but cannot be heard: the device does not open, so the CD poll fails.
  EXPECT_EQ(Mci("open cdaudio").code, MCIERR_WAVE_OUTPUTSUNSUITABLE);
  EXPECT_EQ(Mci("status cdaudio current track").code, MCIERR_INVALID_DEVICE_NAME);
}

}  // namespace
}  // namespace mv::mci::testing
