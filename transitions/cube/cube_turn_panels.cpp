/*
 * Builds the panels of three cube effects as CubeFace pairs once per turn and redraws them each
 * frame through DrawCubePairs, with T = 24. CubeTurnPanels turns count panels from OLD to NEW.
 * CubeTurnThrice rebuilds the same layout for each of three passes from the pictures
 * RunRepeatedPasses supplies. CubeTurnTwoRows pairs a top half with a mirrored bottom half in
 * every column. Each writes the 2T and T step table before RunCubeTurn receives the clear,
 * per-frame and closing callbacks.
 */
#include <algorithm>
#include <vector>

#include "transitions/core/cube_pair.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// The panels of CubeTurnPanels: `count` of span W \ count side by side (axis 1) or H \ count
// stacked (axis 2); none for any other axis.
std::vector<CubeFace> PanelLayout(Show& sh, int axis, int count, gdi::HDC leaving, gdi::HDC arriving) {
  std::vector<CubeFace> faces;
  // With an unknown axis or no panels the list is empty, so each frame only clears.
  if ((axis != 1 && axis != 2) || count <= 0) return faces;
  const StripAxis strips = axis == 1 ? StripAxis::Columns : StripAxis::Rows;
  // For W = 640 and count 3 the span is 213. The panels start at 0, 213 and 426, and the last
  // pixel column belongs to none.
  const int span = IntDiv(axis == 1 ? sh.W() : sh.H(), count);
  const double across = axis == 1 ? sh.H() : sh.W();
  faces.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    faces.push_back(CubeFace{Panel{strips, double(span) * k, 0, double(span), across}, CubeSide::Pair,
                             leaving, arriving, Wrap16(k)});
  }
  return faces;
}

void DrawPanels(Show& sh, const std::vector<CubeFace>& faces, int c) {
  // The work value is written before the strips of that frame are drawn.
  WriteCubeWork(sh, c);
  DrawCubePairs(sh, faces, T, c);
}

}  // namespace

void CubeTurnPanels(Show& sh, int16_t& axis, int16_t& count) {
  SetStepTable(sh, 2 * T, T);
  const std::vector<CubeFace> faces = PanelLayout(sh, axis, count, sh.OldDC(), sh.NewDC());
  RunCubeTurn(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); }, [&](int c) { DrawPanels(sh, faces, c); },
      [&] { FinishTransition(sh); });
}

void CubeTurnThrice(Show& sh, int16_t& axis, int16_t& count) {
  SetStepTable(sh, 2 * T, T);
  RunRepeatedPasses(sh, 3, [&](int pass, gdi::HDC leaving, gdi::HDC arriving) {
    // The pass number is stored as wipe_depth for that pass.
    sh.fx.wipe_depth = pass;
    // The layout is rebuilt each pass because the leaving and arriving pictures change.
    const std::vector<CubeFace> faces = PanelLayout(sh, axis, count, leaving, arriving);
    RunCubeTurn(
        sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); }, [&](int c) { DrawPanels(sh, faces, c); },
        [&] { PassEnd(sh, arriving); });
  });
}

void CubeTurnTwoRows(Show& sh, int16_t& count) {
  SetStepTable(sh, 2 * T, T);
  // A negative count is treated as 0.
  const int columns = std::max<int>(count, 0);
  const int span = IntDiv(sh.W(), columns);
  // The top halves span 0 to h and the bottom halves start at h, both with height h.
  const double h = sh.geo.half_height;
  // Per column: the top half as a cube pair, then the bottom half as a mirrored pair.
  std::vector<CubeFace> faces;
  faces.reserve(static_cast<size_t>(2 * columns));
  for (int k = 0; k < columns; ++k) {
    const double P = double(span) * k;
    faces.push_back(CubeFace{Panel{StripAxis::Columns, P, 0, double(span), h}, CubeSide::Pair, sh.OldDC(),
                             sh.NewDC(), Wrap16(k)});
    // The bottom half of the same column uses CubeSide::Mirrored so that it turns the other way.
    faces.push_back(CubeFace{Panel{StripAxis::Columns, P, h, double(span), h}, CubeSide::Mirrored, sh.OldDC(),
                             sh.NewDC(), Wrap16(k)});
  }
  RunCubeTurn(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](int c) {
        WriteCubeWork(sh, c);
        DrawCubePairs(sh, faces, T, c);
      },
      [&] { FinishTransition(sh); });
}

}  // namespace mv
