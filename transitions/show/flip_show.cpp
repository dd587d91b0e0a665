#include "transitions/show/flip_show.h"

#include "transitions/flip/flip.h"
#include "transitions/show/passes.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Pass fx.group = 0 turns OLD to NEW, fx.group = 1 NEW back to OLD; draw(picture, phase) draws the panels.
template <class Draw>
void TurnThereAndBack(Show& sh, Draw&& draw) {
  for (sh.fx.group = 0; sh.fx.group <= 1; ++sh.fx.group) {
    const gdi::HDC first = sh.fx.group == 0 ? sh.OldDC() : sh.NewDC();
    const gdi::HDC second = sh.fx.group == 0 ? sh.NewDC() : sh.OldDC();
    RunPass(
        sh, sh.opt.turn_speed,
        [&](const Phase& ph) {
          WriteWorkValue(sh, ph.half);
          draw(ph.half == Half::First ? first : second, ph);
        },
        [&] { PassEnd(sh, second); }, [] {});
  }
}

}  // namespace

void FlipShow(Show& sh) {
  SetStepTable(sh, 2 * T, T);
  const Panel whole = WholePanel(sh, StripAxis::Columns);
  // The whole picture recedes at the left first.
  TurnThereAndBack(sh, [&](gdi::HDC picture, const Phase& ph) {
    DrawStrips(sh, {PanelFace{whole, Face{picture, RecedeIn(Recede::Near, ph.half)}}}, T, ph.k);
  });
  // Quadrants: layout 1 there (every quadrant receding on its centre-side edge first), layout 2
  // back (the axes exchanged).
  TurnThereAndBack(sh, [&](gdi::HDC picture, const Phase& ph) {
    const QuadrantLayout& layout = QuadrantLayoutOf(sh.fx.group == 0 ? 1 : 2);
    DrawQuadrantTurns(sh, layout.ColumnPair(ph.half), picture, ph.half, T, ph.k);
    DrawQuadrantTurns(sh, layout.RowPair(ph.half), picture, ph.half, T, ph.k);
  });
  // The last pass is the checkerboard flip itself, started afresh after the passes before it.
  sh.tv.frame = 0;
  sh.fx.transition_done = false;
  TileFlipChecker(sh);
}

}  // namespace mv
