#include "transitions/core/strip_renderer.h"

#include <algorithm>

namespace mv {

namespace {

// A rectangle given along/across, turned into x/y for the panel's axis.
Rect Oriented(StripAxis axis, int along, int across, int thickness, int length) {
  // Columns keep along as x; rows swap both pairs. For example, Rows with along 30, across 5,
  // thickness 10 and length 200 gives Rect{5, 30, 200, 10}.
  return axis == StripAxis::Columns ? Rect{along, across, thickness, length}
                                    : Rect{across, along, length, thickness};
}

int CountDownStart(const Face& f, int n) {
  // With FromN the strip at i = n - 1 still has j = 1 and is inset; with FromNMinus1 its j is 0,
  // so it is drawn full length.
  return f.start == CountDown::FromN ? n : n - 1;
}

}  // namespace

Panel PanelOf(StripAxis axis, const RealRect& r) {
  // Rows swap x with y and w with h, so P and S always run along the strip axis.
  return axis == StripAxis::Columns ? Panel{axis, r.x, r.y, r.w, r.h} : Panel{axis, r.y, r.x, r.h, r.w};
}

int StripCount(const Panel& panel, int T) {
  // Any remainder of S beyond n * T gets no strip.
  return IntDiv(panel.S, T);
}

StripRects StripAt(const Panel& panel, int T, int k, int i, int e, Packing packing) {
  // At k = 0 every strip keeps full thickness T; at k = T it has none.
  const int thickness = T - k;
  double offset = 0;
  switch (packing.kind) {
    case Packing::Kind::Centred:
      // Worked example with S = 480, T = 24 and k = 6: n = 20 and the offset is 6 * 10 = 60. The
      // 20 strips of thickness 18 then cover P + 60 to P + 420, centred in 480.
      offset = static_cast<double>(k) * IntDiv(panel.S, 2 * T);
      break;
    case Packing::Kind::Far:
      // With the same numbers the offset is 6 * 20 = 120, so the strips end exactly at P + 480.
      offset = static_cast<double>(k) * StripCount(panel, T);
      break;
    case Packing::Kind::Near:
      offset = -packing.shift;
      break;
  }
  // k * e is a whole number; the inset truncates.
  const int d = static_cast<int>((int64_t{k} * e) / 4);

  StripRects r;
  // Each finished coordinate is rounded by CLng only here, after the real arithmetic.
  r.dst = Oriented(panel.axis, CLng(panel.P + static_cast<double>(thickness) * i + offset), CLng(panel.Q + d),
                   thickness, CLng(panel.L - 2.0 * d));
  // The source is the full T-wide slice i at the panel's own place, so the blit squeezes it into T
  // - k.
  r.src = Oriented(panel.axis, CLng(panel.P + static_cast<double>(T) * i), CLng(panel.Q), T, CLng(panel.L));
  return r;
}

void DrawStrip(Show& sh, const PanelFace& pf, int T, int k, int i, int j) {
  // Recede::Far uses e = i, so the inset grows toward the far edge. Near uses j, so it grows
  // toward the near edge. For example, with n = 20 and FromNMinus1, strip 0 has j = 19.
  const int e = pf.face.recede == Recede::Far ? i : j;
  const StripRects r = StripAt(pf.panel, T, k, i, e, pf.face.packing);
  Blit(sh, r.dst.x, r.dst.y, r.dst.w, r.dst.h, pf.face.picture, r.src.x, r.src.y, r.src.w, r.src.h);
}

void DrawStrips(Show& sh, std::span<const PanelFace> faces, int T, int k) {
  ForEachStripMajor(
      faces, [T](const PanelFace& pf) { return StripCount(pf.panel, T); },
      [&](const PanelFace& pf, int i, int n) {
        // Each face computes j from its own n, so faces with different strip counts each count
        // down from their own start.
        const int j = CountDownStart(pf.face, n) - i;
        DrawStrip(sh, pf, T, k, i, j);
      });
}

void GroupEndBlit(Show& sh, const RealRect& r) {
  const int x = CLng(r.x), y = CLng(r.y);
  // Source and destination share x and y. The width and height are rounded separately from the
  // origin.
  gdi::BitBlt(sh.Display(), x, y, CLng(r.w), CLng(r.h), sh.NewDC(), x, y, gdi::SRCCOPY);
}

// --- Tile-turn rule ---

Panel TilePanel(int W, int H, Tile t) {
  // For W = 650, cell_w is 162.5 and column 3 starts at 487.5; both stay real.
  const double cell_w = W / 4.0, cell_h = H / 4.0;
  const double x0 = t.col * cell_w, y0 = t.row * cell_h;
  // The span is the rounded cell; the length across stays the exact quarter.
  if (TileAxis(t) == StripAxis::Columns)
    return Panel{StripAxis::Columns, x0, y0, static_cast<double>(CLng(cell_w)), cell_h};
  return Panel{StripAxis::Rows, y0, x0, static_cast<double>(CLng(cell_h)), cell_w};
}

void DrawTileStrips(Show& sh, std::span<const Tile> tiles, gdi::HDC picture, Half half, int T, int k) {
  constexpr size_t kMaxTiles = 16;
  PanelFace faces[kMaxTiles];
  // Tiles past the sixteenth are not drawn.
  const size_t count = std::min(tiles.size(), kMaxTiles);
  for (size_t t = 0; t < count; ++t) {
    // The face keeps the default FromNMinus1 start and centred packing.
    faces[t] = PanelFace{TilePanel(sh.W(), sh.H(), tiles[t]), Face{picture, TileRecede(tiles[t], half)}};
  }
  DrawStrips(sh, std::span<const PanelFace>(faces, count), T, k);
}

// --- Cross layers ---

Panel CrossLayer::Band(int b) const {
  const Panel whole = PanelOf(axis, area);
  // For S = 640 and 3 bands the span is 213, giving bands at 0, 213 and 426. The last pixel gets
  // no band.
  const int span = IntDiv(whole.S, bands);
  return Panel{axis, whole.P + static_cast<double>(span) * b, whole.Q, static_cast<double>(span), whole.L};
}

void DrawLayer(Show& sh, const CrossLayer& layer, int T, int k) {
  // A layer with no bands draws nothing.
  if (layer.bands <= 0) return;
  const Panel band0 = layer.Band(0);
  // All bands share one span, so band 0's strip count holds for every band.
  const int n = StripCount(band0, T);
  int16_t j = Wrap16(CountDownStart(layer.face, n));
  for (int i = 0; i < n; ++i) {
    for (int b = 0; b < layer.bands; ++b) {
      // Strip i of every band is drawn before strip i + 1 of any band, and all bands use the same
      // j.
      DrawStrip(sh, PanelFace{layer.Band(b), layer.face}, T, k, i, j);
    }
    // j is decremented once per strip index, not once per band.
    j = Wrap16(j - 1);
  }
}

// --- Quadrant layouts ---

const QuadrantLayout& QuadrantLayoutOf(int layout) {
  using enum Quadrant;
  static const QuadrantLayout kLayout1{
      {{{TopRight, StripAxis::Columns, Recede::Near}, {BottomLeft, StripAxis::Columns, Recede::Far}}},
      {{{TopLeft, StripAxis::Rows, Recede::Far}, {BottomRight, StripAxis::Rows, Recede::Near}}}};
  static const QuadrantLayout kLayout2{
      {{{TopLeft, StripAxis::Columns, Recede::Near}, {BottomRight, StripAxis::Columns, Recede::Far}}},
      {{{TopRight, StripAxis::Rows, Recede::Far}, {BottomLeft, StripAxis::Rows, Recede::Near}}}};
  return layout == 1 ? kLayout1 : kLayout2;
}

RealRect QuadrantRect(const Show& sh, Quadrant q) {
  const double hw = sh.geo.half_width, hh = sh.geo.half_height;
  const bool right = q == Quadrant::TopRight || q == Quadrant::BottomRight;
  const bool bottom = q == Quadrant::BottomLeft || q == Quadrant::BottomRight;
  return RealRect{right ? hw : 0.0, bottom ? hh : 0.0, hw, hh};
}

PanelFace QuadrantFace(const Show& sh, const QuadrantTurn& turn, gdi::HDC picture, Half half,
                       CountDown start) {
  // RecedeIn gives the first half turn.first and the second half the other edge.
  return PanelFace{PanelOf(turn.axis, QuadrantRect(sh, turn.quadrant)),
                   Face{picture, RecedeIn(turn.first, half), start}};
}

void DrawQuadrantTurns(Show& sh, std::span<const QuadrantTurn> turns, gdi::HDC picture, Half half, int T,
                       int k, CountDown start) {
  constexpr size_t kMaxQuadrants = 4;
  PanelFace faces[kMaxQuadrants];
  const size_t count = std::min(turns.size(), kMaxQuadrants);
  // Turns past the fourth are not drawn.
  for (size_t q = 0; q < count; ++q) faces[q] = QuadrantFace(sh, turns[q], picture, half, start);
  DrawStrips(sh, std::span<const PanelFace>(faces, count), T, k);
}

}  // namespace mv
