// Panels, images, labels, list boxes, the combo box and scroll bars on Qt widgets.
#include "platform/toolkit/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/gdi/qt_color.h"
#include "platform/toolkit/form_widget.h"

namespace mv::tk {

namespace {

// A dynamic property that stores a control's Layer on its widget, so LayerOf can read it back when
// siblings are stacked.
const char* const kLayerProperty = "mvLayer";

QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A widget without the property gets its layer from its type: 1 for a QLabel and 2 for anything
// else.
int LayerOf(const QWidget* w) {
  const QVariant v = w->property(kLayerProperty);
  if (v.isValid()) return v.toInt();
  return qobject_cast<const QLabel*>(w) ? 1 : 2;  // the toolkit's own labels, picture boxes
}

}  // namespace

// The two pairs of font names listed are replaced by the families given. The pixel size is raised
// to at least 1, and subpixel antialiasing is turned off.
QFont FontOf(std::string_view name, int pixel_size) {
  QString family = Q(name);
  if (name == "ＭＳ Ｐゴシック" || name == "MS PGothic") family = "IPAPGothic";
  if (name == "ＭＳ ゴシック" || name == "MS Gothic") family = "IPAGothic";
  QFont f(family);
  f.setPixelSize(std::max(pixel_size, 1));
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  return f;
}

// Wraps the panel's inner box widget, so child controls go inside the border frame when there is
// one.
Container::Container(Panel& panel) : w_(panel.box_.widget()) {}

// --- Control -----------------------------------------------------------------------------------

Control::~Control() {
  // Deleting the widget also deletes the Qt children it owns.
  delete widget_.data();
}

// Stores the layer on the widget, then stacks it directly under the first sibling of a higher
// layer, or on top when there is none; top-level windows among the children are ignored. A layer-1
// widget made after a layer-2 one ends up under it, and among equal layers the newest is on top.
void Control::Attach(QWidget* w, Layer layer) {
  widget_ = w;
  w->setProperty(kLayerProperty, static_cast<int>(layer));
  // Under the first sibling of a higher layer, else on top.
  QWidget* above = nullptr;
  if (QWidget* parent = w->parentWidget()) {
    for (QObject* o : parent->children()) {
      auto* sib = qobject_cast<QWidget*>(o);
      if (sib && sib != w && !sib->isWindow() && LayerOf(sib) > layer) {
        above = sib;
        break;
      }
    }
  }
  if (above)
    w->stackUnder(above);
  else
    w->raise();
  w->show();
}

// Negative sizes become 0. A control without a widget ignores moves, and the getters below read 0
// for it.
void Control::Move(int left, int top, int width, int height) {
  if (widget_) widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}
void Control::Move(int left, int top) {
  if (widget_) widget_->move(left, top);
}
int Control::Left() const {
  return widget_ ? widget_->x() : 0;
}
int Control::Top() const {
  return widget_ ? widget_->y() : 0;
}
int Control::Width() const {
  return widget_ ? widget_->width() : 0;
}
int Control::Height() const {
  return widget_ ? widget_->height() : 0;
}
void Control::SetVisible(bool on) {
  // visible_ keeps the requested state even when there is no widget.
  visible_ = on;
  if (widget_) widget_->setVisible(on);
}
void Control::SetEnabled(bool on) {
  if (widget_) widget_->setEnabled(on);
}
bool Control::Enabled() const {
  return widget_ && widget_->isEnabled();
}
void Control::SetMouseIcon(const QCursor& cursor) {
  if (widget_) widget_->setCursor(cursor);
}
void Control::SetToolTip(std::string_view utf8) {
  if (widget_) widget_->setToolTip(Q(utf8));
}

// --- Panel -------------------------------------------------------------------------------------

Panel::Panel(Form& form, Container parent, bool border) : box_(form) {
  // With a border, a sunken frame with a 2-pixel line becomes the outer widget and holds the box.
  // Without one, the box is parented directly. Either way, the outer widget is the one that gets
  // stacked.
  QWidget* outer = box_.widget();
  if (border) {
    frame_ = new QFrame(parent.widget());
    frame_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    frame_->setLineWidth(2);
    outer = frame_;
    box_.widget()->setParent(frame_);
    box_.widget()->show();
  } else {
    outer->setParent(parent.widget());
  }
  Attach(outer, kWindowedLayer);
}

void Panel::Move(int left, int top, int width, int height) {
  // The box is inset by the 2-pixel line on each side, so a 100×50 panel at (10,10) gets its box
  // at (2,2) sized 96×46 inside the frame.
  if (frame_) {
    frame_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    box_.Move(2, 2, width - 4, height - 4);
  } else {
    box_.Move(left, top, width, height);
  }
}

void Panel::Update() {
  if (QWidget* w = box_.widget()) w->update();
}

// --- Image -------------------------------------------------------------------------------------

class ImageWidget : public QWidget {
 public:
  ImageWidget(Image& image, QWidget* parent) : QWidget(parent), image_(image) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Without stretch, the picture is drawn at its own size from the top-left corner. SetPicture
    // has already sized the widget to match.
    if (image_.picture_.isNull()) return;
    QPainter p(this);
    if (image_.stretch_)
      p.drawImage(rect(), image_.picture_);
    else
      p.drawImage(0, 0, image_.picture_);
  }
  // Press and release pass the one button that changed, while move passes all the buttons held.
  void mousePressEvent(QMouseEvent* e) override { Send(image_.OnMouseDown, ButtonCode(e->button()), e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Send(image_.OnMouseUp, ButtonCode(e->button()), e); }
  void mouseMoveEvent(QMouseEvent* e) override { Send(image_.OnMouseMove, ButtonCode(e->buttons()), e); }

 private:
  // Events are accepted even when no handler is set, so they do not travel on to the parent
  // widget.
  void Send(const MouseHandler& h, int button, QMouseEvent* e) {
    e->accept();
    const QPointF p = e->position();
    if (h) h(button, ShiftState(e->modifiers()), float(p.x()), float(p.y()));
  }
  Image& image_;
};

Image::Image(Container parent) {
  Attach(new ImageWidget(*this, parent.widget()), kImageLayer);
}

void Image::SetPicture(const Picture& picture) {
  picture_ = picture;
  // With stretch off, the control takes the picture's pixel size at its current position. With
  // stretch on, it keeps its size and paintEvent scales the picture into it.
  if (!stretch_ && !picture_.isNull()) Move(Left(), Top(), picture_.width(), picture_.height());
  if (widget()) widget()->update();
}

void Image::SetStretch(bool on) {
  stretch_ = on;
  if (widget()) widget()->update();
}

// --- TextLabel ---------------------------------------------------------------------------------

namespace {

class TextLabelWidget : public QLabel {
 public:
  TextLabelWidget(TextLabel& label, QWidget* parent) : QLabel(parent), label_(label) {
    setMouseTracking(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { Send(label_.OnMouseDown, ButtonCode(e->button()), e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Send(label_.OnMouseUp, ButtonCode(e->button()), e); }
  void mouseMoveEvent(QMouseEvent* e) override { Send(label_.OnMouseMove, ButtonCode(e->buttons()), e); }

 private:
  void Send(const MouseHandler& h, int button, QMouseEvent* e) {
    e->accept();
    const QPointF p = e->position();
    if (h) h(button, ShiftState(e->modifiers()), float(p.x()), float(p.y()));
  }
  TextLabel& label_;
};

// The label takes its text's size, with room for glyphs whose ink reaches past their advance
// when `with_ink`.
void FitToText(QLabel* w, bool with_ink) {
  // adjustSize sizes the label to the text's advance. With `with_ink`, the width then grows to the
  // right edge of the ink plus both margins, so a glyph whose ink reaches 3 pixels past the
  // advance widens the label by 3. Wrapped or empty text keeps adjustSize's result.
  w->adjustSize();
  if (!with_ink || w->wordWrap() || w->text().isEmpty()) return;
  const QMargins m = w->contentsMargins();
  const int ink = m.left() + w->fontMetrics().tightBoundingRect(w->text()).right() + 1 + m.right();
  if (ink > w->width()) w->resize(ink, w->height());
}

}  // namespace

// Plain text with no margin or indent, aligned top-left, so the caption starts at the widget's
// corner. Restyle then applies the initial colours.
TextLabel::TextLabel(Container parent) {
  auto* w = new TextLabelWidget(*this, parent.widget());
  w->setTextFormat(Qt::PlainText);
  w->setMargin(0);
  w->setIndent(0);
  w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Attach(w, kLabelLayer);
  Restyle();
}

QLabel* TextLabel::label() const {
  return static_cast<QLabel*>(widget());
}

// Colours, background fill and auto size are all applied here, so each setter below only changes
// its field and calls Restyle.
void TextLabel::Restyle() {
  QLabel* w = label();
  if (!w) return;
  QPalette pal = w->palette();
  // A disabled label keeps its colours but dims its text, as the classic look does.
  for (auto group : {QPalette::Active, QPalette::Inactive})
    pal.setColor(group, QPalette::WindowText, gdi::ToQColor(fore_color_));
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  pal.setColor(QPalette::Window, gdi::ToQColor(back_color_));
  w->setPalette(pal);
  // A transparent label does not fill its background, so whatever lies under it shows through.
  w->setAutoFillBackground(!transparent_);
  if (auto_size_) FitToText(w, fit_ink_);
}

void TextLabel::SetCaption(std::string_view utf8) {
  // caption_ keeps the text even when there is no widget.
  caption_ = std::string(utf8);
  if (QLabel* w = label()) {
    w->setText(Q(caption_));
    if (auto_size_) FitToText(w, fit_ink_);
  }
}

void TextLabel::SetFont(std::string_view name, int pixel_size) {
  if (QLabel* w = label()) {
    w->setFont(FontOf(name, pixel_size));
    if (auto_size_) FitToText(w, fit_ink_);
  }
}

void TextLabel::SetForeColor(gdi::COLORREF color) {
  fore_color_ = color;
  Restyle();
}
void TextLabel::SetBackColor(gdi::COLORREF color) {
  back_color_ = color;
  Restyle();
}
void TextLabel::SetTransparent(bool on) {
  transparent_ = on;
  Restyle();
}
void TextLabel::SetAutoSize(bool on) {
  auto_size_ = on;
  Restyle();
}

void TextLabel::SetAlignment(Align align) {
  if (QLabel* w = label()) {
    const Qt::Alignment h = align == Align::Left     ? Qt::AlignLeft
                            : align == Align::Center ? Qt::AlignHCenter
                                                     : Qt::AlignRight;
    // Only the horizontal alignment changes; the text always stays at the top.
    w->setAlignment(h | Qt::AlignTop);
  }
}

void TextLabel::SetBorder(bool on) {
  if (QLabel* w = label()) {
    w->setFrameStyle(on ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
    w->setLineWidth(on ? 2 : 0);
    // A frame changes the contents margins, so the fitted size is recomputed.
    if (auto_size_) FitToText(w, fit_ink_);
  }
}

void TextLabel::SetWordWrap(bool on) {
  if (QLabel* w = label()) w->setWordWrap(on);
}

void TextLabel::SetFitInk(bool on) {
  fit_ink_ = on;
  if (QLabel* w = label(); w && auto_size_) FitToText(w, fit_ink_);
}

void TextLabel::SetIndent(int px) {
  if (QLabel* w = label()) {
    // The indent is a left contents margin, and negative values become 0.
    w->setContentsMargins(std::max(px, 0), 0, 0, 0);
    if (auto_size_) FitToText(w, fit_ink_);
  }
}

// --- ListBox -----------------------------------------------------------------------------------

namespace {

// Rows of one fixed height, as wide as the horizontal extent asks.
class RowDelegate : public QStyledItemDelegate {
 public:
  // height_ and extent_ refer to the ListBox's own fields, so they are read again at each
  // sizeHint. SetRowHeight and SetHorizontalExtent therefore need only a relayout.
  RowDelegate(const int& height, const int& extent, QObject* parent)
      : QStyledItemDelegate(parent), height_(height), extent_(extent) {}
  // A height or extent of 0 or less leaves Qt's hint as it is. The extent only widens rows and
  // never narrows them.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (height_ > 0) s.setHeight(height_);
    if (extent_ > 0) s.setWidth(std::max(s.width(), extent_));
    return s;
  }

 private:
  const int& height_;
  const int& extent_;
};

}  // namespace

class ListWidget : public QListWidget {
 public:
  ListWidget(ListBox& box, QWidget* parent) : QListWidget(parent), box_(box) {}

 protected:
  // A click on the row already selected counts as a click too.
  void mousePressEvent(QMouseEvent* e) override {
    // No selection change comes when the row clicked is already selected, so this sends the click
    // itself. It does so only when the press hit that row and the selection did not move.
    const int before = box_.ListIndex();
    QListWidget::mousePressEvent(e);
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && at.row() == before && box_.ListIndex() == before) box_.UserChanged();
  }

 private:
  ListBox& box_;
};

ListBox::ListBox(Container parent) {
  auto* w = new ListWidget(*this, parent.widget());
  // Single selection, a sunken 2-pixel frame, uniform rows and per-pixel horizontal scrolling. The
  // delegate sets the rows' size.
  w->setSelectionMode(QAbstractItemView::SingleSelection);
  w->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  w->setLineWidth(2);
  w->setUniformItemSizes(true);
  w->setSpacing(0);
  w->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  w->setItemDelegate(new RowDelegate(row_height_, extent_, w));
  // A mouse press makes the row current first and selects it afterwards, so the current row is
  // not yet the selected one when currentRowChanged comes; the click runs once the selection has
  // landed, for the mouse and the keys alike. Programmatic changes block the list's signals.
  QObject::connect(w, &QListWidget::itemSelectionChanged, [this] { UserChanged(); });
  Attach(w, kWindowedLayer);
}

QListWidget* ListBox::list() const {
  return static_cast<QListWidget*>(widget());
}

void ListBox::UserChanged() {
  if (OnClick) OnClick();
}

void ListBox::AddItem(std::string_view utf8, std::string tag) {
  QListWidget* w = list();
  if (!w) return;
  // With signals blocked, adding never fires OnClick. tags_ grows in step with the rows, so index
  // i names the same item in both.
  const QSignalBlocker block(w);
  w->addItem(Q(utf8));
  tags_.push_back(std::move(tag));
}

void ListBox::RemoveItem(int index) {
  QListWidget* w = list();
  if (!w || index < 0 || index >= w->count()) return;
  const QSignalBlocker block(w);
  // takeItem gives up ownership, so the item is deleted here. Afterwards no row is current or
  // selected, and OnClick does not fire.
  delete w->takeItem(index);
  tags_.erase(tags_.begin() + index);
  w->setCurrentRow(-1);
  w->clearSelection();
}

void ListBox::Clear() {
  QListWidget* w = list();
  if (!w) return;
  const QSignalBlocker block(w);
  w->clear();
  tags_.clear();
}

int ListBox::ListCount() const {
  return list() ? list()->count() : 0;
}

std::string ListBox::List(int index) const {
  QListWidget* w = list();
  // An index out of range gives an empty string.
  if (!w || index < 0 || index >= w->count()) return {};
  return w->item(index)->text().toStdString();
}

const std::string& ListBox::ItemTag(int index) const {
  static const std::string none;
  // An index out of range returns a static empty string, so the reference can always be read.
  return index >= 0 && index < static_cast<int>(tags_.size()) ? tags_[static_cast<size_t>(index)] : none;
}

int ListBox::ListIndex() const {
  QListWidget* w = list();
  if (!w) return -1;
  // The result is the selected row, not the current one. It is -1 when nothing is selected or
  // there is no widget.
  const QModelIndexList selected = w->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void ListBox::SetListIndex(int index) {
  QListWidget* w = list();
  if (!w) return;
  const QSignalBlocker block(w);
  // With single selection, setCurrentRow also selects the row. Any index out of range, such as -1,
  // clears both the current row and the selection. OnClick does not fire either way.
  if (index < 0 || index >= w->count()) {
    w->setCurrentRow(-1);
    w->clearSelection();
  } else {
    w->setCurrentRow(index);
  }
}

void ListBox::SetFont(std::string_view name, int pixel_size) {
  if (QListWidget* w = list()) w->setFont(FontOf(name, pixel_size));
}

void ListBox::SetRowHeight(int px) {
  row_height_ = px;
  // doItemsLayout makes the list ask the delegate for row sizes again.
  if (QListWidget* w = list()) w->doItemsLayout();
}

void ListBox::SetHorizontalExtent(int px) {
  // Without a widget the value is stored as given. With one, the frame on both sides is taken off,
  // so 300 with a frame width of 2 gives rows 296 wide.
  extent_ = px;
  if (QListWidget* w = list()) {
    // The extent counts from the list's outer edge; the rows start inside the border.
    extent_ = std::max(0, px - 2 * w->frameWidth());
    w->doItemsLayout();
  }
}

// --- ComboBox ----------------------------------------------------------------------------------

ComboBox::ComboBox(Container parent) {
  auto* w = new QComboBox(parent.widget());
  // The box is editable, but typed text is never added as an item. The minimum sizes of 1 let Move
  // make the control as small as it asks.
  w->setEditable(true);
  w->setInsertPolicy(QComboBox::NoInsert);
  w->setMinimumSize(1, 1);
  w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  w->setMinimumContentsLength(1);
  Attach(w, kWindowedLayer);
}

QComboBox* ComboBox::combo() const {
  return static_cast<QComboBox*>(widget());
}

void ComboBox::AddItem(std::string_view utf8) {
  QComboBox* w = combo();
  if (!w) return;
  const QSignalBlocker block(w);
  // Qt puts the first item into an empty box's text; the text stays what it was.
  const QString text = w->currentText();
  w->addItem(Q(utf8));
  w->setEditText(text);
}

int ComboBox::ListCount() const {
  return combo() ? combo()->count() : 0;
}

std::string ComboBox::Text() const {
  return combo() ? combo()->currentText().toStdString() : std::string();
}

void ComboBox::SetText(std::string_view utf8) {
  QComboBox* w = combo();
  if (!w) return;
  const QSignalBlocker block(w);
  w->setEditText(Q(utf8));
}

void ComboBox::SetFont(std::string_view name, int pixel_size) {
  if (QComboBox* w = combo()) w->setFont(FontOf(name, pixel_size));
}

// --- ScrollBar ---------------------------------------------------------------------------------

ScrollBar::ScrollBar(Container parent, bool vertical) {
  auto* w = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent.widget());
  // Qt's range runs from 0 to |max - min|, and ToValue and ToPos convert between positions and
  // values. This lets a reversed range, with Min above Max, work too. Single and page steps start
  // at 1.
  w->setRange(0, max_ - min_);
  w->setSingleStep(1);
  w->setPageStep(1);
  // The bar runs on positions 0.. from the top (left); the value is counted from Min.
  QObject::connect(w, &QScrollBar::valueChanged, [this, w](int) {
    // While the thumb is dragged, each change calls OnScroll. Any other change, from arrows, page
    // clicks or keys, calls OnChange, and a drag ends with one OnChange on release.
    if (w->isSliderDown()) {
      if (OnScroll) OnScroll();
    } else if (OnChange) {
      OnChange();
    }
  });
  QObject::connect(w, &QScrollBar::sliderReleased, [this] {
    if (OnChange) OnChange();
  });
  Attach(w, kWindowedLayer);
}

QScrollBar* ScrollBar::bar() const {
  return static_cast<QScrollBar*>(widget());
}

int ScrollBar::ToValue(int pos) const {
  // With Min 10 and Max 0, positions run 0..10 and position 3 is value 7. With Min 0 and Max 10,
  // position 3 is value 3.
  return max_ >= min_ ? min_ + pos : min_ - pos;
}

int ScrollBar::ToPos(int value) const {
  return max_ >= min_ ? value - min_ : min_ - value;
}

void ScrollBar::SetRange(int min, int max) {
  // The current value is kept, clamped into the new range and set with signals blocked. A value of
  // 50 with a new range of 0..20 becomes 20 at position 20.
  const int value = Value();
  min_ = min;
  max_ = max;
  if (QScrollBar* w = bar()) {
    const QSignalBlocker block(w);
    w->setRange(0, std::abs(max_ - min_));
    w->setValue(ToPos(std::clamp(value, std::min(min, max), std::max(min, max))));
  }
}

void ScrollBar::SetLargeChange(int step) {
  // Page steps below 1 become 1.
  if (QScrollBar* w = bar()) w->setPageStep(std::max(step, 1));
}

bool ScrollBar::SetValue(int value) {
  QScrollBar* w = bar();
  // A value outside the range returns false and leaves the bar unchanged. A value that is accepted
  // fires neither OnChange nor OnScroll.
  if (!w || value < std::min(min_, max_) || value > std::max(min_, max_)) return false;
  const QSignalBlocker block(w);
  w->setValue(ToPos(value));
  return true;
}

int ScrollBar::Value() const {
  // Without a widget, the value reads as Min.
  return bar() ? ToValue(bar()->value()) : min_;
}

// --- Cursor ------------------------------------------------------------------------------------

QCursor MakeCursor(const Picture& picture, int hot_x, int hot_y) {
  // A null picture gives the standard arrow. Otherwise the hot spot is (hot_x, hot_y) in the
  // picture's pixels.
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(picture), hot_x, hot_y);
}

}  // namespace mv::tk
