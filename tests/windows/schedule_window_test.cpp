/*
 * Tests the schedule window against the data folder. The fixture writes picture lists for groups 1
 * to 4 before each test. Each test then builds the window on the shared state `b`, drives it
 * through its click handlers, and checks three things: the list rows, which group buttons are
 * enabled, and the schedule file `Marovinta_P.rdm` that OK writes. The window reads that file when
 * it loads, and OK rewrites it as a single 202-byte record.
 */
#include "windows/schedule_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>
#include <filesystem>
#include <string>

#include "tests/windows/windows_fixture.h"
#include "windows/settings_window.h"

namespace mv::windows::testing {
namespace {

namespace fs = std::filesystem;

class ScheduleWindowTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The stored settings are read first, so the lists written next and the settings window built
    // below start from the same state.
    ReadStored();
    // Groups 1, 3 and 4 hold two pictures or more, group 2 only one.
    for (int g : {1, 3, 4}) PutList(g, {"C:\\a.bmp", "C:\\b.bmp"});
    PutList(2, {"C:\\a.bmp"});
    settings = std::make_unique<SettingsWindow>(b);
  }
  void TearDown() override {
    settings.reset();
    WindowsTest::TearDown();
  }
  // A schedule file: the mode, then cells that are all "7" so that any change shows.
  std::string Fixture(int16_t mode) {
    // The mode takes the first two bytes with the low byte first, so rec[1] is 0 for any mode
    // below 256.
    std::string rec(202, '7');
    rec[0] = static_cast<char>(mode);
    rec[1] = 0;
    return rec;
  }
  std::string Stored() { return Slurp(Data("Marovinta_P.rdm")); }
  static bool AnyGroupEnabled(ScheduleWindow& t) {
    // Indices 0 to 10 cover all eleven buttons, the clear button included.
    for (int g = 0; g <= 10; ++g)
      if (t.lbl_Group(g).Enabled()) return true;
    return false;
  }
  // A click on group button g (10: "ｸﾘｱ").
  static void Release(ScheduleWindow& t, int g) { ClickCentre(t.lbl_Group(g)); }

  std::unique_ptr<SettingsWindow> settings;
};

TEST_F(ScheduleWindowTest, ModeThreeTuesdayFivePmGroupFourWritesOneCell) {
  Put(Data("Marovinta_P.rdm"), Fixture(3));
  ScheduleWindow t(b);
  ShowActive(t);
  EXPECT_EQ(t.Img_1(3).GetPicture(), WindowPictures::Get().markOn);
  EXPECT_FALSE(t.Pic_B(2).Visible());  // the hours wait for a day
  ClickRow(*t.List_1, 2);              // Tuesday
  EXPECT_TRUE(t.Pic_B(2).Visible());
  EXPECT_FALSE(AnyGroupEnabled(t));
  ASSERT_EQ(t.List_2(1).ListCount(), 12);
  // The second hour list holds twelve rows, so row 5 is the 17–18 hour; its cell still shows the
  // fixture's "7".
  EXPECT_EQ(t.List_2(1).List(5), "17時～18時 7");
  ClickRow(t.List_2(1), 5);
  EXPECT_TRUE(t.lbl_Group(4).Enabled());
  Release(t, 4);
  EXPECT_EQ(t.List_2(1).List(5), "17時～18時 4");
  EXPECT_EQ(t.List_2(1).ListIndex(), -1);
  EXPECT_FALSE(AnyGroupEnabled(t));
  t.lbl_OK_MouseUp();
  EXPECT_FALSE(t.Loaded());

  std::string expected = Fixture(3);
  // Only this one cell of the record may change: the mode byte and every other "7" stay as loaded.
  expected[149] = '4';
  EXPECT_EQ(Stored(), expected);
}

TEST_F(ScheduleWindowTest, ModeOneSundayTakesAGroupAndTheClearButtonABlank) {
  ScheduleWindow t(b);
  ShowActive(t);
  EXPECT_EQ(t.Img_1(0).GetPicture(), WindowPictures::Get().markOn);  // no file: no schedule
  EXPECT_FALSE(t.Pic_B(1).Visible());
  t.SetMode(1);
  ASSERT_EQ(t.List_1->ListCount(), 7);
  EXPECT_EQ(t.List_1->List(0), "日曜日  ");
  ClickRow(*t.List_1, 0);
  Release(t, 3);
  EXPECT_EQ(t.List_1->List(0), "日曜日 3");
  // Mode 1 keeps one cell per day, Sunday at index 0. The saved record puts these cells at offsets
  // 3 to 9, so Sunday is rec[3] and Saturday rec[9].
  EXPECT_EQ(b.start.Sched_Rec.Cell(1, 0), '3');
  EXPECT_EQ(t.List_1->ListIndex(), -1);
  EXPECT_FALSE(AnyGroupEnabled(t));

  ClickRow(*t.List_1, 6);  // Saturday
  Release(t, 1);
  ClickRow(*t.List_1, 0);
  Release(t, 10);  // "ｸﾘｱ"
  // After the clear button the cell is a blank, and the row keeps a single trailing space.
  EXPECT_EQ(t.List_1->List(0), "日曜日 ");
  EXPECT_EQ(t.List_1->List(6), "土曜日 1");
  EXPECT_EQ(b.start.Sched_Rec.Cell(1, 0), ' ');

  // Mode 2 chosen before OK: the mode-1 cells are kept with it.
  t.SetMode(2);
  EXPECT_FALSE(t.Pic_B(1).Visible());
  EXPECT_TRUE(t.Pic_B(2).Visible());
  t.lbl_OK_MouseUp();
  const std::string rec = Stored();
  ASSERT_EQ(rec.size(), 202u);
  EXPECT_EQ(rec[0], 2);
  EXPECT_EQ(rec[3], ' ');
  EXPECT_EQ(rec[9], '1');

  // Opened again, the stored schedule shows.
  ScheduleWindow again(b);
  again.Load();
  again.SetMode(1);
  EXPECT_EQ(again.List_1->List(0), "日曜日  ");
  EXPECT_EQ(again.List_1->List(6), "土曜日 1");
}

