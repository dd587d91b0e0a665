/*
 * Tells a picture's kind from its first bytes and sends it to its decoder: Qt's reader for BMP, a
 * made-up file header for a bare DIB, the GIF first-frame decoder, libjpeg for JPEG, and a player
 * for WMF. DecodeWithReason is the shared path. DecodeForDrawing adds a JPEG reduction fitted to
 * the drawn size and the size limit, and paints the background behind transparent pixels.
 * LoadForDrawing reads a file's first three bytes so that a JPEG is decoded straight from the open
 * file. ToBitmap copies RGB32 rows into a new bitmap, and EncodeBmp writes a bitmap back as a
 * 24-bit BMP.
 */
#include "platform/pictures/pictures.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QColor>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/gdi/qt_color.h"
#include "platform/pictures/cancellable.h"
#include "platform/pictures/completeness.h"
#include "platform/pictures/gif_decode.h"
#include "platform/pictures/jpeg_decode.h"
#include "platform/pictures/little_endian.h"
#include "platform/pictures/qt_decode.h"
#include "platform/pictures/wmf_player.h"
#include "platform/system/verbose.h"

namespace mv::pictures {
namespace {

// Enough for the largest picture allowed, as 32-bit pixels, with room for the decoder's copy.
constexpr int kAllocationLimitMb = 2048;

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

constexpr std::string_view kJpegMagic("\xFF\xD8\xFF", 3);

}  // namespace

// The product is taken in 64 bits: 20000 x 20000 gives 400,000,000, which is over kMaxPixels and
// refused.
bool SizeAllowed(QSize s, int64_t max_pixels) {
  return s.width() > 0 && s.height() > 0 && s.width() <= kMaxSide && s.height() <= kMaxSide &&
         int64_t{s.width()} * s.height() <= max_pixels;
}

std::optional<QImage> DecodeBmp(std::string_view bytes, int64_t max_pixels,
                                const std::atomic<bool>* cancelled) {
  CancellableBuffer buffer(bytes, cancelled);
  // Qt's reader turns a top-down BMP over in one step after its rows, the ones a cancel left
  // unread too. Told that the rows run bottom-up, it leaves the turn to FlipInBands.
  const bool top_down =
      bytes.size() >= 26 && Le32(bytes, 14) >= 40 && static_cast<int32_t>(Le32(bytes, 22)) < 0;
  if (top_down) {
    // Negating in unsigned arithmetic gives the row count, so a height of -600 becomes 600; its
    // four little-endian bytes are put at offset 22 for the reader.
    const uint32_t rows = 0u - Le32(bytes, 22);
    buffer.Replace(22, {static_cast<char>(rows & 0xFF), static_cast<char>((rows >> 8) & 0xFF),
                        static_cast<char>((rows >> 16) & 0xFF), static_cast<char>(rows >> 24)});
  }
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer, "bmp");
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  reader.setAllocationLimit(kAllocationLimitMb);
  // The header's size first, so a huge picture is refused before anything is allocated.
  QSize header = reader.size();
  // Sides are judged by their magnitude, so a negative header value is not refused here.
  if (!SizeAllowed(QSize(std::abs(header.width()), std::abs(header.height())), max_pixels))
    return std::nullopt;
  QImage image;
  // The size is checked again on the decoded image, because it need not match the header's.
  if (!reader.read(&image) || Cancelled(cancelled) || image.isNull() ||
      !SizeAllowed(image.size(), max_pixels) || (top_down && !FlipInBands(image, cancelled)))
    return std::nullopt;
  // A BMP's fourth byte is no alpha for the pictures this shows.
  return ConvertInBands(image, QImage::Format_RGB32, cancelled);
}

