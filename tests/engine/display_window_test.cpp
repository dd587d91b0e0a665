// The display window: the display start, the picture change, the caption, the input rules and
// the end of the show, driven on the offscreen platform with real picture files.
#include "engine/display_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/compose.h"
#include "engine/password.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/mci/mci.h"
#include "platform/pictures/picture_worker.h"
#include "platform/pictures/pictures.h"
#include "platform/system/numbers.h"
#include "platform/system/random.h"
#include "platform/toolkit/toolkit.h"
#include "platform/winmgr/winmgr.h"
#include "tests/support/pump_until.h"
#include "tests/support/qt_app.h"
#include "tests/support/stalled_decode.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wait.h"

namespace mv {
namespace {

// Thrown by the end handler installed in SetUp, so a test sees the program's end as an exception
// that unwinds back to it rather than as a real exit.
struct EndCalled {};

// A transition that draws few frames, for tests about what happens around a transition.
constexpr int16_t kQuickTransition = 5;

// Background of the display area; the colour checks rely on no picture colour being equal to it.
constexpr gdi::COLORREF kBack = gdi::RGB(10, 20, 30);
// Picture i is filled with kColours[i]; none of them is the background.
const gdi::COLORREF kColours[] = {0,
                                  gdi::RGB(200, 0, 0),
                                  gdi::RGB(0, 200, 0),
                                  gdi::RGB(0, 0, 200),
                                  gdi::RGB(200, 200, 0),
                                  gdi::RGB(0, 200, 200)};

// Drops the top byte so the result compares directly with BufferPixel, which masks its pixels the
// same way.
uint32_t Rgb(gdi::COLORREF c) {
  return gdi::ToPixel(c) & 0xFFFFFF;
}

// A private C: drive, the multimedia, the system settings, the password dialog and the end of
// the program recorded in one transcript.
class ShowTest : public testing::DataFolderTest {
 protected:
  // Installs fakes for the end of the program, the multimedia calls, the system-settings calls and
  // the password dialog, keeping the earlier ones for TearDown, then sets up a 64 x 48
  // screen-saver show that each test adjusts before Start.
  void SetUp() override {
    DataFolderTest::SetUp();
    pics_ = base_ / "pics";
    std::filesystem::create_directories(pics_);
    std::filesystem::create_directories(c_ / "Marovinta");
    old_end_ = tk::SetEndHandler([this] {
      transcript.push_back("end");
      throw EndCalled{};
    });
    mci::Fakes f;
    // Trailing spaces are cut before a command is recorded or looked up, so keys in replies carry
    // none. A command without a reply succeeds with no answer; a reply with a nonzero error
    // returns it and writes nothing; otherwise the answer is cut to size - 1 characters and
    // terminated, so with size 4 the answer 03:00:10:00 becomes 03:.
    f.send_string = [this](const char* command, char* answer, uint32_t size) -> mci::MCIERROR {
      std::string c = command;
      while (!c.empty() && c.back() == ' ') c.pop_back();
      transcript.push_back("mci " + c);
      const auto it = replies.find(c);
      if (it == replies.end()) return 0;
      if (it->second.first != 0) return it->second.first;
      if (answer && size > 0) {
        const std::string cut = it->second.second.substr(0, size - 1);
        std::copy(cut.begin(), cut.end(), answer);
        answer[cut.size()] = '\0';
      }
      return 0;
    };
    f.wave_out_get_num_devs = [] { return 1u; };
    f.play_sound = [this](const char* sound, uint32_t flags) {
      // A null sound is recorded as sound stop, any other by its flags.
      transcript.push_back(sound ? "sound " + std::to_string(flags) : std::string("sound stop"));
      return true;
    };
    old_mci_ = mci::SetFakes(std::move(f));
    // Recorded as action then uiParam, as in spi 97 0.
    winmgr::SetSpiRecorder([this](const winmgr::SpiCall& c) {
      transcript.push_back("spi " + std::to_string(c.action) + " " + std::to_string(c.uiParam));
    });
    // Records how far the cursor's display count has moved since cursor_base at the moment the
    // dialog opens, then answers as if typed_password had been typed.
    old_pwd_ = SetPasswordDialogHandler([this](PasswordDialog, bool) -> std::optional<PasswordChange> {
      transcript.push_back("verify cursor " + std::to_string(CursorCount() - cursor_base));
      return PasswordChange{typed_password, "", ""};
    });
    // Taken only now, after the fakes are in place, as the level the cursor checks count from.
    cursor_base = CursorCount();

    b.opt.Data_Dir = std::string(kDataDir);
    b.opt.Size_W = 64;
    b.opt.Size_H = 48;
    b.opt.Fit_Mode = 1;
    b.opt.Interval_Sec = 10;
    b.opt.effect.back_color = kBack;
    b.opt.Alpha = 200;
    b.opt.effect.turn_speed = 5;
    b.opt.effect.half_turn_speed = 2;
    b.opt.effect.travel_step = 8;
    b.start.Command = "/s";
    b.start.Mode = "S";
  }

  // The window goes first so whatever it does while closing still runs against the fakes; the
  // hooks are then cleared and the saved ones put back.
  void TearDown() override {
    window.reset();
    pictures::SetDecodeStallForTest({});
    gdi::SetRecorder({});
    winmgr::SetSpiRecorder({});
    winmgr::SetWin9xFamilyForTest(false);
    SetPasswordDialogHandler(std::move(old_pwd_));
    mci::SetFakes(std::move(old_mci_));
    tk::SetEndHandler(std::move(old_end_));
    Random().ClearScript();
    DataFolderTest::TearDown();
  }

