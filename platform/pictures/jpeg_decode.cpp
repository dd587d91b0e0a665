#include "platform/pictures/jpeg_decode.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <sys/mman.h>

#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pictures/exif_orientation.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv::pictures {
namespace {

// A progressive picture takes one pass over the whole image per scan; real encoders write a few
// dozen at most.
constexpr int kMaxScans = 1000;

struct Errors {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  const char* lost = nullptr;  // why part of the picture's data is missing, once libjpeg warns so
  const std::atomic<bool>* cancelled = nullptr;
  bool file_ended = false;  // libjpeg read past the file's end (and then sees an end marker)
  // Per component, bit k set once a scan giving coefficient k (zigzag) its first bits has begun.
  std::array<uint64_t, MAX_COMPONENTS> first_bits{};
  int scan_seen = 0;
  // The first EXIF segment's orientation (0 for none).
  bool exif_read = false;
  int orientation = 0;
};

Errors& ErrorsOf(j_common_ptr c) {
  return *reinterpret_cast<Errors*>(c->err);
}

constexpr char kCutShort[] = "the JPEG file ends before the picture does";
constexpr char kDamagedData[] = "the JPEG picture's data is damaged";
constexpr char kBadMarker[] = "the JPEG file has a bad marker";
constexpr char kBadTable[] = "the JPEG file has a bad table";
constexpr char kUnsupported[] = "the JPEG picture is of a kind not supported";
constexpr char kNoPicture[] = "the JPEG file holds no picture";
constexpr char kOverMemory[] = "the picture needs more memory to decode than allowed";

// What an error of libjpeg says about the file; nullptr for the rest, mostly misuses of the
// library, which its own message names best.
const char* ReasonFor(int code) {
  switch (code) {
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
      return kCutShort;
    case JERR_BAD_DCT_COEF:
      return kDamagedData;
    case JERR_NO_SOI:
    case JERR_SOI_DUPLICATE:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_SOS_NO_SOF:
    case JERR_UNKNOWN_MARKER:
    case JERR_BAD_LENGTH:
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_PROGRESSION:
      return kBadMarker;
    case JERR_BAD_HUFF_TABLE:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_NO_HUFF_TABLE:
    case JERR_DHT_INDEX:
    case JERR_NO_QUANT_TABLE:
    case JERR_DQT_INDEX:
    case JERR_NO_ARITH_TABLE:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
      return kBadTable;
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_COMPONENT_COUNT:
    case JERR_BAD_J_COLORSPACE:
    case JERR_CONVERSION_NOTIMPL:
      return kUnsupported;
    case JERR_NO_IMAGE:
    case JERR_EMPTY_IMAGE:
      return kNoPicture;
    case JERR_NO_BACKING_STORE:  // the decoder's arrays are over max_memory_to_use
      return kOverMemory;
    case JERR_OUT_OF_MEMORY:
      return "no memory to decode the picture";
    default:
      return nullptr;
  }
}

// Once data is missing, whatever libjpeg stumbles on next comes from that.
[[noreturn]] void OnError(j_common_ptr c) {
  Errors& e = ErrorsOf(c);
  const char* reason = e.lost ? e.lost : e.file_ended ? kCutShort : ReasonFor(c->err->msg_code);
  if (reason)
    std::snprintf(e.message, sizeof e.message, "%s", reason);
  else
    (*c->err->format_message)(c, e.message);
  std::longjmp(e.jump, 1);
}

// Damage libjpeg notices refuses the picture, as data missing from a cut file does: past it
// libjpeg makes the rest up (grey after the data's end, flat blocks up to the next restart
// marker), and the show would put that on the screen as the picture, where one it cannot load
// gives the background colour. Made-up rows cost time too: a header of 60000 x 60000 over a few
// bytes pads for seconds. The file's end alone loses nothing: the scan it cuts may already have
// every bit it needs, and what follows (the end marker, other segments) makes no pixel. Nor does
// a cut in a progressive refinement scan: every coefficient already has its first bits, and only
// its later, finer ones are missing (the first bits of every coefficient are checked once all
// scans are read). Other warnings leave every coefficient in place (bytes between segments, odd
// scan parameters, a JFIF version from the future) and are let through: stored files carry them.
void OnMessage(j_common_ptr c, int level) {
  if (level >= 0) return;
  Errors& e = ErrorsOf(c);
  if (e.lost) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(c);
  switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
      e.file_ended = true;
      // The arithmetic decoder reads zeros past the end without a word; what it still needed
      // cannot be told apart.
      if (d->arith_code) e.lost = kCutShort;
      break;
    case JWRN_HIT_MARKER:   // a scan's data stops at a marker: its end, or one that damage made
    case JWRN_MUST_RESYNC:  // a restart marker missing: the same
      if (d->unread_marker != JPEG_EOI)
        e.lost = kDamagedData;
      else if (!d->progressive_mode || d->Ah == 0)
        e.lost = kCutShort;
      break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      e.lost = kDamagedData;
      break;
    default:
      break;
  }
}

