#include "transitions/core/cube_pair.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {
constexpr int16_t T = 24;
}  // namespace

void CubeTurnStrips(Show& sh, int16_t& orientation, int16_t& count) {
  SetStepTable(sh, 2 * T, T);
  const bool columns = orientation == 1;
  const int W = sh.W(), H = sh.H();
  const int G = IntDiv(columns ? W : H, count);
  const StripAxis axis = columns ? StripAxis::Columns : StripAxis::Rows;

  RunCubeGroups(
      sh, sh.opt.turn_speed, count,
      [&](int k) {
        sh.fx.wipe_depth = k;
        sh.fx.group = Wrap16(k);
        // The box takes in the next band's first line; for rows also the line before the band.
        if (columns) {
          ClearBox(sh, G * k, 0, G * (k + 1), H);
        } else {
          ClearBox(sh, 0, G * k - 1, W, G * (k + 1));
        }
      },
      [&](int k, int c) {
        WriteCubeWork(sh, c);
        const Panel band{axis, double(G) * k, 0, double(G), double(columns ? H : W)};
        DrawCubePairs(sh, {CubeFace{band, CubeSide::Pair, sh.OldDC(), sh.NewDC(), Wrap16(k)}}, T, c);
      },
      [&](int k) {
        // The finished band lands two lines toward its near edge; the final blit puts it right.
        if (columns) {
          gdi::BitBlt(sh.Display(), G * k - 2, 0, G, H, sh.NewDC(), G * k, 0, gdi::SRCCOPY);
        } else {
          gdi::BitBlt(sh.Display(), 0, G * k - 2, W, G, sh.NewDC(), 0, G * k, gdi::SRCCOPY);
        }
      });
  FinishTransition(sh);
}

}  // namespace mv