  // The cursor's display count (left as it was).
  static int CursorCount() {
    // ShowCursor answers the count after its change, so one step up and one back reports the count
    // without leaving it changed: from 0 it answers 1 and this returns 0.
    const int shown = winmgr::ShowCursor(1);
    winmgr::ShowCursor(0);
    return shown - 1;
  }

  // Writes a BMP picture and answers its Windows path.
  std::string Picture(const std::string& name, const QImage& image) {
    // Pictures land under pics_ on the host; value() requires the host path to have a Windows
    // form.
    const std::filesystem::path host = pics_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(host.string()), "BMP"));
    return files::WindowsPath(host).value();
  }
  std::string Solid(int i, int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(gdi::ToPixel(kColours[i]));
    // The file is named by i, so a second call with the same i overwrites the first.
    return Picture("p" + std::to_string(i) + ".bmp", image);
  }
  // The list of n solid pictures, picture i in colour i.
  void SolidList(int n) {
    // Index 0 is a placeholder so picture i sits at index i and the count is the size less one:
    // SolidList(3) gives four entries and Img_Cnt 3.
    std::vector<std::string> list{""};
    for (int i = 1; i <= n; ++i) list.push_back(Solid(i));
    SetList(list);
  }
  void SetList(const std::vector<std::string>& list_from_1) {
    b.start.Img_List = list_from_1;
    b.start.Img_Cnt = static_cast<int16_t>(list_from_1.size() - 1);
  }

  // Shows the display window; in sequential order its first transition is `first`.
  DisplayWindow& Start(int16_t first = kQuickTransition) {
    window = std::make_unique<DisplayWindow>(b);
    // In sequential order the show's first transition advances Trans_No by one, so the default 5
    // is stored as 4.
    window->Trans_No = static_cast<int16_t>(first - 1);
    window->Show();
    return *window;
  }

  uint32_t BufferPixel(int k, int x, int y) const {
    // Answers 0xDEAD when the buffer's DC has no surface to read.
    const gdi::Surface s = gdi::DcSurface(window->pics.Mem_Pic(k).hDC);
    return s ? s.row(y)[x] & 0xFFFFFF : 0xDEAD;
  }
  uint32_t NewCentre() const {
    // The centre pixel of the buffer the last change loaded, the one Buf_Toggle names.
    return BufferPixel(window->pics.Buf_Toggle, window->geo.width / 2, window->geo.height / 2);
  }
  std::string Caption(int16_t trans, int16_t img) const {
    // The expected label text: transition number, the fixed 140, then the path as UTF-8.
    return std::to_string(trans) + "/140 " + files::ToUtf8(b.start.Img_List[static_cast<size_t>(img)]);
  }
  // The bitmap that exists while the show is loaded and is gone once it unloads.
  std::filesystem::path HandOverFile() const { return files::ProgramFolder() / "Master.bmp"; }

  Program b;
  std::unique_ptr<DisplayWindow> window;
  // Everything the fakes see, in order; tests clear it, then compare it whole or search it.
  std::vector<std::string> transcript;
  // Command text, without trailing spaces, mapped to the error and answer the multimedia fake
  // gives for it.
  std::map<std::string, std::pair<mci::MCIERROR, std::string>> replies;
  std::string typed_password;
  int cursor_base = 0;
  std::filesystem::path pics_;

 private:
  tk::EndHandler old_end_;
  mci::Fakes old_mci_;
  PasswordDialogHandler old_pwd_;
};

// --- Picture orders -------------------------------------------------------------------------

