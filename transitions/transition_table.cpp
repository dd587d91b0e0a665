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

constexpr std::array<TransitionEntry, kTransitionCount> kTable = {{
    {Proc::DrumRoll, 1, {0}},               // 1
    {Proc::DrumRoll, 1, {1}},               // 2
    {Proc::DrumRoll, 1, {2}},               // 3
    {Proc::DrumRoll, 1, {3}},               // 4
    {Proc::FlipWhole, 2, {1, 1}},           // 5
    {Proc::FlipWhole, 2, {2, 1}},           // 6
    {Proc::FlipWhole, 2, {1, 2}},           // 7
    {Proc::FlipWhole, 2, {2, 2}},           // 8
    {Proc::FlipPanelRow, 3, {2, 0, 2}},     // 9
    {Proc::FlipPanelRow, 3, {1, 1, 2}},     // 10
    {Proc::FlipPanelRow, 3, {1, 2, 2}},     // 11
    {Proc::FlipPanelRow, 3, {2, 0, 3}},     // 12
    {Proc::FlipPanelRow, 3, {1, 1, 3}},     // 13
    {Proc::FlipPanelRow, 3, {1, 2, 3}},     // 14
    {Proc::FlipQuartersStaggered, 0, {}},   // 15
    {Proc::FlipPanelRow, 3, {1, 2, 4}},     // 16
    {Proc::FlipPanelRow, 3, {1, 2, 5}},     // 17
    {Proc::FlipSplitScreen, 1, {1}},        // 18
    {Proc::FlipSplitScreen, 1, {2}},        // 19
    {Proc::FlipSplitScreen, 1, {3}},        // 20
    {Proc::FlipSplitScreen, 1, {4}},        // 21
    {Proc::FlipSplitScreen, 1, {5}},        // 22
    {Proc::FlipCross, 2, {1, 1}},           // 23
    {Proc::FlipCross, 2, {1, 2}},           // 24
    {Proc::FlipCross, 2, {2, 1}},           // 25
    {Proc::FlipQuadrantsMixed, 1, {1}},     // 26
    {Proc::FlipQuadrantsMixed, 1, {2}},     // 27
    {Proc::FlipCrossQuadrants, 2, {1, 1}},  // 28
    {Proc::FlipCrossQuadrants, 2, {1, 2}},  // 29
    {Proc::FlipCrossQuadrants, 2, {2, 1}},  // 30
    {Proc::TileFlipChecker, 0, {}},         // 31
    {Proc::FlipDoorColumns, 2, {2, 1}},     // 32
    {Proc::FlipDoorColumns, 2, {1, 1}},     // 33
    {Proc::FlipDoorColumns, 2, {1, 2}},     // 34
    {Proc::FlipDoorColumns, 2, {1, 3}},     // 35
    {Proc::FlipDoorColumns, 2, {1, 4}},     // 36
    {Proc::FlipDoubleDoor, 1, {1}},         // 37
    {Proc::FlipDoubleDoor, 1, {2}},         // 38
    {Proc::FlipDoorThreeRows, 1, {2}},      // 39
    {Proc::FlipDoorThreeRows, 1, {3}},      // 40
    {Proc::FlipDoorThreeRows, 1, {4}},      // 41
    {Proc::FlipDoorThreeRows, 1, {6}},      // 42
    {Proc::CubeTurnPanels, 2, {1, 2}},      // 43
    {Proc::CubeTurnPanels, 2, {2, 2}},      // 44
    {Proc::CubeTurnPanels, 2, {1, 3}},      // 45
    {Proc::CubeTurnPanels, 2, {2, 3}},      // 46
    {Proc::CubeTurnPanels, 2, {2, 4}},      // 47
    {Proc::CubeTurnTwoRows, 1, {2}},        // 48
    {Proc::CubeTurnTwoRows, 1, {3}},        // 49
    {Proc::CubeTurnTwoRows, 1, {4}},        // 50
    {Proc::CubeTurnTwoRows, 1, {6}},        // 51
    {Proc::FlipQuadrantsThrice, 0, {}},     // 52
    {Proc::FlipShow, 0, {}},                // 53
    {Proc::FlipDoubleDoorSwing, 0, {}},     // 54
    {Proc::FlipDoorBothWays, 1, {1}},       // 55
    {Proc::FlipDoorBothWays, 1, {2}},       // 56
    {Proc::FlipCrossBands, 2, {2, 1}},      // 57
    {Proc::FlipCrossBands, 2, {4, 1}},      // 58
    {Proc::FlipCrossBands, 2, {8, 1}},      // 59
    {Proc::FlipCrossBands, 2, {16, 1}},     // 60
    {Proc::FlipCrossAlternating, 0, {}},    // 61
    {Proc::StretchHorizontal, 0, {}},       // 62
    {Proc::StretchVertical, 0, {}},         // 63
    {Proc::FlipCrossBands, 2, {2, 2}},      // 64
    {Proc::FlipCrossBands, 2, {4, 2}},      // 65
    {Proc::FlipCrossBands, 2, {8, 2}},      // 66
    {Proc::FlipCrossBands, 2, {12, 2}},     // 67
    {Proc::TileFlipCheckerSets, 1, {1}},    // 68
    {Proc::TileFlipCheckerSets, 1, {2}},    // 69
    {Proc::TileFlipBands, 1, {1}},          // 70
    {Proc::TileFlipBands, 1, {2}},          // 71
    {Proc::TileFlipSpiral, 1, {1}},         // 72
    {Proc::TileFlipSpiral, 1, {2}},         // 73
    {Proc::TileFlipCentreRing, 1, {1}},     // 74
    {Proc::TileFlipCentreRing, 1, {2}},     // 75
    {Proc::TileFlipDiagonal, 1, {1}},       // 76
    {Proc::TileFlipDiagonal, 1, {2}},       // 77
    {Proc::TileFlipDiagonal, 1, {3}},       // 78
    {Proc::FlipDoorBands, 1, {1}},          // 79
    {Proc::FlipDoorBands, 1, {2}},          // 80
    {Proc::FlipWobbleRows, 0, {}},          // 81
    {Proc::FlipWobbleColumns, 0, {}},       // 82
    {Proc::FlipWobbleCross, 0, {}},         // 83
    {Proc::MirrorFlipTumbleSpin, 1, {1}},   // 84
    {Proc::MirrorFlipTumbleSpin, 1, {2}},   // 85
    {Proc::MirrorFlipPanels, 2, {1, 1}},    // 86
    {Proc::MirrorFlipPanels, 2, {2, 1}},    // 87
    {Proc::TileTumbleDrift, 1, {1}},        // 88
    {Proc::TileTumbleDrift, 1, {2}},        // 89
    {Proc::TileTumbleDrift, 1, {3}},        // 90
    {Proc::TileTumbleDrift, 1, {4}},        // 91
    {Proc::MirrorFlipSlide, 1, {1}},        // 92
    {Proc::MirrorFlipSlide, 1, {2}},        // 93
    {Proc::CubeTurnPanels, 2, {1, 1}},      // 94
    {Proc::CubeTurnPanels, 2, {2, 1}},      // 95
    {Proc::CubeTurnThrice, 2, {1, 1}},      // 96
    {Proc::CubeTurnThrice, 2, {2, 1}},      // 97
    {Proc::CubeTurnQuadrants, 2, {1, 2}},   // 98
    {Proc::CubeTurnQuadrants, 2, {2, 2}},   // 99
    {Proc::CubeTurnStrips, 2, {1, 8}},      // 100
    {Proc::CubeTurnStrips, 2, {2, 4}},      // 101
    {Proc::CubeDriftQuadrants, 2, {1, 2}},  // 102
    {Proc::CubeDriftQuadrants, 2, {2, 2}},  // 103
    {Proc::CubeDriftQuadrants, 2, {3, 2}},  // 104
    {Proc::CubeDriftQuadrants, 2, {4, 2}},  // 105
    {Proc::CubeDriftQuadrants, 2, {5, 2}},  // 106
    {Proc::CubeDriftBands, 3, {1, 1, 4}},   // 107
    {Proc::CubeDriftBands, 3, {1, 2, 4}},   // 108
    {Proc::CubeDriftBands, 3, {2, 3, 4}},   // 109
    {Proc::CubeDriftBands, 3, {2, 4, 4}},   // 110
    {Proc::CubeDriftBands, 3, {1, 5, 8}},   // 111
    {Proc::CubeDriftBands, 3, {2, 6, 8}},   // 112
    {Proc::TileFlipGrid, 1, {1}},           // 113
    {Proc::TileFlipGrid, 1, {2}},           // 114
    {Proc::TileFlipGrid, 1, {3}},           // 115
    {Proc::TileFlipGrid, 1, {4}},           // 116
    {Proc::TileFlipGrid, 1, {5}},           // 117
    {Proc::TileFlipGrid, 1, {6}},           // 118
    {Proc::TileFlipGrid, 1, {7}},           // 119
    {Proc::TileFlipGrid, 1, {8}},           // 120
    {Proc::TileFlipGrid, 1, {9}},           // 121
    {Proc::FlipSwapAxis, 1, {1}},           // 122
    {Proc::FlipSwapAxis, 1, {2}},           // 123
    {Proc::FlipRings, 2, {1, 12}},          // 124
    {Proc::FlipRings, 2, {2, 12}},          // 125
    {Proc::FlipNestedFrames, 0, {}},        // 126
    {Proc::FlipCentrePanel, 1, {1}},        // 127
    {Proc::FlipCentrePanel, 1, {2}},        // 128
    {Proc::BulgeSweep, 1, {0}},             // 129
    {Proc::BulgeSweep, 1, {1}},             // 130
    {Proc::BulgeSweep, 1, {2}},             // 131
    {Proc::BulgeSweep, 1, {3}},             // 132
    {Proc::WaveSweep, 1, {0}},              // 133
    {Proc::WaveSweep, 1, {1}},              // 134
    {Proc::WaveSweep, 1, {2}},              // 135
    {Proc::WaveSweep, 1, {3}},              // 136
    {Proc::TileSwing, 1, {3}},              // 137
    {Proc::TileSwing, 1, {4}},              // 138
    {Proc::TileSwing, 1, {1}},              // 139
    {Proc::TileSwing, 1, {2}},              // 140
}};

