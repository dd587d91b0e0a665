/*
 * Edits the program's settings in place: the current group's options go into the controls, and on
 * a group switch or save they are copied back into that group's arrays, with its picture list
 * written from the list box rows. Each row shows a UTF-8 path and keeps the stored CP932 path as
 * its tag. SelectGroup stores the group being left, then loads and shows the new one. Commands run
 * through lbl_Cmd_MouseUp one at a time under Busy_Flg. A row click starts a background decode
 * that a timer polls, and the result is drawn only if that row is still selected. Saving writes
 * the list file and the settings and ends the program, or names the files that failed and keeps
 * the window open.
 */
#include "windows/settings_window.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/compose.h"
#include "engine/settings_store.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/pictures/pictures.h"
#include "platform/system/numbers.h"
#include "platform/toolkit/dialogs.h"
#include "platform/winmgr/winmgr.h"
#include "windows/picture_folder_scan.h"
#include "windows/schedule_window.h"

namespace mv::windows {

namespace {

// These texts go into dialogs and message boxes as they stand; only stored paths pass through
// Utf8.
constexpr std::string_view kOpenTitle = "ﾌｧｲﾙを開く";
constexpr std::string_view kFolderTitle = "フォルダーをクリックして選択状態にしてから ＯＫ を押してください";
constexpr std::string_view kPathRefused = "このﾌｧｲﾙは設定できません。";
constexpr std::string_view kFolderRefused = "このﾌｫﾙﾀﾞは使えません。";
constexpr std::string_view kScanRefused = "次のﾌｧｲﾙは追加しませんでした。";
constexpr std::string_view kMoreRefused = "ほか";
// The refused files a message names one by one; the rest it counts.
constexpr size_t kRefusedNamed = 10;
constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";
constexpr std::string_view kListFailed = "画像ﾌｧｲﾙのﾘｽﾄを保存できませんでした。";
// The longest path the INI reader gives back whole.
constexpr size_t kMaxIniValue = 255;
// What the transparent parts of a picture show in its thumbnail.
constexpr gdi::COLORREF kThumbnailBack = 0x00C0FFC0;

// Converts a stored CP932 path for display; list rows show this text and keep the CP932 original
// as their tag.
std::string Utf8(std::string_view cp932) {
  return files::ToUtf8(cp932);
}

// The thumbnail of a picture of its own size: the longer side 89 pixels (the width of a square
// one), the other in proportion, halves to even; a very thin picture still gets a line.
QSize ThumbnailSize(QSize own) {
  // Example: a 400*300 picture gives tw 89 and th 66.75, which CLng makes 67, so 89*67. A 1000*5
  // picture gives th 0.445, rounded to 0 and raised to 1. A square 50*50 goes to the else branch
  // and gets 89*89.
  const double w = own.width(), h = own.height();
  double tw = 89, th = 89;
  if (w > h)
    th = h * 89 / w;
  else
    tw = w * 89 / h;
  return QSize(std::max(1, static_cast<int>(CLng(tw))), std::max(1, static_cast<int>(CLng(th))));
}

}  // namespace

SettingsWindow::SettingsWindow(Program& program_in)
    : tk::Form(std::string(kSettingsCaption)),
      program(program_in),
      pics(WindowPictures::Get()),
      Pic_Mbl(*this),
      Image1(*this),
      ImgExit(*this),
      lbl_Title(*this),
      Pic_B(*this, *this, true) {
  Build();
  // The timer is enabled only by List_1_Click and stopped by TakeThumbnail or CancelThumbnail, so
  // ticks between those do nothing.
  thumbnail_poll_.OnTimer = [this] { TakeThumbnail(); };
}

SettingsWindow::~SettingsWindow() = default;

// --- Load and unload ---------------------------------------------------------------------------

void SettingsWindow::OnLoad() {
  // The title strip plus Pic_B, centred.
  CentreOnScreen(*this, Pic_B.Width(), Pic_B.Height() + 20);
  // Long paths scroll sideways.
  List_1->SetHorizontalExtent(List_1->Width() + 600);
  // The marble under every panel, the header bars' picture.
  TileTexture(Pic_B);
  drag.Drag_Flg = 0;
  for (int k = 0; k < Pic_C.size(); ++k) TileTexture(Pic_C(k));
  for (int k = 0; k < Img_H.size(); ++k) Img_H(k).SetPicture(pics.header);
  // The current group's options and list, the empty thumbnail's edge, which groups hold pictures.
  SelectGroup(program.opt.Cur_Group);
  DrawBorder(Pic_K->Box(), EDGE_RAISED);
  Pic_K->Update();
  MarkGroups();
  // The track items; the text ShowSettings put in stays.
  for (int i = 0; i <= 30; ++i) BGM_Repeat->AddItem(i == 0 ? std::string() : std::to_string(i));
  // The command faces released, the count and the pointer; then the window opens out of the
  // pointer.
  for (int k = 0; k <= 10; ++k)
    if (Img_Cmd.has(k)) Img_Cmd(k).SetPicture(pics.buttonReleased);
  SetCountCaption();
  SetMouseIcons();
  AnimateOpenFromCursor(*this, Open_X, Open_Y);
}

void SettingsWindow::OnUnload(int&) {
  // The window goes at once: a thumbnail still decoding is given up, not waited for.
  CancelThumbnail();
  AnimateClose(hWnd(), Open_X, Open_Y);
}

void SettingsWindow::TileTexture(tk::Panel& panel) {
  windows::TileTexture(panel, Pic_Mbl);
}

void SettingsWindow::SetMouseIcons() {
  for (int g = 0; g < lbl_Group.size(); ++g) lbl_Group(g).SetMouseIcon(Cursor());
  for (int k = 0; k <= 10; ++k)
    if (lbl_Cmd.has(k)) lbl_Cmd(k).SetMouseIcon(Cursor());
  for (auto* images : {&Img_Pic_Size, &Img_Pre, &Img_Fit_G, &Img_Kind, &Img_Kind_Disp, &Img_Lock, &Img_BGM})
    for (int i = 0; i < images->size(); ++i) (*images)(i).SetMouseIcon(Cursor());
  for (auto* labels : {&lbl_Size_Kbn, &lbl_Pre, &lbl_Fit_G, &lbl_Kind, &lbl_Kind_Disp, &lbl_Lock, &lbl_BGM})
    for (int i = 0; i < labels->size(); ++i) (*labels)(i).SetMouseIcon(Cursor());
  BGM_Repeat->SetMouseIcon(Cursor());
  Intval->SetMouseIcon(Cursor());
  List_1->SetMouseIcon(Cursor());
  Kaiten->SetMouseIcon(Cursor());
  ImgExit.SetMouseIcon(Cursor());
}

// --- Groups --------------------------------------------------------------------------------------

void SettingsWindow::MarkGroups() {
  for (int16_t g = 0; g < kGroups; ++g) {
    // The count is read from each group's list file on disk, not from List_1, which holds only the
    // current group.
    const bool filled = PictureListCount(program.opt, g, MissingFile::Leave) >= 1;
    lbl_Group(g).SetForeColor(filled ? kBrightRed : kBlack);
  }
}

bool SettingsWindow::WriteListFile(int16_t g) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(List_1->ListCount()));
  // The tags are written, not the displayed UTF-8 text, so the file gets the paths as stored.
  for (int i = 0; i < List_1->ListCount(); ++i) paths.push_back(List_1->ItemTag(i));
  return WritePictureList(program.opt, g, paths);
}