TEST_F(ScheduleWindowTest, OnlyGroupsWithTwoPicturesCanBeChosen) {
  fs::remove(Data("Marovinta_9.rdm"));
  // A list record is 255 bytes, so 509 bytes is one record short of two, while 510 holds exactly
  // two.
  Put(Data("Marovinta_5.rdm"), std::string(509, ' '));
  Put(Data("Marovinta_6.rdm"), std::string(510, ' '));
  ScheduleWindow t(b);
  ShowActive(t);
  EXPECT_TRUE(fs::exists(Data("Marovinta_9.rdm")));  // made empty by the look-up
  EXPECT_EQ(Slurp(Data("Marovinta_9.rdm")), "");
  t.SetMode(2);
  ClickRow(t.List_2(0), 0);
  // Group 5 (509 bytes), group 2 (one picture) and groups 7 to 9 (no file) stay disabled. Index
  // 10, the clear button, is enabled with any enabled group.
  const bool expected[] = {false, true, false, true, true, false, true, false, false, false, true};
  for (int g = 0; g <= 10; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(t.lbl_Group(g).Enabled(), expected[g]);
  }
  // Choosing the mode again refills its lists and switches the buttons off.
  Release(t, 6);
  EXPECT_EQ(t.List_2(0).List(0), " 0時～ 1時 6");
  t.SetMode(2);
  EXPECT_EQ(t.List_2(0).List(0), " 0時～ 1時 6");
  EXPECT_FALSE(AnyGroupEnabled(t));
}

TEST_F(ScheduleWindowTest, TheFileIsReadOnlyWhenItHoldsOneRecord) {
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case c :
       {Case{0, false}, Case{201, false}, Case{202, true}, Case{403, true}, Case{404, false}}) {
    SCOPED_TRACE(c.size);
    std::string bytes = Fixture(1);
    bytes.resize(c.size, '7');
    Put(Data("Marovinta_P.rdm"), bytes);
    ScheduleWindow t(b);
    t.Load();
    EXPECT_EQ(b.start.Sched_Mode, c.read ? 1 : 0);
    // A refused file leaves mode 0 and blank cells rather than any of its bytes.
    EXPECT_EQ(b.start.Sched_Rec.Cell(2, 0), c.read ? '7' : ' ');
    // Cancel writes nothing.
    t.lbl_Can_MouseUp();
    EXPECT_EQ(Stored(), bytes);
  }
  // A file longer than one record is saved by OK as exactly one, which the start-up reads.
  Put(Data("Marovinta_P.rdm"), Fixture(1) + Fixture(1));
  ScheduleWindow t(b);
  t.Load();
  t.SetMode(1);
  t.lbl_OK_MouseUp();
  EXPECT_EQ(Stored().size(), 202u);
  ReadSchedule(b);
  EXPECT_EQ(b.start.Sched_Mode, 1);
}

TEST_F(ScheduleWindowTest, AMissingFileIsMadeEmptyAndCancelLeavesIt) {
  ScheduleWindow t(b);
  t.Load();
  EXPECT_TRUE(fs::exists(Data("Marovinta_P.rdm")));
  t.ImgExit_MouseDown();
  t.ImgExit_MouseUp();
  EXPECT_FALSE(t.Loaded());
  EXPECT_EQ(Stored(), "");
}

TEST_F(ScheduleWindowTest, AnOkThatCannotWriteSaysSoAndStaysOpen) {
  ScheduleWindow t(b);
  t.Load();
  fs::remove(Data("Marovinta_P.rdm"));
  // A directory in place of the file makes the write fail, while loading has already succeeded.
  fs::create_directories(Data("Marovinta_P.rdm"));
  t.lbl_OK_MouseUp();
  EXPECT_TRUE(t.Loaded());
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ScheduleWindowTest, HourRowsFitTheirListsWithoutAScrollBar) {
  for (int h = 0; h < 24; ++h) {
    const std::string label = HourLabel(h);
    // Eight UTF-16 characters: two digits, 時, ～, two digits, 時 and a trailing space.
    EXPECT_EQ(QString::fromStdString(label).size(), 8);
  }
  EXPECT_EQ(HourLabel(0), " 0時～ 1時 ");
  EXPECT_EQ(HourLabel(9), " 9時～10時 ");
  EXPECT_EQ(HourLabel(23), "23時～24時 ");
  ScheduleWindow t(b);
  t.Load();
  t.SetMode(2);
  t.Show();
  tk::DoEvents();
  for (int i = 0; i < 2; ++i) {
    QListWidget* list = t.List_2(i).list();
    // Rows 13 pixels apart, with twelve hours per list, fit without a scroll bar.
    EXPECT_EQ(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), 13);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
  }
  t.Unload();
}

}  // namespace
}  // namespace mv::windows::testing