constexpr std::array<std::string_view, kProcCount> kProcNames = {
    "DrumRoll",
    "FlipWhole",
    "FlipPanelRow",
    "FlipQuartersStaggered",
    "FlipSplitScreen",
    "FlipCross",
    "FlipQuadrantsMixed",
    "FlipCrossQuadrants",
    "TileFlipChecker",
    "FlipDoorColumns",
    "FlipDoubleDoor",
    "FlipDoorThreeRows",
    "CubeTurnPanels",
    "CubeTurnTwoRows",
    "FlipQuadrantsThrice",
    "FlipShow",
    "FlipDoubleDoorSwing",
    "FlipDoorBothWays",
    "FlipCrossBands",
    "FlipCrossAlternating",
    "StretchHorizontal",
    "StretchVertical",
    "TileFlipCheckerSets",
    "TileFlipBands",
    "TileFlipSpiral",
    "TileFlipCentreRing",
    "TileFlipDiagonal",
    "FlipDoorBands",
    "FlipWobbleRows",
    "FlipWobbleColumns",
    "FlipWobbleCross",
    "MirrorFlipTumbleSpin",
    "MirrorFlipPanels",
    "TileTumbleDrift",
    "MirrorFlipSlide",
    "CubeTurnThrice",
    "CubeTurnQuadrants",
    "CubeTurnStrips",
    "CubeDriftQuadrants",
    "CubeDriftBands",
    "TileFlipGrid",
    "FlipSwapAxis",
    "FlipRings",
    "FlipNestedFrames",
    "FlipCentrePanel",
    "BulgeSweep",
    "WaveSweep",
    "TileSwing",
};

