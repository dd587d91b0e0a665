// The bytes of a JPEG file of an image, as Qt's writer encodes it, for tests and benchmarks that
// need JPEG files of their own.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <string>

namespace mv::testing {

// Empty when the image cannot be encoded.
inline std::string JpegBytes(const QImage& image, int quality, bool progressive = false) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) return {};
  return data.toStdString();
}

}  // namespace mv::testing
