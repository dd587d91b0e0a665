/*
 * Tests program start-up. It covers the command-line parsers, the schedule lookup and Main itself.
 * Main runs with hooks that record which window it would show and supply a fixed local time.
 * Handlers replace program end, message boxes and the password dialog. The end handler throws
 * EndCalled, so Run can tell "end" from "return". Each fixture test lays out files in the data
 * folder first, then inspects program->start, the recorded messages and dialogs, and the files on
 * disk.
 */
#include "engine/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/password.h"
#include "platform/toolkit/toolkit.h"
#include "platform/winmgr/winmgr.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_drive.h"

namespace mv {
namespace {

// Thrown by the end handler, so that ending the program unwinds out of Main instead of exiting the
// test.
struct EndCalled {};

TEST(CommandLine, ModeLetters) {
  const struct {
    const char* command;
    const char* mode;
  } cases[] = {{"/s", "S"},     {"/S", "S"},      {"-s", "S"},      {"xS", "S"},      {"", ""},
               {"x", ""},       {"/c", "C"},      {"/C:1234", "C"}, {"/p 1234", "P"}, {"/p:1234", "P"},
               {"/p1234", "P"}, {"/a 1234", "A"}, {"/x", "X"},      {"ｽs", "S"},      {"/ｽ", "ｽ"}};
  // The mode is the second character, upper-cased, whatever the first is; characters, not bytes,
  // are counted, so a multibyte first character still leaves 's' second.
  for (const auto& c : cases) EXPECT_EQ(ModeLetter(c.command), c.mode) << '"' << c.command << '"';
}

TEST(CommandLine, WindowHandles) {
  const struct {
    const char* command;
    int32_t handle;
  } previews[] = {{"/p 1234", 1234}, {"/p:1234", 1234},    {"/p1234", 234}, {"/p 1234 x", 1234},
                  {"/p", 0},         {"/p abc", 0},        {"/p 12.5", 12}, {"/p 13.5", 14},
                  {"/p  77", 77},    {"/p 99999999999", 0}};
  // The number is read from the fourth character on, so "/p1234" gives 234. Leading spaces are
  // skipped and text after the number is ignored. Halves round to even (12.5 to 12, 13.5 to 14),
  // and a value beyond 32 bits, or no number at all, gives 0.
  for (const auto& c : previews) EXPECT_EQ(PreviewHandle(c.command), c.handle) << '"' << c.command << '"';

  // Everything after the mode, apart from surrounding spaces, must be an integer; otherwise there
  // is no handle.
  EXPECT_EQ(PasswordHandle("/a 1234"), 1234);
  EXPECT_EQ(PasswordHandle("/a:1234"), 1234);
  EXPECT_EQ(PasswordHandle("/a  1234 "), 1234);
  EXPECT_EQ(PasswordHandle("/a abc"), std::nullopt);
  EXPECT_EQ(PasswordHandle("/a 12x"), std::nullopt);
  EXPECT_EQ(PasswordHandle("/a"), std::nullopt);
}

TEST(Schedule, CellTable) {
  ScheduleRecord rec;
  // Hour index 0 holds day-only entries and day index 0 holds hour-only entries; hour h is stored
  // at h + 1, and Monday is day 2.
  rec.Cell(2, 0) = '4';   // Monday
  rec.Cell(0, 15) = '6';  // 14:00-15:00
  rec.Cell(2, 15) = '8';  // Monday 14:00
  rec.Cell(3, 0) = '5';   // Tuesday, for the day alone
  rec.Cell(0, 1) = 'x';   // not a digit
  const int16_t cur = 1;
  const struct {
    int16_t mode, day, hour, group;
  } cases[] = {
      {0, 2, 14, cur}, {1, 2, 14, 4},    {1, 4, 14, cur}, {2, 2, 14, 6},
      {2, 2, 13, cur}, {3, 2, 14, 8},    {3, 3, 14, cur},  // mode 3 with only the day set: the current group
      {2, 5, 0, cur},                                      // "x"
      {4, 2, 14, cur}, {-1, 2, 14, cur},
  };
  // Mode 1 reads the day cell, mode 2 the hour cell and mode 3 the day-and-hour cell. An unset or
  // non-digit cell, mode 0 and unknown modes keep the current group.
  for (const auto& c : cases)
    EXPECT_EQ(ScheduledGroup(c.mode, rec, c.day, c.hour, cur), c.group)
        << "mode " << c.mode << " day " << c.day << " hour " << c.hour;
}

class StartupTest : public testing::DataFolderTest {
 protected:
  // Each replaced handler is saved and restored in TearDown; message boxes answer OK, and the
  // password dialog returns "secret words" as both new entries.
  void SetUp() override {
    DataFolderTest::SetUp();
    old_end_ = tk::SetEndHandler([] { throw EndCalled{}; });
    old_msg_ = tk::SetMsgBoxHandler([this](const tk::MsgBoxCall& call) {
      messages.push_back(call);
      return tk::vbOK;
    });
    old_pwd_ = SetPasswordDialogHandler([this](PasswordDialog kind, bool) -> std::optional<PasswordChange> {
      dialogs.push_back(kind);
      return PasswordChange{"", "secret words", "secret words"};
    });
    // A fixed local time, Monday at 14:00, makes the schedule lookups predictable.
    now.tm_wday = 1;  // Monday
    now.tm_hour = 14;
  }
  void TearDown() override {
    tk::SetEndHandler(std::move(old_end_));
    tk::SetMsgBoxHandler(std::move(old_msg_));
    SetPasswordDialogHandler(std::move(old_pwd_));
    // Undoes the older-family switch, so the next test sees the default family.
    winmgr::SetWin9xFamilyForTest(false);
    DataFolderTest::TearDown();
  }

