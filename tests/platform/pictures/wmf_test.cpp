#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <filesystem>
#include <functional>

#include "platform/files/paths.h"
#include "platform/pictures/pictures.h"
#include "platform/pictures/wmf_player.h"
#include "platform/pictures/wmf_text.h"

namespace mv::pictures {
namespace {

namespace fs = std::filesystem;

class WmfTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Text needs the font database of a GUI application.
    static int argc = 1;
    static char name[] = "wmf_test";
    static char* argv[] = {name, nullptr};
    if (!qGuiApp) new QGuiApplication(argc, argv);
  }
  static QImage Render(const char* file) {
    std::string path = files::WindowsPath(fs::path(MAROVINTA_TEST_DATA) / "pictures" / file).value();
    std::optional<QImage> img = LoadPictureImage(path);
    EXPECT_TRUE(img.has_value()) << file;
    return img ? *img : QImage();
  }
  // Pixels in the box [x0, x1) x [y0, y1) for which `is` holds.
  static int Count(const QImage& img, QRect box, const std::function<bool(QColor)>& is) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) n += is(img.pixelColor(x, y)) ? 1 : 0;
    return n;
  }
};

const QColor kNone(0, 0, 0, 0);
const QColor kRed(255, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 255), kYellow(255, 200, 0), kBlack(0, 0, 0);
const QColor kPurple(128, 0, 160);

struct Probe {
  int x, y;
  QColor want;
};

void ExpectPixels(const QImage& img, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    QColor got = img.pixelColor(p.x, p.y);
    if (p.want.alpha() == 0)
      EXPECT_EQ(got.alpha(), 0) << "at " << p.x << "," << p.y;
    else
      EXPECT_EQ(got, p.want) << "at " << p.x << "," << p.y << " got " << got.name().toStdString();
  }
}

TEST_F(WmfTest, ShapesFillAndOutline) {
  QImage img = Render("shapes.wmf");
  ASSERT_EQ(img.size(), QSize(240, 180));  // the placeable box at 96 pixels per inch
  ExpectPixels(img, {
                        {40, 35, kRed},       // rectangle
                        {5, 5, kNone},        // nothing drawn
                        {120, 35, kBlue},     // ellipse, inside
                        {92, 12, kNone},      // ellipse box corner, outside the ellipse
                        {200, 35, kGreen},    // round rectangle
                        {171, 11, kNone},     // its rounded corner
                        {40, 110, kRed},      // triangle
                        {12, 85, kNone},      // beside the triangle's tip
                        {95, 85, kBlue},      // poly-polygon, outer ring
                        {120, 110, kNone},    // its hole
                        {60, 150, kBlack},    // thick polyline
                        {180, 175, kRed},     // line
                        {200, 160, kYellow},  // set pixel
                    });
  // The cross-hatched box with a transparent background: both hatch lines and gaps.
  QRect hatch(172, 82, 56, 56);
  EXPECT_GT(Count(img, hatch, [](QColor c) { return c == kPurple; }), 200);
  EXPECT_GT(Count(img, hatch, [](QColor c) { return c.alpha() == 0; }), 1000);
}

TEST_F(WmfTest, ArcsPiesAndChords) {
  QImage img = Render("arcs.wmf");
  ExpectPixels(img, {
                        {80, 40, kRed},  // the pie is the upper right quarter
                        {40, 40, kNone},
                        {80, 80, kNone},
                        {40, 80, kNone},
                        {160, 60, kRed},  // the chord is the left half
                        {200, 60, kNone},
                        {60, 120, kNone},  // an arc is not filled
                        {60, 72, kNone},   // and runs below only
                    });
  // The arc's lower half has its black line.
  EXPECT_GT(Count(img, QRect(50, 160, 20, 10), [](QColor c) { return c == kBlack; }), 10);
}

TEST_F(WmfTest, TextIsDrawnWhereItsRecordsPutIt) {
  QImage img = Render("text.wmf");
  auto near = [](QColor want) {
    return [want](QColor c) {
      return c.alpha() == 255 && std::abs(c.red() - want.red()) < 40 &&
             std::abs(c.green() - want.green()) < 40 && std::abs(c.blue() - want.blue()) < 40;
    };
  };
  EXPECT_GT(Count(img, QRect(10, 10, 80, 40), near(kBlue)), 60);  // "Aあ"
  EXPECT_EQ(Count(img, QRect(100, 0, 140, 90), near(kBlue)), 0);
  ExpectPixels(img, {{12, 102, kYellow}, {228, 158, kYellow}, {5, 170, kNone}});  // the opaque box
  EXPECT_GT(Count(img, QRect(30, 100, 100, 60), near(kRed)), 60);                 // "画像" on it
  // "UP" turned a quarter counter-clockwise: it rises from (200, 90) and lies right of it.
  EXPECT_GT(Count(img, QRect(199, 40, 30, 52), near(kGreen)), 20);
  EXPECT_EQ(Count(img, QRect(150, 0, 45, 95), near(kGreen)), 0);
}

