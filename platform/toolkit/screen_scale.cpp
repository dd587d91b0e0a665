#include "platform/toolkit/screen_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace mv::tk {

void UseScreenPixels() {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Factors a desktop session exports for Qt programs would scale the windows all the same.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

int DesktopTextPx(int px) {
  // Qt answers the desktop's dots per inch while it leaves the windows unscaled, and 96 while it
  // scales them.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return static_cast<int>(std::nearbyint(px * dpi / 96.0));
}

}  // namespace mv::tk
