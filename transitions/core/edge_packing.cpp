/*
 * Records a near-packed door frame's work value, written only in the first half.
 */
#include "transitions/core/edge_packing.h"

namespace mv {

void WriteDoorAnchors(Show& sh, Half half) {
  const int c = sh.tv.frame;
  const int twoT = 2 * HalfSpan(sh);
  // For example, T = 10 and c = 3 give Work_A = 17.
  if (half == Half::First) sh.tv.work.Work_A = Sng(twoT - c);
}

}  // namespace mv
