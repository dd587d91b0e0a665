// One picture file through one of the decoder's entries, measured once in a fresh process: what
// comes out (shown with its size, or refused with the reason), the time it took and the peak
// resident memory. Run it under `/usr/bin/time -v` for the whole process's figures.
//
//   picture_probe whole|show|drawn FILE [OUT.ppm]
//
// whole: the whole-file decode (DecodePicture); show: the show's decode of the file at its own
// size (LoadForDrawing, a JPEG read from the file as it decodes); drawn: the same at 1/8 of its
// size, as a thumbnail is. OUT.ppm takes the decoded pixels, for comparing with a reference.
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/folders.h"
#include "platform/pictures/pictures.h"

namespace {

bool WritePpm(const QImage& rgb, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", rgb.width(), rgb.height());
  std::string row(static_cast<size_t>(rgb.width()) * 3, '\0');
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      row[x * 3] = static_cast<char>(qRed(px[x]));
      row[x * 3 + 1] = static_cast<char>(qGreen(px[x]));
      row[x * 3 + 2] = static_cast<char>(qBlue(px[x]));
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture_probe whole|show|drawn FILE [OUT.ppm]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::filesystem::path file = argv[2];
  const auto start = std::chrono::steady_clock::now();
  std::string why;
  QImage pixels;
  if (mode == "whole") {
    std::optional<std::string> bytes = mv::files::ReadHostFile(file, mv::pictures::kMaxFileBytes);
    std::optional<QImage> image = bytes ? mv::pictures::DecodePicture(*bytes) : std::nullopt;
    if (image) pixels = std::move(*image);
    why = "refused";
  } else {
    mv::pictures::DecodeOptions o;
    if (mode == "drawn") o.drawn = [](QSize own) { return own / 8; };
    std::optional<mv::pictures::DecodedPicture> p = mv::pictures::LoadForDrawing(file, o, &why);
    if (p) pixels = std::move(p->pixels);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (pixels.isNull())
    std::printf("%s: refused: %s", argv[2], why.c_str());
  else
    std::printf("%s: shown %dx%d", argv[2], pixels.width(), pixels.height());
  std::printf(" (%.1f ms, peak %.1f MB)\n", ms, usage.ru_maxrss / 1024.0);
  if (argc > 3 && !pixels.isNull() && !WritePpm(pixels, argv[3])) return 1;
  return pixels.isNull() ? 3 : 0;
}
