// The frame dumper as a user runs it: frames and sheet written, the last frame the NEW picture,
// clear refusals.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/compose.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/pictures/pictures.h"
#include "tests/support/effect_harness.h"
#include "tests/support/turned_photo.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string output;
};

Result Dumper(const std::string& args) {
  // As a user runs it, with no screen named to it.
  const std::string cmd = "env -u DISPLAY -u QT_QPA_PLATFORM " + std::string(MAROVINTA_BIN_DIR) +
                          "/marovinta-frames " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class FrameDumperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The pictures decoded here to compare with draw their text with the fonts of a GUI
    // application, as the show does.
    static int argc = 1;
    static char name[] = "frame_dumper_test";
    static char* argv[] = {name, nullptr};
    if (!qGuiApp) new QGuiApplication(argc, argv);
  }
  void SetUp() override {
    char tmpl[] = "/tmp/marovinta-frames-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A W x H picture file whose pixels are position-coded as `source`.
  std::string PictureFile(const char* name, test::Source source, int w, int h) {
    const gdi::UniqueBitmap bmp(gdi::CreateBitmap32(w, h));
    const gdi::Surface s = gdi::BitmapSurface(bmp.get());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s.row(y)[x] = gdi::ToPixel(test::CodedColor(source, x, y));
    }
    const fs::path file = dir_ / name;
    EXPECT_TRUE(pictures::SavePicture(bmp.get(), *files::WindowsPath(file)));
    return file.string();
  }
  // A placeable metafile of 100 x 100 pixels with two rectangles in the default white brush, or
  // the same cut on the first one's end, its header still giving the whole size.
  std::string TwoRectangles(const char* name, bool cut) {
    std::string wmf;
    auto words = [&](std::initializer_list<uint16_t> ws) {
      for (const uint16_t w : ws) wmf += {char(w & 0xFF), char(w >> 8)};
    };
    words({0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0, 0});  // box 100 x 100 at 96 units an inch
    words({1, 9, 0x300, 9 + 7 + 7 + 3, 0, 0, 7, 0, 0});       // the size: header, records, end
    words({7, 0, 0x041B, 40, 40, 10, 10});                    // bottom, right, top, left
    if (!cut) words({7, 0, 0x041B, 90, 90, 60, 60, 3, 0, 0});
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << wmf;
    return file.string();
  }
  // The last frame written to `out`.
  static QImage LastFrame(const fs::path& out) {
    int frames = 0;
    char name[32];
    do std::snprintf(name, sizeof name, "frame-%04d.png", ++frames);
    while (fs::exists(out / name));
    std::snprintf(name, sizeof name, "frame-%04d.png", frames - 1);
    return QImage(QString::fromStdString((out / name).string())).convertToFormat(QImage::Format_RGB32);
  }
  // The largest difference of a colour channel between a frame and a composed picture.
  static int WorstDifference(const QImage& frame, const gdi::Surface& want) {
    int worst = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x)
        for (const int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(int((frame.pixel(x, y) >> shift) & 255) -
                                           int((want.row(y)[x] >> shift) & 255)));
    return worst;
  }
  fs::path dir_;
};

