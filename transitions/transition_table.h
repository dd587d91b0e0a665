// The 140 numbered transitions: which effect procedure each runs with which constant arguments,
// and the dispatcher that runs the current one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transitions/core/show.h"

namespace mv {

// The 48 effect procedures, in the order of the first transition each serves.
enum class Proc : uint8_t {
  DrumRoll,
  FlipWhole,
  FlipPanelRow,
  FlipQuartersStaggered,
  FlipSplitScreen,
  FlipCross,
  FlipQuadrantsMixed,
  FlipCrossQuadrants,
  TileFlipChecker,
  FlipDoorColumns,
  FlipDoubleDoor,
  FlipDoorThreeRows,
  CubeTurnPanels,
  CubeTurnTwoRows,
  FlipQuadrantsThrice,
  FlipShow,
  FlipDoubleDoorSwing,
  FlipDoorBothWays,
  FlipCrossBands,
  FlipCrossAlternating,
  StretchHorizontal,
  StretchVertical,
  TileFlipCheckerSets,
  TileFlipBands,
  TileFlipSpiral,
  TileFlipCentreRing,
  TileFlipDiagonal,
  FlipDoorBands,
  FlipWobbleRows,
  FlipWobbleColumns,
  FlipWobbleCross,
  MirrorFlipTumbleSpin,
  MirrorFlipPanels,
  TileTumbleDrift,
  MirrorFlipSlide,
  CubeTurnThrice,
  CubeTurnQuadrants,
  CubeTurnStrips,
  CubeDriftQuadrants,
  CubeDriftBands,
  TileFlipGrid,
  FlipSwapAxis,
  FlipRings,
  FlipNestedFrames,
  FlipCentrePanel,
  BulgeSweep,
  WaveSweep,
  TileSwing,
};
constexpr int kProcCount = static_cast<int>(Proc::TileSwing) + 1;
constexpr int kTransitionCount = 140;

// The argument holders: up to three 16-bit values, fresh copies of the entry's constants at
// every call (why effects take them by reference: transitions/core/effect.h).
using EffectArgs = std::array<int16_t, 3>;

// One numbered transition: its procedure and the constants it is called with, first argument
// first. The procedure takes the first BindingOf(proc).arity of them; the rest are 0.
struct TransitionEntry {
  Proc proc;
  EffectArgs args;
};

// Entries of transitions 1..140 at indexes 0..139. Fixed for the run.
const std::array<TransitionEntry, kTransitionCount>& TransitionTable();

// The procedure's name, e.g. "FlipWhole".
std::string_view ProcName(Proc p);

// How the dispatcher calls a procedure: its function and how many arguments it takes (from the
// function's own signature).
using EffectFn = void (*)(Show&, EffectArgs&);
struct EffectBinding {
  EffectFn call = nullptr;
  int arity = -1;
};
EffectBinding BindingOf(Proc p);

// Runs transition `number` (1..140; any other number runs nothing) to its end and shows the
// result. Clears stop_requested first. Which number comes next is the engine's choice.
void RunTransition(Show& sh, int number);

}  // namespace mv
