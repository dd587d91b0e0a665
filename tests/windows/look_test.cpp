// The drawn look of the settings and schedule windows: the raised edge around a picture box.
#include "windows/look.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/toolkit.h"
#include "tests/support/qt_app.h"

namespace mv::windows {
namespace {

TEST(Look, RaisedBorder) {
  tk::Form form;
  tk::PictureBox box(form);
  box.SetBackColor(gdi::RGB(1, 2, 3));
  box.Move(0, 0, 6, 5);
  EXPECT_NE(DrawBorder(box, EDGE_RAISED), 0);
  const gdi::Surface s = gdi::DcSurface(box.hDC());
  ASSERT_TRUE(s);
  auto at = [&](int x, int y) { return gdi::ToColorRef(s.row(y)[x]); };
  const gdi::COLORREF light = at(0, 0), dark = at(5, 4), hilight = at(1, 1), shadow = at(4, 3);
  // Outer ring: light top and left, darkest bottom and right (the corners they share too).
  EXPECT_EQ(at(4, 0), light);
  EXPECT_EQ(at(0, 3), light);
  EXPECT_EQ(at(5, 0), dark);
  EXPECT_EQ(at(0, 4), dark);
  EXPECT_EQ(at(5, 2), dark);
  // Inner ring: white top and left, grey bottom and right.
  EXPECT_EQ(hilight, gdi::RGB(255, 255, 255));
  EXPECT_EQ(at(3, 1), hilight);
  EXPECT_EQ(at(1, 3), shadow);
  EXPECT_EQ(at(4, 1), shadow);
  // Inside, untouched.
  EXPECT_EQ(at(2, 2), gdi::RGB(1, 2, 3));
  EXPECT_EQ(at(3, 2), gdi::RGB(1, 2, 3));
  EXPECT_NE(light, dark);
  EXPECT_NE(dark, shadow);
}

}  // namespace
}  // namespace mv::windows
