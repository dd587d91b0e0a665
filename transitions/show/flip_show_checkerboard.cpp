#include "transitions/flip/flip.h"
#include "transitions/show/flip_show_passes.h"

namespace mv {

void FlipShowCheckerboard(Show& sh) {
  // The pass is the checkerboard flip itself, started afresh after the passes before it.
  sh.tv.Frm_Cnt = 0;
  sh.fx.Trans_Done = false;
  TileFlipChecker(sh);
}

}  // namespace mv