TEST_F(ShowTest, SequentialPictureOrderWrapsAtTheEndOfTheList) {
  const struct {
    int count;
    std::vector<int16_t> ticks;
  } cases[] = {{2, {1, 2, 1}}, {5, {3, 4, 5, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SolidList(c.count);
    DisplayWindow& w = Start();
    // The display start loads picture 1 into buffer 0 and picture 2 into buffer 1, and names 2.
    EXPECT_EQ(w.Img_No, 2);
    EXPECT_EQ(w.pics.Buf_Toggle, 1);
    EXPECT_EQ(BufferPixel(0, 32, 24), Rgb(kColours[1]));
    EXPECT_EQ(BufferPixel(1, 32, 24), Rgb(kColours[2]));
    EXPECT_EQ(w.lbl_Seq.Caption(), Caption(kQuickTransition, 2));
    // Tracks the expected transition, one more per tick from the start's 5.
    int16_t trans = kQuickTransition;
    for (const int16_t want : c.ticks) {
      const uint8_t toggle = w.pics.Buf_Toggle;
      w.Timer3_Timer();
      ++trans;
      EXPECT_EQ(w.Img_No, want);
      EXPECT_EQ(w.Trans_No, trans);
      // Each change loads the other buffer, so the toggle flips every tick.
      EXPECT_EQ(w.pics.Buf_Toggle, toggle ^ 1);
      EXPECT_EQ(NewCentre(), Rgb(kColours[want]));
      EXPECT_EQ(w.lbl_Seq.Caption(), Caption(trans, want));
      EXPECT_FALSE(w.Busy_Flg);
    }
  }
}

TEST_F(ShowTest, RandomOrdersDrawEachPictureOncePerCycle) {
  SolidList(5);
  b.opt.Img_Order = 1;
  b.opt.Trans_Order = 1;
  DisplayWindow& w = Start();
  // The picture the display start put into buffer 0, told by its colour.
  int16_t first = 0;
  for (int16_t i = 1; i <= 5; ++i)
    if (BufferPixel(0, 32, 24) == Rgb(kColours[i])) first = i;
  // Ten entries in all: the start's two pictures and eight ticks.
  std::vector<int16_t> seen{first, w.Img_No};
  EXPECT_EQ(w.lbl_Seq.Caption(), Caption(w.Trans_No, w.Img_No));  // names the second
  EXPECT_GE(w.Trans_No, 1);
  EXPECT_LE(w.Trans_No, 140);
  for (int k = 0; k < 8; ++k) {
    w.Timer3_Timer();
    seen.push_back(w.Img_No);
    EXPECT_EQ(NewCentre(), Rgb(kColours[w.Img_No]));
    EXPECT_EQ(w.lbl_Seq.Caption(), Caption(w.Trans_No, w.Img_No));
    EXPECT_GE(w.Trans_No, 1);
    EXPECT_LE(w.Trans_No, 140);
  }
  // Two cycles of five: the start's two pictures and three ticks, then five ticks.
  const std::vector<int16_t> all{1, 2, 3, 4, 5};
  // Sorted, each run of five must be exactly 1 to 5, so no picture repeats or is skipped within a
  // cycle.
  std::vector<int16_t> cycle1(seen.begin(), seen.begin() + 5), cycle2(seen.begin() + 5, seen.end());
  std::sort(cycle1.begin(), cycle1.end());
  std::sort(cycle2.begin(), cycle2.end());
  EXPECT_EQ(cycle1, all);
  EXPECT_EQ(cycle2, all);
}

TEST_F(ShowTest, SequentialTransitionsStartAgainAfter140) {
  SolidList(2);
  // Starting at 139, the first tick draws 140 and leaves Trans_No at 0 while the caption still
  // shows 140; the next tick draws 1 with picture 2.
  DisplayWindow& w = Start(139);
  EXPECT_EQ(w.Trans_No, 139);
  w.Timer3_Timer();
  EXPECT_EQ(w.Trans_No, 0);  // 140 finished: the next tick takes 1
  EXPECT_EQ(w.lbl_Seq.Caption(), Caption(140, 1));
  w.Timer3_Timer();
  EXPECT_EQ(w.Trans_No, 1);
  EXPECT_EQ(w.lbl_Seq.Caption(), Caption(1, 2));
}

TEST_F(ShowTest, RandomOrderDoesNotWrapAfter140) {
  SolidList(2);
  b.opt.Trans_Order = 1;
  Random().Script({0.9999f});  // the start's draw: the last rank of a full bag, transition 140
  DisplayWindow& w = Start();
  // In random order the start's transition is drawn and finished, and Trans_No keeps 140 instead
  // of falling back to 0.
  EXPECT_TRUE(w.fx.transition_done);
  EXPECT_EQ(w.Trans_No, 140);
}

// --- Composition ----------------------------------------------------------------------------

// Each pixel tells its position: red x & 255, green y & 255, blue (x >> 8) + 16 * (y >> 8).
QImage PositionCoded(int w, int h) {
  // Example: pixel (300, 10) is red 44, green 10, blue 1; pixel (10, 300) is red 10, green 44,
  // blue 16. Coordinates below 4096 decode back exactly.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) + 16 * (y >> 8)));
  return image;
}

TEST_F(ShowTest, ComposesEachPictureFittedOrAtItsOwnSizeCentredAndCut) {
  constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);  // no position-coded pixel is this blue
  const struct {
    int org_w, org_h, W, H;
    bool fit;
    int x, y, w, h;  // where the picture lands (before the cut)
  } cases[] = {
      {2000, 1000, 1024, 768, true, 0, 128, 1024, 512}, {600, 800, 640, 480, true, 140, 0, 360, 480},
      {1000, 900, 1024, 768, true, 0, -77, 1024, 922},  // taller than the area: cut
      {500, 500, 640, 480, true, 80, 0, 480, 480},      // a square fills the height
      {320, 240, 640, 480, false, 160, 120, 320, 240},  {800, 600, 640, 480, false, -80, -60, 800, 600},
      {641, 480, 640, 480, false, 0, 0, 641, 480},   // x = -0.5 rounds to the even 0
      {643, 480, 640, 480, false, -2, 0, 643, 480},  // x = -1.5 rounds to the even -2
  };
  // Every case draws on this blue, so any other pixel belongs to the picture.
  b.opt.effect.back_color = kBlue;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.org_w) + "x" + std::to_string(c.org_h) + (c.fit ? " fit" : ""));
    const std::string path = Picture("coded.bmp", PositionCoded(c.org_w, c.org_h));
    // The start loads two pictures, so the list holds the same file twice.
    SetList({"", path, path});
    b.opt.Size_W = static_cast<int16_t>(c.W);
    b.opt.Size_H = static_cast<int16_t>(c.H);
    b.opt.Fit_Mode = c.fit ? 1 : 0;
    Start();
    // The box of non-background pixels in buffer 0 is the placement cut to the area.
    int x0 = c.W, y0 = c.H, x1 = -1, y1 = -1;
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x)
        if (BufferPixel(0, x, y) != Rgb(kBlue)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // The placement clamped to the area: for 800 x 600 at its own size in 640 x 480, x = -80 gives
    // x0 = 0 and x1 = min(720, 640) - 1 = 639.
    EXPECT_EQ(x0, std::max(c.x, 0));
    EXPECT_EQ(y0, std::max(c.y, 0));
    EXPECT_EQ(x1, std::min(c.x + c.w, c.W) - 1);
    EXPECT_EQ(y1, std::min(c.y + c.h, c.H) - 1);
    if (!c.fit) {
      // At its own size: the first pixel shown is the picture's pixel (-x, -y) where it is cut.
      const uint32_t p = BufferPixel(0, x0, y0);
      // Rebuilds the picture's coordinates from the colour: red and green give the low bytes, the
      // two blue nibbles the high parts. For 800 x 600 at its own size the corner pixel shown is
      // (80, 60).
      const int px = int((p >> 16) & 255) + 256 * int(p & 15);
      const int py = int((p >> 8) & 255) + 256 * int((p >> 4) & 15);
      EXPECT_EQ(px, x0 - c.x);
      EXPECT_EQ(py, y0 - c.y);
    }
  }
}