[[noreturn]] void Stop(j_common_ptr c, const char* why) {
  Errors& e = ErrorsOf(c);
  std::snprintf(e.message, sizeof e.message, "%s", why);
  std::longjmp(e.jump, 1);
}

void StopIfLost(j_common_ptr c) {
  if (const char* lost = ErrorsOf(c).lost) Stop(c, lost);
}

// Notes the coefficients a scan gives their first bits, once its header is read: all of them
// in a sequential scan, its spectral band in a progressive one that is not a refinement.
void NoteScan(const jpeg_decompress_struct& d, Errors& e) {
  if (d.input_scan_number == e.scan_seen) return;
  e.scan_seen = d.input_scan_number;
  if (d.progressive_mode && (d.Ah != 0 || d.Ss < 0 || d.Se >= DCTSIZE2 || d.Ss > d.Se)) return;
  const uint64_t band =
      d.progressive_mode ? (~uint64_t{0} >> (DCTSIZE2 - 1 - d.Se)) & (~uint64_t{0} << d.Ss) : ~uint64_t{0};
  for (int i = 0; i < d.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const int ci = d.cur_comp_info[i]->component_index;
    if (ci >= 0 && ci < MAX_COMPONENTS) e.first_bits[ci] |= band;
  }
}

// Refuses a picture read scan by scan (all of it is read before the first row comes out) when
// a block of some component has not had the first bits of every coefficient: its scans were
// cut off or missing, and libjpeg would leave those coefficients zero.
void StopIfFirstBitsMissing(j_decompress_ptr d) {
  const Errors& e = ErrorsOf(reinterpret_cast<j_common_ptr>(d));
  for (int ci = 0; ci < d->num_components && ci < MAX_COMPONENTS; ++ci)
    if (e.first_bits[ci] != ~uint64_t{0}) Stop(reinterpret_cast<j_common_ptr>(d), kCutShort);
}

void OnProgress(j_common_ptr c) {
  Errors& e = ErrorsOf(c);
  if (e.cancelled && e.cancelled->load(std::memory_order_relaxed)) Stop(c, "cancelled");
  StopIfLost(c);
  const auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) Stop(c, "too many scans");
  NoteScan(*d, e);
}

bool ReadByte(j_decompress_ptr c, unsigned& byte) {
  jpeg_source_mgr& src = *c->src;
  if (src.bytes_in_buffer == 0 && !src.fill_input_buffer(c)) return false;
  --src.bytes_in_buffer;
  byte = *src.next_input_byte++;
  return true;
}

// An APP1 segment: the first that holds EXIF data is read for its orientation, the others are
// skipped, so that no segment is kept.
boolean ReadApp1(j_decompress_ptr c) {
  unsigned high = 0, low = 0;
  if (!ReadByte(c, high) || !ReadByte(c, low)) return FALSE;
  const unsigned length = high << 8 | low;
  if (length < 2) ERREXIT(c, JERR_BAD_LENGTH);
  const size_t size = length - 2;
  size_t read = 0;
  Errors& e = ErrorsOf(reinterpret_cast<j_common_ptr>(c));
  auto read_into = [&](char* to, size_t end) {
    for (unsigned byte = 0; read < end; ++read) {
      if (!ReadByte(c, byte)) return false;
      to[read] = static_cast<char>(byte);
    }
    return true;
  };
  if (!e.exif_read && size >= kExifHeaderSize) {
    char header[kExifHeaderSize];
    if (!read_into(header, kExifHeaderSize)) return FALSE;
    if (IsExif({header, kExifHeaderSize})) {
      // From the decoder's own pool, which fails through its error handler.
      auto* data =
          static_cast<char*>(c->mem->alloc_small(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE, size));
      std::memcpy(data, header, kExifHeaderSize);
      if (!read_into(data, size)) return FALSE;
      e.exif_read = true;
      e.orientation = ExifOrientation({data, size});
    }
  }
  if (size > read) c->src->skip_input_data(c, static_cast<long>(size - read));
  return TRUE;
}

