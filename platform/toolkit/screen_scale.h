// The program's pixels on a scaled desktop. Qt scales every window by the desktop's text scale
// (Xft.dpi over 96), so that one window pixel covers several screen pixels. Windows that draw
// pictures for the screen take the screen's own pixels instead and size only their text for the
// desktop.
#pragma once

namespace mv::tk {

// Called before the QApplication is made: windows, their geometry and the screen's size are in
// the screen's own pixels for the whole process, whatever the desktop's scale.
void UseScreenPixels();

// A text size given in pixels at 96 dots per inch, at the desktop's scale: larger on a scaled
// desktop once windows are in screen pixels; as given where Qt scales the windows itself.
int DesktopTextPx(int px);

}  // namespace mv::tk
