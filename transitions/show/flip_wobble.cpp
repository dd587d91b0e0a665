#include "transitions/core/strip_renderer.h"
#include "transitions/show/flip_show.h"

namespace mv {

namespace {

constexpr int16_t T = 24;
constexpr int kTiltEnd = 14;  // a tilt stops 14 steps into a half turn of 24

enum class Layers : uint8_t { Rows, Columns, Cross };

// The edge that recedes first in the flip: the top for rows, the right for columns.
constexpr Recede FlipFirstEdge(StripAxis axis) {
  return axis == StripAxis::Rows ? Recede::Near : Recede::Far;
}

struct WobbleFrame {
  gdi::HDC picture;        // the picture that wobbles or turns (on top in the cross)
  gdi::HDC other;          // the other one (the layer beneath in the cross)
  bool opposite;           // the edge opposite to the flip's first
  StripAxis beneath_axis;  // the cross draws this layer first
  int k;
};

void DrawLayer(Show& sh, StripAxis axis, gdi::HDC picture, bool opposite, int k) {
  const Recede first = FlipFirstEdge(axis);
  const PanelFace face{PanelOf(axis, WholePicture(sh)), Face{picture, opposite ? Other(first) : first}};
  DrawStrips(sh, {face}, T, k);
}

void Draw(Show& sh, Layers layers, const WobbleFrame& f) {
  switch (layers) {
    case Layers::Rows:
      DrawLayer(sh, StripAxis::Rows, f.picture, f.opposite, f.k);
      return;
    case Layers::Columns:
      DrawLayer(sh, StripAxis::Columns, f.picture, f.opposite, f.k);
      return;
    case Layers::Cross: {
      const StripAxis top = f.beneath_axis == StripAxis::Rows ? StripAxis::Columns : StripAxis::Rows;
      DrawLayer(sh, f.beneath_axis, f.other, f.opposite, f.k);
      DrawLayer(sh, top, f.picture, f.opposite, f.k);
      return;
    }
  }
}

// Tilt phases 0-3 and 5-8: 14 frames, c stepping by 1 up to 14 (away) or down to 0 (back).
void Tilt(Show& sh, Layers layers, int phase) {
  const bool rising = phase == 0 || phase == 2 || phase == 5 || phase == 7;
  const bool opposite = phase == 2 || phase == 3 || phase == 7 || phase == 8;
  const bool on_old = phase < 4;
  do {
    ClearDisplay(sh);
    sh.tv.frame = Wrap16(sh.tv.frame + (rising ? 1 : -1));
    const WobbleFrame f{on_old ? sh.OldDC() : sh.NewDC(), on_old ? sh.NewDC() : sh.OldDC(), opposite,
                        opposite ? StripAxis::Columns : StripAxis::Rows, sh.tv.frame};
    Draw(sh, layers, f);
    EndFrame(sh);
  } while (sh.tv.frame != (rising ? kTiltEnd : 0));
}

// Phase 4: the flip from OLD to NEW at turn_speed, then the whole NEW picture and c := 0.
void Flip(Show& sh, Layers layers) {
  for (;;) {
    ClearDisplay(sh);
    const Phase ph = PhaseOf(AdvanceCounter(sh, sh.opt.turn_speed), T);
    if (!ph.drawing) break;
    const bool second = ph.half == Half::Second;
    const WobbleFrame f{FacePicture(sh, ph.half), FacePicture(sh, Other(ph.half)), second, StripAxis::Rows,
                        ph.k};
    Draw(sh, layers, f);
    EndFrame(sh);
  }
  Backdrop(sh, sh.NewDC());
  // Only the column wobble shows the flat NEW picture on its own.
  if (layers == Layers::Columns) EndFrame(sh);
  sh.tv.frame = 0;
}

void Wobble(Show& sh, Layers layers) {
  SetStepTable(sh, 2 * T, T);
  for (sh.fx.group = 0; sh.fx.group <= 8; ++sh.fx.group) {
    if (sh.fx.group == 4) {
      Flip(sh, layers);
    } else {
      Tilt(sh, layers, sh.fx.group);
    }
  }
  FinishTransition(sh);
}

}  // namespace

void FlipWobbleRows(Show& sh) {
  Wobble(sh, Layers::Rows);
}
void FlipWobbleColumns(Show& sh) {
  Wobble(sh, Layers::Columns);
}
void FlipWobbleCross(Show& sh) {
  Wobble(sh, Layers::Cross);
}

}  // namespace mv
