/*
 * Tests the loading and saving of pictures. LoadPictureImage gives a QImage, LoadPicture gives a
 * GDI bitmap whose transparent parts take a back colour, and SavePicture writes a bitmap out as a
 * BMP file. The fixture points the C: drive at a new temporary folder through MAROVINTA_C_DRIVE,
 * so a path such as C:\Master.bmp is that folder's Master.bmp. It also fails any test that ends
 * with more live bitmaps than it began with.
 */
#include "platform/pictures/pictures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "tests/support/verbose_log.h"

namespace mv::pictures {
namespace {

namespace fs = std::filesystem;

// The test card of the fixtures: a 4 x 2 grid of 8 x 8 blocks.
const QColor kCard[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                         {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};

// Turns the host path of a fixture under the test data folder into the Windows path the loaders
// take; value() assumes WindowsPath finds one.
std::string Fixture(const char* name) {
  return files::WindowsPath(fs::path(MAROVINTA_TEST_DATA) / "pictures" / name).value();
}

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must end in those six
    // characters and be a writable buffer; the name it builds becomes base_.
    std::string tmpl = (fs::temp_directory_path() / "mv-pictures-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    setenv("MAROVINTA_C_DRIVE", base_.c_str(), 1);
    // The bitmap count is taken after setup, so only bitmaps a test leaves unreleased fail
    // TearDown.
    start_ = gdi::LiveCounts().bitmaps;
  }
  void TearDown() override {
    EXPECT_EQ(gdi::LiveCounts().bitmaps, start_) << "a bitmap leaked";
    fs::remove_all(base_);
  }
  fs::path base_;
  int start_ = 0;
};

// Checks every block of the card at a few pixels inside it.
void ExpectCard(const QImage& img, bool mono, int tolerance) {
  // Block i lies at column i % 4 and row i / 4, 8 pixels each way; block 5 (magenta) sampled at
  // offset (4, 4) is pixel (12, 12).
  ASSERT_EQ(img.size(), QSize(32, 16));
  for (int i = 0; i < 8; ++i) {
    // In the 1-bit card the even blocks are white and the odd ones black.
    QColor want = mono ? (i % 2 == 0 ? Qt::white : Qt::black) : kCard[i];
    for (QPoint off : {QPoint(1, 1), QPoint(4, 4), QPoint(6, 6)}) {
      QPoint at((i % 4) * 8 + off.x(), (i / 4) * 8 + off.y());
      QColor got = img.pixelColor(at);
      EXPECT_NEAR(got.red(), want.red(), tolerance) << "block " << i << " at " << at.x() << "," << at.y();
      EXPECT_NEAR(got.green(), want.green(), tolerance) << "block " << i;
      EXPECT_NEAR(got.blue(), want.blue(), tolerance) << "block " << i;
      EXPECT_EQ(got.alpha(), 255);
    }
  }
}

TEST_F(PicturesTest, RasterFormatsDecodeToTheirPixels) {
  struct Case {
    const char* file;
    bool mono;
    int tolerance;
  };
  // 16-bit 565 keeps 5 bits of red and blue, so 255 can come back as 248, 7 off; the JPEGs are
  // lossy and get 12.
  const Case cases[] = {
      {"card_1bit.bmp", true, 0},       {"card_4bit.bmp", false, 0},      {"card_4bit_rle.bmp", false, 0},
      {"card_8bit.bmp", false, 0},      {"card_8bit_rle.bmp", false, 0},  {"card_8bit_topdown.bmp", false, 0},
      {"card_16bit_565.bmp", false, 7}, {"card_24bit.bmp", false, 0},     {"card_32bit.bmp", false, 0},
      {"card_core_8bit.bmp", false, 0}, {"card_baseline.jpg", false, 12}, {"card_progressive.jpg", false, 12},
      {"card_animated.gif", false, 0},  // the first frame, not the grey second one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::optional<QImage> img = LoadPictureImage(Fixture(c.file));
    ASSERT_TRUE(img.has_value());
    // Every format here, the GIF included, comes out with no alpha channel.
    EXPECT_FALSE(img->hasAlphaChannel());
    ExpectCard(*img, c.mono, c.tolerance);
  }
}

TEST_F(PicturesTest, GifTransparencyShowsTheBackColour) {
  std::optional<QImage> img = LoadPictureImage(Fixture("card_transparent.gif"));
  ASSERT_TRUE(img.has_value());
  ASSERT_TRUE(img->hasAlphaChannel());
  // (12, 12) lies in block 5 and (4, 4) in block 0, by the layout in ExpectCard.
  EXPECT_EQ(img->pixelColor(12, 12).alpha(), 0);  // the magenta block
  EXPECT_EQ(img->pixelColor(4, 4), QColor(255, 0, 0));

  // With a back colour, the transparent block comes out as that colour; (28, 4) lies in block 3,
  // yellow.
  gdi::UniqueBitmap bmp(LoadPicture(Fixture("card_transparent.gif"), gdi::RGB(10, 20, 30)));
  gdi::Surface s = gdi::BitmapSurface(bmp.get());
  ASSERT_TRUE(s);
  EXPECT_EQ(s.width, 32);
  EXPECT_EQ(s.height, 16);
  EXPECT_EQ(s.row(12)[12], gdi::ToPixel(gdi::RGB(10, 20, 30)));
  EXPECT_EQ(s.row(4)[4], gdi::ToPixel(gdi::RGB(255, 0, 0)));
  EXPECT_EQ(s.row(4)[28], gdi::ToPixel(gdi::RGB(255, 255, 0)));
}

TEST_F(PicturesTest, FilesThatCannotBeLoaded) {
  // A folder named like a picture, so C:\folder.bmp exists but is not a file.
  fs::create_directories(base_ / "folder.bmp");
  // Damaged, oversized, empty, missing, a folder, a path on D: and an empty path: each must fail
  // both loaders.
  for (std::string path : {Fixture("truncated.bmp"), Fixture("truncated.jpg"), Fixture("truncated.gif"),
                           Fixture("huge_header.bmp"), Fixture("huge_header.wmf"), Fixture("huge_canvas.gif"),
                           Fixture("zero_size.bmp"), Fixture("not_a_picture.bmp"), Fixture("empty.jpg"),
                           std::string("C:\\missing.bmp"), std::string("C:\\folder.bmp"),
                           std::string("D:\\card.bmp"), std::string("")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(LoadPictureImage(path).has_value());
    // A failed LoadPicture gives the null handle 0.
    EXPECT_EQ(LoadPicture(path).get(), 0);
  }
}

// A picture the program loads itself, not through the decode worker, says in the verbose log why
// it did not load, and only there.
TEST_F(PicturesTest, APictureThatFailsToLoadGoesToTheVerboseLog) {
  struct Case {
    std::string path;
    std::string why;
  };
  // The limit as the loader states it in its reasons.
  const std::string limit = "over the limit of 20000 pixels a side and 200000000 pixels";
  const Case cases[] = {
      {"C:\\missing.bmp", "the file cannot be read: No such file or directory"},
      {Fixture("truncated.bmp"), "the BMP file ends before the picture does"},
      {Fixture("truncated.jpg"), "the JPEG file ends before the picture does"},
      {Fixture("not_a_picture.bmp"), "not a BMP, GIF, JPEG or WMF file"},
      {Fixture("empty.jpg"), "the file is empty"},
      {Fixture("huge_canvas.gif"), "the GIF canvas is " + limit},
      {Fixture("huge_header.wmf"), "the WMF picture is damaged or " + limit},
      {Fixture("card_24bit.bmp"), ""},  // loads
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const mv::testing::VerboseRuns log =
        mv::testing::CaptureVerboseLog([&] { EXPECT_EQ(LoadPicture(c.path).get() != 0, c.why.empty()); });
    EXPECT_EQ(log.quiet, "");
    EXPECT_EQ(log.verbose,
              c.why.empty() ? "" : "marovinta: picture not loaded: " + c.path + ": " + c.why + "\n");
  }
}

TEST_F(PicturesTest, SavedBitmapLoadsBackPixelForPixel) {
  // 17 pixels wide, so each row of the file carries padding.
  for (QSize size : {QSize(17, 5), QSize(1, 1), QSize(64, 3)}) {
    gdi::UniqueBitmap bmp(gdi::CreateBitmap32(size.width(), size.height()));
    gdi::Surface s = gdi::BitmapSurface(bmp.get());
    ASSERT_TRUE(s);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.row(y)[x] = gdi::ToPixel(gdi::RGB(x * 13, y * 40, (x * y) & 0xFF));
    ASSERT_TRUE(SavePicture(bmp.get(), "C:\\Master.bmp"));
    // Rows of 3 bytes a pixel padded to 4: width 17 gives 51, so 52 bytes a row; 54 is the 14-byte
    // file header plus the 40-byte info header, so 17 x 5 makes 314 bytes.
    const int row_bytes = (size.width() * 3 + 3) / 4 * 4;
    EXPECT_EQ(fs::file_size(base_ / "Master.bmp"), static_cast<uintmax_t>(54 + row_bytes * size.height()));

    gdi::UniqueBitmap back(LoadPicture("C:\\Master.bmp", gdi::RGB(1, 2, 3)));
    gdi::Surface b = gdi::BitmapSurface(back.get());
    ASSERT_TRUE(b);
    ASSERT_EQ(b.width, s.width);
    ASSERT_EQ(b.height, s.height);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) ASSERT_EQ(b.row(y)[x], s.row(y)[x]) << x << "," << y;
  }
  // A null bitmap, a missing folder and drive Q: all fail; the first leaves no file.
  EXPECT_FALSE(SavePicture(0, "C:\\bad.bmp"));
  EXPECT_FALSE(fs::exists(base_ / "bad.bmp"));
  gdi::UniqueBitmap one(gdi::CreateBitmap32(2, 2));
  EXPECT_FALSE(SavePicture(one.get(), "C:\\no\\folder\\x.bmp"));
  EXPECT_FALSE(SavePicture(one.get(), "Q:\\x.bmp"));
}

TEST_F(PicturesTest, KindIsToldByContentNotName) {
  // JPEG bytes under a .bmp name still load as the card.
  fs::copy_file(fs::path(MAROVINTA_TEST_DATA) / "pictures/card_baseline.jpg", base_ / "really_a_jpeg.bmp");
  std::optional<QImage> img = LoadPictureImage("C:\\really_a_jpeg.bmp");
  ASSERT_TRUE(img.has_value());
  ExpectCard(*img, false, 12);
  // A format the show does not take (PNG) is not loaded, even though Qt could read it.
  QImage png(4, 4, QImage::Format_RGB32);
  png.fill(Qt::red);
  // A PNG file under a .bmp name, which the loader must refuse.
  ASSERT_TRUE(png.save(QString::fromStdString((base_ / "x.bmp").string()), "PNG"));
  EXPECT_FALSE(LoadPictureImage("C:\\x.bmp").has_value());
}

}  // namespace
}  // namespace mv::pictures