  // Runs Main; what it did: "display;" / "settings;" for the windows it opened, then "end" when
  // it ended the program or "return".
  std::string Run(std::string_view command) {
    // A fresh Program each run keeps state from carrying over between calls.
    program = std::make_unique<Program>();
    messages.clear();
    dialogs.clear();
    std::string outcome;
    MainHooks hooks;
    hooks.ShowDisplayWindow = [&](Program&) { outcome += "display;"; };
    hooks.ShowSettingsWindow = [&](Program&) { outcome += "settings;"; };
    hooks.LocalTime = [this] { return now; };
    try {
      Main(*program, command, hooks);
      outcome += "return";
    } catch (const EndCalled&) {
      outcome += "end";
    }
    return outcome;
  }

  void PutList(int g, const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& p : paths) bytes += ListRecord{p}.Encode();
    Put(Data("Marovinta_" + std::to_string(g) + ".rdm"), bytes);
  }
  void PutCurrentGroup(int16_t g) {
    SettingsRecord rec = SettingsRecord::Defaults();
    rec.S_Group = g;
    Put(Data("Marovinta_S.rdm"), rec.Encode());
  }
  void PutSchedule(int16_t mode, int d, int h, char group, size_t size = 202) {
    ScheduleRecord rec;
    rec.P_Mode = mode;
    rec.Cell(d, h) = group;
    std::string bytes = rec.Encode();
    bytes.resize(size, ' ');
    Put(Data("Marovinta_P.rdm"), bytes);
  }
  // Index 0 of the list stays empty; the pictures start at 1.
  const std::vector<std::string>& List() const { return program->start.Img_List; }

  std::unique_ptr<Program> program;
  std::vector<tk::MsgBoxCall> messages;
  std::vector<PasswordDialog> dialogs;
  std::tm now{};

