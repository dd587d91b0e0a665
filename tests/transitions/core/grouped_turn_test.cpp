// Grouped turns: panels turning one after another, each ending with its group-end blit.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_harness.h"
#include "transitions/core/frame_loops.h"
#include "transitions/core/strip_renderer.h"

namespace mv {
namespace {

using Op = gdi::DrawCall::Op;

// Three panels of 80 x 96 side by side turn one after another at speed 5, each clearing itself
// and the first 4 columns to its right.
struct GroupedRun {
  std::vector<gdi::DrawCall> calls;
  int refreshes = 0;
  int yields = 0;
  QImage end;
};

GroupedRun RunThreePanels(test::EffectHarness& h, GroupEndFrame shown) {
  test::RunOptions setup;
  setup.transition = 0;  // runs nothing: leaves the entry state with OLD on Display
  h.Run(setup);
  Show& sh = h.show;
  sh.opt.turn_speed = 5;
  sh.tv.frame = 0;
  sh.fx.transition_done = false;

  GroupedRun out;
  gdi::SetRecorder([&](const gdi::DrawCall& c) {
    out.calls.push_back(c);
    if (c.op == Op::Refresh) ++out.refreshes;
    if (c.op == Op::Yield) ++out.yields;
  });
  constexpr double S = 80;
  SetStepTable(sh, 48, 24);
  RunGroupedTurn(
      sh, sh.opt.turn_speed, sh.fx.group, 0, 3, shown,
      [&](int16_t g) { ClearBox(sh, S * g, 0, S * g + S + 3, sh.H() - 1); },
      [&](int16_t g, const Phase& ph) {
        const Panel p = PanelOf(StripAxis::Columns, RealRect{S * g, 0, S, double(sh.H())});
        DrawStrips(sh, {PanelFace{p, Face{FacePicture(sh, ph.half), RecedeIn(Recede::Far, ph.half)}}}, 24,
                   ph.k);
      },
      [&](int16_t g) {
        GroupEndBlit(sh, RealRect{S * g, 0, S, double(sh.H())});
      });
  gdi::SetRecorder({});
  out.end = h.DisplayImage();
  return out;
}

TEST(GroupedTurn, EachGroupRunsItsOwnCounterAndEndsWithItsBlit) {
  test::EffectHarness h(240, 96);
  const GroupedRun r = RunThreePanels(h, GroupEndFrame::Shown);
  // 9 drawn frames (c = 5 .. 45) and the group-end frame (c = 50) per panel.
  EXPECT_EQ(r.refreshes, 30);
  EXPECT_EQ(r.yields, 30);
  std::vector<gdi::DrawCall> blits;
  std::vector<int> clear_left;
  for (const gdi::DrawCall& c : r.calls) {
    if (c.op == Op::BitBlt) blits.push_back(c);
    if (c.op == Op::FillBox) clear_left.push_back(c.x);
  }
  ASSERT_EQ(blits.size(), 4u);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ((std::array{blits[g].x, blits[g].y, blits[g].w, blits[g].h}), (std::array{80 * g, 0, 80, 96}));
    EXPECT_EQ((std::array{blits[g].sx, blits[g].sy}), (std::array{80 * g, 0}));
    EXPECT_EQ(blits[g].src, h.pics.NewDC());
  }
  // FinishTransition in the frame of the last group-end blit, right after it.
  EXPECT_EQ((std::array{blits[3].x, blits[3].y, blits[3].w, blits[3].h}), (std::array{0, 0, 240, 96}));
  ASSERT_EQ(r.calls.size() >= 3, true);
  EXPECT_EQ(r.calls[r.calls.size() - 3].op, Op::BitBlt);
  EXPECT_EQ(r.calls[r.calls.size() - 2].op, Op::Refresh);
  // Ten frames per panel, each clearing its own box.
  ASSERT_EQ(clear_left.size(), 30u);
  for (size_t f = 0; f < 30; ++f) EXPECT_EQ(clear_left[f], 80 * int(f / 10)) << "frame " << f + 1;
  EXPECT_TRUE(h.fx.transition_done);
  EXPECT_EQ(h.fx.group, 3);
  EXPECT_EQ(test::FirstDifference(r.end, h.NewPicture()), "");
}

TEST(GroupedTurn, GroupEndFramesNeedNotBeShown) {
  test::EffectHarness h(240, 96);
  const GroupedRun r = RunThreePanels(h, GroupEndFrame::NotShown);
  EXPECT_EQ(r.refreshes, 27);
  EXPECT_EQ(r.yields, 27);
  // The frame after a group end starts the next group at c = s.
  int bitblts = 0;
  for (const gdi::DrawCall& c : r.calls) bitblts += c.op == Op::BitBlt;
  EXPECT_EQ(bitblts, 4);
  EXPECT_EQ(test::FirstDifference(r.end, h.NewPicture()), "");
}

}  // namespace
}  // namespace mv
