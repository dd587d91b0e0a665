// The edge stretches (transitions 62 and 63). They end with their own copy of NEW and refresh,
// and leave transition_done as they found it.
#include "platform/gdi/gdi.h"
#include "transitions/core/effect.h"
#include "transitions/slide/slide.h"

namespace mv {
namespace {

void CopyNewAndRefresh(Show& sh) {
  gdi::BitBlt(sh.Display(), 0, 0, sh.W(), sh.H(), sh.NewDC(), 0, 0, gdi::SRCCOPY);
  Refresh(sh);
}

}  // namespace

void StretchVertical(Show& sh) {
  const int W = sh.W(), H = sh.H();
  // OLD's bottom k rows over the whole area; a source of height 0 draws nothing.
  for (int k = H; k >= 0; k -= 4) {
    Blit(sh, 0, 0, W, H, sh.OldDC(), 0, H - k, W, k);
    EndFrame(sh);
  }
  // NEW's top k rows over the whole area.
  for (int k = 1; k <= H; k += 4) {
    Blit(sh, 0, 0, W, H, sh.NewDC(), 0, 0, W, k);
    EndFrame(sh);
  }
  CopyNewAndRefresh(sh);
}

void StretchHorizontal(Show& sh) {
  const int W = sh.W(), H = sh.H();
  for (int k = W; k >= 0; k -= 6) {
    Blit(sh, 0, 0, W, H, sh.OldDC(), W - k, 0, k, H);
    EndFrame(sh);
  }
  for (int k = 1; k <= W - 1; k += 6) {
    Blit(sh, 0, 0, W, H, sh.NewDC(), 0, 0, k, H);
    EndFrame(sh);
  }
  CopyNewAndRefresh(sh);
}

}  // namespace mv
