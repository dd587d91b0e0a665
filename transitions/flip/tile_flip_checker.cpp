#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

namespace {

// Set B (column strips) in the order of each half, then set A (row strips), the same in both.
constexpr Tile kSetBFirst[] = {{1, 0}, {3, 0}, {1, 2}, {3, 2}, {0, 1}, {2, 1}, {0, 3}, {2, 3}};
constexpr Tile kSetBSecond[] = {{0, 1}, {2, 1}, {0, 3}, {2, 3}, {1, 0}, {3, 0}, {1, 2}, {3, 2}};
constexpr Tile kSetA[] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}};

}  // namespace

void TileFlipChecker(Show& sh) {
  constexpr int16_t T = 12;
  SetStepTable(sh, 2 * T, T);
  RunFrameLoop(
      sh, sh.opt.half_turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        const gdi::HDC picture = FacePicture(sh, ph.half);
        DrawTileStrips(sh, ph.half == Half::First ? kSetBFirst : kSetBSecond, picture, ph.half, T, ph.k);
        DrawTileStrips(sh, kSetA, picture, ph.half, T, ph.k);
      });
}

}  // namespace mv
