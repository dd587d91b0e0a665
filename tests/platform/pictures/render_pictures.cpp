// Renders picture files (host paths) to PNG files in a folder, over a grey check board so the
// transparent parts show.
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <filesystem>

#include "platform/files/paths.h"
#include "platform/pictures/pictures.h"

// Takes an output folder, then picture files; each is loaded through its Windows path, drawn at
// twice its size over a check board, and saved in the folder as its name plus .png.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_pictures OUT_DIR FILE...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  // A file with no Windows path, or that fails to load, is reported and skipped; the exit code
  // stays 0.
  for (int i = 2; i < argc; ++i) {
    fs::path in = fs::absolute(argv[i]);
    std::optional<std::string> win = mv::files::WindowsPath(in);
    std::optional<QImage> img = win ? mv::pictures::LoadPictureImage(*win) : std::nullopt;
    if (!img) {
      std::printf("%s: cannot be loaded\n", argv[i]);
      continue;
    }
    QImage out(img->size() * 2, QImage::Format_RGB32);
    QPainter p(&out);
    for (int y = 0; y < out.height(); y += 8)
      for (int x = 0; x < out.width(); x += 8)
        p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(200, 200, 200) : Qt::white);
    p.drawImage(QRect(QPoint(0, 0), out.size()), *img);
    p.end();
    fs::path dst = fs::path(argv[1]) / (in.filename().string() + ".png");
    out.save(QString::fromStdString(dst.string()));
    std::printf("%s: %dx%d -> %s\n", argv[i], img->width(), img->height(), dst.c_str());
  }
  return 0;
}
