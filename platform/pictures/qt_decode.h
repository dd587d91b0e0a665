// The picture layer's own use of Qt's image readers, shared by the loader and the WMF player.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mv::pictures {

// True when a picture of this size may be loaded.
bool SizeAllowed(QSize size, int64_t max_pixels);

// Decodes a BMP file through Qt's reader, refusing it by its header's size before anything is
// allocated. The image comes back opaque; nullopt once `cancelled` turns true, within a few rows.
std::optional<QImage> DecodeBmp(std::string_view bytes, int64_t max_pixels,
                                const std::atomic<bool>* cancelled = nullptr);

// A device-independent bitmap (header, colours, pixels) as an image, opaque.
std::optional<QImage> DecodeDib(std::string_view dib, int64_t max_pixels,
                                const std::atomic<bool>* cancelled = nullptr);

}  // namespace mv::pictures
