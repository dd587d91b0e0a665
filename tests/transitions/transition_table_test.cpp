// The transition table against the list by procedure, the dispatcher, and every transition run
// through the effect contract at several sizes and speeds.
#include "transitions/transition_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/effect_harness.h"

namespace mv {
namespace {

using test::EffectHarness;
using test::EffectRun;
using test::RunOptions;

// Every procedure with the numbers it serves and their arguments, in call order.
const std::vector<std::pair<std::string, std::string>> kByProcedure = {
    {"DrumRoll", "1 (0), 2 (1), 3 (2), 4 (3)"},
    {"FlipWhole", "5 (1, 1), 6 (2, 1), 7 (1, 2), 8 (2, 2)"},
    {"FlipPanelRow",
     "9 (2, 0, 2), 10 (1, 1, 2), 11 (1, 2, 2), 12 (2, 0, 3), 13 (1, 1, 3), 14 (1, 2, 3), 16 (1, 2, 4), 17 "
     "(1, 2, 5)"},
    {"FlipQuartersStaggered", "15"},
    {"FlipSplitScreen", "18 (1), 19 (2), 20 (3), 21 (4), 22 (5)"},
    {"FlipCross", "23 (1, 1), 24 (1, 2), 25 (2, 1)"},
    {"FlipQuadrantsMixed", "26 (1), 27 (2)"},
    {"FlipCrossQuadrants", "28 (1, 1), 29 (1, 2), 30 (2, 1)"},
    {"TileFlipChecker", "31"},
    {"FlipDoorColumns", "32 (2, 1), 33 (1, 1), 34 (1, 2), 35 (1, 3), 36 (1, 4)"},
    {"FlipDoubleDoor", "37 (1), 38 (2)"},
    {"FlipDoorThreeRows", "39 (2), 40 (3), 41 (4), 42 (6)"},
    {"CubeTurnPanels", "43 (1, 2), 44 (2, 2), 45 (1, 3), 46 (2, 3), 47 (2, 4), 94 (1, 1), 95 (2, 1)"},
    {"CubeTurnTwoRows", "48 (2), 49 (3), 50 (4), 51 (6)"},
    {"FlipQuadrantsThrice", "52"},
    {"FlipShow", "53"},
    {"FlipDoubleDoorSwing", "54"},
    {"FlipDoorBothWays", "55 (1), 56 (2)"},
    {"FlipCrossBands",
     "57 (2, 1), 58 (4, 1), 59 (8, 1), 60 (16, 1), 64 (2, 2), 65 (4, 2), 66 (8, 2), 67 (12, 2)"},
    {"FlipCrossAlternating", "61"},
    {"StretchHorizontal", "62"},
    {"StretchVertical", "63"},
    {"TileFlipCheckerSets", "68 (1), 69 (2)"},
    {"TileFlipBands", "70 (1), 71 (2)"},
    {"TileFlipSpiral", "72 (1), 73 (2)"},
    {"TileFlipCentreRing", "74 (1), 75 (2)"},
    {"TileFlipDiagonal", "76 (1), 77 (2), 78 (3)"},
    {"FlipDoorBands", "79 (1), 80 (2)"},
    {"FlipWobbleRows", "81"},
    {"FlipWobbleColumns", "82"},
    {"FlipWobbleCross", "83"},
    {"MirrorFlipTumbleSpin", "84 (1), 85 (2)"},
    {"MirrorFlipPanels", "86 (1, 1), 87 (2, 1)"},
    {"TileTumbleDrift", "88 (1), 89 (2), 90 (3), 91 (4)"},
    {"MirrorFlipSlide", "92 (1), 93 (2)"},
    {"CubeTurnThrice", "96 (1, 1), 97 (2, 1)"},
    {"CubeTurnQuadrants", "98 (1, 2), 99 (2, 2)"},
    {"CubeTurnStrips", "100 (1, 8), 101 (2, 4)"},
    {"CubeDriftQuadrants", "102 (1, 2), 103 (2, 2), 104 (3, 2), 105 (4, 2), 106 (5, 2)"},
    {"CubeDriftBands",
     "107 (1, 1, 4), 108 (1, 2, 4), 109 (2, 3, 4), 110 (2, 4, 4), 111 (1, 5, 8), 112 (2, 6, 8)"},
    {"TileFlipGrid", "113 (1), 114 (2), 115 (3), 116 (4), 117 (5), 118 (6), 119 (7), 120 (8), 121 (9)"},
    {"FlipSwapAxis", "122 (1), 123 (2)"},
    {"FlipRings", "124 (1, 12), 125 (2, 12)"},
    {"FlipNestedFrames", "126"},
    {"FlipCentrePanel", "127 (1), 128 (2)"},
    {"BulgeSweep", "129 (0), 130 (1), 131 (2), 132 (3)"},
    {"WaveSweep", "133 (0), 134 (1), 135 (2), 136 (3)"},
    {"TileSwing", "137 (3), 138 (4), 139 (1), 140 (2)"},
};

// One transition's expected binding: the procedure name and only the arguments the list gives, so
// the size of args is the procedure's arity.
struct Expected {
  std::string proc;
  std::vector<int16_t> args;
};

// Parses kByProcedure into a map keyed by transition number. The item pattern matches a number
// with an optional parenthesised argument list: "15" yields FlipQuartersStaggered with no
// arguments, while "9 (2, 0, 2)" yields FlipPanelRow with {2, 0, 2}.
std::map<int, Expected> ParseByProcedure() {
  std::map<int, Expected> out;
  const std::regex item(R"((\d+)(?: \(([^)]*)\))?)");
  for (const auto& [proc, list] : kByProcedure) {
    // The default-constructed end iterator also ends the inner argument loop, because both loops
    // use std::sregex_iterator.
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
      Expected e{proc, {}};
      // When a number has no parentheses, group 2 is unmatched and converts to an empty string, so
      // the inner loop finds no arguments.
      const std::string args = (*it)[2];
      const std::regex number(R"(-?\d+)");
      for (std::sregex_iterator a(args.begin(), args.end(), number); a != end; ++a) {
        e.args.push_back(static_cast<int16_t>(std::stoi(a->str())));
      }
      const int n = std::stoi((*it)[1]);
      // A duplicate number records a failure but does not stop parsing; the later entry then
      // overwrites the earlier one in the map.
      EXPECT_FALSE(out.contains(n)) << "number " << n << " listed twice";
      out[n] = e;
    }
  }
  return out;
}

TEST(TransitionTable, MatchesTheListByProcedure) {
  const auto expected = ParseByProcedure();
  // The list must name 140 distinct numbers, so each transition appears exactly once across all
  // procedures.
  ASSERT_EQ(expected.size(), 140u);
  const auto& table = TransitionTable();
  for (int n = 1; n <= kTransitionCount; ++n) {
    SCOPED_TRACE("transition " + std::to_string(n));
    ASSERT_TRUE(expected.contains(n));
    // The table is zero-based, so transition n is at index n - 1.
    const TransitionEntry& e = table[static_cast<size_t>(n - 1)];
    const Expected& want = expected.at(n);
    EXPECT_EQ(ProcName(e.proc), want.proc);
    // Arity is checked with ASSERT, so a wrong count ends the test before the argument slots are
    // compared.
    ASSERT_EQ(BindingOf(e.proc).arity, static_cast<int>(want.args.size()));
    // Every entry has three argument slots, and slots past the listed arguments must be zero. For
    // example, 15 expects {0, 0, 0} and 10 expects {1, 1, 2}.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(e.args[i], i < want.args.size() ? want.args[i] : 0) << "argument " << i + 1;
    }
  }
}

