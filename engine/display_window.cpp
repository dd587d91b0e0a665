#include "engine/display_window.h"

#include <QIcon>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/compose.h"
#include "engine/password.h"
#include "engine/preview.h"
#include "platform/files/paths.h"
#include "platform/pictures/pictures.h"
#include "platform/system/memory.h"
#include "platform/system/numbers.h"
#include "platform/system/verbose.h"
#include "platform/toolkit/screen_scale.h"
#include "platform/winmgr/winmgr.h"
#include "transitions/transition_table.h"

namespace mv {
namespace {

// The caption's font: 9.75 points at 96 pixels per inch.
constexpr std::string_view kCaptionFont = "ＭＳ Ｐゴシック";
constexpr int kCaptionFontPx = 13;
// The caption's distance from the window's left and top edges.
constexpr int kCaptionInsetTwips = 60;

// Clears Busy_Flg however a picture change ends.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

gdi::COLORREF Inverse(gdi::COLORREF c) {
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
  return gdi::RGB(255 - r, 255 - g, 255 - bl);
}

}  // namespace

std::string SequenceCaption(int16_t trans_no, std::string_view path, bool cd_polled, bool at_start,
                            const Bgm& bgm) {
  std::string s = std::to_string(trans_no) + "/140";
  if (!cd_polled) return s + " " + files::ToUtf8(path);
  s += " CD ";
  if (at_start) return s;
  return s + files::ToUtf8(bgm.Cd_Pos) + " Track " + files::ToUtf8(bgm.Cd_Track) + "/" +
         files::ToUtf8(bgm.Cd_Tracks);
}

DisplayWindow::DisplayWindow(Program& program)
    : tk::Form(std::string(kShowCaption)),
      program(program),
      bgm(program.opt),
      show{program.opt.effect, tv, geo, fx, *this} {
  SetBorderless(true);
  SetShowInTaskbar(false);
  SetOverDesktop(true);
  SetKeyPreview(true);
  SetGrabKeyboard(true);
  QPixmap icon;
  const std::string_view jpeg = PreviewPictureBytes(0);
  if (icon.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<uint>(jpeg.size())))
    widget()->setWindowIcon(QIcon(icon));

  Pic_Dumy.SetVisible(false);
  Pic_DD.SetVisible(false);
  Pic_D.SetVisible(false);
  Pic_D.SetAutoSize(true);

  lbl_Seq.SetTransparent(true);
  lbl_Seq.SetFitInk(false);
  lbl_Seq.SetAutoSize(true);
  lbl_Seq.SetFont(kCaptionFont, tk::DesktopTextPx(kCaptionFontPx));
  lbl_Seq.Move(kCaptionInsetTwips / tk::TwipsPerPixelX, kCaptionInsetTwips / tk::TwipsPerPixelY);
  lbl_Seq.SetCaption("99/99");

  Timer1.OnTimer = [this] { bgm.Timer1Tick(); };
  Timer2.OnTimer = [this] { bgm.Timer2Tick(*this); };
  Timer3.OnTimer = [this] { Timer3_Timer(); };
  Display.OnMouseDown = [this](int button, int shift, float x, float y) {
    Display_MouseDown(button, shift, x, y);
  };
  Display.OnMouseMove = [this](int button, int shift, float x, float y) {
    Display_MouseMove(button, shift, x, y);
  };
}

DisplayWindow::~DisplayWindow() {
  // No timer may tick into a window that is going.
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
}

// --- The display start ----------------------------------------------------------------------

