#include "windows/settings_window.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/settings_store.h"
#include "engine/window_routines.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/record_file.h"
#include "platform/pictures/pictures.h"
#include "platform/system/numbers.h"
#include "platform/toolkit/dialogs.h"
#include "platform/winmgr/winmgr.h"
#include "windows/schedule_window.h"

namespace mv::windows {

namespace {

constexpr std::string_view kOpenTitle = "ﾌｧｲﾙを開く";
constexpr std::string_view kFolderTitle = "フォルダーをクリックして選択状態にしてから ＯＫ を押してください";
constexpr std::string_view kPathRefused = "このﾌｧｲﾙは設定できません。";
constexpr std::string_view kFolderRefused = "このﾌｫﾙﾀﾞは使えません。";
constexpr std::string_view kScanRefused = "次のﾌｧｲﾙは追加しませんでした。";
constexpr std::string_view kNotCp932 = "Shift_JIS で表せない文字を含みます";
constexpr std::string_view kBackslash = "名前に \\ を含みます";
constexpr std::string_view kTooLong = "ﾊﾟｽが 255 ﾊﾞｲﾄを超えます";
constexpr std::string_view kMoreRefused = "ほか";
// The refused files a message names one by one; the rest it counts.
constexpr size_t kRefusedNamed = 10;
constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";
constexpr std::string_view kListFailed = "画像ﾌｧｲﾙのﾘｽﾄを保存できませんでした。";
constexpr std::string_view kOverflow = "オーバーフローしました。";
// The longest path the INI reader gives back whole.
constexpr size_t kMaxIniValue = 255;

std::string Utf8(std::string_view cp932) {
  return files::ToUtf8(cp932);
}

// The picture extensions the folder scan takes, in the order the scans run.
constexpr std::string_view kPictureExtensions[] = {"bmp", "gif", "jpg", "wmf"};

bool HasPictureExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                     [&](std::string_view e) { return ext.size() == e.size() + 1 && ext.substr(1) == e; });
}

// Why the lists (CP932, one 255-byte record a path) cannot hold a host path, when they cannot.
std::optional<std::string_view> Unstorable(const std::filesystem::path& host, size_t limit) {
  if (const std::optional<std::string> path = files::WindowsPath(host))
    return path->size() > limit ? std::optional(kTooLong) : std::nullopt;
  for (const auto& part : host)
    if (part.string().find('\\') != std::string::npos) return kBackslash;
  return kNotCp932;
}

}  // namespace

Marovinta_P::Marovinta_P(Program& b_)
    : tk::Form(std::string(kSettingsCaption)),
      b(b_),
      pics(WindowPictures::Get()),
      Pic_Mbl(*this),
      Pic_F(*this),
      Image1(*this),
      ImgExit(*this),
      lbl_Title(*this),
      Pic_B(*this, *this, true) {
  Build();
}

Marovinta_P::~Marovinta_P() = default;

// --- Building the window -----------------------------------------------------------------------

