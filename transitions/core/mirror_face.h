// The mirrored back face: an upside-down or left-right copy of a picture in the mirror buffer, shown as
// the back of a turning picture. It is composed on Pic_DD and reaches the buffer through the
// hand-over bitmap, the road every picture takes into a buffer.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "transitions/core/show.h"

namespace mv {

// Row strips show the upside-down copy, column strips the left-right one.
enum class MirrorFlip : uint8_t { UpsideDown, LeftRight };

// The mirror buffer := source mirrored. Draws nothing on Display and does not refresh it; Pic_DD is left
// in back_color. Between frames only.
void BuildMirroredBackFace(Show& sh, gdi::HDC source, MirrorFlip flip);

// The DC of the back face, the mirror buffer.
inline gdi::HDC BackFaceDC(Show& sh) {
  return sh.host.MirrorDC();
}

}  // namespace mv
