#include "platform/gdi/gdi.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/rows.h"

namespace mv::gdi {
namespace {

// Handle layout: kind in bits 28-30, a generation in bits 20-27 (so a deleted handle that is
// used again misses), the slot index in bits 0-19.
constexpr int kKindShift = 28;
constexpr int kGenShift = 20;
constexpr uint32_t kIndexMask = (1u << kGenShift) - 1;
constexpr uint32_t kGenMask = 0xFF;
enum Kind : uint32_t { kDc = 1, kBitmap = 2 };

// Largest bitmap side and area the layer makes: far above any screen, far below overflow.
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = 256LL * 1024 * 1024;

struct FreePixels {
  void operator()(uint32_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint32_t[], FreePixels>;

// Pixel memory for a bitmap. Large ones sit on huge pages where the system allows: a column
// strip touches every row of both bitmaps, one page per row with small pages.
// Every bitmap has rows::kReadSlack pixels of room after its last, zeroed, which the row kernels
// may read (and ignore) past a row's end.
Pixels AllocatePixels(size_t count) {
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t bytes = (count + rows::kReadSlack) * sizeof(uint32_t);
  void* block = nullptr;
  if (bytes >= kHuge) {
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    block = std::aligned_alloc(kHuge, rounded);
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
  } else {
    block = std::malloc(bytes);
  }
  Pixels p(static_cast<uint32_t*>(block));
  if (p) std::fill_n(p.get() + count, rows::kReadSlack, 0u);
  return p;
}

struct Bitmap {
  Pixels bits;
  int width = 0;
  int height = 0;
  HDC selected_in = 0;
};

struct Dc {
  HBITMAP bitmap = 0;
  int stretch_mode = BLACKONWHITE;
};

template <typename T, Kind K>
class Table {
 public:
  struct Slot {
    T value;
    uint32_t gen = 0;
    bool live = false;
  };

  int32_t Add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kIndexMask) return 0;
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.value = std::move(value);
    s.gen = (s.gen + 1) & kGenMask;
    s.live = true;
    ++live_;
    return static_cast<int32_t>((uint32_t{K} << kKindShift) | (s.gen << kGenShift) | index);
  }

  T* Get(int32_t handle) {
    const auto h = static_cast<uint32_t>(handle);
    if (handle <= 0 || (h >> kKindShift) != K) return nullptr;
    const uint32_t index = h & kIndexMask;
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    if (!s.live || s.gen != ((h >> kGenShift) & kGenMask)) return nullptr;
    return &s.value;
  }

  void Remove(int32_t handle) {
    const uint32_t index = static_cast<uint32_t>(handle) & kIndexMask;
    slots_[index].live = false;
    slots_[index].value = T{};
    free_.push_back(index);
    --live_;
  }

  // Why a handle other than 0 that Get missed is not one of this table's live handles.
  const char* WhyMissed(int32_t handle) const {
    const auto h = static_cast<uint32_t>(handle);
    if (handle < 0 || (h >> kKindShift) != K) return "not a handle of this kind";
    if ((h & kIndexMask) >= slots_.size()) return "not a handle this layer made";
    return "a deleted handle";
  }

  int live() const { return live_; }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int live_ = 0;
};

struct State {
  Table<Dc, kDc> dcs;
  Table<Bitmap, kBitmap> bitmaps;
  HBITMAP stock = 0;
  Recorder recorder;

