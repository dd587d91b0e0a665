// JPEG pictures through libjpeg itself: the decoder's own DCT scaling gives the picture at 1/2,
// 1/4 or 1/8 of its size without decoding it whole, and its rows come out as 32-bit B,G,R,X
// pixels, the drawing layer's format, with no intermediate image. A progressive picture decoded
// reduced keeps, between its scans, only the coefficients its reduced size is made from.
#pragma once

#include <QImage>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mv::pictures {

// Asked once the header is read, with the picture's own size upright: the reduction to decode at
// (1, 2, 4 or 8), or 0 to refuse the picture; `why` takes the reason of a refusal.
using ChooseReduction = std::function<int(int width, int height, std::string& why)>;

// A picture stored turned, as its EXIF orientation tells, comes out upright: its own size and
// its pixels, turned at the size decoded.
struct JpegPicture {
  // Format_RGB32: ceil(width / reduction) x ceil(height / reduction), or for a turned picture
  // the part of that which stands for the whole picture (SpanAt), turned.
  QImage pixels;
  int width = 0, height = 0;  // the picture's own size
  int reduction = 1;
};

// How many pixels of a side decoded at a reduction stand for the whole side: its own size
// divided by the reduction, rounded half to even (a reduced decode rounds a partial last block
// up to a whole pixel).
int SpanAt(int own, int reduction);

// Decodes a whole JPEG picture (baseline or progressive; grey, YCbCr, RGB, CMYK or YCCK).
// nullopt, with the reason in `why`, for bytes that are not such a picture, a picture cut short
// or with data libjpeg finds damaged, one refused by `choose`, one whose decoder needs more than
// `work_limit` bytes of its own memory, and when `cancelled` turns true (checked between rows and
// scans).
std::optional<JpegPicture> DecodeJpeg(std::string_view bytes, const ChooseReduction& choose,
                                      size_t work_limit, const std::atomic<bool>* cancelled,
                                      std::string* why);
// The same, read from an open file as the decoder goes, so the file is never held whole.
std::optional<JpegPicture> DecodeJpegFile(std::FILE* file, const ChooseReduction& choose, size_t work_limit,
                                          const std::atomic<bool>* cancelled, std::string* why);

}  // namespace mv::pictures