TEST_F(ShowTest, MissingPicturesGiveTheBackgroundAndNothingOfTheLastOneRemains) {
  const std::string missing = files::WindowsPath(pics_ / "missing.bmp").value();
  // With Fit_Mode 0, 400 x 300 overflows the 64 x 48 area on every side.
  const std::string large = Solid(1, 400, 300);  // fills the whole area
  const std::string small = Solid(2, 8, 6);      // 8 x 6 fitted: 64 x 48, fills it too
  b.opt.Fit_Mode = 0;                            // at its own size: a small box in the middle
  // The start loads the missing picture into buffer 0 and the large one into buffer 1.
  SetList({"", missing, large, small});
  DisplayWindow& w = Start();
  auto all_background = [&](int k) {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (BufferPixel(k, x, y) != Rgb(kBack)) return false;
    return true;
  };
  EXPECT_TRUE(all_background(0)) << "a picture that cannot be loaded at the start";
  EXPECT_EQ(BufferPixel(1, 0, 0), Rgb(kColours[1]));
  w.Timer3_Timer();  // the small picture after the large one
  EXPECT_EQ(w.Img_No, 3);
  EXPECT_EQ(BufferPixel(0, 32, 24), Rgb(kColours[2]));
  EXPECT_EQ(BufferPixel(0, 0, 0), Rgb(kBack));
  // At its own size 8 x 6 lands at ((64 - 8) / 2, (48 - 6) / 2) = (28, 21), so (27, 20) lies just
  // outside it and (28, 21) is its first pixel.
  EXPECT_EQ(BufferPixel(0, 27, 20), Rgb(kBack));
  EXPECT_EQ(BufferPixel(0, 28, 21), Rgb(kColours[2]));
  w.Timer3_Timer();  // the missing one again, after a picture that was loaded
  EXPECT_EQ(w.Img_No, 1);
  // Buffer 1 held the large picture, so an all-background buffer shows the failed load cleared it
  // rather than leaving the last picture.
  EXPECT_TRUE(all_background(1)) << "a picture that cannot be loaded after one that could";
}

// --- The caption ----------------------------------------------------------------------------

TEST(SequenceCaption, PathAndCdForms) {
  Settings opt;
  Bgm bgm(opt);
  bgm.Cd_Pos = "01:02:03:04";
  bgm.Cd_Track = "3";
  bgm.Cd_Tracks = "12";
  // The path in code page 932; the caption must turn it back into UTF-8.
  const std::string jp = files::ToCp932("C:\\写真\\b.jpg").value();
  EXPECT_EQ(SequenceCaption(17, "C:\\a\\b.jpg", false, false, bgm), "17/140 C:\\a\\b.jpg");
  EXPECT_EQ(SequenceCaption(17, jp, false, true, bgm), "17/140 C:\\写真\\b.jpg");
  // With the third argument set the caption names the CD instead of the path; with the fourth also
  // set, as below, only the word CD follows.
  EXPECT_EQ(SequenceCaption(17, jp, true, false, bgm), "17/140 CD 01:02:03:04 Track 3/12");
  EXPECT_EQ(SequenceCaption(0, jp, true, true, bgm), "0/140 CD ");
}

