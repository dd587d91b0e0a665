// The Qt colour of a COLORREF, for the parts that draw with Qt rather than with the layer.
#pragma once

#include <QColor>

#include "platform/gdi/gdi.h"

namespace mv::gdi {

inline QColor ToQColor(COLORREF c) {
  return QColor::fromRgb(ToPixel(c));
}

}  // namespace mv::gdi
