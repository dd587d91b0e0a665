// Pictures decoded for the size they are drawn at: the reduction chosen, the pixels of a reduced
// JPEG against the full decode, the colour spaces, the size limit, why a JPEG is refused, and the
// worker thread.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
// clang-format on

#include "platform/files/paths.h"
#include "platform/pictures/jpeg_decode.h"
#include "platform/pictures/picture_worker.h"
#include "platform/pictures/pictures.h"
#include "tests/support/big_pictures.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/stalled_decode.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wait.h"

namespace mv::pictures {
namespace {

namespace fs = std::filesystem;

std::string FixtureBytes(const char* name) {
  std::ifstream f(fs::path(MAROVINTA_TEST_DATA) / "pictures" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A JPEG of w x h in blocks of 16 x 16 pixels, block (i, j) in colour BlockColour(i, j).
QRgb BlockColour(int i, int j) {
  return qRgb((i * 70) % 256, (j * 90) % 256, ((i + j) * 50) % 256);
}
std::string BlockJpeg(int w, int h, bool progressive = false) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, BlockColour(x / 16, y / 16));
  std::string jpeg = mv::testing::JpegBytes(image, 100, progressive);
  EXPECT_FALSE(jpeg.empty());
  return jpeg;
}

DecodeOptions DrawnAt(int w, int h) {
  DecodeOptions o;
  o.drawn = [w, h](QSize) { return QSize(w, h); };
  return o;
}

TEST(ReductionFor, TheLargestThatStillCoversTheDrawnSize) {
  const struct {
    QSize own, drawn;
    int reduction;
  } cases[] = {
      {{6000, 4000}, {1920, 1280}, 2}, {{6028, 3391}, {1920, 1080}, 2},
      {{8000, 6000}, {1920, 1440}, 4}, {{12000, 9000}, {1920, 1440}, 4},
      {{4096, 4096}, {1080, 1080}, 2}, {{16000, 8}, {2000, 1}, 8},
      {{100, 100}, {100, 100}, 1},     {{100, 100}, {51, 10}, 1},
      {{101, 101}, {50, 50}, 2},      // 50.5 rounds to the even 50
      {{99, 99}, {50, 50}, 2},        // 49.5 rounds to the even 50
      {{97, 97}, {49, 49}, 1},        // 48.5 rounds to the even 48
      {{640, 480}, {2000, 1500}, 1},  // drawn larger than it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.own.width()) + "x" + std::to_string(c.own.height()));
    EXPECT_EQ(ReductionFor(c.own, c.drawn), c.reduction);
  }
}

TEST(DecodeForDrawing, ReducedJpegKeepsItsOwnSizeAndBlockColours) {
  const struct {
    int w, h, drawn_w, drawn_h;
    bool progressive;
    QSize pixels, span;
  } cases[] = {
      {256, 128, 256, 128, false, {256, 128}, {256, 128}}, {256, 128, 128, 64, false, {128, 64}, {128, 64}},
      {256, 128, 64, 30, true, {64, 32}, {64, 32}},        {256, 128, 20, 10, false, {32, 16}, {32, 16}},
      {250, 130, 31, 16, true, {32, 17}, {31, 16}},  // 250 / 8 = 31.25, 130 / 8 = 16.25: partial blocks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " drawn " + std::to_string(c.drawn_w));
    const std::string jpeg = BlockJpeg(c.w, c.h, c.progressive);
    std::optional<DecodedPicture> p = DecodeForDrawing(jpeg, DrawnAt(c.drawn_w, c.drawn_h));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->width, c.w);
    EXPECT_EQ(p->height, c.h);
    EXPECT_EQ(p->pixels.size(), c.pixels);
    EXPECT_EQ(QSize(p->span_width, p->span_height), c.span);
    EXPECT_EQ(p->pixels.format(), QImage::Format_RGB32);
    // The middle of every block, where the reduced pixel covers that block alone.
    const int scale = (c.w + c.pixels.width() - 1) / c.pixels.width();
    for (int j = 0; j * 16 + 8 < c.h; ++j)
      for (int i = 0; i * 16 + 8 < c.w; ++i) {
        const QRgb got = p->pixels.pixel((i * 16 + 8) / scale, (j * 16 + 8) / scale);
        const QRgb want = BlockColour(i, j);
        ASSERT_EQ(qAlpha(got), 255);
        ASSERT_NEAR(qRed(got), qRed(want), 6) << i << "," << j;
        ASSERT_NEAR(qGreen(got), qGreen(want), 6) << i << "," << j;
        ASSERT_NEAR(qBlue(got), qBlue(want), 6) << i << "," << j;
      }
  }
}

TEST(DecodeForDrawing, EveryKindComesOutOpaqueAsQtsReaderDecodesIt) {
  const struct {
    const char* file;
    int tolerance;  // libjpeg's own conversions against Qt's use of it
  } cases[] = {
      {"card_baseline.jpg", 1}, {"card_progressive.jpg", 1}, {"card_grey.jpg", 0},     {"card_cmyk.jpg", 0},
      {"card_24bit.bmp", 0},    {"card_8bit_rle.bmp", 0},    {"card_animated.gif", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = FixtureBytes(c.file);
    const QImage want = QImage::fromData(QByteArray::fromStdString(bytes));
    std::optional<DecodedPicture> p = DecodeForDrawing(bytes, DecodeOptions{});
    ASSERT_FALSE(want.isNull());
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->pixels.size(), QSize(32, 16));
    EXPECT_EQ(QSize(p->span_width, p->span_height), QSize(32, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb got = p->pixels.pixel(x, y), w = want.pixel(x, y);
        ASSERT_EQ(qAlpha(got), 255) << x << "," << y;
        ASSERT_NEAR(qRed(got), qRed(w), c.tolerance) << x << "," << y;
        ASSERT_NEAR(qGreen(got), qGreen(w), c.tolerance) << x << "," << y;
        ASSERT_NEAR(qBlue(got), qBlue(w), c.tolerance) << x << "," << y;
      }
  }
  // Transparent parts lie over the background.
  DecodeOptions o;
  o.back = gdi::RGB(10, 20, 30);
  std::optional<DecodedPicture> gif = DecodeForDrawing(FixtureBytes("card_transparent.gif"), o);
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->pixels.format(), QImage::Format_RGB32);
  EXPECT_EQ(gif->pixels.pixel(12, 12), qRgb(10, 20, 30));
  EXPECT_EQ(gif->pixels.pixel(4, 4), qRgb(255, 0, 0));
}

// Pictures of many megabytes are converted and laid over the background a band of rows at a
// time; they come out as Qt's reader and a conversion of the whole image give them.
TEST(DecodeForDrawing, LargePicturesComeOutAsAWholeImageConversionGivesThem) {
  const QColor back(10, 20, 30);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"8-bit BMP", mv::testing::BigBmp(1500, 1100, 8)},
      {"top-down 24-bit BMP", mv::testing::BigBmp(1500, 1100, 24, true)},
      {"GIF with a transparent colour", mv::testing::BigGif(1500, 1100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray data = QByteArray::fromStdString(c.bytes);
    QBuffer buffer(&data);
    QImage want = QImageReader(&buffer).read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(want.isNull());
    {
      QPainter p(&want);
      p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
      p.fillRect(want.rect(), back);
    }
    DecodeOptions o;
    o.back = gdi::RGB(10, 20, 30);
    const std::optional<DecodedPicture> got = DecodeForDrawing(c.bytes, o);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->pixels, want.convertToFormat(QImage::Format_RGB32));
  }
}

