// The long steps of a decode, in pieces, so that a decode gives up within a few milliseconds of
// its cancel flag turning true.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mv::pictures {

inline bool Cancelled(const std::atomic<bool>* cancelled) {
  return cancelled && cancelled->load(std::memory_order_relaxed);
}

// A file's bytes for Qt's image readers. Every read fails once `cancelled` turns true: the
// readers ask for a row or a few kilobytes at a time, and stop at the first read that fails.
class CancellableBuffer final : public QBuffer {
 public:
  CancellableBuffer(std::string_view bytes, const std::atomic<bool>* cancelled);
  // The readers see `replacement` in place of the bytes from offset `at` on.
  void Replace(qint64 at, std::string replacement);

 protected:
  qint64 readData(char* data, qint64 max) override;

 private:
  const std::atomic<bool>* cancelled_;
  qint64 replaced_at_ = 0;
  std::string replacement_;
};

// Calls `paint` for each band of about a megabyte of the image's rows, given as an image on those
// rows (from row `top`), until the flag turns true; false when it did. The image must not be
// shared.
bool ForEachBand(QImage& image, const std::atomic<bool>* cancelled,
                 const std::function<void(QImage& band, int top)>& paint);

// The image in another format, converted band by band; nullopt when cancelled.
std::optional<QImage> ConvertInBands(const QImage& image, QImage::Format format,
                                     const std::atomic<bool>* cancelled);

// Turns the image's rows upside down in place, a band at a time; false when cancelled.
bool FlipInBands(QImage& image, const std::atomic<bool>* cancelled);

// Puts `back` behind an ARGB32 image's transparent parts, band by band; false when cancelled.
bool FillBehind(QImage& argb32, const QColor& back, const std::atomic<bool>* cancelled);

}  // namespace mv::pictures
