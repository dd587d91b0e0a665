// Edge packing of the door flips: a turning face pushed against one edge of its panel, so the
// panel seems to swing on that edge like a door. The packed edge is always the receding one
// (its strip is the shortest); a face at the near edge starts a fixed shift before the panel's
// origin, chosen per face (f for the shrinking face, g for the growing one).
#pragma once

#include "platform/gdi/gdi.h"
#include "transitions/core/show.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

enum class DoorEdge : uint8_t { Near, Far };

constexpr DoorEdge Other(DoorEdge e) {
  return e == DoorEdge::Near ? DoorEdge::Far : DoorEdge::Near;
}

// A door packs its shrinking face at one edge and its growing face at the other.
constexpr DoorEdge EdgeIn(DoorEdge first, Half half) {
  return half == Half::First ? first : Other(first);
}

// The near-edge shifts of a door flip: f while the face shrinks, g while it grows.
struct DoorShifts {
  int f = 0;
  int g = 0;
  constexpr int Of(Half half) const { return half == Half::First ? f : g; }
};

// Most door flips start the shrinking face 2 px and the growing face 1 px before the panel.
inline constexpr DoorShifts kDoorShifts{2, 1};

// A face of `picture` packed at `edge`, receding there; `shift` counts only at the near edge.
constexpr Face DoorFace(gdi::HDC picture, DoorEdge edge, int shift) {
  return edge == DoorEdge::Near
             ? Face{picture, Recede::Near, CountDown::FromNMinus1, Packing::NearEdge(shift)}
             : Face{picture, Recede::Far, CountDown::FromNMinus1, Packing::FarEdge()};
}

// A face of the half's picture (OLD shrinking, NEW growing) packed at `edge`.
inline Face DoorFace(Show& sh, Half half, DoorEdge edge, DoorShifts shifts) {
  return DoorFace(FacePicture(sh, half), edge, shifts.Of(half));
}

// A panel of column strips: origin P along x, Q across, size S along and L across.
constexpr Panel ColumnPanel(double P, double S, double Q, double L) {
  return Panel{StripAxis::Columns, P, Q, S, L};
}

// The work value of a near-packed frame: the first half writes Work_A = 2T - c.
void WriteDoorAnchors(Show& sh, Half half);

}  // namespace mv
