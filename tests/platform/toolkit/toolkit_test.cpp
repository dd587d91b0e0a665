#include "platform/toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/cpu.h"
#include "platform/toolkit/controls.h"
#include "tests/support/demo_picture.h"
#include "tests/support/pump_until.h"
#include "tests/support/qt_app.h"
#include "tests/support/screenshot.h"
#include "tests/support/x_session.h"

namespace mv::tk {
namespace {

using Log = std::vector<std::string>;

// A form that writes down its events.
class Recorded : public Form {
 public:
  explicit Recorded(std::string caption = "rec") : Form(std::move(caption)), box(*this), label(*this) {}
  PictureBox box;
  TextLabel label;
  Log log;
  int cancelQuery = 0;
  std::function<void()> onLoad;
  std::function<void(int16_t&)> onKey;

 protected:
  void OnLoad() override {
    log.push_back("Load");
    if (onLoad) onLoad();
  }
  void OnQueryUnload(int& cancel, int mode) override {
    log.push_back("QueryUnload " + std::to_string(mode));
    cancel = cancelQuery;
  }
  void OnUnload(int&) override { log.push_back("Unload"); }
  void OnKeyDown(int16_t& key, int16_t shift) override {
    log.push_back("KeyDown " + std::to_string(key) + " " + std::to_string(shift));
    if (onKey) onKey(key);
  }
  void OnMouseDown(int b, int, float x, float y) override {
    log.push_back("Form MouseDown " + std::to_string(b) + " " + std::to_string(int(x)) + "," +
                  std::to_string(int(y)));
  }
  void OnMouseMove(int, int, float x, float y) override {
    log.push_back("Form MouseMove " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
};

using mv::testing::PumpUntil;

TEST(Forms, EventsComeInOrderAndUnloadCanBeCancelled) {
  Recorded f;
  f.onLoad = [&] { f.Show(); };  // showing from inside the load, as the display start does
  f.Show();
  EXPECT_TRUE(f.Loaded());
  EXPECT_TRUE(f.Visible());
  f.Show();  // a second show loads nothing
  f.cancelQuery = 1;
  EXPECT_FALSE(f.Unload());
  EXPECT_TRUE(f.Loaded());
  f.cancelQuery = 0;
  EXPECT_TRUE(f.Unload());
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(f.Unload()) << "not loaded any more";
  f.Load();
  f.widget()->close();  // the window manager's close button
  EXPECT_EQ(f.log,
            (Log{"Load", "QueryUnload 1", "QueryUnload 1", "Unload", "Load", "QueryUnload 0", "Unload"}));
}

TEST(Forms, ModalShowReturnsWhenTheFormUnloads) {
  Recorded f;
  Timer closer(f, 5);
  closer.OnTimer = [&] { f.Unload(); };
  f.onLoad = [&] { closer.SetEnabled(true); };
  f.ShowModal();
  EXPECT_FALSE(f.Loaded());
  EXPECT_FALSE(closer.Enabled()) << "unloading stops the form's timers";
  EXPECT_EQ(f.log, (Log{"Load", "QueryUnload 1", "Unload"}));

  // A form that unloads during its own load never enters the loop.
  Recorded g;
  g.onLoad = [&] { g.Unload(); };
  g.ShowModal();
  EXPECT_FALSE(g.Loaded());
}

TEST(Forms, RunUntilNoFormsEndsWithTheLastUnload) {
  Recorded a("a"), b("b");
  a.Show();
  b.Show();
  Timer t(b, 2);  // on b: unloading a stops only a's timers
  int ticks = 0;
  t.OnTimer = [&] {
    if (++ticks == 1)
      a.Unload();
    else
      b.Unload();
  };
  t.SetEnabled(true);
  RunUntilNoForms();
  EXPECT_FALSE(a.Loaded());
  EXPECT_FALSE(b.Loaded());
}

// A form that holds the keyboard lets it go when it is hidden or unloaded, and takes it again
// when shown, so a dialog of its own, or another program, gets the keys meanwhile.
TEST(Forms, TheKeyboardGrabFollowsTheFormBeingShown) {
  Recorded a("a");
  a.SetGrabKeyboard(true);
  a.Show();
  EXPECT_EQ(QWidget::keyboardGrabber(), a.widget());
  a.Hide();
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  a.Show();
  EXPECT_EQ(QWidget::keyboardGrabber(), a.widget());
  a.Unload();
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST(Timers, TickInsideDoEventsAndAcrossALongHandler) {
  Recorded f;
  f.Load();
  Timer music(f, 2), image(f, 3), never(f, 0);
  int musicTicks = 0, imageTicks = 0, neverTicks = 0, depth = 0, maxDepth = 0;
  music.OnTimer = [&] { ++musicTicks; };
  never.OnTimer = [&] { ++neverTicks; };
  image.OnTimer = [&] {
    ++imageTicks;
    maxDepth = std::max(maxDepth, ++depth);
    if (imageTicks == 1) {
      // A long picture change that yields once per frame: the other timer ticks inside.
      const int before = musicTicks;
      EXPECT_TRUE(PumpUntil([&] { return musicTicks >= before + 3; }));
    }
    --depth;
  };
  music.SetEnabled(true);
  image.SetEnabled(true);
  never.SetEnabled(true);
  // The tick that fell due during the long handler comes after it.
  EXPECT_TRUE(PumpUntil([&] { return imageTicks >= 3; }));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(neverTicks, 0);
  image.SetEnabled(false);
  const int stopped = imageTicks;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  DoEvents();
  EXPECT_EQ(imageTicks, stopped);
}

TEST(Keys, VirtualKeyCodes) {
  const struct {
    int qt;
    bool keypad;
    int16_t vk;
  } cases[] = {
      {Qt::Key_Left, false, 37},
      {Qt::Key_Up, false, 38},
      {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},
      {Qt::Key_Escape, false, 27},
      {Qt::Key_Return, false, 13},
      {Qt::Key_Enter, true, 13},
      {Qt::Key_Space, false, 32},
      {Qt::Key_A, false, 65},
      {Qt::Key_Z, false, 90},
      {Qt::Key_0, false, 48},
      {Qt::Key_9, false, 57},
      {Qt::Key_F1, false, 112},
      {Qt::Key_F12, false, 123},
      {Qt::Key_Shift, false, 16},
      {Qt::Key_Control, false, 17},
      {Qt::Key_Alt, false, 18},
      {Qt::Key_5, true, 101},
      {Qt::Key_Exclam, false, '1'},
      {Qt::Key_Semicolon, false, 186},
      {Qt::Key_Left, true, 37},
      {Qt::Key_Delete, false, 46},
      {Qt::Key_yen, false, vk::NoMapping},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKey(c.qt, c.keypad), c.vk) << std::hex << c.qt;
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(target, &e);
}

TEST(Keys, KeyDownReachesTheFormOnceWithPreview) {
  Recorded f;
  f.Show();
  PressKey(f.widget(), Qt::Key_Right, Qt::ShiftModifier);
  PressKey(f.box.widget(), Qt::Key_Left);  // without preview the key still climbs to the form
  f.SetKeyPreview(true);
  PressKey(f.box.widget(), Qt::Key_Escape);
  PressKey(f.widget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.log, (Log{"Load", "KeyDown 39 1", "KeyDown 37 0", "KeyDown 27 0", "KeyDown 65 2"}));
}

void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(Mouse, CoordinatesAreTheReportingObjectsOwn) {
  Recorded f;
  f.Move(0, 0, 300, 200);
  f.box.Move(50, 40, 100, 80);
  Log box;
  f.box.OnMouseDown = [&](int b, int, float x, float y) {
    box.push_back("Box MouseDown " + std::to_string(b) + " " + std::to_string(int(x)) + "," +
                  std::to_string(int(y)));
  };
  f.box.OnMouseMove = [&](int, int, float x, float y) {
    box.push_back("Box MouseMove " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  f.Show();
  SendMouse(f.widget(), QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton);
  SendMouse(f.widget(), QEvent::MouseButtonPress, {7, 8}, Qt::RightButton, Qt::RightButton);
  SendMouse(f.box.widget(), QEvent::MouseMove, {3, 4}, Qt::NoButton, Qt::NoButton);
  SendMouse(f.box.widget(), QEvent::MouseButtonPress, {9, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.log, (Log{"Load", "Form MouseMove 5,6", "Form MouseDown 2 7,8"}));
  EXPECT_EQ(box, (Log{"Box MouseMove 3,4", "Box MouseDown 1 9,10"}));
}

uint32_t Pixel(const QImage& img, int x, int y) {
  return img.pixel(x, y) & 0xFFFFFF;
}

TEST(PictureBoxes, PersistentImageThroughTheDc) {
  const gdi::Counts before = gdi::LiveCounts();
  {
    Recorded f;
    f.Move(0, 0, 200, 150);
    PictureBox& b = f.box;
    b.Move(10, 20, 40, 30);
    b.SetBackColor(gdi::RGB(1, 2, 3));
    const gdi::HDC dc = b.hDC();
    ASSERT_NE(dc, 0);
    EXPECT_EQ(gdi::CurrentBitmap(dc), b.Image());
    gdi::FillBox(dc, 5, 5, 9, 9, gdi::RGB(255, 0, 0));
    f.Show();
    std::vector<gdi::DrawCall> calls;
    gdi::SetRecorder([&](const gdi::DrawCall& c) { calls.push_back(c); });
    b.Refresh();
    DoEvents();
    gdi::SetRecorder({});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, gdi::DrawCall::Op::Refresh);
    EXPECT_EQ(calls[0].dst, dc);
    EXPECT_EQ(calls[1].op, gdi::DrawCall::Op::Yield);

    // The screen shows the image (the box sits at (10, 20) on the form).
    const QImage shot = f.widget()->grab().toImage();
    EXPECT_EQ(Pixel(shot, 10 + 5, 20 + 5), 0xFF0000u);
    EXPECT_EQ(Pixel(shot, 10 + 4, 20 + 5), 0x010203u);

    // Growing keeps what was drawn; the new part is background. The DC stays the same.
    b.Move(10, 20, 60, 50);
    EXPECT_EQ(b.hDC(), dc);
    const gdi::Surface s = gdi::DcSurface(dc);
    ASSERT_EQ(s.width, 60);
    EXPECT_EQ(gdi::ToColorRef(s.row(7)[7]), gdi::RGB(255, 0, 0));
    EXPECT_EQ(gdi::ToColorRef(s.row(45)[55]), gdi::RGB(1, 2, 3));

    // A picture at its own size at (0, 0) over the background; Cls keeps it; empty removes it.
    b.SetPicture(gdi::UniqueBitmap(testing::MakeDemoBitmap(20, 10)));
    EXPECT_EQ(b.Width(), 60) << "no AutoSize";
    EXPECT_EQ(s.row(9)[19] & 0xFFFFFF, testing::DemoPixel(19, 9, 20, 10));
    EXPECT_EQ(gdi::ToColorRef(s.row(10)[0]), gdi::RGB(1, 2, 3));
    EXPECT_EQ(gdi::ToColorRef(s.row(7)[30]), gdi::RGB(1, 2, 3)) << "the picture replaces the drawing";
    gdi::FillBox(dc, 0, 0, 59, 49, 0);
    b.Cls();
    EXPECT_EQ(s.row(0)[0] & 0xFFFFFF, testing::DemoPixel(0, 0, 20, 10));
    b.SetPicture({});
    EXPECT_EQ(gdi::ToColorRef(s.row(0)[0]), gdi::RGB(1, 2, 3));

    // AutoSize takes the picture's size.
    PictureBox auto_(f);
    auto_.SetAutoSize(true);
    auto_.SetPicture(gdi::UniqueBitmap(testing::MakeDemoBitmap(33, 17)));
    EXPECT_EQ(auto_.Width(), 33);
    EXPECT_EQ(auto_.Height(), 17);
    EXPECT_EQ(gdi::DcSurface(auto_.hDC()).width, 33);
    auto_.SetPicture({});
    EXPECT_EQ(auto_.Width(), 33) << "an empty picture keeps the size";

    // A box without a persistent image still has a DC, over a 1x1 bitmap.
    PictureBox dummy(f, false);
    ASSERT_NE(dummy.hDC(), 0);
    EXPECT_EQ(dummy.Image(), 0);
    EXPECT_EQ(gdi::DcSurface(dummy.hDC()).width, 1);

    Indexed<PictureBox> master;
    for (int k = 0; k < 3; ++k) master.Add(f);
    EXPECT_EQ(master(2).Index(), 2);
    master(1).SetVisible(false);
    EXPECT_FALSE(master(1).widget()->isVisible());
  }
  EXPECT_EQ(gdi::LiveCounts().dcs, before.dcs);
  EXPECT_EQ(gdi::LiveCounts().bitmaps, before.bitmaps);
}

TEST(Labels, TransparentAutoSizedUnderPictureBoxes) {
  Recorded f;
  f.SetBackColor(gdi::RGB(0, 0, 128));
  f.Move(0, 0, 200, 100);
  f.label.SetAutoSize(true);
  f.label.SetFont("ＭＳ Ｐゴシック", 13);
  f.label.SetForeColor(gdi::RGB(255, 255, 127));
  f.label.Move(4, 4);
  f.label.SetCaption("17/140 C:\\写真\\a.jpg");
  EXPECT_EQ(QFontInfo(f.label.widget()->font()).family(), "IPAPGothic");
  EXPECT_EQ(QFontInfo(f.label.widget()->font()).pixelSize(), 13);
  const int wide = f.label.Width();
  f.label.SetCaption("1/140");
  EXPECT_LT(f.label.Width(), wide);
  EXPECT_GT(f.label.Height(), 0);

  f.box.Move(40, 0, 100, 100);  // covers the right part of where text could be
  f.box.SetBackColor(gdi::RGB(0, 255, 0));
  f.label.SetCaption("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  f.Show();
  const QImage shot = f.widget()->grab().toImage();
  bool text = false;
  for (int y = 4; y < 4 + f.label.Height(); ++y)
    for (int x = 4; x < 40; ++x) text |= Pixel(shot, x, y) == 0xFFFF7Fu;
  EXPECT_TRUE(text) << "the label's text shows where nothing covers it";
  EXPECT_EQ(Pixel(shot, 2, 2), 0x000080u) << "transparent: the form shows around the text";
  for (int y = 4; y < 4 + f.label.Height(); ++y) EXPECT_EQ(Pixel(shot, 50, y), 0x00FF00u) << "under the box";
}

// A pacing clock that never waits: it jumps to the slot asked for and writes the wait down.
struct FakePacingClock {
  PacingClock::TimePoint now{std::chrono::seconds(1000)};
  std::vector<PacingClock::TimePoint> waits;
  PacingClock Clock() {
    return PacingClock{[this] { return now; },
                       [this](PacingClock::TimePoint until) {
                         waits.push_back(until);
                         now = until;
                       }};
  }
};

TEST(PictureBoxes, OnlyAChangedFrameTakesARefreshSlot) {
  Recorded f;
  f.Move(0, 0, 200, 150);
  f.box.Move(10, 20, 64, 48);
  f.Show();
  ASSERT_TRUE(PumpUntil([&] { return f.box.widget()->isVisible(); }));
  DoEvents();
  FakePacingClock clock;
  const PacingClock real = SetPacingClock(clock.Clock());
  const gdi::HDC dc = f.box.hDC();
  int refreshes = 0;
  gdi::SetRecorder([&](const gdi::DrawCall& c) { refreshes += c.op == gdi::DrawCall::Op::Refresh; });
  auto frame = [&](gdi::COLORREF colour) {
    gdi::FillBox(dc, 0, 0, 63, 47, colour);
    f.box.Refresh();
    DoEvents();
  };
  auto shown = [&] { return Pixel(f.widget()->grab().toImage(), 10 + 30, 20 + 30); };

  frame(gdi::RGB(10, 0, 0));  // the first frame has nothing to wait for
  EXPECT_TRUE(clock.waits.empty());
  const auto start = clock.now;

  frame(gdi::RGB(20, 0, 0));  // a changed frame waits for the next slot
  ASSERT_EQ(clock.waits.size(), 1u);
  const auto period = clock.waits[0] - start;
  EXPECT_GT(period, std::chrono::milliseconds(1));
  EXPECT_LT(period, std::chrono::milliseconds(100));

  // A run of frames that show nothing new: no slot, no wait, however many.
  for (int i = 0; i < 50; ++i) frame(gdi::RGB(20, 0, 0));
  EXPECT_EQ(clock.waits.size(), 1u);
  EXPECT_EQ(clock.now, start + period);

  // A drawing that ends on the picture already shown is nothing new either.
  gdi::FillBox(dc, 5, 5, 9, 9, gdi::RGB(0, 0, 255));
  frame(gdi::RGB(20, 0, 0));
  EXPECT_EQ(clock.waits.size(), 1u);

  // One pixel changed: the frame is shown and takes the next slot.
  gdi::FillBox(dc, 63, 47, 63, 47, gdi::RGB(0, 0, 255));
  f.box.Refresh();
  ASSERT_EQ(clock.waits.size(), 2u);
  EXPECT_EQ(clock.waits[1], start + 2 * period);
  EXPECT_EQ(Pixel(f.widget()->grab().toImage(), 10 + 63, 20 + 47), 0x0000FFu);

  // Once the box was painted by other means (here the grab; an expose or a new size likewise),
  // the screen may hold anything: the same image is shown again and takes its slot.
  f.box.Refresh();
  ASSERT_EQ(clock.waits.size(), 3u);
  EXPECT_EQ(clock.waits[2], start + 3 * period);
  f.box.Refresh();
  EXPECT_EQ(clock.waits.size(), 3u);

  // Time has passed since: the next changed frame is shown without waiting, and the one after
  // waits one period from it.
  clock.now += 10 * period;
  frame(gdi::RGB(30, 0, 0));
  EXPECT_EQ(clock.waits.size(), 3u);
  frame(gdi::RGB(40, 0, 0));
  ASSERT_EQ(clock.waits.size(), 4u);
  EXPECT_EQ(clock.waits[3], start + 14 * period);
  EXPECT_EQ(shown(), 0x280000u);

  f.box.SetVisible(false);
  f.box.SetVisible(true);
  DoEvents();
  frame(gdi::RGB(40, 0, 0));
  EXPECT_EQ(clock.waits.size(), 5u);

  // Every Refresh still reaches the recorder, shown or not.
  EXPECT_EQ(refreshes, 2 + 50 + 1 + 1 + 2 + 2 + 1);
  gdi::SetRecorder({});
  SetPacingClock(real);
}

// The fingerprint Refresh compares frames by: the same pixels give the same print; a change
// anywhere, a swap of two equal-sized pieces or another size for the same bytes gives another.
TEST(PictureBoxes, FingerprintTellsFramesApart) {
  constexpr int W = 203, H = 61;  // rows and the whole frame end off the 64-byte stripes
  std::vector<uint32_t> base(size_t(W) * H);
  for (size_t i = 0; i < base.size(); ++i) base[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const auto print = [](std::vector<uint32_t>& px, int w, int h, int stride) {
    return SurfaceFingerprint(gdi::Surface{px.data(), w, h, stride});
  };
  auto copy = base;
  const uint64_t p0 = print(copy, W, H, W);
  EXPECT_EQ(print(copy, W, H, W), p0);
  EXPECT_NE(p0, print(copy, H, W, H)) << "same bytes, other size";

  struct Change {
    const char* what;
    std::function<void(std::vector<uint32_t>&)> apply;
  };
  const Change changes[] = {
      {"first pixel", [](auto& v) { v[0] ^= 1; }},
      {"last pixel", [](auto& v) { v.back() ^= 0x800000; }},
      {"a pixel in the middle", [](auto& v) { v[v.size() / 2] ^= 0x10; }},
      {"top bit of the unused byte", [](auto& v) { v[77] ^= 0x80000000u; }},
      {"two 16-pixel runs swapped in one 1 KB block",
       [](auto& v) { std::swap_ranges(v.begin() + 16, v.begin() + 32, v.begin() + 64); }},
      {"two rows swapped", [](auto& v) { std::swap_ranges(v.begin(), v.begin() + W, v.begin() + 5 * W); }},
      {"the same change at two places",
       [](auto& v) {
         v[1000] ^= 0x80;
         v[3000] ^= 0x80;
       }},
  };
  for (const Change& c : changes) {
    auto changed = base;
    c.apply(changed);
    EXPECT_NE(print(changed, W, H, W), p0) << c.what;
  }

  // A surface whose rows lie further apart than its width: only the pixels inside count.
  std::vector<uint32_t> padded(size_t(W + 5) * H, 0xFF123456u);
  for (int y = 0; y < H; ++y) std::copy_n(base.begin() + y * W, W, padded.begin() + y * (W + 5));
  const uint64_t wide = print(padded, W, H, W + 5);
  for (int y = 0; y < H; ++y) padded[size_t(y) * (W + 5) + W] = 0xFF000000u;
  EXPECT_EQ(print(padded, W, H, W + 5), wide);
  padded[size_t(H / 2) * (W + 5) + 7] ^= 1;
  EXPECT_NE(print(padded, W, H, W + 5), wide);
}

TEST(PictureBoxes, FingerprintIsTheSameWithAndWithoutAvx2) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 here";
  std::vector<uint32_t> px(size_t(331) * 97);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2246822519u);
  // Sizes that end inside and on the stripes the kernels read at once, rows padded and not.
  const struct {
    int w, h, stride;
  } cases[] = {{331, 97, 331}, {1, 1, 1}, {16, 4, 16}, {17, 3, 17}, {64, 64, 64}, {100, 50, 131}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " stride " + std::to_string(c.stride));
    const gdi::Surface s{px.data(), c.w, c.h, c.stride};
    const uint64_t avx2 = SurfaceFingerprint(s);
    UsePlainFingerprintOnly(true);
    const uint64_t plain = SurfaceFingerprint(s);
    UsePlainFingerprintOnly(false);
    EXPECT_EQ(avx2, plain);
  }
}

TEST(Program, MsgBoxGoesToItsHandlerAndScreenUnits) {
  std::vector<MsgBoxCall> calls;
  SetMsgBoxHandler([&](const MsgBoxCall& c) {
    calls.push_back(c);
    return vbOK;
  });
  EXPECT_EQ(MsgBox("画像ﾌｧｲﾙを設定して下さい。", vbOKOnly + vbExclamation, "Marovinta"), vbOK);
  SetMsgBoxHandler({});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "画像ﾌｧｲﾙを設定して下さい。");
  EXPECT_EQ(calls[0].buttons, 48);
  EXPECT_EQ(calls[0].title, "Marovinta");
  EXPECT_EQ(TwipsPerPixelX, 15);
  EXPECT_GT(ScreenWidthPx(), 0);
  EXPECT_GT(ScreenHeightPx(), 0);
  EXPECT_FALSE(PacedPresentation());
}

struct Ended {};

TEST(Program, EndGoesThroughTheReplaceableHandler) {
  int ended = 0;
  EndHandler old = SetEndHandler([&] {
    ++ended;
    throw Ended{};
  });
  EXPECT_THROW(End(), Ended);
  SetEndHandler(std::move(old));
  EXPECT_EQ(ended, 1);
}

// A transition's frame loop inside an image-timer tick: draw, refresh, yield. A key timer calls
// End inside one of the yields; End never returns there.
[[noreturn]] void RunTransitionThatEnds() {
  Recorded f;
  f.box.Move(0, 0, 8, 8);
  f.Show();
  Timer image(f, 1);
  Timer key(f, 1);
  key.OnTimer = [] { End(); };
  image.OnTimer = [&] {
    int frame = 0;
    PumpUntil([&] {
      gdi::FillBox(f.box.hDC(), 0, 0, 7, 7, frame);
      f.box.Refresh();
      if (frame++ == 0) key.SetEnabled(true);
      return false;
    });
    std::_Exit(7);
  };
  image.SetEnabled(true);
  PumpUntil([] { return false; });
  std::_Exit(8);
}

TEST(ProgramDeathTest, EndFromDeepInsideATransitionEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTransitionThatEnds(), ::testing::ExitedWithCode(0), "");
}

TEST(Screen, BorderlessFullScreenFormShowsItsPictureOnXvfb) {
  testing::Xvfb xvfb("640x480x24");
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  testing::Child demo({MAROVINTA_BIN_DIR "/toolkit_demo", "show"}, testing::XcbEnv(xvfb.display()));
  ASSERT_EQ(demo.ReadLine(), "ready");
  const int wrong = testing::WaitForScreen(xvfb.display(), 640, 480, [](const std::vector<uint32_t>& shot) {
    int off = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inBox = x >= 100 && x < 260 && y >= 80 && y < 200;
        const uint32_t want = inBox ? testing::DemoPixel(x - 100, y - 80, 160, 120) : 0x204060u;
        off += shot[y * 640 + x] != want;
      }
    return off;
  });
  EXPECT_EQ(wrong, 0) << "pixels off the known picture on a 0x204060 screen";
}

}  // namespace
}  // namespace mv::tk
