// Off-screen picture buffers: the OLD and NEW pictures every transition draws from, and the
// mirrored copy of the mirrored-back-face transitions; the hand-over bitmap that brings a
// composed picture into a buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace mv {

struct PictureBuffers;

// One buffer: a memory DC with the picture's bitmap selected into it, and that bitmap's header.
class clsPicture {
 public:
  int32_t hDC = 0;
  gdi::BITMAP header{};  // the picture bitmap's header, as loaded; nothing reads it

  // Deletes the memory DC.
  void ClearMemory();
  // A new memory DC compatible with ParentDc.
  void CreateDC(gdi::HDC ParentDc);
  // Hands the bitmap IMG over to this buffer, which from then on owns it: the previous picture
  // bitmap and DC are deleted. GetImageDC is for Mem_Pic(Buf_Toggle), GetImageDC2 for Mem_Pic(2).
  void GetImageDC(PictureBuffers& mod, gdi::HDC ParentDc, gdi::HBITMAP IMG);
  void GetImageDC2(PictureBuffers& mod, gdi::HDC ParentDc, gdi::HBITMAP IMG);

 private:
  void TakeImage(gdi::HBITMAP& old_bmp, gdi::HDC ParentDc, gdi::HBITMAP IMG);
};

// Module state of the buffers. Entries of Mem_Pic are created on first access. Whatever the
// buffers still hold is released with them.
struct PictureBuffers {
  std::array<std::unique_ptr<clsPicture>, 4> Mem_Pic_;
  uint8_t Buf_Toggle = 0;
  std::array<gdi::HBITMAP, 4> Old_Bmp{};
  // The parent DCs of the last loads into the NEW buffer and Mem_Pic(2); nothing reads them.
  struct {
    gdi::HDC Load_Dc = 0;
    gdi::HDC Load_Dc2 = 0;
  } loaded_from;

  PictureBuffers() = default;
  PictureBuffers(const PictureBuffers&) = delete;
  PictureBuffers& operator=(const PictureBuffers&) = delete;
  ~PictureBuffers();

  // Mem_Pic(k), created empty on first access. k must be 0..3.
  clsPicture& Mem_Pic(int k) {
    auto& p = Mem_Pic_.at(static_cast<size_t>(k));
    if (!p) p = std::make_unique<clsPicture>();
    return *p;
  }
  gdi::HDC NewDC() { return Mem_Pic(Buf_Toggle).hDC; }
  gdi::HDC OldDC() { return Mem_Pic(Buf_Toggle ^ 1).hDC; }
};

// Loads the picture file Path (a Windows path) into the NEW buffer Mem_Pic(Buf_Toggle), its
// memory DC compatible with ParentDc. False when the file cannot be loaded: the buffer then
// keeps what it held.
bool LoadIntoBuffer(PictureBuffers& mod, gdi::HDC ParentDc, std::string_view Path);
// The same for Mem_Pic(2).
bool LoadIntoBuffer2(PictureBuffers& mod, gdi::HDC ParentDc, std::string_view Path);

// The hand-over bitmap: "\Master.bmp" in the program's folder, as a Windows path.
std::string HandOverPath();

// Which buffer a hand-over fills: the NEW one (LoadIntoBuffer) or Mem_Pic(2) (LoadIntoBuffer2).
enum class HandOverTo { NewBuffer, MirrorBuffer };

// Saves the picture selected into PictureDc (a picture box's image) as the bitmap file Path and
// loads it into the buffer `to`, its DC compatible with ParentDc. When the file cannot be written
// or read back, the buffer takes a copy of the picture directly, so it never keeps an older one.
void HandOverPicture(PictureBuffers& mod, HandOverTo to, gdi::HDC ParentDc, gdi::HDC PictureDc,
                     const std::string& Path);

// Deletes the hand-over bitmap file (when the display window closes); a missing file is fine.
void DeleteHandOverFile();

}  // namespace mv
