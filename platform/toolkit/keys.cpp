// Qt keys to Windows virtual-key codes.
#include <Qt>
#include <utility>

#include "platform/toolkit/toolkit.h"

namespace mv::tk {

// Keypad keys are tried first: Qt reports keypad digits and operators with the same Key values as
// the main block, so only the keypad flag tells them apart and lets them take the numpad codes.
int16_t VirtualKey(int key, bool keypad) {
  if (keypad) {
    // Keypad digits count up from Numpad0: keypad 5 gives 96 + 5 = 101, while the same key off the
    // keypad falls through to '5', 53.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<int16_t>(vk::Numpad0 + key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk:
        return vk::Multiply;
      case Qt::Key_Plus:
        return vk::Add;
      case Qt::Key_Minus:
        return vk::Subtract;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return vk::Decimal;
      case Qt::Key_Slash:
        return vk::Divide;
      default:
        break;  // arrows, Enter and the rest as on the main block
    }
  }
  // Qt's letter and digit keys run consecutively like their ASCII codes, so Key_C gives 'A' + 2 =
  // 67 and Key_7 gives 55.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>('A' + key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<int16_t>('0' + key - Qt::Key_0);
  // The function keys are consecutive in both Qt and Windows: F5 gives 112 + 4 = 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<int16_t>(vk::F1 + key - Qt::Key_F1);
  // The shifted symbols of a US keyboard report the key they are on, as Windows does.
  static constexpr std::pair<int, int16_t> kTable[] = {
      {Qt::Key_Backspace, vk::Back},
      {Qt::Key_Tab, vk::Tab},
      {Qt::Key_Backtab, vk::Tab},
      {Qt::Key_Return, vk::Return},
      {Qt::Key_Enter, vk::Return},
      {Qt::Key_Shift, vk::Shift},
      {Qt::Key_Control, vk::Control},
      {Qt::Key_Alt, vk::Menu},
      {Qt::Key_AltGr, vk::Menu},
      {Qt::Key_Pause, vk::Pause},
      {Qt::Key_CapsLock, vk::Capital},
      {Qt::Key_Escape, vk::Escape},
      {Qt::Key_Space, vk::Space},
      {Qt::Key_PageUp, vk::Prior},
      {Qt::Key_PageDown, vk::Next},
      {Qt::Key_End, vk::End},
      {Qt::Key_Home, vk::Home},
      {Qt::Key_Left, vk::Left},
      {Qt::Key_Up, vk::Up},
      {Qt::Key_Right, vk::Right},
      {Qt::Key_Down, vk::Down},
      {Qt::Key_Print, vk::Snapshot},
      {Qt::Key_Insert, vk::Insert},
      {Qt::Key_Delete, vk::Delete},
      {Qt::Key_Meta, vk::LWin},
      {Qt::Key_Super_L, vk::LWin},
      {Qt::Key_Menu, vk::Apps},
      {Qt::Key_NumLock, vk::NumLock},
      {Qt::Key_ScrollLock, vk::Scroll},
      {Qt::Key_Semicolon, vk::Oem1},
      {Qt::Key_Colon, vk::Oem1},
      {Qt::Key_Equal, vk::OemPlus},
      {Qt::Key_Plus, vk::OemPlus},
      {Qt::Key_Comma, vk::OemComma},
      {Qt::Key_Less, vk::OemComma},
      {Qt::Key_Minus, vk::OemMinus},
      {Qt::Key_Underscore, vk::OemMinus},
      {Qt::Key_Period, vk::OemPeriod},
      {Qt::Key_Greater, vk::OemPeriod},
      {Qt::Key_Slash, vk::Oem2},
      {Qt::Key_Question, vk::Oem2},
      {Qt::Key_QuoteLeft, vk::Oem3},
      {Qt::Key_AsciiTilde, vk::Oem3},
      {Qt::Key_BracketLeft, vk::Oem4},
      {Qt::Key_BraceLeft, vk::Oem4},
      {Qt::Key_Backslash, vk::Oem5},
      {Qt::Key_Bar, vk::Oem5},
      {Qt::Key_BracketRight, vk::Oem6},
      {Qt::Key_BraceRight, vk::Oem6},
      {Qt::Key_Apostrophe, vk::Oem7},
      {Qt::Key_QuoteDbl, vk::Oem7},
      {Qt::Key_Exclam, '1'},
      {Qt::Key_At, '2'},
      {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'},
      {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'},
      {Qt::Key_Asterisk, '8'},
      {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'},
  };
  // A linear search in table order; Plus, Minus, Comma, Period, Slash and Asterisk from the keypad
  // never get here, so their entries give main-block codes.
  for (const auto& [qt, code] : kTable)
    if (qt == key) return code;
  // An unmapped key still reaches OnKeyDown as 255, not 0, so DeliverKey does not count it as
  // swallowed unless the handler sets it to 0.
  return vk::NoMapping;
}

}  // namespace mv::tk
