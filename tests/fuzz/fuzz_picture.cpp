// The loader's entries on any bytes: the kind is told by the content (BMP, GIF, JPEG or WMF).
// The first two bytes choose the size the picture is drawn at, so that JPEGs go through every
// reduction of the scaled decode.
#include <string_view>

#include "fuzz_common.h"
#include "platform/pictures/pictures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)mv::pictures::DecodePicture(bytes, mv::fuzz::kFuzzMaxPixels);
  if (size < 2) return 0;
  const int drawn_w = data[0], drawn_h = data[1];
  mv::pictures::DecodeOptions o;
  o.max_pixels = mv::fuzz::kFuzzMaxPixels;
  o.back = 0x00336699;
  o.drawn = [&](QSize) { return QSize(drawn_w, drawn_h); };
  const auto picture = mv::pictures::DecodeForDrawing(bytes.substr(2), o);
  if (picture) {
    // What the composition relies on: the span lies inside the pixels, which are opaque.
    const QImage& p = picture->pixels;
    if (picture->span_width > p.width() || picture->span_height > p.height() || picture->span_width < 0 ||
        picture->span_height < 0 || p.format() != QImage::Format_RGB32)
      __builtin_trap();
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        if ((p.pixel(x, y) >> 24) != 0xFF) __builtin_trap();
  }
  return 0;
}