void SettingsWindow::SelectGroup(int16_t g) {
  Settings& s = program.opt;
  if (g != s.Cur_Group) {
    // StoreControls writes into the slot of s.Cur_Group, so it must run before Cur_Group changes.
    StoreControls();
    // The group left keeps its list on disk; when that fails, the window stays on it.
    if (!WriteListFile(s.Cur_Group)) {
      tk::MsgBox(std::string(kListFailed) + "\n" + Utf8(PictureListPath(s, s.Cur_Group)),
                 tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
      return;
    }
    // List_1 still holds the old group's rows here, so its count colours that group's label before
    // the list is reloaded.
    if (lbl_Group.has(s.Cur_Group))
      lbl_Group(s.Cur_Group).SetForeColor(List_1->ListCount() == 0 ? kBlack : kBrightRed);
  }
  for (int k = 0; k < Img_Group.size(); ++k) Img_Group(k).SetPicture(pics.markOff);
  if (Img_Group.has(g)) Img_Group(g).SetPicture(pics.markOn);
  s.Cur_Group = g;
  // ShowSettings then pushes the current options into the controls; its setters write the same
  // values back to program.opt.
  ApplyGroup(s, g);
  ShowSettings();

  List_1->Clear();
  // Each row shows the UTF-8 text and keeps the CP932 path as its tag for WriteListFile and the
  // decoder.
  for (const std::string& path : ReadPictureList(s, g)) List_1->AddItem(Utf8(path), path);
  SetCountCaption();
  F_Size->SetCaption("");
  HideRemoveButton();
  // The old group's thumbnail and any decode for it go, and the Remove button hides until a row is
  // clicked.
  EmptyThumbnail();
}

void SettingsWindow::ShowSettings() {
  const Settings& s = program.opt;
  // Each setter marks its option images and writes the value into program.opt; SetPreview with 0
  // also empties the thumbnail.
  SetPreview(s.Preview_Mode);
  SetFit(s.Fit_Mode);
  SetSizeKind(s.Size_Kind);
  SetTransOrder(s.Trans_Order);
  SetImageOrder(s.Img_Order);
  Intval->SetValue(s.Interval_Sec);
  lbl_Time->SetCaption(std::to_string(s.Interval_Sec));
  lbl_C->SetBackColor(s.effect.back_color);
  SetLock(s.Lock_Mode);
  SetBgmKind(s.Bgm_Kind);
  // Track 0 shows as empty text, which is BGM_Repeat's blank row 0.
  BGM_Repeat->SetText(s.Repeat_Track == 0 ? std::string() : std::to_string(s.Repeat_Track));
  SetMusicPath(s.Bgm_File);
  Kaiten->SetValue(s.effect.turn_speed);
  lbl_Kaiten->SetCaption(std::to_string(s.effect.turn_speed));
  HS_Trans->SetValue(s.Alpha);
  lbl_Trans->SetCaption(std::to_string(s.Alpha));
}

void SettingsWindow::StoreControls() {
  Settings& s = program.opt;
  const int16_t g = s.Cur_Group;
  // A group outside 0..kGroups-1 stores nothing.
  if (g < 0 || g >= kGroups) return;
  // Option choices come from program.opt, where the setters keep them; the interval, colour,
  // track, speed and transparency are read from their controls.
  s.Grp_Preview[g] = s.Preview_Mode;
  s.Grp_Size[g] = s.Size_Kind;
  s.Grp_Fit[g] = s.Fit_Mode;
  s.Grp_Trans_Seq[g] = s.Trans_Order;
  s.Grp_Img_Seq[g] = s.Img_Order;
  s.Grp_Secs[g] = static_cast<int16_t>(Intval->Value());
  s.Grp_Color[g] = lbl_C->BackColor();
  s.Grp_Bgm[g] = s.Bgm_Kind;
  // A numeric track text is rounded; one beyond 16 bits leaves the stored track as it was.
  if (const std::optional<double> track = ParseDecimal(BGM_Repeat->Text())) {
    const double r = std::nearbyint(*track);
    if (r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max())
      s.Grp_Track[g] = static_cast<int16_t>(r);
  } else {
    s.Grp_Track[g] = 0;
  }
  s.Grp_Bgm_File[g] = Fname_Path;
  s.Grp_Speed[g] = static_cast<int16_t>(Kaiten->Value());
  s.Grp_Alpha[g] = static_cast<int16_t>(HS_Trans->Value());
}

// --- Option setters ----------------------------------------------------------------------------

void SettingsWindow::SetTwo(tk::Indexed<tk::Image>& images, int16_t v) {
  if (images.has(v)) images(v).SetPicture(pics.markOn);
  // Only v and v^1 change: for v 0 mark 0 goes on and 1 off, and the reverse for v 1. SetMany
  // instead clears every mark first.
  if (images.has(v ^ 1)) images(v ^ 1).SetPicture(pics.markOff);
}

void SettingsWindow::SetMany(tk::Indexed<tk::Image>& images, int16_t v) {
  for (int i = 0; i < images.size(); ++i) images(i).SetPicture(pics.markOff);
  if (images.has(v)) images(v).SetPicture(pics.markOn);
}

void SettingsWindow::SetPreview(int16_t v) {
  SetTwo(Img_Pre, v);
  program.opt.Preview_Mode = v;
  // Turning preview off clears the size caption and the thumbnail and gives up any decode in
  // progress.
  if (v == 0) {
    F_Size->SetCaption("");
    EmptyThumbnail();
  }
}

void SettingsWindow::SetSizeKind(int16_t v) {
  SetMany(Img_Pic_Size, v);
  program.opt.Size_Kind = v;
}

void SettingsWindow::SetFit(int16_t v) {
  SetTwo(Img_Fit_G, v);
  program.opt.Fit_Mode = v;
}

void SettingsWindow::SetTransOrder(int16_t v) {
  SetTwo(Img_Kind, v);
  program.opt.Trans_Order = v;
}

void SettingsWindow::SetImageOrder(int16_t v) {
  SetTwo(Img_Kind_Disp, v);
  program.opt.Img_Order = v;
}

void SettingsWindow::SetLock(int16_t v) {
  SetTwo(Img_Lock, v);
  program.opt.Lock_Mode = v;
}

void SettingsWindow::SetBgmKind(int16_t v) {
  SetMany(Img_BGM, v);
  program.opt.Bgm_Kind = v;
  // The track box is enabled only for choice 1 (music CD), and the file button only for choice 2
  // (MP3 or WAV files).
  BGM_Repeat->SetEnabled(v == 1);
  lbl_Cmd(static_cast<int>(Command::BgmFile)).SetEnabled(v == 2);
}

// --- Small pieces of the window ----------------------------------------------------------------

void SettingsWindow::SetCountCaption() {
  const int n = List_1->ListCount();
  lbl_Kensu->SetCaption(n > 0 ? std::to_string(n) + " 件" : std::string());
}

void SettingsWindow::SetCountText() {
  lbl_Kensu->SetCaption(std::to_string(List_1->ListCount()) + " 件");
}

void SettingsWindow::HideRemoveButton() {
  lbl_Cmd(static_cast<int>(Command::Remove)).SetVisible(false);
  Img_Cmd(static_cast<int>(Command::Remove)).SetVisible(false);
}

void SettingsWindow::EmptyThumbnail() {
  CancelThumbnail();
  // The box's size stays as the last DrawThumbnail left it; only its picture is replaced and its
  // edge redrawn.
  Pic_K->Box().SetPicture(gdi::UniqueBitmap());
  DrawBorder(Pic_K->Box(), EDGE_RAISED);
  Pic_K->Update();
}

void SettingsWindow::SetMusicPath(std::string cp932) {
  Fname_Path = std::move(cp932);
  lbl_Fname->SetCaption(Utf8(Fname_Path));
}

std::optional<std::string> SettingsWindow::AcceptPath(const std::filesystem::path& host) {
  // The limit is the smaller of a list record's length and the INI value length, since the path
  // may be stored in either.
  if (const std::optional<std::string_view> why =
          Unstorable(host, std::min(ListRecord::kLength, kMaxIniValue))) {
    tk::MsgBox(std::string(kPathRefused) + "\n" + host.string() + "\n" + std::string(*why),
               tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return std::nullopt;
  }
  return files::WindowsPath(host);
}

// --- Commands ----------------------------------------------------------------------------------

void SettingsWindow::lbl_Cmd_MouseDown(int index) {
  if (Img_Cmd.has(index)) Img_Cmd(index).SetPicture(pics.buttonPressed);
}

void SettingsWindow::lbl_Cmd_MouseUp(int index) {
  if (!Img_Cmd.has(index)) return;
  Img_Cmd(index).SetPicture(pics.buttonReleased);
  // One command at a time: the pending events below may hold another button's release.
  if (Busy_Flg) return;
  Busy_Flg = true;
  // Busy_Flg is already set, so a release delivered by these pending events returns at the check
  // above.
  tk::DoEvents();
  switch (static_cast<Command>(index)) {
    case Command::BgmFile:
      ChooseBgmFile();
      break;
    case Command::Save:
      SaveAndExit();
      break;
    case Command::Cancel:
      // CloseAndEnd does not return and clears Busy_Flg itself, so this case skips the reset
      // below.
      return CloseAndEnd();
    case Command::AddFile:
      AddOneFile();
      HideRemoveButton();
      SetCountText();
      break;
    case Command::AddFolder:
      AddFolder();
      SetCountText();
      break;
    case Command::Remove:
      if (List_1->ListIndex() >= 0) {
        List_1->RemoveItem(List_1->ListIndex());
        CancelThumbnail();  // it was the removed row's
        HideRemoveButton();
        SetCountText();
      }
      break;
    case Command::ClearAll:
      // The list is now empty, so the group label turns black and the count is blanked without
      // reading the disk.
      List_1->Clear();
      F_Size->SetCaption("");
      EmptyThumbnail();
      HideRemoveButton();
      if (lbl_Group.has(program.opt.Cur_Group)) lbl_Group(program.opt.Cur_Group).SetForeColor(kBlack);
      lbl_Kensu->SetCaption("");
      break;
    case Command::Schedule: {
      // Busy_Flg stays set while the schedule window is open, so commands, group switches and the
      // exit button here wait.
      ScheduleWindow schedule(program);
      schedule.ShowModal();
      break;
    }
    case Command::BackColor:
      ChooseBackColor();
      break;
    default:
      break;
  }
  Busy_Flg = false;
}

void SettingsWindow::ChooseBgmFile() {
  const auto host = tk::GetOpenFileName(
      this, {std::string(kOpenTitle), "BGMﾌｧｲﾙ (MP3 WAV)", "*.MP3;*.WAV", tk::DialogPlace::Music});
  if (!host) return;
  if (std::optional<std::string> path = AcceptPath(*host)) SetMusicPath(*path);
}

void SettingsWindow::AddOneFile() {
  const auto host = tk::GetOpenFileName(this, {std::string(kOpenTitle), "画像ﾌｧｲﾙ (bmp gif jpg wmf)",
                                               "*.bmp;*.gif;*.jpg;*.wmf", tk::DialogPlace::Pictures});
  if (!host) return;
  if (std::optional<std::string> path = AcceptPath(*host)) List_1->AddItem(Utf8(*path), *path);
}

void SettingsWindow::ChooseBackColor() {
  tk::ChooseColorCall call;
  // The sixteen custom colour slots are filled with system colours 0 to 15. Only lbl_C changes,
  // and StoreControls reads the colour from it later.
  for (int i = 0; i < 16; ++i) call.custom[static_cast<size_t>(i)] = tk::GetSysColor(i);
  if (const std::optional<gdi::COLORREF> color = tk::ChooseColor(this, call)) lbl_C->SetBackColor(*color);
}

void SettingsWindow::AddFolder() {
  const auto host = tk::BrowseForFolder(this, {std::string(kFolderTitle), tk::DialogPlace::Pictures});
  if (!host) return;
  const std::optional<std::string> folder = files::WindowsPath(*host);
  if (!folder) {
    tk::MsgBox(
        std::string(kFolderRefused) + "\n" + host->string() + "\n" + std::string(*Unstorable(*host, 0)),
        tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return;
  }
  // The scan runs pending events through the callback so the window keeps painting; Busy_Flg
  // blocks other commands meanwhile.
  const FolderScan scan = ScanPictureFolder(
      *host, *folder, [] { tk::DoEvents(); },
      [](std::string_view text) { tk::MsgBox(text, tk::vbOKOnly, kMessageTitle); });
  for (const std::string& path : scan.paths) List_1->AddItem(Utf8(path), path);
  HideRemoveButton();
  if (!scan.refused.empty()) {
    std::string text(kScanRefused);
    // Example: 13 refused files list the first 10 by name, then one line with the count of the
    // other 3.
    for (size_t i = 0; i < scan.refused.size() && i < kRefusedNamed; ++i) text += "\n" + scan.refused[i];
    if (scan.refused.size() > kRefusedNamed)
      text += "\n" + std::string(kMoreRefused) + " " + std::to_string(scan.refused.size() - kRefusedNamed) +
              " 件";
    tk::MsgBox(text, tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
  }
}

// --- The thumbnail -----------------------------------------------------------------------------

void SettingsWindow::List_1_Click() {
  const int sel = List_1->ListIndex();
  if (sel < 0) return;
  // While the picture decodes the box shows neither the last picture's thumbnail nor its size;
  // a file that does not load leaves it so.
  F_Size->SetCaption("");
  EmptyThumbnail();
  // A decode starts only when preview is on (1). The Remove button shows for any selected row.
  if (program.opt.Preview_Mode == 1) {
    pictures::DecodeOptions o;
    o.back = kThumbnailBack;
    // A large JPEG needs no more pixels than its thumbnail has.
    o.drawn = ThumbnailSize;
    thumbnail_decoder_.Start(List_1->ItemTag(sel), std::move(o));
    // The row is remembered so TakeThumbnail can drop the result if the selection has moved.
    thumbnail_row_ = sel;
    thumbnail_poll_.SetEnabled(true);
  }
  lbl_Cmd(static_cast<int>(Command::Remove)).SetVisible(true);
  Img_Cmd(static_cast<int>(Command::Remove)).SetVisible(true);
}

void SettingsWindow::CancelThumbnail() {
  thumbnail_decoder_.Cancel();
  thumbnail_poll_.SetEnabled(false);
}

void SettingsWindow::TakeThumbnail() {
  // Until the decode has finished, the timer keeps ticking and each tick returns here.
  if (!thumbnail_decoder_.Ready()) return;
  thumbnail_poll_.SetEnabled(false);
  std::optional<pictures::DecodedPicture> picture = thumbnail_decoder_.Take([] {});
  // A failed decode gives nothing, and the box stays empty with no size caption, as List_1_Click
  // left it.
  if (picture && List_1->ListIndex() == thumbnail_row_) DrawThumbnail(*picture);
}

void SettingsWindow::DrawThumbnail(pictures::DecodedPicture& picture) {
  tk::PictureBox& k = Pic_K->Box();
  // The caption and the thumbnail's shape come from the picture's own size, whatever size it
  // was decoded at.
  F_Size->SetCaption("Size ： " + std::to_string(picture.width) + " * " + std::to_string(picture.height));
  const QSize t = ThumbnailSize(QSize(picture.width, picture.height));
  // The box keeps its place and takes the thumbnail's shape; a 400*300 picture makes it 89*67.
  Pic_K->Move(300, 56, t.width(), t.height());
  const gdi::UniqueBitmap pixels(pictures::ToBitmap(std::move(picture.pixels)));
  gdi::SetStretchBltMode(k.hDC(), gdi::COLORONCOLOR);
  // The decoded span may be smaller than the picture's own size, so it is stretched to the
  // thumbnail's size.
  StretchSpan(k.hDC(), 0, 0, t.width(), t.height(), pixels.get(), picture.span_width, picture.span_height);
  DrawBorder(k, EDGE_RAISED);
  Pic_K->Update();
}

// --- Saving ------------------------------------------------------------------------------------

void SettingsWindow::SaveAndExit() {
  Settings& s = program.opt;
  StoreControls();
  std::vector<std::string> failed;
  // Both the list file and the settings are attempted even when the first write fails, so the
  // message names every file that failed.
  if (!WriteListFile(s.Cur_Group)) failed.push_back(PictureListPath(s, s.Cur_Group));
  for (std::string& path : WriteSettings(s)) failed.push_back(std::move(path));
  if (!failed.empty()) {
    std::string text(kSaveFailed);
    for (const std::string& f : failed) text += "\n" + Utf8(f);
    tk::MsgBox(text, tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    // The window stays open; lbl_Cmd_MouseUp clears Busy_Flg after this returns.
    return;
  }
  CloseAndEnd();
}

void SettingsWindow::CloseAndEnd() {
  Busy_Flg = false;
  Unload();
  tk::End();
}

// --- Title bar and exit button -----------------------------------------------------------------

void SettingsWindow::Image1_MouseDown(int button) {
  drag.MouseDown(*this, button);
}

void SettingsWindow::Image1_MouseMove() {
  drag.MouseMove(*this);
}

void SettingsWindow::Image1_MouseUp() {
  drag.MouseUp();
}

void SettingsWindow::ImgExit_MouseDown() {
  ImgExit.SetPicture(pics.exitPressed);
}

void SettingsWindow::ImgExit_MouseUp() {
  ImgExit.SetPicture(pics.exitReleased);
  // The exit button does nothing while a command runs. It only unloads the window without saving
  // or calling tk::End, so ShowModal returns to the caller.
  if (Busy_Flg) return;
  tk::DoEvents();
  Unload();
}

void ShowSettingsWindow(Program& program) {
  // Blocks in ShowModal until the window unloads; Save and Cancel end the program from inside
  // instead.
  SettingsWindow window(program);
  window.ShowModal();
}

}  // namespace mv::windows