TEST_F(ShowTest, CaptionShowsTheCdWhileItIsPolledAndThePathAfterAFailedPoll) {
  SolidList(3);
  // A white background; the label's text then comes out black.
  b.opt.effect.back_color = gdi::RGB(255, 255, 255);
  // Kind 1 plays the CD, which Timer2 polls; before any poll the caption carries only the word CD.
  b.opt.Bgm_Kind = 1;
  DisplayWindow& w = Start();
  EXPECT_EQ(w.lbl_Seq.Caption(), "5/140 CD ");
  EXPECT_EQ(w.lbl_Seq.widget()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_TRUE(w.Timer2.Enabled());

  // Replies for the status queries, so the next poll succeeds and fills in the CD details.
  replies["status cdaudio current track"] = {0, "3"};
  replies["status cdaudio number of tracks"] = {0, "12"};
  replies["status cdaudio position"] = {0, "03:00:10:00"};
  replies["status cdaudio mode"] = {0, "playing"};
  w.Timer2.OnTimer();
  w.Timer3_Timer();
  EXPECT_EQ(w.lbl_Seq.Caption(), "6/140 CD 03:00:10:00 Track 3/12");

  // A failed track query stops the polling, and the next caption falls back to the path form with
  // picture 1.
  replies["status cdaudio current track"] = {mci::MCIERR_DEVICE_NOT_READY, ""};
  w.Timer2.OnTimer();
  EXPECT_FALSE(w.Timer2.Enabled());
  w.Timer3_Timer();
  EXPECT_EQ(w.lbl_Seq.Caption(), Caption(7, 1));
}

// --- The display start and the tick ---------------------------------------------------------

TEST_F(ShowTest, DisplayStartShowsTheWindowBeforeTheFirstTransitionAndEnablesTheTimerAfter) {
  SolidList(2);
  // cursor is the count during the first transition relative to before Show, ex_style the window's
  // extended style at that moment, interval Timer3's period in milliseconds afterwards: 0 seconds
  // gives 1, 3 gives 3000. The screen-saver mode hides the cursor, the mode without arguments
  // leaves it, and 95/98/Me gets no layered style.
  const struct {
    const char* command;
    const char* mode;
    bool win9x;
    int16_t secs;
    int cursor;  // the display count during the first transition, from where it was
    int32_t ex_style;
    int interval;
  } cases[] = {
      {"/s", "S", false, 0, -1, winmgr::WS_EX_LAYERED | winmgr::WS_EX_TOPMOST, 1},
      {"/s", "S", true, 3, -1, winmgr::WS_EX_TOPMOST, 3000},
      {"", "", false, 10, 0, winmgr::WS_EX_LAYERED | winmgr::WS_EX_TOPMOST, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.win9x ? " 95/98/Me" : " NT"));
    b.start.Command = c.command;
    b.start.Mode = c.mode;
    b.opt.Interval_Sec = c.secs;
    winmgr::SetWin9xFamilyForTest(c.win9x);
    const int base = CursorCount();
    struct {
      bool seen = false, visible = false, timer3 = true;
      int cursor = 0, left = 0, top = 0;
      int32_t ex_style = 0;
      uint8_t toggle = 0;
      uint32_t display = 0;
    } first;
    window = std::make_unique<DisplayWindow>(b);
    window->Trans_No = kQuickTransition - 1;
    // Captures the state once, at the first Yield or the first Refresh of the display, which falls
    // inside the first transition; refreshes of other DCs are passed over.
    gdi::SetRecorder([&](const gdi::DrawCall& call) {
      if (first.seen) return;
      if (call.op == gdi::DrawCall::Op::Yield || call.op == gdi::DrawCall::Op::Refresh) {
        if (call.op == gdi::DrawCall::Op::Refresh && call.dst != window->Display.hDC()) return;
        first.seen = true;
        first.visible = window->Visible();
        first.timer3 = window->Timer3.Enabled();
        first.cursor = CursorCount() - base;
        first.ex_style = winmgr::GetWindowLongA(window->hWnd(), winmgr::GWL_EXSTYLE);
        first.left = window->Display.Left();
        first.top = window->Display.Top();
        first.toggle = window->pics.Buf_Toggle;
      }
    });
    window->Show();
    gdi::SetRecorder({});
    ASSERT_TRUE(first.seen);
    EXPECT_TRUE(first.visible);
    // Timer3 stays off while the first transition runs and is enabled only by the time Show
    // returns.
    EXPECT_FALSE(first.timer3);
    EXPECT_EQ(first.cursor, c.cursor);
    EXPECT_EQ(first.ex_style, c.ex_style);
    EXPECT_EQ(first.toggle, 1);
    // The display area is centred on the screen, rounded by CLng, while the window itself covers
    // the whole screen.
    EXPECT_EQ(first.left, CLng((tk::ScreenWidthPx() - 64) / 2.0));
    EXPECT_EQ(first.top, CLng((tk::ScreenHeightPx() - 48) / 2.0));
    EXPECT_EQ(window->Width(), tk::ScreenWidthPx());
    EXPECT_EQ(window->Height(), tk::ScreenHeightPx());
    EXPECT_TRUE(window->Timer3.Enabled());
    EXPECT_EQ(window->Timer3.Interval(), c.interval);
    EXPECT_EQ(window->Caption(), "Marovinta_Main");
    // The hand-over bitmap is written by the time Show returns.
    EXPECT_TRUE(std::filesystem::exists(HandOverFile()));
    window.reset();
    winmgr::ShowCursor(c.cursor < 0);  // back to where it was
  }
}

TEST_F(ShowTest, ATickDuringAPictureChangeStartsNoSecondOne) {
  SolidList(3);
  DisplayWindow& w = Start();
  int yields = 0;
  bool busy_inside = false, unchanged = false;
  // At the first Yield inside the change a second tick is run by hand; it must find Busy_Flg set
  // and leave every tracked value as it was.
  gdi::SetRecorder([&](const gdi::DrawCall& call) {
    if (call.op != gdi::DrawCall::Op::Yield || ++yields != 1) return;
    busy_inside = w.Busy_Flg;
    const auto before =
        std::make_tuple(w.Img_No, w.Trans_No, w.tv.frame, w.pics.Buf_Toggle, w.fx.transition_done);
    w.Timer3_Timer();
    unchanged =
        before == std::make_tuple(w.Img_No, w.Trans_No, w.tv.frame, w.pics.Buf_Toggle, w.fx.transition_done);
  });
  w.Timer3_Timer();
  gdi::SetRecorder({});
  ASSERT_GE(yields, 1);
  EXPECT_TRUE(busy_inside);
  EXPECT_TRUE(unchanged);
  EXPECT_FALSE(w.Busy_Flg);
  // The outer tick still completes its own change, from picture 2 to 3.
  EXPECT_EQ(w.Img_No, 3);
  w.Timer3_Timer();  // the next tick changes again
  EXPECT_EQ(w.Img_No, 1);
}

TEST_F(ShowTest, WithIntervalZeroTheChangesFollowOneAnother) {
  SolidList(3);
  b.opt.Interval_Sec = 0;
  DisplayWindow& w = Start();
  const int16_t start = w.Trans_No;
  int nested = 0;
  // Wraps the timer's handler to count ticks that arrive while a change is running.
  const std::function<void()> tick = w.Timer3.OnTimer;
  w.Timer3.OnTimer = [&] {
    if (w.Busy_Flg) ++nested;
    tick();
  };
  // PumpUntil runs the event loop until three more changes have come from the timer alone.
  EXPECT_TRUE(testing::PumpUntil([&] { return w.Trans_No >= start + 3; }))
      << "changes seen: " << w.Trans_No - start;
  EXPECT_EQ(nested, 0) << "a tick came in while a change ran and did not return at once";
  EXPECT_FALSE(w.Busy_Flg);
}

// --- Input and the end of the show ----------------------------------------------------------

enum class Event { Key, KeyLeft, KeyRight, ClickForm, ClickDisplay, MoveForm, MoveDisplay };