  State() {
    Bitmap b;
    b.bits = AllocatePixels(1);
    b.bits[0] = ToPixel(0);
    b.width = b.height = 1;
    stock = bitmaps.Add(std::move(b));
  }
};

State& S() {
  static State state;
  return state;
}

// Misuse fails harmlessly, as the header says; a debug build also reports the first few on
// standard error, to point at the caller's bug. A release build says nothing.
#ifdef NDEBUG
constexpr bool kReportMisuse = false;
#else
constexpr bool kReportMisuse = true;
#endif
constexpr int kMaxMisuseReports = 8;

void ReportMisuse([[maybe_unused]] const char* call, [[maybe_unused]] const char* what,
                  [[maybe_unused]] int32_t handle) {
  if constexpr (kReportMisuse) {
    static int reported = 0;
    if (reported == kMaxMisuseReports) return;
    ++reported;
    std::fprintf(stderr, "marovinta: gdi misuse: %s(0x%08x): %s%s\n", call, static_cast<unsigned>(handle),
                 what, reported == kMaxMisuseReports ? " (further misuse not reported)" : "");
  }
}

// A live DC or bitmap, reporting a handle other than 0 that is not one.
Dc* DcOf(HDC dc, const char* call) {
  Dc* d = S().dcs.Get(dc);
  if constexpr (kReportMisuse)
    if (!d && dc != 0) ReportMisuse(call, S().dcs.WhyMissed(dc), dc);
  return d;
}
Bitmap* BitmapOf(HBITMAP bmp, const char* call) {
  Bitmap* b = S().bitmaps.Get(bmp);
  if constexpr (kReportMisuse)
    if (!b && bmp != 0) ReportMisuse(call, S().bitmaps.WhyMissed(bmp), bmp);
  return b;
}

void Record(const DrawCall& call) {
  if (S().recorder) S().recorder(call);
}

Surface SurfaceOf(Bitmap* b) {
  if (!b) return {};
  return Surface{b->bits.get(), b->width, b->height, b->width};
}

// The surface of a DC's bitmap without drawing what is queued: for the calls that queue.
Surface DcSurfaceAsQueued(HDC dc, const char* call) {
  State& st = S();
  Dc* d = DcOf(dc, call);
  return d ? SurfaceOf(st.bitmaps.Get(d->bitmap)) : Surface{};
}

// One axis of a stretch: which destination pixels are drawn and which source pixel each takes.
struct Axis {
  int dst_first = 0;  // first destination coordinate drawn
  int count = 0;      // number of destination pixels drawn (0: nothing)
  int src_first = 0;  // source coordinate of the first pixel drawn
  int src_last = 0;   // and of the last
  bool mirror = false;
  bool identity = false;  // 1:1 and not mirrored: source advances with the destination
};

// Walks the source coordinates of consecutive destination pixels without a division per pixel:
// offset(t) = floor((2t + 1) * sn / (2 dn)).
class Stepper {
 public:
  Stepper(int64_t t, int64_t sn, int64_t dn) : den_(2 * dn) {
    const int64_t num = (2 * t + 1) * sn;
    q_ = num / den_;
    r_ = num % den_;
    qi_ = (2 * sn) / den_;
    ri_ = (2 * sn) % den_;
  }
  int64_t value() const { return q_; }
  void next() {
    q_ += qi_;
    r_ += ri_;
    if (r_ >= den_) {
      ++q_;
      r_ -= den_;
    }
  }

