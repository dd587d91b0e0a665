// Picture files: loading BMP, GIF, JPEG and WMF pictures at their own pixel size or reduced for
// the size they are drawn at, and saving a bitmap as a BMP file.
#pragma once

#include <QImage>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace mv::pictures {

// Decoded pictures larger than this on a side, or in all, are refused. A JPEG is decoded reduced
// when that fits (down to 1/8 of its size), so only one whose 1/8 would not fit is refused.
constexpr int kMaxSide = 20000;
constexpr int64_t kMaxPixels = 200'000'000;
// The JPEG decoder's own memory (a progressive picture keeps its coefficients between scans:
// all of them, 2 bytes a sample, at full size; those its reduced IDCT draws on otherwise).
constexpr size_t kJpegWorkLimit = size_t{1} << 30;
// No picture file we can show is larger than this.
constexpr size_t kMaxFileBytes = size_t{512} << 20;

// Decodes a picture file given by its Windows path (CP932 bytes). An image with transparency
// comes back with an alpha channel; nullopt when the file cannot be loaded (missing, truncated,
// corrupt, not a picture, empty, or too large).
std::optional<QImage> LoadPictureImage(std::string_view path);

// The same for a file's bytes already read; the kind is told by the content, not the name.
// `max_pixels` lowers the size limit (the fuzz targets use it).
std::optional<QImage> DecodePicture(std::string_view bytes, int64_t max_pixels = kMaxPixels);

// The picture as a new bitmap of its own pixel size, transparent parts over `back`; 0 when the
// file cannot be loaded.
gdi::UniqueBitmap LoadPicture(std::string_view path, gdi::COLORREF back = 0);

// --- Pictures decoded for drawing ------------------------------------------------------------

// A picture decoded for the size it is drawn at. Its placement still comes from its own size;
// only the pixels may be fewer.
struct DecodedPicture {
  QImage pixels;              // Format_RGB32, transparent parts already over the background
  int width = 0, height = 0;  // the picture's own size
  // The part of `pixels` that stands for the whole picture: its own size divided by the
  // reduction, rounded (a reduced decode rounds a partial last block up to a whole pixel).
  int span_width = 0, span_height = 0;
};

// The size a picture of the given own size is drawn at.
using DrawnSize = std::function<QSize(QSize own)>;

struct DecodeOptions {
  DrawnSize drawn;  // empty: decoded at its own size
  gdi::COLORREF back = 0;
  int64_t max_pixels = kMaxPixels;  // of the decoded pixels
  // Once true, the decode gives up (nullopt) within a few rows or a megabyte of the file.
  const std::atomic<bool>* cancelled = nullptr;
};

// The reduction a JPEG of size `own` drawn at `drawn` is decoded at: the largest of 8, 4 and 2
// whose result is still at least the drawn size on both sides, else 1.
int ReductionFor(QSize own, QSize drawn);

// Decodes a picture file's bytes for drawing (the kind told by the content). Safe on any thread.
// nullopt with the reason in `why` when it cannot be loaded (see DecodePicture) or is refused
// because even its smallest decode is over the size limit.
std::optional<DecodedPicture> DecodeForDrawing(std::string_view bytes, const DecodeOptions& options,
                                               std::string* why = nullptr);

// The same for a picture file on the host. A JPEG is read as it is decoded, never held whole.
std::optional<DecodedPicture> LoadForDrawing(const std::filesystem::path& host, const DecodeOptions& options,
                                             std::string* why = nullptr);

// A new bitmap with an RGB32 image's pixels (0 for a null image). User-interface thread only.
gdi::HBITMAP ToBitmap(const QImage& rgb32);
// The same for an image that is not needed afterwards: the pages of the rows already copied go
// back to the system as the copy runs, so the picture is never held twice over. The image is
// null afterwards.
gdi::HBITMAP ToBitmap(QImage&& rgb32);

// Writes the bitmap as a 24-bit BMP file that loads back pixel for pixel; false on failure.
// The old file is replaced only once the new one is complete.
bool SavePicture(gdi::HBITMAP bmp, std::string_view path);

// The bytes of a 24-bit bottom-up BMP file of the bitmap (empty for a bad handle).
std::string EncodeBmp(gdi::HBITMAP bmp);

}  // namespace mv::pictures