void Marovinta_P::Build() {
  SetBorderless(true);
  SetShowInTaskbar(false);
  SetBackColor(kGrey);
  widget()->setWindowIcon(QIcon(QPixmap::fromImage(pics.icon)));

  // The hidden pictures.
  Img_TT = pics.header;
  Img_On = pics.markOn;
  Img_Off = pics.markOff;
  Img_On_button = pics.buttonPressed;
  Img_Off_button = pics.buttonReleased;
  imgImages = {pics.exitReleased, pics.exitPressed};
  MouseIcon = tk::MakeCursor(pics.cursor, 12, 1);
  Pic_Mbl.SetVisible(false);
  Pic_Mbl.SetAutoSize(true);
  Pic_Mbl.Move(688, 0, 579, 21);
  Pic_Mbl.SetPicture(gdi::UniqueBitmap(BitmapOf(pics.marble)));
  Pic_F.SetVisible(false);
  Pic_F.SetAutoSize(true);
  Pic_F.SetBackColor(0x00C0FFC0);
  Pic_F.Move(688, 40, 10, 10);

  // Title bar.
  Image1.SetStretch(true);
  Image1.Move(0, 0, 579, 22);
  Image1.SetPicture(pics.titleSettings);
  Image1.OnMouseDown = [this](int button, int, float, float) { Image1_MouseDown(button); };
  Image1.OnMouseMove = [this](int, int, float, float) { Image1_MouseMove(); };
  Image1.OnMouseUp = [this](int, int, float, float) { Image1_MouseUp(); };
  ImgExit.Move(556, 4);
  ImgExit.SetPicture(imgImages[0]);
  ImgExit.SetToolTip("exit button");
  ImgExit.OnMouseDown = [this](int, int, float, float) { ImgExit_MouseDown(); };
  ImgExit.OnMouseUp = [this](int, int, float, float) { ImgExit_MouseUp(); };
  StyleCaption(lbl_Title, "Marovintaの設定", kWhite);
  lbl_Title.SetAutoSize(true);
  lbl_Title.Move(8, 4);

  Pic_B.Move(0, 20, 577, 473);
  const int picC[4][4] = {{12, 8, 549, 33}, {12, 48, 429, 277}, {448, 48, 113, 277}, {12, 332, 549, 81}};
  for (const auto& r : picC) {
    tk::Panel& p = Pic_C.Add(*this, Pic_B, true);
    p.Move(r[0], r[1], r[2], r[3]);
    p.Box().SetBackColor(kGrey);
  }
  Pic_B.Box().SetBackColor(kGrey);

  // Section headers, by index: where they lie and what they say.
  struct HeaderPlace {
    int panel;  // -1: Pic_B itself
    int x, y;
    std::string_view caption;
  };
  const HeaderPlace headers[] = {
      {0, 8, 4, "ｸﾞﾙｰﾌﾟ"},   {1, 8, 4, "画像ﾌｧｲﾙ"},  {1, 300, 4, "ﾌﾟﾚﾋﾞｭｰ"},  {1, 8, 224, "画面の大きさ"},
      {2, 8, 4, "画像転換"}, {2, 8, 56, "画像表示"}, {2, 8, 108, "ｲﾝﾀｰﾊﾞﾙ"},  {3, 8, 4, "BGM"},
      {2, 8, 164, "背景色"}, {-1, 20, 420, "Lock"},  {2, 8, 220, "回転速度"}, {3, 256, 4, "半透明"},
  };
  auto panel = [this](int k) -> tk::Container {
    return k < 0 ? tk::Container(Pic_B) : tk::Container(Pic_C(k));
  };
  for (const HeaderPlace& h : headers) {
    tk::Image& bar = Img_H.Add(panel(h.panel));
    tk::TextLabel& caption = lbl_H.Add(panel(h.panel));
    StyleCaption(caption, h.caption);
    PlaceFaceAndCaption(bar, caption, h.x, h.y, 87, 20);
  }

  // Plain captions.
  struct TextPlace {
    int panel, x, y;
    std::string_view caption;
  };
  const TextPlace texts[] = {
      {1, 160, 228, "指定のｻｲｽﾞに実画像を合わせる"},
      {2, 60, 140, "秒"},
      {2, 8, 248, "遅"},
      {2, 56, 248, "速"},
      {3, 52, 48, "曲目をﾘﾋﾟｰﾄ"},
      {3, 352, 12, "透明度"},
      {3, 396, 12, "大"},
      {3, 488, 12, "小"},
  };
  for (const TextPlace& t : texts) {
    tk::TextLabel& l = lbl_Text.Add(panel(t.panel));
    StyleCaption(l, t.caption);
    l.SetAutoSize(true);
    l.Move(t.x, t.y);
  }

  // Command buttons.
  struct CommandPlace {
    int index, panel, x, y, w, h;
    std::string_view caption;
  };
  const CommandPlace commands[] = {
      {0, 3, 160, 44, 29, 22, "..."},         {2, -1, 368, 420, 95, 21, "設定"},
      {3, -1, 464, 420, 95, 21, "ｷｬﾝｾﾙ"},     {4, 1, 8, 28, 89, 21, "１件追加"},
      {5, 1, 100, 28, 93, 21, "ﾌｫﾙﾀﾞで追加"}, {6, 1, 196, 28, 93, 21, "ﾘｽﾄから削除"},
      {8, 1, 300, 164, 117, 21, "全部ｸﾘｱ"},   {9, 1, 300, 192, 117, 21, "曜日・時刻で設定..."},
      {10, 2, 8, 188, 29, 21, "..."},
  };
  for (const CommandPlace& c : commands) {
    tk::Image& face = Img_Cmd.Make(c.index, panel(c.panel));
    tk::TextLabel& caption = lbl_Cmd.Make(c.index, panel(c.panel));
    StyleCaption(caption, c.caption);
    PlaceFaceAndCaption(face, caption, c.x, c.y, c.w, c.h);
    const int k = c.index;
    caption.OnMouseDown = [this, k](int, int, float, float) { lbl_Cmd_MouseDown(k); };
    caption.OnMouseUp = [this, k](int, int, float, float) { lbl_Cmd_MouseUp(k); };
  }

  BuildOptions();

  // Value controls and the other labels.
  auto valueLabel = [](tk::Container parent, int x, int y, int w, int h) {
    auto l = std::make_unique<tk::TextLabel>(parent);
    l->SetFont(kFace, kFontPx);
    l->SetBorder(true);
    l->SetTransparent(false);
    l->SetBackColor(kWhite);
    l->SetAlignment(tk::TextLabel::Align::Right);
    l->Move(x, y, w, h);
    return l;
  };
  lbl_Kensu = std::make_unique<tk::TextLabel>(Pic_C(1));
  StyleCaption(*lbl_Kensu, "件");
  lbl_Kensu->SetAutoSize(true);
  lbl_Kensu->Move(104, 8);
  F_Size = std::make_unique<tk::TextLabel>(Pic_C(1));
  StyleCaption(*F_Size, "");
  F_Size->SetAutoSize(true);
  F_Size->Move(300, 148);
  lbl_Time = valueLabel(Pic_C(2), 28, 136, 29, 17);
  lbl_C = valueLabel(Pic_C(2), 40, 188, 53, 21);
  lbl_Kaiten = valueLabel(Pic_C(2), 76, 244, 21, 17);
  lbl_Trans = valueLabel(Pic_C(3), 508, 8, 29, 17);
  // A few pixels right of its place in the layout, clear of the end of "MP3、WAV".
  lbl_Fname = valueLabel(Pic_C(3), 200, 32, 337, 33);
  lbl_Fname->SetAlignment(tk::TextLabel::Align::Left);
  lbl_Fname->SetWordWrap(true);

  List_1 = std::make_unique<tk::ListBox>(Pic_C(1));
  List_1->Move(8, 56, 281, 160);
  List_1->SetFont(kFace, kFontPx);
  List_1->SetRowHeight(kFontPx);
  List_1->OnClick = [this] { List_1_Click(); };

  Pic_K = std::make_unique<tk::Panel>(*this, Pic_C(1), false);
  Pic_K->Move(300, 56, 89, 89);
  Pic_K->Box().SetBackColor(0x00E0E0E0);

  Intval = std::make_unique<tk::ScrollBar>(Pic_C(2), true);
  Intval->Move(8, 132, 17, 25);
  Intval->SetRange(10, 0);
  Intval->SetValue(1);
  Intval->OnChange = Intval->OnScroll = [this] { lbl_Time->SetCaption(std::to_string(Intval->Value())); };
  Kaiten = std::make_unique<tk::ScrollBar>(Pic_C(2), false);
  Kaiten->Move(28, 244, 25, 17);
  Kaiten->SetRange(1, 5);
  Kaiten->SetValue(1);
  Kaiten->OnChange = [this] { lbl_Kaiten->SetCaption(std::to_string(Kaiten->Value())); };
  HS_Trans = std::make_unique<tk::ScrollBar>(Pic_C(3), false);
  HS_Trans->Move(416, 8, 65, 17);
  HS_Trans->SetRange(1, 255);
  HS_Trans->SetLargeChange(10);
  HS_Trans->SetValue(200);
  HS_Trans->OnChange =
      HS_Trans->OnScroll = [this] { lbl_Trans->SetCaption(std::to_string(HS_Trans->Value())); };

  BGM_Repeat = std::make_unique<tk::ComboBox>(Pic_C(3));
  BGM_Repeat->Move(8, 44, 41, 20);
  BGM_Repeat->SetFont(kFace, kFontPx);
}