// CMYK as written by the common editors, which store it inverted (as Qt's reader reads it too).
void CmykRowToPixels(const JSAMPLE* in, uint32_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    const uint32_t k = in[3];
    out[x] = 0xFF000000u | ((k * in[0] / 255) << 16) | ((k * in[1] / 255) << 8) | (k * in[2] / 255);
  }
}

// --- Coefficients of a multi-scan picture decoded reduced -----------------------------------
//
// A progressive (or otherwise multi-scan) picture keeps every DCT coefficient of the whole image
// between its scans: 128 bytes a block, over 100 MB for a 16-megapixel picture in 4:4:4. Decoded
// at 1/2, 1/4 or 1/8, a component's IDCT makes 4x4, 2x2 or 1x1 pixels of a block, and only the
// block's top-left coefficients of that size carry them. So the decoder's block arrays are
// replaced, through its memory manager, by arrays that keep those and, for the others, only
// whether each is nonzero: a refinement scan reads a correction bit for every coefficient already
// nonzero and counts its runs over the zero ones, so that pattern must stay exact for the scans
// to be read right, while the values themselves are never needed.
//
// The decoder sees a window of whole blocks, as with its own arrays: each access first packs the
// previous window back, then unpacks the rows asked for. Rows unpacked for the scans carry a
// stand-in 1 for every dropped nonzero coefficient; rows unpacked for the IDCT carry 0 there.
// (The reduced IDCTs also read a few coefficients past the top-left square, so the pixels differ
// slightly from the decoder's own reduced decode.)

// The zigzag order of a scan's coefficients: their positions in the block, row by row.
constexpr int kZigzag[DCTSIZE2] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

constexpr uint64_t kAllPositions = ~uint64_t{0};

// Bit p set where coefficient p of the block is nonzero.
uint64_t NonzeroMask(const JCOEF* block) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < DCTSIZE2; i += 16) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8)), zero);
    const auto zeros = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b))));
    mask |= (~zeros & 0xFFFF) << i;
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < DCTSIZE2; ++i) mask |= uint64_t{block[i] != 0} << i;
  return mask;
#endif
}

