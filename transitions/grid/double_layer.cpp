#include "transitions/grid/grid_bands.h"

namespace mv::grid {

// Every tile as two crossed layers: a back layer of column strips showing NEW folding away and
// then OLD opening, under a front layer of row strips turning OLD over to NEW. Mode 5's back
// layer recedes on the right first, mode 6's on the left.
void DrawDoubleLayerBand(Show& sh, int mode, const Phase& ph) {
  const bool column_band = ColumnBands(mode);
  const Recede back_first = mode == 5 ? Recede::Far : Recede::Near;
  const gdi::HDC front = FacePicture(sh, ph.half);
  const gdi::HDC back = FacePicture(sh, Other(ph.half));
  DrawBandLayer(sh, column_band, sh.fx.tile_left, sh.fx.tile_top, StripAxis::Columns, back,
                RecedeIn(back_first, ph.half), ph.k);
  DrawBandLayer(sh, column_band, sh.fx.tile_left, sh.fx.tile_top, StripAxis::Rows, front,
                RecedeIn(Recede::Far, ph.half), ph.k);
}

}  // namespace mv::grid