void Marovinta_P::BuildOptions() {
  struct OptionPlace {
    int panel;  // -1: Pic_B
    tk::Indexed<tk::Image>* images;
    tk::Indexed<tk::TextLabel>* labels;
    std::vector<std::pair<int, int>> at;  // by index
    std::vector<std::string_view> captions;
    std::function<void(int16_t)> setter;
  };
  std::vector<OptionPlace> options;
  options.push_back(
      {1, &Img_Pre, &lbl_Pre, {{300, 28}, {340, 28}}, {"Off", "On"}, [this](int16_t v) { SetPreview(v); }});
  options.push_back({1,
                     &Img_Pic_Size,
                     &lbl_Size_Kbn,
                     {{8, 248}, {80, 248}, {152, 248}, {232, 248}},
                     {"640*480", "800*600", "1024*768", "ﾌﾙｽｸﾘｰﾝ"},
                     [this](int16_t v) { SetSizeKind(v); }});
  options.push_back(
      {1, &Img_Fit_G, &lbl_Fit_G, {{344, 228}, {384, 228}}, {"Off", "On"}, [this](int16_t v) { SetFit(v); }});
  options.push_back({2, &Img_Kind, &lbl_Kind, {{8, 28}, {56, 28}}, {"順次", "ﾗﾝﾀﾞﾑ"}, [this](int16_t v) {
                       SetTransOrder(v);
                     }});
  options.push_back(
      {2, &Img_Kind_Disp, &lbl_Kind_Disp, {{8, 80}, {56, 80}}, {"順次", "ﾗﾝﾀﾞﾑ"}, [this](int16_t v) {
         SetImageOrder(v);
       }});
  // The music choices stand in another order on the screen than their indexes.
  options.push_back({3,
                     &Img_BGM,
                     &lbl_BGM,
                     {{72, 28}, {8, 28}, {116, 28}},
                     {"なし", "音楽CD", "MP3、WAV"},
                     [this](int16_t v) { SetBgmKind(v); }});
  options.push_back(
      {-1, &Img_Lock, &lbl_Lock, {{112, 424}, {152, 424}}, {"Off", "On"}, [this](int16_t v) { SetLock(v); }});
  for (OptionPlace& o : options) {
    for (size_t i = 0; i < o.at.size(); ++i) {
      tk::Container parent = o.panel < 0 ? tk::Container(Pic_B) : tk::Container(Pic_C(o.panel));
      tk::Image& mark = o.images->Add(parent);
      tk::TextLabel& caption = o.labels->Add(parent);
      StyleCaption(caption, o.captions[i]);
      PlaceOption(mark, caption, o.at[i].first, o.at[i].second);
      mark.SetPicture(Img_Off);
      const auto v = static_cast<int16_t>(i);
      auto press = [setter = o.setter, v](int, int, float, float) { setter(v); };
      mark.OnMouseDown = press;
      caption.OnMouseDown = press;
    }
  }

  // The group buttons: the digit lies over the face; only the digit takes the mouse.
  for (int g = 0; g < kGroups; ++g) {
    tk::Image& face = Img_Group.Add(Pic_C(0));
    tk::TextLabel& digit = lbl_Group.Add(Pic_C(0));
    StyleCaption(digit, std::to_string(g));
    face.SetStretch(true);
    face.Move(104 + 24 * g, 4, 21, 20);
    face.SetPicture(Img_Off);
    digit.SetAlignment(tk::TextLabel::Align::Center);
    digit.Move(104 + 24 * g, 8, 21, 17);
    digit.OnMouseDown = [this, g](int, int, float, float) {
      if (!Busy_Flg) SelectGroup(static_cast<int16_t>(g));
    };
  }
}

