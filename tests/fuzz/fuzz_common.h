// What both fuzz targets need: a GUI application (the WMF player draws text) and a picture
// size limit low enough that one input stays fast.
#pragma once

#include <stdlib.h>

#include <QGuiApplication>
#include <cstdint>

namespace mv::fuzz {

constexpr int64_t kFuzzMaxPixels = 4'000'000;

inline void StartGui() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace mv::fuzz
