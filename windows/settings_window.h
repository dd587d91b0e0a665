// The settings window SettingsWindow: the ten picture groups with their picture lists, display and
// music options, the lock option, the schedule command and saving.
//
// The window edits the program's settings in place (Cur_Group, Lock_Mode, the current options
// and the per-group arrays). The event handlers are public so the tests can drive them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/startup.h"
#include "platform/pictures/picture_worker.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"
#include "windows/look.h"

namespace mv::windows {

// The command buttons by index (1 and 7 are not used).
enum class Command : int {
  BgmFile = 0,
  Save = 2,
  Cancel = 3,
  AddFile = 4,
  AddFolder = 5,
  Remove = 6,
  ClearAll = 8,
  Schedule = 9,
  BackColor = 10,
};

class SettingsWindow : public tk::Form {  // Marovinta_P
 public:
  explicit SettingsWindow(Program& program);
  ~SettingsWindow() override;

  // --- Procedures ---
  void SelectGroup(int16_t g);
  void MarkGroups();
  void ShowSettings();
  void StoreControls();
  void SetPreview(int16_t v);
  void SetSizeKind(int16_t v);
  void SetFit(int16_t v);
  void SetTransOrder(int16_t v);
  void SetImageOrder(int16_t v);
  void SetBgmKind(int16_t v);
  void SetLock(int16_t v);
  void SetMouseIcons();
  void TileTexture(tk::Panel& panel);

  void ChooseBgmFile();
  void AddOneFile();
  void ChooseBackColor();
  void AddFolder();
  // Writes everything and ends the program; when a file cannot be written it says so and the
  // window stays open.
  void SaveAndExit();

  // --- Events ---
  void lbl_Cmd_MouseDown(int index);
  void lbl_Cmd_MouseUp(int index);
  // Shows the selected row's size caption and thumbnail; the picture is decoded off the event
  // thread and drawn when it is there (see ThumbnailDecoding).
  void List_1_Click();
  void Image1_MouseDown(int button);
  void Image1_MouseMove();
  void Image1_MouseUp();
  void ImgExit_MouseDown();
  void ImgExit_MouseUp();

  // --- State ---
  Program& program;
  int16_t Open_X = 0, Open_Y = 0;
  TitleDrag drag;
  // A command (or the folder scan, which lets pending events run) is under way: other commands,
  // group switches and the exit button wait for it.
  bool Busy_Flg = false;
  // The music file's path as stored (CP932); lbl_Fname shows it.
  std::string Fname_Path;
  // A thumbnail is being decoded for the selected row.
  bool ThumbnailDecoding() const { return thumbnail_poll_.Enabled(); }

  const WindowPictures& pics;

  // --- Controls (in the order they stack: panels first) ---
  tk::PictureBox Pic_Mbl;  // the marble tile, hidden
  tk::Image Image1;
  tk::Image ImgExit;
  tk::TextLabel lbl_Title;  // lbl(10)
  tk::Panel Pic_B;
  tk::Indexed<tk::Panel> Pic_C;
  tk::Indexed<tk::Image> Img_H;
  tk::Indexed<tk::TextLabel> lbl_H;
  tk::Indexed<tk::TextLabel> lbl_Text;  // the plain captions: "秒", "遅", "速" ...
  tk::Indexed<tk::Image> Img_Cmd;       // by Command
  tk::Indexed<tk::TextLabel> lbl_Cmd;
  tk::Indexed<tk::Image> Img_Group, Img_Pre, Img_Pic_Size, Img_Fit_G, Img_Kind, Img_Kind_Disp, Img_BGM,
      Img_Lock;
  tk::Indexed<tk::TextLabel> lbl_Group, lbl_Pre, lbl_Size_Kbn, lbl_Fit_G, lbl_Kind, lbl_Kind_Disp, lbl_BGM,
      lbl_Lock;
  std::unique_ptr<tk::TextLabel> lbl_Kensu, F_Size, lbl_Time, lbl_C, lbl_Kaiten, lbl_Fname, lbl_Trans;
  std::unique_ptr<tk::ListBox> List_1;
  std::unique_ptr<tk::Panel> Pic_K;
  std::unique_ptr<tk::ScrollBar> Intval, Kaiten, HS_Trans;
  std::unique_ptr<tk::ComboBox> BGM_Repeat;

 protected:
  void OnLoad() override;
  void OnUnload(int& cancel) override;

 private:
  // The layout tables (settings_window_layout.cpp).
  void Build();
  void BuildOptions();
  // Closes the window and ends the program.
  [[noreturn]] void CloseAndEnd();
  void SetCountCaption();  // "N 件", "" for none (load and group switch)
  void SetCountText();     // "N 件", also "0 件" (the list commands)
  void HideRemoveButton();
  // Empties the thumbnail box (its size and edge stay) and gives up a decode for it.
  void EmptyThumbnail();
  void CancelThumbnail();
  // Draws the thumbnail once its decode has ended, when its row is still the one selected.
  void TakeThumbnail();
  void DrawThumbnail(pictures::DecodedPicture& picture);
  void SetMusicPath(std::string cp932);
  // Writes the list file of group g from List_1; false when it could not be written.
  bool WriteListFile(int16_t g);
  // The Windows path of a chosen file, refused with a message when a list record or the INI
  // file could not hold it.
  std::optional<std::string> AcceptPath(const std::filesystem::path& host);
  void SetTwo(tk::Indexed<tk::Image>& images, int16_t v);
  void SetMany(tk::Indexed<tk::Image>& images, int16_t v);

  pictures::PictureWorker thumbnail_decoder_;
  tk::Timer thumbnail_poll_{*this, 10};
  int thumbnail_row_ = -1;  // the row whose thumbnail is being decoded, while the poll runs
};

// Shows the settings window modally (mode "C" of the start-up); returns when it has closed.
void ShowSettingsWindow(Program& program);

}  // namespace mv::windows