// The four numbers cover zero, one past the table, a negative value and the largest int16_t. Each
// must produce only a refresh of the display, leave the old picture showing and leave both effect
// flags false.
TEST(RunTransition, NumberOutsideTheTableRunsNothingAndRefreshesOnce) {
  EffectHarness h(64, 48);
  for (int16_t n : {int16_t{0}, int16_t{141}, int16_t{-1}, int16_t{32767}}) {
    SCOPED_TRACE("Trans_No " + std::to_string(n));
    RunOptions o;
    o.transition = n;
    const EffectRun r = h.Run(o);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].op, gdi::DrawCall::Op::Refresh);
    EXPECT_EQ(r.calls[0].dst, h.DisplayDC());
    EXPECT_EQ(test::FirstDifference(r.last_frame, h.OldPicture()), "");
    EXPECT_FALSE(h.fx.transition_done);
    EXPECT_FALSE(h.fx.stop_requested);
  }
}

// The display starts in a different stretch mode, and running transition 140 must leave it in
// COLORONCOLOR.
TEST(RunTransition, SetsColorOnColor) {
  EffectHarness h(64, 48);
  gdi::SetStretchBltMode(h.DisplayDC(), gdi::BLACKONWHITE);
  RunOptions o;
  o.transition = 140;
  h.Run(o);
  EXPECT_EQ(gdi::GetStretchBltMode(h.DisplayDC()), gdi::COLORONCOLOR);
  EXPECT_TRUE(h.fx.transition_done);
}

