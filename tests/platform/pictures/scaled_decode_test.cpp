// Pictures decoded for the size they are drawn at: the reduction chosen, the pixels of a reduced
// JPEG against the full decode, the colour spaces, the size limit, and the worker thread.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files/paths.h"
#include "platform/pictures/picture_worker.h"
#include "platform/pictures/pictures.h"
#include "tests/support/temp_drive.h"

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
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(100);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return data.toStdString();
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
    std::optional<QImage> want = DecodePicture(bytes);
    std::optional<DecodedPicture> p = DecodeForDrawing(bytes, DecodeOptions{});
    ASSERT_TRUE(want.has_value());
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->pixels.size(), QSize(32, 16));
    EXPECT_EQ(QSize(p->span_width, p->span_height), QSize(32, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb got = p->pixels.pixel(x, y), w = want->pixel(x, y);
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
  const std::string whole = BlockJpeg(64, 64, true);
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
      {"progressive cut after its first scans", whole.substr(0, whole.size() * 2 / 3)},
      {"no end marker", baseline.substr(0, baseline.size() - 2)},
      {"header only", baseline.substr(0, sof + 20)},
      {"a huge header over little data", huge},
      {"the fixture cut short", FixtureBytes("truncated.jpg")},
      {"magic only", std::string("\xFF\xD8\xFF", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(DecodeForDrawing(c.bytes, DrawnAt(8, 8), &why).has_value());
    EXPECT_FALSE(why.empty());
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

// A decode that runs until it is cancelled, with what the worker told it.
struct StalledDecode {
  std::atomic<int> started{0}, cancelled{0};
  void Install() {
    SetDecodeStallForTest([this](const std::string&, const std::atomic<bool>& stop) {
      ++started;
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!stop && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (stop) ++cancelled;
    });
  }
};

TEST_F(WorkerTest, EventsRunWhileItWaitsAndACancelledDecodeStops) {
  const std::string a = File("a.jpg", BlockJpeg(64, 32));
  StalledDecode stall;
  stall.Install();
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
  std::atomic<bool> release{false};
  SetDecodeStallForTest([&](const std::string& path, const std::atomic<bool>&) {
    while (path == a && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  PictureWorker worker;
  worker.Start(a, DrawnAt(8, 8));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker is inside a's decode
  worker.Start(b, DrawnAt(8, 8));
  int pumps = 0;
  struct WaitedOn {};
  std::optional<DecodedPicture> p;
  EXPECT_NO_THROW(p = worker.Take([&] {
    if (++pumps == 1) worker.Cancel();
    if (pumps == 100) throw WaitedOn{};  // b will never be decoded
  }));
  release = true;
  EXPECT_FALSE(p.has_value());
  EXPECT_EQ(pumps, 1);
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
      EXPECT_EQ(log, "marovinta: picture not loaded: C:\\bad.jpg: the file ends before the picture does\n");
    else
      EXPECT_EQ(log, "");
  }
}

}  // namespace
}  // namespace mv::pictures
