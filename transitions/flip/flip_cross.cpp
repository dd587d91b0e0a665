#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Both layers recede on the far edge (right, bottom) first and on the near edge second.
CrossLayer WholeLayer(const Show& sh, StripAxis axis, int bands, gdi::HDC picture, Half half) {
  return CrossLayer{axis, WholePicture(sh), bands, Face{picture, RecedeIn(Recede::Far, half)}};
}

void DrawLayers(Show& sh, const CrossLayer& first, const CrossLayer& second, int k) {
  DrawLayer(sh, first, T, k);
  DrawLayer(sh, second, T, k);
}

}  // namespace

void FlipCross(Show& sh, int16_t& order, int16_t& choice) {
  SetStepTable(sh, 2 * T, T);
  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        const gdi::HDC face = FacePicture(sh, ph.half);
        if (order == 1) {
          // Picture choice 2 turns the other picture on the column layer.
          const gdi::HDC columns = choice == 1 ? face : FacePicture(sh, Other(ph.half));
          DrawLayers(sh, WholeLayer(sh, StripAxis::Columns, 1, columns, ph.half),
                     WholeLayer(sh, StripAxis::Rows, 1, face, ph.half), ph.k);
          return;
        }
        // Interleaved: column strip i, then row strip i, each layer with its own count.
        const CrossLayer cols = WholeLayer(sh, StripAxis::Columns, 1, face, ph.half);
        const CrossLayer rows = WholeLayer(sh, StripAxis::Rows, 1, face, ph.half);
        DrawStrips(sh, {PanelFace{cols.Band(0), cols.face}, PanelFace{rows.Band(0), rows.face}}, T, ph.k);
      });
}

void FlipCrossAlternating(Show& sh) {
  SetStepTable(sh, 2 * T, T);
  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        const int16_t lay_ord = Wrap16(sh.tv.frame % 2);
        const gdi::HDC face = FacePicture(sh, ph.half);
        const CrossLayer cols = WholeLayer(sh, StripAxis::Columns, 1, face, ph.half);
        const CrossLayer rows = WholeLayer(sh, StripAxis::Rows, 1, face, ph.half);
        if (lay_ord == 0) {
          DrawLayers(sh, cols, rows, ph.k);
        } else {
          DrawLayers(sh, rows, cols, ph.k);
        }
      });
}

void FlipCrossBands(Show& sh, int16_t& bands, int16_t& layering) {
  SetStepTable(sh, 2 * T, T);
  int16_t lay_ord = 0;  // Lay_Ord
  RunFrameLoop(
      sh, sh.opt.turn_speed,
      [&] {
        // The parity the previous frame left, taken before this frame's step.
        lay_ord = layering == 1 ? 0 : Wrap16(sh.tv.frame % 2);
        ClearDisplay(sh);
      },
      [&](const Phase& ph) {
        // Lay_Ord 0 puts NEW on the column layer, 1 on the row layer; the layer carrying the
        // half's face picture is drawn last.
        const bool new_on_columns = lay_ord == 0;
        const CrossLayer cols =
            WholeLayer(sh, StripAxis::Columns, bands, new_on_columns ? sh.NewDC() : sh.OldDC(), ph.half);
        const CrossLayer rows =
            WholeLayer(sh, StripAxis::Rows, bands, new_on_columns ? sh.OldDC() : sh.NewDC(), ph.half);
        const bool columns_last = new_on_columns == (ph.half == Half::Second);
        if (columns_last) {
          DrawLayers(sh, rows, cols, ph.k);
        } else {
          DrawLayers(sh, cols, rows, ph.k);
        }
      });
}

}  // namespace mv
