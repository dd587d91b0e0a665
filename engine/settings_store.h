// The stored settings of the ten picture groups and the current group's options, as the show
// and the windows read them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/gdi.h"

namespace mv {

constexpr int kGroups = 10;

// Module settings of Marovinta_B (and the three music settings of Marovinta_BGM, kept here so a
// group is applied in one place). Texts are CP932 bytes, as stored.
struct Settings {
  std::string Data_Dir;  // "C:\Marovinta", no trailing backslash

  int16_t Cur_Group = 0;
  int16_t Lock_Mode = 0;

  // Per group, entries 0..9.
  std::array<int16_t, kGroups> Grp_Preview{}, Grp_Size{}, Grp_Fit{}, Grp_Trans_Seq{}, Grp_Img_Seq{},
      Grp_Secs{}, Grp_Bgm{}, Grp_Track{}, Grp_Speed{}, Grp_Alpha{};
  std::array<gdi::COLORREF, kGroups> Grp_Color{};
  std::array<std::string, kGroups> Grp_Bgm_File{};

  // The current group's options.
  int16_t Preview_Mode = 0;
  int16_t Size_Kind = 0;
  int16_t Size_W = 0;
  int16_t Size_H = 0;
  int16_t Fit_Mode = 0;
  int16_t Trans_Order = 0;
  int16_t Img_Order = 0;
  int16_t Interval_Sec = 0;
  gdi::COLORREF Back_Color = 0;
  int16_t Alpha = 0;
  int16_t Kaiten_Spd = 0;
  int16_t Half_Spd = 0;
  int16_t Travel_Step = 0;
  // Marovinta_BGM's part of the current options.
  int16_t Bgm_Kind = 0;
  int16_t Repeat_Track = 0;
  std::string Bgm_File;
};

}  // namespace mv