// Each line of charsets.wmf in its font's character set: 22 px black text whose pixels must be
// those of the right characters drawn with the same fonts, and not those of the CP932 reading
// every font's text used to get.
TEST_F(WmfTest, TextIsReadInItsFontsCharacterSet) {
  const QImage img = Render("charsets.wmf").convertToFormat(QImage::Format_ARGB32);
  struct Run {
    QString text;
    double x;
  };
  struct Line {
    int top;
    QString face;  // the font the line is drawn with, before the Japanese Gothic fonts
    std::vector<Run> runs;
    std::string cp932;  // the line's bytes read as CP932, where that reading is wrong
  };
  const Line lines[] = {
      {10,
       "Arial",
       {{"Café Müller © 25°C", 10}},
       "Caf\xE9 M\xFCller \xA9 25\xB0"
       "C"},
      // Placed one by one by the record's advances.
      {60, "ＭＳ ゴシック", {{"画", 10}, {"像", 32}, {"ﾃ", 54}, {"ｽ", 65}, {"ﾄ", 76}}, ""},
      // Standard characters: the system's symbol font has other glyphs at the Symbol font's codes.
      {110, "", {{"αβγπΣ ±°≤", 10}}, "abgpS \xB1\xB0\xA3"},
  };
  auto draw = [&](const QString& face, const std::vector<Run>& runs, int top) {
    QImage want(img.size(), QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::transparent);
    QFont font;
    QStringList families = {"IPAPGothic", "IPAGothic", "Sans Serif"};
    if (!face.isEmpty()) families.prepend(face);
    font.setFamilies(families);
    font.setPixelSize(22);
    font.setKerning(false);
    QPainter p(&want);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const Run& r : runs) p.drawText(QPointF(r.x, top + QFontMetricsF(font).ascent()), r.text);
    p.end();
    return want.convertToFormat(QImage::Format_ARGB32);
  };
  // Pixels of the line's band (and none outside it) that differ between the images.
  auto differing = [&](const QImage& want, int top) {
    int n = 0;
    for (int y = top - 5; y < top + 35; ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != want.pixel(x, y);
    return n;
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.runs[0].text.toStdString());
    EXPECT_EQ(differing(draw(line.face, line.runs, line.top), line.top), 0);
    if (!line.cp932.empty()) {
      const QString old = QString::fromStdString(files::ToUtf8(line.cp932));
      EXPECT_GT(differing(draw(line.face, {{old, 10}}, line.top), line.top), 50);
    }
  }
}

// The code page each character set reads its text with; an unknown set reads as the default one.
TEST(WmfText, EachCharacterSetReadsItsCodePage) {
  struct Case {
    int charset;
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {0, "\x80\xE9", "€é"},
      {1, "\x82\xA0\xB1", "あｱ"},
      {2, "\x57\x77\xD3\xE5", "Ωω©∑"},
      {77, "\x8E\xA5", "é•"},
      {128, "\x93\xFA", "日"},
      {129, "\xB0\xA1", "가"},
      {130, "\x88\x61", "가"},
      {134, "\xD6\xD0", "中"},
      {136, "\xA4\xA4", "中"},
      {161, "\xE1\xC3", "αΓ"},
      {162, "\xF0\xFE", "ğş"},
      {163, "a\xEC", "á"},  // a letter and its combining accent, one character
      {177, "\xF9", "ש"},
      {178, "\xC7", "ا"},
      {186, "\xE0", "ą"},
      {204, "\xC0\xFF", "Ая"},
      {222, "\xA1", "ก"},
      {238, "\x8A\xB9", "Šą"},
      {255, "\x93\xFA", "日"},
      {99, "\x93\xFA", "日"},
  };
  for (const Case& c : cases) {
    QString got;
    size_t bytes = 0;
    for (const TextChar& ch : DecodeText(c.bytes, c.charset)) {
      got += ch.text;
      bytes += ch.bytes;
    }
    EXPECT_EQ(got.normalized(QString::NormalizationForm_C).toStdString(), c.text.toStdString()) << c.charset;
    EXPECT_EQ(bytes, c.bytes.size()) << c.charset;
  }
  // Two bytes, one character, in the double-byte sets; a byte that is no character stands alone.
  EXPECT_EQ(DecodeText("\x93\xFA"
                       "A",
                       kShiftJisCharset)
                .size(),
            2u);
  EXPECT_EQ(DecodeText("\xFF"
                       "A",
                       kShiftJisCharset)
                .front()
                .text,
            QString(QChar(0xFFFD)));
}