 private:
  tk::EndHandler old_end_;
  tk::MsgBoxHandler old_msg_;
  PasswordDialogHandler old_pwd_;
};

TEST_F(StartupTest, ModesOfTheCommandLine) {
  PutList(0, {"C:\\a.jpg", "C:\\b.jpg"});
  for (const char* show : {"/s", "/S", "-s", "xS", "", "x"}) {
    EXPECT_EQ(Run(show), "display;return") << '"' << show << '"';
    EXPECT_EQ(program->start.Img_Cnt, 2);
  }
  // Blank or letterless commands still show the pictures, but only a real S sets StartedWithS.
  EXPECT_FALSE(program->StartedWithS());  // "x": no mode letter
  Run("/s");
  EXPECT_TRUE(program->StartedWithS());

  for (const char* settings : {"/c", "/C:1234"}) EXPECT_EQ(Run(settings), "settings;end") << settings;
  EXPECT_EQ(program->opt.Size_W, 640);  // the settings were read before the window opens

  EXPECT_EQ(Run("/a 1234"), "end");  // NT family: no password dialog
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(HasScreenSavePassword("C:\\Marovinta"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(StartupTest, LetterThatIsNoModeEndsAfterTheSettingsAreRead) {
  EXPECT_EQ(Run("/x"), "end");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), SettingsRecord::Defaults().Encode());
  // Group 0's picture list is not read, so its file is never created.
  EXPECT_FALSE(std::filesystem::exists(Data("Marovinta_0.rdm")));
}

TEST_F(StartupTest, PreviewOfNoWindowEndsQuietlyAndReadsNoSettings) {
  for (const char* preview : {"/p 1234", "/p:1234", "/p", "/P abc"}) {
    EXPECT_EQ(Run(preview), "end") << preview;
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(Data("")));
    EXPECT_EQ(program->preview, nullptr);
  }
}

TEST_F(StartupTest, SecondStartEndsSilentlyInEveryMode) {
  PutList(0, {"C:\\a.jpg", "C:\\b.jpg"});
  for (const char* caption : {"Marovinta_Main", "Marovintaの設定"}) {
    // A loaded form with either caption counts as a running copy.
    tk::Form running(caption);
    running.Load();
    for (const char* command : {"/s", "", "/c", "/p 1234", "/a 1234", "/x"}) {
      EXPECT_EQ(Run(command), "end") << caption << ' ' << command;
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(program->start.Mode.empty());  // ended before the command line was read
    }
    running.Unload();
  }
  EXPECT_EQ(Run("/s"), "display;return");
}

TEST_F(StartupTest, ScheduleFileSizes) {
  PutList(0, {"C:\\cur1.jpg", "C:\\cur2.jpg"});
  PutList(4, {"C:\\mon1.jpg", "C:\\mon2.jpg"});
  const struct {
    size_t size;
    const char* first;
  } cases[] = {{201, "C:\\cur1.jpg"}, {202, "C:\\mon1.jpg"}, {403, "C:\\mon1.jpg"}, {404, "C:\\cur1.jpg"}};
  for (const auto& c : cases) {
    PutSchedule(1, 2, 0, '4', c.size);
    ASSERT_EQ(Run("/s"), "display;return");
    EXPECT_EQ(List().at(1), c.first) << c.size << " bytes";
    EXPECT_EQ(std::filesystem::file_size(Data("Marovinta_P.rdm")), c.size);
  }
}

TEST_F(StartupTest, ScheduleModesPickTheListButNotTheOptions) {
  PutCurrentGroup(0);
  PutList(0, {"C:\\cur1.jpg", "C:\\cur2.jpg"});
  PutList(6, {"C:\\hour1.jpg", "C:\\hour2.jpg"});
  PutList(8, {"C:\\both1.jpg", "C:\\both2.jpg"});
  const struct {
    int16_t mode;
    int d, h;
    char group;
    const char* first;
  } cases[] = {
      {0, 0, 15, '6', "C:\\cur1.jpg"},  {2, 0, 15, '6', "C:\\hour1.jpg"}, {2, 0, 14, '6', "C:\\cur1.jpg"},
      {3, 2, 15, '8', "C:\\both1.jpg"}, {3, 2, 0, '8', "C:\\cur1.jpg"},  // mode 3, only the day set
      {1, 2, 0, ' ', "C:\\cur1.jpg"},   {7, 2, 0, '6', "C:\\cur1.jpg"},
  };
  for (const auto& c : cases) {
    PutSchedule(c.mode, c.d, c.h, c.group);
    ASSERT_EQ(Run("/s"), "display;return");
    EXPECT_EQ(List().at(1), c.first) << "mode " << c.mode;
    EXPECT_EQ(program->start.Week_Day, 2);
    EXPECT_EQ(program->start.Now_Hour, 14);
    // The schedule chooses only which list is loaded; Cur_Group stays as stored.
    EXPECT_EQ(program->opt.Cur_Group, 0);
  }
}

TEST_F(StartupTest, EmptyScheduledListFallsBackAndIsLeftEmpty) {
  PutCurrentGroup(3);
  PutList(3, {"C:\\a.jpg", "   ", "  C:\\c d.jpg  "});
  // Group 5 has no list, so group 3's list is used and an empty group 5 file is left behind.
  PutSchedule(1, 2, 0, '5');
  ASSERT_EQ(Run(""), "display;return");
  // Paths are trimmed, and a blank record still counts as an entry, so the count is 3.
  EXPECT_EQ(List(), (std::vector<std::string>{"", "C:\\a.jpg", "", "C:\\c d.jpg"}));
  EXPECT_EQ(program->start.Img_Cnt, 3);
  ASSERT_TRUE(std::filesystem::exists(Data("Marovinta_5.rdm")));
  EXPECT_EQ(std::filesystem::file_size(Data("Marovinta_5.rdm")), 0u);
}

TEST_F(StartupTest, TheTwoStartUpMessages) {
  const tk::MsgBoxCall none{"画像ﾌｧｲﾙを設定して下さい。", 48, "Marovinta"};
  const tk::MsgBoxCall one{"画像ﾌｧｲﾙは最低２つ以上必要です。", 48, "Marovinta"};
  auto same = [](const tk::MsgBoxCall& a, const tk::MsgBoxCall& b) {
    return a.text == b.text && a.buttons == b.buttons && a.title == b.title;
  };

  // No list at all: the current group's file is made empty on the way.
  EXPECT_EQ(Run("/s"), "end");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(same(messages[0], none));
  EXPECT_EQ(std::filesystem::file_size(Data("Marovinta_0.rdm")), 0u);

  // 254 spaces are less than one record, so the list is still empty.
  Put(Data("Marovinta_0.rdm"), std::string(254, ' '));
  EXPECT_EQ(Run("/s"), "end");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(same(messages[0], none));

  // One full record plus a partial one counts as a single picture.
  Put(Data("Marovinta_0.rdm"), ListRecord{"C:\\only.jpg"}.Encode() + std::string(254, ' '));
  EXPECT_EQ(Run("/s"), "end");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(same(messages[0], one));
}

TEST_F(StartupTest, PasswordChangeOnTheOlderFamily) {
  winmgr::SetWin9xFamilyForTest(true);
  // A handle that is not a number opens no dialog.
  EXPECT_EQ(Run("/a abc"), "end");
  EXPECT_TRUE(dialogs.empty());

  EXPECT_EQ(Run("/a 1234"), "end");
  EXPECT_EQ(dialogs, std::vector<PasswordDialog>{PasswordDialog::Change});
  const std::string stored = Slurp(Data("Marovinta_Pwd.dat"));
  // The stored form is a crypt-style hash rather than the words themselves, and only the exact
  // words check true.
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_TRUE(stored.starts_with("$y$") || stored.starts_with("$6$")) << stored;
  EXPECT_TRUE(CheckScreenSavePassword("C:\\Marovinta", "secret words"));
  EXPECT_FALSE(CheckScreenSavePassword("C:\\Marovinta", "secret word"));
}

}  // namespace
}  // namespace mv