TEST(DecodeForDrawing, RefusedOnlyWhenEvenTheEighthIsOverTheLimit) {
  const std::string jpeg = BlockJpeg(800, 800);
  const struct {
    int64_t max_pixels;
    int drawn;
    int decoded;  // 0: refused
  } cases[] = {
      {800 * 800, 800, 800},                            // fits whole
      {200 * 200, 800, 200},                            // 800 would not fit: 1/4 does, coarser than drawn
      {100 * 100, 800, 100},                            // 1/8
      {100 * 100 - 1, 800, 0}, {100 * 100 - 1, 10, 0},  // drawn small, and even then too large
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_pixels);
    DecodeOptions o = DrawnAt(c.drawn, c.drawn);
    o.max_pixels = c.max_pixels;
    std::string why;
    std::optional<DecodedPicture> p = DecodeForDrawing(jpeg, o, &why);
    if (c.decoded == 0) {
      EXPECT_FALSE(p.has_value());
      EXPECT_NE(why.find("800x800 is over the limit"), std::string::npos) << why;
      EXPECT_NE(why.find("even at 1/8"), std::string::npos) << why;
    } else {
      ASSERT_TRUE(p.has_value()) << why;
      EXPECT_EQ(p->pixels.width(), c.decoded);
      EXPECT_EQ(p->width, 800);  // placed by its own size all the same
    }
  }
}

TEST(DecodeForDrawing, JpegsThatCannotBeLoaded) {
  const std::string baseline = BlockJpeg(64, 64);
  std::string huge = baseline;  // a header of 60000 x 60000 over 64 x 64 pixels of data
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = char(0xEA), huge[sof + 6] = char(0x60), huge[sof + 7] = char(0xEA),
             huge[sof + 8] = char(0x60);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut in the middle", baseline.substr(0, baseline.size() / 2)},
      {"header only", baseline.substr(0, sof + 20)},
      {"a huge header over little data", huge},
      {"the fixture cut short", FixtureBytes("truncated.jpg")},
      {"magic only", std::string("\xFF\xD8\xFF", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(DecodeForDrawing(c.bytes, DrawnAt(8, 8), &why).has_value());
    EXPECT_EQ(why, "the JPEG file ends before the picture does");
  }
}

// --- Multi-scan JPEGs decoded reduced ----------------------------------------------------
//
// Such a picture keeps its coefficients between scans; decoded reduced, only those its reduced
// IDCT draws on are kept. Against libjpeg's own reduced decode of the same file: equal at full
// size, and at 1/8 where the IDCT reads the DC alone; close elsewhere, where libjpeg's reduced
// IDCTs also read a few of the coefficients dropped. A refinement scan read out of step would
// give noise, or an error, far beyond that.

// A photo-like picture: smooth fields, hard edges, and grain in every block, so that the scans
// refine many high coefficients.
QImage PhotoLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = static_cast<int>((seed >> 16) % 41) - 20;
      const bool edge = ((x / 13) + (y / 7)) % 3 == 0;
      const int r = (x * 255) / w + (edge ? 60 : 0) + grain;
      const int g = (y * 255) / h - (edge ? 50 : 0) + grain;
      const int b = ((x + y) * 4) % 256 + grain;
      image.setPixel(x, y, qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
    }
  return image;
}

