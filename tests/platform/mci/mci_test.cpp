// The command-string interpreter on SDL's dummy output: errors, the disc image, MP3 and WAV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/mci/sources.h"
#include "tests/support/mci_test_util.h"
#include "tests/support/temp_drive.h"
#include "tests/support/verbose_log.h"
#include "tests/support/wait.h"

namespace mv::mci::testing {
namespace {

struct ErrorCase {
  const char* command;
  MCIERROR code;
};

// Every command here is refused before any file is looked up: the alias, the type and the keywords
// are checked first, so "alias cdaudio" gives MCIERR_DUPLICATE_ALIAS although the path does not
// exist and cdaudio is not open.
TEST_F(MciTest, MalformedCommandsAndUnknownDevicesGiveTheirCodes) {
  const ErrorCase cases[] = {
      {"", MCIERR_MISSING_COMMAND_STRING},
      {"   ", MCIERR_MISSING_COMMAND_STRING},
      {"eject cdaudio", MCIERR_UNRECOGNIZED_COMMAND},
      {"play", MCIERR_MISSING_DEVICE_NAME},
      {"open", MCIERR_MISSING_DEVICE_NAME},
      {"status cdaudio mode", MCIERR_INVALID_DEVICE_NAME},  // not open
      {"status MP3Play mode", MCIERR_INVALID_DEVICE_NAME},
      {"close MP3Play", MCIERR_INVALID_DEVICE_NAME},
      {"open \"Z:\\nowhere\\a.mp3\" alias A", MCIERR_DEVICE_TYPE_REQUIRED},
      {"open \"Z:\\nowhere\\a.mp3\" type WaveAudio alias A", MCIERR_INVALID_DEVICE_NAME},
      {"open \"Z:\\nowhere\\a.mp3\" type MPEGVideo", MCIERR_MISSING_PARAMETER},
      {"open \"Z:\\nowhere\\a.mp3\" type MPEGVideo alias", MCIERR_MISSING_PARAMETER},
      {"open \"Z:\\nowhere\\a.mp3\" type MPEGVideo alias A shareable", MCIERR_UNRECOGNIZED_KEYWORD},
      {"open \"Z:\\nowhere\\a.mp3 type MPEGVideo alias A", MCIERR_NO_CLOSING_QUOTE},
      {"open \"Z:\\nowhere\\a.mp3\" type MPEGVideo alias A", MCIERR_FILE_NOT_FOUND},
      {"open \"Q:\\a.mp3\" type MPEGVideo alias A", MCIERR_FILE_NOT_FOUND},  // no such drive
      {"open \"Z:\\nowhere\\a.mp3\" type MPEGVideo alias cdaudio", MCIERR_DUPLICATE_ALIAS},
      {"open cdaudio now", MCIERR_UNRECOGNIZED_KEYWORD},
  };
  // Each command is sent on its own, and none of them opens anything, so no case depends on the
  // ones before it.
  for (const ErrorCase& c : cases) {
    const Answer a = Mci(c.command);
    EXPECT_EQ(a.code, c.code) << c.command;
    EXPECT_EQ(a.text, "") << c.command;  // a failure leaves no answer
  }
}

// A failed command and a sound that cannot be played say why in the verbose log, and only there.
TEST_F(MciTest, FailuresGoToTheVerboseLog) {
  // Built once, so the lambda and the expected log line use the same path string.
  const std::string missing_wav = WinPath(Fixture("missing.wav"));
  // One action, and the single line it must write to the verbose log after the "marovinta: "
  // prefix.
  struct Case {
    std::function<void()> run;
    std::string log;
  };
  // A failed command is logged with its quoted text, its numeric code and the error text; a null
  // command string is logged as an empty one.
  const Case cases[] = {
      {[] { Mci("eject cdaudio"); }, "MCI command failed: \"eject cdaudio\": 261 The command is not known."},
      {[] { Mci("status MP3Play mode"); },
       "MCI command failed: \"status MP3Play mode\": 263 The device is not open or its name is not known."},
      {[] { mciSendStringA(nullptr, nullptr, 0, 0); },
       "MCI command failed: \"\": 267 The command string is empty."},
      {[&] { PlaySoundA(missing_wav.c_str(), 0, SND_ASYNC); },
       "sound not played: " + missing_wav + ": not a WAV file that can be played, or missing"},
      {[] { PlaySoundA("C:\\a.wav", 0, SND_SYNC | SND_LOOP); },
       "sound not played: C:\\a.wav: a loop must play asynchronously"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // CaptureVerboseLog runs the action and returns what the quiet and the verbose logs received.
    const mv::testing::VerboseRuns log = mv::testing::CaptureVerboseLog(c.run);
    // The quiet log must stay empty, and the verbose log must hold exactly one line.
    EXPECT_EQ(log.quiet, "");
    EXPECT_EQ(log.verbose, "marovinta: " + c.log + "\n");
  }
}

TEST_F(MciTest, ErrorTextsAreKnownCutToTheBufferAndRefusedForUnknownCodes) {
  for (MCIERROR code :
       {MCIERR_INVALID_DEVICE_NAME, MCIERR_OUTOFRANGE, MCIERR_BAD_INTEGER, MCIERR_FILE_NOT_FOUND,
        MCIERR_CANNOT_LOAD_DRIVER, MCIERR_WAVE_OUTPUTSUNSUITABLE, MCIERR_PARAM_OVERFLOW}) {
    // Zeroed, so strlen stops even if the call wrote nothing.
    char text[256] = {};
    EXPECT_TRUE(mciGetErrorStringA(code, text, sizeof text)) << code;
    EXPECT_GT(std::strlen(text), 10u) << code;
  }
  // No NUL anywhere in the buffer, so strlen can only stop at a terminator that mciGetErrorStringA
  // writes.
  char small[8];
  std::memset(small, 'x', sizeof small);
  ASSERT_TRUE(mciGetErrorStringA(MCIERR_INVALID_DEVICE_NAME, small, sizeof small));
  // 7 characters plus the NUL in the eighth byte: the text is cut to fit the buffer, not refused.
  EXPECT_EQ(std::strlen(small), 7u);

  char text[256] = "keep";
  // An unknown code, code 0 and a zero-sized buffer each make the call return false.
  EXPECT_FALSE(mciGetErrorStringA(9999, text, sizeof text));
  EXPECT_FALSE(mciGetErrorStringA(0, text, sizeof text));
  EXPECT_FALSE(mciGetErrorStringA(MCIERR_INVALID_DEVICE_NAME, text, 0));
}

TEST_F(MciTest, DiscImageAnswersTracksPositionsAndLengthInTmsf) {
  // The disc image opens once; a second open of the same device fails while the first stays open.
  ASSERT_EQ(Mci("open cdaudio").code, 0u);
  EXPECT_EQ(Mci("open cdaudio").code, MCIERR_DEVICE_OPEN);
  // msf until the format is set: absolute, with the 2-second lead-in.
  EXPECT_EQ(Mci("status cdaudio position track 2").text, "00:03:00");
  // From here on, positions read as track:minutes:seconds:frames.
  ASSERT_EQ(Mci("set cdaudio time format tmsf").code, 0u);

  // The answer text is empty in every failing case.
  const struct {
    const char* command;
    MCIERROR code;
    const char* answer;
  } cases[] = {
      {"status cdaudio number of tracks", 0, "2"},
      {"status cdaudio current track", 0, "1"},
      {"status cdaudio position", 0, "01:00:00:00"},
      {"status cdaudio position track 1", 0, "01:00:00:00"},
      {"status cdaudio position track 2", 0, "02:00:00:00"},
      {"STATUS CDAudio Position Track 2", 0, "02:00:00:00"},
      {"status cdaudio length", 0, "00:02:00"},
      {"status cdaudio mode", 0, "stopped"},
      {"status cdaudio position track 0", MCIERR_OUTOFRANGE, ""},
      {"status cdaudio position track 3", MCIERR_OUTOFRANGE, ""},
      {"status cdaudio position track x", MCIERR_BAD_INTEGER, ""},
      {"status cdaudio position track", MCIERR_MISSING_PARAMETER, ""},
      {"status cdaudio volume", MCIERR_UNRECOGNIZED_KEYWORD, ""},
      {"set cdaudio time format frames", MCIERR_BAD_TIME_FORMAT, ""},
      // What a failed position query turns into, sent on as a position.
      {"play cdaudio from Error:282", MCIERR_BAD_INTEGER, ""},
      {"play cdaudio from 03:00:00:00", MCIERR_OUTOFRANGE, ""},
      {"play cdaudio from 02:01:00:00", MCIERR_OUTOFRANGE, ""},  // the lead-out
      {"play cdaudio from", MCIERR_MISSING_PARAMETER, ""},
  };
  // The cases run in order against the same open device, so a case that changed state would change
  // the later ones.
  for (const auto& c : cases) {
    const Answer a = Mci(c.command);
    EXPECT_EQ(a.code, c.code) << c.command;
    EXPECT_EQ(a.text, c.answer) << c.command;
  }
  EXPECT_EQ(Mci("status cdaudio mode").text, "stopped");  // the failed plays changed nothing
}

// Track 2 is one second long: it starts at absolute 00:03:00 and the disc is 00:02:00 long after
// its 2-second lead-in.
TEST_F(MciTest, DiscImagePlaysFromATrackToTheEndAndStartsOverWhenPlayedAgain) {
  ASSERT_EQ(Mci("open cdaudio").code, 0u);
  ASSERT_EQ(Mci("set cdaudio time format tmsf").code, 0u);
  ASSERT_EQ(Mci("play cdaudio from 02:00:00:00").code, 0u);
  EXPECT_EQ(Mci("status cdaudio mode").text, "playing");
  EXPECT_EQ(Mci("status cdaudio current track").text, "2");
  // Only the first six characters are compared, because seconds and frames advance while it plays.
  EXPECT_EQ(Mci("status cdaudio position").text.substr(0, 6), "02:00:");

  // One second of track 2, then the disc stops at its end.
  ASSERT_TRUE(mv::testing::WaitUntil([] { return Mci("status cdaudio mode").text == "stopped"; }));
  // A disc that stopped at its end still reports the last track it played.
  EXPECT_EQ(Mci("status cdaudio current track").text, "2");

  // A play with no "from" starts again at track 1 instead of resuming at the end where playback
  // stopped.
  ASSERT_EQ(Mci("play cdaudio").code, 0u);
  EXPECT_EQ(Mci("status cdaudio mode").text, "playing");
  EXPECT_EQ(Mci("status cdaudio current track").text, "1");

  ASSERT_EQ(Mci("stop cdaudio").code, 0u);
  EXPECT_EQ(Mci("status cdaudio mode").text, "stopped");
  ASSERT_EQ(Mci("close cdaudio").code, 0u);
  // Once closed, the name is unknown again.
  EXPECT_EQ(Mci("status cdaudio mode").code, MCIERR_INVALID_DEVICE_NAME);
}

// ScopedEnv points the disc at a cue file that is not there for this test only; the open fails, so
// later commands find no device of that name.
TEST_F(MciTest, NoDriveFailsTheOpenAndEveryCommandAfterIt) {
  ScopedEnv no_drive("MAROVINTA_CD_DEVICE", "/nonexistent/disc.cue");
  EXPECT_EQ(Mci("open cdaudio").code, MCIERR_CANNOT_LOAD_DRIVER);
  EXPECT_EQ(Mci("set cdaudio time format tmsf").code, MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(Mci("status cdaudio current track").code, MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MciTest, Mp3PlaysToItsEndAndPlaysAgainFromTheStart) {
  const std::string open = "open \"" + WinPath(Fixture("tone.mp3")) + "\" type MPEGVideo Alias MP3Play";
  ASSERT_EQ(Mci(open + std::string(40, ' ')).code, 0u);  // trailing blanks, as the field pads them
  // The alias is still taken by the first open, even though that command ended in blanks.
  EXPECT_EQ(Mci(open).code, MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(Mci("status MP3Play mode").text, "stopped");
  ASSERT_EQ(Mci("play MP3Play").code, 0u);
  // The alias is matched regardless of case.
  EXPECT_EQ(Mci("status mp3play mode").text, "playing");

  // A buffer too small for the answer.
  char tiny[4];
  // "playing" needs 8 bytes with its NUL; a 4-byte buffer gets MCIERR_PARAM_OVERFLOW and the first
  // 3 characters, terminated.
  EXPECT_EQ(mciSendStringA("status MP3Play mode", tiny, sizeof tiny, 0), MCIERR_PARAM_OVERFLOW);
  EXPECT_STREQ(tiny, "pla");

  // Waits for the MP3 to reach its end on its own.
  ASSERT_TRUE(mv::testing::WaitUntil([] { return Mci("status MP3Play mode").text == "stopped"; }));
  // A stop after the end has been reached still succeeds.
  ASSERT_EQ(Mci("stop MP3Play").code, 0u);
  // "from 0" plays from the start again.
  ASSERT_EQ(Mci("play MP3Play from 0").code, 0u);
  EXPECT_EQ(Mci("status MP3Play mode").text, "playing");
  // A "from" value that is not a number is refused.
  EXPECT_EQ(Mci("play MP3Play from soon").code, MCIERR_BAD_INTEGER);
  ASSERT_EQ(Mci("stop MP3Play").code, 0u);
  EXPECT_EQ(Mci("status MP3Play mode").text, "stopped");
  ASSERT_EQ(Mci("close MP3Play").code, 0u);
  EXPECT_EQ(Mci("status MP3Play mode").code, MCIERR_INVALID_DEVICE_NAME);
}

// A copy of the MP3 fixture at an awkward path, opened as the music module opens it.
class AwkwardPath : public MciTest {
 protected:
  // The base setup runs first; the directory name carries the process id, so test processes
  // running at the same time use different directories.
  void SetUp() override {
    MciTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("mci_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  // The base teardown runs before the directory and its copies are removed.
  void TearDown() override {
    MciTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Copies the MP3 fixture to `relative` under dir_, making any parent folders, and returns the
  // copy's Windows-style path; copy_file throws if the file already exists.
  std::string Place(const std::filesystem::path& relative) {
    const std::filesystem::path file = dir_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(Fixture("tone.mp3"), file);
    return WinPath(file);
  }
  std::filesystem::path dir_;
};

// Each path is opened, played and closed under the same alias, so every loop must end with the
// close.
TEST_F(AwkwardPath, PathsWithBlanksQuotesOrOver255CharactersOpenAsData) {
  // Two 120-character folders make the third path longer than 255 characters, which is checked
  // below.
  const std::string long_dir(120, 'd');
  const std::string paths[] = {
      Place("my music/a song.mp3"),
      // Quotation marks and keywords in a file name must not change the command.
      Place("x\" type MPEGVideo alias Other.mp3"),
      Place(long_dir + "/" + long_dir + "/long.mp3"),
  };
  ASSERT_GT(paths[2].size(), 255u);
  for (const std::string& path : paths) {
    std::string command = "open \"" + path + "\" type MPEGVideo Alias MP3Play";
    // Shorter commands are padded with blanks to 255 characters; the long path's command stays
    // longer than that.
    if (command.size() < 255) command.resize(255, ' ');
    ASSERT_EQ(Mci(command).code, 0u) << path;
    // The "alias Other" inside the file name must not create a device.
    EXPECT_EQ(Mci("status Other mode").code, MCIERR_INVALID_DEVICE_NAME) << path;
    ASSERT_EQ(Mci("play MP3Play").code, 0u) << path;
    EXPECT_EQ(Mci("status MP3Play mode").text, "playing") << path;
    // Closing frees MP3Play for the next path.
    ASSERT_EQ(Mci("close MP3Play").code, 0u) << path;
  }
}

// 4000 bytes of 'x' under an .mp3 name are refused as an invalid file, and no device is left under
// the alias.
TEST_F(AwkwardPath, AFileThatHoldsNoMp3AudioIsRefused) {
  const std::filesystem::path file = dir_ / "text.mp3";
  std::ofstream(file) << std::string(4000, 'x');
  EXPECT_EQ(Mci("open \"" + WinPath(file) + "\" type MPEGVideo Alias MP3Play").code, MCIERR_INVALID_FILE);
  EXPECT_EQ(Mci("status MP3Play mode").code, MCIERR_INVALID_DEVICE_NAME);
}

// Each PlaySoundA call returns true only when the sound starts.
TEST_F(MciTest, WaveOutputExistsAndWavFilesPlayLooping) {
  EXPECT_GE(waveOutGetNumDevs(), 1u);
  const std::string wav = WinPath(Fixture("tone.wav"));
  EXPECT_TRUE(PlaySoundA(wav.c_str(), 0, SND_ASYNC | SND_LOOP));
  // A null sound stops the looping one and succeeds.
  EXPECT_TRUE(PlaySoundA(nullptr, 0, 0));
  EXPECT_FALSE(PlaySoundA("Z:\\nowhere\\a.wav", 0, SND_ASYNC | SND_LOOP));
  EXPECT_FALSE(PlaySoundA(WinPath(Fixture("tone.mp3")).c_str(), 0, SND_ASYNC));  // not a WAV file
  EXPECT_FALSE(PlaySoundA(wav.c_str(), 0, SND_LOOP));  // a loop that would never return
}

using WavFiles = mv::testing::TempDrive;

// Each kind of sample comes out at 16 bits as other players read it: integers by their top bits,
// floats scaled from full scale 1.0, cut off beyond it, NaN silent.
TEST_F(WavFiles, SamplesOfEveryKindComeOutAt16Bits) {
  const std::vector<int16_t> ints = {0, 16384, -32768, 32767, -1};
  const std::vector<double> floats = {0.5, -0.25, 1.0, -1.0, 2.0, -3.0, std::nan(""), 1e-6};
  // Traced from `floats`: 0.5 × 32768 = 16384 and -0.25 gives -8192; 1.0 and 2.0 clip to 32767,
  // -1.0 and -3.0 to -32768; NaN becomes 0, and 1e-6 × 32768 ≈ 0.03 also becomes 0.
  const std::vector<int16_t> from_floats = {16384, -8192, 32767, -32768, 32767, -32768, 0, 0};
  // Joins the bytes that `to_bytes` gives for each value into one data chunk.
  auto samples = [](const auto& values, auto to_bytes) {
    std::string data;
    for (auto v : values) data += to_bytes(v);
    return data;
  };
  struct Case {
    const char* kind;
    std::string file;
    std::vector<int16_t> want;
  };
  // Each case stores the same values in another layout. 8-bit data is unsigned with an offset of
  // 128 and reads back as (byte - 128) × 256, so 32767 becomes 32512 and -1 becomes -256. The 24-
  // and 32-bit cases fill the low bits with ones, so the expected values hold only if the reader
  // keeps the top 16 bits and drops the rest.
  const Case cases[] = {
      {"8-bit",
       WavFile(1, 8, samples(ints, [](int16_t v) { return std::string(1, char((v >> 8) + 128)); })),
       {0, 16384, -32768, 32512, -256}},
      {"16-bit", WavFile(1, 16, samples(ints, [](int16_t v) { return Bytes(v); })), ints},
      {"24-bit",
       WavFile(1, 24, samples(ints, [](int16_t v) { return Bytes(int32_t{v} * 256 + 255).substr(0, 3); })),
       ints},
      {"32-bit", WavFile(1, 32, samples(ints, [](int16_t v) { return Bytes(int32_t{v} * 65536 + 65535); })),
       ints},
      {"32-bit float", WavFile(3, 32, samples(floats, [](double v) { return Bytes(float(v)); })),
       from_floats},
      {"64-bit float", WavFile(3, 64, samples(floats, [](double v) { return Bytes(v); })), from_floats},
      {"32-bit float, extensible",
       WavFile(3, 32, samples(floats, [](double v) { return Bytes(float(v)); }), true), from_floats},
  };
  // Every case writes to the same file name and overwrites the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::filesystem::path file = base_ / "sound.wav";
    Put(file, c.file);
    const std::unique_ptr<WaveStream> stream = WaveStream::Open(file, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Rate(), 8000);
    // Four spare slots filled with 99, so a read that gives more samples than the file holds shows
    // up in the comparison.
    std::vector<int16_t> got(c.want.size() + 4, 99);
    // The vector is cut to the count that Read returns.
    got.resize(stream->Read(got.data(), static_cast<int>(got.size())));
    EXPECT_EQ(got, c.want);
  }
}

// A WAV file in a format the reader does not have is refused, and the log says so.
TEST_F(WavFiles, OneInAFormatTheReaderDoesNotHaveIsRefused) {
  const std::filesystem::path file = base_ / "unknown.wav";
  // Extensible layout with a format code the reader does not have, and 4000 bytes of data.
  Put(file, WavFile(0x1234, 16, std::string(4000, '\x11'), true));
  const std::string wav = WinPath(file);
  const mv::testing::VerboseRuns log =
      mv::testing::CaptureVerboseLog([&] { EXPECT_FALSE(PlaySoundA(wav.c_str(), 0, SND_ASYNC | SND_LOOP)); });
  EXPECT_EQ(log.verbose,
            "marovinta: sound not played: " + wav + ": not a WAV file that can be played, or missing\n");
}

TEST_F(MciTest, FakesReplaceTheRealCallsUntilRemoved) {
  std::string seen;
  Fakes fakes;
  // The fake records the command it receives and answers 42 for every command.
  fakes.send_string = [&](const char* command, char*, uint32_t) {
    seen = command;
    return MCIERROR{42};
  };
  fakes.wave_out_get_num_devs = [] { return 7u; };
  // SetFakes returns the fakes it replaces, so they can be put back.
  const Fakes before = SetFakes(fakes);
  EXPECT_EQ(mciSendStringA("open cdaudio", nullptr, 0, 0), 42u);
  EXPECT_EQ(seen, "open cdaudio");
  EXPECT_EQ(waveOutGetNumDevs(), 7u);
  SetFakes(before);
  // With the earlier fakes back, the real interpreter answers again.
  EXPECT_EQ(Mci("status cdaudio mode").code, MCIERR_INVALID_DEVICE_NAME);
  // The real device count is read again, no longer the fake 7.
  EXPECT_NE(waveOutGetNumDevs(), 7u);
}

}  // namespace
}  // namespace mv::mci::testing
