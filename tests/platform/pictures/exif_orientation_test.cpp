// Photos stored turned with an EXIF orientation come out upright from every decode, reduced or
// not; a tag that cannot be read turns nothing.
#include "platform/pictures/exif_orientation.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>

#include "platform/pictures/pictures.h"
#include "tests/support/temp_drive.h"
#include "tests/support/turned_photo.h"

namespace mv::pictures {
namespace {

using mv::testing::ExifFields;
using mv::testing::ExifSegment;
using mv::testing::WorstDifference;

// Sides that are no multiple of the reductions, so a reduced decode has partial blocks.
const QImage& Photo() {
  static const QImage photo = mv::testing::UprightPhoto(201, 121);
  return photo;
}

DecodeOptions DrawnAtQuarter() {
  DecodeOptions o;
  o.drawn = [](QSize own) { return own / 4; };
  return o;
}

// The picture's size and its pixels' span against the upright photo, reduced as `span` says.
void ExpectUpright(const std::optional<DecodedPicture>& p, QSize span, int tolerance) {
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(QSize(p->width, p->height), Photo().size());
  ASSERT_EQ(QSize(p->span_width, p->span_height), span);
  const QImage want = span == Photo().size()
                          ? Photo()
                          : Photo().scaled(span, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LE(WorstDifference(p->pixels.copy(QRect(QPoint(0, 0), span)), want), tolerance);
}

using ExifOrientation = mv::testing::TempDrive;

TEST_F(ExifOrientation, EveryOrientationComesOutUpright) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string bytes = mv::testing::TurnedPhoto(Photo(), orientation);
    ASSERT_EQ(JpegOrientation(bytes), orientation);
    const std::filesystem::path file = base_ / ("photo" + std::to_string(orientation) + ".jpg");
    Put(file, bytes);
    // The stored pixels are as Qt's reader turns them too.
    QImageReader qt(QString::fromStdString(file.string()));
    qt.setAutoTransform(true);
    ASSERT_LE(WorstDifference(qt.read().convertToFormat(QImage::Format_RGB32), Photo()), 4);

    std::optional<QImage> whole = DecodePicture(bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_LE(WorstDifference(*whole, Photo()), 4);
    ExpectUpright(DecodeForDrawing(bytes, {}), Photo().size(), 4);
    ExpectUpright(LoadForDrawing(file, {}), Photo().size(), 4);
    ExpectUpright(DecodeForDrawing(bytes, DrawnAtQuarter()), {50, 30}, 8);
    ExpectUpright(LoadForDrawing(file, DrawnAtQuarter()), {50, 30}, 8);
  }
}

// Each file holds the photo stored as its tag is read (upright where it cannot be), so every
// decode gives the upright photo.
TEST_F(ExifOrientation, ATagThatCannotBeReadTurnsNothing) {
  const std::string xmp = std::string("\xFF\xE1\x00\x0Ehttp://ns.ad", 16);
  const struct {
    const char* what;
    ExifFields fields;
    int read;  // 0: none
    std::string before = "";
  } cases[] = {
      {"big-endian", {.orientation = 8, .big_endian = true}, 8},
      {"after an XMP segment", {.orientation = 3}, 3, xmp},
      {"value 0", {.orientation = 0}, 0},
      {"value 9", {.orientation = 9}, 0},
      {"directory past the end", {.orientation = 6, .directory = 4000}, 0},
      {"directory offset wrapping round", {.orientation = 6, .directory = 0xFFFFFFF8}, 0},
      {"tag outside the directory's count", {.orientation = 6, .entries = 1}, 0},
      {"count past the end, tag within it", {.orientation = 6, .entries = 5000}, 6},
      {"a long, as some cameras write it", {.orientation = 6, .type = 4}, 6},
      {"a big-endian long", {.orientation = 6, .big_endian = true, .type = 4}, 6},
      {"a signed long, not a short or long", {.orientation = 6, .type = 9}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes =
        mv::testing::JpegWith(mv::testing::StoredAs(Photo(), c.read), c.before + ExifSegment(c.fields));
    EXPECT_EQ(JpegOrientation(bytes), c.read);
    std::optional<QImage> whole = DecodePicture(bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_LE(WorstDifference(*whole, Photo()), 4);
    ExpectUpright(DecodeForDrawing(bytes, {}), Photo().size(), 4);
  }
}

}  // namespace
}  // namespace mv::pictures
