// The picture mirrored, for the tests of the mirrored back face.
#pragma once

#include <QImage>

#include "tests/support/effect_harness.h"
#include "tests/support/recorded_frames.h"

namespace mv::test {

// The picture mirrored top to bottom or left to right.
inline QImage Mirrored(const QImage& img, bool upside_down) {
  return img.mirrored(!upside_down, upside_down);
}

}  // namespace mv::test