enum class Scans { Progressive, ProgressiveArithmetic, OneScanPerComponent };

// The picture encoded by libjpeg, the luma sampled h_samp x v_samp times the chroma.
std::string EncodeJpeg(const QImage& image, int h_samp, int v_samp, Scans scans) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(image.width());
  c.image_height = static_cast<JDIMENSION>(image.height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 92, TRUE);
  c.comp_info[0].h_samp_factor = h_samp;
  c.comp_info[0].v_samp_factor = v_samp;
  static const jpeg_scan_info kPerComponent[] = {
      {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
  if (scans == Scans::OneScanPerComponent) {
    c.scan_info = kPerComponent;
    c.num_scans = 3;
  } else {
    jpeg_simple_progression(&c);  // DC and AC scans, the AC refined bit by bit
    c.arith_code = scans == Scans::ProgressiveArithmetic;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(image.width()) * 3);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      row[size_t(x) * 3] = JSAMPLE(qRed(p)), row[size_t(x) * 3 + 1] = JSAMPLE(qGreen(p)),
                      row[size_t(x) * 3 + 2] = JSAMPLE(qBlue(p));
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// libjpeg's own decode at 1/reduction, its coefficients all kept.
QImage LibjpegDecode(const std::string& bytes, int reduction) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr errors{};
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  d.scale_num = 1;
  d.scale_denom = static_cast<unsigned>(reduction);
  d.out_color_space = JCS_EXT_BGRX;
  d.do_block_smoothing = FALSE;
  jpeg_start_decompress(&d);
  QImage image(static_cast<int>(d.output_width), static_cast<int>(d.output_height), QImage::Format_RGB32);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(d.output_scanline));
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return image;
}

// The same file with every coefficient zeroed that a decode at 1/reduction does not keep (those
// outside each block's top-left square of its component's IDCT size), written as one baseline
// scan: libjpeg decodes it at 1/reduction to exactly what the kept coefficients give.
std::string KeptCoefficientsOnly(const std::string& bytes, int reduction) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  jpeg_error_mgr errors{};
  jpeg_decompress_struct sizes{};
  sizes.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&sizes);
  jpeg_mem_src(&sizes, data, size);
  jpeg_read_header(&sizes, TRUE);
  sizes.scale_num = 1;
  sizes.scale_denom = static_cast<unsigned>(reduction);
  jpeg_calc_output_dimensions(&sizes);

  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, size);
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  for (int ci = 0; ci < d.num_components; ++ci) {
    const jpeg_component_info& comp = d.comp_info[ci];
    const int side = sizes.comp_info[ci].DCT_scaled_size;
    for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
      JBLOCKARRAY blocks =
          (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[ci], row, 1, TRUE);
      for (JDIMENSION col = 0; col < comp.width_in_blocks; ++col)
        for (int p = 0; p < DCTSIZE2; ++p)
          if (p / DCTSIZE >= side || p % DCTSIZE >= side) blocks[0][col][p] = 0;
    }
  }
  jpeg_compress_struct c{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  jpeg_copy_critical_parameters(&d, &c);
  c.optimize_coding = TRUE;
  jpeg_write_coefficients(&c, arrays);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  jpeg_destroy_decompress(&sizes);
  std::string written(reinterpret_cast<const char*>(out), out_size);
  std::free(out);
  return written;
}

std::optional<JpegPicture> DecodeAt(const std::string& bytes, int reduction, std::string* why = nullptr) {
  return DecodeJpeg(
      bytes, [reduction](int, int, std::string&) { return reduction; }, kJpegWorkLimit, nullptr, why);
}

struct ChannelDifference {
  double mean[3] = {};  // R, G, B
  int max = 0;
};
ChannelDifference Difference(const QImage& a, const QImage& b) {
  ChannelDifference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int each[3] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                           std::abs(qBlue(p) - qBlue(q))};
      for (int c = 0; c < 3; ++c) {
        d.mean[c] += each[c];
        d.max = std::max(d.max, each[c]);
      }
    }
  for (double& m : d.mean) m /= double(a.width()) * a.height();
  return d;
}

TEST(MultiScanJpeg, ReducedDecodeMatchesLibjpegsOwn) {
  // Sizes with partial blocks and partial MCUs on both sides.
  const QImage image = PhotoLike(203, 141);
  const struct {
    const char* name;
    int h_samp, v_samp;
    Scans scans;
  } files[] = {
      {"progressive 4:4:4", 1, 1, Scans::Progressive},
      {"progressive 4:2:0", 2, 2, Scans::Progressive},
      {"progressive 4:2:2", 2, 1, Scans::Progressive},
      {"progressive arithmetic 4:2:0", 2, 2, Scans::ProgressiveArithmetic},
      {"one scan per component 4:4:4", 1, 1, Scans::OneScanPerComponent},
  };
  for (const auto& f : files) {
    const std::string jpeg = EncodeJpeg(image, f.h_samp, f.v_samp, f.scans);
    for (const int reduction : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::string(f.name) + " at 1/" + std::to_string(reduction));
      std::string why;
      const std::optional<JpegPicture> got = DecodeAt(jpeg, reduction, &why);
      ASSERT_TRUE(got.has_value()) << why;
      // Exactly what the coefficients kept give.
      const QImage kept = LibjpegDecode(KeptCoefficientsOnly(jpeg, reduction), reduction);
      ASSERT_EQ(got->pixels.size(), kept.size());
      EXPECT_EQ(Difference(got->pixels, kept).max, 0);
      // Close to libjpeg's own reduced decode, whose IDCT also reads coefficients dropped here;
      // equal where it reads the DC alone (every component at 1/8 unless subsampled).
      const QImage own = LibjpegDecode(jpeg, reduction);
      const ChannelDifference d = Difference(got->pixels, own);
      if (reduction == 1 || (reduction == 8 && f.v_samp == 1)) {
        EXPECT_EQ(d.max, 0);
      } else {
        // Up to 3.3 on this picture, whose grain of +-20 on every pixel is the worst case for
        // the high coefficients dropped; real photos differ by well under 1.
        for (const double m : d.mean) EXPECT_LT(m, 4.0);
      }
    }
  }
}

