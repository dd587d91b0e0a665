// One photo as a camera stores it in each of the eight EXIF orientations: the pixels stored
// turned and an EXIF segment whose orientation tag says how to turn them back.
#pragma once

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/jpeg_bytes.h"

namespace mv::testing {

// A smooth photo that no turn or mirror maps onto itself: red grows to the right, green
// downwards.
inline QImage UprightPhoto(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(255 * x / w, 255 * y / h, 96));
  return image;
}

// The pixels of an upright photo as they are stored under an orientation.
inline QImage StoredAs(const QImage& upright, int orientation) {
  const QImage quarter = upright.transformed(QTransform().rotate(90));  // clockwise
  switch (orientation) {
    case 2:
      return upright.mirrored(true, false);
    case 3:
      return upright.mirrored(true, true);
    case 4:
      return upright.mirrored(false, true);
    case 5:
      return quarter.mirrored(true, false);
    case 6:
      return upright.transformed(QTransform().rotate(270));
    case 7:
      return quarter.mirrored(false, true);
    case 8:
      return quarter;
    default:
      return upright;
  }
}

// The fields of an EXIF segment's first directory: a camera make, then the orientation.
struct ExifFields {
  int orientation = 1;  // written as it is, in range or not
  bool big_endian = false;
  uint32_t directory = 8;  // its offset in the TIFF block
  int entries = 2;         // the count the directory gives
  int type = 3;            // of the orientation (3: a short, 4: a long)
};

// The whole APP1 segment, marker and length included.
inline std::string ExifSegment(const ExifFields& f) {
  std::string tiff;
  auto put16 = [&](uint32_t v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
    tiff.append(f.big_endian ? std::string{b[1], b[0]} : std::string{b[0], b[1]});
  };
  auto put32 = [&](uint32_t v) {
    if (f.big_endian)
      put16(v >> 16), put16(v & 0xFFFF);
    else
      put16(v & 0xFFFF), put16(v >> 16);
  };
  tiff += f.big_endian ? "MM" : "II";
  put16(42);
  put32(f.directory);
  put16(static_cast<uint32_t>(f.entries));
  put16(0x010F), put16(2), put32(4), tiff.append("Cam", 4);  // the make, held in the entry
  put16(0x0112), put16(static_cast<uint32_t>(f.type)), put32(1);
  if (f.type == 4)
    put32(static_cast<uint32_t>(f.orientation));
  else
    put16(static_cast<uint32_t>(f.orientation)), put16(0);
  put32(0);  // no next directory
  const std::string data = std::string("Exif\0\0", 6) + tiff;
  const size_t length = data.size() + 2;
  return std::string{'\xFF', '\xE1', char(length >> 8), char(length & 0xFF)} + data;
}

// A JPEG file's bytes with the segments put right after its start marker.
inline std::string WithSegments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(std::min<size_t>(2, jpeg.size()));
}

// A JPEG of the image with the segments put right after its start marker.
inline std::string JpegWith(const QImage& image, const std::string& segments) {
  const std::string jpeg = JpegBytes(image, 100);
  return jpeg.empty() ? jpeg : WithSegments(jpeg, segments);
}

// The photo stored turned under an orientation, tagged with it as a value of the type.
inline std::string TurnedPhoto(const QImage& upright, int orientation, int type = 3) {
  ExifFields f;
  f.orientation = orientation;
  f.type = type;
  return JpegWith(StoredAs(upright, orientation), ExifSegment(f));
}

// The largest difference of a colour channel between two images; 256 when their sizes differ.
inline int WorstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

}  // namespace mv::testing
