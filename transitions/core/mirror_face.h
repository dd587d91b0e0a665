// The mirrored back face: an upside-down or left-right copy of a picture in Mem_Pic(2), shown as
// the back of a turning picture. It is composed on Pic_DD and reaches the buffer through the
// hand-over bitmap, the road every picture takes into a buffer.
#pragma once

#include <cstdint>

#include "engine/show_state.h"
#include "platform/gdi/gdi.h"

namespace mv {

// Row strips show the upside-down copy, column strips the left-right one.
enum class MirrorFlip : uint8_t { UpsideDown, LeftRight };

// Mem_Pic(2) := source mirrored. Draws nothing on Display and does not refresh it; Pic_DD is left
// in Back_Color. Between frames only.
void BuildMirroredBackFace(Show& sh, gdi::HDC source, MirrorFlip flip);

// The DC of the back face, Mem_Pic(2).
inline gdi::HDC BackFaceDC(Show& sh) {
  return sh.pics.Mem_Pic(2).hDC;
}

}  // namespace mv
