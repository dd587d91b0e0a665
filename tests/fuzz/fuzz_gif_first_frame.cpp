// Our decode of a GIF's first frame against Qt's reader, on any GIF whose first frame the data
// fills: both give it or neither does, with the same pixels. Where Qt's reader reads what the
// file does not hold, the two differ on purpose, and those files are left out: it paints the
// background of a part-size frame with a local palette from memory it has not set, and takes a
// short graphic control block's missing fields from earlier bytes of the file.
#include <QBuffer>
#include <QImageReader>
#include <string_view>

#include "fuzz_common.h"
#include "platform/pictures/completeness.h"
#include "platform/pictures/gif_decode.h"
#include "platform/pictures/qt_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::fuzz::StartGui();
  return 0;
}

namespace {

// Whether Qt's reader would read what the file does not hold: a short graphic control block
// before the first frame, or a first frame with a local palette that leaves part of the canvas to
// the background.
bool QtReadsUnsetBytes(std::string_view d) {
  auto at = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(d[i])); };
  size_t i = 13 + ((at(10) & 0x80) ? 3u << ((at(10) & 7) + 1) : 0);
  while (i + 1 < d.size() && at(i) == 0x21) {
    const bool control = at(i + 1) == 0xF9;
    i += 2;
    if (control && i < d.size() && (at(i) == 0 || (at(i) < 4 && i + 1 < d.size() && (at(i + 1) & 1))))
      return true;
    for (; i < d.size(); i += 1 + at(i))
      if (at(i) == 0) {
        ++i;
        break;
      }
  }
  if (i + 10 > d.size()) return false;
  auto le16 = [&](size_t k) { return at(k) | at(k + 1) << 8; };
  const bool part = le16(i + 1) || le16(i + 3) || le16(i + 5) < le16(6) || le16(i + 7) < le16(8);
  return part && (at(i + 9) & 0x80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mv::pictures;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size < 13 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) return 0;
  const int64_t canvas = int64_t{data[6] | data[7] << 8} * (data[8] | data[9] << 8);
  if (canvas > mv::fuzz::kFuzzMaxPixels || GifFirstFrameFill(bytes) != Fill::kWhole ||
      QtReadsUnsetBytes(bytes))
    return 0;
  const std::optional<QImage> ours = DecodeGifFirstFrame(bytes, mv::fuzz::kFuzzMaxPixels);

  QByteArray copy(bytes.data(), static_cast<qsizetype>(size));
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  reader.setDecideFormatFromContent(false);
  const QSize header = reader.size();
  QImage theirs;
  if (!SizeAllowed(QSize(std::abs(header.width()), std::abs(header.height())), mv::fuzz::kFuzzMaxPixels) ||
      !reader.read(&theirs) || !SizeAllowed(theirs.size(), mv::fuzz::kFuzzMaxPixels))
    theirs = QImage();
  if (!theirs.isNull())
    theirs = theirs.convertToFormat(theirs.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (ours.has_value() != !theirs.isNull()) {
    fprintf(stderr, "ours %d theirs %d\n", ours.has_value(), !theirs.isNull());
    __builtin_trap();
  }
  if (!ours) return 0;
  if (ours->format() != theirs.format() || ours->size() != theirs.size()) __builtin_trap();
  const bool alpha = theirs.format() == QImage::Format_ARGB32;
  auto shown = [&](QRgb c) { return alpha && qAlpha(c) == 0 ? QRgb{0} : c; };
  for (int y = 0; y < theirs.height(); ++y)
    for (int x = 0; x < theirs.width(); ++x) {
      const QRgb a = reinterpret_cast<const QRgb*>(ours->constScanLine(y))[x];
      const QRgb b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y))[x];
      if (shown(a) != shown(b)) {
        fprintf(stderr, "at %d,%d ours %08x theirs %08x\n", x, y, a, b);
        __builtin_trap();
      }
    }
  return 0;
}
