// The door layouts shared by the panel flips: equal full-height columns, and the two doors of
// the double-door flips.
#pragma once

#include <vector>

#include "transitions/core/edge_packing.h"

namespace mv {

// q full-height columns of W \ q, each a door whose face in `half` is packed at `edge`.
inline std::vector<PanelFace> ColumnDoors(Show& sh, int q, Half half, DoorEdge edge) {
  std::vector<PanelFace> faces;
  const int S = q > 0 ? sh.W() / q : 0;
  for (int col = 0; col < q; ++col) {
    faces.push_back({ColumnPanel(double(col) * S, S, 0, sh.H()), DoorFace(sh, half, edge, kDoorShifts)});
  }
  return faces;
}

// The display split at W \ 2, each half a door of column strips.
struct DoubleDoors {
  Panel left;
  Panel right;
};

inline DoubleDoors DoubleDoorsOf(const Show& sh) {
  const int S = sh.W() / 2;
  return {ColumnPanel(0, S, 0, sh.H()), ColumnPanel(S, S, 0, sh.H())};
}

// The first half of both double-door flips: both doors of OLD fold toward the outer edges.
inline void DrawDoorsFolding(Show& sh, const DoubleDoors& doors, int T, int k) {
  WriteDoorAnchors(sh, Half::First);
  DrawStrips(sh,
             {{doors.left, DoorFace(sh, Half::First, DoorEdge::Near, kDoorShifts)},
              {doors.right, DoorFace(sh, Half::First, DoorEdge::Far, kDoorShifts)}},
             T, k);
}

// A growing layer of both doors from `picture`: the door listed first is packed at its far
// edge, the other at its near edge; per strip index the first door's strip is drawn first.
inline void DrawDoorsGrowing(Show& sh, const DoubleDoors& doors, gdi::HDC picture, bool right_first, int T,
                             int k) {
  WriteDoorAnchors(sh, Half::Second);
  const Face far = DoorFace(picture, DoorEdge::Far, 0);
  const Face near = DoorFace(picture, DoorEdge::Near, kDoorShifts.g);
  if (right_first) {
    DrawStrips(sh, {{doors.right, far}, {doors.left, near}}, T, k);
  } else {
    DrawStrips(sh, {{doors.left, far}, {doors.right, near}}, T, k);
  }
}

}  // namespace mv
