/*
 * Splits long pixel work on a QImage into bands of about a megabyte of rows and checks a cancel
 * flag between them, so a decode can stop quickly. ForEachBand hands each band to a callback as an
 * image on the same memory; ConvertInBands and FillBehind build on it, while FlipInBands checks
 * the flag once per band of swapped rows. CancellableBuffer feeds file bytes to Qt readers, fails
 * every read after cancelling, and overlays the bytes set by Replace.
 */
#include "platform/pictures/cancellable.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace mv::pictures {

CancellableBuffer::CancellableBuffer(std::string_view bytes, const std::atomic<bool>* cancelled)
    : cancelled_(cancelled) {
  // fromRawData does not copy, so the bytes behind `bytes` must outlive the buffer.
  setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Only one replacement is kept; a second call overwrites the first.
void CancellableBuffer::Replace(qint64 at, std::string replacement) {
  replaced_at_ = at;
  replacement_ = std::move(replacement);
}

qint64 CancellableBuffer::readData(char* data, qint64 max) {
  // A read of -1 is an error to QIODevice, which ends the reader's decode.
  if (Cancelled(cancelled_)) return -1;
  const qint64 from = pos();
  const qint64 n = QBuffer::readData(data, max);
  const qint64 end = replaced_at_ + static_cast<qint64>(replacement_.size());
  // Overlays only the part of this read that meets the replacement: with replacement at 100 of 4
  // bytes and a read of 10 from 98, i runs 100 to 103 into data[2..5].
  for (qint64 i = std::max(from, replaced_at_); i < std::min(from + n, end); ++i)
    data[i - from] = replacement_[static_cast<size_t>(i - replaced_at_)];
  return n;
}

namespace {

// The rows of about a megabyte of the image.
int BandRows(const QImage& image) {
  constexpr qsizetype kBandBytes = qsizetype{1} << 20;
  // For 4000 bytes per line this is 1048576 / 4000 = 262 rows; never fewer than one.
  return static_cast<int>(std::max<qsizetype>(1, kBandBytes / std::max<qsizetype>(1, image.bytesPerLine())));
}

}  // namespace

bool ForEachBand(QImage& image, const std::atomic<bool>* cancelled,
                 const std::function<void(QImage& band, int top)>& paint) {
  const qsizetype stride = image.bytesPerLine();
  const int rows = BandRows(image);
  uchar* const bits = image.bits();
  for (int top = 0; top < image.height(); top += rows) {
    if (Cancelled(cancelled)) return false;
    // The band points into `bits`, so painting it writes the image directly.
    QImage band(bits + top * stride, image.width(), std::min(rows, image.height() - top), stride,
                image.format());
    paint(band, top);
  }
  // Reports a cancel that arrived during the last band.
  return !Cancelled(cancelled);
}

std::optional<QImage> ConvertInBands(const QImage& image, QImage::Format format,
                                     const std::atomic<bool>* cancelled) {
  // Same format needs no work and returns the image as is.
  if (image.format() == format) return image;
  QImage out(image.size(), format);
  if (out.isNull()) return std::nullopt;
  const QList<QRgb> colours = image.colorTable();
  const bool ok = ForEachBand(out, cancelled, [&](QImage& band, int top) {
    // The source rows as an image of their own; a whole-image conversion does the same per pixel.
    QImage rows(image.constScanLine(top), image.width(), band.height(), image.bytesPerLine(), image.format());
    // Indexed formats need the table to convert.
    rows.setColorTable(colours);
    const QImage converted = rows.convertToFormat(format);
    // The narrower stride keeps the copy inside both rows.
    const size_t row_bytes = std::min<size_t>(converted.bytesPerLine(), band.bytesPerLine());
    for (int y = 0; y < band.height(); ++y)
      std::memcpy(band.scanLine(y), converted.constScanLine(y), row_bytes);
  });
  if (!ok) return std::nullopt;
  return out;
}

bool FlipInBands(QImage& image, const std::atomic<bool>* cancelled) {
  const qsizetype stride = image.bytesPerLine();
  const int rows = BandRows(image);
  uchar* const bits = image.bits();
  std::vector<uchar> held(static_cast<size_t>(stride));
  // With an odd height the middle row meets itself and is left in place.
  for (int y = 0, z = image.height() - 1; y < z; ++y, --z) {
    // Checks once per `rows` swaps, matching the bands of ForEachBand.
    if (y % rows == 0 && Cancelled(cancelled)) return false;
    std::memcpy(held.data(), bits + y * stride, held.size());
    std::memcpy(bits + y * stride, bits + z * stride, held.size());
    std::memcpy(bits + z * stride, held.data(), held.size());
  }
  return !Cancelled(cancelled);
}

bool FillBehind(QImage& argb32, const QColor& back, const std::atomic<bool>* cancelled) {
  return ForEachBand(argb32, cancelled, [&](QImage& band, int) {
    QPainter p(&band);
    // DestinationOver paints `back` only beneath what is already there, showing through
    // transparent pixels.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.fillRect(band.rect(), back);
  });
}

}  // namespace mv::pictures
