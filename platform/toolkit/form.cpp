// Forms, the key preview, the event loop, End, message boxes and the screen.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/gdi/qt_color.h"
#include "platform/toolkit/caption_registry.h"
#include "platform/toolkit/form_widget.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/x11_desktop.h"

namespace mv::tk {

struct Form::CaptionLock {
  captions::Entry entry;
  CaptionLock(std::string_view caption, int handle) : entry(caption, handle) {}
};

namespace {

// How soon a form that wants the keyboard asks for it again.
constexpr int kGrabRetryMs = 200;

struct FormTable {
  std::unordered_map<HWND, Form*> all;
  HWND next = 1;
  QEventLoop* run_loop = nullptr;
};
FormTable& Forms() {
  static FormTable t;
  return t;
}

bool AnyLoaded() {
  for (auto& [h, f] : Forms().all)
    if (f->Loaded()) return true;
  return false;
}

// The key preview: the form sees a key before the widget it was sent to. Qt offers the same
// event to each parent in turn while nobody accepts it, so one event is previewed only once.
class KeyPreviewFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    auto* fw = dynamic_cast<FormWidget*>(static_cast<QWidget*>(obj)->window());
    if (!fw || !fw->form().KeyPreview()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (fw->AlreadyPreviewed(ke)) return false;
    fw->MarkPreviewed(ke);
    return !fw->DeliverKey(ke);
  }
};

void InstallKeyPreview() {
  static KeyPreviewFilter* filter = nullptr;
  if (!filter && qApp) {
    filter = new KeyPreviewFilter;
    qApp->installEventFilter(filter);
  }
}

}  // namespace

// --- FormWidget ----------------------------------------------------------------------------

FormWidget::FormWidget(Form& form) : form_(form) {
  setMouseTracking(true);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
}

bool FormWidget::AlreadyPreviewed(const QKeyEvent* e) const {
  return e == last_key_ && e->timestamp() == last_key_time_ && e->key() == last_key_code_;
}

void FormWidget::MarkPreviewed(const QKeyEvent* e) {
  last_key_ = e;
  last_key_time_ = e->timestamp();
  last_key_code_ = e->key();
}

bool FormWidget::DeliverKey(QKeyEvent* e) {
  int16_t code = VirtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
  form_.OnKeyDown(code, ShiftState(e->modifiers()));
  return code != 0;
}

void FormWidget::keyPressEvent(QKeyEvent* e) {
  if (form_.KeyPreview() && AlreadyPreviewed(e)) return;
  DeliverKey(e);
}

void FormWidget::mousePressEvent(QMouseEvent* e) {
  const QPointF p = e->position();
  form_.OnMouseDown(ButtonCode(e->button()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
}

void FormWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPointF p = e->position();
  form_.OnMouseMove(ButtonCode(e->buttons()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
}

bool FormWidget::event(QEvent* e) {
  // The native window is new and not mapped yet: the moment to state what the window manager
  // reads when it maps it.
  if (e->type() == QEvent::WinIdChange) form_.ApplyTaskbarState();
  return QWidget::event(e);
}

void FormWidget::closeEvent(QCloseEvent* e) {
  // The window manager's close: the form decides through its own unload.
  e->ignore();
  form_.Unload(vbFormControlMenu);
}

void FormWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The native window exists from the first show on; its exposes say the server has mapped it.
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
  form_.ApplyGrab();
}

bool FormWidget::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Expose && form_.grab_keyboard_ && !form_.grab_held_) form_.ApplyGrab();
  return QWidget::eventFilter(watched, e);
}

void FormWidget::hideEvent(QHideEvent* e) {
  // No longer visible: the form lets the keyboard go, stops asking for it and stays where it is.
  form_.ApplyGrab();
  QWidget::hideEvent(e);
}

