// The settings and schedule windows driven as a user drives them: mouse presses and keys go to
// the window through Qt's event dispatch, which hands them to whatever lies under the pointer or
// holds the focus; the tests then look at what the window shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/record_file.h"
#include "platform/pictures/picture_worker.h"
#include "tests/support/stalled_decode.h"
#include "tests/windows/windows_fixture.h"
#include "windows/schedule_window.h"
#include "windows/settings_window.h"

namespace mv::windows::testing {
namespace {

namespace fs = std::filesystem;
using mv::testing::PumpUntil;

// What the user does to one list: a click on a row, or a key while the list has the focus.
struct Input {
  enum Kind { Click, Down, Up, Focus } kind;
  int list = 0;  // settings: List_1; schedule: 0 List_1, 1 and 2 the two hour lists
  int row = 0;
};

struct Case {
  const char* what;
  int mode;  // -1: the settings window; 0..3: the schedule window, the mode chosen by a click
  std::vector<Input> inputs;
  std::string seen;  // what the window shows afterwards
};

class RealInputTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    ReadStored();
    b.opt.Grp_Preview[0] = 1;
    ApplyGroup(b.opt, 0);
    rows = {Picture("red.bmp", 8, 6, Qt::red), Picture("blue.bmp", 6, 8, Qt::blue),
            Picture("green.bmp", 10, 10, Qt::green)};
    PutList(0, rows);
    // Groups 0, 1, 3 and 4 hold two pictures or more, enough for the schedule.
    for (int g : {1, 3, 4}) PutList(g, {"C:\\a.bmp", "C:\\b.bmp"});
  }

  std::vector<std::string> rows;  // group 0's pictures: red 8 x 6, blue 6 x 8, green 10 x 10

  std::string Picture(const std::string& name, int w, int h, Qt::GlobalColor color) {
    const fs::path host = base_ / "pictures" / name;
    fs::create_directories(host.parent_path());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    EXPECT_TRUE(img.save(QString::fromStdString(host.string()), "BMP"));
    return files::WindowsPath(host).value();
  }

  // The thumbnail's colour by name, its size caption and the remove button.
  static std::string Seen(SettingsWindow& w) {
    const QImage thumb = w.Pic_K->widget()->grab().toImage();
    const QRgb c = thumb.pixel(thumb.width() / 2, thumb.height() / 2) & 0xFFFFFF;
    const std::string colour = c == 0xFF0000   ? "red"
                               : c == 0x0000FF ? "blue"
                               : c == 0x00FF00 ? "green"
                               : c == 0xE0E0E0 ? "empty"
                                               : "other";
    const bool remove = w.lbl_Cmd(6).widget()->isVisible() && w.Img_Cmd(6).widget()->isVisible();
    return "thumbnail " + colour + ", \"" + w.F_Size->Caption() + "\", remove " +
           (remove ? "shown" : "hidden");
  }
  // The hour panel and the group buttons that take a click.
  static std::string Seen(ScheduleWindow& t) {
    std::string groups;
    for (int g = 0; g <= 10; ++g)
      if (t.lbl_Group(g).Enabled()) groups += (groups.empty() ? "" : " ") + t.lbl_Group(g).Caption();
    return std::string("hours ") + (t.Pic_B(2).widget()->isVisible() ? "shown" : "hidden") + ", groups " +
           (groups.empty() ? "none" : groups);
  }

  static void Apply(tk::Form& form, tk::ListBox& list, const Input& in) {
    switch (in.kind) {
      case Input::Click:
        ClickRow(list, in.row);
        break;
      case Input::Focus:  // as the Tab key would
        list.list()->setFocus(Qt::TabFocusReason);
        break;
      case Input::Down:
        PressKey(form, Qt::Key_Down);
        break;
      case Input::Up:
        PressKey(form, Qt::Key_Up);
        break;
    }
  }
};

