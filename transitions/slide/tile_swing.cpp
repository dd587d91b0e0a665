// The tile swing (transitions 137-140): 16 x 16 tiles fly straight legs of 60 frames between their
// homes and offsets given by slots on a circle around the centre; OLD's tiles swing out, NEW's
// fly in on the last leg.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/system/numbers.h"
#include "transitions/core/effect.h"
#include "transitions/slide/slide.h"

namespace mv {
namespace {

constexpr int kTile = 16;

struct Leg {
  int sx, sy;  // +1 or -1: the direction of the step along x and y
  bool from_new;
};

// The legs of each kind; kind 4 flies three.
struct Route {
  std::array<Leg, 4> legs;
  int count;
};

constexpr std::array<Route, 4> kRoutes = {{
    {{{{+1, -1, false}, {-1, -1, false}, {-1, +1, false}, {+1, +1, true}}}, 4},
    {{{{-1, -1, false}, {+1, -1, false}, {-1, +1, false}, {+1, +1, true}}}, 4},
    {{{{-1, +1, false}, {+1, +1, false}, {-1, -1, false}, {+1, -1, true}}}, 4},
    {{{{-1, -1, false}, {+1, +1, false}, {-1, -1, true}, {0, 0, false}}}, 3},
}};

void FlyLeg(Show& sh, const Leg& leg, int32_t N) {
  auto& fx = sh.fx;
  const gdi::HDC src = leg.from_new ? sh.NewDC() : sh.OldDC();
  for (int C_i = 1; C_i <= sh.tv.frame_step; ++C_i) {
    for (int32_t C_j = 1; C_j <= N; ++C_j) {
      fx.tile_left[C_j] += leg.sx * fx.tile_step_x[C_j];
      fx.tile_top[C_j] += leg.sy * fx.tile_step_y[C_j];
    }
    ClearDisplay(sh);
    // In tile order: a higher-numbered tile lies on top.
    for (int32_t i = 1; i <= N; ++i)
      gdi::BitBlt(sh.Display(), CLng(fx.tile_left[i]), CLng(fx.tile_top[i]), kTile, kTile, src,
                  static_cast<int>(fx.second_tile_left[i]), static_cast<int>(fx.second_tile_top[i]),
                  gdi::SRCCOPY);
    EndFrame(sh);
  }
}

}  // namespace

void TileSwing(Show& sh, int16_t& kind) {
  auto& fx = sh.fx;
  auto& tv = sh.tv;
  const int W = sh.W(), H = sh.H();
  // 32-bit counts: a large screen has more tiles than 16 bits hold.
  const int32_t Cols = W / kTile, Rows = H / kTile;
  const int32_t N = Cols * Rows;
  const size_t size = static_cast<size_t>(std::max(N, 0)) + 1;
  for (auto* table : {&fx.tile_left, &fx.tile_top, &fx.second_tile_left, &fx.second_tile_top, &fx.tile_step_x,
                      &fx.tile_step_y})
    table->assign(size, 0.0);
  std::vector<double> Coord_V(size, 0.0);  // slot x
  std::vector<int16_t> Coord_I(size, 0);   // slot y

  // Homes, numbered column by column.
  int32_t k = 0;
  for (int32_t c = 0; c < Cols; ++c) {
    for (int32_t r = 0; r < Rows; ++r) {
      ++k;
      fx.second_tile_left[k] = c * kTile;
      fx.second_tile_top[k] = r * kTile;
    }
  }
  sh.geo.half_width = W / 2.0;
  sh.geo.half_height = H / 2.0;
  for (int32_t i = 1; i <= N; ++i) {
    fx.tile_left[i] = fx.second_tile_left[i];
    fx.tile_top[i] = fx.second_tile_top[i];
  }
  tv.frame_step = 60;
  tv.circle_radius = 3 * (sh.geo.half_height - sh.opt.travel_step / 2.0) / 4;

  // Slots spread evenly, clockwise from just right of the top; the slot is where the tile's
  // top-left corner lies with the tile centred on the circle.
  for (int32_t i = 1; i <= N; ++i) {
    tv.circle_angle = (6.28318530717958 * ((i * 60.0) / N)) / 60 - 1.570796326794895;
    tv.circle_offset_x = VbInt(tv.circle_radius * std::cos(tv.circle_angle));
    tv.circle_offset_y = VbInt(tv.circle_radius * std::sin(tv.circle_angle));
    Coord_V[i] = sh.geo.half_width + tv.circle_offset_x - kTile / 2.0;
    Coord_I[i] = CInt(sh.geo.half_height + tv.circle_offset_y - kTile / 2.0);
  }
  for (int32_t i = 1; i <= N; ++i) {
    fx.tile_step_x[i] = (Coord_V[i] - fx.tile_left[i]) / tv.frame_step;
    fx.tile_step_y[i] = (Coord_I[i] - fx.tile_top[i]) / tv.frame_step;
  }

  if (kind < 1 || kind > 4) return;
  const Route& route = kRoutes[kind - 1];
  for (int leg = 0; leg < route.count; ++leg) FlyLeg(sh, route.legs[leg], N);
  FinishTransition(sh);
}

}  // namespace mv
