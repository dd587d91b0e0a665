/*
 * Runs transitions 102-106, in which four quadrant cube pairs keep turning while RunDriftAndReturn
 * moves them out and back. Four callbacks share the offset arrays. The draw callback copies each
 * quadrant's accumulated offsets and FaceFlag's leaving and arriving pictures into its CubeFace,
 * then calls DrawCubePairs. The step callback adds the pattern's drift table times a sign. The end
 * test watches one quadrant's offsets per pattern, and the cycle-end callback updates FaceFlag.
 */
#include <array>

#include "transitions/core/cube_pair.h"
#include "transitions/core/drift_loop.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Out drift per drawn frame of quadrants 1-4 (top left, top right, bottom left, bottom right).
using Drift = std::array<std::array<int, 2>, 4>;

Drift QuadrantDrift(int pattern, int d) {
  switch (pattern) {
    case 1:
      // Pattern 1 moves the top quadrants left and the bottom ones right.
      return {{{-d, 0}, {-d, 0}, {d, 0}, {d, 0}}};
    case 2:
      return {{{0, d}, {0, -d}, {0, d}, {0, -d}}};
    case 3:
      return {{{-d, 0}, {d, 0}, {-d, 0}, {d, 0}}};
    case 4:
      return {{{0, -d}, {0, -d}, {0, d}, {0, d}}};
    case 5:
      // With d = 4 the top-left quadrant moves (-6, -4) per step. The across step is d + 2 in this
      // pattern only.
      return {{{-(d + 2), -d}, {d + 2, -d}, {-(d + 2), d}, {d + 2, d}}};
    default:
      // An unknown pattern yields an all-zero table, so nothing moves.
      return {};
  }
}

}  // namespace

void CubeDriftQuadrants(Show& sh, int16_t& pattern, int16_t& Cut_P) {
  SetStepTable(sh, 2 * T, T);
  sh.tv.frame_step = sh.opt.travel_step;
  // Offsets of quadrants 1 to 4 (element 0 unused): across and down.
  std::array<int, 5> Move_Cnt_Y{}, Move_Cnt_T{};
  sh.fx.wipe_depth = 5;
  FaceFlag faces;
  sh.fx.stop_requested = false;

  const int B = IntDiv(sh.W(), Cut_P);
  using enum Quadrant;
  std::array<CubeFace, 4> cubes = {QuadrantCube(sh, TopLeft, B, 0, 0), QuadrantCube(sh, TopRight, B, 0, 0),
                                   QuadrantCube(sh, BottomLeft, B, 0, 0),
                                   QuadrantCube(sh, BottomRight, B, 0, 0)};
  // The table is fixed at entry from the travel step set just above.
  const Drift drift = QuadrantDrift(pattern, sh.tv.frame_step);
  const int W = sh.W(), H = sh.H();
  const double hw = sh.geo.half_width, hh = sh.geo.half_height;

  RunDriftAndReturn(
      sh, sh.opt.turn_speed, T,
      [&](DriftPhase, int c) {
        WriteCubeWork(sh, c);
        for (size_t q = 0; q < cubes.size(); ++q) {
          cubes[q].leaving = faces.Leaving(sh);
          cubes[q].arriving = faces.Arriving(sh);
          // Quadrant q in the cubes array reads offset slot q + 1 because slot 0 is unused.
          cubes[q].dx = Move_Cnt_Y[q + 1];
          cubes[q].dy = Move_Cnt_T[q + 1];
        }
        DrawCubePairs(sh, cubes, T, c);
      },
      [&](int sign) {
        for (size_t q = 0; q < drift.size(); ++q) {
          // The same table serves both directions; only the sign passed in changes.
          Move_Cnt_Y[q + 1] += sign * drift[q][0];
          Move_Cnt_T[q + 1] += sign * drift[q][1];
        }
      },
      [&](DriftPhase phase) {
        const bool out = phase == DriftPhase::Out;
        switch (pattern) {
          case 1:
            // With W = 640 and d = 4, the bottom-right across offset reaches W after 160 steps.
            // The return ends only when it is back at exactly 0.
            return out ? Move_Cnt_Y[4] >= W : Move_Cnt_Y[4] == 0;
          case 2:
            return out ? Move_Cnt_T[1] >= H : Move_Cnt_T[1] == 0;
          case 3:
            return out ? Move_Cnt_Y[2] >= hw : Move_Cnt_Y[2] == 0;
          case 4:
            return out ? Move_Cnt_T[4] >= hh : Move_Cnt_T[4] == 0;
          case 5:
            // The out test needs both offsets of the bottom-right quadrant, but the return test
            // checks only the across one.
            return out ? Move_Cnt_Y[4] >= hw && Move_Cnt_T[4] >= hh : Move_Cnt_Y[4] == 0;
          default:
            return true;  // no drift: each phase is one quarter turn in place
        }
      },
      [&](bool phase_ends) { faces.AtCycleEnd(phase_ends); });
}

}  // namespace mv
