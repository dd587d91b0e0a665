// A show without a window: Display, the composition surface Pic_DD and the picture buffers on
// bare bitmaps, and the state a transition runs on. The effect tests, the transition benchmark
// and the frame tools run transitions on it; refresh, yield and pause do nothing unless a
// subclass makes them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/picture_buffer.h"
#include "platform/gdi/gdi.h"
#include "transitions/core/show.h"

namespace mv {

class OffscreenShow : public DisplayHost {
 public:
  // Display and Pic_DD are W x H of `background`. The mirrored back face goes through the
  // hand-over bitmap `handover_path` (a Windows path; empty: the program's own, HandOverPath()).
  OffscreenShow(int width, int height, gdi::COLORREF background, std::string handover_path = {});
  ~OffscreenShow() override;
  OffscreenShow(const OffscreenShow&) = delete;
  OffscreenShow& operator=(const OffscreenShow&) = delete;

  // The options at turn speed `speed`, as a group with that speed gives them.
  void SetSpeed(int16_t speed);
  // Buffer k takes over `picture` directly, its DC compatible with the buffers' parent DC. Leaves
  // Buf_Toggle at k.
  void LoadBuffer(uint8_t k, gdi::HBITMAP picture);

  // DisplayHost, on the bare bitmaps.
  gdi::HDC DisplayDC() override { return display_dc_.get(); }
  void RefreshDisplay() override {}
  void DoEvents() override {}
  void Sleep(int) override {}
  gdi::HDC OldDC() override { return pics.OldDC(); }
  gdi::HDC NewDC() override { return pics.NewDC(); }
  gdi::HDC MirrorDC() override { return pics.Mem_Pic(2).hDC; }
  gdi::HDC Pic_DD_hDC() override { return pic_dd_dc_.get(); }
  void HandOverToMirrorBuffer(gdi::HDC picture_dc) override;

  // Stands in for the picture box that lends the buffers their parent DC.
  gdi::HDC ParentDC() const { return parent_dc_.get(); }
  gdi::HBITMAP DisplayBitmap() const { return display_bmp_.get(); }

  EffectOptions opt;
  PictureBuffers pics;
  TransitionVars tv;
  Geometry geo;
  EffectScratch fx;
  Show show{opt, tv, geo, fx, *this};

 private:
  std::string handover_path_;
  gdi::UniqueBitmap display_bmp_;
  gdi::UniqueDC display_dc_;
  gdi::UniqueDC parent_dc_;
  gdi::UniqueBitmap pic_dd_bmp_;
  gdi::UniqueDC pic_dd_dc_;
};

}  // namespace mv
