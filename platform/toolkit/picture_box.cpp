// Picture boxes, and the pacing and fingerprints of the frames they show.
#include "platform/toolkit/picture_box.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/gdi/qt_color.h"
#include "platform/system/cpu.h"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/toolkit/form_widget.h"

namespace mv::tk {

// --- Presentation pacing ---------------------------------------------------------------------

namespace {

struct Pacing {
  PacingClock clock;  // installed by tests; empty: the real clock
  PacingClock::TimePoint next{};
};

Pacing& ThePacing() {
  static Pacing p;
  return p;
}

// Whether presented frames wait for refresh slots: on a real screen, or under a test's clock.
bool PacingActive() {
  return ThePacing().clock || PacedPresentation();
}

// Holds each presented frame until the screen's next refresh slot, so an animation shows every
// frame once and never runs ahead of the screen.
void PaceFrame(QWidget& w) {
  using Clock = std::chrono::steady_clock;
  Pacing& pacing = ThePacing();
  QScreen* screen = w.screen();
  const double hz = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  const auto now = pacing.clock ? pacing.clock.now() : Clock::now();
  if (now < pacing.next) {
    if (pacing.clock)
      pacing.clock.wait_until(pacing.next);
    else
      std::this_thread::sleep_until(pacing.next);
    pacing.next += period;
  } else {
    pacing.next = now + period;
  }
}

// The fingerprint: eight 64-bit lanes, each taking per 8 bytes the product of the two halves of
// the data mixed with a key that depends on the position in a 1 KB block, plus the neighbour
// lane's data; the lanes are scrambled after each block, so order matters across blocks too.
// With AVX2, two multiplies per 32 bytes keep it at the speed of reading the frame.
constexpr uint64_t kPrime32 = 0x9E3779B1u;
constexpr uint64_t kPrime64a = 0x9E3779B185EBCA87ull, kPrime64b = 0xC2B2AE3D27D4EB4Full;
constexpr int kStripe = 64, kStripesPerBlock = 16, kBlock = kStripe * kStripesPerBlock;

// 16 stripe keys (a stripe s uses keys s to s + 7) and 8 scramble keys, from a fixed seed.
struct Keys {
  uint64_t k[kStripesPerBlock + 16];
};
constexpr Keys MakeKeys() {
  Keys keys{};
  uint64_t x = 0x243F6A8885A308D3ull;
  for (uint64_t& v : keys.k) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    v = z ^ (z >> 31);
  }
  return keys;
}
alignas(16) constexpr Keys kKeys = MakeKeys();
constexpr const uint64_t* kScrambleKeys = kKeys.k + kStripesPerBlock + 8;

struct Lanes {
  alignas(32) uint64_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

void Stripe(Lanes& a, const unsigned char* p, int s) {
  for (int j = 0; j < 8; ++j) {
    uint64_t d;
    std::memcpy(&d, p + 8 * j, 8);
    const uint64_t dk = d ^ kKeys.k[s + j];
    a.v[j ^ 1] += d;
    a.v[j] += (dk & 0xFFFFFFFFu) * (dk >> 32);
  }
}

void Scramble(Lanes& a) {
  for (uint64_t& x : a.v) {
    x ^= x >> 47;
    x ^= kScrambleKeys[&x - a.v];
    x *= kPrime32;
  }
}

// Takes in `size` bytes as blocks, then whole stripes, then the rest padded with zeros to a
// stripe; ends with a scramble, so the next run of bytes starts afresh.
void Absorb(Lanes& a, const unsigned char* p, size_t size) {
  size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    for (int s = 0; s < kStripesPerBlock; ++s) Stripe(a, p + i + s * kStripe, s);
    Scramble(a);
  }
  int s = 0;
  for (; i + kStripe <= size; i += kStripe) Stripe(a, p + i, s++);
  if (i < size) {
    unsigned char last[kStripe] = {};
    std::memcpy(last, p + i, size - i);
    Stripe(a, last, s);
  }
  Scramble(a);
}

#if defined(__x86_64__)
// The same in 256-bit registers, four lanes each, where the processor has them.
#define MV_AVX2 __attribute__((target("avx2")))

MV_AVX2 inline __attribute__((always_inline)) void StripeAvx2(__m256i (&acc)[2], const unsigned char* p,
                                                              int s) {
  for (int j = 0; j < 2; ++j) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
    const __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeys.k + s + 4 * j));
    const __m256i dk = _mm256_xor_si256(d, key);
    const __m256i product = _mm256_mul_epu32(dk, _mm256_shuffle_epi32(dk, _MM_SHUFFLE(0, 3, 0, 1)));
    acc[j] =
        _mm256_add_epi64(acc[j], _mm256_add_epi64(product, _mm256_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))));
  }
}

