// Cube turns: a panel drawn as two faces of a cube turning a quarter turn, the leaving face and
// the arriving face side by side with their common edge between them; the single-phase frame
// loop these turns run on, their grouped form, and repeated passes of one turn.
//
// Both pair kinds follow one rule. The face on the near side (left or top) has thickness tN and
// stands at P + tN * i - 1 with inset (tF * j) \ 4; the face on the far side has thickness
// tF = T - tN and stands at P + tN * n + tF * i with inset (tN * i) \ 4. The near face is drawn
// first. A cube pair has the leaving face on the near side (tN = T - c), so the old picture is
// pushed out over the near edge; a mirrored pair has the arriving face there (tN = c) and turns
// the other way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "transitions/core/strip_renderer.h"

namespace mv {

enum class CubeSide : uint8_t { Pair, Mirrored };

// One panel turning as a cube: its pair kind, the two pictures, the panel index (kept in C_i
// while its strips are drawn) and the whole-pixel offset its strips are drawn at (drifting
// cubes; the source strips never move).
struct CubeFace {
  Panel panel;
  CubeSide side = CubeSide::Pair;
  gdi::HDC leaving = 0;
  gdi::HDC arriving = 0;
  int16_t index = 0;
  int dx = 0, dy = 0;
};

// A quadrant of column strips `span` wide (column 0 or 1, panel index = column) and half_height high:
// top quadrants turn as cube pairs, bottom ones as mirrored pairs.
CubeFace QuadrantCube(const Show& sh, Quadrant q, int span, gdi::HDC leaving, gdi::HDC arriving);

// Strip i of both faces of one panel at counter c (1 <= c <= T), near face first.
void DrawCubeStrip(Show& sh, const CubeFace& face, int T, int c, int i, int j);

// Strip-major over several panels: for each i, strip i of every panel in the given order.
void DrawCubePairs(Show& sh, std::span<const CubeFace> faces, int T, int c);
inline void DrawCubePairs(Show& sh, std::initializer_list<CubeFace> faces, int T, int c) {
  DrawCubePairs(sh, std::span<const CubeFace>(faces.begin(), faces.size()), T, c);
}

// The work values of a drawn cube frame: Work_A = 2T - c, Work_B = T - c.
void WriteCubeWork(Show& sh, int c);

// Whether counter c is a drawn frame of a single-phase turn of span T.
constexpr bool CubeDrawn(int c, int T) {
  return c >= 1 && c <= T;
}

// The single-phase turn: each frame clear(), c := c + s, draw(c) while 1 <= c <= T, otherwise
// end() (which must set Trans_Done); refresh and yield; until Trans_Done.
template <class Clear, class Draw, class End>
void RunCubeTurn(Show& sh, int16_t s, Clear&& clear, Draw&& draw, End&& end) {
  const int T = HalfSpan(sh);
  RunFrames(sh, [&] {
    clear();
    const int c = AdvanceCounter(sh, s);
    if (CubeDrawn(c, T)) {
      draw(c);
    } else {
      end();
    }
  });
}

// Grouped cube turns: groups 0 .. count-1 one after another, each from c = 0 with its own
// clear(g); drawn frames draw(g, c) and are shown; the frame on which c leaves 1..T runs
// end_group(g) and is neither shown nor followed by a yield. The caller finishes the transition.
template <class Clear, class Draw, class EndGroup>
void RunCubeGroups(Show& sh, int16_t s, int count, Clear&& clear, Draw&& draw, EndGroup&& end_group) {
  const int T = HalfSpan(sh);
  for (int g = 0; g < count; ++g) {
    sh.tv.Frm_Cnt = 0;
    for (;;) {
      clear(g);
      const int c = AdvanceCounter(sh, s);
      if (!CubeDrawn(c, T)) break;
      draw(g, c);
      EndFrame(sh);
    }
    end_group(g);
  }
}

// The end of one pass: Trans_Done set and the picture arrived at blitted over all of Display.
void EndPass(Show& sh, gdi::HDC arrived);

// Repeated passes: passes 1 .. count, each from c = 0 with Trans_Done cleared; odd passes turn
// OLD into NEW, even ones NEW back into OLD. pass(p, leaving, arriving) runs one whole pass.
template <class Pass>
void RunRepeatedPasses(Show& sh, int count, Pass&& pass) {
  for (int p = 1; p <= count; ++p) {
    sh.tv.Frm_Cnt = 0;
    sh.fx.Trans_Done = false;
    const bool forward = p % 2 == 1;
    pass(p, forward ? sh.OldDC() : sh.NewDC(), forward ? sh.NewDC() : sh.OldDC());
  }
}

}  // namespace mv
