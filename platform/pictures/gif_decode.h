// The first frame of a GIF file, on its canvas, decoded a band at a time so that a cancel ends it
// within a few milliseconds. The pixels are those Qt's GIF reader gives for the frame.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mv::pictures {

// ARGB32 when a transparent colour is set for the frame, else RGB32. Nullopt when the file is
// damaged, the canvas is over the limits, the frame leaves a pixel of a full-size canvas unset
// (see GifFirstFrameFill), or `cancelled` turned true.
std::optional<QImage> DecodeGifFirstFrame(std::string_view file, int64_t max_pixels,
                                          const std::atomic<bool>* cancelled = nullptr);

}  // namespace mv::pictures