MV_AVX2 inline __attribute__((always_inline)) void ScrambleAvx2(__m256i (&acc)[2]) {
  const __m256i prime = _mm256_set1_epi32(static_cast<int>(kPrime32));
  for (int j = 0; j < 2; ++j) {
    __m256i x = acc[j];
    x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 47));
    x = _mm256_xor_si256(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kScrambleKeys + 4 * j)));
    const __m256i high = _mm256_mul_epu32(_mm256_shuffle_epi32(x, _MM_SHUFFLE(0, 3, 0, 1)), prime);
    acc[j] = _mm256_add_epi64(_mm256_mul_epu32(x, prime), _mm256_slli_epi64(high, 32));
  }
}

MV_AVX2 void AbsorbAvx2(Lanes& a, const unsigned char* p, size_t size) {
  __m256i acc[2] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(a.v)),
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(a.v + 4))};
  size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    for (int s = 0; s < kStripesPerBlock; ++s) StripeAvx2(acc, p + i + s * kStripe, s);
    ScrambleAvx2(acc);
  }
  int s = 0;
  for (; i + kStripe <= size; i += kStripe) StripeAvx2(acc, p + i, s++);
  if (i < size) {
    unsigned char last[kStripe] = {};
    std::memcpy(last, p + i, size - i);
    StripeAvx2(acc, last, s);
  }
  ScrambleAvx2(acc);
  _mm256_store_si256(reinterpret_cast<__m256i*>(a.v), acc[0]);
  _mm256_store_si256(reinterpret_cast<__m256i*>(a.v + 4), acc[1]);
}
#undef MV_AVX2
#endif

bool plain_only = false;

void AbsorbBest(Lanes& a, const unsigned char* p, size_t size) {
#if defined(__x86_64__)
  if (HasAvx2() && !plain_only) return AbsorbAvx2(a, p, size);
#endif
  Absorb(a, p, size);
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= kPrime64b;
  h ^= h >> 29;
  h *= kPrime64a;
  return h ^ (h >> 32);
}

}  // namespace

PacingClock SetPacingClock(PacingClock clock) {
  Pacing& pacing = ThePacing();
  PacingClock old = std::move(pacing.clock);
  pacing.clock = std::move(clock);
  pacing.next = {};
  return old;
}

void UsePlainFingerprintOnly(bool only) {
  plain_only = only;
}

uint64_t SurfaceFingerprint(const gdi::Surface& s) {
  Lanes a;
  if (s) {
    const auto row_bytes = static_cast<size_t>(s.width) * 4;
    if (s.stride == s.width) {
      AbsorbBest(a, reinterpret_cast<const unsigned char*>(s.bits),
                 row_bytes * static_cast<size_t>(s.height));
    } else {
      for (int y = 0; y < s.height; ++y)
        AbsorbBest(a, reinterpret_cast<const unsigned char*>(s.row(y)), row_bytes);
    }
  }
  const uint64_t* lanes = a.v;
  uint64_t h = (uint64_t{static_cast<uint32_t>(s.width)} << 32 | static_cast<uint32_t>(s.height)) * kPrime64a;
  for (int j = 0; j < 8; ++j) h = Mix(h ^ lanes[j]) + j;
  return Mix(h);
}

// --- PictureBox ------------------------------------------------------------------------------