TEST_F(RealInputTest, EveryListRunsItsClickOnTheFirstClickAndOnKeys) {
  using I = Input;
  const Case cases[] = {
      {"settings: one click", -1, {{I::Click, 0, 1}}, "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      {"settings: one click, then another row",
       -1,
       {{I::Click, 0, 0}, {I::Click, 0, 2}},
       "thumbnail green, \"Size ： 10 * 10\", remove shown"},
      {"settings: the same row twice",
       -1,
       {{I::Click, 0, 0}, {I::Click, 0, 0}},
       "thumbnail red, \"Size ： 8 * 6\", remove shown"},
      {"settings: click, then down",
       -1,
       {{I::Click, 0, 0}, {I::Down}},
       "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      {"settings: click, then up",
       -1,
       {{I::Click, 0, 2}, {I::Up}},
       "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      // The focus comes to the first row unselected; the key moves on from there.
      {"settings: tabbed in, down",
       -1,
       {{I::Focus}, {I::Down}},
       "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      {"schedule by day: one click", 1, {{I::Click, 0, 2}}, "hours hidden, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by day: click, then down",
       1,
       {{I::Click, 0, 2}, {I::Down}},
       "hours hidden, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by hour: one click, morning", 2, {{I::Click, 1, 5}}, "hours shown, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by hour: one click, afternoon", 2, {{I::Click, 2, 0}}, "hours shown, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by hour: click, then up", 2, {{I::Click, 2, 4}, {I::Up}}, "hours shown, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by day and hour: a day", 3, {{I::Click, 0, 2}}, "hours shown, groups none"},
      {"schedule by day and hour: a day, then an hour",
       3,
       {{I::Click, 0, 2}, {I::Click, 2, 5}},
       "hours shown, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by day and hour: a day, an hour, the next hour by key",
       3,
       {{I::Click, 0, 2}, {I::Click, 1, 5}, {I::Down}},
       "hours shown, groups 0 1 3 4 ｸﾘｱ"},
      {"schedule by day and hour: an hour, then a day by key",
       3,
       {{I::Click, 0, 2}, {I::Click, 1, 5}, {I::Click, 0, 4}, {I::Down}},
       "hours shown, groups none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsWindow settings(b);
    if (c.mode < 0) {
      ShowActive(settings);
      for (const Input& in : c.inputs) Apply(settings, *settings.List_1, in);
      EXPECT_TRUE(ThumbnailSettled(settings));
      EXPECT_EQ(Seen(settings), c.seen);
      settings.Unload();
      continue;
    }
    settings.Load();
    ScheduleWindow t(b);
    ShowActive(t);
    ClickAt(t.lbl_1(c.mode).widget(), {4, 6});
    for (const Input& in : c.inputs) Apply(t, in.list == 0 ? *t.List_1 : t.List_2(in.list - 1), in);
    EXPECT_EQ(Seen(t), c.seen);
    t.Unload();
  }
}

// Each option of both windows: its mark, the gap after the mark, and the two ends of its text
// take the click alike.
TEST_F(RealInputTest, AnOptionTakesTheClickOnItsMarkItsTextAndTheGapBetween) {
  struct Options {
    const char* what;
    tk::Indexed<tk::Image>& marks;
    tk::Indexed<tk::TextLabel>& captions;
    std::function<void(int16_t)> set;
  };
  SettingsWindow w(b);
  ShowActive(w);
  ScheduleWindow t(b);
  const std::vector<Options> all = {
      {"preview", w.Img_Pre, w.lbl_Pre, [&](int16_t v) { w.SetPreview(v); }},
      {"size", w.Img_Pic_Size, w.lbl_Size_Kbn, [&](int16_t v) { w.SetSizeKind(v); }},
      {"fit", w.Img_Fit_G, w.lbl_Fit_G, [&](int16_t v) { w.SetFit(v); }},
      {"transition order", w.Img_Kind, w.lbl_Kind, [&](int16_t v) { w.SetTransOrder(v); }},
      {"picture order", w.Img_Kind_Disp, w.lbl_Kind_Disp, [&](int16_t v) { w.SetImageOrder(v); }},
      {"music", w.Img_BGM, w.lbl_BGM, [&](int16_t v) { w.SetBgmKind(v); }},
      {"lock", w.Img_Lock, w.lbl_Lock, [&](int16_t v) { w.SetLock(v); }},
      {"schedule mode", t.Img_1, t.lbl_1, [&](int16_t v) { t.SetMode(v); }},
  };
  for (const Options& o : all) {
    if (&o.marks == &t.Img_1) {
      w.Hide();
      ShowActive(t);
    }
    for (int i = 0; i < o.marks.size(); ++i) {
      QWidget* parent = o.marks(i).widget()->parentWidget();
      const QRect mark = o.marks(i).widget()->geometry(), text = o.captions(i).widget()->geometry();
      const struct {
        const char* where;
        QPoint at;
      } points[] = {{"mark", mark.center()},
                    {"gap", {mark.right() + 2, mark.center().y()}},
                    {"first letter", {mark.left() + 17, mark.center().y()}},
                    {"last letter", {text.right() - 1, mark.center().y()}}};
      for (const auto& p : points) {
        SCOPED_TRACE(std::string(o.what) + " " + std::to_string(i) + ", " + p.where);
        o.set(static_cast<int16_t>((i + 1) % o.marks.size()));
        ClickAt(parent, p.at);
        EXPECT_EQ(o.marks(i).GetPicture(), WindowPictures::Get().markOn);
      }
    }
  }
  t.Unload();
}

TEST_F(RealInputTest, AMouseOnlyUserRemovesAPicture) {
  SettingsWindow w(b);
  ShowActive(w);
  EXPECT_EQ(Seen(w), "thumbnail empty, \"\", remove hidden");
  ClickRow(*w.List_1, 1);
  ASSERT_TRUE(w.lbl_Cmd(6).widget()->isVisible());
  ClickAt(w.lbl_Cmd(6).widget(), w.lbl_Cmd(6).widget()->rect().center());
  ASSERT_EQ(w.List_1->ListCount(), 2);
  EXPECT_EQ(w.List_1->List(1).substr(w.List_1->List(1).size() - 9), "green.bmp");
  EXPECT_EQ(w.lbl_Kensu->Caption(), "2 件");
  EXPECT_EQ(w.List_1->ListIndex(), -1);
  EXPECT_EQ(Seen(w).substr(Seen(w).rfind(',')), ", remove hidden");
  w.Unload();
}

// The window takes input while a thumbnail decodes: here the decode never ends by itself, and a
// key moves the selection on, which gives that decode up for the next row's.
TEST_F(RealInputTest, AKeyIsHandledWhileAThumbnailDecodes) {
  mv::testing::StalledDecode stall(rows[0], false);
  SettingsWindow w(b);
  ShowActive(w);
  ClickRow(*w.List_1, 0);
  ASSERT_TRUE(PumpUntil([&] { return stall.started > 0; }));
  EXPECT_EQ(stall.ended, 0) << "the click waited for the decode";
  EXPECT_EQ(Seen(w), "thumbnail empty, \"\", remove shown");
  PressKey(w, Qt::Key_Down);
  EXPECT_EQ(w.List_1->ListIndex(), 1);
  ASSERT_TRUE(PumpUntil([&] { return stall.ended > 0; }));
  EXPECT_EQ(stall.cancelled, 1);
  ASSERT_TRUE(ThumbnailSettled(w));
  EXPECT_EQ(Seen(w), "thumbnail blue, \"Size ： 6 * 8\", remove shown");
  w.Unload();
}

// A thumbnail whose decode ends after the user has moved on never lands: whatever ended its row's
// selection, the box shows what belongs to the selection now.
TEST_F(RealInputTest, ALateThumbnailNeverLandsOnANewerSelection) {
  const struct {
    const char* what;
    std::function<void(SettingsWindow&)> move_on;
    std::string seen;
  } cases[] = {
      {"another row clicked", [](SettingsWindow& w) { ClickRow(*w.List_1, 1); },
       "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      {"the next row by key", [](SettingsWindow& w) { PressKey(w, Qt::Key_Down); },
       "thumbnail blue, \"Size ： 6 * 8\", remove shown"},
      {"the row removed", [](SettingsWindow& w) { ClickCentre(w.lbl_Cmd(6)); },
       "thumbnail empty, \"\", remove hidden"},
      {"another group", [](SettingsWindow& w) { ClickCentre(w.lbl_Group(1)); },
       "thumbnail empty, \"\", remove hidden"},
      {"the preview switched off", [](SettingsWindow& w) { ClickCentre(w.Img_Pre(0)); },
       "thumbnail empty, \"\", remove shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    b.opt.Cur_Group = 0;  // the group case left group 1 current
    ApplyGroup(b.opt, 0);
    mv::testing::StalledDecode stall(rows[0], true);
    SettingsWindow w(b);
    ShowActive(w);
    // The source size of every picture stretched onto the thumbnail; red's is 8 x 6.
    std::vector<QSize> stretched;
    gdi::SetRecorder([&](const gdi::DrawCall& call) {
      if (call.op == gdi::DrawCall::Op::StretchBlt && call.dst == w.Pic_K->Box().hDC())
        stretched.emplace_back(call.sw, call.sh);
    });
    ClickRow(*w.List_1, 0);
    ASSERT_TRUE(PumpUntil([&] { return stall.started > 0; }));
    c.move_on(w);
    stall.release = true;
    EXPECT_TRUE(PumpUntil([&] { return stall.ended > 0 && !w.ThumbnailDecoding(); }));
    gdi::SetRecorder({});
    EXPECT_EQ(Seen(w), c.seen);
    EXPECT_EQ(std::count(stretched.begin(), stretched.end(), QSize(8, 6)), 0);
    w.Unload();
  }
}

// Closing the window while a thumbnail decodes gives the decode up at once; OK saves as ever.
TEST_F(RealInputTest, ClosingWhileAThumbnailDecodesGivesItUpAndSavesAsEver) {
  const struct {
    const char* what;
    std::function<QWidget*(SettingsWindow&)> button;
    bool ends, saves;
  } cases[] = {
      {"OK", [](SettingsWindow& w) { return w.lbl_Cmd(2).widget(); }, true, true},
      {"Cancel", [](SettingsWindow& w) { return w.lbl_Cmd(3).widget(); }, true, false},
      {"the close box", [](SettingsWindow& w) { return w.ImgExit.widget(); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Data("Marovinta_S.rdm"));
    mv::testing::StalledDecode stall(rows[0], false);
    SettingsWindow w(b);
    ShowActive(w);
    ClickCentre(w.Img_Lock(1));  // a change only OK keeps
    ClickRow(*w.List_1, 0);
    ASSERT_TRUE(PumpUntil([&] { return stall.started > 0; }));
    QWidget* button = c.button(w);
    if (c.ends)
      EXPECT_THROW(ClickAt(button, button->rect().center()), Ended);
    else
      ClickAt(button, button->rect().center());
    EXPECT_FALSE(w.Loaded());
    // The window is still there, with its worker: only a cancel ends the decode.
    ASSERT_TRUE(PumpUntil([&] { return stall.ended > 0; }));
    EXPECT_EQ(stall.cancelled, 1);
    const std::string rec = fs::exists(Data("Marovinta_S.rdm")) ? Slurp(Data("Marovinta_S.rdm")) : "";
    EXPECT_EQ(rec.size(), c.saves ? 224u : 0u);
    if (c.saves && rec.size() == 224u) {
      EXPECT_EQ(files::GetInt16(rec, 2), 1);
    }
  }
}

TEST_F(RealInputTest, AMouseOnlyUserSetsAnHourAndSaves) {
  SettingsWindow settings(b);
  settings.Load();
  ScheduleWindow t(b);
  ShowActive(t);
  ClickAt(t.lbl_1(2).widget(), {4, 6});  // "時刻で変更"
  ClickRow(t.List_2(1), 5);              // 17:00 - 18:00
  ClickAt(t.lbl_Group(4).widget(), t.lbl_Group(4).widget()->rect().center());
  EXPECT_EQ(t.List_2(1).List(5), "17時～18時 4");
  EXPECT_EQ(Seen(t), "hours shown, groups none");
  ClickAt(t.lbl_OK->widget(), t.lbl_OK->widget()->rect().center());
  EXPECT_FALSE(t.Loaded());
  const std::string rec = Slurp(Data("Marovinta_P.rdm"));
  ASSERT_EQ(rec.size(), 202u);
  EXPECT_EQ(rec[0], 2);
  EXPECT_EQ(rec[2 + 8 * 18], '4');
}

}  // namespace
}  // namespace mv::windows::testing
