// The shared drawing rules of every turning transition: panels and the perspective strip rule
// with its packings, strip loops, the phase of a frame and the group-end blit, the tile-turn rule
// of the 4 x 4 grid, the cross layers and the two quadrant layouts. The frame loops that drive
// them are in frame_loops.h.
//
// Notation used throughout: T is the half-turn span and strip thickness (turn_spans[1]), 2T the
// whole-turn span (turn_spans[0]), c the frame counter tv.frame, s the counter step, k the face's
// inset factor (c in the first half, 2T - c in the second), i the strip index, j its count-down
// twin and e the index (i or j) that drives the inset d = (k * e) \ 4.
//
// A panel's origins and sizes may be reals (W / 2, H / 4 ...): they stay reals until a finished
// coordinate is rounded once, halves to even; a span is rounded the same way before it meets `\`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/gdi/gdi.h"
#include "transitions/core/effect.h"
#include "transitions/core/show.h"

namespace mv {

// --- Geometry ------------------------------------------------------------------------------

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// A rectangle whose corner and sides may be reals.
struct RealRect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Column strips turn about a vertical line (along = x), row strips about a horizontal one
// (along = y).
enum class StripAxis : uint8_t { Columns, Rows };

// One turning panel: P along and Q across are its origin, S along and L across its size.
struct Panel {
  StripAxis axis = StripAxis::Columns;
  double P = 0, Q = 0;
  double S = 0, L = 0;
};

// The panel of a rectangle for the given strip axis.
Panel PanelOf(StripAxis axis, const RealRect& r);

// The whole display area, (0, 0) to (W, H).
inline RealRect WholePicture(const Show& sh) {
  return RealRect{0, 0, double(sh.W()), double(sh.H())};
}

// Where the thinner strips of a face lie along its panel. Every packing draws strip i with
// thickness T - k at P + (T - k) * i + offset:
//   centred  offset k * (S \ 2T): the face sits about the panel's centre line;
//   far      offset k * n: the face is pushed against the far edge (P + n * T);
//   near     offset -shift: the face is pushed against the near edge, `shift` pixels before P.
// The door flips use near and far; a cube pair is a near face (shift 1) and a far face drawn in
// the same frame.
struct Packing {
  enum class Kind : uint8_t { Centred, Near, Far };
  Kind kind = Kind::Centred;
  int shift = 0;

