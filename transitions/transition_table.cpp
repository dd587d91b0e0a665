/*
 * Maps each of the 140 transition numbers to one effect procedure and its constant arguments, and
 * runs a transition by number. kTable holds the numbered rows. kProcs gives each procedure its
 * name and an EffectBinding built from the function's own signature, so every effect is called
 * through one pointer type. Compile-time checks keep kProcs in enum order with distinct names, and
 * keep each row's constants within its procedure's arity. RunTransition looks up the row, copies
 * its constants into writable holders, calls the binding and then refreshes.
 */
#include "transitions/transition_table.h"

#include <string>
#include <type_traits>

#include "platform/system/verbose.h"
#include "transitions/core/effect.h"
#include "transitions/cube/cube.h"
#include "transitions/flip/flip.h"
#include "transitions/grid/grid.h"
#include "transitions/panel/panel.h"
#include "transitions/show/flip_show.h"
#include "transitions/slide/slide.h"
#include "transitions/tile/tile.h"

namespace mv {
namespace {

// Row i is transition i + 1, as the trailing comment on each row shows. Braces fill the unnamed
// slots with 0, so {0} is {0, 0, 0}: row 133, WaveSweep {0}, calls WaveSweep with direction 0, and
// the other two slots go unused. The size is fixed by kTransitionCount, so adding a row means
// raising that count too.
constexpr std::array<TransitionEntry, kTransitionCount> kTable = {{
    {Proc::DrumRoll, {0}},               // 1
    {Proc::DrumRoll, {1}},               // 2
    {Proc::DrumRoll, {2}},               // 3
    {Proc::DrumRoll, {3}},               // 4
    {Proc::FlipWhole, {1, 1}},           // 5
    {Proc::FlipWhole, {2, 1}},           // 6
    {Proc::FlipWhole, {1, 2}},           // 7
    {Proc::FlipWhole, {2, 2}},           // 8
    {Proc::FlipPanelRow, {2, 0, 2}},     // 9
    {Proc::FlipPanelRow, {1, 1, 2}},     // 10
    {Proc::FlipPanelRow, {1, 2, 2}},     // 11
    {Proc::FlipPanelRow, {2, 0, 3}},     // 12
    {Proc::FlipPanelRow, {1, 1, 3}},     // 13
    {Proc::FlipPanelRow, {1, 2, 3}},     // 14
    {Proc::FlipQuartersStaggered, {}},   // 15
    {Proc::FlipPanelRow, {1, 2, 4}},     // 16
    {Proc::FlipPanelRow, {1, 2, 5}},     // 17
    {Proc::FlipSplitScreen, {1}},        // 18
    {Proc::FlipSplitScreen, {2}},        // 19
    {Proc::FlipSplitScreen, {3}},        // 20
    {Proc::FlipSplitScreen, {4}},        // 21
    {Proc::FlipSplitScreen, {5}},        // 22
    {Proc::FlipCross, {1, 1}},           // 23
    {Proc::FlipCross, {1, 2}},           // 24
    {Proc::FlipCross, {2, 1}},           // 25
    {Proc::FlipQuadrantsMixed, {1}},     // 26
    {Proc::FlipQuadrantsMixed, {2}},     // 27
    {Proc::FlipCrossQuadrants, {1, 1}},  // 28
    {Proc::FlipCrossQuadrants, {1, 2}},  // 29
    {Proc::FlipCrossQuadrants, {2, 1}},  // 30
    {Proc::TileFlipChecker, {}},         // 31
    {Proc::FlipDoorColumns, {2, 1}},     // 32
    {Proc::FlipDoorColumns, {1, 1}},     // 33
    {Proc::FlipDoorColumns, {1, 2}},     // 34
    {Proc::FlipDoorColumns, {1, 3}},     // 35
    {Proc::FlipDoorColumns, {1, 4}},     // 36
    {Proc::FlipDoubleDoor, {1}},         // 37
    {Proc::FlipDoubleDoor, {2}},         // 38
    {Proc::FlipDoorThreeRows, {2}},      // 39
    {Proc::FlipDoorThreeRows, {3}},      // 40
    {Proc::FlipDoorThreeRows, {4}},      // 41
    {Proc::FlipDoorThreeRows, {6}},      // 42
    {Proc::CubeTurnPanels, {1, 2}},      // 43
    {Proc::CubeTurnPanels, {2, 2}},      // 44
    {Proc::CubeTurnPanels, {1, 3}},      // 45
    {Proc::CubeTurnPanels, {2, 3}},      // 46
    {Proc::CubeTurnPanels, {2, 4}},      // 47
    {Proc::CubeTurnTwoRows, {2}},        // 48
    {Proc::CubeTurnTwoRows, {3}},        // 49
    {Proc::CubeTurnTwoRows, {4}},        // 50
    {Proc::CubeTurnTwoRows, {6}},        // 51
    {Proc::FlipQuadrantsThrice, {}},     // 52
    {Proc::FlipShow, {}},                // 53
    {Proc::FlipDoubleDoorSwing, {}},     // 54
    {Proc::FlipDoorBothWays, {1}},       // 55
    {Proc::FlipDoorBothWays, {2}},       // 56
    {Proc::FlipCrossBands, {2, 1}},      // 57
    {Proc::FlipCrossBands, {4, 1}},      // 58
    {Proc::FlipCrossBands, {8, 1}},      // 59
    {Proc::FlipCrossBands, {16, 1}},     // 60
    {Proc::FlipCrossAlternating, {}},    // 61
    {Proc::StretchHorizontal, {}},       // 62
    {Proc::StretchVertical, {}},         // 63
    {Proc::FlipCrossBands, {2, 2}},      // 64
    {Proc::FlipCrossBands, {4, 2}},      // 65
    {Proc::FlipCrossBands, {8, 2}},      // 66
    {Proc::FlipCrossBands, {12, 2}},     // 67
    {Proc::TileFlipCheckerSets, {1}},    // 68
    {Proc::TileFlipCheckerSets, {2}},    // 69
    {Proc::TileFlipBands, {1}},          // 70
    {Proc::TileFlipBands, {2}},          // 71
    {Proc::TileFlipSpiral, {1}},         // 72
    {Proc::TileFlipSpiral, {2}},         // 73
    {Proc::TileFlipCentreRing, {1}},     // 74
    {Proc::TileFlipCentreRing, {2}},     // 75
    {Proc::TileFlipDiagonal, {1}},       // 76
    {Proc::TileFlipDiagonal, {2}},       // 77
    {Proc::TileFlipDiagonal, {3}},       // 78
    {Proc::FlipDoorBands, {1}},          // 79
    {Proc::FlipDoorBands, {2}},          // 80
    {Proc::FlipWobbleRows, {}},          // 81
    {Proc::FlipWobbleColumns, {}},       // 82
    {Proc::FlipWobbleCross, {}},         // 83
    {Proc::MirrorFlipTumbleSpin, {1}},   // 84
    {Proc::MirrorFlipTumbleSpin, {2}},   // 85
    {Proc::MirrorFlipPanels, {1, 1}},    // 86
    {Proc::MirrorFlipPanels, {2, 1}},    // 87
    {Proc::TileTumbleDrift, {1}},        // 88
    {Proc::TileTumbleDrift, {2}},        // 89
    {Proc::TileTumbleDrift, {3}},        // 90
    {Proc::TileTumbleDrift, {4}},        // 91
    {Proc::MirrorFlipSlide, {1}},        // 92
    {Proc::MirrorFlipSlide, {2}},        // 93
    {Proc::CubeTurnPanels, {1, 1}},      // 94
    {Proc::CubeTurnPanels, {2, 1}},      // 95
    {Proc::CubeTurnThrice, {1, 1}},      // 96
    {Proc::CubeTurnThrice, {2, 1}},      // 97
    {Proc::CubeTurnQuadrants, {1, 2}},   // 98
    {Proc::CubeTurnQuadrants, {2, 2}},   // 99
    {Proc::CubeTurnStrips, {1, 8}},      // 100
    {Proc::CubeTurnStrips, {2, 4}},      // 101
    {Proc::CubeDriftQuadrants, {1, 2}},  // 102
    {Proc::CubeDriftQuadrants, {2, 2}},  // 103
    {Proc::CubeDriftQuadrants, {3, 2}},  // 104
    {Proc::CubeDriftQuadrants, {4, 2}},  // 105
    {Proc::CubeDriftQuadrants, {5, 2}},  // 106
    {Proc::CubeDriftBands, {1, 1, 4}},   // 107
    {Proc::CubeDriftBands, {1, 2, 4}},   // 108
    {Proc::CubeDriftBands, {2, 3, 4}},   // 109
    {Proc::CubeDriftBands, {2, 4, 4}},   // 110
    {Proc::CubeDriftBands, {1, 5, 8}},   // 111
    {Proc::CubeDriftBands, {2, 6, 8}},   // 112
    {Proc::TileFlipGrid, {1}},           // 113
    {Proc::TileFlipGrid, {2}},           // 114
    {Proc::TileFlipGrid, {3}},           // 115
    {Proc::TileFlipGrid, {4}},           // 116
    {Proc::TileFlipGrid, {5}},           // 117
    {Proc::TileFlipGrid, {6}},           // 118
    {Proc::TileFlipGrid, {7}},           // 119
    {Proc::TileFlipGrid, {8}},           // 120
    {Proc::TileFlipGrid, {9}},           // 121
    {Proc::FlipSwapAxis, {1}},           // 122
    {Proc::FlipSwapAxis, {2}},           // 123
    {Proc::FlipRings, {1, 12}},          // 124
    {Proc::FlipRings, {2, 12}},          // 125
    {Proc::FlipNestedFrames, {}},        // 126
    {Proc::FlipCentrePanel, {1}},        // 127
    {Proc::FlipCentrePanel, {2}},        // 128
    {Proc::BulgeSweep, {0}},             // 129
    {Proc::BulgeSweep, {1}},             // 130
    {Proc::BulgeSweep, {2}},             // 131
    {Proc::BulgeSweep, {3}},             // 132
    {Proc::WaveSweep, {0}},              // 133
    {Proc::WaveSweep, {1}},              // 134
    {Proc::WaveSweep, {2}},              // 135
    {Proc::WaveSweep, {3}},              // 136
    {Proc::TileSwing, {3}},              // 137
    {Proc::TileSwing, {4}},              // 138
    {Proc::TileSwing, {1}},              // 139
    {Proc::TileSwing, {2}},              // 140
}};

// Reads an effect's parameter list from its function-pointer type. Only the specialization below
// is defined, so a function that does not return void or does not take Show& first leaves
// Signature incomplete and stops the build.
template <typename F>
struct Signature;
template <typename... A>
struct Signature<void (*)(Show&, A...)> {
  // Every extra parameter must be int16_t& so Call can bind it to a slot of EffectArgs; a
  // parameter of any other type fails here.
  static_assert((std::is_same_v<A, int16_t&> && ...), "effect arguments are int16_t&");
  // EffectArgs holds three slots, so no effect may ask for a fourth.
  static_assert(sizeof...(A) <= 3, "an effect takes at most three arguments");
  static constexpr int arity = sizeof...(A);
};

// Adapts effect F to the common EffectFn shape by passing the first arity slots of a, in order and
// by reference, so an effect that changes an argument changes the caller's copy. if constexpr
// instantiates only the branch that matches F's parameter count, so calls with the wrong count are
// never compiled for F.
template <auto F>
void Call(Show& sh, EffectArgs& a) {
  constexpr int n = Signature<decltype(F)>::arity;
  if constexpr (n == 0) {
    F(sh);
  } else if constexpr (n == 1) {
    F(sh, a[0]);
  } else if constexpr (n == 2) {
    F(sh, a[0], a[1]);
  } else {
    // Only arity 3 reaches this branch, since Signature rejects more than three.
    F(sh, a[0], a[1], a[2]);
  }
}

// Pairs Call<F> with the arity taken from F's type, so the stored arity cannot disagree with the
// function the binding calls.
template <auto F>
constexpr EffectBinding Effect() {
  return {&Call<F>, Signature<decltype(F)>::arity};
}

// A procedure's row: its name and binding.
struct ProcInfo {
  // Must equal the row's index, which RowsFollowTheEnum checks.
  Proc proc;
  // Shown in the verbose log by RunTransition and returned by ProcName.
  std::string_view name;
  // Built by Effect<F>() for the procedure's function.
  EffectBinding binding;
};

// One row per procedure, in the order of enum Proc: its name and the function that draws it.
constexpr std::array<ProcInfo, kProcCount> kProcs = {{
    // clang-format off
    {Proc::DrumRoll, "DrumRoll", Effect<DrumRoll>()},
    {Proc::FlipWhole, "FlipWhole", Effect<FlipWhole>()},
    {Proc::FlipPanelRow, "FlipPanelRow", Effect<FlipPanelRow>()},
    {Proc::FlipQuartersStaggered, "FlipQuartersStaggered", Effect<FlipQuartersStaggered>()},
    {Proc::FlipSplitScreen, "FlipSplitScreen", Effect<FlipSplitScreen>()},
    {Proc::FlipCross, "FlipCross", Effect<FlipCross>()},
    {Proc::FlipQuadrantsMixed, "FlipQuadrantsMixed", Effect<FlipQuadrantsMixed>()},
    {Proc::FlipCrossQuadrants, "FlipCrossQuadrants", Effect<FlipCrossQuadrants>()},
    {Proc::TileFlipChecker, "TileFlipChecker", Effect<TileFlipChecker>()},
    {Proc::FlipDoorColumns, "FlipDoorColumns", Effect<FlipDoorColumns>()},
    {Proc::FlipDoubleDoor, "FlipDoubleDoor", Effect<FlipDoubleDoor>()},
    {Proc::FlipDoorThreeRows, "FlipDoorThreeRows", Effect<FlipDoorThreeRows>()},
    {Proc::CubeTurnPanels, "CubeTurnPanels", Effect<CubeTurnPanels>()},
    {Proc::CubeTurnTwoRows, "CubeTurnTwoRows", Effect<CubeTurnTwoRows>()},
    {Proc::FlipQuadrantsThrice, "FlipQuadrantsThrice", Effect<FlipQuadrantsThrice>()},
    {Proc::FlipShow, "FlipShow", Effect<FlipShow>()},
    {Proc::FlipDoubleDoorSwing, "FlipDoubleDoorSwing", Effect<FlipDoubleDoorSwing>()},
    {Proc::FlipDoorBothWays, "FlipDoorBothWays", Effect<FlipDoorBothWays>()},
    {Proc::FlipCrossBands, "FlipCrossBands", Effect<FlipCrossBands>()},
    {Proc::FlipCrossAlternating, "FlipCrossAlternating", Effect<FlipCrossAlternating>()},
    {Proc::StretchHorizontal, "StretchHorizontal", Effect<StretchHorizontal>()},
    {Proc::StretchVertical, "StretchVertical", Effect<StretchVertical>()},
    {Proc::TileFlipCheckerSets, "TileFlipCheckerSets", Effect<TileFlipCheckerSets>()},
    {Proc::TileFlipBands, "TileFlipBands", Effect<TileFlipBands>()},
    {Proc::TileFlipSpiral, "TileFlipSpiral", Effect<TileFlipSpiral>()},
    {Proc::TileFlipCentreRing, "TileFlipCentreRing", Effect<TileFlipCentreRing>()},
    {Proc::TileFlipDiagonal, "TileFlipDiagonal", Effect<TileFlipDiagonal>()},
    {Proc::FlipDoorBands, "FlipDoorBands", Effect<FlipDoorBands>()},
    {Proc::FlipWobbleRows, "FlipWobbleRows", Effect<FlipWobbleRows>()},
    {Proc::FlipWobbleColumns, "FlipWobbleColumns", Effect<FlipWobbleColumns>()},
    {Proc::FlipWobbleCross, "FlipWobbleCross", Effect<FlipWobbleCross>()},
    {Proc::MirrorFlipTumbleSpin, "MirrorFlipTumbleSpin", Effect<MirrorFlipTumbleSpin>()},
    {Proc::MirrorFlipPanels, "MirrorFlipPanels", Effect<MirrorFlipPanels>()},
    {Proc::TileTumbleDrift, "TileTumbleDrift", Effect<TileTumbleDrift>()},
    {Proc::MirrorFlipSlide, "MirrorFlipSlide", Effect<MirrorFlipSlide>()},
    {Proc::CubeTurnThrice, "CubeTurnThrice", Effect<CubeTurnThrice>()},
    {Proc::CubeTurnQuadrants, "CubeTurnQuadrants", Effect<CubeTurnQuadrants>()},
    {Proc::CubeTurnStrips, "CubeTurnStrips", Effect<CubeTurnStrips>()},
    {Proc::CubeDriftQuadrants, "CubeDriftQuadrants", Effect<CubeDriftQuadrants>()},
    {Proc::CubeDriftBands, "CubeDriftBands", Effect<CubeDriftBands>()},
    {Proc::TileFlipGrid, "TileFlipGrid", Effect<TileFlipGrid>()},
    {Proc::FlipSwapAxis, "FlipSwapAxis", Effect<FlipSwapAxis>()},
    {Proc::FlipRings, "FlipRings", Effect<FlipRings>()},
    {Proc::FlipNestedFrames, "FlipNestedFrames", Effect<FlipNestedFrames>()},
    {Proc::FlipCentrePanel, "FlipCentrePanel", Effect<FlipCentrePanel>()},
    {Proc::BulgeSweep, "BulgeSweep", Effect<BulgeSweep>()},
    {Proc::WaveSweep, "WaveSweep", Effect<WaveSweep>()},
    {Proc::TileSwing, "TileSwing", Effect<TileSwing>()},
    // clang-format on
}};

// ProcName and BindingOf index kProcs by the enum's value, so row i must hold Proc i. A row that
// is left out or swapped shifts later rows off their index, and the build fails here.
constexpr bool RowsFollowTheEnum() {
  for (size_t i = 0; i < kProcs.size(); ++i) {
    if (kProcs[i].proc != static_cast<Proc>(i)) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum(), "kProcs rows are in the order of enum Proc");

// Compares every pair of rows once, with j running past i; with 48 rows that is 1128 comparisons,
// all made at compile time.
constexpr bool NamesDiffer() {
  for (size_t i = 0; i < kProcs.size(); ++i) {
    for (size_t j = i + 1; j < kProcs.size(); ++j) {
      if (kProcs[i].name == kProcs[j].name) return false;
    }
  }
  return true;
}
static_assert(NamesDiffer(), "every procedure has a name of its own");

// A row gives no constants beyond what its procedure takes, and every procedure serves a row.
constexpr bool RowsFitTheirProcedures() {
  // One flag per procedure, set when any transition row names it.
  std::array<bool, kProcCount> used{};
  for (const TransitionEntry& e : kTable) {
    // The arity comes from the procedure's binding, and so from its function's signature.
    const int arity = kProcs[static_cast<size_t>(e.proc)].binding.arity;
    // Slots at and past the arity must be 0. TileFlipBands takes one argument, so row 70 may hold
    // {1} but not {1, 2}.
    for (int i = arity; i < static_cast<int>(e.args.size()); ++i) {
      if (e.args[static_cast<size_t>(i)] != 0) return false;
    }
    used[static_cast<size_t>(e.proc)] = true;
  }
  // A procedure with no row would never run, so the build stops instead.
  for (bool u : used) {
    if (!u) return false;
  }
  return true;
}
static_assert(RowsFitTheirProcedures(), "a row's constants fit its procedure, and every procedure is used");

}  // namespace

// Returns the constexpr table itself, giving read-only access to rows that never change.
const std::array<TransitionEntry, kTransitionCount>& TransitionTable() {
  return kTable;
}

// Indexed by p's value, which lines up with the right row because RowsFollowTheEnum holds.
std::string_view ProcName(Proc p) {
  return kProcs[static_cast<size_t>(p)].name;
}

// Uses the same lookup as ProcName. call is Call<F> for the procedure's function, and arity is its
// parameter count.
EffectBinding BindingOf(Proc p) {
  return kProcs[static_cast<size_t>(p)].binding;
}

void RunTransition(Show& sh, int number) {
  // A frame's clear and strips are drawn together when the frame is shown.
  const gdi::HeldDraws held;
  // Reset before the effect runs, so a stop left set by an earlier transition does not end this
  // one at its first check.
  sh.fx.stop_requested = false;
  // Set on Display for every transition, so stretched copies use the color-on-color mode, which
  // drops eliminated rows and columns instead of blending them, whatever effect runs.
  gdi::SetStretchBltMode(sh.Display(), gdi::COLORONCOLOR);
  // A number outside 1..140, such as 0 or 141, skips the effect but still reaches Refresh.
  if (number >= 1 && number <= kTransitionCount) {
    // Transition 1 is at index 0, and transition 140 at index 139.
    const TransitionEntry& e = kTable[static_cast<size_t>(number - 1)];
    // For example, number 70 logs "transition 70: TileFlipBands".
    if (Verbose()) VerboseLog("transition " + std::to_string(number) + ": " + std::string(ProcName(e.proc)));
    // The effect takes its arguments by reference and may write them (WaveSweep takes int16_t&
    // direction), so it gets a copy, and kTable stays as it was for the next run.
    EffectArgs args = e.args;
    // Dispatches through Call<F>, which passes only the first arity slots of args.
    BindingOf(e.proc).call(sh, args);
  }
  // Runs whether or not an effect ran, while held is still in scope.
  Refresh(sh);
}

}  // namespace mv
