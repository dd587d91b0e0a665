// What the grid flip's band loop shares with the drawing of its modes: the strip span, the tile
// tables and the panels of one tile.
#pragma once

#include <cstdint>

#include "transitions/core/show.h"
#include "transitions/core/strip_renderer.h"

namespace mv::grid {

// Strip thickness and half-turn span of every mode.
inline constexpr int16_t kT = 12;

// Modes 3 and 4 turn a 4 x 4 grid; the others an 8 x 8 one.
constexpr int TilesPerBand(int mode) {
  return mode == 3 || mode == 4 ? 4 : 8;
}

// Odd modes (and mode 9's tables) turn columns; even modes rows.
constexpr bool ColumnBands(int mode) {
  return mode % 2 == 1;
}

// The top-left corner of tile r of the current band fx.group, read from a pair of tile tables: a
// column band keeps its x and steps down the y table, a row band the other way round.
struct Corner {
  double x = 0, y = 0;
};
Corner BandTile(const Show& sh, bool column_band, int r, const std::vector<double>& xs,
                const std::vector<double>& ys);
inline Corner BandTile(const Show& sh, bool column_band, int r) {
  return BandTile(sh, column_band, r, sh.fx.tile_left, sh.fx.tile_top);
}

// A tile-sized (or quadrant-sized) panel with real corner and size, turning about `axis`, showing
// `picture` with the given receding edge.
inline PanelFace TurnFace(StripAxis axis, const RealRect& area, gdi::HDC picture, Recede recede) {
  return PanelFace{PanelOf(axis, area), Face{picture, recede}};
}

// All eight tiles of the current band (corners from the given tables) as one layer turning about
// `axis` with one picture and receding edge, strip-major.
void DrawBandLayer(Show& sh, bool column_band, const std::vector<double>& xs, const std::vector<double>& ys,
                   StripAxis axis, gdi::HDC picture, Recede recede, int k);

// The drawing of a band's half for the current c (ph.k = c in the first half, 2T - c in the
// second); the band loop has cleared the band.
void DrawPlainBand(Show& sh, int mode, const Phase& ph);        // modes 1, 2, 7, 8
void DrawPinwheelBand(Show& sh, int mode, const Phase& ph);     // modes 3, 4
void DrawDoubleLayerBand(Show& sh, int mode, const Phase& ph);  // modes 5, 6
void DrawDiagonalCross(Show& sh, const Phase& ph);              // mode 9

}  // namespace mv::grid