// Turns a bare DIB (info header, colour table, pixels) into a BMP file by working out where its
// pixels start.
std::optional<QImage> DecodeDib(std::string_view dib, int64_t max_pixels,
                                const std::atomic<bool>* cancelled) {
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(dib[at]) |
                                 (static_cast<unsigned char>(dib[at + 1]) << 8));
  };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (dib.size() < 12) return std::nullopt;
  const uint32_t header = u32(0);
  uint64_t colours = 0;
  if (header == 12) {  // the old core header: three bytes per colour
    // Core header: the bit count is at offset 10, and only 8 bits or fewer have a colour table.
    uint32_t bits = u16(10);
    if (bits <= 8) colours = (uint64_t{1} << bits) * 3;
  } else if (header >= 40 && header <= dib.size()) {
    // Info header: bits at 14, compression at 16, colours used at 32; a table entry takes 4 bytes.
    uint32_t bits = u16(14), compression = u32(16), used = u32(32);
    if (used > 256 && bits <= 8) return std::nullopt;
    colours = uint64_t{used ? used : (bits <= 8 ? (1u << bits) : 0)} * 4;
    // A 40-byte header with compression 3 or 6 is followed by three or four 4-byte masks.
    if (header == 40 && (compression == 3 || compression == 6)) colours += compression == 3 ? 12 : 16;
  } else {
    return std::nullopt;
  }
  // For example, a 40-byte header at 8 bits with no used count gives 14 + 40 + 256 x 4 = 1078.
  const uint64_t offset = 14 + uint64_t{header} + colours;
  if (offset > 14 + dib.size()) return std::nullopt;
  // Give the bitmap the file header it lacks and let the BMP reader do the rest.
  std::string file(14, '\0');
  const uint64_t total = 14 + dib.size();
  file[0] = 'B';
  file[1] = 'M';
  // The file size goes at offset 2 and the pixel offset at 10, both little-endian.
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
    file[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  file.append(dib);
  // Decoded only when BmpFill reports every pixel given.
  if (BmpFill(file, cancelled) != Fill::kWhole) return std::nullopt;
  return DecodeBmp(file, max_pixels, cancelled);
}

namespace {

std::string SizeText(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

std::string OverTheLimit(int64_t max_pixels) {
  return "over the limit of " + std::to_string(kMaxSide) + " pixels a side and " +
         std::to_string(max_pixels) + " pixels";
}

// True, with the reason in `why`, when the data does not give every pixel.
bool NotWhole(Fill fill, const char* kind, std::string& why) {
  switch (fill) {
    case Fill::kWhole:
      return false;
    case Fill::kFileEnds:
      why = std::string("the ") + kind + " file ends before the picture does";
      break;
    case Fill::kDataEnds:
      why = std::string("the ") + kind + " picture's data ends before its last pixel";
      break;
    case Fill::kDamaged:
      why = std::string("the ") + kind + " picture's data is damaged";
      break;
    case Fill::kEmpty:
      why = std::string("the ") + kind + " picture draws nothing";
      break;
  }
  return true;
}

// DecodePicture, with the reason for a failure in `why`.
std::optional<QImage> DecodeWithReason(std::string_view bytes, int64_t max_pixels, std::string& why,
                                       const std::atomic<bool>* cancelled = nullptr) {
  // Supplies the reason when a decoder returns nullopt without one.
  auto decoded = [&](std::optional<QImage> image, const char* kind) {
    if (!image) why = std::string("the ") + kind + " picture is damaged or " + OverTheLimit(max_pixels);
    return image;
  };
  if (StartsWith(bytes, "BM")) {
    if (NotWhole(BmpFill(bytes, cancelled), "BMP", why)) return std::nullopt;
    return decoded(DecodeBmp(bytes, max_pixels, cancelled), "BMP");
  }
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    // The reader sizes its image by the canvas of the header, which may be far larger than the
    // first frame it reports.
    const bool sized = bytes.size() >= 10;
    // The canvas size is read at offsets 6 and 8; a header too short to hold it counts as 0 and is
    // left to the fill check.
    const int64_t canvas_w = sized ? Le16(bytes, 6) : 0, canvas_h = sized ? Le16(bytes, 8) : 0;
    if (canvas_w > kMaxSide || canvas_h > kMaxSide || canvas_w * canvas_h > max_pixels) {
      why = "the GIF canvas is " + OverTheLimit(max_pixels);
      return std::nullopt;
    }
    if (NotWhole(GifFirstFrameFill(bytes, cancelled), "GIF", why)) return std::nullopt;
    return decoded(DecodeGifFirstFrame(bytes, max_pixels, cancelled), "GIF");
  }
  if (StartsWith(bytes, kJpegMagic)) {
    // A plain decode never reduces: the picture is taken at its own size or refused.
    const ChooseReduction whole = [max_pixels](int w, int h, std::string& refusal) {
      if (SizeAllowed(QSize(w, h), max_pixels)) return 1;
      refusal = SizeText(w, h) + " is " + OverTheLimit(max_pixels);
      return 0;
    };
    // DecodeJpeg writes its own reason into `why`.
    std::optional<JpegPicture> jpeg = DecodeJpeg(bytes, whole, kJpegWorkLimit, cancelled, &why);
    if (!jpeg) return std::nullopt;
    return std::move(jpeg->pixels);
  }
  if (LooksLikeWmf(bytes)) {
    Fill fill = Fill::kWhole;
    std::optional<QImage> image = RenderWmf(bytes, max_pixels, &fill, cancelled);
    if (NotWhole(fill, "WMF", why)) return std::nullopt;
    return decoded(std::move(image), "WMF");
  }
  why = bytes.empty() ? "the file is empty" : "not a BMP, GIF, JPEG or WMF file";
  return std::nullopt;
}

}  // namespace