 private:
  int64_t den_, q_, r_, qi_, ri_;
};

// Clips one axis against the destination size [0, dsize) and the source size [0, ssize).
Axis ClipAxis(int64_t d, int64_t dext, int64_t s, int64_t sext, int dsize, int ssize) {
  Axis a;
  const int64_t dn = dext < 0 ? -dext : dext;
  const int64_t sn = sext < 0 ? -sext : sext;
  if (dn == 0 || sn == 0) return a;
  const int64_t dlo = dext < 0 ? d + dext : d;
  const int64_t slo = sext < 0 ? s + sext : s;
  a.mirror = (dext < 0) != (sext < 0);

  int64_t t0 = std::max<int64_t>(0, -dlo);
  int64_t t1 = std::min<int64_t>(dn, dsize - dlo);  // exclusive
  if (t0 >= t1) return a;

  auto src_at = [&](int64_t t) {
    const int64_t off = dn == sn ? t : ((2 * t + 1) * sn) / (2 * dn);
    return a.mirror ? slo + sn - 1 - off : slo + off;
  };
  // Source coordinates are monotonic in t: those short of the source come first, those past
  // it last. Bisect for the run in between.
  auto short_of = [&](int64_t t) { return a.mirror ? src_at(t) >= ssize : src_at(t) < 0; };
  auto past = [&](int64_t t) { return a.mirror ? src_at(t) < 0 : src_at(t) >= ssize; };
  auto first_where = [](int64_t lo, int64_t hi, auto pred) {  // pred false..true on [lo, hi)
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  if (short_of(t0)) t0 = first_where(t0, t1, [&](int64_t t) { return !short_of(t); });
  if (t0 < t1 && past(t1 - 1)) t1 = first_where(t0, t1, past);
  if (t0 >= t1) return a;
  a.dst_first = static_cast<int>(dlo + t0);
  a.count = static_cast<int>(t1 - t0);
  a.src_first = static_cast<int>(src_at(t0));
  a.src_last = static_cast<int>(src_at(t1 - 1));
  a.identity = !a.mirror && dn == sn;
  return a;
}

// The same walk in 32.32 fixed point, for the inner loop. Both the start and the step are
// rounded up, so an exact integer is never undershot; the overshoot after n steps stays below
// (n + 1) * 2^-32, under the smallest distance 1 / (2 dn) from an integer that the exact value can
// have, as long as dn and n stay within 2^15.
struct FixedWalk {
  uint64_t pos = 0, step = 0;
};
bool MakeFixedWalk(int64_t t, int64_t sn, int64_t dn, int64_t n, FixedWalk& walk) {
  if (dn > (1 << 15) || n > (1 << 15) || sn > (1 << 30)) return false;
  using u128 = unsigned __int128;
  const u128 den = static_cast<u128>(2 * dn);
  walk.pos = static_cast<uint64_t>(((static_cast<u128>((2 * t + 1) * sn) << 32) + den - 1) / den);
  walk.step = static_cast<uint64_t>(((static_cast<u128>(2 * sn) << 32) + den - 1) / den);
  return true;
}

// Every draw goes through the queue. While draws are held (HeldDraws), they wait there until
// something needs their pixels or their bitmap: FillBox, StretchBlt and BitBlt onto the bitmap
// the queue serves join it, and any other call of the layer first draws what is queued, in one
// sweep (rows.h). Otherwise each draw is drawn as soon as it is queued.
constexpr size_t kMaxQueuedDraws = size_t{1} << 16;
constexpr size_t kMaxQueuedTable = size_t{1} << 22;

struct Queue {
  int held = 0;  // live HeldDraws
  Surface dst;
  std::vector<rows::Draw> draws;
  std::vector<int32_t> table;  // source columns (and rows) of the draws that need them
  std::vector<uint32_t> by_start, by_end;
  std::vector<uint64_t> active;
};

Queue& Q() {
  static Queue queue;
  return queue;
}

void Settle() {
  Queue& q = Q();
  const size_t n = q.draws.size();
  if (n == 0) return;
  rows::Order order;
  if (n > 1) {
    q.by_start.resize(n);
    q.by_end.resize(n);
    for (uint32_t i = 0; i < n; ++i) q.by_start[i] = q.by_end[i] = i;
    std::sort(q.by_start.begin(), q.by_start.end(),
              [&](uint32_t a, uint32_t b) { return q.draws[a].y0 < q.draws[b].y0; });
    std::sort(q.by_end.begin(), q.by_end.end(),
              [&](uint32_t a, uint32_t b) { return q.draws[a].y1 < q.draws[b].y1; });
    q.active.resize((n + 63) / 64);
    order = rows::Order{q.by_start.data(), q.by_end.data(), q.active.data()};
  }
  rows::DrawRows(rows::Target{q.dst.bits, q.dst.stride}, q.draws.data(), n, q.table.data(), order);
  q.draws.clear();
  q.table.clear();
}

// Draws the queue now unless draws are held.
void Queued() {
  if (Q().held == 0) Settle();
}

// Makes room in the queue for a draw onto D.
Queue& QueueFor(const Surface& D) {
  Queue& q = Q();
  if (q.dst.bits != D.bits || q.draws.size() >= kMaxQueuedDraws || q.table.size() >= kMaxQueuedTable)
    Settle();
  q.dst = D;
  return q;
}

// Appends the source coordinate of each of n consecutive destination pixels from t on:
// first + dir * offset(t + i), the offsets exact (fixed point where that is proven exact).
// Returns how far apart the coordinates of 8 neighbouring pixels lie.
rows::Spread AppendWalk(std::vector<int32_t>& table, int64_t t, int64_t sn, int64_t dn, int64_t first,
                        int dir, int n) {
  const size_t at = table.size();
  table.resize(at + static_cast<size_t>(n));
  int32_t* out = table.data() + at;
  FixedWalk walk;
  if (MakeFixedWalk(t, sn, dn, n, walk)) {
    // Coordinates fit 32 bits, so the sums may wrap there; one loop per direction vectorises.
    const auto base = static_cast<uint32_t>(first);
    uint64_t pos = walk.pos;
    if (dir > 0) {
      for (int i = 0; i < n; ++i, pos += walk.step)
        out[i] = static_cast<int32_t>(base + static_cast<uint32_t>(pos >> 32));
    } else {
      for (int i = 0; i < n; ++i, pos += walk.step)
        out[i] = static_cast<int32_t>(base - static_cast<uint32_t>(pos >> 32));
    }
    return rows::SpreadOfStep(walk.step, n);
  }
  Stepper step(t, sn, dn);
  for (int i = 0; i < n; ++i, step.next()) out[i] = static_cast<int32_t>(first + dir * step.value());
  return rows::SpreadOf(out, n, dir < 0);
}

// Queues the blit of Sr onto D (two different bitmaps).
void QueueBlit(const Surface& D, const Surface& Sr, int x, int y, int w, int h, int sx, int sy, int sw,
               int sh) {
  const Axis ax = ClipAxis(x, w, sx, sw, D.width, Sr.width);
  const Axis ay = ClipAxis(y, h, sy, sh, D.height, Sr.height);
  if (ax.count == 0 || ay.count == 0) return;
  const int64_t dnx = std::abs(int64_t{w}), snx = std::abs(int64_t{sw});
  const int64_t dny = std::abs(int64_t{h}), sny = std::abs(int64_t{sh});
  const int64_t tx0 = ax.dst_first - (w < 0 ? int64_t{x} + w : x);
  const int64_t ty0 = ay.dst_first - (h < 0 ? int64_t{y} + h : y);

  Queue& q = QueueFor(D);
  rows::Draw d;
  d.x = ax.dst_first;
  d.n = ax.count;
  d.y0 = ay.dst_first;
  d.y1 = ay.dst_first + ay.count;
  d.src = Sr.bits;
  d.src_stride = Sr.stride;
  if (snx == dnx) {
    d.across = ax.mirror ? rows::Draw::Across::Mirror : rows::Draw::Across::Copy;
    d.src_x = ax.src_first;
  } else {
    // Offsets count from the source pixel of destination offset 0, rightward or leftward.
    const int64_t first = Stepper(tx0, snx, dnx).value();
    d.across = rows::Draw::Across::Table;
    d.columns = static_cast<uint32_t>(q.table.size());
    d.spread = AppendWalk(q.table, tx0, snx, dnx, ax.mirror ? ax.src_first + first : ax.src_first - first,
                          ax.mirror ? -1 : 1, ax.count);
    d.falling = ax.mirror;
  }
  d.dir = ay.mirror ? -1 : 1;
  if (sny == dny) {
    d.base = ay.src_first;
    d.pos = 0;
    d.step = uint64_t{1} << 32;
  } else {
    const int64_t first = Stepper(ty0, sny, dny).value();
    d.base = ay.mirror ? ay.src_first + first : ay.src_first - first;
    FixedWalk walk;
    if (MakeFixedWalk(ty0, sny, dny, ay.count, walk)) {
      d.pos = walk.pos;
      d.step = walk.step;
    } else {
      d.row_table = true;
      d.rows = static_cast<uint32_t>(q.table.size());
      AppendWalk(q.table, ty0, sny, dny, d.base, static_cast<int>(d.dir), ay.count);
    }
  }
  q.draws.push_back(d);
}

int Stretch(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop,
            const char* call) {
  const Surface D = DcSurfaceAsQueued(dst, call);
  const Surface Sr = DcSurfaceAsQueued(src, call);
  if (!D || !Sr || rop != SRCCOPY) return 0;
  if (D.bits != Sr.bits) {
    QueueBlit(D, Sr, x, y, w, h, sx, sy, sw, sh);
    Queued();
    return 1;
  }
  // Within one bitmap: from a copy of it as it was, drawn now.
  Settle();
  const size_t count = static_cast<size_t>(Sr.stride) * static_cast<size_t>(Sr.height);
  const Pixels copy = AllocatePixels(count);
  if (!copy) return 0;
  std::memcpy(copy.get(), Sr.bits, count * sizeof(uint32_t));
  QueueBlit(D, Surface{copy.get(), Sr.width, Sr.height, Sr.stride}, x, y, w, h, sx, sy, sw, sh);
  Settle();
  return 1;
}

}  // namespace

HDC CreateCompatibleDC(HDC parent) {
  State& st = S();
  if (parent != 0 && !DcOf(parent, "CreateCompatibleDC")) return 0;
  return st.dcs.Add(Dc{st.stock, BLACKONWHITE});
}

int DeleteDC(HDC dc) {
  State& st = S();
  Dc* d = DcOf(dc, "DeleteDC");
  if (!d) return 0;
  if (Bitmap* b = st.bitmaps.Get(d->bitmap)) b->selected_in = 0;
  st.dcs.Remove(dc);
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  State& st = S();
  Dc* d = DcOf(dc, "SelectObject");
  Bitmap* b = BitmapOf(obj, "SelectObject");
  if (!d || !b) return 0;
  if (obj != st.stock && b->selected_in != 0 && b->selected_in != dc) return 0;
  const HBITMAP previous = d->bitmap;
  if (previous == obj) return previous;
  if (Bitmap* old = st.bitmaps.Get(previous)) old->selected_in = 0;
  d->bitmap = obj;
  if (obj != st.stock) b->selected_in = dc;
  return previous;
}

int DeleteObject(HGDIOBJ obj) {
  Settle();
  State& st = S();
  Bitmap* b = BitmapOf(obj, "DeleteObject");
  if (!b || obj == st.stock) return 0;
  if (b->selected_in != 0) {
    ReportMisuse("DeleteObject", "a bitmap still selected into a DC", obj);
    return 0;
  }
  st.bitmaps.Remove(obj);
  return 1;
}

int GetObjectA(HGDIOBJ obj, int cb, void* out) {
  Bitmap* b = BitmapOf(obj, "GetObjectA");
  if (!b || !out || cb < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP h{};
  h.bmType = 0;
  h.bmWidth = b->width;
  h.bmHeight = b->height;
  h.bmWidthBytes = b->width * 4;
  h.bmPlanes = 1;
  h.bmBitsPixel = 32;
  h.bmBits = 0;  // a 64-bit address does not fit the 32-bit field; nobody reads it
  std::memcpy(out, &h, sizeof h);
  return static_cast<int>(sizeof h);
}

int SetStretchBltMode(HDC dc, int mode) {
  Dc* d = DcOf(dc, "SetStretchBltMode");
  if (!d || mode < 1 || mode > 4) return 0;
  const int previous = d->stretch_mode;
  d->stretch_mode = mode;
  return previous;
}

int GetStretchBltMode(HDC dc) {
  Dc* d = DcOf(dc, "GetStretchBltMode");
  return d ? d->stretch_mode : 0;
}

void GdiFlush() {
  Settle();
}

HeldDraws::HeldDraws() {
  ++Q().held;
}

HeldDraws::~HeldDraws() {
  if (--Q().held == 0) Settle();
}

int StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop) {
  Record({DrawCall::Op::StretchBlt, dst, x, y, w, h, src, sx, sy, sw, sh, 0});
  return Stretch(dst, x, y, w, h, src, sx, sy, sw, sh, rop, "StretchBlt");
}

int BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
  Record({DrawCall::Op::BitBlt, dst, x, y, w, h, src, sx, sy, w, h, 0});
  // A BitBlt never mirrors: a negative extent draws nothing.
  if (w <= 0 || h <= 0) return DcSurfaceAsQueued(dst, "BitBlt") && DcSurfaceAsQueued(src, "BitBlt") ? 1 : 0;
  return Stretch(dst, x, y, w, h, src, sx, sy, w, h, rop, "BitBlt");
}

int FillBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  Record({DrawCall::Op::FillBox, dc, x1, y1, x2, y2, 0, 0, 0, 0, 0, color});
  const Surface D = DcSurfaceAsQueued(dc, "FillBox");
  if (!D) return 0;
  const int left = std::max(0, std::min(x1, x2));
  const int right = std::min(D.width - 1, std::max(x1, x2));
  const int top = std::max(0, std::min(y1, y2));
  const int bottom = std::min(D.height - 1, std::max(y1, y2));
  if (left > right || top > bottom) return 1;
  rows::Draw d;
  d.across = rows::Draw::Across::Fill;
  d.color = ToPixel(color);
  d.x = left;
  d.n = right - left + 1;
  d.y0 = top;
  d.y1 = bottom + 1;
  QueueFor(D).draws.push_back(d);
  Queued();
  return 1;
}

