// The effect contract: what a running transition may read and write. The display host lends the
// drawing surface, the pictures and the event loop; the options are the current group's; the rest
// is the transitions' own state, kept by whoever runs them. Effects are plain functions over a Show.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace mv {

// What the display window lends a running transition. The show's window implements it on the
// toolkit; tests, the benchmark and the tools implement it on bare bitmaps.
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
  // The pictures, each a W x H memory DC: the one leaving, the one arriving, and the mirrored
  // back face that HandOverToMirrorBuffer fills.
  virtual gdi::HDC OldDC() = 0;
  virtual gdi::HDC NewDC() = 0;
  virtual gdi::HDC MirrorDC() = 0;
  // Device context of the hidden W x H composition surface Pic_DD (background colour
  // back_color), which the mirrored back face is drawn through. 0 where a host has none.
  virtual gdi::HDC Pic_DD_hDC() { return 0; }
  // Brings the picture selected into picture_dc into the mirror buffer, the road every picture
  // takes into a buffer (the hand-over bitmap).
  virtual void HandOverToMirrorBuffer(gdi::HDC picture_dc) = 0;
};

// The current group's options the effects draw with, filled by the engine when a group is applied.
struct EffectOptions {
  int16_t turn_speed = 0;        // Kaiten_Spd: 1..5
  int16_t half_turn_speed = 0;   // Half_Spd: see HalfTurnSpeed
  int16_t travel_step = 0;       // Travel_Step
  gdi::COLORREF back_color = 0;  // Back_Color
};

// The slower speed of the turns that run twice as many steps: half the speed, at least 1.
constexpr int16_t HalfTurnSpeed(int16_t speed) {
  return static_cast<int16_t>(std::max(speed / 2, 1));
}

// Transition counters and work values, kept across frames.
struct TransitionVars {
  int16_t frame = 0;                    // Frm_Cnt: the frame counter c, stepped by s
  std::array<int16_t, 4> turn_spans{};  // Step_Tbl: [0] whole turn 2T, [1] half turn T
  int16_t frame_step = 0;               // Move_Step: how far a moving piece goes each frame
  // Written with each drawn frame of the turns (2T - c, T - c); nothing reads them.
  struct {
    float Work_A = 0, Work_B = 0;
  } work;
  // The tile swing's circle of slots: its radius, and the angle and offsets from the centre of
  // the slot being placed.
  double circle_radius = 0;    // Circle_R
  double circle_offset_x = 0;  // Circle_Dx
  double circle_offset_y = 0;  // Circle_Dy
  double circle_angle = 0;     // Circle_Ang
};

// Display geometry, fixed for the show.
struct Geometry {
  int16_t width = 0;       // dyoko: W
  int16_t height = 0;      // dtate: H
  double half_width = 0;   // Half_W: W / 2
  double half_height = 0;  // Half_H: H / 2
};

// Scratch shared by the effects, and the two transition flags.
struct EffectScratch {
  int16_t group = 0;       // C_i: the group, band, pass or ring being drawn
  double cell_width = 0;   // Cell_W
  double cell_height = 0;  // Cell_H
  // V_i: the checker-set wipes' depth into each tile. The cube effects also write their pass,
  // quadrant or tile number here; nothing reads those.
  double wipe_depth = 0;
  std::vector<double> tile_directions;  // Tile_Dir: each drifting tile's direction (1-4)
  // Two tables of tile corners (index 0 unused): the tile swing moves tiles from their homes in
  // the second table; the grid turns keep the band tiles in the first and mode 9's rows in the
  // second.
  std::vector<double> tile_left, tile_top;                // Tile_X, Tile_Y
  std::vector<double> second_tile_left, second_tile_top;  // Tile_X2, Tile_Y2
  std::vector<double> tile_step_x, tile_step_y;           // Step_X, Step_Y: a swing frame's move
  bool transition_done = false;                           // Trans_Done
  // Stop_Flg: set when the window closes, which ends the long loops early; the drift loops also
  // use it as their phase-end flag.
  bool stop_requested = false;
};

// Everything a transition reads and writes. The owners (the engine's display window, or a test
// host) keep the parts; a Show only points at them.
struct Show {
  EffectOptions& opt;
  TransitionVars& tv;
  Geometry& geo;
  EffectScratch& fx;
  DisplayHost& host;

  gdi::HDC Display() { return host.DisplayDC(); }
  gdi::HDC NewDC() { return host.NewDC(); }
  gdi::HDC OldDC() { return host.OldDC(); }
  int W() const { return geo.width; }
  int H() const { return geo.height; }
};

}  // namespace mv
