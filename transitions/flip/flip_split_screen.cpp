#include <array>

#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"
#include "transitions/flip/flip.h"

namespace mv {

namespace {

constexpr int16_t T = 24;

// The panels of the five layouts: halves, full-height quarters at the real origins 0, W/4, 2W/4
// and 3W/4, and quadrants.
enum class Piece : uint8_t {
  LeftHalf,
  RightHalf,
  Quarter0,
  Quarter1,
  Quarter2,
  Quarter3,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

RealRect PieceRect(const Show& sh, Piece p) {
  const double W = sh.W(), H = sh.H();
  switch (p) {
    case Piece::LeftHalf:
      return {0, 0, sh.geo.half_width, H};
    case Piece::RightHalf:
      return {sh.geo.half_width, 0, sh.geo.half_width, H};
    case Piece::Quarter0:
    case Piece::Quarter1:
    case Piece::Quarter2:
    case Piece::Quarter3: {
      const int q = static_cast<int>(p) - static_cast<int>(Piece::Quarter0);
      return {q * W / 4.0, 0, W / 4.0, H};
    }
    case Piece::TopLeft:
      return QuadrantRect(sh, Quadrant::TopLeft);
    case Piece::TopRight:
      return QuadrantRect(sh, Quadrant::TopRight);
    case Piece::BottomLeft:
      return QuadrantRect(sh, Quadrant::BottomLeft);
    case Piece::BottomRight:
      return QuadrantRect(sh, Quadrant::BottomRight);
  }
  return {};
}

struct SplitPanel {
  Piece piece;
  Recede first;  // the second half takes the other edge
};

// A layout: its strip axis, count-down start, and its panels in the order each half draws them.
struct SplitLayout {
  StripAxis axis;
  CountDown start;
  int panels;
  std::array<SplitPanel, 4> first_half;
  std::array<SplitPanel, 4> second_half;
};

constexpr Recede F = Recede::Far, N = Recede::Near;
using enum Piece;

// Layout 1: the halves recede on the centre line first. 2: the left quarters like the left
// half, the right ones like the right half. 3: top row and bottom row in opposite senses about
// vertical lines, the order changing between the halves. 4: the diagonal pairs in opposite
// senses about horizontal lines. 5: top and bottom row recede on the horizontal centre line.
constexpr SplitLayout kLayouts[] = {
    {StripAxis::Columns,
     CountDown::FromNMinus1,
     2,
     {{{LeftHalf, F}, {RightHalf, N}}},
     {{{LeftHalf, F}, {RightHalf, N}}}},
    {StripAxis::Columns,
     CountDown::FromNMinus1,
     4,
     {{{Quarter0, F}, {Quarter2, N}, {Quarter1, F}, {Quarter3, N}}},
     {{{Quarter0, F}, {Quarter2, N}, {Quarter1, F}, {Quarter3, N}}}},
    {StripAxis::Columns,
     CountDown::FromN,
     4,
     {{{TopRight, N}, {BottomLeft, F}, {TopLeft, N}, {BottomRight, F}}},
     {{{BottomLeft, F}, {TopRight, N}, {BottomRight, F}, {TopLeft, N}}}},
    {StripAxis::Rows,
     CountDown::FromN,
     4,
     {{{TopLeft, F}, {TopRight, N}, {BottomRight, F}, {BottomLeft, N}}},
     {{{TopLeft, F}, {TopRight, N}, {BottomRight, F}, {BottomLeft, N}}}},
    {StripAxis::Rows,
     CountDown::FromN,
     4,
     {{{TopLeft, F}, {BottomRight, N}, {TopRight, F}, {BottomLeft, N}}},
     {{{TopLeft, F}, {BottomRight, N}, {TopRight, F}, {BottomLeft, N}}}},
};

}  // namespace

void FlipSplitScreen(Show& sh, int16_t& layout) {
  SetStepTable(sh, 2 * T, T);
  // Only 1 to 5 are ever passed; any other layout turns no panel and just ends.
  const SplitLayout* l = layout >= 1 && layout <= 5 ? &kLayouts[layout - 1] : nullptr;

  RunFrameLoop(
      sh, sh.opt.turn_speed, [&] { ClearDisplay(sh); },
      [&](const Phase& ph) {
        WriteWorkValue(sh, ph.half);
        if (l == nullptr) return;
        std::array<PanelFace, 4> faces;
        const auto& order = ph.half == Half::First ? l->first_half : l->second_half;
        for (int p = 0; p < l->panels; ++p) {
          const SplitPanel& sp = order[size_t(p)];
          faces[size_t(p)] = PanelFace{PanelOf(l->axis, PieceRect(sh, sp.piece)),
                                       Face{FacePicture(sh, ph.half), RecedeIn(sp.first, ph.half), l->start}};
        }
        DrawStrips(sh, std::span<const PanelFace>(faces.data(), size_t(l->panels)), T, ph.k);
      });
}

}  // namespace mv
