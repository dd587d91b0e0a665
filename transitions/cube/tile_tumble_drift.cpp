#include <array>

#include "platform/system/random.h"
#include "transitions/core/drift_loop.h"
#include "transitions/cube/cube.h"

namespace mv {

namespace {

constexpr int16_t T = 12;
constexpr int kTiles = 16;

// Tile t (1 to 16, row-major) of the 4 x 4 grid.
constexpr Tile TileOf(int t) {
  return Tile{(t - 1) % 4, (t - 1) / 4};
}

// The draw order of one frame: the column tiles (their order swaps halves between halves), then
// the row tiles, which so lie over the column tiles where drifting tiles cross.
constexpr std::array<int, 8> kColumnsFirstHalf = {2, 4, 10, 12, 5, 7, 13, 15};
constexpr std::array<int, 8> kColumnsSecondHalf = {5, 7, 13, 15, 2, 4, 10, 12};
constexpr std::array<int, 8> kRows = {1, 3, 9, 11, 6, 8, 14, 16};

struct Offsets {
  std::array<int, kTiles + 1> x{}, y{};  // element 0 unused
};

// Strip-major over one set of tiles, each strip moved by its tile's offsets.
void DrawTileSet(Show& sh, const std::array<int, 8>& order, const Offsets& off, gdi::HDC picture,
                 const Phase& ph) {
  const int n = StripCount(TilePanel(sh.W(), sh.H(), TileOf(order[0])), T);
  int16_t j = Wrap16(n - 1);
  for (int i = 0; i < n; ++i) {
    for (int t : order) {
      const Tile tile = TileOf(t);
      const int e = TileRecede(tile, ph.half) == Recede::Far ? i : j;
      StripRects r = StripAt(TilePanel(sh.W(), sh.H(), tile), T, ph.k, i, e);
      Blit(sh, r.dst.x + off.x[size_t(t)], r.dst.y + off.y[size_t(t)], r.dst.w, r.dst.h, picture, r.src.x,
           r.src.y, r.src.w, r.src.h);
    }
    j = Wrap16(j - 1);
  }
}

// The out drift of tile t per drawn frame; the in drift is its opposite.
std::array<int, 2> OutDrift(int pattern, int dir, int d) {
  switch (pattern) {
    case 1:
      return {d, 0};
    case 2:
      return {0, d};
    case 3:
      switch (dir) {
        case 1:
          return {-d, 0};
        case 2:
          return {0, -d};
        case 3:
          return {d, 0};
        default:
          return {0, d};
      }
    case 4:
      return dir <= 2 ? std::array<int, 2>{-d, -d} : std::array<int, 2>{d, d};
    default:
      return {0, 0};
  }
}

}  // namespace

void TileTumbleDrift(Show& sh, int16_t& pattern) {
  const int d = sh.opt.travel_step;
  sh.fx.tile_directions.assign(kTiles + 1, 0.0);
  Offsets off;
  SetStepTable(sh, 2 * T, T);
  sh.fx.stop_requested = false;
  Randomize();
  for (int t = 1; t <= kTiles; ++t) {
    sh.fx.wipe_depth = t;
    sh.fx.tile_directions[size_t(t)] = 1 + VbInt(4.0 * Rnd());
  }
  sh.fx.wipe_depth = kTiles + 1;
  sh.fx.tile_directions[1] = 3;  // tile 1 heads for the edges its end tests look at

  const int W = sh.W(), H = sh.H();
  RunDriftAndReturn(
      sh, sh.opt.half_turn_speed, 2 * T,
      [&](DriftPhase phase, int c) {
        const gdi::HDC picture = phase == DriftPhase::Out ? sh.OldDC() : sh.NewDC();
        const Phase ph = PhaseOf(c, T);
        WriteWorkValue(sh, ph.half);
        DrawTileSet(sh, ph.half == Half::First ? kColumnsFirstHalf : kColumnsSecondHalf, off, picture, ph);
        DrawTileSet(sh, kRows, off, picture, ph);
      },
      [&](int sign) {
        for (int t = 1; t <= kTiles; ++t) {
          const auto [dx, dy] = OutDrift(pattern, static_cast<int>(sh.fx.tile_directions[size_t(t)]), d);
          off.x[size_t(t)] += sign * dx;
          off.y[size_t(t)] += sign * dy;
        }
      },
      [&](DriftPhase phase) {
        // A pattern without paths keeps its tiles in place: each phase ends after one cycle.
        if (pattern < 1 || pattern > 4) return true;
        if (phase == DriftPhase::In) return pattern == 2 ? off.y[1] <= 0 : off.x[1] <= 0;
        if (pattern == 2) return off.y[1] > H;
        if (pattern == 4) return off.x[1] > W || off.y[1] > H;
        return off.x[1] > W;
      },
      [](bool) {});
}

}  // namespace mv
