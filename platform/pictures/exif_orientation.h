// Photos stored turned: the orientation a camera records in a JPEG's EXIF data, and the turn
// that makes the decoded pixels upright.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace mv::pictures {

// Whether an APP1 segment's data is EXIF data, known by its first bytes ("Exif\0\0").
constexpr size_t kExifHeaderSize = 6;
bool IsExif(std::string_view app1);

// The orientation (1 to 8) in the data of an APP1 segment: "Exif\0\0", then a TIFF block whose
// first directory holds the tag, a single short or long. 0 when the data is no EXIF, cannot be
// read, or holds no such tag or a value out of range.
int ExifOrientation(std::string_view app1);

// The same for a JPEG file's bytes: from its first EXIF segment before the first scan.
int JpegOrientation(std::string_view jpeg);

// True when the orientation turns the picture a quarter, so that its sides swap.
constexpr bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Places the rows of a picture stored turned, as they are decoded, into the upright picture, so
// that the picture is never held twice. Each row, in order, is written into Row(y), then Done(y).
class UprightRows {
 public:
  // Rows of `decoded` size come in. With orientation 2 to 8 the upright picture is the top-left
  // `span` of them, which stands for the whole picture, turned; otherwise it is the rows as they
  // are.
  UprightRows(QSize decoded, QSize span, int orientation, QImage::Format format);
  // False when there is no memory for the picture.
  bool Allocated() const { return !out_.isNull() && (orientation_ == 1 || scratch_); }
  // Room for row y, decoded.width() pixels of 32 bits.
  uint32_t* Row(int y);
  void Done(int y);
  // The upright picture, once every row is in.
  QImage Take() { return std::move(out_); }

 private:
  void Transpose(int first, int count);

  int orientation_;
  QSize span_;
  int decoded_width_;
  QImage out_;
  std::unique_ptr<uint32_t[]> scratch_;  // one row, or a band of rows for a quarter turn
};

// A 32-bit image turned upright by `orientation`; nullopt when there is no memory for it.
std::optional<QImage> Upright(const QImage& image, int orientation);

}  // namespace mv::pictures
