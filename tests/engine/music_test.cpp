// Marovinta_BGM: the command transcripts it sends, and the music it makes with the real layer.
#include "engine/music.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <vector>

#include "tests/support/mci_test_util.h"
#include "tests/support/wait.h"

namespace mv {
namespace {

using mci::MCIERROR;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Converts UTF-8 to CP932 bytes with iconv, so expected texts match the bytes the code under test
// returns. The output buffer is twice the input size and is cut to the bytes actually written: a
// kana takes three UTF-8 bytes but two CP932 bytes.
std::string Cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

// Records every command with the answer size it was sent with, and answers from a script
// (success with an empty answer for a command not in it).
class FakeMci {
 public:
  // One sent command, with the size of the answer buffer the caller offered (0 when it offered
  // none).
  struct Call {
    std::string command;
    uint32_t answer_size;
  };

  // Installs these hooks in the command layer and keeps the previous hooks in saved_, which the
  // destructor restores. A second FakeMci made inside a test takes over until it goes out of
  // scope, then the outer one answers again.
  FakeMci() {
    mci::Fakes f;
    f.send_string = [this](const char* command, char* answer, uint32_t size) {
      calls.push_back({command, size});
      const auto it = replies.find(command);
      const auto [code, text] = it == replies.end() ? std::pair<MCIERROR, std::string>{0, ""} : it->second;
      // The answer is written only on success and only into a real buffer, cut to size - 1 plus a
      // NUL. With size 30 and "playing", 7 characters and the terminator are written. On failure
      // the buffer keeps its old contents, which matters at the Mp3_Mode test below.
      if (answer != nullptr && size > 0 && code == 0) {
        const std::string cut = text.substr(0, size - 1);
        std::copy(cut.begin(), cut.end(), answer);
        answer[cut.size()] = '\0';
      }
      return code;
    };
    f.wave_out_get_num_devs = [this] { return wave_devices; };
    f.play_sound = [this](const char* sound, uint32_t flags) {
      // A null sound name, as sent by StopWave, is logged as "(none)". Every call reports success.
      sounds.emplace_back(sound == nullptr ? "(none)" : sound, flags);
      return true;
    };
    saved_ = mci::SetFakes(std::move(f));
  }
  ~FakeMci() { mci::SetFakes(std::move(saved_)); }

  // Replies are looked up by exact string, so a scripted command must match byte for byte, padding
  // included.
  void Answer(const std::string& command, const std::string& text) { replies[command] = {0, text}; }
  void Fail(const std::string& command, MCIERROR code) { replies[command] = {code, ""}; }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.command);
    return out;
  }

  std::vector<Call> calls;
  std::map<std::string, std::pair<MCIERROR, std::string>> replies;
  uint32_t wave_devices = 1;
  std::vector<std::pair<std::string, uint32_t>> sounds;

 private:
  mci::Fakes saved_;
};

// The five status queries that open every poll, in send order. A poll stops at the first of them
// that fails.
const std::vector<std::string> kPollQueries = {"status cdaudio current track",
                                               "status cdaudio number of tracks", "status cdaudio position",
                                               "status cdaudio length", "status cdaudio mode"};

// Logs the last timer-2 switch the code asks for. It starts true, so a test can see whether a poll
// turns it off.
class Window : public MusicTimers {
 public:
  void SetTimer2Enabled(bool enabled) override { timer2 = enabled; }
  bool timer2 = true;
};

class MusicTest : public ::testing::Test {
 protected:
  Settings opt;
  // opt is declared before bgm, so it is built before bgm{opt} receives it.
  Bgm bgm{opt};
  FakeMci fake;
  Window window;
};

// Both OpenCd commands go out with answer size 0, meaning no answer buffer.
TEST_F(MusicTest, OpenCdSendsItsTwoCommandsWithoutAnswers) {
  bgm.OpenCd();
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].command, "open cdaudio");
  EXPECT_EQ(fake.calls[1].command, "set cdaudio time format tmsf");
  EXPECT_EQ(fake.calls[0].answer_size, 0u);
  EXPECT_EQ(fake.calls[1].answer_size, 0u);
}

TEST_F(MusicTest, StopCdAndStopMp3SendStopThenClose) {
  bgm.StopCd();
  bgm.StopMp3();
  EXPECT_THAT(fake.Commands(), ElementsAre("stop cdaudio", "close cdaudio", "stop MP3Play", "close MP3Play"));
}