TEST_F(ShowTest, InputRules) {
  SolidList(2);
  // Constructed but never shown, so only the input handlers run.
  DisplayWindow w(b);  // not loaded: the handlers need nothing of the display start
  const char* mp3 = "C:\\m.mp3";
  // 84 combinations of lock mode, music kind, argument line and event, each from fresh mouse state
  // and an empty transcript.
  for (const int16_t lock : {0, 1})
    for (const int16_t music : {0, 1, 2})
      for (const bool empty_line : {false, true})
        for (const Event ev : {Event::Key, Event::KeyLeft, Event::KeyRight, Event::ClickForm,
                               Event::ClickDisplay, Event::MoveForm, Event::MoveDisplay}) {
          SCOPED_TRACE("lock " + std::to_string(lock) + " music " + std::to_string(music) +
                       (empty_line ? " no arguments" : " /s") + " event " + std::to_string(int(ev)));
          b.opt.Lock_Mode = lock;
          b.opt.Bgm_Kind = music;
          b.opt.Bgm_File = music == 2 ? mp3 : "";
          b.start.Command = empty_line ? "" : "/s";
          b.start.Mode = empty_line ? "" : "S";
          w.Form_Mouse = {};
          w.Display_Mouse = {};
          // The CD is polled only when the music kind is 1.
          w.Timer2.SetEnabled(music == 1);
          transcript.clear();
          bool track_changed = false;
          int moves = 0;
          try {
            int16_t key = ev == Event::KeyLeft ? tk::vk::Left : ev == Event::KeyRight ? tk::vk::Right : 'A';
            switch (ev) {
              case Event::Key:
              case Event::KeyLeft:
              case Event::KeyRight:
                w.OnKeyDown(key, 0);
                break;
              case Event::ClickForm:
                w.OnMouseDown(tk::vbLeftButton, 0, 5, 5);
                break;
              case Event::ClickDisplay:
                w.Display_MouseDown(tk::vbRightButton, 0, 5, 5);
                break;
              case Event::MoveForm:
              case Event::MoveDisplay: {
                auto move = [&](float x, float y) {
                  ++moves;
                  if (ev == Event::MoveForm)
                    w.OnMouseMove(0, 0, x, y);
                  else
                    w.Display_MouseMove(0, 0, x, y);
                };
                // The first move only records a point; moves along one axis keep the show, and
                // only the fourth, differing on both axes, can end it.
                move(10, 10);  // the first point
                move(10, 25);  // same X
                move(40, 10);  // same Y
                move(11, 11);  // both differ
                break;
              }
            }
          } catch (const EndCalled&) {
          }
          for (const std::string& t : transcript)
            if (t == "mci status cdaudio current track") track_changed = true;
          const bool ended = !transcript.empty() && transcript.back() == "end";
          const bool is_key = ev == Event::Key || ev == Event::KeyLeft || ev == Event::KeyRight;
          const bool arrow = ev == Event::KeyLeft || ev == Event::KeyRight;
          const bool is_click = ev == Event::ClickForm || ev == Event::ClickDisplay;
          // The expected rules: a key ends the show unless it is an arrow while the CD plays,
          // which changes the track instead; a click ends it unless locked; a move ends it only
          // when unlocked and started with arguments.
          bool want_end = false;
          if (is_key) want_end = !(music == 1 && arrow);
          if (is_click) want_end = lock == 0;
          if (!is_key && !is_click) want_end = lock == 0 && !empty_line;
          EXPECT_EQ(ended, want_end);
          // An end by a move must come from the fourth, the only one whose both coordinates
          // differ.
          if (ended && moves > 0) {
            EXPECT_EQ(moves, 4) << "ended by a move along one axis";
          }
          EXPECT_EQ(track_changed, music == 1 && arrow);
          EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "end"), want_end ? 1 : 0);
          if (want_end) {
            const auto has = [&](const char* s) {
              return std::find(transcript.begin(), transcript.end(), s) != transcript.end();
            };
            // At the end the music that was playing is stopped: the CD for kind 1, the MP3 alias
            // for kind 2.
            EXPECT_EQ(has("mci stop cdaudio"), music == 1);
            EXPECT_EQ(has("mci stop MP3Play"), music == 2);
          }
        }
}

TEST_F(ShowTest, TheWindowAndDisplayKeepSeparateFirstPoints) {
  SolidList(2);
  DisplayWindow w(b);
  w.OnMouseMove(0, 0, 10, 10);
  w.Display_MouseMove(0, 0, 50, 50);  // its own first point, in its own pixels
  w.Display_MouseMove(0, 0, 50, 60);
  EXPECT_TRUE(transcript.empty());
  // The window's own first point is (10, 10), so (20, 20) differs on both axes and ends the show;
  // the display's moves did not count toward it.
  EXPECT_THROW(w.OnMouseMove(0, 0, 20, 20), EndCalled);
  // After the end the window's record is cleared while the display's stays set.
  EXPECT_FALSE(w.Form_Mouse.Mouse_Set);
  EXPECT_TRUE(w.Display_Mouse.Mouse_Set);
}

