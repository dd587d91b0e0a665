// Picture boxes, labels and timers.
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/toolkit/form_controls.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/widgets.h"

namespace mv::tk {

// --- Presentation pacing ---------------------------------------------------------------------

namespace {

// Holds each presented frame until the screen's next refresh slot, so an animation shows every
// frame once and never runs ahead of the screen.
void PaceFrame(QWidget& w) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point next{};
  QScreen* screen = w.screen();
  const double hz = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  const auto now = Clock::now();
  if (now < next) {
    std::this_thread::sleep_until(next);
    next += period;
  } else {
    next = now + period;
  }
}

}  // namespace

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

PictureBox::PictureBox(Form& form, bool persistentImage)
    : widget_(new PictureWidget(*this, form.widget())), persistent_(persistentImage) {
  // Picture boxes lie over the form's labels.
  widget_->raise();
  widget_->show();
  if (persistent_) {
    image_.reset(gdi::CreateBitmap32(1, 1, backColor_));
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
  QPainter p(&w);
  if (persistent_) {
    const gdi::Surface s = gdi::DcSurface(dc_.get());
    if (s) p.drawImage(0, 0, Wrap(s));
  } else {
    p.fillRect(w.rect(), QColor::fromRgb(gdi::ToPixel(backColor_)));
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
    gdi::FillBox(dc_.get(), 0, 0, width_ - 1, height_ - 1, backColor_);
    DrawPicture();
  }
  if (widget_) widget_->update();
}

void PictureBox::Refresh() {
  gdi::RecordRefresh(dc_.get());
  if (!widget_ || !widget_->isVisible()) return;
  widget_->repaint();
  if (PacedPresentation()) PaceFrame(*widget_);
}

void PictureBox::SetPicture(gdi::UniqueBitmap picture) {
  picture_ = std::move(picture);
  if (autoSize_ && picture_.get()) {
    gdi::BITMAP bm{};
    gdi::GetObjectA(picture_.get(), sizeof bm, &bm);
    Move(left_, top_, bm.bmWidth, bm.bmHeight);
  }
  Cls();
}

void PictureBox::SetBackColor(gdi::COLORREF color) {
  backColor_ = color;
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
    gdi::UniqueBitmap fresh(gdi::CreateBitmap32(std::max(width, 1), std::max(height, 1), backColor_));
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

// --- Label -----------------------------------------------------------------------------------

namespace {

class LabelWidget : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // A label takes the mouse events over it, as the form's own surface does not.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
};

// The Japanese faces the windows name, and the fonts that stand in for them here.
}  // namespace

Label::Label(Form& form) : widget_(new LabelWidget(form.widget())) {
  widget_->setMouseTracking(true);
  widget_->setTextFormat(Qt::PlainText);
  widget_->setMargin(0);
  widget_->setIndent(0);
  widget_->lower();
  widget_->show();
  Restyle();
}

Label::~Label() {
  delete widget_.data();
}

QLabel* Label::widget() const {
  return widget_.data();
}

void Label::Restyle() {
  if (!widget_) return;
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgb(gdi::ToPixel(foreColor_)));
  pal.setColor(QPalette::Window, QColor::fromRgb(gdi::ToPixel(backColor_)));
  widget_->setPalette(pal);
  widget_->setAutoFillBackground(!transparent_);
  if (autoSize_) widget_->adjustSize();
}

void Label::SetCaption(std::string_view utf8) {
  caption_ = std::string(utf8);
  if (!widget_) return;
  widget_->setText(QString::fromStdString(caption_));
  if (autoSize_) widget_->adjustSize();
}

void Label::SetFont(std::string_view name, int pixelSize) {
  if (!widget_) return;
  widget_->setFont(FontOf(name, pixelSize));
  if (autoSize_) widget_->adjustSize();
}

void Label::SetForeColor(gdi::COLORREF color) {
  foreColor_ = color;
  Restyle();
}

void Label::SetBackColor(gdi::COLORREF color) {
  backColor_ = color;
  Restyle();
}

void Label::SetTransparent(bool on) {
  transparent_ = on;
  Restyle();
}

void Label::SetAutoSize(bool on) {
  autoSize_ = on;
  Restyle();
}

void Label::SetVisible(bool on) {
  if (widget_) widget_->setVisible(on);
}

void Label::Move(int left, int top) {
  if (widget_) widget_->move(left, top);
}

void Label::Resize(int width, int height) {
  if (widget_) widget_->resize(std::max(width, 0), std::max(height, 0));
}

int Label::Left() const {
  return widget_ ? widget_->x() : 0;
}
int Label::Top() const {
  return widget_ ? widget_->y() : 0;
}
int Label::Width() const {
  return widget_ ? widget_->width() : 0;
}
int Label::Height() const {
  return widget_ ? widget_->height() : 0;
}

// --- Timer -----------------------------------------------------------------------------------

Timer::Timer(Form& form, int intervalMs)
    : form_(&form), timer_(std::make_unique<QTimer>()), interval_(std::max(intervalMs, 0)) {
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (OnTimer) OnTimer();
  });
  form.timers_.push_back(this);
}

Timer::~Timer() {
  auto& v = form_->timers_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Timer::Restart() {
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

void Timer::SetInterval(int ms) {
  interval_ = std::max(ms, 0);
  Restart();
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Restart();
}

}  // namespace mv::tk