HBITMAP CreateBitmap32(int width, int height, COLORREF color) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      int64_t{width} * height > kMaxPixels)
    return 0;
  Bitmap b;
  const size_t n = static_cast<size_t>(width) * height;
  b.bits = AllocatePixels(n);
  if (!b.bits) return 0;
  std::fill(b.bits.get(), b.bits.get() + n, ToPixel(color));
  b.width = width;
  b.height = height;
  return S().bitmaps.Add(std::move(b));
}

HBITMAP StockBitmap() {
  return S().stock;
}

HBITMAP CurrentBitmap(HDC dc) {
  Dc* d = DcOf(dc, "CurrentBitmap");
  return d ? d->bitmap : 0;
}

Surface BitmapSurface(HBITMAP bmp) {
  Settle();
  return SurfaceOf(BitmapOf(bmp, "BitmapSurface"));
}

Surface DcSurface(HDC dc) {
  Settle();
  return DcSurfaceAsQueued(dc, "DcSurface");
}

Counts LiveCounts() {
  State& st = S();
  return Counts{st.dcs.live(), st.bitmaps.live() - 1};
}

void SetRecorder(Recorder recorder) {
  Settle();
  S().recorder = std::move(recorder);
}

void RecordRefresh(HDC dc) {
  Settle();
  Record({DrawCall::Op::Refresh, dc});
}

void RecordYield() {
  Settle();
  Record({DrawCall::Op::Yield});
}

}  // namespace mv::gdi