// Fields: repeat goes into Repeat_Track, track and mode are the disc's answers, after_queries are
// the commands expected after the five queries, and ok is the expected Cd_Ok and timer-2 state.
struct PollCase {
  const char* name;
  int16_t repeat;
  const char* track;
  const char* mode;
  std::vector<std::string> after_queries;
  bool ok;
};

TEST_F(MusicTest, PollQueriesTheDiscAndRestartsItAsTheRepeatTrackAsks) {
  // With repeat 0, a stopped disc gets a bare "play cdaudio". With a repeat track set, the disc
  // jumps to that track's position when another track plays or when it is stopped. A track answer
  // that is not a number fails the poll only when a repeat track is set.
  const PollCase cases[] = {
      {"no repeat, playing", 0, "4", "playing", {}, true},
      {"no repeat, stopped", 0, "4", "stopped", {"play cdaudio"}, true},
      {"repeat 3 while 4 plays",
       3,
       "4",
       "playing",
       {"status cdaudio position track 3", "play cdaudio from 03:00:00:00"},
       true},
      {"repeat 3 while 3 plays", 3, "3", "playing", {}, true},
      {"repeat 3, stopped on 3",
       3,
       "3",
       "stopped",
       {"status cdaudio position track 3", "play cdaudio from 03:00:00:00"},
       true},
      // The track does not exist: the failure text becomes the position and the play fails, but
      // the poll itself succeeded.
      {"repeat 31 on 12 tracks",
       31,
       "12",
       "playing",
       {"status cdaudio position track 31", "play cdaudio from Error:282"},
       true},
      {"track answer no number, repeat set", 3, "abc", "playing", {}, false},
      {"track answer no number, no repeat", 0, "abc", "stopped", {"play cdaudio"}, true},
  };
  // Each pass makes its own FakeMci, which shadows the fixture's one until the pass ends. bgm and
  // opt carry over between passes, so Repeat_Track and timer2 are set again on every pass.
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMci fake;
    fake.Answer("status cdaudio current track", c.track);
    fake.Answer("status cdaudio number of tracks", "12");
    fake.Answer("status cdaudio position", "04:01:02:03");
    fake.Answer("status cdaudio length", "45:10:00");
    fake.Answer("status cdaudio mode", c.mode);
    fake.Answer("status cdaudio position track 3", "03:00:00:00");
    fake.Fail("status cdaudio position track 31", mci::MCIERR_OUTOFRANGE);
    fake.Fail("play cdaudio from Error:282", mci::MCIERR_BAD_INTEGER);
    opt.Repeat_Track = c.repeat;
    window.timer2 = true;
    bgm.Timer2Tick(window);

    std::vector<std::string> expected = kPollQueries;
    expected.insert(expected.end(), c.after_queries.begin(), c.after_queries.end());
    EXPECT_THAT(fake.Commands(), ElementsAreArray(expected));
    // The mode query's answer buffer is the size of Cd_Mode, while the current-track query offers
    // 512 bytes.
    EXPECT_EQ(fake.calls[4].answer_size, bgm.Cd_Mode.size());
    EXPECT_EQ(fake.calls[0].answer_size, 512u);
    EXPECT_EQ(bgm.Cd_Ok, c.ok);
    // Timer 2 stays on exactly when the poll succeeded.
    EXPECT_EQ(window.timer2, c.ok);
    EXPECT_EQ(bgm.Cd_Track, c.track);
    EXPECT_EQ(bgm.Cd_Tracks, "12");
    EXPECT_EQ(bgm.Cd_Pos, "04:01:02:03");
    EXPECT_EQ(bgm.Cd_Len, "45:10:00");
  }
}

TEST_F(MusicTest, PollThatCannotReadTheDiscSwitchesTimer2Off) {
  // No drive: the device never opened, so every status query fails.
  fake.Fail("status cdaudio current track", mci::MCIERR_INVALID_DEVICE_NAME);
  // The poll stops after the failed first query, and that query's failure text lands in Cd_Track.
  bgm.Timer2Tick(window);
  EXPECT_THAT(fake.Commands(), ElementsAre("status cdaudio current track"));
  EXPECT_FALSE(bgm.Cd_Ok);
  EXPECT_FALSE(window.timer2);
  EXPECT_EQ(bgm.Cd_Track, "Error:263");

  // No disc: the track count fails.
  FakeMci no_disc;
  no_disc.Answer("status cdaudio current track", "1");
  no_disc.Fail("status cdaudio number of tracks", mci::MCIERR_DEVICE_NOT_READY);
  window.timer2 = true;
  // Here the second query fails: nothing more is sent, and Cd_Tracks holds that query's failure
  // text.
  bgm.Timer2Tick(window);
  EXPECT_THAT(no_disc.Commands(),
              ElementsAre("status cdaudio current track", "status cdaudio number of tracks"));
  EXPECT_FALSE(window.timer2);
  EXPECT_EQ(bgm.Cd_Tracks, "Error:276");
}

