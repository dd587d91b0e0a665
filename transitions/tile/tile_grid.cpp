/*
 * Places the sixteen tiles of the 4 x 4 grid, then clears, copies and draws groups of them.
 * SetUpTileGrid must run first, since every other helper here reads cell_width and cell_height.
 */
#include "transitions/tile/tile_grid.h"

#include "transitions/core/effect.h"

namespace mv {

void SetUpTileGrid(Show& sh) {
  SetStepTable(sh, 2 * kTileT, kTileT);
  sh.fx.cell_width = sh.W() / 4.0;
  sh.fx.cell_height = sh.H() / 4.0;
}

// Odd columns add one cell to the start of their half, so column 3 sits at half_width +
// cell_width.
double TileX(const Show& sh, int col) {
  const double half = col >= 2 ? sh.geo.half_width : 0.0;
  return col % 2 == 1 ? half + sh.fx.cell_width : half;
}

double TileY(const Show& sh, int row) {
  const double half = row >= 2 ? sh.geo.half_height : 0.0;
  return row % 2 == 1 ? half + sh.fx.cell_height : half;
}

void ClearTiles(Show& sh, std::span<const Tile> tiles) {
  for (const Tile& t : tiles) {
    const double x0 = TileX(sh, t.col), y0 = TileY(sh, t.row);
    ClearBox(sh, x0, y0, x0 + sh.fx.cell_width, y0 + sh.fx.cell_height);
  }
}

void TileEndBlits(Show& sh, std::span<const Tile> tiles) {
  const double blit_w = sh.fx.cell_width + 1, blit_h = sh.fx.cell_height + 1;
  for (const Tile& t : tiles) GroupEndBlit(sh, RealRect{TileX(sh, t.col), TileY(sh, t.row), blit_w, blit_h});
}

void DrawTileLoop(Show& sh, std::span<const Tile> tiles, const Phase& ph) {
  DrawTileStrips(sh, tiles, FacePicture(sh, ph.half), ph.half, HalfSpan(sh), ph.k);
}

}  // namespace mv
