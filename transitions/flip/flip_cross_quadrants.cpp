#include <array>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Every quadrant carries a cross: the quadrants of layout 1 give one of its layers (the column
// layer of the top-right and bottom-left quadrants, the row layer of the other two) and those of
// layout 2 the other, with the same receding edges and orders.
const QuadrantLayout& FirstLayers() {
  return QuadrantLayoutOf(1);
}
const QuadrantLayout& SecondLayers() {
  return QuadrantLayoutOf(2);
}

// Column layers count down from n in both halves; row layers from m in the second half, and in
// the first half from m - 1 when the layers are drawn one after another.
CountDown RowStart(bool interleaved, Half half) {
  return interleaved || half == Half::Second ? CountDown::FromN : CountDown::FromNMinus1;
}

}  // namespace

void FlipCrossQuadrants(Show& sh, int16_t& order, int16_t& choice) {
  SetStepTable(sh, 2 * T, T);
  const bool interleaved = order != 1;

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        const gdi::HDC face = FacePicture(sh, ph.half);
        const CountDown rows_from = RowStart(interleaved, ph.half);
        const auto first_cols = FirstLayers().ColumnPair(ph.half);
        const auto& first_rows = FirstLayers().RowPair(ph.half);
        const auto second_cols = SecondLayers().ColumnPair(ph.half);
        const auto& second_rows = SecondLayers().RowPair(ph.half);

        if (!interleaved) {
          // The layers drawn first carry the other picture with picture choice 2.
          const gdi::HDC under = choice == 1 ? face : FacePicture(sh, Other(ph.half));
          DrawQuadrantTurns(sh, first_cols, under, ph.half, T, ph.k, CountDown::FromN);
          DrawQuadrantTurns(sh, first_rows, under, ph.half, T, ph.k, rows_from);
          DrawQuadrantTurns(sh, second_cols, face, ph.half, T, ph.k, CountDown::FromN);
          DrawQuadrantTurns(sh, second_rows, face, ph.half, T, ph.k, rows_from);
          return;
        }
        // Interleaved: for each index the four column strips, then the four row strips.
        const std::array<PanelFace, 8> faces = {
            QuadrantFace(sh, first_cols[0], face, ph.half, CountDown::FromN),
            QuadrantFace(sh, first_cols[1], face, ph.half, CountDown::FromN),
            QuadrantFace(sh, second_cols[0], face, ph.half, CountDown::FromN),
            QuadrantFace(sh, second_cols[1], face, ph.half, CountDown::FromN),
            QuadrantFace(sh, first_rows[0], face, ph.half, rows_from),
            QuadrantFace(sh, first_rows[1], face, ph.half, rows_from),
            QuadrantFace(sh, second_rows[0], face, ph.half, rows_from),
            QuadrantFace(sh, second_rows[1], face, ph.half, rows_from),
        };
        DrawStrips(sh, faces, T, ph.k);
      });
}

}  // namespace mv