// commands is the whole expected transcript, in order.
struct TrackCase {
  const char* name;
  bool next;
  const char* current;  // nullptr: the query fails
  std::vector<std::string> commands;
};

TEST_F(MusicTest, ArrowKeysAskForTheNeighbourTrackAndPlayFromIt) {
  // The current track n is read, then the position of n - 1 or n + 1 is asked for and played from,
  // whatever text comes back. A neighbour out of range therefore gives a failing play. Right at
  // track 1 asks for track 2, gets 02:00:00:00 and plays from it.
  const TrackCase cases[] = {
      {"left at track 1",
       false,
       "1",
       {"status cdaudio current track", "status cdaudio position track 0", "play cdaudio from Error:282"}},
      {"right at the last track",
       true,
       "2",
       {"status cdaudio current track", "status cdaudio position track 3", "play cdaudio from Error:282"}},
      {"right at track 1",
       true,
       "1",
       {"status cdaudio current track", "status cdaudio position track 2", "play cdaudio from 02:00:00:00"}},
      {"left at track 2",
       false,
       "2",
       {"status cdaudio current track", "status cdaudio position track 1", "play cdaudio from 01:00:00:00"}},
      // A failure text reads as track 0.
      {"left, no answer",
       false,
       nullptr,
       {"status cdaudio current track", "status cdaudio position track -1", "play cdaudio from Error:282"}},
      // n + 1 overflows 16 bits: that statement is skipped and the disc is played on as it stands.
      {"right at 32767", true, "32767", {"status cdaudio current track", "play cdaudio"}},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMci fake;
    if (c.current) {
      fake.Answer("status cdaudio current track", c.current);
    } else {
      fake.Fail("status cdaudio current track", mci::MCIERR_INVALID_DEVICE_NAME);
    }
    fake.Answer("status cdaudio position track 1", "01:00:00:00");
    fake.Answer("status cdaudio position track 2", "02:00:00:00");
    // Only tracks 1 and 2 answer, so the scripted disc has two tracks.
    for (const char* bad : {"0", "3", "-1"})
      fake.Fail(std::string("status cdaudio position track ") + bad, mci::MCIERR_OUTOFRANGE);
    fake.Fail("play cdaudio from Error:282", mci::MCIERR_BAD_INTEGER);
    if (c.next) {
      bgm.PlayNextTrack();
    } else {
      bgm.PlayPrevTrack();
    }
    EXPECT_THAT(fake.Commands(), ElementsAreArray(c.commands));
  }
}