void DisplayWindow::OnLoad() {
  const Settings& opt = program.opt;
  // Before the hand-over file is written, so that no ending leaves it behind.
  end_signals.emplace([this](int) { EndShow(); });
  // The pictures' large blocks go back to the system as soon as they are freed, so the resident
  // memory of the show does not creep up change after change.
  KeepLargeBlocksMapped();
  if (StartedWithS()) winmgr::ShowCursor(0);
  Move(0, 0, tk::ScreenWidthPx(), tk::ScreenHeightPx());

  SetBackColor(opt.effect.back_color);
  lbl_Seq.SetBackColor(opt.effect.back_color);
  Display.SetBackColor(opt.effect.back_color);
  Pic_D.SetBackColor(opt.effect.back_color);
  Pic_DD.SetBackColor(opt.effect.back_color);
  lbl_Seq.SetForeColor(Inverse(opt.effect.back_color));
  lbl_Seq.SetCaption("");

  geo.height = opt.Size_H;
  geo.width = opt.Size_W;
  geo.half_width = W() / 2.0;
  geo.half_height = H() / 2.0;
  Display.SetHeight(H());
  Display.SetWidth(W());
  Pic_DD.SetHeight(H());
  Pic_DD.SetWidth(W());

  orders.Img.Refill = true;
  orders.Trans.Refill = true;
  Img_No = 1;
  if (opt.Img_Order == 1) PickRandomImage(orders, program.start.Img_Cnt, Img_No);
  // The window is not shown yet: no input can come, and the start runs no events.
  Loading = true;
  ComposePicture(Img_No);  // Pic_DD is still clear from its colour and size
  pics.Buf_Toggle = 0;
  HandOver();

  NextPicture();
  ComposePicture(Img_No);
  pics.Buf_Toggle = 1;
  HandOver();
  Loading = false;
  ReturnFreedMemory();

  Display.Move(CLng((tk::ScreenWidthPx() - W()) / 2.0), CLng((tk::ScreenHeightPx() - H()) / 2.0), W(), H());
  tv.frame = 0;
  Timer3.SetInterval(opt.Interval_Sec == 0 ? 1 : opt.Interval_Sec * 1000);
  fx.transition_done = false;
  lbl_Seq.SetAutoSize(true);

  if (opt.Bgm_Kind == 1) {
    bgm.OpenCd();
    Timer2.SetEnabled(true);
  } else if (opt.Bgm_Kind == 2) {
    switch (MusicFileKind(opt.Bgm_File)) {
      case MusicFile::Wav:
        bgm.PlayWave();
        break;
      case MusicFile::Mp3:
        bgm.PlayMp3();
        Timer1.SetEnabled(true);
        break;
      case MusicFile::Other:
        break;
    }
  }

  NextTransition();
  SetCaption(true);

  Show();
  if (winmgr::IsWindowsNT())
    winmgr::SetTranslucency(hWnd(), static_cast<uint8_t>(ClampTo<int16_t>(opt.Alpha, 0, 255)));
  winmgr::SetWindowPos(hWnd(), winmgr::HWND_TOPMOST, 0, 0, 0, 0,
                       winmgr::SWP_NOMOVE | winmgr::SWP_NOSIZE | winmgr::SWP_NOACTIVATE);
  // Once the show stands: connecting to the bus does not hold up its first picture.
  lock_requests.emplace([this](session::LockRequest) { EndShow(); });
  RunTransitionAndPrefetch();
  Timer3.SetEnabled(true);
}

// --- The picture change ---------------------------------------------------------------------

const std::string& DisplayWindow::PicturePath(int16_t i) const {
  static const std::string none;
  const std::vector<std::string>& list = program.start.Img_List;
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : none;
}

void DisplayWindow::RequestPicture(int16_t i) {
  const Settings& opt = program.opt;
  pictures::DecodeOptions o;
  o.back = opt.effect.back_color;
  // The decode needs no more pixels than the picture is drawn with, placed by its own size.
  o.drawn = DrawnSizeOn(W(), H(), opt.Fit_Mode != 0);
  decoder.Start(PicturePath(i), std::move(o));
}

void DisplayWindow::ComposePicture(int16_t i) {
  const Settings& opt = program.opt;
  const auto began = std::chrono::steady_clock::now();
  // The picture decoded ahead is taken when it is this one.
  if (decoder.Requested() != PicturePath(i) || PicturePath(i).empty()) RequestPicture(i);
  // Events run while the picture is decoded, so input ends the show at once; a show closed
  // meanwhile ends the program inside DoEvents, before anything more is drawn.
  std::optional<pictures::DecodedPicture> picture = decoder.Take([this] {
    if (!Loading) DoEvents();
  });
  // A file that cannot be loaded leaves Pic_D empty, all background colour, at its last size.
  Pic_D.SetPicture(gdi::UniqueBitmap());
  int span_w = 0, span_h = 0;
  if (picture) {
    Pic_D.SetPicture(gdi::UniqueBitmap(pictures::ToBitmap(std::move(picture->pixels))));
    Pic_D.Move(0, 0, picture->width, picture->height);
    span_w = picture->span_width;
    span_h = picture->span_height;
    picture.reset();
  }
  Org_W = static_cast<float>(Pic_D.Width());
  Org_H = static_cast<float>(Pic_D.Height());
  // Pic_DD is cleared to the background first; a picture with a side of 0 gives the background
  // only (no division by zero).
  ComposeReduced(Pic_DD.hDC(), Pic_D.Picture(), Pic_D.Width(), Pic_D.Height(), span_w, span_h, W(), H(),
                 opt.Fit_Mode != 0, opt.effect.back_color);
  Pic_D.SetPicture(gdi::UniqueBitmap());
  Pic_DD.Refresh();
  if (Verbose()) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    VerboseLog("picture composed: " + files::ToUtf8(PicturePath(i)) + ": " + std::to_string(ms.count()) +
               " ms after the change asked for it");
  }
}

int16_t DisplayWindow::FollowingPicture(int16_t from) {
  if (program.opt.Img_Order == 1) {
    PickRandomImage(orders, program.start.Img_Cnt, from);
    return from;
  }
  return from >= program.start.Img_Cnt ? 1 : static_cast<int16_t>(from + 1);
}

void DisplayWindow::PrefetchNextPicture() {
  const int16_t next = FollowingPicture(Img_No);
  if (program.opt.Img_Order == 1) Drawn_Img = next;
  RequestPicture(next);
}

void DisplayWindow::RunTransitionAndPrefetch() {
  const bool random_pictures = program.opt.Img_Order == 1;
  if (!random_pictures) PrefetchNextPicture();
  RunCurrentTransition();
  if (random_pictures) PrefetchNextPicture();
}

