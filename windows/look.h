// The drawn look the settings and schedule windows share: their pictures, fonts, the marble
// tiling of panels, the picture-and-label pairs (section headers, picture buttons, option marks)
// and the title-bar drag.
#pragma once

#include <QCursor>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"

namespace mv::windows {

// Captions and lists: the proportional gothic at 13 pixels; the schedule's rows the fixed-pitch one.
inline constexpr std::string_view kFace = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFixedFace = "ＭＳ ゴシック";
inline constexpr int kFontPx = 13;

inline constexpr gdi::COLORREF kGrey = 0x00808080;
inline constexpr gdi::COLORREF kWhite = 0x00FFFFFF;
inline constexpr gdi::COLORREF kBlack = 0x00000000;      // palette index 0
inline constexpr gdi::COLORREF kBrightRed = 0x000000FF;  // palette index 12

// The pictures drawn for the windows (windows/assets), decoded once.
struct WindowPictures {
  tk::Picture marble;                         // 579 x 21 tile
  tk::Picture titleSettings;                  // 500 x 22
  tk::Picture titleSchedule;                  // 419 x 22
  tk::Picture header;                         // 95 x 22
  tk::Picture buttonReleased, buttonPressed;  // 95 x 22
  tk::Picture markOff, markOn;                // 21 x 20
  tk::Picture exitReleased;                   // 15 x 15
  tk::Picture exitPressed;                    // 16 x 15
  tk::Picture icon;                           // 32 x 32
  tk::Picture cursor;                         // 32 x 32, hot spot (12, 1)
  static const WindowPictures& Get();
};

// A bitmap of the picture (none for an empty one).
gdi::UniqueBitmap BitmapOf(const tk::Picture& picture);

// The windows' mouse pointer, made once.
const QCursor& Cursor();

// Makes the box the hidden marble tile TileTexture copies from.
void MakeMarbleTile(tk::PictureBox& tile);

// Covers a panel's persistent image with the tile, column by column from the top, each column and
// the row of columns running one tile past the panel's outer size.
void TileTexture(tk::Panel& panel, tk::PictureBox& tile);

// A transparent label in the windows' font.
void StyleCaption(tk::TextLabel& label, std::string_view caption, gdi::COLORREF color = kBlack);

// Moves the pair "picture, then caption" so that the caption lies over the picture, 4 pixels
// lower, centred and as wide as the picture.
void PlaceFaceAndCaption(tk::Image& face, tk::TextLabel& caption, int x, int y, int w, int h);
// An option: its mark 13 x 13 at (x, y) and its caption's text 16 pixels to its right. The
// caption's box reaches back to the mark, so that mark, gap and text take the click as one
// control. The caption is as wide as its text, or `width` when that is wider.
void PlaceOption(tk::Image& mark, tk::TextLabel& caption, int x, int y, int width = 0);

// Dragging a borderless window by its title bar: a left press starts, each move puts the window
// where the cursor has gone, any release ends. The window follows the cursor pixel for pixel.
struct TitleDrag {
  int16_t Drag_Flg = 0;
  int Drag_Dx = 0, Drag_Dy = 0;  // the cursor's offset from the window's left and top, in pixels
  void MouseDown(tk::Form& form, int button);
  void MouseMove(tk::Form& form);
  void MouseUp() { Drag_Flg = 0; }
};

// Edge bits and BF_RECT as DrawBorder takes them.
constexpr int32_t BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8;
constexpr int32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
// Draws a 3-D edge (outer and inner ring, system colours) on all four sides of the box's
// persistent image, inside (0, 0)-(ScaleWidth, ScaleHeight). Answers the drawing result for rc.
int32_t DrawBorder(tk::PictureBox& box, int32_t edge);

// The window grows out of the point (x, y) on opening and shrinks back into it on closing:
// an outline moving between the point and the window's rectangle.
void AnimateOpen(tk::HWND hwnd, int16_t x, int16_t y);
void AnimateClose(tk::HWND hwnd, int16_t x, int16_t y);

// Centres a window of the given size on the screen.
void CentreOnScreen(tk::Form& form, int width, int height);

// The opening animation of a window, from the mouse pointer (or the screen's corner when the
// pointer cannot be read); the point is kept in x, y for the closing animation.
void AnimateOpenFromCursor(tk::Form& form, int16_t& x, int16_t& y);

}  // namespace mv::windows
