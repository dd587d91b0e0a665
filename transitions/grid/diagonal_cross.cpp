#include "transitions/grid/grid_bands.h"

namespace mv::grid {

// Column b as row strips, then row b as column strips (on top at the crossing tile). Even
// bands recede on the far edges first, odd bands on the near ones.
void DrawDiagonalCross(Show& sh, const Phase& ph) {
  const bool even_band = ((sh.fx.C_i - 1) / 8) % 2 == 0;
  const Recede recede = RecedeIn(even_band ? Recede::Far : Recede::Near, ph.half);
  const gdi::HDC picture = FacePicture(sh, ph.half);
  DrawBandLayer(sh, true, sh.fx.Tile_X, sh.fx.Tile_Y, StripAxis::Rows, picture, recede, ph.k);
  DrawBandLayer(sh, false, sh.fx.Tile_X2, sh.fx.Tile_Y2, StripAxis::Columns, picture, recede, ph.k);
}

}  // namespace mv::grid