// Procedures that return with stop_requested set: they use it as their phase flag.
bool LeavesStopRequested(int n) {
  // Covers 88–91 (TileTumbleDrift) and 102–112 (CubeDriftQuadrants and CubeDriftBands).
  return (n >= 88 && n <= 91) || (n >= 102 && n <= 112);
}
// The two stretches end without touching transition_done.
bool LeavesTransitionDoneFalse(int n) {
  return n == 62 || n == 63;
}

// Runs one transition and checks its end state. The run must not run away, must draw at least one
// frame and must end showing exactly the NEW picture. The two flags must match the exceptions
// above, the buffers and display DC must be left as they were, and the geometry and options must
// reflect the harness size and the chosen speed.
void CheckContract(EffectHarness& h, const RunOptions& o) {
  SCOPED_TRACE("transition " + std::to_string(o.transition) + " at " + std::to_string(h.width()) + "x" +
               std::to_string(h.height()) + ", speed " + std::to_string(o.speed) + ", NEW in buffer " +
               std::to_string(o.new_buffer));
  const EffectRun r = h.Run(o);
  ASSERT_FALSE(r.runaway);
  ASSERT_GE(r.frame_count, 1);
  EXPECT_EQ(test::FirstDifference(r.last_frame, h.NewPicture()), "");
  EXPECT_EQ(h.fx.transition_done, !LeavesTransitionDoneFalse(o.transition));
  EXPECT_EQ(h.fx.stop_requested, LeavesStopRequested(o.transition));
  EXPECT_FALSE(r.stop_requested_at_entry);
  EXPECT_TRUE(r.buffers_untouched);
  EXPECT_TRUE(r.display_dc_kept);
  EXPECT_EQ(h.pics.Buf_Toggle, o.new_buffer);
  EXPECT_EQ(h.geo.width, h.width());
  EXPECT_EQ(h.geo.height, h.height());
  EXPECT_EQ(h.geo.half_width, h.width() / 2.0);
  EXPECT_EQ(h.geo.half_height, h.height() / 2.0);
  EXPECT_EQ(h.opt.turn_speed, o.speed);
  // Half speed is floored at 1: speed 1 gives 1, speed 4 gives 2, speed 5 gives 2.
  EXPECT_EQ(h.opt.half_turn_speed, std::max(o.speed / 2, 1));
  EXPECT_EQ(h.opt.travel_step, 8);
  EXPECT_EQ(h.opt.back_color, test::kBackground);
}

// Parameterised over transition numbers, so each number reports as its own test.
class EveryTransition : public ::testing::TestWithParam<int> {};

TEST_P(EveryTransition, KeepsTheEffectContract) {
  const int16_t n = static_cast<int16_t>(GetParam());
  // Sizes that are multiples of 4 and ones that are not.
  for (const auto& [w, hgt] : {std::pair{192, 144}, std::pair{198, 150}, std::pair{202, 154}}) {
    EffectHarness h(w, hgt);
    for (int16_t speed = 1; speed <= 5; ++speed) {
      RunOptions o;
      o.transition = n;
      o.speed = speed;
      o.keep_frames = false;
      o.record_calls = false;
      // Odd speeds (1, 3, 5) mark buffer 1 as NEW and even speeds (2, 4) mark buffer 0, so each
      // transition runs with both buffers.
      o.new_buffer = static_cast<uint8_t>(speed % 2);  // effects must not assume which buffer is NEW
      CheckContract(h, o);
    }
  }
  // One further run at 640x480 and speed 3, leaving new_buffer at its default.
  EffectHarness big(640, 480);
  RunOptions o;
  o.transition = n;
  o.speed = 3;
  o.keep_frames = false;
  o.record_calls = false;
  CheckContract(big, o);
}

// Range excludes its upper bound, hence the + 1 to include kTransitionCount. Tests are named T1
// through T140.
INSTANTIATE_TEST_SUITE_P(Numbers, EveryTransition, ::testing::Range(1, kTransitionCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "T" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace mv