std::optional<QImage> DecodePicture(std::string_view bytes, int64_t max_pixels) {
  std::string why;
  return DecodeWithReason(bytes, max_pixels, why);
}

std::optional<QImage> LoadPictureImage(std::string_view path) {
  std::optional<std::string> bytes = files::ReadWholeFile(path, kMaxFileBytes);
  if (!bytes) return std::nullopt;
  return DecodePicture(*bytes);
}

namespace {

// The decoded size at a reduction, as the JPEG decoder rounds it.
QSize ReducedSize(QSize own, int reduction) {
  // Rounded up, as for a partial last block: 1001 at 1/8 gives 126.
  return QSize((own.width() + reduction - 1) / reduction, (own.height() + reduction - 1) / reduction);
}

}  // namespace

int ReductionFor(QSize own, QSize drawn) {
  // Tried from the largest down: 4000x3000 drawn at 600x400 spans 500 wide at 8, too few, and
  // 1000x750 at 4, so 4.
  for (const int r : {8, 4, 2})
    if (SpanAt(own.width(), r) >= drawn.width() && SpanAt(own.height(), r) >= drawn.height()) return r;
  return 1;
}

namespace {

// The reduction for a JPEG's own size: the one the drawn size allows, or a larger one when that
// is over the size limit; 0 refuses it.
ChooseReduction ReductionWithin(const DecodeOptions& o) {
  // Holds `o` by reference, so the function is used only while the DecodeJpeg call it is passed to
  // runs.
  return [&o](int w, int h, std::string& refusal) {
    const QSize own(w, h);
    int r = o.drawn ? ReductionFor(own, o.drawn(own)) : 1;
    while (r < 8 && !SizeAllowed(ReducedSize(own, r), o.max_pixels)) r *= 2;
    if (SizeAllowed(ReducedSize(own, r), o.max_pixels)) return r;
    refusal = SizeText(w, h) + " is " + OverTheLimit(o.max_pixels) + " even at 1/8";
    return 0;
  };
}

std::optional<DecodedPicture> FromJpeg(std::optional<JpegPicture> jpeg) {
  if (!jpeg) return std::nullopt;
  DecodedPicture out;
  out.width = jpeg->width;
  out.height = jpeg->height;
  // The span comes from the own size, not from the rounded-up pixel count, so drawing maps exactly
  // that part onto the whole picture.
  out.span_width = SpanAt(jpeg->width, jpeg->reduction);
  out.span_height = SpanAt(jpeg->height, jpeg->reduction);
  out.pixels = std::move(jpeg->pixels);
  return out;
}

}  // namespace

std::optional<DecodedPicture> DecodeForDrawing(std::string_view bytes, const DecodeOptions& o,
                                               std::string* why) {
  if (StartsWith(bytes, kJpegMagic))
    return FromJpeg(DecodeJpeg(bytes, ReductionWithin(o), kJpegWorkLimit, o.cancelled, why));
  // The other kinds have no reduced decode: the decoded image is the only full-size copy.
  std::string refusal;
  std::optional<QImage> image = DecodeWithReason(bytes, o.max_pixels, refusal, o.cancelled);
  // The background goes behind the picture in place; the image is then opaque.
  if (image && image->hasAlphaChannel() && FillBehind(*image, gdi::ToQColor(o.back), o.cancelled))
    image->reinterpretAsFormat(QImage::Format_RGB32);
  // A cancelled decode may have stopped anywhere: its image is never used.
  if (Cancelled(o.cancelled)) {
    image.reset();
    refusal = "cancelled";
  }
  if (!image) {
    if (why) *why = std::move(refusal);
    return std::nullopt;
  }
  DecodedPicture out;
  // Without a reduction the span is the whole image.
  out.width = out.span_width = image->width();
  out.height = out.span_height = image->height();
  out.pixels = std::move(*image);
  return out;
}

std::optional<DecodedPicture> LoadForDrawing(const std::filesystem::path& host, const DecodeOptions& o,
                                             std::string* why) {
  // The file is closed on every return.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(host.c_str(), "rb"), &std::fclose);
  char magic[3] = {};
  // A file fopen cannot open also takes this path, and the whole-file read then gives the reason.
  if (!file || std::fread(magic, 1, 3, file.get()) != 3 || std::string_view(magic, 3) != kJpegMagic) {
    std::optional<std::string> bytes = files::ReadHostFile(host, kMaxFileBytes, nullptr, o.cancelled);
    if (!bytes) {
      if (why) *why = Cancelled(o.cancelled) ? "cancelled" : "the file cannot be read";
      return std::nullopt;
    }
    return DecodeForDrawing(*bytes, o, why);
  }
  // The decoder needs the three magic bytes already read past.
  std::rewind(file.get());
  return FromJpeg(DecodeJpegFile(file.get(), ReductionWithin(o), kJpegWorkLimit, o.cancelled, why));
}

