// The schedule window ScheduleWindow: which group's pictures a show uses, by day of week, by hour,
// or by both. It edits the start-up's Sched_Rec and Sched_Mode in place; "OK" writes the
// schedule file. It opens over the settings window, in the same look.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/startup.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"
#include "windows/look.h"

namespace mv::windows {

// The row labels: "日曜日 " .. "土曜日 " (d = 1..7) and " 0時～ 1時 " .. "23時～24時 " (h = 0..23).
std::string DayLabel(int d);
std::string DayName(int d);
std::string HourLabel(int h);

class ScheduleWindow : public tk::Form {  // Marovinta_T
 public:
  explicit ScheduleWindow(Program& program);
  ~ScheduleWindow() override;

  // --- Procedures ---
  void ComputeSelectable();
  void SetMode(int16_t m);
  void FillHours(int16_t d);
  void AssignGroup(int16_t index);
  void SetMouseIcons();

  // --- Events ---
  void List_1_Click();
  void List_2_Click(int index);
  void lbl_Group_MouseDown(int index);
  void lbl_Group_MouseUp(int index);
  void lbl_OK_MouseDown();
  void lbl_OK_MouseUp();
  void lbl_Can_MouseDown();
  void lbl_Can_MouseUp();
  void ImgExit_MouseDown();
  void ImgExit_MouseUp();

  // --- State ---
  Program& program;
  const WindowPictures& pics;
  int16_t Sel_Day = 0, Hour_List = 0, Sel_Hour = 0;
  std::array<std::string, 25> Row_Text;
  std::array<bool, 11> Selectable{};
  int16_t Open_X = 0, Open_Y = 0;
  TitleDrag drag;

  // --- Controls ---
  tk::PictureBox Pic_Mbl;  // the marble tile, hidden
  tk::Image Image1;
  tk::Image ImgExit;
  tk::TextLabel lbl_Title;  // lbl(10)
  tk::Indexed<tk::Panel> Pic_B;
  tk::Indexed<tk::Image> Img_1, Img_H, Img_Group;
  tk::Indexed<tk::TextLabel> lbl_1, lbl_H, lbl_Group;
  std::unique_ptr<tk::TextLabel> lbl_0;  // the heading
  std::unique_ptr<tk::Image> Img_OK, Img_Can;
  std::unique_ptr<tk::TextLabel> lbl_OK, lbl_Can;
  std::unique_ptr<tk::ListBox> List_1;
  tk::Indexed<tk::ListBox> List_2;

 protected:
  void OnLoad() override;
  void OnUnload(int& cancel) override;

 private:
  void Build();
  void EnableGroups(bool bySelectable);
  // The 5th (day rows) or 9th (hour rows) character of a row as the cell's byte, " " when the
  // row has none.
  static char CellOf(const std::string& row, int position);
};

}  // namespace mv::windows
