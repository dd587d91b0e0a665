// Cube turns: a panel drawn as two faces of a cube turning a quarter turn, the leaving face and
// the arriving face side by side with their common edge between them. The loops these turns run
// on (single-phase, grouped, repeated passes) are in frame_loops.h.
//
// Both pair kinds follow one rule. The face on the near side (left or top) has thickness tN and
// stands at P + tN * i - 1 with inset (tF * j) \ 4; the face on the far side has thickness
// tF = T - tN and stands at P + tN * n + tF * i with inset (tN * i) \ 4. The near face is drawn
// first. A cube pair has the leaving face on the near side (tN = T - c), so the old picture is
// pushed out over the near edge; a mirrored pair has the arriving face there (tN = c) and turns
// the other way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"

namespace mv {

enum class CubeSide : uint8_t { Pair, Mirrored };

// One panel turning as a cube: its pair kind, the two pictures, the panel index (kept in fx.group
// while its strips are drawn) and the whole-pixel offset its strips are drawn at (drifting
// cubes; the source strips never move).
struct CubeFace {
  Panel panel;
  CubeSide side = CubeSide::Pair;
  gdi::HDC leaving = 0;
  gdi::HDC arriving = 0;
  int16_t index = 0;
  int dx = 0, dy = 0;
};

// A quadrant of column strips `span` wide (column 0 or 1, panel index = column) and half_height high:
// top quadrants turn as cube pairs, bottom ones as mirrored pairs.
CubeFace QuadrantCube(const Show& sh, Quadrant q, int span, gdi::HDC leaving, gdi::HDC arriving);

// Strip i of both faces of one panel at counter c (1 <= c <= T), near face first.
void DrawCubeStrip(Show& sh, const CubeFace& face, int T, int c, int i, int j);

// Strip-major over several panels: for each i, strip i of every panel in the given order.
void DrawCubePairs(Show& sh, std::span<const CubeFace> faces, int T, int c);
inline void DrawCubePairs(Show& sh, std::initializer_list<CubeFace> faces, int T, int c) {
  DrawCubePairs(sh, std::span<const CubeFace>(faces.begin(), faces.size()), T, c);
}

// The work values of a drawn cube frame: Work_A = 2T - c, Work_B = T - c.
void WriteCubeWork(Show& sh, int c);

}  // namespace mv
