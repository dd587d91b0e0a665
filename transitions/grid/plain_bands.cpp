#include <array>

#include "transitions/grid/grid_bands.h"

namespace mv::grid {

// Modes 1 and 2 alternate the receding edge from tile to tile and draw the even tiles of each
// strip first; modes 7 and 8 alternate it from band to band and draw the tiles in order.
void DrawPlainBand(Show& sh, int mode, const Phase& ph) {
  const bool by_tile = mode == 1 || mode == 2;
  const bool column_band = ColumnBands(mode);
  // Column bands of mode 1 and row bands of mode 8 turn about vertical axes.
  const StripAxis axis = (mode == 1 || mode == 8) ? StripAxis::Columns : StripAxis::Rows;
  const double tile_w = sh.W() / 8.0, tile_h = sh.H() / 8.0;
  const gdi::HDC picture = FacePicture(sh, ph.half);
  // Bands fx.group = 1, 17, 33, 49: the even grid columns or rows.
  const bool even_band = ((sh.fx.group - 1) / 8) % 2 == 0;

  static constexpr std::array<int, 8> kByTile = {0, 2, 4, 6, 1, 3, 5, 7};
  static constexpr std::array<int, 8> kInOrder = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::array<int, 8>& order = by_tile ? kByTile : kInOrder;

  std::array<PanelFace, 8> faces;
  for (size_t n = 0; n < order.size(); ++n) {
    const int r = order[n];
    const bool pattern_a = by_tile ? r % 2 == 0 : even_band;
    const Corner at = BandTile(sh, column_band, r);
    faces[n] = TurnFace(axis, RealRect{at.x, at.y, tile_w, tile_h}, picture,
                        RecedeIn(pattern_a ? Recede::Far : Recede::Near, ph.half));
  }
  DrawStrips(sh, faces, kT, ph.k);
}

}  // namespace mv::grid