TEST_F(WmfTest, BitmapsAreBlittedStretchedAndMirrored) {
  QImage img = Render("bitmaps.wmf");
  const QColor kCyan(0, 255, 255);
  ExpectPixels(img, {
                        {30, 30, kRed},
                        {70, 30, kGreen},
                        {30, 70, kBlue},
                        {70, 70, kYellow},  // stretched
                        {130, 30, kGreen},
                        {170, 30, kRed},
                        {130, 70, kYellow},
                        {170, 70, kBlue},  // mirrored
                        {14, 104, kRed},
                        {22, 104, QColor(0, 255, 0)},
                        {14, 112, kCyan},  // 1:1 card
                        {44, 104, kNone},
                        {215, 115, kGreen},  // pattern blit
                        {65, 135, kPurple},
                        {55, 145, kPurple},  // sprite
                        {55, 135, kNone},
                        {85, 165, kNone},  // its mask
                    });
}

TEST_F(WmfTest, PlainMetafileWithUpwardYClipAndSavedState) {
  QImage img = Render("mapping_plain.wmf");
  ASSERT_EQ(img.size(), QSize(200, 200));  // from its window extent
  ExpectPixels(img, {
                        {50, 150, kRed},  // logical lower left is the bottom left
                        {50, 50, kNone},
                        {175, 25, kBlue},  // inside the clip
                        {125, 75, kNone},  // outside it
                        {125, 25, kNone},
                        {170, 170, kRed},  // after RestoreDC, red and unclipped again
                    });
}

// Builds a metafile from raw records (function, parameter words).
std::string Metafile(std::initializer_list<std::pair<uint16_t, std::vector<uint16_t>>> records,
                     uint16_t objects = 4) {
  std::string body;
  auto put16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  for (const auto& [fn, words] : records) {
    put32(body, 3 + static_cast<uint32_t>(words.size()));
    put16(body, fn);
    for (uint16_t w : words) put16(body, w);
  }
  std::string out;
  for (uint16_t w : {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0, 0}) put16(out, w);
  for (uint16_t w : {1, 9, 0x300}) put16(out, w);
  put32(out, 9 + static_cast<uint32_t>(body.size() / 2));
  put16(out, objects);
  put32(out, 100);
  put16(out, 0);
  return out + body;
}

TEST_F(WmfTest, MalformedRecordsAreSkippedSafely) {
  const std::string cases[] = {
      Metafile({{0x0324, {60000, 1, 2}}}),                   // polygon count past the record
      Metafile({{0x0538, {3, 20000, 20000, 30000, 1, 1}}}),  // poly-polygon counts past it
      Metafile({{0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 50, 50, 0, 0, 40, 0}}}),  // cut DIB
      Metafile({{0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 50, 50, 0, 0, 40, 0, 0x7FFF, 0, 0x7FFF, 0, 1, 24}}}),
      Metafile({{0x012D, {65535}}, {0x01F0, {9}}, {0x0127, {5}}, {0x0127, {0x8000}}}),  // bad indexes
      Metafile({{0x02FA, {0, 30000, 0, 0, 0}}, {0x012D, {0}}, {0x0418, {32767, 32767, 0x8000, 0x8000}}}),
      Metafile({{0x020C, {0, 0}}, {0x041B, {10, 10, 0, 0}}}),  // a zero extent is ignored
      Metafile({{0x0A32, {10, 10, 500, 6, 0, 0, 10, 10}}}),    // text count past the record
      Metafile({{0x0521, {0xFFFF}}}),
      Metafile({{0x0817, {5, 5, 5, 5, 5, 5, 5, 5}}, {0x081A, {0, 0, 0, 0, 0, 0, 0, 0}}}),  // empty arcs
      Metafile({{0x0410, {0, 0, 0, 0}}, {0x0410, {1, 0x8000, 1, 0x8000}}, {0x0418, {90, 90, 10, 10}}}),
      Metafile({}, 0) + std::string("\x02\x00\x00\x00", 4),  // a record of two words
      Metafile({}, 0).substr(0, 30),                         // cut inside the header
  };
  for (const std::string& wmf : cases) {
    std::optional<QImage> img = DecodePicture(wmf);
    if (img) {
      EXPECT_EQ(img->size(), QSize(100, 100));
    }
  }
  EXPECT_FALSE(DecodePicture(Metafile({}).substr(0, 30)).has_value());
}

TEST_F(WmfTest, ManySavedStatesStayBounded) {
  // 100000 SaveDC records, then a rectangle: the saved states stay capped.
  std::string wmf = Metafile({});
  for (int i = 0; i < 100000; ++i) wmf += std::string("\x03\x00\x00\x00\x1E\x00", 6);
  wmf += std::string("\x07\x00\x00\x00\x1B\x04\x0A\x00\x0A\x00\x00\x00\x00\x00", 14);
  EXPECT_TRUE(DecodePicture(wmf).has_value());
}

}  // namespace
}  // namespace mv::pictures