// --- Load and unload ---------------------------------------------------------------------------

void Marovinta_P::OnLoad() {
  // 1, 2: the title strip plus Pic_B, centred.
  CentreOnScreen(*this, Pic_B.Width(), Pic_B.Height() + 20);
  // 3: long paths scroll sideways.
  List_1->SetHorizontalExtent(List_1->Width() + 600);
  // 4 - 7.
  TileTexture(Pic_B);
  drag.Drag_Flg = 0;
  for (int k = 0; k < Pic_C.size(); ++k) TileTexture(Pic_C(k));
  for (int k = 0; k < Img_H.size(); ++k) Img_H(k).SetPicture(Img_TT);
  // 8 - 10.
  SelectGroup(b.opt.Cur_Group);
  DrawBorder(Pic_K->Box(), EDGE_RAISED);
  Pic_K->Update();
  MarkGroups();
  // 11: the track items; the text ShowSettings put in stays.
  for (int i = 0; i <= 30; ++i) BGM_Repeat->AddItem(i == 0 ? std::string() : std::to_string(i));
  // 12 - 14.
  for (int k = 0; k <= 10; ++k)
    if (Img_Cmd.has(k)) Img_Cmd(k).SetPicture(Img_Off_button);
  SetCountCaption();
  SetMouseIcons();
  AnimateOpenFromCursor(*this, Open_X, Open_Y);
}