// Zeroed memory straight from the system. A large one is asked for in huge pages: the scans
// touch all of it at once, and a fault per 4 KB page costs more than the scans themselves where
// page faults are slow (virtual machines).
class ZeroedPages {
 public:
  ZeroedPages() = default;
  explicit ZeroedPages(size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    size_ = bytes >= kHuge ? (bytes + kHuge - 1) / kHuge * kHuge : bytes;
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      size_ = 0;
      return;
    }
    if (size_ >= kHuge) madvise(p, size_, MADV_HUGEPAGE);
    data_ = p;
  }
  ZeroedPages(ZeroedPages&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(o.size_) {}
  ZeroedPages& operator=(ZeroedPages&& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    return *this;
  }
  ~ZeroedPages() {
    if (data_) munmap(data_, size_);
  }
  template <class T>
  T* As() const {
    return static_cast<T*>(data_);
  }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// The top-left `side` x `side` square of a block, rows DCTSIZE apart, from or to the kept
// coefficients, rows `side` apart. Sizes known to the compiler, so the copies are inlined.
template <int kSide, bool kToBlock>
void CopySquare(const JCOEF* from, JCOEF* to) {
  for (int y = 0; y < kSide; ++y) {
    if constexpr (kToBlock)
      std::memcpy(to + y * DCTSIZE, from + y * kSide, sizeof(JCOEF) * kSide);
    else
      std::memcpy(to + y * kSide, from + y * DCTSIZE, sizeof(JCOEF) * kSide);
  }
}
template <bool kToBlock>
void CopySquare(const JCOEF* from, JCOEF* to, int side) {
  switch (side) {
    case 1:
      return CopySquare<1, kToBlock>(from, to);
    case 2:
      return CopySquare<2, kToBlock>(from, to);
    default:
      return CopySquare<4, kToBlock>(from, to);
  }
}

// One component's coefficients, `side` x `side` kept per block (1, 2 or 4).
class ReducedBlockArray {
 public:
  ReducedBlockArray(JDIMENSION blocks_per_row, JDIMENSION rows, JDIMENSION max_access, int side)
      : cols_(blocks_per_row), rows_(rows), max_access_(max_access), side_(side) {
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) {
        const int p = r * DCTSIZE + c;
        kept_index_[p] = static_cast<int8_t>(r * side + c);
        kept_ |= uint64_t{1} << p;
      }
  }
  static size_t BytesFor(JDIMENSION blocks_per_row, JDIMENSION rows, JDIMENSION max_access, int side) {
    const size_t blocks = size_t{blocks_per_row} * rows;
    return blocks * (sizeof(uint64_t) + sizeof(JCOEF) * side * side) +
           size_t{blocks_per_row} * max_access * sizeof(JBLOCK);
  }
  // False when there is no memory for it.
  bool Allocate() {
    const size_t blocks = size_t{cols_} * rows_;
    kept_values_ = ZeroedPages(blocks * side_ * side_ * sizeof(JCOEF));
    nonzero_ = ZeroedPages(blocks * sizeof(uint64_t));
    window_ = ZeroedPages(size_t{cols_} * max_access_ * sizeof(JBLOCK));
    window_rows_ = ZeroedPages(max_access_ * sizeof(JBLOCKROW));
    if (!kept_values_ || !nonzero_ || !window_ || !window_rows_) return false;
    for (JDIMENSION r = 0; r < max_access_; ++r)
      window_rows_.As<JBLOCKROW>()[r] = window_.As<JBLOCK>() + size_t{r} * cols_;
    return true;
  }

  // The rows [start, start + count) as whole blocks, valid until the next access. `touched` are
  // the positions the caller may read or write when writable (a scan's band); all when not.
  JBLOCKARRAY Access(JDIMENSION start, JDIMENSION count, bool writable, uint64_t touched) {
    if (open_ && start == start_ && count == count_ && writable == writable_ && touched == touched_)
      return window_rows_.As<JBLOCKROW>();
    if (open_ && writable_) Pack();
    open_ = true;
    start_ = start, count_ = count, writable_ = writable, touched_ = writable ? touched : kAllPositions;
    // A band of a few coefficients is moved one by one; a wider one block by block, the kept
    // coefficients all restored.
    whole_ = std::popcount(touched_) > 16;
    Unpack();
    return window_rows_.As<JBLOCKROW>();
  }
  bool AccessAllowed(JDIMENSION start, JDIMENSION count) const {
    return count <= max_access_ && start <= rows_ && count <= rows_ - start;
  }

 private:
  size_t BlockIndex(JDIMENSION row, JDIMENSION col) const { return size_t{row} * cols_ + col; }
  JCOEF* KeptOf(size_t block) const { return kept_values_.As<JCOEF>() + block * side_ * side_; }

  void Unpack() {
    for (JDIMENSION r = 0; r < count_; ++r)
      for (JDIMENSION c = 0; c < cols_; ++c) {
        const size_t b = BlockIndex(start_ + r, c);
        JCOEF* block = window_rows_.As<JBLOCKROW>()[r][c];
        const JCOEF* kept = KeptOf(b);
        const uint64_t stand_ins = writable_ ? nonzero_.As<uint64_t>()[b] & ~kept_ : 0;
        if (whole_) {
          std::memset(block, 0, sizeof(JBLOCK));
          CopySquare<true>(kept, block, side_);
          for (uint64_t m = stand_ins & touched_; m; m &= m - 1) block[std::countr_zero(m)] = 1;
        } else {
          for (uint64_t m = touched_; m; m &= m - 1) {
            const int p = std::countr_zero(m);
            const int k = kept_index_[p];
            block[p] = k >= 0 ? kept[k] : static_cast<JCOEF>((stand_ins >> p) & 1);
          }
        }
      }
  }

  void Pack() {
    for (JDIMENSION r = 0; r < count_; ++r)
      for (JDIMENSION c = 0; c < cols_; ++c) {
        const size_t b = BlockIndex(start_ + r, c);
        const JCOEF* block = window_rows_.As<JBLOCKROW>()[r][c];
        JCOEF* kept = KeptOf(b);
        if (whole_) {
          nonzero_.As<uint64_t>()[b] =
              (nonzero_.As<uint64_t>()[b] & ~touched_) | (NonzeroMask(block) & touched_);
          CopySquare<false>(block, kept, side_);
        } else {
          uint64_t nonzero = nonzero_.As<uint64_t>()[b] & ~touched_;
          for (uint64_t m = touched_; m; m &= m - 1) {
            const int p = std::countr_zero(m);
            nonzero |= uint64_t{block[p] != 0} << p;
            if (kept_index_[p] >= 0) kept[kept_index_[p]] = block[p];
          }
          nonzero_.As<uint64_t>()[b] = nonzero;
        }
      }
  }

  JDIMENSION cols_, rows_, max_access_;
  int side_;
  uint64_t kept_ = 0;
  int8_t kept_index_[DCTSIZE2] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  ZeroedPages kept_values_, nonzero_, window_, window_rows_;
  bool open_ = false, writable_ = false, whole_ = true;
  JDIMENSION start_ = 0, count_ = 0;
  uint64_t touched_ = kAllPositions;
};