TEST_F(ShowTest, EndShowInOrder) {
  // transcript is what the fakes record during EndShow, ends whether the program ends,
  // cursor_after the cursor count afterwards relative to before Start.
  const struct {
    const char* name;
    const char* mode;
    bool win9x;
    int16_t music;
    const char* file;
    const char* typed;  // the password typed into the dialog
    std::vector<std::string> transcript;
    bool ends;
    int cursor_after;  // display count after EndShow, from where it was before the show
  } cases[] = {
      {"S on NT, CD polled",
       "S",
       false,
       1,
       "",
       "",
       {"mci stop cdaudio", "mci close cdaudio", "spi 97 0", "spi 17 1", "end"},
       true,
       0},
      {"S on NT, music of another kind",
       "S",
       false,
       2,
       "C:\\m.mid",
       "",
       {"spi 97 0", "spi 17 1", "end"},
       true,
       0},
      {"S on 95/98/Me refused", "S", true, 0, "", "wrong", {"verify cursor 0"}, false, -1},
      {"S on 95/98/Me accepted, WAV",
       "S",
       true,
       2,
       "C:\\m.wav",
       "open sesame",
       {"verify cursor 0", "sound stop", "spi 97 0", "spi 17 1", "end"},
       true,
       1},
      {"no arguments on 95/98/Me, MP3",
       "",
       true,
       2,
       "C:\\m.mp3",
       "wrong",
       {"mci stop MP3Play", "mci close MP3Play", "spi 17 1", "end"},
       true,
       0},
  };
  // The password the 95/98/Me screen-saver cases are checked against.
  ASSERT_TRUE(SetScreenSavePassword(b.opt.Data_Dir, "open sesame"));
  SolidList(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.start.Mode = c.mode;
    // The argument line matches the mode: /s with S, nothing without.
    b.start.Command = *c.mode ? "/s" : "";
    b.opt.Bgm_Kind = c.music;
    b.opt.Bgm_File = c.file;
    typed_password = c.typed;
    winmgr::SetWin9xFamilyForTest(c.win9x);
    // Counted afresh each case so the dialog's cursor entry and cursor_after measure from this
    // show.
    cursor_base = CursorCount();
    DisplayWindow& w = Start();
    ASSERT_TRUE(std::filesystem::exists(HandOverFile()));
    // Cleared after Start so only what EndShow does is compared.
    transcript.clear();
    bool ended = false;
    try {
      w.EndShow();
    } catch (const EndCalled&) {
      ended = true;
    }
    EXPECT_EQ(transcript, c.transcript);
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(CursorCount() - cursor_base, c.cursor_after);
    // The unload ran before the end: stop_requested set and the hand-over bitmap gone.
    EXPECT_EQ(w.Loaded(), !c.ends);
    EXPECT_EQ(w.fx.stop_requested, c.ends);
    EXPECT_EQ(std::filesystem::exists(HandOverFile()), !c.ends);
    // A refused password keeps the window loaded and the hand-over bitmap in place, and the next
    // change runs, from picture 2 to 1.
    if (!c.ends) {
      // The show goes on: the next change runs as usual.
      w.Timer3_Timer();
      EXPECT_EQ(w.Img_No, 1);
    }
    // After the window is gone the cursor count is levelled back to the base, so the next case
    // starts where this one did.
    window.reset();
    while (CursorCount() < cursor_base) winmgr::ShowCursor(1);
    while (CursorCount() > cursor_base) winmgr::ShowCursor(0);
  }
}

TEST_F(ShowTest, ClosedMidTransitionTheProgramEndsAndNothingMoreIsDrawn) {
  SolidList(3);
  DisplayWindow& w = Start();
  const gdi::HDC display = w.Display.hDC();
  int yields = 0, draws_after_close = 0;
  bool closing = false;
  // On the second Yield a close is posted; once the window has unloaded, every draw to the display
  // is counted.
  gdi::SetRecorder([&](const gdi::DrawCall& call) {
    if (call.op == gdi::DrawCall::Op::Yield) {
      if (++yields == 2) {
        winmgr::PostMessageA(w.hWnd(), winmgr::WM_CLOSE, 0, 0);
        closing = true;
      }
      return;
    }
    if (closing && !w.Loaded() && call.dst == display) ++draws_after_close;
  });
  // The close is handled inside the change's yield, so the tick ends with the program's end and no
  // third Yield follows.
  EXPECT_THROW(w.Timer3_Timer(), EndCalled);
  gdi::SetRecorder({});
  EXPECT_EQ(yields, 2);
  EXPECT_FALSE(w.Loaded());
  EXPECT_EQ(draws_after_close, 0);
  EXPECT_TRUE(w.fx.stop_requested);
  EXPECT_FALSE(std::filesystem::exists(HandOverFile()));
  EXPECT_FALSE(w.Busy_Flg);
}

// --- Large pictures --------------------------------------------------------------------------

TEST_F(ShowTest, ALargeJpegIsDecodedReducedAndPlacedByItsOwnSize) {
  // 520 x 390 fitted into 64 x 48: drawn 64 x 48, decoded at 1/8 (65 x 49 pixels).
  const std::filesystem::path host = pics_ / "large.jpg";
  // A smooth gradient keeps the JPEG noise small: red runs from 0 to 255 across, green from 0 to
  // 255 down.
  QImage smooth(520, 390, QImage::Format_RGB32);
  for (int y = 0; y < 390; ++y)
    for (int x = 0; x < 520; ++x) smooth.setPixel(x, y, qRgb(x * 255 / 519, y * 255 / 389, 128));
  ASSERT_TRUE(smooth.save(QString::fromStdString(host.string()), "JPEG", 95));
  const std::string path = files::WindowsPath(host).value();
  SetList({"", path, path});
  DisplayWindow& w = Start();
  // The original size is kept even though the decode was reduced.
  EXPECT_EQ(w.Org_W, 520.0f);
  EXPECT_EQ(w.Org_H, 390.0f);
  EXPECT_EQ(w.Pic_D.Width(), 520);
  // What the full decode composes, pixel by pixel within the noise of the decoders.
  gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(64, 48));
  gdi::UniqueDC want_dc(gdi::CreateCompatibleDC(0));
  gdi::SelectObject(want_dc.get(), want_bmp.get());
  std::optional<std::string> bytes = files::ReadWholeFile(path);
  ASSERT_TRUE(bytes.has_value());
  std::optional<QImage> whole = pictures::DecodePicture(*bytes);
  ASSERT_TRUE(whole.has_value());
  gdi::UniqueBitmap whole_bmp(pictures::ToBitmap(*whole));
  // The reference: the whole picture decoded at full size and composed by the same routine.
  ComposePicture(want_dc.get(), whole_bmp.get(), 64, 48, true, kBack);
  const gdi::Surface want = gdi::DcSurface(want_dc.get());
  double diff = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int shift : {0, 8, 16})
        diff += std::abs(int((BufferPixel(0, x, y) >> shift) & 255) - int((want.row(y)[x] >> shift) & 255));
  // The mean difference per channel, over all 64 x 48 x 3 values, must stay below 4.
  EXPECT_LT(diff / (64 * 48 * 3), 4.0);
  gdi::SelectObject(want_dc.get(), gdi::StockBitmap());
}