void DisplayWindow::HandOver() {
  HandOverPicture(pics, HandOverTo::NewBuffer, Pic_Dumy.hDC(), Pic_DD.hDC(), HandOverPath());
}

void DisplayWindow::NextTransition() {
  if (program.opt.Trans_Order == 0)
    ++Trans_No;
  else
    PickRandomTransition(orders, Trans_No);
}

void DisplayWindow::RunCurrentTransition() {
  RunTransition(show, Trans_No);
  if (Trans_No == kTransitionCount && program.opt.Trans_Order == 0 && fx.transition_done) Trans_No = 0;
}

void DisplayWindow::HandOverToMirrorBuffer(gdi::HDC picture_dc) {
  HandOverPicture(pics, HandOverTo::MirrorBuffer, picture_dc, picture_dc, HandOverPath());
}

void DisplayWindow::NextPicture() {
  if (Drawn_Img != 0) {  // drawn from the bag when its decode began
    Img_No = Drawn_Img;
    Drawn_Img = 0;
  } else {
    Img_No = FollowingPicture(Img_No);
  }
}

void DisplayWindow::SetCaption(bool at_start) {
  lbl_Seq.SetCaption(SequenceCaption(Trans_No, PicturePath(Img_No), Timer2.Enabled(), at_start, bgm));
}

void DisplayWindow::Timer3_Timer() {
  if (Busy_Flg) return;
  const BusyScope busy(Busy_Flg);
  fx.transition_done = false;
  NextTransition();
  tv.frame = 0;
  pics.Buf_Toggle ^= 1;
  NextPicture();
  SetCaption(false);
  ComposePicture(Img_No);
  HandOver();
  ReturnFreedMemory();
  RunTransitionAndPrefetch();
}

// --- Closing -------------------------------------------------------------------------------

void DisplayWindow::OnQueryUnload(int& /*cancel*/, int /*unloadMode*/) {
  fx.stop_requested = true;
  DeleteHandOverFile();
}

void DisplayWindow::DoEvents() {
  tk::DoEvents();
  // Closed from outside between two frames: the program ends here, so the running transition
  // never draws into the closed window.
  if (!Loaded()) tk::End();
}

void DisplayWindow::Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- Input and the end of the show ----------------------------------------------------------

void DisplayWindow::OnKeyDown(int16_t& keyCode, int16_t /*shift*/) {
  if (program.opt.Bgm_Kind == 1 && keyCode == tk::vk::Left) {
    bgm.PlayPrevTrack();
  } else if (program.opt.Bgm_Kind == 1 && keyCode == tk::vk::Right) {
    bgm.PlayNextTrack();
  } else {
    EndShow();
  }
}

void DisplayWindow::OnMouseDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {
  if (program.opt.Lock_Mode == 0) EndShow();
}

void DisplayWindow::Display_MouseDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {
  if (program.opt.Lock_Mode == 0) EndShow();
}

void DisplayWindow::OnMouseMove(int /*button*/, int /*shift*/, float x, float y) {
  MouseMoveRule(Form_Mouse, x, y);
}

void DisplayWindow::Display_MouseMove(int /*button*/, int /*shift*/, float x, float y) {
  MouseMoveRule(Display_Mouse, x, y);
}

void DisplayWindow::MouseMoveRule(MouseFirstPoint& p, float x, float y) {
  if (program.opt.Lock_Mode == 1 || program.start.Command.empty()) return;
  if (!p.Mouse_Set) {
    p.Mouse_X0 = x;
    p.Mouse_Y0 = y;
    p.Mouse_Set = true;
    return;
  }
  // Only a move in both directions ends the show.
  if (x != p.Mouse_X0 && y != p.Mouse_Y0) {
    p.Mouse_Set = false;
    EndShow();
  }
}

void DisplayWindow::EndShow() {
  const Settings& opt = program.opt;
  if (StartedWithS() && !winmgr::IsWindowsNT()) {
    winmgr::ShowCursor(1);
    // The password dialog needs the keyboard the show holds.
    SetGrabKeyboard(false);
    const bool accepted = VerifyScreenSavePassword(opt.Data_Dir, hWnd());
    SetGrabKeyboard(true);
    if (!accepted) {
      winmgr::ShowCursor(0);
      return;
    }
  }
  if (Timer2.Enabled()) {
    Timer2.SetEnabled(false);
    bgm.StopCd();
  }
  if (opt.Bgm_Kind == 2) {
    switch (MusicFileKind(opt.Bgm_File)) {
      case MusicFile::Wav:
        bgm.StopWave();
        break;
      case MusicFile::Mp3:
        bgm.StopMp3();
        break;
      case MusicFile::Other:
        break;
    }
  }
  if (StartedWithS()) {
    winmgr::SetSaverStopped(true);
    winmgr::ShowCursor(1);
  }
  winmgr::SystemParametersInfoA(winmgr::SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0);
  Unload();
  tk::End();
}

}  // namespace mv
