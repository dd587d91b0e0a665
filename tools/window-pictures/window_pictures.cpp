// Draws the pictures of the settings and schedule windows into a folder as PNG files:
//   window_pictures OUTPUT_FOLDER
// marble tile, title bars, header bar, button faces, option marks, exit button, icon, cursor.
// Everything is drawn here from shapes and a seeded noise, so the output is the same every run.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

// Lattice noise that repeats every `periodY` cells down (so the tile joins itself when stacked).
double Lattice(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Smooth(double t) {
  return t * t * (3 - 2 * t);
}

double Noise(double x, double y, double cellW, int cellsY, double cellH, int seed) {
  const double gx = x / cellW, gy = y / cellH;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  const double fx = Smooth(gx - x0), fy = Smooth(gy - y0);
  auto at = [&](int ix, int iy) { return Lattice(ix, ((iy % cellsY) + cellsY) % cellsY, seed); };
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

QColor Mix(QColor a, QColor b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A pale grey marble with soft veins, 579 x 21, that repeats seamlessly downwards.
QImage Marble() {
  constexpr int w = 579, h = 21;
  QImage img(w, h, QImage::Format_RGB32);
  const QColor stone(0xE6, 0xE3, 0xDC), cloud(0xD2, 0xCF, 0xC8), vein(0x9C, 0x98, 0x92);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Turbulence from octaves whose vertical cell counts divide the tile's height.
      const double turb =
          Noise(x, y, 48, 1, 21, 1) * 0.5 + Noise(x, y, 16, 3, 7, 2) * 0.3 + Noise(x, y, 6, 7, 3, 3) * 0.2;
      const double wave = std::sin(x * 0.021 + 2 * std::numbers::pi * y / h + 7.0 * turb);
      const double veins = std::pow(1.0 - std::abs(wave), 6.0);
      const double grain = Noise(x, y, 2, 21, 1, 4) * 0.08;
      QColor c = Mix(stone, cloud, turb * 1.2 - 0.3 + grain);
      c = Mix(c, vein, veins * 0.7);
      img.setPixel(x, y, c.rgb());
    }
  }
  return img;
}

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// A title bar: deep blue fading to steel blue, a light line on top and a dark one below.
QImage TitleBar(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient across(0, 0, w, 0);
  across.setColorAt(0, QColor(0x10, 0x2A, 0x63));
  across.setColorAt(1, QColor(0x6E, 0x8F, 0xBF));
  p.fillRect(img.rect(), across);
  QLinearGradient shine(0, 0, 0, h);
  shine.setColorAt(0, QColor(255, 255, 255, 70));
  shine.setColorAt(0.5, QColor(255, 255, 255, 0));
  shine.setColorAt(1, QColor(0, 0, 0, 60));
  p.fillRect(img.rect(), shine);
  p.setPen(QColor(0xA8, 0xC0, 0xE8));
  p.drawLine(0, 0, w - 1, 0);
  p.setPen(QColor(0x08, 0x14, 0x30));
  p.drawLine(0, h - 1, w - 1, h - 1);
  return img;
}

// A rounded bar with a vertical gradient and an outline.
QImage Bar(int w, int h, QColor top, QColor bottom, QColor outline, QColor highlight) {
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(outline);
  p.setBrush(g);
  p.drawRoundedRect(r, 4, 4);
  p.setPen(highlight);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
  return img;
}

QImage Header() {
  return Bar(95, 22, QColor(0xE4, 0xEC, 0xF6), QColor(0x9D, 0xB2, 0xCE), QColor(0x4A, 0x5E, 0x7E),
             QColor(255, 255, 255, 110));
}

QImage ButtonReleased() {
  return Bar(95, 22, QColor(0xFA, 0xFA, 0xF8), QColor(0xC4, 0xC2, 0xBC), QColor(0x55, 0x55, 0x55),
             QColor(255, 255, 255, 160));
}

QImage ButtonPressed() {
  return Bar(95, 22, QColor(0xA8, 0xA6, 0xA0), QColor(0xD8, 0xD6, 0xD0), QColor(0x33, 0x33, 0x33),
             QColor(0, 0, 0, 60));
}

// An option mark and group-button face: a rounded square, unlit (raised grey) or lit (amber).
QImage Mark(bool lit) {
  constexpr int w = 21, h = 20;
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
  QLinearGradient g(0, 0, 0, h);
  if (lit) {
    g.setColorAt(0, QColor(0xFF, 0xF2, 0xB8));
    g.setColorAt(1, QColor(0xF4, 0xB8, 0x3C));
  } else {
    g.setColorAt(0, QColor(0xF6, 0xF6, 0xF4));
    g.setColorAt(1, QColor(0xB8, 0xB8, 0xB4));
  }
  p.setPen(lit ? QColor(0x8A, 0x5A, 0x00) : QColor(0x60, 0x60, 0x60));
  p.setBrush(g);
  p.drawRoundedRect(r, 4, 4);
  // A dot in the middle: dim when unlit, glowing when lit.
  QRadialGradient dot(w / 2.0, h / 2.0, 4.5);
  dot.setColorAt(0, lit ? QColor(0xFF, 0xFF, 0xF0) : QColor(0x90, 0x90, 0x90));
  dot.setColorAt(1, lit ? QColor(0xFF, 0xC8, 0x40, 0) : QColor(0x90, 0x90, 0x90, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 4.5, 4.5);
  return img;
}

// The exit button: a red square with a white cross; the pressed one is darker and one pixel
// further right.
QImage Exit(bool pressed) {
  const int w = pressed ? 16 : 15, h = 15, off = pressed ? 1 : 0;
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(off + 0.5, 0.5, 14.0, 14.0);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, pressed ? QColor(0xB0, 0x30, 0x28) : QColor(0xF0, 0x80, 0x70));
  g.setColorAt(1, pressed ? QColor(0x80, 0x18, 0x10) : QColor(0xC0, 0x30, 0x20));
  p.setPen(QColor(0x50, 0x10, 0x08));
  p.setBrush(g);
  p.drawRoundedRect(r, 3, 3);
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(off + 4.5, 4.5), QPointF(off + 10.5, 10.5));
  p.drawLine(QPointF(off + 10.5, 4.5), QPointF(off + 4.5, 10.5));
  return img;
}