// Where a JPEG's scans start, and whether each refines bits of coefficients already given.
struct ScanStart {
  size_t at;
  bool refinement;
};
std::vector<ScanStart> ScanStarts(const std::string& jpeg) {
  std::vector<ScanStart> scans;
  for (size_t i = jpeg.find("\xFF\xDA"); i != std::string::npos; i = jpeg.find("\xFF\xDA", i + 2)) {
    const size_t components = static_cast<unsigned char>(jpeg[i + 4]);
    scans.push_back({i, (static_cast<unsigned char>(jpeg[i + 7 + 2 * components]) >> 4) != 0});
  }
  return scans;
}

TEST(MultiScanJpeg, DamagedFilesFailOrDecodeWithoutHarm) {
  const QImage image = PhotoLike(160, 120);
  for (const int h_samp : {1, 2}) {
    const std::string whole = EncodeJpeg(image, h_samp, h_samp, Scans::Progressive);
    const std::vector<ScanStart> scans = ScanStarts(whole);
    ASSERT_GE(scans.size(), 2u);
    const size_t first_scan = scans.front().at;
    for (const int reduction : {2, 4, 8}) {
      SCOPED_TRACE("sampling " + std::to_string(h_samp) + " at 1/" + std::to_string(reduction));
      const std::optional<JpegPicture> all = DecodeAt(whole, reduction);
      ASSERT_TRUE(all.has_value());
      // Cut anywhere in its scans: refused, with the reason, while some coefficient still lacks
      // its first bits; shown, close to the whole file, when only refinements are cut off.
      bool shown = false, refused = false;
      for (const double at : {0.1, 0.35, 0.6, 0.85, 0.99}) {
        SCOPED_TRACE(at);
        std::string why;
        const size_t keep = first_scan + size_t(double(whole.size() - first_scan) * at);
        const auto cut_in =
            std::find_if(scans.rbegin(), scans.rend(), [&](const ScanStart& s) { return s.at < keep; });
        const bool first_bits_lost =
            std::any_of(scans.rbegin(), cut_in + 1, [](const ScanStart& s) { return !s.refinement; });
        const std::optional<JpegPicture> p = DecodeAt(whole.substr(0, keep), reduction, &why);
        if (first_bits_lost) {
          refused = true;
          EXPECT_FALSE(p.has_value());
          EXPECT_EQ(why, "the JPEG file ends before the picture does");
        } else {
          shown = true;
          ASSERT_TRUE(p.has_value()) << why;
          // Only the finer bits of coefficients are missing: a few levels on this grain of +-20, the
          // worst case for them.
          for (const double m : Difference(p->pixels, all->pixels).mean) EXPECT_LT(m, 8.0);
        }
      }
      EXPECT_TRUE(shown && refused);
      // Bytes changed inside the scans: the scans go out of step, so whatever comes out is
      // garbage, but it comes out whole, or not at all.
      for (const double at : {0.2, 0.5, 0.7, 0.9}) {
        std::string bad = whole;
        const size_t i = first_scan + 20 + size_t(double(whole.size() - first_scan - 40) * at);
        for (size_t k = i; k < i + 8; ++k) bad[k] = char(bad[k] ^ 0x5A);
        std::string why;
        const std::optional<JpegPicture> p = DecodeAt(bad, reduction, &why);
        if (p)
          EXPECT_EQ(p->pixels.size(),
                    QSize((160 + reduction - 1) / reduction, (120 + reduction - 1) / reduction));
        else
          EXPECT_FALSE(why.empty());
      }
    }
  }
}

// --- Why a JPEG is refused ----------------------------------------------------------------

// The file with `bytes` written over it from `at`, or put in before `at`.
std::string Overwritten(std::string jpeg, size_t at, std::string_view bytes) {
  return jpeg.replace(at, bytes.size(), bytes);
}
std::string Inserted(std::string jpeg, size_t at, std::string_view bytes) {
  return jpeg.insert(at, bytes);
}
size_t MarkerAt(const std::string& jpeg, char code) {
  const size_t at = jpeg.find(std::string{'\xFF', code});
  EXPECT_NE(at, std::string::npos) << int(static_cast<unsigned char>(code));
  return at;
}