int ButtonCode(Qt::MouseButtons b) {
  int code = 0;
  if (b & Qt::LeftButton) code |= vbLeftButton;
  if (b & Qt::RightButton) code |= vbRightButton;
  if (b & Qt::MiddleButton) code |= vbMiddleButton;
  return code;
}

int16_t ShiftState(Qt::KeyboardModifiers m) {
  int16_t s = 0;
  if (m & Qt::ShiftModifier) s |= vbShiftMask;
  if (m & Qt::ControlModifier) s |= vbCtrlMask;
  if (m & Qt::AltModifier) s |= vbAltMask;
  return s;
}

// --- Form ----------------------------------------------------------------------------------

Form::Form(std::string caption) : hwnd_(Forms().next++), caption_(std::move(caption)) {
  InstallKeyPreview();
  widget_ = std::make_unique<FormWidget>(*this);
  grab_retry_ = std::make_unique<QTimer>();
  grab_retry_->setInterval(kGrabRetryMs);
  QObject::connect(grab_retry_.get(), &QTimer::timeout, [this] { ApplyGrab(); });
  widget_->setWindowTitle(QString::fromStdString(caption_));
  SetBackColor(back_color_);
  Forms().all[hwnd_] = this;
}

Form::~Form() {
  Forms().all.erase(hwnd_);
  caption_lock_.reset();
  if (modal_loop_) modal_loop_->quit();
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  Register();
  OnLoad();
}

void Form::Show() {
  Load();
  if (!loaded_) return;  // OnLoad unloaded it again
  widget_->show();
}

void Form::ShowModal() {
  Load();
  if (!loaded_) return;
  widget_->setWindowModality(Qt::ApplicationModal);
  widget_->show();
  QEventLoop loop;
  modal_loop_ = &loop;
  if (loaded_) loop.exec();
  modal_loop_ = nullptr;
  if (widget_) widget_->setWindowModality(Qt::NonModal);
}

void Form::Hide() {
  widget_->hide();
}

bool Form::Unload(int unload_mode) {
  if (!loaded_) return false;
  int cancel = 0;
  OnQueryUnload(cancel, unload_mode);
  if (cancel || !loaded_) return false;
  OnUnload(cancel);
  if (cancel || !loaded_) return false;
  loaded_ = false;
  for (Timer* t : timers_) t->SetEnabled(false);
  widget_->hide();
  caption_lock_.reset();
  if (modal_loop_) modal_loop_->quit();
  if (Forms().run_loop && !AnyLoaded()) Forms().run_loop->quit();
  return true;
}

bool Form::Visible() const {
  return widget_->isVisible();
}

void Form::Register() {
  caption_lock_.reset();
  if (loaded_ && !caption_.empty()) caption_lock_ = std::make_unique<CaptionLock>(caption_, hwnd_);
}

void Form::SetCaption(std::string_view utf8) {
  caption_ = std::string(utf8);
  widget_->setWindowTitle(QString::fromStdString(caption_));
  Register();
}

void Form::SetBorderless(bool on) {
  widget_->setWindowFlag(Qt::FramelessWindowHint, on);
}

void Form::SetShowInTaskbar(bool on) {
  show_in_taskbar_ = on;
  if (widget_->testAttribute(Qt::WA_WState_Created) && !widget_->isVisible()) ApplyTaskbarState();
}

void Form::ApplyTaskbarState() {
  if (!show_in_taskbar_ && widget_->isWindow()) x11::SkipTaskbar(widget_->winId());
}

void Form::SetOverDesktop(bool on) {
  over_desktop_ = on;
  // As screen savers do: a window the manager does not manage gets no frame and no task-bar
  // button and stays above its panels, while a fullscreen window it manages drops under them
  // as soon as another window takes the focus.
  widget_->setWindowFlag(Qt::X11BypassWindowManagerHint, on);
}

void Form::SetGrabKeyboard(bool on) {
  grab_keyboard_ = on;
  ApplyGrab();
}

