// Writes large photo-like JPEGs into a folder: 8000x6000 and 12000x9000, each baseline and
// progressive. Smooth colour fields with fine grain and sharp edges, so that the files weigh
// about what camera photos of the same size weigh (a flat picture would decode far faster).
//
//   make_test_photos OUTPUT_FOLDER [WIDTHxHEIGHT ...]
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

QImage Photo(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    const double fy = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w;
      const double sky = 0.5 + 0.5 * std::sin(6.0 * fx + 2.0 * fy);
      const bool hill = fy > 0.55 + 0.1 * std::sin(9.0 * fx);
      const int grain = static_cast<int>(Hash(uint32_t(y) * 40503u + uint32_t(x)) & 31) - 16;
      int r = hill ? 60 + int(80 * fy) : int(120 + 100 * sky);
      int g = hill ? 110 + int(60 * sky) : int(160 + 60 * fy);
      int b = hill ? 40 : int(200 + 50 * (1 - sky));
      // Stripes of fine detail here and there, like foliage.
      if (((x / 97) ^ (y / 83)) % 5 == 0) r += ((x ^ y) & 8) ? 40 : -40;
      r = std::clamp(r + grain, 0, 255);
      g = std::clamp(g + grain, 0, 255);
      b = std::clamp(b + grain, 0, 255);
      row[x] = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [WIDTHxHEIGHT ...]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  std::vector<std::pair<int, int>> sizes;
  for (int i = 2; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) sizes.emplace_back(w, h);
  }
  if (sizes.empty()) sizes = {{8000, 6000}, {12000, 9000}};
  for (const auto& [w, h] : sizes) {
    const QImage image = Photo(w, h);
    for (const bool progressive : {false, true}) {
      const std::string name = out + "/photo_" + std::to_string(w) + "x" + std::to_string(h) +
                               (progressive ? "_progressive" : "") + ".jpg";
      QImageWriter writer(QString::fromStdString(name), "jpeg");
      writer.setQuality(90);
      writer.setProgressiveScanWrite(progressive);
      if (!writer.write(image)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), writer.errorString().toUtf8().constData());
        return 1;
      }
      std::printf("%s\n", name.c_str());
    }
  }
  return 0;
}
