#include "transitions/core/cube_pair.h"

#include <algorithm>

namespace mv {

namespace {

// One strip of a face, its destination moved by whole pixels (added after the rounding, which
// equals rounding the moved real position).
void DrawOffsetStrip(Show& sh, const PanelFace& pf, int dx, int dy, int T, int k, int i, int j) {
  const int e = pf.face.recede == Recede::Far ? i : j;
  const StripRects r = StripAt(pf.panel, T, k, i, e, pf.face.packing);
  Blit(sh, r.dst.x + dx, r.dst.y + dy, r.dst.w, r.dst.h, pf.face.picture, r.src.x, r.src.y, r.src.w, r.src.h);
}

}  // namespace

void DrawCubeStrip(Show& sh, const CubeFace& face, int T, int c, int i, int j) {
  const bool pair = face.side == CubeSide::Pair;
  const int near_thickness = pair ? T - c : c;
  const gdi::HDC near_picture = pair ? face.leaving : face.arriving;
  const gdi::HDC far_picture = pair ? face.arriving : face.leaving;
  // The near face starts one pixel before the panel, so the line just before the common edge is
  // left to the clear.
  const Face near{near_picture, Recede::Near, CountDown::FromNMinus1, Packing::NearEdge(1)};
  const Face far{far_picture, Recede::Far, CountDown::FromNMinus1, Packing::FarEdge()};
  DrawOffsetStrip(sh, PanelFace{face.panel, near}, face.dx, face.dy, T, T - near_thickness, i, j);
  DrawOffsetStrip(sh, PanelFace{face.panel, far}, face.dx, face.dy, T, near_thickness, i, j);
}

CubeFace QuadrantCube(const Show& sh, Quadrant q, int span, gdi::HDC leaving, gdi::HDC arriving) {
  const bool right = q == Quadrant::TopRight || q == Quadrant::BottomRight;
  const bool bottom = q == Quadrant::BottomLeft || q == Quadrant::BottomRight;
  const double h = sh.geo.half_height;
  const int16_t column = right ? 1 : 0;
  return CubeFace{Panel{StripAxis::Columns, double(span) * column, bottom ? h : 0.0, double(span), h},
                  bottom ? CubeSide::Mirrored : CubeSide::Pair, leaving, arriving, column};
}

void DrawCubePairs(Show& sh, std::span<const CubeFace> faces, int T, int c) {
  ForEachStripMajor(
      faces, [T](const CubeFace& f) { return StripCount(f.panel, T); },
      [&](const CubeFace& f, int i, int n) {
        const int j = n - 1 - i;
        sh.fx.group = f.index;
        DrawCubeStrip(sh, f, T, c, i, j);
      });
}

void WriteCubeWork(Show& sh, int c) {
  const int T = HalfSpan(sh);
  sh.tv.work.Work_A = Sng(2 * T - c);
  sh.tv.work.Work_B = Sng(T - c);
}

}  // namespace mv