// An empty command returns -1 with a CP932 message and never reaches the layer. A failed QueryMci
// returns "Error:" plus the code, sets rc to it, and leaves the layer's own error text for that
// code in Mci_Ans.
TEST_F(MusicTest, SendMciCommandAnswersForEmptyCommandsFailuresAndSuccess) {
  std::string answer;
  EXPECT_EQ(bgm.SendMciCommand("", answer), -1);
  EXPECT_EQ(answer, Cp932("コマンド文字列が指定されていません"));
  EXPECT_TRUE(fake.calls.empty());

  fake.Fail("status cdaudio mode", mci::MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(bgm.QueryMci("status cdaudio mode"), "Error:263");
  EXPECT_EQ(bgm.rc, 263);
  char text[256];
  ASSERT_TRUE(mci::mciGetErrorStringA(263, text, sizeof text));
  EXPECT_EQ(bgm.Mci_Ans, text);

  // A code without an error text.
  fake.Fail("status cdaudio length", 9999);
  // The code is returned as is, and the answer becomes a fixed CP932 text.
  EXPECT_EQ(bgm.SendMciCommand("status cdaudio length", answer), 9999);
  EXPECT_EQ(answer, Cp932("Error (文字列が取れません)"));

  fake.Answer("status cdaudio position", "01:02:03:04");
  EXPECT_EQ(bgm.QueryMci("status cdaudio position"), "01:02:03:04");
  EXPECT_EQ(bgm.rc, 0);

  // The transcript is cleared so that only the play command built as "play <device> from <start>
  // to <end>" is checked.
  fake.calls.clear();
  EXPECT_EQ(bgm.PlayMciDevice("cdaudio", "01:00:00:00", "02:00:00:00"), 0);
  EXPECT_THAT(fake.Commands(), ElementsAre("play cdaudio from 01:00:00:00 to 02:00:00:00"));
}

TEST_F(MusicTest, PlayMp3OpensThePathQuotedAndPaddedThenPlays) {
  opt.Bgm_File = "C:\\My Music\\a song.mp3";
  bgm.PlayMp3();
  std::string open = "open \"C:\\My Music\\a song.mp3\" type MPEGVideo Alias MP3Play";
  // The open command is padded with spaces to 255 characters and sent without an answer buffer.
  open.resize(255, ' ');
  EXPECT_THAT(fake.Commands(), ElementsAre(open, "play MP3Play"));
  EXPECT_EQ(fake.calls[0].answer_size, 0u);
}

TEST_F(MusicTest, PlayMp3KeepsALongPathWhole) {
  opt.Bgm_File = "C:\\" + std::string(230, 'm') + ".mp3";
  bgm.PlayMp3();
  ASSERT_EQ(fake.calls.size(), 2u);
  // This command is 6 + 237 + 30 = 273 characters, more than 255, so it goes out whole, neither
  // padded nor cut.
  EXPECT_EQ(fake.calls[0].command, "open \"" + opt.Bgm_File + "\" type MPEGVideo Alias MP3Play");
}

TEST_F(MusicTest, PlayMp3ThatCannotOpenDoesNotPlay) {
  opt.Bgm_File = "C:\\missing.mp3";
  std::string open = "open \"C:\\missing.mp3\" type MPEGVideo Alias MP3Play";
  open.resize(255, ' ');
  // The failure must name the padded string. A failed open sends no play command.
  fake.Fail(open, mci::MCIERR_FILE_NOT_FOUND);
  bgm.PlayMp3();
  EXPECT_EQ(fake.calls.size(), 1u);
}

TEST_F(MusicTest, KeepMp3PlayingRestartsOnlyAStoppedFile) {
  fake.Answer("status MP3Play mode", "playing");
  // The mode is asked with a 30-byte buffer, and only "playing" leaves the file alone.
  bgm.Timer1Tick();
  EXPECT_THAT(fake.Commands(), ElementsAre("status MP3Play mode"));
  EXPECT_EQ(fake.calls[0].answer_size, 30u);

  fake.calls.clear();
  fake.Answer("status MP3Play mode", "stopped");
  bgm.Timer1Tick();
  // Any other mode gets a stop, then a play from the start.
  EXPECT_THAT(fake.Commands(), ElementsAre("status MP3Play mode", "stop MP3Play", "play MP3Play from 0"));

  // The open failed: the query fails too, and the restart is tried (and fails) every second.
  fake.calls.clear();
  fake.Fail("status MP3Play mode", mci::MCIERR_INVALID_DEVICE_NAME);
  // The failed query writes nothing, so the buffer would still say "stopped" from the last tick.
  // Clearing it shows that the failed query alone causes the restart.
  bgm.Mp3_Mode.fill('\0');
  bgm.Timer1Tick();
  EXPECT_THAT(fake.Commands(), ElementsAre("status MP3Play mode", "stop MP3Play", "play MP3Play from 0"));
}

// With no wave-output device PlayWave does nothing. With two, the file is played with flags 9, and
// StopWave then plays no sound with flags 0.
TEST_F(MusicTest, WavPlaysLoopingOnlyWhenAWaveOutputExists) {
  opt.Bgm_File = "C:\\music\\loop.wav";
  fake.wave_devices = 0;
  bgm.PlayWave();
  EXPECT_TRUE(fake.sounds.empty());

  fake.wave_devices = 2;
  bgm.PlayWave();
  bgm.StopWave();
  EXPECT_THAT(fake.sounds, ElementsAre(std::pair<std::string, uint32_t>{"C:\\music\\loop.wav", 9},
                                       std::pair<std::string, uint32_t>{"(none)", 0}));
}

// Inputs shorter than three characters are Other, and a double-byte character counts as one
// character.
TEST(MusicFileKind, TheLastThreeCharactersUpperCasedTellTheKind) {
  const struct {
    std::string path;
    MusicFile kind;
  } cases[] = {
      {"C:\\a\\b.mp3", MusicFile::Mp3},
      {"C:\\a\\b.Mp3", MusicFile::Mp3},
      {"C:\\a\\b.WAV", MusicFile::Wav},
      {"C:\\a\\b.mid", MusicFile::Other},
      {"mp3", MusicFile::Mp3},
      {"p3", MusicFile::Other},
      {"", MusicFile::Other},
      // A double-byte character whose second byte is "M": three characters are not three bytes.
      {"C:\\\x8e\x4dP3", MusicFile::Other},
  };
  // The path is streamed with a failure so the failing case can be seen.
  for (const auto& c : cases) EXPECT_EQ(MusicFileKind(c.path), c.kind) << c.path;
}

// ---- with the real command layer ----

class RealMusic : public ::testing::Test {
 protected:
  // Every device is closed before and after each test, so nothing one test opened is still open in
  // the next.
  void SetUp() override { mci::CloseAll(); }
  void TearDown() override { mci::CloseAll(); }
  Settings opt;
  Bgm bgm{opt};
  Window window;
};

TEST_F(RealMusic, CdPollWithoutADriveSwitchesTimer2Off) {
  // For this scope the drive points at a file that does not exist, so OpenCd fails and later
  // status queries fail the same way.
  mci::testing::ScopedEnv no_drive("MAROVINTA_CD_DEVICE", "/nonexistent/disc.cue");
  bgm.OpenCd();
  EXPECT_NE(bgm.rc, 0);
  bgm.Timer2Tick(window);
  EXPECT_FALSE(bgm.Cd_Ok);
  EXPECT_FALSE(window.timer2);
  EXPECT_EQ(bgm.Cd_Track, "Error:263");
}

// The drive's disc has two tracks, so track 2 is the last one.
TEST_F(RealMusic, CdPollStartsTheDiscAtTheRepeatTrackAndShowsItsFigures) {
  opt.Repeat_Track = 2;
  bgm.OpenCd();
  EXPECT_EQ(bgm.rc, 0);
  bgm.Timer2Tick(window);  // the disc stands stopped at track 1: play track 2
  EXPECT_TRUE(window.timer2);
  EXPECT_EQ(bgm.Cd_Track, "1");
  EXPECT_EQ(bgm.Cd_Tracks, "2");
  // The position is read before the jump, so it still shows the track-1 figure.
  EXPECT_EQ(bgm.Cd_Pos, "01:00:00:00");
  EXPECT_EQ(bgm.rc, 0);  // the play command

  // The next tick finds track 2 playing and leaves it alone.
  bgm.Timer2Tick(window);
  EXPECT_TRUE(window.timer2);
  EXPECT_EQ(bgm.Cd_Track, "2");
  EXPECT_EQ(bgm.Cd_Pos.substr(0, 3), "02:");
  EXPECT_EQ(std::string(bgm.Cd_Mode.data()), "playing");

  // The right arrow at the last track: the play fails and track 2 plays on.
  bgm.PlayNextTrack();
  EXPECT_EQ(bgm.QueryMci("status cdaudio current track"), "2");
  EXPECT_EQ(bgm.QueryMci("status cdaudio mode"), "playing");
  // Left from track 2 asks for track 1, which exists, so the play succeeds.
  bgm.PlayPrevTrack();
  EXPECT_EQ(bgm.QueryMci("status cdaudio current track"), "1");

  // StopCd closes the device, so a later query fails as in the no-drive test.
  bgm.StopCd();
  EXPECT_EQ(bgm.QueryMci("status cdaudio mode"), "Error:263");
}

TEST_F(RealMusic, Mp3ThatEndsIsRestartedByTheNextTick) {
  // Bgm_File is set to the Windows form of a fixture file's path.
  opt.Bgm_File = mci::testing::WinPath(mci::testing::Fixture("tone.mp3"));
  bgm.PlayMp3();
  EXPECT_TRUE(bgm.IsMp3Playing());
  // The test waits for the tone to end by itself, then one Timer1Tick must start it again.
  ASSERT_TRUE(testing::WaitUntil([&] { return !bgm.IsMp3Playing(); }));
  bgm.Timer1Tick();
  EXPECT_TRUE(bgm.IsMp3Playing());
  bgm.StopMp3();
  EXPECT_FALSE(bgm.IsMp3Playing());
}

}  // namespace
}  // namespace mv
