#include "transitions/core/edge_packing.h"

namespace mv {

void WriteDoorAnchors(Show& sh, Half half, int n, int shift) {
  const int c = sh.tv.Frm_Cnt;
  const int twoT = 2 * HalfSpan(sh);
  if (half == Half::First) {
    sh.tv.Work_A = Sng(twoT - c);
    sh.fx.Aux_A = Wrap16(c * n + shift);
  } else {
    sh.fx.Aux_B = Wrap16((twoT - c) * n + shift);
  }
}

}  // namespace mv
