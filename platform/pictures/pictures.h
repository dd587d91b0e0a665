// Picture files: loading BMP, GIF, JPEG and WMF pictures at their own pixel size, and saving a
// bitmap as a BMP file.
#pragma once

#include <QImage>
#include <optional>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace mv::pictures {

// Pictures larger than this on a side, or in all, cannot be loaded.
constexpr int kMaxSide = 20000;
constexpr int64_t kMaxPixels = 200'000'000;

// Decodes a picture file given by its Windows path (CP932 bytes). An image with transparency
// comes back with an alpha channel; nullopt when the file cannot be loaded (missing, truncated,
// corrupt, not a picture, empty, or too large).
std::optional<QImage> LoadPictureImage(std::string_view path);

// The same for a file's bytes already read; the kind is told by the content, not the name.
// `max_pixels` lowers the size limit (the fuzz targets use it).
std::optional<QImage> DecodePicture(std::string_view bytes, int64_t max_pixels = kMaxPixels);

// The picture as a new bitmap of its own pixel size, transparent parts over `back`; 0 when the
// file cannot be loaded. The caller owns the bitmap.
gdi::HBITMAP LoadPicture(std::string_view path, gdi::COLORREF back = 0);

// Writes the bitmap as a 24-bit BMP file that loads back pixel for pixel; false on failure.
// The old file is replaced only once the new one is complete.
bool SavePicture(gdi::HBITMAP bmp, std::string_view path);

// The bytes of a 24-bit bottom-up BMP file of the bitmap (empty for a bad handle).
std::string EncodeBmp(gdi::HBITMAP bmp);

}  // namespace mv::pictures