namespace {

// Copies the rows into a new bitmap; `copied(y)` is told after each row.
template <class RowDone>
gdi::HBITMAP CopyRows(const QImage& rgb32, RowDone&& copied) {
  // No conversion is made here: anything but RGB32 gives 0.
  if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32) return 0;
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(rgb32.width(), rgb32.height());
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  if (!s) return 0;
  const size_t row_bytes = static_cast<size_t>(s.width) * sizeof(uint32_t);
  for (int y = 0; y < s.height; ++y) {
    std::memcpy(s.row(y), rgb32.constScanLine(y), row_bytes);
    // The callback runs after each row, so the rvalue overload can release the rows already
    // copied.
    copied(y);
  }
  return bmp;
}

}  // namespace

gdi::HBITMAP ToBitmap(const QImage& rgb32) {
  return CopyRows(rgb32, [](int) {});
}

gdi::HBITMAP ToBitmap(QImage&& rgb32) {
  QImage image = std::move(rgb32);
  // Only an image this holds alone may lose its pages.
  if (!image.isDetached()) return ToBitmap(static_cast<const QImage&>(image));
  const uchar* start = image.constBits();
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  constexpr uintptr_t kStep = uintptr_t{1} << 20;
  // Rounded up to a page boundary, so a page that also holds bytes before the pixels is never
  // released.
  uintptr_t released = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
  return CopyRows(image, [&](int y) {
    const uintptr_t done = reinterpret_cast<uintptr_t>(image.constScanLine(y)) + image.bytesPerLine();
    // Only whole pages before the end of the copied rows are released; the page the next row
    // shares is kept.
    const uintptr_t end = done & ~(page - 1);
    // Batched to 1 MiB: with 16000-byte rows, about every 66 rows, and the rest at the last row.
    if (end >= released + kStep || y == image.height() - 1) {
      if (end > released) madvise(reinterpret_cast<void*>(released), end - released, MADV_DONTNEED);
      released = std::max(released, end);
    }
  });
}

// Decodes at its own size; the file's bytes are freed before the copy into the bitmap, so file,
// image and bitmap are not all held at once.
gdi::UniqueBitmap LoadPicture(std::string_view path, gdi::COLORREF back) {
  std::string why;
  std::optional<std::string> bytes = files::ReadWholeFile(path, kMaxFileBytes, &why);
  if (!bytes) {
    VerboseLog("picture not loaded: " + files::ToUtf8(path) + ": the file cannot be read: " + why);
    return {};
  }
  DecodeOptions o;
  o.back = back;
  std::optional<DecodedPicture> picture = DecodeForDrawing(*bytes, o, &why);
  bytes.reset();
  if (!picture) VerboseLog("picture not loaded: " + files::ToUtf8(path) + ": " + why);
  return gdi::UniqueBitmap(picture ? ToBitmap(std::move(picture->pixels)) : 0);
}

std::string EncodeBmp(gdi::HBITMAP bmp) {
  gdi::Surface s = gdi::BitmapSurface(bmp);
  if (!s) return {};
  // Rows are padded to 4 bytes: width 5 gives 15 bytes, padded to 16.
  const uint32_t row_bytes = (static_cast<uint32_t>(s.width) * 3 + 3) & ~3u;
  const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(s.height);
  std::string out(54 + size_t{image_bytes}, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + image_bytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(s.width));
  put32(22, static_cast<uint32_t>(s.height));  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, image_bytes);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  for (int y = 0; y < s.height; ++y) {
    // The first stored row is the bitmap's last.
    const uint32_t* src = s.row(s.height - 1 - y);
    char* dst = out.data() + 54 + size_t{row_bytes} * y;
    for (int x = 0; x < s.width; ++x) {
      // The low three bytes of each pixel are written in order as blue, green and red; the top
      // byte is dropped.
      dst[x * 3] = static_cast<char>(src[x] & 0xFF);
      dst[x * 3 + 1] = static_cast<char>((src[x] >> 8) & 0xFF);
      dst[x * 3 + 2] = static_cast<char>((src[x] >> 16) & 0xFF);
    }
  }
  return out;
}

bool SavePicture(gdi::HBITMAP bmp, std::string_view path) {
  // An empty encoding means a bad handle, and nothing is written.
  std::string bytes = EncodeBmp(bmp);
  return !bytes.empty() && files::ReplaceFile(path, bytes);
}

}  // namespace mv::pictures
