#include "transitions/grid/grid_bands.h"

namespace mv::grid {

// Column b as row strips, then row b as column strips (on top at the crossing tile). Even
// bands recede on the far edges first, odd bands on the near ones.
void DrawDiagonalCross(Show& sh, const Phase& ph) {
  const bool even_band = ((sh.fx.group - 1) / 8) % 2 == 0;
  const Recede recede = RecedeIn(even_band ? Recede::Far : Recede::Near, ph.half);
  const gdi::HDC picture = FacePicture(sh, ph.half);
  DrawBandLayer(sh, true, sh.fx.tile_left, sh.fx.tile_top, StripAxis::Rows, picture, recede, ph.k);
  DrawBandLayer(sh, false, sh.fx.second_tile_left, sh.fx.second_tile_top, StripAxis::Columns, picture, recede,
                ph.k);
}

}  // namespace mv::grid