template <typename F>
struct Signature;
template <typename... A>
struct Signature<void (*)(Show&, A...)> {
  static_assert((std::is_same_v<A, int16_t&> && ...), "effect arguments are int16_t&");
  static_assert(sizeof...(A) <= 3, "an effect takes at most three arguments");
  static constexpr int arity = sizeof...(A);
};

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
    F(sh, a[0], a[1], a[2]);
  }
}

template <auto F>
constexpr EffectBinding Effect() {
  return {&Call<F>, Signature<decltype(F)>::arity};
}

}  // namespace

const std::array<TransitionEntry, kTransitionCount>& TransitionTable() {
  return kTable;
}

std::string_view ProcName(Proc p) {
  return kProcNames[static_cast<size_t>(p)];
}

// One line per procedure: the function that draws it.
EffectBinding BindingOf(Proc p) {
  switch (p) {
    // clang-format off
    case Proc::DrumRoll: return Effect<DrumRoll>();
    case Proc::FlipWhole: return Effect<FlipWhole>();
    case Proc::FlipPanelRow: return Effect<FlipPanelRow>();
    case Proc::FlipQuartersStaggered: return Effect<FlipQuartersStaggered>();
    case Proc::FlipSplitScreen: return Effect<FlipSplitScreen>();
    case Proc::FlipCross: return Effect<FlipCross>();
    case Proc::FlipQuadrantsMixed: return Effect<FlipQuadrantsMixed>();
    case Proc::FlipCrossQuadrants: return Effect<FlipCrossQuadrants>();
    case Proc::TileFlipChecker: return Effect<TileFlipChecker>();
    case Proc::FlipDoorColumns: return Effect<FlipDoorColumns>();
    case Proc::FlipDoubleDoor: return Effect<FlipDoubleDoor>();
    case Proc::FlipDoorThreeRows: return Effect<FlipDoorThreeRows>();
    case Proc::CubeTurnPanels: return Effect<CubeTurnPanels>();
    case Proc::CubeTurnTwoRows: return Effect<CubeTurnTwoRows>();
    case Proc::FlipQuadrantsThrice: return Effect<FlipQuadrantsThrice>();
    case Proc::FlipShow: return Effect<FlipShow>();
    case Proc::FlipDoubleDoorSwing: return Effect<FlipDoubleDoorSwing>();
    case Proc::FlipDoorBothWays: return Effect<FlipDoorBothWays>();
    case Proc::FlipCrossBands: return Effect<FlipCrossBands>();
    case Proc::FlipCrossAlternating: return Effect<FlipCrossAlternating>();
    case Proc::StretchHorizontal: return Effect<StretchHorizontal>();
    case Proc::StretchVertical: return Effect<StretchVertical>();
    case Proc::TileFlipCheckerSets: return Effect<TileFlipCheckerSets>();
    case Proc::TileFlipBands: return Effect<TileFlipBands>();
    case Proc::TileFlipSpiral: return Effect<TileFlipSpiral>();
    case Proc::TileFlipCentreRing: return Effect<TileFlipCentreRing>();
    case Proc::TileFlipDiagonal: return Effect<TileFlipDiagonal>();
    case Proc::FlipDoorBands: return Effect<FlipDoorBands>();
    case Proc::FlipWobbleRows: return Effect<FlipWobbleRows>();
    case Proc::FlipWobbleColumns: return Effect<FlipWobbleColumns>();
    case Proc::FlipWobbleCross: return Effect<FlipWobbleCross>();
    case Proc::MirrorFlipTumbleSpin: return Effect<MirrorFlipTumbleSpin>();
    case Proc::MirrorFlipPanels: return Effect<MirrorFlipPanels>();
    case Proc::TileTumbleDrift: return Effect<TileTumbleDrift>();
    case Proc::MirrorFlipSlide: return Effect<MirrorFlipSlide>();
    case Proc::CubeTurnThrice: return Effect<CubeTurnThrice>();
    case Proc::CubeTurnQuadrants: return Effect<CubeTurnQuadrants>();
    case Proc::CubeTurnStrips: return Effect<CubeTurnStrips>();
    case Proc::CubeDriftQuadrants: return Effect<CubeDriftQuadrants>();
    case Proc::CubeDriftBands: return Effect<CubeDriftBands>();
    case Proc::TileFlipGrid: return Effect<TileFlipGrid>();
    case Proc::FlipSwapAxis: return Effect<FlipSwapAxis>();
    case Proc::FlipRings: return Effect<FlipRings>();
    case Proc::FlipNestedFrames: return Effect<FlipNestedFrames>();
    case Proc::FlipCentrePanel: return Effect<FlipCentrePanel>();
    case Proc::BulgeSweep: return Effect<BulgeSweep>();
    case Proc::WaveSweep: return Effect<WaveSweep>();
    case Proc::TileSwing: return Effect<TileSwing>();
      // clang-format on
  }
  return {};  // not a procedure of the table
}

void RunTransition(Show& sh, int number) {
  // A frame's clear and strips are drawn together when the frame is shown.
  const gdi::HeldDraws held;
  sh.fx.Stop_Flg = false;
  sh.rc = gdi::SetStretchBltMode(sh.Display(), gdi::COLORONCOLOR);
  if (number >= 1 && number <= kTransitionCount) {
    const TransitionEntry& e = kTable[static_cast<size_t>(number - 1)];
    if (Verbose()) VerboseLog("transition " + std::to_string(number) + ": " + std::string(ProcName(e.proc)));
    EffectArgs args = e.args;
    if (const EffectBinding b = BindingOf(e.proc); b.call) b.call(sh, args);
  }
  sh.host.RefreshDisplay();
}

}  // namespace mv
