// The state a transition runs on: the display window's drawing surface and scratch variables,
// the picture buffers, the transition counters and the current options. Effects are plain
// functions over a Show.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/picture_buffer.h"
#include "engine/settings_store.h"
#include "platform/gdi/gdi.h"

namespace mv {

// What the display window lends a running transition. The show's window implements it on the
// toolkit; tests and the frame dumper implement it on a bare bitmap.
class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  // Device context of Display's persistent image.
  virtual gdi::HDC DisplayDC() = 0;
  // Shows Display's persistent image on the screen now.
  virtual void RefreshDisplay() = 0;
  // Lets all pending events run once (input, timers, close requests).
  virtual void DoEvents() = 0;
  // Waits without letting events run.
  virtual void Sleep(int ms) = 0;
  // Device contexts of the display window's hidden picture boxes, which the mirrored back face
  // draws through during a transition: Pic_DD (the W x H composition surface, background colour
  // Back_Color) and Pic_Dumy (the parent DC of the picture buffers). 0 where a host has none.
  virtual gdi::HDC Pic_DD_hDC() { return 0; }
  virtual gdi::HDC Pic_Dumy_hDC() { return 0; }
  // Brings the picture selected into picture_dc into Mem_Pic(2) through the hand-over bitmap,
  // its DC compatible with parent_dc. The transitions reach the buffers' loader only through
  // here, since their library sits below the engine's.
  virtual void HandOverToBuffer2(PictureBuffers& pics, gdi::HDC parent_dc, gdi::HDC picture_dc) {
    HandOverPicture(pics, HandOverTo::MirrorBuffer, parent_dc, picture_dc, HandOverPath());
  }
};

// Transition counters and work values of Marovinta_B.
struct TransitionVars {
  int16_t Trans_No = 0;
  int16_t Frm_Cnt = 0;
  std::array<int16_t, 4> Step_Tbl{};
  int16_t Move_Step = 0;
  float Work_A = 0, Work_B = 0, Work_C = 0;
  double Circle_R = 0, Circle_Dx = 0, Circle_Dy = 0, Circle_Ang = 0;
};

// Display geometry, fixed for the show.
struct Geometry {
  int16_t dyoko = 0;  // W
  int16_t dtate = 0;  // H
  double Half_W = 0;  // W / 2
  double Half_H = 0;  // H / 2
};

// Form-level scratch of Marovinta_S shared by the effects, and the two transition flags.
struct EffectScratch {
  int16_t Lp = 0, Lp_Rev = 0, Aux_A = 0, Aux_B = 0, Lay_Ord = 0, C_i = 0, C_j = 0;
  double Cell_W = 0, Cell_H = 0;
  double V_i = 0, V_j = 0, V_k = 0;
  std::vector<double> Tile_Dir, Tile_X, Tile_Y, Tile_X2, Tile_Y2, Step_X, Step_Y;
  bool Trans_Done = false;
  bool Stop_Flg = false;
};

// Everything a transition reads and writes. The owners (Marovinta_B's module state and the
// display window) keep the parts; a Show only points at them.
struct Show {
  Settings& opt;
  PictureBuffers& pics;
  TransitionVars& tv;
  Geometry& geo;
  EffectScratch& fx;
  DisplayHost& host;
  int32_t rc = 0;

  gdi::HDC Display() { return host.DisplayDC(); }
  gdi::HDC NewDC() { return pics.NewDC(); }
  gdi::HDC OldDC() { return pics.OldDC(); }
  int W() const { return geo.dyoko; }
  int H() const { return geo.dtate; }
};

}  // namespace mv
