#include "engine/picture_buffer.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/paths.h"
#include "platform/pictures/pictures.h"

namespace mv {

void clsPicture::ClearMemory() {
  gdi::DeleteDC(hDC);
}

void clsPicture::CreateDC(gdi::HDC ParentDc) {
  hDC = gdi::CreateCompatibleDC(ParentDc);
}

void clsPicture::GetImageDC(PictureBuffers& mod, gdi::HDC ParentDc, gdi::HBITMAP IMG) {
  TakeImage(mod.Old_Bmp[mod.Buf_Toggle], ParentDc, IMG);
}

void clsPicture::GetImageDC2(PictureBuffers& mod, gdi::HDC ParentDc, gdi::HBITMAP IMG) {
  TakeImage(mod.Old_Bmp[2], ParentDc, IMG);
}

// On a buffer's first load hDC and old_bmp are 0, so the first three steps change nothing.
void clsPicture::TakeImage(gdi::HBITMAP& old_bmp, gdi::HDC ParentDc, gdi::HBITMAP IMG) {
  old_bmp = gdi::SelectObject(hDC, old_bmp);  // the previous picture comes out
  gdi::DeleteObject(old_bmp);
  ClearMemory();
  CreateDC(ParentDc);
  gdi::BITMAP Bmp_Info{};
  gdi::GetObjectA(IMG, sizeof(Bmp_Info), &Bmp_Info);
  header = Bmp_Info;
  old_bmp = gdi::SelectObject(hDC, IMG);  // the new DC's default bitmap comes out
  // A DC the layer refused cannot hold the picture, and nobody else owns it.
  if (old_bmp == 0) gdi::DeleteObject(IMG);
}

PictureBuffers::~PictureBuffers() {
  for (size_t k = 0; k < Mem_Pic_.size(); ++k) {
    if (!Mem_Pic_[k]) continue;
    gdi::DeleteObject(gdi::SelectObject(Mem_Pic_[k]->hDC, Old_Bmp[k]));
    Mem_Pic_[k]->ClearMemory();
  }
}

namespace {

using Handover = void (clsPicture::*)(PictureBuffers&, gdi::HDC, gdi::HBITMAP);

bool LoadInto(PictureBuffers& mod, gdi::HDC& load_dc, int k, Handover get_image, gdi::HDC ParentDc,
              std::string_view Path) {
  load_dc = ParentDc;
  clsPicture& pic = mod.Mem_Pic(k);
  // Only the hand-over file comes here: a bitmap of the display's size that the show wrote
  // itself, never a user's photo, so the whole-file decode is bounded by the screen.
  const gdi::HBITMAP IMG = pictures::LoadPicture(Path).release();
  if (IMG == 0) return false;
  (pic.*get_image)(mod, load_dc, IMG);
  return true;
}

// A new bitmap with the same pixels, 0 when there is nothing to copy.
gdi::HBITMAP CopyOf(gdi::HBITMAP bmp) {
  const gdi::Surface from = gdi::BitmapSurface(bmp);
  if (!from) return 0;
  const gdi::HBITMAP copy = gdi::CreateBitmap32(from.width, from.height);
  const gdi::Surface to = gdi::BitmapSurface(copy);
  if (!to) {
    gdi::DeleteObject(copy);
    return 0;
  }
  for (int y = 0; y < from.height; ++y) {
    std::memcpy(to.row(y), from.row(y), static_cast<size_t>(from.width) * sizeof(uint32_t));
  }
  return copy;
}

}  // namespace

bool LoadIntoBuffer(PictureBuffers& mod, gdi::HDC ParentDc, std::string_view Path) {
  return LoadInto(mod, mod.loaded_from.Load_Dc, mod.Buf_Toggle, &clsPicture::GetImageDC, ParentDc, Path);
}

bool LoadIntoBuffer2(PictureBuffers& mod, gdi::HDC ParentDc, std::string_view Path) {
  return LoadInto(mod, mod.loaded_from.Load_Dc2, 2, &clsPicture::GetImageDC2, ParentDc, Path);
}

std::string HandOverPath() {
  const std::string folder = files::ProgramFolderWindows();
  return folder.empty() ? std::string() : folder + "\\Master.bmp";
}

void HandOverPicture(PictureBuffers& mod, HandOverTo to, gdi::HDC ParentDc, gdi::HDC PictureDc,
                     const std::string& Path) {
  const gdi::HBITMAP picture = gdi::CurrentBitmap(PictureDc);
  const bool to_new = to == HandOverTo::NewBuffer;
  const bool saved = pictures::SavePicture(picture, Path);
  if (saved && (to_new ? LoadIntoBuffer(mod, ParentDc, Path) : LoadIntoBuffer2(mod, ParentDc, Path))) return;
  // The file did not make the round trip: the buffer takes the picture itself rather than
  // keeping the one from two changes before.
  const gdi::HBITMAP copy = CopyOf(picture);
  if (copy == 0) return;
  if (to_new) {
    mod.loaded_from.Load_Dc = ParentDc;
    mod.Mem_Pic(mod.Buf_Toggle).GetImageDC(mod, ParentDc, copy);
  } else {
    mod.loaded_from.Load_Dc2 = ParentDc;
    mod.Mem_Pic(2).GetImageDC2(mod, ParentDc, copy);
  }
}

void DeleteHandOverFile() {
  const auto host = files::HostPath(HandOverPath());
  if (!host) return;
  std::error_code ec;
  std::filesystem::remove(*host, ec);
}

}  // namespace mv