void Marovinta_P::OnUnload(int&) {
  AnimateClose(hWnd(), Open_X, Open_Y);
}

void Marovinta_P::TileTexture(tk::Panel& panel) {
  windows::TileTexture(panel, Pic_Mbl);
}

void Marovinta_P::SetMouseIcons() {
  for (int g = 0; g < lbl_Group.size(); ++g) lbl_Group(g).SetMouseIcon(MouseIcon);
  for (int k = 0; k <= 10; ++k)
    if (lbl_Cmd.has(k)) lbl_Cmd(k).SetMouseIcon(MouseIcon);
  for (auto* images : {&Img_Pic_Size, &Img_Pre, &Img_Fit_G, &Img_Kind, &Img_Kind_Disp, &Img_Lock, &Img_BGM})
    for (int i = 0; i < images->size(); ++i) (*images)(i).SetMouseIcon(MouseIcon);
  for (auto* labels : {&lbl_Size_Kbn, &lbl_Pre, &lbl_Fit_G, &lbl_Kind, &lbl_Kind_Disp, &lbl_Lock, &lbl_BGM})
    for (int i = 0; i < labels->size(); ++i) (*labels)(i).SetMouseIcon(MouseIcon);
  BGM_Repeat->SetMouseIcon(MouseIcon);
  Intval->SetMouseIcon(MouseIcon);
  List_1->SetMouseIcon(MouseIcon);
  Kaiten->SetMouseIcon(MouseIcon);
  ImgExit.SetMouseIcon(MouseIcon);
}

// --- Groups --------------------------------------------------------------------------------------

std::string Marovinta_P::ListPath(int16_t g) const {
  return b.opt.Data_Dir + ListFileName(g);
}

void Marovinta_P::MarkGroups() {
  for (int16_t g = 0; g < kGroups; ++g) {
    bool filled = false;
    if (FileExists(ListPath(g))) {
      if (auto file = files::RecordFile::Open(ListPath(g), ListRecord::kLength)) filled = file->Count() >= 1;
    }
    lbl_Group(g).SetForeColor(filled ? kBrightRed : kBlack);
  }
}

bool Marovinta_P::WriteListFile(int16_t g) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(List_1->ListCount()) * ListRecord::kLength);
  for (int i = 0; i < List_1->ListCount(); ++i) bytes += ListRecord{List_1->ItemTag(i)}.Encode();
  return files::ReplaceFile(ListPath(g), bytes);
}