  static constexpr Packing Centred() { return {}; }
  static constexpr Packing NearEdge(int shift) { return {Kind::Near, shift}; }
  static constexpr Packing FarEdge() { return {Kind::Far, 0}; }
};

// Number of strips of a panel: n = S \ T.
int StripCount(const Panel& panel, int T);

// Destination and source of one strip.
struct StripRects {
  Rect dst;
  Rect src;
  bool operator==(const StripRects&) const = default;
};

// Strip i of a panel at inset factor k with inset index e. All the rounding of the rule is here.
StripRects StripAt(const Panel& panel, int T, int k, int i, int e, Packing packing = Packing::Centred());

// --- Faces and strip loops ---------------------------------------------------------------

// The edge drawn shorter: far (e = i, the right or bottom edge) or near (e = j, left or top).
enum class Recede : uint8_t { Far, Near };

constexpr Recede Other(Recede r) {
  return r == Recede::Far ? Recede::Near : Recede::Far;
}

// Where the count-down index j starts: n - 1 (j = n - 1 - i) or n (j = n - i, so the strip at
// the near edge is inset too).
enum class CountDown : uint8_t { FromNMinus1, FromN };

// What one half draws of a panel: the picture its strips come from, which edge recedes, the
// count-down start and the packing.
struct Face {
  gdi::HDC picture = 0;
  Recede recede = Recede::Far;
  CountDown start = CountDown::FromNMinus1;
  Packing packing = Packing::Centred();
};

struct PanelFace {
  Panel panel;
  Face face;
};

// Strip i of one panel face, one stretching blit onto Display; j is the count-down index.
void DrawStrip(Show& sh, const PanelFace& pf, int T, int k, int i, int j);

// One strip loop serving several panels, strip-major: for each i, strip i of every panel in the
// given order (a panel with fewer strips drops out once its strips are drawn), each panel's j
// counted down from its own start.
void DrawStrips(Show& sh, std::span<const PanelFace> faces, int T, int k);

// Strip-major order over several items: strip 0 of every item that has one, then strip 1, and so
// on. count_of(item) gives an item's strip count n; draw_one(item, i, n) draws its strip i.
template <class Item, class CountOf, class DrawOne>
void ForEachStripMajor(std::span<const Item> items, CountOf&& count_of, DrawOne&& draw_one) {
  int n_max = 0;
  for (const Item& item : items) n_max = std::max(n_max, count_of(item));
  for (int i = 0; i < n_max; ++i) {
    for (const Item& item : items) {
      const int n = count_of(item);
      if (i < n) draw_one(item, i, n);
    }
  }
}
inline void DrawStrips(Show& sh, std::initializer_list<PanelFace> faces, int T, int k) {
  DrawStrips(sh, std::span<const PanelFace>(faces.begin(), faces.size()), T, k);
}

// --- Effect frame loop ---------------------------------------------------------------------

enum class Half : uint8_t { First, Second };

// What a frame counter value draws: a half with its k, or the end of the turn.
struct Phase {
  bool drawing = false;
  Half half = Half::First;
  int k = 0;
};

// 1 <= c <= T: first half, k = c; T + 1 <= c <= 2T: second half, k = 2T - c; otherwise the end.
constexpr Phase PhaseOf(int c, int T) {
  if (c >= 1 && c <= T) return {true, Half::First, c};
  if (c >= T + 1 && c <= 2 * T) return {true, Half::Second, 2 * T - c};
  return {};
}

constexpr Half Other(Half h) {
  return h == Half::First ? Half::Second : Half::First;
}

// The face picture of a plain turn: OLD turning away in the first half, NEW turning in in the
// second.
inline gdi::HDC FacePicture(Show& sh, Half half) {
  return half == Half::First ? sh.OldDC() : sh.NewDC();
}

// A panel recedes on one edge in the first half and on the other in the second.
constexpr Recede RecedeIn(Recede first, Half half) {
  return half == Half::First ? first : Other(first);
}

// Written once on entry by every turning effect: turn_spans[0] = 2T, turn_spans[1] = T.
inline void SetStepTable(Show& sh, int16_t twoT, int16_t T) {
  sh.tv.turn_spans[0] = twoT;
  sh.tv.turn_spans[1] = T;
}
inline int HalfSpan(const Show& sh) {
  return sh.tv.turn_spans[1];
}

// The counter step of a frame: c := c + s (16-bit, never clamped).
inline int AdvanceCounter(Show& sh, int16_t s) {
  sh.tv.frame = Wrap16(sh.tv.frame + s);
  return sh.tv.frame;
}

// The frame's clear of the effects that need none: their first drawing covers all of Display.
inline constexpr auto kNoClear = [] {};

// A whole picture painted as the frame's backdrop in place of the clear.
inline void Backdrop(Show& sh, gdi::HDC picture) {
  gdi::BitBlt(sh.Display(), 0, 0, sh.W(), sh.H(), picture, 0, 0, gdi::SRCCOPY);
}

// The work value 2T - c of a drawn frame: Work_A in the first half, Work_B in the second.
inline void WriteWorkValue(Show& sh, Half half) {
  (half == Half::First ? sh.tv.work.Work_A : sh.tv.work.Work_B) = Sng(2 * HalfSpan(sh) - sh.tv.frame);
}

// The group-end blit: the finished group's rectangle (rounded half to even) copied unstretched
// from NEW onto the same place of Display.
void GroupEndBlit(Show& sh, const RealRect& r);

// --- Tile-turn rule (4 x 4 grid, T = 12) -----------------------------------------------------

struct Tile {
  int col = 0, row = 0;
};

// Tiles with col + row even turn about a horizontal line (row strips, set A), the others about a
// vertical line (column strips, set B).
constexpr StripAxis TileAxis(Tile t) {
  return (t.col + t.row) % 2 == 0 ? StripAxis::Rows : StripAxis::Columns;
}

// First half: the far edge recedes in even columns, the near edge in odd ones; the second half
// takes the other.
constexpr Recede TileRecede(Tile t, Half half) {
  return RecedeIn(t.col % 2 == 0 ? Recede::Far : Recede::Near, half);
}

// The tile's panel: origin (col * W/4, row * H/4) and across length W/4 or H/4 as exact reals,
// span nearest(W/4) or nearest(H/4).
Panel TilePanel(int W, int H, Tile t);

// One strip loop over tiles of one set (one strip axis; at most the grid's 16 tiles),
// strip-major in the given order, each tile by the tile-turn rule from `picture` in the given half.
void DrawTileStrips(Show& sh, std::span<const Tile> tiles, gdi::HDC picture, Half half, int T, int k);

// --- Cross layers --------------------------------------------------------------------------

// One layer of a cross-layer set: the rectangle cut into p bands along the layer's axis
// (span A \ p or B \ p), every band a panel with the same face.
struct CrossLayer {
  StripAxis axis = StripAxis::Columns;
  RealRect area;
  int bands = 1;
  Face face;

  // Panel of band b.
  Panel Band(int b) const;
};

// Every strip of the layer: for each i, band 0's strip i and then the other bands'.
void DrawLayer(Show& sh, const CrossLayer& layer, int T, int k);

// --- Quadrant layouts ----------------------------------------------------------------------

enum class Quadrant : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

// How one quadrant turns in a quadrant layout.
struct QuadrantTurn {
  Quadrant quadrant;
  StripAxis axis;
  Recede first;  // the second half takes the other edge
};

// A quadrant layout: its two quadrants of column strips and its two of row strips, each pair in
// the order the first half draws it. The second half draws the column pair the other way round
// and the row pair in the same order.
struct QuadrantLayout {
  std::array<QuadrantTurn, 2> columns;
  std::array<QuadrantTurn, 2> rows;

  std::array<QuadrantTurn, 2> ColumnPair(Half half) const {
    return half == Half::First ? columns : std::array<QuadrantTurn, 2>{columns[1], columns[0]};
  }
  const std::array<QuadrantTurn, 2>& RowPair(Half) const { return rows; }
};

// Layout 1 recedes every quadrant on its edge on a centre line of the picture first; any other
// value gives layout 2, whose column quadrants recede on the picture's outer edges first.
const QuadrantLayout& QuadrantLayoutOf(int layout);

// The quadrant's rectangle: origin (0 or half_width, 0 or half_height), half_width x half_height, reals.
RealRect QuadrantRect(const Show& sh, Quadrant q);

// One quadrant turning in a half: its rectangle as a panel of the turn's strip axis, the edge
// that half recedes, the picture and the count-down start.
PanelFace QuadrantFace(const Show& sh, const QuadrantTurn& turn, gdi::HDC picture, Half half,
                       CountDown start = CountDown::FromNMinus1);

// One strip loop over quadrant turns (at most four), strip-major in the given order.
void DrawQuadrantTurns(Show& sh, std::span<const QuadrantTurn> turns, gdi::HDC picture, Half half, int T,
                       int k, CountDown start = CountDown::FromNMinus1);

}  // namespace mv
