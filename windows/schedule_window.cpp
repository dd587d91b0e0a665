/*
 * Runs the schedule editor: Build creates every control once, and OnLoad reads the schedule file
 * into program.start.Sched_Rec and shows its mode. A mode mark calls SetMode, which fills List_1
 * with days or the two List_2 halves with hours. Clicking a row copies the visible rows into
 * Row_Text and enables the usable group buttons. Releasing a group button runs AssignGroup, which
 * rebuilds that list with the new mark and reads the mark back into the record through CellOf. OK
 * writes the record; cancel and the exit picture unload without writing.
 */
#include "windows/schedule_window.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include "engine/settings_store.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/winmgr/winmgr.h"

namespace mv::windows {

namespace {

constexpr std::string_view kDayNames[] = {"日曜日", "月曜日", "火曜日", "水曜日",
                                          "木曜日", "金曜日", "土曜日"};
constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";

std::string TwoWide(int n) {
  // Pads a single digit with a space so labels line up in the fixed-pitch lists: 5 gives " 5", 12
  // gives "12".
  return n < 10 ? " " + std::to_string(n) : std::to_string(n);
}

// A cell's byte as the rows show it.
std::string CellText(char cell) {
  // The record holds CP932 bytes; one of them is turned into UTF-8 for the list.
  return files::ToUtf8(std::string_view(&cell, 1));
}

}  // namespace

std::string DayName(int d) {
  // Days outside 1..7 give an empty string.
  return d >= 1 && d <= 7 ? std::string(kDayNames[d - 1]) : std::string();
}

std::string DayLabel(int d) {
  return DayName(d) + " ";
}

std::string HourLabel(int h) {
  return TwoWide(h) + "時～" + TwoWide(h + 1) + "時 ";
}

char ScheduleWindow::CellOf(const std::string& row, int position) {
  // Counted in code points, not bytes, because the labels are multi-byte: a day label is three
  // characters and a space, so its cell is the 5th, and an hour label is eight characters, so its
  // cell is the 9th. Only a character that converts to a single CP932 byte, such as a half-width
  // digit, becomes the cell; an empty position or anything wider gives a space.
  const QList<uint> chars = QString::fromStdString(row).toUcs4();
  if (position < 1 || position > chars.size()) return ' ';
  const char32_t c = chars[position - 1];
  const std::optional<std::string> cp = files::ToCp932(QString::fromUcs4(&c, 1).toStdString());
  return cp && cp->size() == 1 ? (*cp)[0] : ' ';
}

ScheduleWindow::ScheduleWindow(Program& program_in)
    : tk::Form("曜日・時刻で設定"),
      program(program_in),
      pics(WindowPictures::Get()),
      Pic_Mbl(*this),
      Image1(*this),
      ImgExit(*this),
      lbl_Title(*this) {
  Build();
}

ScheduleWindow::~ScheduleWindow() = default;

void ScheduleWindow::Build() {
  SetBorderless(true);
  SetShowInTaskbar(false);
  // The system's window colour shows only beside the title bar.
  SetBackColor(kWhite);
  MakeMarbleTile(Pic_Mbl);

  Image1.SetStretch(true);
  Image1.Move(0, 0, 419, 22);
  Image1.SetPicture(pics.titleSchedule);
  Image1.OnMouseDown = [this](int button, int, float, float) { drag.MouseDown(*this, button); };
  Image1.OnMouseMove = [this](int, int, float, float) { drag.MouseMove(*this); };
  Image1.OnMouseUp = [this](int, int, float, float) { drag.MouseUp(); };
  ImgExit.Move(396, 4);
  ImgExit.SetPicture(pics.exitReleased);
  ImgExit.SetToolTip("exit button");
  ImgExit.OnMouseDown = [this](int, int, float, float) { ImgExit_MouseDown(); };
  ImgExit.OnMouseUp = [this](int, int, float, float) { ImgExit_MouseUp(); };
  StyleCaption(lbl_Title, "曜日・時刻で設定", kWhite);
  lbl_Title.SetAutoSize(true);
  lbl_Title.Move(8, 4);

  // Pic_B(0) is the body under the 20-pixel title strip. The three panels added into it become
  // Pic_B(1) for days, Pic_B(2) for hours and Pic_B(3) for group buttons, and the rest of the
  // class relies on these indices.
  tk::Panel& body = Pic_B.Add(*this, *this, true);
  body.Move(0, 20, 421, 377);
  const int panels[3][4] = {{12, 64, 137, 201}, {156, 64, 249, 201}, {12, 272, 393, 57}};
  for (const auto& r : panels) Pic_B.Add(*this, body, true).Move(r[0], r[1], r[2], r[3]);
  for (int k = 0; k < Pic_B.size(); ++k) Pic_B(k).Box().SetBackColor(kGrey);

  lbl_0 = std::make_unique<tk::TextLabel>(body);
  StyleCaption(*lbl_0, "ﾌｧｲﾙﾊﾟﾀｰﾝを曜日・時刻で設定変更（起動時）");
  lbl_0->Move(16, 8, 248, 13);

  // The mode marks and their captions.
  const int markX[] = {16, 92, 184, 276}, captionW[] = {48, 64, 64, 100};
  const std::string_view modes[] = {"設定なし", "曜日で変更", "時刻で変更", "曜日と時刻で変更"};
  for (int k = 0; k < 4; ++k) {
    tk::Image& mark = Img_1.Add(body);
    tk::TextLabel& caption = lbl_1.Add(body);
    StyleCaption(caption, modes[k]);
    PlaceOption(mark, caption, markX[k], 32, captionW[k]);
    const auto m = static_cast<int16_t>(k);
    // Mark and caption share one handler, so a click on either picks mode k.
    mark.OnMouseDown = caption.OnMouseDown = [this, m](int, int, float, float) { SetMode(m); };
  }

  // The header bars of the three panels.
  struct HeaderPlace {
    int panel, x, y, w;
    std::string_view caption;
  };
  const HeaderPlace headers[] = {
      {1, 12, 4, 87, "曜日で設定"}, {2, 12, 4, 87, "時刻で設定"}, {3, 8, 4, 111, "選択できるｸﾞﾙｰﾌﾟ"}};
  for (const HeaderPlace& h : headers) {
    tk::Image& bar = Img_H.Add(Pic_B(h.panel));
    tk::TextLabel& caption = lbl_H.Add(Pic_B(h.panel));
    StyleCaption(caption, h.caption);
    PlaceFaceAndCaption(bar, caption, h.x, h.y, h.w, 20);
  }

  // The lists, in the fixed-pitch face so the cells stand in one column.
  auto makeList = [](tk::Container parent, int x) {
    auto list = std::make_unique<tk::ListBox>(parent);
    list->Move(x, 28, 109, 160);
    list->SetFont(kFixedFace, kFontPx);
    list->SetRowHeight(kFontPx);
    return list;
  };
  List_1 = makeList(Pic_B(1), 12);
  List_1->OnClick = [this] { List_1_Click(); };
  // List_2(0) holds hours 0 to 11 and List_2(1) holds hours 12 to 23, side by side.
  for (int i = 0; i < 2; ++i) {
    tk::ListBox& list = List_2.Add(Pic_B(2));
    list.Move(i == 0 ? 12 : 124, 28, 109, 160);
    list.SetFont(kFixedFace, kFontPx);
    list.SetRowHeight(kFontPx);
    list.OnClick = [this, i] { List_2_Click(i); };
  }

  // The group buttons and the clear button.
  for (int g = 0; g <= 10; ++g) {
    tk::Image& face = Img_Group.Add(Pic_B(3));
    tk::TextLabel& caption = lbl_Group.Add(Pic_B(3));
    StyleCaption(caption, g < 10 ? std::to_string(g) : "ｸﾘｱ");
    const int x = g < 10 ? 8 + 28 * g : 288, w = g < 10 ? 25 : 93;
    PlaceFaceAndCaption(face, caption, x, 28, w, 20);
    caption.OnMouseDown = [this, g](int, int, float, float) { lbl_Group_MouseDown(g); };
    caption.OnMouseUp = [this, g](int, int, float, float) { lbl_Group_MouseUp(g); };
  }

  // OK and cancel.
  auto makeButton = [&](int x, std::string_view text, std::unique_ptr<tk::Image>& face,
                        std::unique_ptr<tk::TextLabel>& caption) {
    face = std::make_unique<tk::Image>(body);
    caption = std::make_unique<tk::TextLabel>(body);
    StyleCaption(*caption, text);
    face->SetStretch(true);
    face->Move(x, 340, 95, 21);
    caption->SetAlignment(tk::TextLabel::Align::Center);
    caption->Move(x, 344, 93, 17);
  };
  makeButton(212, "OK", Img_OK, lbl_OK);
  makeButton(308, "ｷｬﾝｾﾙ", Img_Can, lbl_Can);
  lbl_OK->OnMouseDown = [this](int, int, float, float) { lbl_OK_MouseDown(); };
  lbl_OK->OnMouseUp = [this](int, int, float, float) { lbl_OK_MouseUp(); };
  lbl_Can->OnMouseDown = [this](int, int, float, float) { lbl_Can_MouseDown(); };
  lbl_Can->OnMouseUp = [this](int, int, float, float) { lbl_Can_MouseUp(); };
}

// --- Load and unload ---------------------------------------------------------------------------

void ScheduleWindow::OnLoad() {
  widget()->setWindowIcon(QIcon(QPixmap::fromImage(pics.icon)));
  // The window is sized to the body plus the 20-pixel title strip.
  CentreOnScreen(*this, Pic_B(0).Width(), Pic_B(0).Height() + 20);
  for (int k = 0; k < Pic_B.size(); ++k) TileTexture(Pic_B(k), Pic_Mbl);
  drag.Drag_Flg = 0;
  for (int g = 0; g < Img_Group.size(); ++g) Img_Group(g).SetPicture(pics.markOff);
  Img_OK->SetPicture(pics.buttonReleased);
  Img_Can->SetPicture(pics.buttonReleased);
  for (int k = 0; k < Img_H.size(); ++k) Img_H(k).SetPicture(pics.header);

  // A missing file is made empty on the way.
  ScheduleRecord& rec = program.start.Sched_Rec;
  // A record that cannot be read falls back to a default ScheduleRecord, and its stored mode
  // becomes the current one.
  rec = ReadScheduleRecord(program.opt, MissingFile::MakeEmpty).value_or(ScheduleRecord());
  program.start.Sched_Mode = rec.P_Mode;
  List_1->Clear();
  List_2(0).Clear();
  List_2(1).Clear();
  SetMode(program.start.Sched_Mode);
  ComputeSelectable();
  SetMouseIcons();
  // Runs last, once the window is filled, and keeps the start point in Open_X, Open_Y for
  // OnUnload's closing animation.
  AnimateOpenFromCursor(*this, Open_X, Open_Y);
}

void ScheduleWindow::OnUnload(int&) {
  AnimateClose(hWnd(), Open_X, Open_Y);
}

void ScheduleWindow::SetMouseIcons() {
  for (int k = 0; k < 4; ++k) {
    Img_1(k).SetMouseIcon(Cursor());
    lbl_1(k).SetMouseIcon(Cursor());
  }
  List_1->SetMouseIcon(Cursor());
  List_2(0).SetMouseIcon(Cursor());
  List_2(1).SetMouseIcon(Cursor());
  for (int g = 0; g < lbl_Group.size(); ++g) lbl_Group(g).SetMouseIcon(Cursor());
  lbl_OK->SetMouseIcon(Cursor());
  lbl_Can->SetMouseIcon(Cursor());
  ImgExit.SetMouseIcon(Cursor());
}

void ScheduleWindow::ComputeSelectable() {
  // A group is offered only when its picture list holds more than one picture; index 10, the clear
  // button, is always offered.
  for (int16_t g = 0; g < kGroups; ++g)
    Selectable[static_cast<size_t>(g)] = PictureListCount(program.opt, g, MissingFile::MakeEmpty) > 1;
  Selectable[10] = true;
}

void ScheduleWindow::EnableGroups(bool bySelectable) {
  // With false every button is disabled; with true each one follows Selectable.
  for (int g = 0; g < lbl_Group.size(); ++g)
    lbl_Group(g).SetEnabled(bySelectable && Selectable[static_cast<size_t>(g)]);
}

// --- Modes and rows ----------------------------------------------------------------------------

void ScheduleWindow::SetMode(int16_t m) {
  ScheduleRecord& rec = program.start.Sched_Rec;
  for (int k = 0; k < Img_1.size(); ++k) Img_1(k).SetPicture(pics.markOff);
  // A mode outside 0..3 marks nothing and leaves the panels as they were, yet it is still stored
  // below.
  if (Img_1.has(m)) Img_1(m).SetPicture(pics.markOn);
  EnableGroups(false);
  auto clearLists = [this] {
    List_1->Clear();
    List_2(0).Clear();
    List_2(1).Clear();
  };
  // Mode 1 lists days with their column-0 cells, mode 2 lists the 24 hours of row 0, and mode 3
  // lists bare day names, its hours appearing only after a day is clicked.
  switch (m) {
    case 0:
      Pic_B(1).SetVisible(false);
      Pic_B(2).SetVisible(false);
      break;
    case 1:
      clearLists();
      Pic_B(1).SetVisible(true);
      Pic_B(2).SetVisible(false);
      for (int d = 1; d <= 7; ++d) List_1->AddItem(DayLabel(d) + CellText(rec.Cell(d, 0)));
      break;
    case 2:
      clearLists();
      Pic_B(1).SetVisible(false);
      Pic_B(2).SetVisible(true);
      FillHours(0);
      break;
    case 3:
      clearLists();
      Pic_B(1).SetVisible(true);
      Pic_B(2).SetVisible(false);
      for (int d = 1; d <= 7; ++d) List_1->AddItem(DayName(d));
      break;
    default:
      break;
  }
  program.start.Sched_Mode = m;
}

void ScheduleWindow::FillHours(int16_t d) {
  const ScheduleRecord& rec = program.start.Sched_Rec;
  // h / 12 picks the half and the cell column is h + 1, so columns 1..24 hold the hours: h = 13
  // goes to List_2(1) as "13時～14時 " with column 14's cell.
  for (int h = 0; h < 24; ++h) List_2(h / 12).AddItem(HourLabel(h) + CellText(rec.Cell(d, h + 1)));
}

void ScheduleWindow::List_1_Click() {
  const int sel = List_1->ListIndex();
  if (sel < 0) return;
  Sel_Day = static_cast<int16_t>(sel);
  switch (program.start.Sched_Mode) {
    case 1:
      // Snapshot of all seven rows, which AssignGroup writes back around the changed one.
      for (int i = 0; i < 7; ++i) Row_Text[static_cast<size_t>(i)] = List_1->List(i);
      EnableGroups(true);
      break;
    case 3:
      // Shows that day's hours, row Sel_Day + 1, and keeps the buttons off until an hour is
      // chosen.
      Pic_B(2).SetVisible(true);
      List_2(0).Clear();
      List_2(1).Clear();
      FillHours(static_cast<int16_t>(Sel_Day + 1));
      EnableGroups(false);
      break;
    default:
      break;
  }
}

void ScheduleWindow::List_2_Click(int index) {
  // Recorded before the selection check, so the half last clicked is remembered even when no row
  // is chosen.
  Hour_List = static_cast<int16_t>(index);
  const int sel = List_2(index).ListIndex();
  if (sel < 0) return;
  Sel_Hour = static_cast<int16_t>(sel);
  if (program.start.Sched_Mode == 2 || program.start.Sched_Mode == 3)
    for (int i = 0; i < 12; ++i) Row_Text[static_cast<size_t>(i)] = List_2(index).List(i);
  EnableGroups(true);
}

void ScheduleWindow::AssignGroup(int16_t index) {
  const int16_t mode = program.start.Sched_Mode;
  // Groups 0..9 use their caption digit as the mark; the clear button gives an empty mark.
  const std::string mark = index < 10 ? lbl_Group(index).Caption() : std::string();
  // The edited list again, the chosen row with its new cell.
  if (mode == 1) {
    List_1->Clear();
    for (int i = 0; i < 7; ++i) {
      if (i == Sel_Day) {
        Row_Text[static_cast<size_t>(i)] = DayLabel(i + 1);
        List_1->AddItem(DayLabel(i + 1) + mark);
      } else {
        List_1->AddItem(Row_Text[static_cast<size_t>(i)]);
      }
    }
  } else if (mode == 2 || mode == 3) {
    tk::ListBox& list = List_2(Hour_List);
    // The list is refilled from Row_Text. The chosen row gets its bare label plus the mark, and
    // that bare label also replaces the row's Row_Text entry.
    list.Clear();
    for (int i = 0; i < 12; ++i) {
      if (i == Sel_Hour) {
        const std::string label = HourLabel(Sel_Hour + 12 * Hour_List);
        Row_Text[static_cast<size_t>(i)] = label;
        list.AddItem(label + mark);
      } else {
        list.AddItem(Row_Text[static_cast<size_t>(i)]);
      }
    }
  }
  // Every button off until a row is chosen again; the cell from the row just written.
  EnableGroups(false);
  ScheduleRecord& rec = program.start.Sched_Rec;
  // Worked case, mode 3: Sel_Day 2, Hour_List 1 and Sel_Hour 3 rewrite the row labelled 15時～16時
  // and set Cell(3, 16). After a clear, CellOf finds nothing at the 9th position and stores a
  // space.
  const int hour = Sel_Hour + 1 + 12 * Hour_List;
  if (mode == 1) rec.Cell(Sel_Day + 1, 0) = CellOf(List_1->List(Sel_Day), 5);
  if (mode == 2) rec.Cell(0, hour) = CellOf(List_2(Hour_List).List(Sel_Hour), 9);
  if (mode == 3) rec.Cell(Sel_Day + 1, hour) = CellOf(List_2(Hour_List).List(Sel_Hour), 9);
}

// --- Buttons -----------------------------------------------------------------------------------

void ScheduleWindow::lbl_Group_MouseDown(int index) {
  Img_Group(index).SetPicture(pics.markOn);
}

void ScheduleWindow::lbl_Group_MouseUp(int index) {
  Img_Group(index).SetPicture(pics.markOff);
  AssignGroup(static_cast<int16_t>(index));
}

void ScheduleWindow::lbl_OK_MouseDown() {
  Img_OK->SetPicture(pics.buttonPressed);
}

void ScheduleWindow::lbl_OK_MouseUp() {
  Img_OK->SetPicture(pics.buttonReleased);
  // DoEvents lets the released picture paint before the write and the unload.
  tk::DoEvents();
  ScheduleRecord& rec = program.start.Sched_Rec;
  rec.P_Mode = program.start.Sched_Mode;
  // On a failed write the user sees the schedule file's path and the window stays open.
  if (!WriteScheduleRecord(program.opt, rec)) {
    tk::MsgBox(std::string(kSaveFailed) + "\n" + files::ToUtf8(SchedulePath(program.opt)),
               tk::vbOKOnly | tk::vbExclamation, kMessageTitle);
    return;
  }
  Unload();
}

void ScheduleWindow::lbl_Can_MouseDown() {
  Img_Can->SetPicture(pics.buttonPressed);
}

void ScheduleWindow::lbl_Can_MouseUp() {
  Img_Can->SetPicture(pics.buttonReleased);
  // Nothing is written; the next OnLoad reads the record from the file again.
  tk::DoEvents();
  Unload();
}

void ScheduleWindow::ImgExit_MouseDown() {
  ImgExit.SetPicture(pics.exitPressed);
}

void ScheduleWindow::ImgExit_MouseUp() {
  ImgExit.SetPicture(pics.exitReleased);
  tk::DoEvents();
  Unload();
}

}  // namespace mv::windows