void Form::ApplyGrab() {
  const bool wanted = grab_keyboard_ && widget_->isVisible();
  if (wanted) {
    // Grabbing anew through the widget would let the held grab go first, for a moment another
    // client could take it in: a grab held is renewed on the window alone.
    if (QWidget::keyboardGrabber() != widget_.get()) widget_->grabKeyboard();
    // X refuses the grab until the server has mapped the window, which is after the show event,
    // and while another client holds the keyboard: the window's exposes and the retry ask again.
    QWindow* window = widget_->windowHandle();
    grab_held_ = window && window->setKeyboardGrabEnabled(true);
    // The first try comes before the window is mapped; a later refusal may be a window another
    // client unmapped, which X never gives the keyboard to.
    if (!grab_held_ && over_desktop_ && window && grab_retry_->isActive())
      x11::MapAgainIfUnmapped(widget_->winId());
    if (!grab_retry_->isActive()) grab_retry_->start();
  } else {
    if (QWidget::keyboardGrabber() == widget_.get()) widget_->releaseKeyboard();
    grab_held_ = false;
    grab_retry_->stop();
  }
  // Only a form holding the keyboard comes back on top: one that lets it go (for a dialog of its
  // own) lets that dialog come above it, and one refused it leaves the screen to the client that
  // holds it, instead of taking turns with it on top.
  if (over_desktop_ && wanted && grab_held_) {
    if (!keep_above_) keep_above_ = std::make_unique<x11::KeepAbove>(widget_->winId());
  } else {
    keep_above_.reset();
  }
}

void Form::SetBackColor(gdi::COLORREF color) {
  back_color_ = color;
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Window, gdi::ToQColor(color));
  widget_->setPalette(pal);
  widget_->setAutoFillBackground(true);
}

void Form::Move(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

int Form::Left() const {
  return widget_->x();
}
int Form::Top() const {
  return widget_->y();
}
int Form::Width() const {
  return widget_->width();
}
int Form::Height() const {
  return widget_->height();
}

Form* Form::FromHandle(HWND hwnd) {
  auto it = Forms().all.find(hwnd);
  return it != Forms().all.end() ? it->second : nullptr;
}

Form* Form::FindLoaded(std::string_view caption) {
  for (auto& [h, f] : Forms().all)
    if (f->Loaded() && f->Caption() == caption) return f;
  return nullptr;
}

// --- The event loop and the program ---------------------------------------------------------

void DoEvents() {
  gdi::RecordYield();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunUntilNoForms() {
  if (!AnyLoaded()) return;
  QEventLoop loop;
  QEventLoop* outer = Forms().run_loop;
  Forms().run_loop = &loop;
  loop.exec();
  Forms().run_loop = outer;
}

namespace {

EndHandler& CurrentEnd() {
  static EndHandler h;
  return h;
}

[[noreturn]] void EndProcess() {
  std::fflush(nullptr);
  std::_Exit(0);
}

MsgBoxHandler& CurrentMsgBox() {
  static MsgBoxHandler h;
  return h;
}

}  // namespace

void End() {
  if (EndHandler h = CurrentEnd()) h();
  EndProcess();
}

EndHandler SetEndHandler(EndHandler handler) {
  EndHandler old = std::move(CurrentEnd());
  CurrentEnd() = std::move(handler);
  return old;
}

int MsgBox(std::string_view text, int buttons, std::string_view title) {
  MsgBoxCall call{std::string(text), buttons, std::string(title)};
  if (const MsgBoxHandler& h = CurrentMsgBox()) return h(call);
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(call.title), QString::fromStdString(call.text),
                  QMessageBox::Ok);
  if ((buttons & 0x70) == vbExclamation) box.setIcon(QMessageBox::Warning);
  box.exec();
  return vbOK;
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
  MsgBoxHandler old = std::move(CurrentMsgBox());
  CurrentMsgBox() = std::move(handler);
  return old;
}

int ScreenWidthPx() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int ScreenHeightPx() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

}  // namespace mv::tk