// Damage libjpeg notices in the scans refuses the picture, as a cut does, each with its reason.
TEST(DecodeJpeg, EachRefusalSaysItsOwnReason) {
  const std::string baseline = BlockJpeg(64, 64), progressive = BlockJpeg(64, 64, true),
                    larger = BlockJpeg(256, 256, true);
  const size_t sof = MarkerAt(baseline, '\xC0'), dht = MarkerAt(baseline, '\xC4'),
               dqt = MarkerAt(baseline, '\xDB'), sos = MarkerAt(baseline, '\xDA');
  const size_t middle = sos + (baseline.size() - sos) / 2;
  // A few bytes into the data of the progressive picture's first scan, past its header.
  const size_t first_scan = MarkerAt(progressive, '\xDA');
  const size_t dc_data = first_scan + 2 + size_t(uint8_t(progressive[first_scan + 3])) + 4;

  const std::string cut = "the JPEG file ends before the picture does";
  const std::string damaged = "the JPEG picture's data is damaged";
  const std::string marker = "the JPEG file has a bad marker";
  const std::string table = "the JPEG file has a bad table";
  const std::string memory = "the picture needs more memory to decode than allowed";
  const struct {
    const char* name;
    std::string bytes;
    std::string why;
    int reduction = 1;
    size_t work_limit = kJpegWorkLimit;
  } cases[] = {
      {"cut in its scan", baseline.substr(0, middle), cut},
      {"cut in its scan, the end marker put after", baseline.substr(0, middle) + "\xFF\xD9", cut},
      // Damage libjpeg notices in the scans: a marker where data should be, a code no table has.
      {"a marker in the middle of the scan", Overwritten(baseline, middle, "\xFF\x12"), damaged},
      {"a run of ones in the scan",
       Overwritten(baseline, middle,
                   std::string("\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 16)),
       damaged},
      {"a marker in a progressive scan", Overwritten(progressive, dc_data, "\xFF\x12"), damaged, 2},
      {"an unknown marker before the frame", Inserted(baseline, sof, "\xFF\x12"), marker},
      {"a frame header of the wrong length", Overwritten(baseline, sof + 3, "\x20"), marker},
      {"a scan of a component the frame lacks", Overwritten(baseline, sos + 5, "\x09"), marker},
      {"a Huffman table of too many codes", Overwritten(baseline, dht + 5, std::string(16, '\xFF')), table},
      {"a Huffman table of index 7", Overwritten(baseline, dht + 4, "\x07"), table},
      {"a quantization table of index 7", Overwritten(baseline, dqt + 4, "\x07"), table},
      {"a component of an undefined quantization table", Overwritten(baseline, sof + 12, "\x03"), table},
      {"hierarchical coding", Overwritten(baseline, sof + 1, "\xC5"),
       "the JPEG picture is of a kind not supported"},
      {"no frame at all", std::string("\xFF\xD8\xFF\xD9", 4), "the JPEG file holds no picture"},
      // The coefficients of a larger one over the limit: libjpeg's own at full size, and the
      // reduced ones.
      {"libjpeg's arrays over the limit", larger, memory, 1, 64 << 10},
      {"the reduced arrays over the limit", larger, memory, 2, 64 << 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<JpegPicture> p = DecodeJpeg(
        c.bytes, [&c](int, int, std::string&) { return c.reduction; }, c.work_limit, nullptr, &why);
    EXPECT_FALSE(p.has_value());
    EXPECT_EQ(why, c.why);
  }
}

// Warnings that leave every coefficient in place do not refuse the picture: stored files carry
// them, and it decodes as the file without them does.
TEST(DecodeJpeg, HarmlessWarningsLeaveThePictureShown) {
  const std::string baseline = BlockJpeg(64, 64);
  const size_t app0 = MarkerAt(baseline, '\xE0');
  const size_t se = MarkerAt(baseline, '\xDA') + 4 + 1 + 2 * 3 + 1;  // past Ns, the components and Ss
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bytes before the end marker", Inserted(baseline, baseline.size() - 2, "\x01\x02\x03")},
      {"a sequential scan that names a band", Overwritten(baseline, se, "\x3E")},
      {"a JFIF version from the future", Overwritten(baseline, app0 + 9, "\x07")},
  };
  const std::optional<JpegPicture> whole = DecodeAt(baseline, 1);
  ASSERT_TRUE(whole.has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<JpegPicture> p = DecodeAt(c.bytes, 1, &why);
    ASSERT_TRUE(p.has_value()) << why;
    EXPECT_EQ(p->pixels, whole->pixels);
  }
}

// --- Files cut short, and data that cannot fill its picture ------------------------------

// Little-endian fields, each of the given byte count.
std::string Fields(std::initializer_list<std::pair<int, uint32_t>> fields) {
  std::string out;
  for (const auto& [bytes, value] : fields)
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A run-length coded BMP of w x h, 8 or 4 bits a pixel, with a grey palette over the given data.
std::string RleBmp(uint32_t w, uint32_t h, std::string_view data, uint32_t bits = 8) {
  const uint32_t colours = 1u << bits;
  std::string palette;
  for (uint32_t i = 0; i < colours; ++i) palette += Fields({{1, i}, {1, i}, {1, i}, {1, 0}});
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  return "BM" +
         Fields({{4, offset + static_cast<uint32_t>(data.size())},
                 {4, 0},
                 {4, offset},
                 {4, 40},
                 {4, w},
                 {4, h},
                 {2, 1},
                 {2, bits},
                 {4, bits == 8 ? 1u : 2u},
                 {4, static_cast<uint32_t>(data.size())},
                 {4, 2835},
                 {4, 2835},
                 {4, colours},
                 {4, 0}}) +
         palette + std::string(data);
}

class CutFilesTest : public mv::testing::TempDrive {};

// A picture is shown when every pixel of it comes from the file, whatever is cut after that, and
// refused, with the reason, where pixels would be made up: the same in the whole-file decode, the
// show's (a JPEG streamed from the file) and a thumbnail's reduced one. A header that claims a
// picture far larger than its data fills is refused before the picture is allocated.
TEST_F(CutFilesTest, ShownWhenTheirDataGivesEveryPixel) {
  const std::string baseline = FixtureBytes("card_baseline.jpg"),
                    progressive = FixtureBytes("card_progressive.jpg");
  const std::string gif = FixtureBytes("card_transparent.gif"), rle = FixtureBytes("card_8bit_rle.bmp"),
                    wmf = FixtureBytes("shapes.wmf");
  const std::vector<ScanStart> scans = ScanStarts(progressive);
  ASSERT_EQ(scans.size(), 10u);
  ASSERT_TRUE(!scans[4].refinement && scans[5].refinement && scans.back().refinement);
  const std::string no_eoi = baseline.substr(0, baseline.size() - 2);
  // 4-bit pixels given one by one, 3 then 5 (padded to a word), then a run for the second row.
  const std::string absolute =
      RleBmp(8, 2, std::string("\0\x03\x12\x30\0\x05\x45\x67\x80\0\0\0\x08\x11\0\x01", 16), 4);
  constexpr uint32_t kHuge = 8224;
  // One frame of 8224 x 8224 over 5 bytes of data.
  const std::string tiny_gif = "GIF89a" + Fields({{2, kHuge}, {2, kHuge}, {1, 0x80}, {2, 0}}) +
                               std::string("\0\0\0\xFF\xFF\xFF,", 7) +
                               Fields({{4, 0}, {2, kHuge}, {2, kHuge}, {1, 0}, {1, 2}, {1, 5}}) +
                               std::string("\x84\x8F\xA9\xCB\x0D\0;", 7);
  // A frame of no pixels on an 8224 x 8224 canvas.
  const std::string no_frame_gif = "GIF89a" + Fields({{2, kHuge}, {2, kHuge}, {1, 0x80}, {2, 0}}) +
                                   std::string("\0\0\0\xFF\xFF\xFF,", 7) +
                                   Fields({{4, 0}, {2, 0}, {2, 0}, {1, 0}, {1, 2}, {1, 0}}) + ";";
  // A placeable WMF of 8224 x 8224 pixels whose records draw nothing.
  const std::string empty_wmf =
      Fields({{4, 0x9AC6CDD7}, {2, 0}, {2, 0}, {2, 0}, {2, kHuge}, {2, kHuge}, {2, 96}, {4, 0}, {2, 0}}) +
      Fields({{2, 1}, {2, 9}, {2, 0x300}, {4, 9 + 3 + 5}, {2, 0}, {4, 5}, {2, 0}}) +
      Fields({{4, 5}, {2, 0x0103}, {2, 8}, {2, 0}}) + Fields({{4, 3}, {2, 0}});

  // shapes.wmf with the size field of its header (words from that header on) set as given.
  const auto wmf_sized = [](const std::string& bytes, uint32_t words) {
    return bytes.substr(0, 28) + Fields({{4, words}}) + bytes.substr(32);
  };
  const std::string no_end_wmf = wmf.substr(0, wmf.size() - 6);

  const std::string ends = " file ends before the picture does";
  const std::string short_data = " picture's data ends before its last pixel";
  const struct {
    const char* name;
    std::string bytes;
    std::string why;             // empty: shown
    const std::string* whole{};  // shown as this file is
    int tolerance = 0;           // per channel, against it
  } cases[] = {
      {"JPEG without its end marker", no_eoi, "", &baseline},
      {"JPEG ending inside a comment", no_eoi + std::string("\xFF\xFE\x01\x00 a comment", 14), "", &baseline},
      {"progressive JPEG cut inside its last scan", progressive.substr(0, scans.back().at + 12), "",
       &progressive, 2},
      {"progressive JPEG without its refinement scans", progressive.substr(0, scans[5].at), "", &progressive,
       24},
      {"JPEG cut in its scan", baseline.substr(0, baseline.size() / 2), "the JPEG" + ends},
      {"progressive JPEG cut inside a first scan", progressive.substr(0, scans[4].at + 20),
       "the JPEG" + ends},
      {"progressive JPEG cut before a first scan", progressive.substr(0, scans[4].at), "the JPEG" + ends},
      {"GIF without its trailer", gif.substr(0, gif.size() - 1), "", &gif},
      {"GIF cut after its frame's last code", gif.substr(0, gif.size() - 2), "", &gif},
      {"GIF frame cut short", FixtureBytes("truncated.gif"), "the GIF" + ends},
      {"GIF of 8224 x 8224 over 5 bytes", tiny_gif, "the GIF" + short_data},
      {"GIF whose frame has no pixels", no_frame_gif, "the GIF picture draws nothing"},
      {"run-length BMP without its end mark", rle.substr(0, rle.size() - 2), "", &rle},
      {"4-bit run-length BMP of pixels given one by one", absolute, "", &absolute},
      {"4-bit run-length BMP cut in its last row", absolute.substr(0, absolute.size() - 3), "the BMP" + ends},
      {"run-length BMP cut inside its runs", rle.substr(0, rle.size() - 40), "the BMP" + ends},
      {"run-length BMP ended early", RleBmp(4, 2, std::string("\x04\x01\0\0\x02\x03\0\x01", 8)),
       "the BMP" + short_data},
      {"run-length BMP moving past pixels",
       RleBmp(4, 1, std::string("\x01\x01\0\x02\x02\0\x01\x02\0\x01", 10)), "the BMP" + short_data},
      {"run-length BMP of 8224 x 8224 over 4 bytes", RleBmp(kHuge, kHuge, std::string("\xFF\x01\0\x01", 4)),
       "the BMP" + short_data},
      {"BMP rows cut short", FixtureBytes("truncated.bmp"), "the BMP" + ends},
      {"WMF without its end record", no_end_wmf, "", &wmf},
      {"WMF without its end record, its header's size too small", wmf_sized(no_end_wmf, 9), "", &wmf},
      {"WMF whose header's size is past its end record", wmf_sized(wmf, 100000), "", &wmf},
      {"WMF cut inside a record", wmf.substr(0, wmf.size() - 10), "the WMF" + ends},
      {"WMF cut on a record's end before its header's size", wmf.substr(0, wmf.size() - 20),
       "the WMF" + ends},
      {"WMF of 8224 x 8224 drawing nothing", empty_wmf, "the WMF picture draws nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile("picture", c.bytes);
    std::string why, streamed_why;
    const std::optional<DecodedPicture> p = DecodeForDrawing(c.bytes, DecodeOptions{}, &why);
    const std::optional<DecodedPicture> streamed =
        LoadForDrawing(c_ / "picture", DecodeOptions{}, &streamed_why);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(streamed_why, c.why);
    EXPECT_EQ(DecodePicture(c.bytes).has_value(), c.why.empty());
    DecodeOptions thumbnail;
    thumbnail.drawn = [](QSize own) { return own / 4; };
    EXPECT_EQ(DecodeForDrawing(c.bytes, thumbnail).has_value(), c.why.empty());
    if (!c.why.empty()) continue;
    const std::optional<DecodedPicture> whole = DecodeForDrawing(*c.whole, DecodeOptions{});
    ASSERT_TRUE(whole && p && streamed);
    ASSERT_EQ(p->pixels.size(), whole->pixels.size());
    EXPECT_LE(Difference(p->pixels, whole->pixels).max, c.tolerance);
    EXPECT_EQ(streamed->pixels, p->pixels);
  }
}

// --- The worker ---------------------------------------------------------------------------

class WorkerTest : public mv::testing::TempDrive {
 protected:
  void TearDown() override {
    SetDecodeStallForTest({});
    unsetenv("MAROVINTA_VERBOSE");
    TempDrive::TearDown();
  }
  // Writes the bytes as C:\name and answers that path.
  std::string File(const std::string& name, const std::string& bytes) {
    MakeFile(name, bytes);
    return "C:\\" + name;
  }
};

TEST_F(WorkerTest, TakesTheDecodeOfTheLastRequest) {
  const std::string a = File("a.jpg", BlockJpeg(64, 32)), b = File("b.jpg", BlockJpeg(32, 64));
  PictureWorker worker;
  EXPECT_FALSE(worker.Take([] {}).has_value()) << "nothing requested";
  worker.Start(a, DrawnAt(16, 8));
  EXPECT_EQ(worker.Requested(), a);
  std::optional<DecodedPicture> p = worker.Take([] {});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(QSize(p->width, p->height), QSize(64, 32));
  EXPECT_EQ(p->pixels.size(), QSize(16, 8));
  EXPECT_EQ(worker.Requested(), "");

  // A request over one not yet taken replaces it.
  worker.Start(a, DrawnAt(64, 32));
  worker.Start(b, DrawnAt(32, 64));
  p = worker.Take([] {});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(QSize(p->width, p->height), QSize(32, 64));

  worker.Start(File("bad.jpg", "not a picture"), DrawnAt(8, 8));
  EXPECT_FALSE(worker.Take([] {}).has_value());
  worker.Start("C:\\missing.jpg", DrawnAt(8, 8));
  EXPECT_FALSE(worker.Take([] {}).has_value());
}

// Waits for the worker thread with a wall-clock deadline; false when it passed.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(WorkerTest, ReadyTellsWhenTheLastRequestCanBeTakenWithoutWaiting) {
  const std::string a = File("a.jpg", BlockJpeg(64, 32)), b = File("b.jpg", BlockJpeg(32, 64));
  std::atomic<bool> release_b{false};
  SetDecodeStallForTest([&](const std::string& path, const std::atomic<bool>&) {
    WaitFor([&] { return path != b || release_b; });
  });
  PictureWorker worker;
  EXPECT_FALSE(worker.Ready()) << "nothing requested";
  worker.Start(a, DrawnAt(16, 8));
  ASSERT_TRUE(WaitFor([&] { return worker.Ready(); }));
  // The older request's decode has ended; the newer one's has not.
  worker.Start(b, DrawnAt(8, 8));
  EXPECT_FALSE(worker.Ready());
  release_b = true;
  ASSERT_TRUE(WaitFor([&] { return worker.Ready(); }));
  int pumps = 0;
  const std::optional<DecodedPicture> p = worker.Take([&] { ++pumps; });
  EXPECT_EQ(pumps, 0);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(QSize(p->width, p->height), QSize(32, 64));
  EXPECT_FALSE(worker.Ready()) << "taken";
}

TEST_F(WorkerTest, EventsRunWhileItWaitsAndACancelledDecodeStops) {
  const std::string a = File("a.jpg", BlockJpeg(64, 32));
  mv::testing::StalledDecode stall;
  {
    PictureWorker worker;
    worker.Start(a, DrawnAt(8, 8));
    // The pump runs while the decode stalls; here it gives the change up.
    int pumps = 0;
    EXPECT_FALSE(worker
                     .Take([&] {
                       if (++pumps == 3) worker.Cancel();
                     })
                     .has_value());
    EXPECT_GE(pumps, 3);
    // A pump that throws (the program ending) leaves the request, which the worker's end cancels.
    worker.Start(a, DrawnAt(8, 8));
    struct Ended {};
    EXPECT_THROW(worker.Take([] { throw Ended{}; }), Ended);
  }
  EXPECT_EQ(stall.started, 2);
  EXPECT_EQ(stall.cancelled, 2);
}

TEST_F(WorkerTest, ARequestCancelledBeforeItsDecodeBeganIsNotWaitedFor) {
  const std::string a = File("a.jpg", BlockJpeg(64, 32)), b = File("b.jpg", BlockJpeg(32, 64));
  // The decode of a holds the worker until the test lets it go, so b waits in the queue.
  mv::testing::StalledDecode stall(a, true);
  PictureWorker worker;
  worker.Start(a, DrawnAt(8, 8));
  ASSERT_TRUE(mv::testing::WaitUntil([&] { return stall.started > 0; }));
  worker.Start(b, DrawnAt(8, 8));
  int pumps = 0;
  struct WaitedOn {};
  std::optional<DecodedPicture> p;
  EXPECT_NO_THROW(p = worker.Take([&] {
    if (++pumps == 1) worker.Cancel();
    if (pumps == 100) throw WaitedOn{};  // b will never be decoded
  }));
  stall.release = true;
  EXPECT_FALSE(p.has_value());
  EXPECT_EQ(pumps, 1);
}

// A decode cancelled partway, by a newer request or by the end of the worker, lets the worker go
// well before the whole decode would have ended, whatever the kind of picture.
TEST_F(WorkerTest, ACancelledDecodeOfAnyKindEndsPromptly) {
  using Clock = std::chrono::steady_clock;
  constexpr int kWidth = 4000, kHeight = 3000;
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"BMP", File("big.bmp", mv::testing::BigBmp(kWidth, kHeight, 24))},
      {"top-down BMP", File("top_down.bmp", mv::testing::BigBmp(kWidth, kHeight, 24, true))},
      {"GIF", File("big.gif", mv::testing::BigGif(kWidth, kHeight))},
      {"WMF", File("big.wmf", mv::testing::BigWmf(kWidth, kHeight, 20))},
      {"JPEG", File("big.jpg", mv::testing::BigJpeg(kWidth, kHeight))},
  };
  const std::string small = File("small.bmp", mv::testing::BigBmp(8, 8, 24));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureWorker worker;
    const auto began = Clock::now();
    worker.Start(c.path, {});
    const std::optional<DecodedPicture> whole = worker.Take([] {});
    const auto decode = Clock::now() - began;
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(QSize(whole->width, whole->height), QSize(kWidth, kHeight));
    // The picture's size keeps the decode far longer than the few rows a cancel may take. A cancel
    // comes halfway; the bound is half of what an uncancelled decode would still run, so it scales
    // with the machine, and a twentieth of a second besides.
    const auto cancel_at = decode / 2;
    const auto bound = decode / 4 + std::chrono::milliseconds(50);
    // The fastest of a few tries: a busy machine may hold up any one of them, while a step that
    // ignores the cancel holds up every one.
    auto fastest = [&](const std::function<Clock::duration()>& held_after_cancel) {
      Clock::duration best = Clock::duration::max();
      for (int i = 0; i < 3 && best >= bound; ++i) best = std::min(best, held_after_cancel());
      return best;
    };
    EXPECT_LT(fastest([&] {
                const auto start = Clock::now();
                worker.Start(c.path, {});
                std::this_thread::sleep_until(start + cancel_at);
                const auto cancelled = Clock::now();
                worker.Start(small, {});
                EXPECT_TRUE(worker.Take([] {}).has_value());
                return Clock::now() - cancelled;
              }),
              bound)
        << "a newer request waited for the cancelled decode";
    EXPECT_LT(fastest([&] {
                auto ending = std::make_unique<PictureWorker>();
                const auto start = Clock::now();
                ending->Start(c.path, {});
                std::this_thread::sleep_until(start + cancel_at);
                const auto cancelled = Clock::now();
                ending.reset();
                return Clock::now() - cancelled;
              }),
              bound)
        << "the worker's end waited for the cancelled decode";
  }
}

TEST_F(WorkerTest, ARefusedPictureGoesToTheVerboseLog) {
  const std::string bad = File("bad.jpg", BlockJpeg(64, 64).substr(0, 300));
  PictureWorker worker;
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    if (verbose) setenv("MAROVINTA_VERBOSE", "1", 1);
    ::testing::internal::CaptureStderr();
    worker.Start(bad, DrawnAt(8, 8));
    EXPECT_FALSE(worker.Take([] {}).has_value());
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (verbose)
      EXPECT_EQ(log,
                "marovinta: picture not loaded: C:\\bad.jpg: the JPEG file ends before the picture does\n");
    else
      EXPECT_EQ(log, "");
  }
}

}  // namespace
}  // namespace mv::pictures