// The decoder's memory manager with its block arrays replaced where a component is decoded
// reduced. Set up right after jpeg_create_decompress; cinfo.client_data points here.
class ReducedCoefficients {
 public:
  void Install(jpeg_decompress_struct& cinfo, size_t work_limit) {
    cinfo.client_data = this;
    jpeg_memory_mgr& mem = *cinfo.mem;
    request_ = mem.request_virt_barray;
    access_ = mem.access_virt_barray;
    free_pool_ = mem.free_pool;
    limit_ = work_limit ? work_limit : SIZE_MAX;
    mem.request_virt_barray = &Request;
    mem.access_virt_barray = &AccessArray;
    mem.free_pool = &FreePool;
  }

 private:
  static ReducedCoefficients& Of(j_common_ptr c) {
    return *static_cast<ReducedCoefficients*>(c->client_data);
  }

  ReducedBlockArray* Find(jvirt_barray_ptr handle) const {
    for (const auto& a : arrays_)
      if (reinterpret_cast<jvirt_barray_ptr>(a.get()) == handle) return a.get();
    return nullptr;
  }

  // The coefficient controller asks for one array per component, in their order, at the start
  // of the decompression, when each component's IDCT size is known.
  static jvirt_barray_ptr Request(j_common_ptr c, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                                  JDIMENSION rows, JDIMENSION max_access) {
    ReducedCoefficients& self = Of(c);
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    const int ci = self.requests_++;
    const jpeg_component_info* comp = ci < d->num_components ? d->comp_info + ci : nullptr;
    const int side = comp ? comp->DCT_scaled_size : DCTSIZE;
    const bool ours = comp && c->is_decompressor && pool == JPOOL_IMAGE && max_access > 0 &&
                      (side == 1 || side == 2 || side == 4) && blocks_per_row >= comp->width_in_blocks &&
                      rows >= comp->height_in_blocks;
    if (!ours) return self.request_(c, pool, pre_zero, blocks_per_row, rows, max_access);
    const size_t bytes = ReducedBlockArray::BytesFor(blocks_per_row, rows, max_access, side);
    if (bytes >= self.limit_ - self.used_) Stop(c, kOverMemory);
    // Held before anything can jump out of here.
    ReducedBlockArray& array = *self.arrays_.emplace_back(
        std::make_unique<ReducedBlockArray>(blocks_per_row, rows, max_access, side));
    if (!array.Allocate()) Stop(c, "no memory for the picture's coefficients");
    self.used_ += bytes;
    // The decoder's own arrays share what is left of the limit.
    c->mem->max_memory_to_use = static_cast<long>(self.limit_ - self.used_);
    return reinterpret_cast<jvirt_barray_ptr>(&array);
  }

  static JBLOCKARRAY AccessArray(j_common_ptr c, jvirt_barray_ptr handle, JDIMENSION start, JDIMENSION count,
                                 boolean writable) {
    ReducedCoefficients& self = Of(c);
    ReducedBlockArray* array = self.Find(handle);
    if (!array) return self.access_(c, handle, start, count, writable);
    if (!array->AccessAllowed(start, count)) Stop(c, "bad access to the picture's coefficients");
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    return array->Access(start, count, writable != FALSE, writable ? ScanBand(*d) : kAllPositions);
  }