class PictureWidget : public QWidget {
 public:
  PictureWidget(PictureBox& box, QWidget* parent) : QWidget(parent), box_(box) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { box_.Paint(*this); }
  void mousePressEvent(QMouseEvent* e) override {
    const QPointF p = e->position();
    if (box_.OnMouseDown)
      box_.OnMouseDown(ButtonCode(e->button()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPointF p = e->position();
    if (box_.OnMouseMove)
      box_.OnMouseMove(ButtonCode(e->buttons()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
  }

 private:
  PictureBox& box_;
};

namespace {

// A bitmap's pixels as a QImage, without copying.
QImage Wrap(const gdi::Surface& s) {
  return QImage(reinterpret_cast<const uchar*>(s.bits), s.width, s.height, s.stride * 4,
                QImage::Format_RGB32);
}

}  // namespace

PictureBox::PictureBox(Form& form, bool persistent_image)
    : widget_(new PictureWidget(*this, form.widget())), persistent_(persistent_image) {
  // Picture boxes lie over the form's labels.
  widget_->raise();
  widget_->show();
  if (persistent_) {
    image_.reset(gdi::CreateBitmap32(1, 1, back_color_));
    dc_.reset(gdi::CreateCompatibleDC(0));
    gdi::SelectObject(dc_.get(), image_.get());
  } else {
    dc_.reset(gdi::CreateCompatibleDC(0));
  }
  Move(0, 0, 100, 100);
}

PictureBox::~PictureBox() {
  delete widget_.data();
}

QWidget* PictureBox::widget() const {
  return widget_.data();
}

void PictureBox::Paint(QWidget& w) {
  // A paint of its own (an expose, a resize) leaves the screen's picture unknown to Refresh.
  if (!refreshing_) shown_print_.reset();
  QPainter p(&w);
  if (persistent_) {
    const gdi::Surface s = gdi::DcSurface(dc_.get());
    if (s) p.drawImage(0, 0, Wrap(s));
  } else {
    p.fillRect(w.rect(), gdi::ToQColor(back_color_));
    if (const gdi::Surface s = gdi::BitmapSurface(picture_.get())) p.drawImage(0, 0, Wrap(s));
  }
}

void PictureBox::DrawPicture() {
  if (picture_.get() == 0 || !persistent_) return;
  const gdi::UniqueDC src(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ old = gdi::SelectObject(src.get(), picture_.get());
  gdi::BITMAP bm{};
  gdi::GetObjectA(picture_.get(), sizeof bm, &bm);
  gdi::BitBlt(dc_.get(), 0, 0, bm.bmWidth, bm.bmHeight, src.get(), 0, 0, gdi::SRCCOPY);
  gdi::SelectObject(src.get(), old);
}

void PictureBox::Cls() {
  if (persistent_) {
    gdi::FillBox(dc_.get(), 0, 0, width_ - 1, height_ - 1, back_color_);
    DrawPicture();
  }
  if (widget_) widget_->update();
}

void PictureBox::Refresh() {
  gdi::RecordRefresh(dc_.get());
  if (!widget_ || !widget_->isVisible()) return;
  // A frame that shows nothing new costs no refresh slot: the caller's next yield comes at once.
  // Unpaced, there is no slot to save, so the frame is not read for it.
  const bool paced = PacingActive();
  const bool compare = paced && persistent_;
  std::optional<uint64_t> print;
  if (compare) {
    print = SurfaceFingerprint(gdi::DcSurface(dc_.get()));
    if (shown_print_ == print) return;
  }
  refreshing_ = true;
  widget_->repaint();
  refreshing_ = false;
  shown_print_ = print;
  if (paced) PaceFrame(*widget_);
}

void PictureBox::SetPicture(gdi::UniqueBitmap picture) {
  picture_ = std::move(picture);
  if (auto_size_ && picture_.get()) {
    gdi::BITMAP bm{};
    gdi::GetObjectA(picture_.get(), sizeof bm, &bm);
    Move(left_, top_, bm.bmWidth, bm.bmHeight);
  }
  Cls();
}

void PictureBox::SetBackColor(gdi::COLORREF color) {
  back_color_ = color;
  Cls();
}

void PictureBox::SetVisible(bool on) {
  visible_ = on;
  if (widget_) widget_->setVisible(on);
}

void PictureBox::Move(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  left_ = left;
  top_ = top;
  if (persistent_ && (width != width_ || height != height_)) {
    // A new image of the new size (at least 1x1, as a DC always holds a bitmap), keeping what
    // was drawn where the two overlap.
    gdi::UniqueBitmap fresh(gdi::CreateBitmap32(std::max(width, 1), std::max(height, 1), back_color_));
    if (fresh.get()) {
      const gdi::UniqueDC src(gdi::CreateCompatibleDC(0));
      const gdi::HGDIOBJ old = gdi::SelectObject(src.get(), fresh.get());
      gdi::BitBlt(src.get(), 0, 0, std::min(width, width_), std::min(height, height_), dc_.get(), 0, 0,
                  gdi::SRCCOPY);
      gdi::SelectObject(src.get(), old);
      gdi::SelectObject(dc_.get(), fresh.get());
      image_ = std::move(fresh);
    }
  }
  width_ = width;
  height_ = height;
  if (widget_) widget_->setGeometry(left, top, width, height);
}

bool PacedPresentation() {
  static const bool paced = [] {
    const QString p = QGuiApplication::platformName();
    const bool screen = p == "xcb" || p.startsWith("wayland");
    return screen && !std::getenv("MAROVINTA_TEST");
  }();
  return paced;
}

}  // namespace mv::tk