// In sequential order the next picture is known before the transition, so its decode runs while
// the transition draws; in random order it is drawn from the bag only after the transition's own
// random draws.
TEST_F(ShowTest, TheNextDecodeStartsBeforeTheTransitionOnlyWhenTheOrderIsKnown) {
  for (const int16_t order : {0, 1}) {
    SCOPED_TRACE(order);
    SolidList(3);
    b.opt.Img_Order = order;
    DisplayWindow& w = Start();
    const int16_t shown_before = w.Img_No;
    // The decodes begun, by path; the one for the picture this tick shows may still be among them.
    std::mutex mutex;
    std::vector<std::string> decoded;
    // The hook sees every decode as it begins and only records its path; the mutex guards the
    // list, which the recorder reads at the same time.
    pictures::SetDecodeStallForTest([&](const std::string& path, const std::atomic<bool>&) {
      const std::lock_guard lock(mutex);
      decoded.push_back(path);
    });
    auto others = [&](const std::string& shown) {
      const std::lock_guard lock(mutex);
      return std::count_if(decoded.begin(), decoded.end(), [&](const std::string& p) { return p != shown; });
    };
    std::optional<std::vector<std::string>> at_first_frame;
    gdi::SetRecorder([&](const gdi::DrawCall& call) {
      // Takes a single snapshot, at the first refresh of the display, the first frame of the
      // transition.
      if (call.op != gdi::DrawCall::Op::Refresh || call.dst != w.Display.hDC() || at_first_frame) return;
      // A decode asked for before the transition reaches the idle worker soon after.
      const std::string& shown = b.start.Img_List[static_cast<size_t>(w.Img_No)];
      // Only sequential order expects another decode, so only there does the recorder wait for the
      // worker to pick it up.
      if (order == 0) testing::WaitUntil([&] { return others(shown) != 0; });
      const std::lock_guard lock(mutex);
      at_first_frame = decoded;
    });
    w.Timer3_Timer();  // takes the picture decoded ahead; the next one is asked for
    gdi::SetRecorder({});
    pictures::SetDecodeStallForTest({});
    ASSERT_NE(w.Img_No, shown_before);
    ASSERT_TRUE(at_first_frame.has_value());
    const std::string& shown = b.start.Img_List[static_cast<size_t>(w.Img_No)];
    // By the first frame sequential order has begun exactly one decode besides the shown picture;
    // random order none.
    EXPECT_EQ(std::count_if(at_first_frame->begin(), at_first_frame->end(),
                            [&](const std::string& p) { return p != shown; }),
              order == 0 ? 1 : 0);
    window.reset();
  }
}

TEST_F(ShowTest, InputEndsTheShowWhileAPictureIsStillDecoding) {
  const struct {
    const char* name;
    bool key;
  } cases[] = {{"key", true}, {"mouse button on the display", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SolidList(3);
    DisplayWindow& w = Start();
    // Stalls the decode of picture 1's path; running and started tell whether it is under way and
    // how often it began.
    testing::StalledDecode stall(b.start.Img_List[1]);
    w.Timer3_Timer();  // takes picture 3, decoded ahead, and asks for picture 1, which stalls
    ASSERT_EQ(w.Img_No, 3);
    bool decoding_at_end = false;
    int draws_after_end = 0;
    bool ended = false;
    // Replaced for this case to note whether the stalled decode was still running when the show
    // ended.
    tk::SetEndHandler([&] {
      transcript.push_back("end");
      ended = true;
      decoding_at_end = stall.running;
      throw EndCalled{};
    });
    gdi::SetRecorder([&](const gdi::DrawCall& call) {
      // Any drawing after the end, apart from yields, is counted.
      if (ended && call.op != gdi::DrawCall::Op::Yield) ++draws_after_end;
    });
    // Real input events, delivered by the event loop the waiting change runs.
    if (c.key) {
      QCoreApplication::postEvent(w.widget(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    } else {
      const QPointF at(5, 5);
      QCoreApplication::postEvent(
          w.Display.widget(),
          new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }
    // This change waits on the stalled decode; the posted input is delivered during that wait and
    // ends the program.
    EXPECT_THROW(w.Timer3_Timer(), EndCalled);
    gdi::SetRecorder({});
    EXPECT_EQ(stall.started, 1);
    EXPECT_TRUE(decoding_at_end) << "the show waited for the decode before it took the input";
    EXPECT_EQ(draws_after_end, 0);
    EXPECT_FALSE(w.Loaded());
    EXPECT_EQ(w.Img_No, 1) << "the change had begun";
    window.reset();  // cancels the decode
    EXPECT_FALSE(stall.running);
    // Puts back the handler SetUp installs, for the next case and for TearDown.
    tk::SetEndHandler([this] {
      transcript.push_back("end");
      throw EndCalled{};
    });
  }
}

}  // namespace
}  // namespace mv