TEST_F(FrameDumperTest, WritesEveryFrameAndASheetEndingOnTheNewPicture) {
  const fs::path out = dir_ / "out";
  const std::string old_file = PictureFile("old.bmp", test::Source::Old, 40, 30);
  const std::string new_file = PictureFile("new.bmp", test::Source::New, 40, 30);
  const Result r = Dumper("--transition 5 --width 40 --height 30 --speed 5 --old " + old_file + " --new " +
                          new_file + " --out " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;

  // The same transition in the test harness shows as many frames.
  test::EffectHarness h(40, 30);
  test::RunOptions o;
  o.transition = 5;
  o.speed = 5;
  const int frames = h.Run(o).frame_count;
  ASSERT_GE(frames, 2);
  char name[32];
  for (int i = 1; i <= frames; ++i) {
    std::snprintf(name, sizeof name, "frame-%04d.png", i);
    ASSERT_TRUE(fs::exists(out / name)) << name;
  }
  std::snprintf(name, sizeof name, "frame-%04d.png", frames + 1);
  EXPECT_FALSE(fs::exists(out / name));
  EXPECT_FALSE(QImage(QString::fromStdString((out / "sheet.png").string())).isNull());

  std::snprintf(name, sizeof name, "frame-%04d.png", frames);
  const QImage last(QString::fromStdString((out / name).string()));
  EXPECT_EQ(test::FirstDifference(last, h.NewPicture()), "");
  const QImage first(QString::fromStdString((out / "frame-0001.png").string()));
  EXPECT_EQ(test::Origin(first.pixel(0, 15)).source, test::Source::Old);
}

// A photo far larger than the display is decoded as the show decodes it, reduced, and still
// placed by its own size: the last frame is the whole photo fitted, as a full decode gives it.
TEST_F(FrameDumperTest, ALargePhotoEndsAsTheWholePhotoFitted) {
  // Smooth ramps, so a pixel sampled a few photo pixels away is still the same colour; a partial
  // block of 8 at the right and bottom.
  const int PW = 1601, PH = 1203, W = 64, H = 48;
  QImage ramp(PW, PH, QImage::Format_RGB32);
  for (int y = 0; y < PH; ++y)
    for (int x = 0; x < PW; ++x) ramp.setPixel(x, y, qRgb(255 * x / PW, 255 * y / PH, 128));
  const fs::path photo = dir_ / "photo.jpg", out = dir_ / "out";
  ASSERT_TRUE(ramp.save(QString::fromStdString(photo.string()), "JPEG", 95));
  const Result r = Dumper("--transition 5 --width 64 --height 48 --speed 5 --new " + photo.string() +
                          " --background 102030 --out " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;
  const QImage last = LastFrame(out);
  ASSERT_EQ(last.size(), QSize(W, H));

  const gdi::UniqueBitmap whole(pictures::LoadPicture(*files::WindowsPath(photo)));
  const gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(W, H));
  const gdi::UniqueDC want_dc(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ held = gdi::SelectObject(want_dc.get(), want_bmp.get());
  ComposePicture(want_dc.get(), whole.get(), W, H, true, gdi::RGB(0x10, 0x20, 0x30));
  EXPECT_LE(WorstDifference(last, gdi::DcSurface(want_dc.get())), 8);
  gdi::SelectObject(want_dc.get(), held);
}

// A photo stored turned ends upright, fitted by its upright size, its orientation tagged as the
// standard short or as the long some cameras write.
TEST_F(FrameDumperTest, APhotoStoredTurnedEndsUpright) {
  const int W = 64, H = 48;
  const QImage photo = mv::testing::UprightPhoto(201, 121);
  const gdi::UniqueBitmap whole(pictures::ToBitmap(photo));
  const gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(W, H));
  const gdi::UniqueDC want_dc(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ held = gdi::SelectObject(want_dc.get(), want_bmp.get());
  ComposePicture(want_dc.get(), whole.get(), W, H, true, gdi::RGB(0x10, 0x20, 0x30));
  const struct {
    int orientation, type;
  } tags[] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {6, 4}};
  for (const auto& [orientation, type] : tags) {
    const std::string n = std::to_string(orientation) + "-" + std::to_string(type);
    SCOPED_TRACE("orientation " + std::to_string(orientation) + " of type " + std::to_string(type));
    const fs::path photo_file = dir_ / ("turned" + n + ".jpg"), out = dir_ / ("out" + n);
    std::ofstream(photo_file, std::ios::binary) << mv::testing::TurnedPhoto(photo, orientation, type);
    const Result r = Dumper("--transition 5 --width 64 --height 48 --speed 5 --new " + photo_file.string() +
                            " --background 102030 --out " + out.string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_LE(WorstDifference(LastFrame(out), gdi::DcSurface(want_dc.get())), 8);
  }
  gdi::SelectObject(want_dc.get(), held);
}

// A metafile's text, in each of its fonts' character sets, is in the last frame as the show
// draws it.
TEST_F(FrameDumperTest, AMetafileEndsWithItsTextAsTheShowDrawsIt) {
  const int W = 240, H = 180;  // the metafile's own size
  const fs::path wmf = fs::path(MAROVINTA_TEST_DATA) / "pictures" / "charsets.wmf", out = dir_ / "out";
  const Result r = Dumper("--transition 5 --width 240 --height 180 --speed 5 --new " + wmf.string() +
                          " --background ffffff --out " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;
  int frames = 0;
  char name[32];
  do std::snprintf(name, sizeof name, "frame-%04d.png", ++frames);
  while (fs::exists(out / name));
  std::snprintf(name, sizeof name, "frame-%04d.png", frames - 1);
  const QImage last =
      QImage(QString::fromStdString((out / name).string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(last.size(), QSize(W, H));

  const gdi::COLORREF white = gdi::RGB(255, 255, 255);
  const gdi::UniqueBitmap whole(pictures::LoadPicture(*files::WindowsPath(wmf), white));
  const gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(W, H));
  const gdi::UniqueDC want_dc(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ held = gdi::SelectObject(want_dc.get(), want_bmp.get());
  ComposePicture(want_dc.get(), whole.get(), W, H, true, white);
  const gdi::Surface want = gdi::DcSurface(want_dc.get());
  int differing = 0, ink = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      differing += (last.pixel(x, y) & 0xFFFFFFu) != (want.row(y)[x] & 0xFFFFFFu);
      ink += (want.row(y)[x] & 0xFFFFFFu) != 0xFFFFFFu;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(ink, 500);  // the three lines of text
  gdi::SelectObject(want_dc.get(), held);
}

// A whole metafile ends with all it draws; cut before its header's size, it is refused (below).
TEST_F(FrameDumperTest, AMetafileOfTwoRectanglesEndsWithBoth) {
  const fs::path out = dir_ / "out";
  const Result r = Dumper("--transition 5 --width 100 --height 100 --speed 5 --new " +
                          TwoRectangles("whole.wmf", false) + " --background 102030 --out " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;
  const QImage last = LastFrame(out);
  EXPECT_EQ(last.pixel(25, 25), 0xFFFFFFFFu);
  EXPECT_EQ(last.pixel(75, 75), 0xFFFFFFFFu);
  EXPECT_EQ(last.pixel(50, 50), 0xFF102030u);
}

TEST_F(FrameDumperTest, RefusesBadNumbersAndFilesClearly) {
  const std::string out = " --out " + (dir_ / "out").string();
  const std::string size = " --width 20 --height 20 --speed 1";
  fs::path garbage = dir_ / "garbage.jpg";
  FILE* f = std::fopen(garbage.c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {"--transition 141" + size + out, 2, "1 to 140"},
      {"--transition 0" + size + out, 2, "1 to 140"},
      {"--transition x" + size + out, 2, "--transition"},
      {"--transition 3 --width 20 --height 20 --speed 6" + out, 2, "--speed"},
      {"--transition 3" + size, 2, "--out is required"},
      {"--transition 3" + size + " --background 12345" + out, 2, "RRGGBB"},
      {"--transition 3" + size + " --old " + (dir_ / "missing.bmp").string() + out, 1, "missing.bmp"},
      {"--transition 3" + size + " --new " + garbage.string() + out, 1, "garbage.jpg"},
      {"--transition 3" + size + " --new " + TwoRectangles("cut.wmf", true) + out, 1,
       "cut.wmf\" is not a picture that can be loaded (BMP, GIF, JPEG or WMF): the WMF file ends before the "
       "picture does"},
  };
  for (const Case& c : cases) {
    const Result r = Dumper(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace mv
