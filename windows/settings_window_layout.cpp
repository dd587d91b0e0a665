// The settings window's layout: where each control lies and what it says, as tables.
#include <QIcon>
#include <QPixmap>
#include <functional>
#include <string_view>
#include <vector>

#include "windows/settings_window.h"

namespace mv::windows {

// --- Building the window -----------------------------------------------------------------------

void SettingsWindow::Build() {
  // With no system border, Image1 acts as the title bar and its handlers drag the window.
  SetBorderless(true);
  SetShowInTaskbar(false);
  SetBackColor(kGrey);
  widget()->setWindowIcon(QIcon(QPixmap::fromImage(pics.icon)));

  // The marble tile, hidden.
  MakeMarbleTile(Pic_Mbl);

  // Title bar.
  Image1.SetStretch(true);
  Image1.Move(0, 0, 579, 22);
  Image1.SetPicture(pics.titleSettings);
  Image1.OnMouseDown = [this](int button, int, float, float) { Image1_MouseDown(button); };
  Image1.OnMouseMove = [this](int, int, float, float) { Image1_MouseMove(); };
  Image1.OnMouseUp = [this](int, int, float, float) { Image1_MouseUp(); };
  ImgExit.Move(556, 4);
  ImgExit.SetPicture(pics.exitReleased);
  ImgExit.SetToolTip("exit button");
  ImgExit.OnMouseDown = [this](int, int, float, float) { ImgExit_MouseDown(); };
  ImgExit.OnMouseUp = [this](int, int, float, float) { ImgExit_MouseUp(); };
  StyleCaption(lbl_Title, "Marovintaの設定", kWhite);
  lbl_Title.SetAutoSize(true);
  lbl_Title.Move(8, 4);

  Pic_B.Move(0, 20, 577, 473);
  // Four panels inside Pic_B, each x, y, width, height: groups, picture list, display options, and
  // music and transparency.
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
  // Headers are added in this order, so a header's index in Img_H and lbl_H is its place here;
  // index 9 sits on Pic_B beside the Lock option.
  const HeaderPlace headers[] = {
      {0, 8, 4, "ｸﾞﾙｰﾌﾟ"},   {1, 8, 4, "画像ﾌｧｲﾙ"},  {1, 300, 4, "ﾌﾟﾚﾋﾞｭｰ"},  {1, 8, 224, "画面の大きさ"},
      {2, 8, 4, "画像転換"}, {2, 8, 56, "画像表示"}, {2, 8, 108, "ｲﾝﾀｰﾊﾞﾙ"},  {3, 8, 4, "BGM"},
      {2, 8, 164, "背景色"}, {-1, 20, 420, "Lock"},  {2, 8, 220, "回転速度"}, {3, 256, 4, "半透明"},
  };
  auto panel = [this](int k) -> tk::Container {
    // Panel -1 means Pic_B itself; other values index Pic_C.
    return k < 0 ? tk::Container(Pic_B) : tk::Container(Pic_C(k));
  };
  for (const HeaderPlace& h : headers) {
    tk::Image& bar = Img_H.Add(panel(h.panel));
    tk::TextLabel& caption = lbl_H.Add(panel(h.panel));
    StyleCaption(caption, h.caption);
    // Each header is an 87*20 bar with its caption placed on it.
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
    Command command;
    int panel, x, y, w, h;
    std::string_view caption;
  };
  // clang-format off
  const CommandPlace commands[] = {
      {Command::BgmFile,   3,  160, 44,  29,  22, "..."},
      {Command::Save,      -1, 368, 420, 95,  21, "設定"},
      {Command::Cancel,    -1, 464, 420, 95,  21, "ｷｬﾝｾﾙ"},
      {Command::AddFile,   1,  8,   28,  89,  21, "１件追加"},
      {Command::AddFolder, 1,  100, 28,  93,  21, "ﾌｫﾙﾀﾞで追加"},
      {Command::Remove,    1,  196, 28,  93,  21, "ﾘｽﾄから削除"},
      {Command::ClearAll,  1,  300, 164, 117, 21, "全部ｸﾘｱ"},
      {Command::Schedule,  1,  300, 192, 117, 21, "曜日・時刻で設定..."},
      {Command::BackColor, 2,  8,   188, 29,  21, "..."},
  };
  // clang-format on
  for (const CommandPlace& c : commands) {
    const int k = static_cast<int>(c.command);
    // Put places each face and caption at its Command value, so indexes 1 and 7 stay empty;
    // handlers check has() for that.
    tk::Image& face = Img_Cmd.Put(k, panel(c.panel));
    tk::TextLabel& caption = lbl_Cmd.Put(k, panel(c.panel));
    StyleCaption(caption, c.caption);
    PlaceFaceAndCaption(face, caption, c.x, c.y, c.w, c.h);
    // k is captured by value so each button reports its own command.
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
  // The caption set here is replaced on load by SetCountCaption.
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
  // The 89*89 box is the square thumbnail's size; DrawThumbnail reshapes it for each picture.
  Pic_K->Move(300, 56, 89, 89);
  Pic_K->Box().SetBackColor(0x00E0E0E0);

  Intval = std::make_unique<tk::ScrollBar>(Pic_C(2), true);
  Intval->Move(8, 132, 17, 25);
  Intval->SetRange(10, 0);
  Intval->SetValue(1);
  // Both change and scroll update lbl_Time, so the number follows while the thumb is dragged.
  // Kaiten below updates only on change.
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
  // Range 1 to 255 with a start of 200; ShowSettings replaces the value with the stored Alpha on
  // load.
  HS_Trans->SetValue(200);
  HS_Trans->OnChange =
      HS_Trans->OnScroll = [this] { lbl_Trans->SetCaption(std::to_string(HS_Trans->Value())); };

  // Its rows, blank and 1 to 30, are added in OnLoad.
  BGM_Repeat = std::make_unique<tk::ComboBox>(Pic_C(3));
  BGM_Repeat->Move(8, 44, 41, 20);
  BGM_Repeat->SetFont(kFace, kFontPx);
}

void SettingsWindow::BuildOptions() {
  struct OptionPlace {
    int panel;  // -1: Pic_B
    tk::Indexed<tk::Image>* images;
    tk::Indexed<tk::TextLabel>* labels;
    // One position per option value, index by index, with the same count as captions.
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
      // Each mark gets its caption placed beside it, with the mark starting as off.
      PlaceOption(mark, caption, o.at[i].first, o.at[i].second);
      mark.SetPicture(pics.markOff);
      const auto v = static_cast<int16_t>(i);
      // The setter is copied into the handler because the options vector is discarded when
      // BuildOptions returns. Pressing either the mark or its caption sets value i.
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
    // Faces are 24 pixels apart from x 104; group 3 lies at x 176.
    face.Move(104 + 24 * g, 4, 21, 20);
    face.SetPicture(pics.markOff);
    digit.SetAlignment(tk::TextLabel::Align::Center);
    digit.Move(104 + 24 * g, 8, 21, 17);
    digit.OnMouseDown = [this, g](int, int, float, float) {
      // A group switch is ignored while a command is under way.
      if (!Busy_Flg) SelectGroup(static_cast<int16_t>(g));
    };
  }
}

}  // namespace mv::windows
