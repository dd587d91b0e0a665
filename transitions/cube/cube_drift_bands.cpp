#include <algorithm>
#include <vector>

#include "transitions/core/cube_pair.h"
#include "transitions/core/drift_loop.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// Out drift of band b per drawn frame (across or down by mode), 0 for a band the mode leaves.
int BandDrift(int mode, int b, int d) {
  const int sign_alternating = b % 2 == 0 ? d : -d;
  switch (mode) {
    case 1:
    case 3:
      return b < 2 ? -d : (b < 4 ? d : 0);
    case 2:
    case 4:
      return b < 4 ? sign_alternating : 0;
    case 5:
    case 6:
      return sign_alternating;
    default:
      return 0;
  }
}

// Modes 1, 4 and 6 move the bands across, 2, 3 and 5 down.
bool DriftsAcross(int mode) {
  return mode == 1 || mode == 4 || mode == 6;
}

}  // namespace

void CubeDriftBands(Show& sh, int16_t& orientation, int16_t& mode, int16_t& count) {
  const int q = std::max<int>(count, 0);
  std::vector<int> Band_X(size_t(q), 0), Band_Y(size_t(q), 0);
  SetStepTable(sh, 2 * T, T);
  sh.tv.frame_step = sh.opt.travel_step;
  sh.fx.wipe_depth = q;
  FaceFlag faces;
  sh.fx.stop_requested = false;

  const int W = sh.W(), H = sh.H();
  const bool columns = orientation == 1;
  const int B = IntDiv(columns ? W : H, q);
  // Any other orientation draws nothing.
  std::vector<CubeFace> cubes;
  if (orientation == 1 || orientation == 2) {
    const StripAxis axis = columns ? StripAxis::Columns : StripAxis::Rows;
    for (int b = 0; b < q; ++b) {
      cubes.push_back(CubeFace{Panel{axis, double(B) * b, 0, double(B), double(columns ? H : W)},
                               CubeSide::Pair, 0, 0, Wrap16(b)});
    }
  }
  const int d = sh.tv.frame_step;
  std::vector<int>& moved = DriftsAcross(mode) ? Band_X : Band_Y;

  RunDriftAndReturn(
      sh, sh.opt.turn_speed, T,
      [&](DriftPhase, int c) {
        WriteCubeWork(sh, c);
        for (CubeFace& cube : cubes) {
          cube.leaving = faces.Leaving(sh);
          cube.arriving = faces.Arriving(sh);
          cube.dx = Band_X[size_t(cube.index)];
          cube.dy = Band_Y[size_t(cube.index)];
        }
        DrawCubePairs(sh, cubes, T, c);
      },
      [&](int sign) {
        for (int b = 0; b < q; ++b) moved[size_t(b)] += sign * BandDrift(mode, b, d);
      },
      [&](DriftPhase phase) {
        // The tested band is one whose offset grows going out. A test that cannot be made (no
        // such band, an unknown mode) ends the phase, so the effect always finishes.
        int band = 0;
        double limit = 0;
        switch (mode) {
          case 1:
            band = 2, limit = sh.geo.half_width;
            break;
          case 2:
          case 5:
            limit = H;
            break;
          case 3:
            band = 2, limit = sh.geo.half_height;
            break;
          case 4:
          case 6:
            limit = W;
            break;
          default:
            return true;
        }
        if (band >= q) return true;
        const int offset = moved[size_t(band)];
        return phase == DriftPhase::Out ? offset >= limit : offset == 0;
      },
      [&](bool phase_ends) { faces.AtCycleEnd(phase_ends); });
}

}  // namespace mv