  // The positions a scan reads and writes: its spectral band when progressive.
  static uint64_t ScanBand(const jpeg_decompress_struct& d) {
    if (!d.progressive_mode || d.Ss < 0 || d.Se >= DCTSIZE2 || d.Ss > d.Se) return kAllPositions;
    uint64_t band = 0;
    for (int k = d.Ss; k <= d.Se; ++k) band |= uint64_t{1} << kZigzag[k];
    return band;
  }

  static void FreePool(j_common_ptr c, int pool) {
    ReducedCoefficients& self = Of(c);
    self.free_pool_(c, pool);
    if (pool == JPOOL_IMAGE) {
      self.arrays_.clear();
      self.requests_ = 0;
      self.used_ = 0;
    }
  }

  decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
  decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
  decltype(jpeg_memory_mgr::free_pool) free_pool_ = nullptr;
  size_t limit_ = 0, used_ = 0;
  int requests_ = 0;
  std::vector<std::unique_ptr<ReducedBlockArray>> arrays_;
};

// Everything that must outlive a longjmp lives here, outside the function that calls setjmp.
struct Decoder {
  jpeg_decompress_struct cinfo{};
  Errors errors{};
  jpeg_progress_mgr progress{};
  std::optional<UprightRows> pixels;
  std::string refusal;
  std::unique_ptr<JSAMPLE[]> cmyk_row;
  ReducedCoefficients coefficients;  // destroyed after the decoder that uses it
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
  d.coefficients.Install(cinfo, work_limit);
  d.progress.progress_monitor = OnProgress;
  cinfo.progress = &d.progress;
  jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
  if (source.file)
    jpeg_stdio_src(&cinfo, source.file);
  else
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(source.bytes.data()),
                 static_cast<unsigned long>(source.bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
    Stop(reinterpret_cast<j_common_ptr>(&cinfo), kNoPicture);
  StopIfLost(reinterpret_cast<j_common_ptr>(&cinfo));

  const int width = static_cast<int>(cinfo.image_width), height = static_cast<int>(cinfo.image_height);
  const bool swaps = SwapsSides(d.errors.orientation);
  reduction = choose(swaps ? height : width, swaps ? width : height, d.refusal);
  if (reduction == 0) return false;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(reduction);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  // Smoothing guesses coefficients of blocks from their neighbours, which a reduced decode does
  // not keep; it only ever helps a picture whose scans are not all there.
  if (reduction > 1) cinfo.do_block_smoothing = FALSE;
  jpeg_calc_output_dimensions(&cinfo);
  d.pixels.emplace(QSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)),
                   QSize(SpanAt(width, reduction), SpanAt(height, reduction)), d.errors.orientation,
                   QImage::Format_RGB32);
  if (!d.pixels->Allocated()) Stop(reinterpret_cast<j_common_ptr>(&cinfo), "no memory for the pixels");
  if (cmyk) d.cmyk_row = std::make_unique<JSAMPLE[]>(size_t{cinfo.output_width} * 4);

  jpeg_start_decompress(&cinfo);
  StopIfLost(reinterpret_cast<j_common_ptr>(&cinfo));
  if (jpeg_has_multiple_scans(&cinfo)) StopIfFirstBitsMissing(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    uint32_t* out = d.pixels->Row(y);
    JSAMPROW row = cmyk ? d.cmyk_row.get() : reinterpret_cast<JSAMPROW>(out);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) Stop(reinterpret_cast<j_common_ptr>(&cinfo), kCutShort);
    StopIfLost(reinterpret_cast<j_common_ptr>(&cinfo));
    if (cmyk) CmykRowToPixels(row, out, cinfo.output_width);
    d.pixels->Done(y);
  }
  jpeg_finish_decompress(&cinfo);
  StopIfLost(reinterpret_cast<j_common_ptr>(&cinfo));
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
  const bool swaps = SwapsSides(d.errors.orientation);
  out.width = static_cast<int>(swaps ? d.cinfo.image_height : d.cinfo.image_width);
  out.height = static_cast<int>(swaps ? d.cinfo.image_width : d.cinfo.image_height);
  out.reduction = reduction;
  out.pixels = d.pixels->Take();
  return out;
}

}  // namespace

int SpanAt(int own, int reduction) {
  return static_cast<int>(std::nearbyint(static_cast<double>(own) / reduction));
}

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