void Marovinta_P::SelectGroup(int16_t g) {
  Settings& s = b.opt;
  if (g != s.Cur_Group) {
    StoreControls();
    // The group left keeps its list on disk; when that fails, the window stays on it.
    if (!WriteListFile(s.Cur_Group)) {
      tk::MsgBox(std::string(kListFailed) + "\n" + Utf8(ListPath(s.Cur_Group)),
                 tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
      return;
    }
    if (lbl_Group.has(s.Cur_Group))
      lbl_Group(s.Cur_Group).SetForeColor(List_1->ListCount() == 0 ? kBlack : kBrightRed);
  }
  for (int k = 0; k < Img_Group.size(); ++k) Img_Group(k).SetPicture(Img_Off);
  if (Img_Group.has(g)) Img_Group(g).SetPicture(Img_On);
  s.Cur_Group = g;
  ApplyGroup(s, g);
  ShowSettings();

  List_1->Clear();
  if (auto file = files::RecordFile::Open(ListPath(g), ListRecord::kLength)) {
    for (int64_t i = 1; i <= file->Count(); ++i) {
      if (std::optional<std::string> rec = file->Read(i)) {
        const std::string path = ListRecord::Decode(*rec).L_Path;
        List_1->AddItem(Utf8(path), path);
      }
    }
  }
  SetCountCaption();
  F_Size->SetCaption("");
  HideRemoveButton();
  EmptyThumbnail();
}

void Marovinta_P::ShowSettings() {
  const Settings& s = b.opt;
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
  BGM_Repeat->SetText(s.Repeat_Track == 0 ? std::string() : std::to_string(s.Repeat_Track));
  SetMusicPath(s.Bgm_File);
  Kaiten->SetValue(s.effect.turn_speed);
  lbl_Kaiten->SetCaption(std::to_string(s.effect.turn_speed));
  HS_Trans->SetValue(s.Alpha);
  lbl_Trans->SetCaption(std::to_string(s.Alpha));
}

void Marovinta_P::StoreControls() {
  Settings& s = b.opt;
  const int16_t g = s.Cur_Group;
  if (g < 0 || g >= kGroups) return;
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

void Marovinta_P::SetTwo(tk::Indexed<tk::Image>& images, int16_t v) {
  if (images.has(v)) images(v).SetPicture(Img_On);
  if (images.has(v ^ 1)) images(v ^ 1).SetPicture(Img_Off);
}

void Marovinta_P::SetMany(tk::Indexed<tk::Image>& images, int16_t v) {
  for (int i = 0; i < images.size(); ++i) images(i).SetPicture(Img_Off);
  if (images.has(v)) images(v).SetPicture(Img_On);
}

void Marovinta_P::SetPreview(int16_t v) {
  SetTwo(Img_Pre, v);
  b.opt.Preview_Mode = v;
  if (v == 0) {
    F_Size->SetCaption("");
    EmptyThumbnail();
  }
}

void Marovinta_P::SetSizeKind(int16_t v) {
  SetMany(Img_Pic_Size, v);
  b.opt.Size_Kind = v;
}

void Marovinta_P::SetFit(int16_t v) {
  SetTwo(Img_Fit_G, v);
  b.opt.Fit_Mode = v;
}

void Marovinta_P::SetTransOrder(int16_t v) {
  SetTwo(Img_Kind, v);
  b.opt.Trans_Order = v;
}

void Marovinta_P::SetImageOrder(int16_t v) {
  SetTwo(Img_Kind_Disp, v);
  b.opt.Img_Order = v;
}

void Marovinta_P::SetLock(int16_t v) {
  SetTwo(Img_Lock, v);
  b.opt.Lock_Mode = v;
}

void Marovinta_P::SetBgmKind(int16_t v) {
  SetMany(Img_BGM, v);
  b.opt.Bgm_Kind = v;
  BGM_Repeat->SetEnabled(v == 1);
  lbl_Cmd(0).SetEnabled(v == 2);
}

// --- Small pieces of the window ----------------------------------------------------------------

void Marovinta_P::SetCountCaption() {
  const int n = List_1->ListCount();
  lbl_Kensu->SetCaption(n > 0 ? std::to_string(n) + " 件" : std::string());
}

void Marovinta_P::SetCountText() {
  lbl_Kensu->SetCaption(std::to_string(List_1->ListCount()) + " 件");
}

void Marovinta_P::HideRemoveButton() {
  lbl_Cmd(6).SetVisible(false);
  Img_Cmd(6).SetVisible(false);
}

void Marovinta_P::EmptyThumbnail() {
  Pic_K->Box().SetPicture(gdi::UniqueBitmap());
  DrawBorder(Pic_K->Box(), EDGE_RAISED);
  Pic_K->Update();
}

void Marovinta_P::SetMusicPath(std::string cp932) {
  Fname_Path = std::move(cp932);
  lbl_Fname->SetCaption(Utf8(Fname_Path));
}

std::optional<std::string> Marovinta_P::AcceptPath(const std::filesystem::path& host) {
  if (const std::optional<std::string_view> why =
          Unstorable(host, std::min(ListRecord::kLength, kMaxIniValue))) {
    tk::MsgBox(std::string(kPathRefused) + "\n" + host.string() + "\n" + std::string(*why),
               tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return std::nullopt;
  }
  return files::WindowsPath(host);
}

// --- Commands ----------------------------------------------------------------------------------

void Marovinta_P::lbl_Cmd_MouseDown(int index) {
  if (Img_Cmd.has(index)) Img_Cmd(index).SetPicture(Img_On_button);
}

void Marovinta_P::lbl_Cmd_MouseUp(int index) {
  if (!Img_Cmd.has(index)) return;
  Img_Cmd(index).SetPicture(Img_Off_button);
  // One command at a time: the pending events below may hold another button's release.
  if (Busy_Flg) return;
  Busy_Flg = true;
  tk::DoEvents();
  switch (index) {
    case 0:
      ChooseBgmFile();
      break;
    case 2:
      SaveAndExit();
      break;
    case 3:
      Busy_Flg = false;
      Unload();
      tk::End();
    case 4:
      AddOneFile();
      HideRemoveButton();
      SetCountText();
      break;
    case 5:
      AddFolder();
      SetCountText();
      break;
    case 6:
      if (List_1->ListIndex() >= 0) {
        List_1->RemoveItem(List_1->ListIndex());
        HideRemoveButton();
        SetCountText();
      }
      break;
    case 8:
      List_1->Clear();
      F_Size->SetCaption("");
      EmptyThumbnail();
      HideRemoveButton();
      if (lbl_Group.has(b.opt.Cur_Group)) lbl_Group(b.opt.Cur_Group).SetForeColor(kBlack);
      lbl_Kensu->SetCaption("");
      break;
    case 9: {
      Marovinta_T schedule(b, *this);
      schedule.ShowModal();
      break;
    }
    case 10:
      ChooseBackColor();
      break;
    default:
      break;
  }
  Busy_Flg = false;
}

void Marovinta_P::ChooseBgmFile() {
  const auto host = tk::GetOpenFileName(
      this, {std::string(kOpenTitle), "BGMﾌｧｲﾙ (MP3 WAV)", "*.MP3;*.WAV", tk::DialogPlace::Music});
  if (!host) return;
  if (std::optional<std::string> path = AcceptPath(*host)) SetMusicPath(*path);
}

void Marovinta_P::AddOneFile() {
  const auto host = tk::GetOpenFileName(this, {std::string(kOpenTitle), "画像ﾌｧｲﾙ (bmp gif jpg wmf)",
                                               "*.bmp;*.gif;*.jpg;*.wmf", tk::DialogPlace::Pictures});
  if (!host) return;
  if (std::optional<std::string> path = AcceptPath(*host)) List_1->AddItem(Utf8(*path), *path);
}

void Marovinta_P::ChooseBackColor() {
  tk::ChooseColorCall call;
  for (int i = 0; i < 16; ++i) call.custom[static_cast<size_t>(i)] = tk::GetSysColor(i);
  if (const std::optional<gdi::COLORREF> color = tk::ChooseColor(this, call)) lbl_C->SetBackColor(*color);
}

void Marovinta_P::AddFolder() {
  const auto host = tk::BrowseForFolder(this, {std::string(kFolderTitle), tk::DialogPlace::Pictures});
  if (!host) return;
  const std::optional<std::string> folder = files::WindowsPath(*host);
  if (!folder) {
    tk::MsgBox(
        std::string(kFolderRefused) + "\n" + host->string() + "\n" + std::string(*Unstorable(*host, 0)),
        tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return;
  }
  Add_List.clear();
  Add_Cnt = 0;
  Add_Refused.clear();
  // Names CP932 cannot hold never come out of the folder's listing: they are looked for here.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(*host, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with('.') || !e.is_regular_file(ec) || !HasPictureExtension(e.path())) continue;
    if (!files::WindowsPath(e.path()))
      Add_Refused.push_back(name + " : " + std::string(*Unstorable(e.path(), 0)));
  }
  for (std::string_view ext : kPictureExtensions) CollectFiles(*folder + "\\*." + std::string(ext));
  for (const std::string& path : Add_List) List_1->AddItem(Utf8(path), path);
  HideRemoveButton();
  if (!Add_Refused.empty()) {
    std::string text(kScanRefused);
    for (size_t i = 0; i < Add_Refused.size() && i < kRefusedNamed; ++i) text += "\n" + Add_Refused[i];
    if (Add_Refused.size() > kRefusedNamed)
      text +=
          "\n" + std::string(kMoreRefused) + " " + std::to_string(Add_Refused.size() - kRefusedNamed) + " 件";
    tk::MsgBox(text, tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
  }
}

void Marovinta_P::CollectFiles(const std::string& pattern) {
  const std::string prefix = GetDirectory(pattern) + "\\";
  const files::Listing listing = files::ListFolder(pattern, files::kAttrNormal);
  if (!listing.ok()) {
    tk::MsgBox(listing.error, tk::vbOKOnly, kMessageTitle);
    return;
  }
  for (const std::string& name : listing.names) {
    const std::string path = prefix + name;
    // Every ordinary file counts, read-only or not; folders, hidden files and devices do not.
    const std::optional<int> attr = files::GetAttr(path);
    if (!attr || (*attr & (files::kAttrHidden | files::kAttrSystem | files::kAttrDirectory))) continue;
    if (!files::FileExists(path)) continue;
    if (path.size() > ListRecord::kLength) {
      Add_Refused.push_back(Utf8(name) + " : " + std::string(kTooLong));
      continue;
    }
    if (Add_Cnt == std::numeric_limits<int16_t>::max()) {
      tk::MsgBox(kOverflow, tk::vbOKOnly, kMessageTitle);
      return;
    }
    Add_List.push_back(path);
    ++Add_Cnt;
    tk::DoEvents();
  }
}

// --- The thumbnail -----------------------------------------------------------------------------

void Marovinta_P::List_1_Click() {
  const int sel = List_1->ListIndex();
  if (sel < 0) return;
  tk::PictureBox& k = Pic_K->Box();
  Pic_K->SetVisible(false);
  const std::string& path = List_1->ItemTag(sel);
  gdi::UniqueBitmap picture;
  if (b.opt.Preview_Mode == 1) picture.reset(pictures::LoadPicture(path, Pic_F.BackColor()));
  if (picture.get()) {
    Pic_F.SetPicture(std::move(picture));
    const double w = Pic_F.ScaleWidth(), h = Pic_F.ScaleHeight();
    F_Size->SetCaption("Size ： " + std::to_string(Pic_F.ScaleWidth()) + " * " +
                       std::to_string(Pic_F.ScaleHeight()));
    double tw = 89, th = 89;
    if (w > h)
      th = h * 89 / w;
    else
      tw = w * 89 / h;
    // A very thin picture still gets a line of thumbnail.
    const int tW = std::max(1, static_cast<int>(CLng(tw))), tH = std::max(1, static_cast<int>(CLng(th)));
    Pic_K->Move(300, 56, tW, tH);
    gdi::SetStretchBltMode(k.hDC(), gdi::COLORONCOLOR);
    gdi::StretchBlt(k.hDC(), 0, 0, tW, tH, Pic_F.hDC(), 0, 0, static_cast<int>(w), static_cast<int>(h),
                    gdi::SRCCOPY);
    DrawBorder(k, EDGE_RAISED);
    Pic_K->Update();
  } else {
    // Preview off, or a file that does not load: no thumbnail rather than the last one.
    F_Size->SetCaption("");
    EmptyThumbnail();
  }
  Pic_K->SetVisible(true);
  lbl_Cmd(6).SetVisible(true);
  Img_Cmd(6).SetVisible(true);
}

// --- Saving ------------------------------------------------------------------------------------

void Marovinta_P::SaveAndExit() {
  Settings& s = b.opt;
  StoreControls();
  std::vector<std::string> failed;
  if (!WriteListFile(s.Cur_Group)) failed.push_back(ListPath(s.Cur_Group));

  const std::string settingsFile = s.Data_Dir + std::string(kSettingsFile);
  bool written = false;
  if (auto file = files::RecordFile::Open(settingsFile, SettingsRecord::kLength))
    written = file->Write(1, MakeSettingsRecord(s).Encode());
  if (!written) failed.push_back(settingsFile);

  const std::string ini = s.Data_Dir + std::string(kIniFile);
  bool iniWritten = true;
  for (int g = 0; g < kGroups; ++g) {
    const std::string digit = std::to_string(g);
    iniWritten &= WriteIni(kIniSection, std::string(kBgmKeyPrefix) + digit, s.Grp_Bgm_File[g], ini) != 0;
    iniWritten &=
        WriteIni(kIniSection, std::string(kAlphaKeyPrefix) + digit, std::to_string(s.Grp_Alpha[g]), ini) != 0;
  }
  if (!iniWritten) failed.push_back(ini);

  if (!failed.empty()) {
    std::string text(kSaveFailed);
    for (const std::string& f : failed) text += "\n" + Utf8(f);
    tk::MsgBox(text, tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return;
  }
  Busy_Flg = false;
  Unload();
  tk::End();
}

// --- Title bar and exit button -----------------------------------------------------------------

void Marovinta_P::Image1_MouseDown(int button) {
  drag.MouseDown(*this, button);
}

void Marovinta_P::Image1_MouseMove() {
  drag.MouseMove(*this);
}

void Marovinta_P::Image1_MouseUp() {
  drag.MouseUp();
}

void Marovinta_P::ImgExit_MouseDown() {
  ImgExit.SetPicture(imgImages[1]);
}

void Marovinta_P::ImgExit_MouseUp() {
  ImgExit.SetPicture(imgImages[0]);
  if (Busy_Flg) return;
  tk::DoEvents();
  Unload();
}

void ShowSettingsWindow(Program& b) {
  Marovinta_P window(b);
  window.ShowModal();
}

}  // namespace mv::windows
