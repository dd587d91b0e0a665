#include <array>

#include "transitions/grid/grid_bands.h"

namespace mv::grid {

namespace {

// The quadrant of a W/4 x H/4 tile at `tile`, each W/8 x H/8.
RealRect QuadrantOf(const Corner& tile, Quadrant q, double a, double b) {
  const bool right = q == Quadrant::TopRight || q == Quadrant::BottomRight;
  const bool bottom = q == Quadrant::BottomLeft || q == Quadrant::BottomRight;
  return RealRect{tile.x + (right ? a : 0.0), tile.y + (bottom ? b : 0.0), a, b};
}

// One pass over the four tiles of the band: for each tile the pair of quadrants in the given
// order, strip-major.
void DrawQuadrantPair(Show& sh, bool column_band, const std::array<QuadrantTurn, 2>& pair, const Phase& ph) {
  const double a = sh.W() / 8.0, b = sh.H() / 8.0;
  const gdi::HDC picture = FacePicture(sh, ph.half);
  std::array<PanelFace, 8> faces;
  size_t n = 0;
  for (int r = 0; r < 4; ++r) {
    const Corner tile = BandTile(sh, column_band, r);
    for (const QuadrantTurn& turn : pair) {
      faces[n++] =
          TurnFace(turn.axis, QuadrantOf(tile, turn.quadrant, a, b), picture, RecedeIn(turn.first, ph.half));
    }
  }
  DrawStrips(sh, faces, kT, ph.k);
}

}  // namespace

// Each tile turns as four quadrants whose inner edges recede first: the top-right and
// bottom-left quadrants about vertical lines, then the top-left and bottom-right about
// horizontal ones (drawn last, on top where rounding lets them touch).
void DrawPinwheelBand(Show& sh, int mode, const Phase& ph) {
  const QuadrantLayout& pinwheel = QuadrantLayoutOf(1);
  const bool column_band = ColumnBands(mode);
  DrawQuadrantPair(sh, column_band, pinwheel.ColumnPair(ph.half), ph);
  DrawQuadrantPair(sh, column_band, pinwheel.RowPair(ph.half), ph);
}

}  // namespace mv::grid
