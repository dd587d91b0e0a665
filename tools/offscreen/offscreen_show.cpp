/*
 * Each of Display and Pic_DD gets a W x H bitmap filled with the background, selected into a
 * memory DC of its own, and the options start at travel step 8 and turn speed 2. SetSpeed sets
 * half_turn_speed from turn_speed, so the two always change together.
 */
#include "tools/offscreen/offscreen_show.h"

#include <utility>

namespace mv {

OffscreenShow::OffscreenShow(int width, int height, gdi::COLORREF background, std::string handover_path)
    : handover_path_(std::move(handover_path)),
      display_bmp_(gdi::CreateBitmap32(width, height, background)),
      display_dc_(gdi::CreateCompatibleDC(0)),
      parent_dc_(gdi::CreateCompatibleDC(0)),
      pic_dd_bmp_(gdi::CreateBitmap32(width, height, background)),
      pic_dd_dc_(gdi::CreateCompatibleDC(0)) {
  gdi::SelectObject(display_dc_.get(), display_bmp_.get());
  gdi::SelectObject(pic_dd_dc_.get(), pic_dd_bmp_.get());
  opt.back_color = background;
  opt.travel_step = 8;
  SetSpeed(2);
  // The centre is half the size in doubles, so an odd size keeps its half pixel: 641 x 480 centres
  // at (320.5, 240).
  geo = Geometry{static_cast<int16_t>(width), static_cast<int16_t>(height), width / 2.0, height / 2.0};
}

OffscreenShow::~OffscreenShow() {
  // The bitmaps go with their owners; the DCs must not still hold them then.
  gdi::SelectObject(display_dc_.get(), gdi::StockBitmap());
  gdi::SelectObject(pic_dd_dc_.get(), gdi::StockBitmap());
}

void OffscreenShow::SetSpeed(int16_t speed) {
  opt.turn_speed = speed;
  opt.half_turn_speed = HalfTurnSpeed(speed);
}

void OffscreenShow::LoadBuffer(uint8_t k, gdi::HBITMAP picture) {
  pics.Buf_Toggle = k;
  pics.Mem_Pic(k).GetImageDC(pics, parent_dc_.get(), picture);
}

void OffscreenShow::HandOverToMirrorBuffer(gdi::HDC picture_dc) {
  HandOverPicture(pics, HandOverTo::MirrorBuffer, picture_dc, picture_dc,
                  handover_path_.empty() ? HandOverPath() : handover_path_);
}

}  // namespace mv
