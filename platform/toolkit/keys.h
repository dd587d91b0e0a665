// Windows virtual-key codes as the KeyDown events report them, from Qt keys.
#pragma once

#include <cstdint>

namespace mv::tk {

// Windows virtual-key codes the KeyDown events report.
namespace vk {
constexpr int16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                  Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                  Left = 37, Up = 38, Right = 39, Down = 40, Snapshot = 44, Insert = 45, Delete = 46,
                  LWin = 91, Apps = 93, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
                  Decimal = 110, Divide = 111, F1 = 112, NumLock = 144, Scroll = 145, Oem1 = 186,
                  OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem2 = 191, Oem3 = 192,
                  Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222, NoMapping = 255;
}
// The virtual-key code of a Qt key (Qt::Key plus whether it came from the keypad); letters and
// digits are their upper-case ASCII codes. Keys without a code give vk::NoMapping.
int16_t VirtualKey(int qt_key, bool keypad = false);

}  // namespace mv::tk
