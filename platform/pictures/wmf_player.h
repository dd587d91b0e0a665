// Our own Windows Metafile player: draws the records of a placeable or plain WMF with QPainter.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pictures/completeness.h"

namespace mv::pictures {

// True when the bytes start like a WMF (placeable header, or a plain header of type 1 or 2).
bool LooksLikeWmf(std::string_view bytes);

// The picture, transparent where nothing is drawn, at the pixel size its header gives; nullopt
// when the header is bad or the size is zero or too large, when its records are cut short (inside
// a record, or before the metafile's size in its header when no end record is reached) or draw
// nothing (then told in `fill`), and once `cancelled` turns true (checked between records and
// rows). Every record is bounds-checked; unknown records are skipped.
std::optional<QImage> RenderWmf(std::string_view bytes, int64_t max_pixels, Fill* fill = nullptr,
                                const std::atomic<bool>* cancelled = nullptr);

}  // namespace mv::pictures
