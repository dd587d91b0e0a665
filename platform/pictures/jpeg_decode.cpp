#include "platform/pictures/jpeg_decode.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

namespace mv::pictures {
namespace {

// A progressive picture takes one pass over the whole image per scan; real encoders write a few
// dozen at most.
constexpr int kMaxScans = 1000;

struct Errors {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool cut_short = false;
  const std::atomic<bool>* cancelled = nullptr;
};

Errors& ErrorsOf(j_common_ptr c) {
  return *reinterpret_cast<Errors*>(c->err);
}

constexpr char kCutShort[] = "the file ends before the picture does";

// After the data ran out, whatever libjpeg stumbles on next comes from that.
[[noreturn]] void OnError(j_common_ptr c) {
  Errors& e = ErrorsOf(c);
  if (e.cut_short)
    std::snprintf(e.message, sizeof e.message, "%s", kCutShort);
  else
    (*c->err->format_message)(c, e.message);
  std::longjmp(e.jump, 1);
}

// Warnings are let through, except data that ends before the picture does (the file's end, or
// a scan's next marker): libjpeg would pad the rest with grey, and a header of 60000 x 60000
// over a few bytes would take seconds to pad.
void OnMessage(j_common_ptr c, int level) {
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
    ErrorsOf(c).cut_short = true;
}

[[noreturn]] void Stop(j_common_ptr c, const char* why) {
  Errors& e = ErrorsOf(c);
  std::snprintf(e.message, sizeof e.message, "%s", why);
  std::longjmp(e.jump, 1);
}

void OnProgress(j_common_ptr c) {
  Errors& e = ErrorsOf(c);
  if (e.cancelled && e.cancelled->load(std::memory_order_relaxed)) Stop(c, "cancelled");
  if (e.cut_short) Stop(c, kCutShort);
  const auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) Stop(c, "too many scans");
}

// CMYK as written by the common editors, which store it inverted (as Qt's reader reads it too).
void CmykRowToPixels(const JSAMPLE* in, uint32_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    const uint32_t k = in[3];
    out[x] = 0xFF000000u | ((k * in[0] / 255) << 16) | ((k * in[1] / 255) << 8) | (k * in[2] / 255);
  }
}

// Everything that must outlive a longjmp lives here, outside the function that calls setjmp.
struct Decoder {
  jpeg_decompress_struct cinfo{};
  Errors errors{};
  jpeg_progress_mgr progress{};
  QImage pixels;
  std::string refusal;
  std::unique_ptr<JSAMPLE[]> cmyk_row;
  bool created = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Where the bytes come from: memory or a file.
struct Source {
  std::string_view bytes;
  std::FILE* file = nullptr;
};

// False with decoder.errors.message or decoder.refusal set.
bool Run(Decoder& d, const Source& source, const ChooseReduction& choose, size_t work_limit, int& reduction) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&cinfo);
  d.created = true;
  cinfo.mem->max_memory_to_use = static_cast<long>(work_limit);
  d.progress.progress_monitor = OnProgress;
  cinfo.progress = &d.progress;
  if (source.file)
    jpeg_stdio_src(&cinfo, source.file);
  else
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(source.bytes.data()),
                 static_cast<unsigned long>(source.bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
    Stop(reinterpret_cast<j_common_ptr>(&cinfo), "no picture");
  if (d.errors.cut_short) Stop(reinterpret_cast<j_common_ptr>(&cinfo), kCutShort);

  reduction = choose(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), d.refusal);
  if (reduction == 0) return false;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(reduction);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_calc_output_dimensions(&cinfo);
  d.pixels = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                    QImage::Format_RGB32);
  if (d.pixels.isNull()) Stop(reinterpret_cast<j_common_ptr>(&cinfo), "no memory for the pixels");
  if (cmyk) d.cmyk_row = std::make_unique<JSAMPLE[]>(size_t{cinfo.output_width} * 4);

  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? d.cmyk_row.get() : d.pixels.scanLine(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1 || d.errors.cut_short)
      Stop(reinterpret_cast<j_common_ptr>(&cinfo), kCutShort);
    if (cmyk) CmykRowToPixels(row, reinterpret_cast<uint32_t*>(d.pixels.scanLine(y)), cinfo.output_width);
  }
  jpeg_finish_decompress(&cinfo);
  if (d.errors.cut_short) Stop(reinterpret_cast<j_common_ptr>(&cinfo), kCutShort);
  return true;
}

}  // namespace

namespace {

std::optional<JpegPicture> Decode(const Source& source, const ChooseReduction& choose, size_t work_limit,
                                  const std::atomic<bool>* cancelled, std::string* why) {
  Decoder d;
  d.cinfo.err = jpeg_std_error(&d.errors.pub);
  d.errors.pub.error_exit = OnError;
  d.errors.pub.emit_message = OnMessage;
  d.errors.cancelled = cancelled;
  int reduction = 1;
  if (!Run(d, source, choose, work_limit, reduction)) {
    if (why) *why = d.refusal.empty() ? std::string(d.errors.message) : d.refusal;
    return std::nullopt;
  }
  JpegPicture out;
  out.width = static_cast<int>(d.cinfo.image_width);
  out.height = static_cast<int>(d.cinfo.image_height);
  out.reduction = reduction;
  out.pixels = std::move(d.pixels);
  return out;
}

}  // namespace

std::optional<JpegPicture> DecodeJpeg(std::string_view bytes, const ChooseReduction& choose,
                                      size_t work_limit, const std::atomic<bool>* cancelled,
                                      std::string* why) {
  return Decode(Source{bytes, nullptr}, choose, work_limit, cancelled, why);
}

std::optional<JpegPicture> DecodeJpegFile(std::FILE* file, const ChooseReduction& choose, size_t work_limit,
                                          const std::atomic<bool>* cancelled, std::string* why) {
  return Decode(Source{{}, file}, choose, work_limit, cancelled, why);
}

}  // namespace mv::pictures
