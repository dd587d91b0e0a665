#include <array>

#include "transitions/core/edge_packing.h"
#include "transitions/core/frame_loops.h"
#include "transitions/panel/panel.h"

namespace mv {

void FlipDoorBands(Show& sh, int16_t& kind) {
  constexpr int16_t T = 12;
  SetStepTable(sh, 2 * T, T);
  const int W = sh.W(), H = sh.H();
  const int p = W / 4, q = H / 3;
  const bool by_rows = kind == 1;
  const int16_t bands = by_rows ? 3 : 4;
  // These door faces have no near-edge shift.
  constexpr DoorShifts kNoShift{0, 0};

  // A band's clear starts where its strips start (b * q or b * p; the rounded band edge can lie a
  // line beyond, which would then never be cleared while the band turns) and ends on the next
  // band edge, a single-precision real.
  const float third = float(H) / 3.0f;
  const float row_ends[] = {third, third + third, float(H)};
  const float column_ends[] = {float(W) / 4.0f, float(sh.geo.half_width), float(3 * W) / 4.0f, float(W)};
  auto clear = [&](int16_t b) {
    if (by_rows) {
      ClearBox(sh, 0, b * q, W, row_ends[b]);
    } else {
      ClearBox(sh, b * p, 0, column_ends[b], H);
    }
  };

  // Top and bottom rows fold OLD toward the left edge and unfold NEW from the right; the middle
  // row is mirrored.
  auto draw = [&](int16_t b, const Phase& ph) {
    WriteDoorAnchors(sh, ph.half);
    std::array<PanelFace, 4> faces;
    const int count = by_rows ? 4 : 3;
    for (int m = 0; m < count; ++m) {
      const int a = by_rows ? m : b, r = by_rows ? b : m;
      const DoorEdge old_edge = r == 1 ? DoorEdge::Far : DoorEdge::Near;
      const DoorEdge edge = EdgeIn(old_edge, ph.half);
      faces[m] = {ColumnPanel(double(a) * p, p, double(r) * q, q), DoorFace(sh, ph.half, edge, kNoShift)};
    }
    DrawStrips(sh, std::span<const PanelFace>(faces.data(), count), T, ph.k);
  };

  // A finished band: NEW from the display's top-left corner through the band; the last band ends
  // through FinishTransition instead.
  auto end_band = [&](int16_t b) {
    if (b >= bands - 1) return;
    if (by_rows) {
      GroupEndBlit(sh, RealRect{0, 0, double(W), double((b + 1) * H) / 3.0});
    } else {
      GroupEndBlit(sh, RealRect{0, 0, double((b + 1) * W) / 4.0, double(H)});
    }
  };

  RunGroupedTurn(sh, sh.opt.half_turn_speed, sh.fx.group, 0, bands, GroupEndFrame::Shown, clear, draw,
                 end_band);
}

}  // namespace mv