// The window icon: a framed picture of a hill under a sun.
QImage Icon() {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x5A, 0x3A, 0x18));
  p.setBrush(QColor(0xC8, 0x90, 0x48));
  p.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 2, 2);
  const QRectF inside(5, 7, 22, 18);
  QLinearGradient sky(0, 7, 0, 25);
  sky.setColorAt(0, QColor(0x58, 0x98, 0xE8));
  sky.setColorAt(1, QColor(0xC8, 0xE4, 0xFF));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(inside);
  p.setClipRect(inside);
  p.setBrush(QColor(0xFF, 0xD8, 0x40));
  p.drawEllipse(QPointF(21, 12), 3, 3);
  QPainterPath hill;
  hill.moveTo(5, 25);
  hill.cubicTo(10, 15, 16, 15, 27, 22);
  hill.lineTo(27, 25);
  hill.closeSubpath();
  p.setBrush(QColor(0x48, 0x98, 0x40));
  p.drawPath(hill);
  return img;
}

// The mouse pointer: a pointing hand whose fingertip is the hot spot (12, 1).
QImage Cursor() {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(10, 1, 5, 16), 2.5, 2.5);      // index finger
  hand.addRoundedRect(QRectF(14.5, 9, 4.5, 10), 2.2, 2.2);  // middle finger
  hand.addRoundedRect(QRectF(18.5, 10, 4.5, 10), 2.2, 2.2);
  hand.addRoundedRect(QRectF(22.5, 11.5, 4, 9), 2, 2);
  hand.addRoundedRect(QRectF(10, 14, 16.5, 13), 4, 4);  // palm
  QPainterPath thumb;
  thumb.moveTo(10.5, 17);
  thumb.cubicTo(7, 14, 4, 15, 5, 18);
  thumb.lineTo(10.5, 24);
  thumb.closeSubpath();
  hand = hand.united(thumb).simplified();
  p.setPen(QPen(Qt::black, 1.0));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.8));
  p.drawLine(QPointF(15, 14), QPointF(15, 17.5));
  p.drawLine(QPointF(19, 15), QPointF(19, 18.5));
  p.drawLine(QPointF(23, 16), QPointF(23, 19));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const std::pair<const char*, QImage> pictures[] = {
      {"marble.png", Marble()},
      {"title_settings.png", TitleBar(500, 22)},
      {"title_schedule.png", TitleBar(419, 22)},
      {"header.png", Header()},
      {"button_released.png", ButtonReleased()},
      {"button_pressed.png", ButtonPressed()},
      {"mark_off.png", Mark(false)},
      {"mark_on.png", Mark(true)},
      {"exit_released.png", Exit(false)},
      {"exit_pressed.png", Exit(true)},
      {"icon.png", Icon()},
      {"cursor.png", Cursor()},
  };
  for (const auto& [name, img] : pictures) {
    if (!img.save(QString::fromStdString(dir + name), "PNG")) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
