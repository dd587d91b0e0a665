/*
 * Runs transitions 98 and 99. The quadrants are grouped either as four single groups clockwise
 * from top left or as two diagonal pairs, and each group's quadrants become cube pairs.
 * RunCubeGroups receives callbacks for a group's start, each frame and its end. At its start a
 * group clears its quadrants. Each frame draws it with DrawCubePairs. At its end the finished
 * quadrants' NEW picture is blitted in place, and FinishTransition follows the last group.
 */
#include <vector>

#include "transitions/core/cube_pair.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

void ClearQuadrant(Show& sh, Quadrant q) {
  const double hw = sh.geo.half_width, hh = sh.geo.half_height;
  const int W = sh.W(), H = sh.H();
  switch (q) {
    case Quadrant::TopLeft:
      ClearBox(sh, 0, 0, hw, hh);
      break;
    case Quadrant::TopRight:
      // Right and bottom boxes run to W - 1 and H - 1, while left and top ones end at the real
      // half sizes.
      ClearBox(sh, hw, 0, W - 1, hh);
      break;
    case Quadrant::BottomRight:
      ClearBox(sh, hw, hh, W - 1, H - 1);
      break;
    case Quadrant::BottomLeft:
      ClearBox(sh, 0, hh, hw, H - 1);
      break;
  }
}

// One closing blit of a quadrant's NEW picture, half the display in size.
void QuadrantBlit(Show& sh, int dx, int dy, int sx, int sy) {
  gdi::BitBlt(sh.Display(), dx, dy, CLng(sh.geo.half_width), CLng(sh.geo.half_height), sh.NewDC(), sx, sy,
              gdi::SRCCOPY);
}

}  // namespace

void CubeTurnQuadrants(Show& sh, int16_t& order, int16_t& columns) {
  SetStepTable(sh, 2 * T, T);
  // Any other order returns after writing only the step table, with no clear and no
  // FinishTransition.
  if (order != 1 && order != 2) return;

  using enum Quadrant;
  const std::vector<std::vector<Quadrant>> groups =
      order == 1 ? std::vector<std::vector<Quadrant>>{{TopLeft}, {TopRight}, {BottomRight}, {BottomLeft}}
                 : std::vector<std::vector<Quadrant>>{{TopLeft, BottomRight}, {TopRight, BottomLeft}};
  const int span = IntDiv(sh.W(), columns);
  // The half sizes are rounded once here for the source and destination of the closing blits.
  const int hw = CLng(sh.geo.half_width), hh = CLng(sh.geo.half_height);
  std::vector<std::vector<CubeFace>> cubes;
  for (const auto& group : groups) {
    auto& faces = cubes.emplace_back();
    for (Quadrant q : group) faces.push_back(QuadrantCube(sh, q, span, sh.OldDC(), sh.NewDC()));
  }

  RunCubeGroups(
      sh, sh.opt.turn_speed, static_cast<int>(groups.size()),
      [&](int g) {
        // wipe_depth counts groups from 1.
        sh.fx.wipe_depth = g + 1;
        for (Quadrant q : groups[size_t(g)]) ClearQuadrant(sh, q);
      },
      [&](int g, int c) {
        WriteCubeWork(sh, c);
        DrawCubePairs(sh, cubes[size_t(g)], T, c);
      },
      [&](int g) {
        if (order == 1) {
          switch (g) {
            case 0:
              QuadrantBlit(sh, 0, 0, 0, 0);
              break;
            case 1:
              // One column left of its place: it covers the column the near face drew over the
              // finished top-left quadrant.
              QuadrantBlit(sh, CLng(sh.geo.half_width - 1), 0, hw, 0);
              break;
            case 2:
              QuadrantBlit(sh, hw, hh, hw, hh);
              break;
            // The last group of order 1, bottom left, gets no closing blit.
            default:
              break;
          }
        } else if (g == 0) {
          QuadrantBlit(sh, 0, 0, 0, 0);
          // The first diagonal pair, top left and bottom right, is blitted in place.
          QuadrantBlit(sh, hw, hh, hw, hh);
        } else {
          // Only the top-right quadrant of the second pair is blitted.
          QuadrantBlit(sh, hw, 0, hw, 0);
        }
      });
  FinishTransition(sh);
}

}  // namespace mv
