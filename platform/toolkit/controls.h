// Controls that lie inside a form or inside a picture box: panels (picture boxes with a sunken
// border and children), images, labels (also used as buttons), list boxes, an editable combo box
// and scroll bars, with the custom mouse pointer.
//
// Stacking follows the classic toolkit: inside one parent, images lie under labels and both lie
// under the windowed controls (panels, lists, combo boxes, scroll bars); inside one layer, a
// control made later lies over one made earlier.
//
// Events come only from the user: a value, text or selection the program sets raises nothing.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/toolkit.h"

class QLabel;
class QListWidget;
class QComboBox;
class QScrollBar;
class QFrame;

namespace mv::tk {

class Panel;

// Where a control lies: a form's or a picture box's drawing area. Positions are that area's pixels.
class Container {
 public:
  Container(Form& form) : w_(form.widget()) {}
  Container(PictureBox& box) : w_(box.widget()) {}
  Container(Panel& panel);
  QWidget* widget() const { return w_; }

 private:
  QWidget* w_;
};

// A picture as controls show it (shared, like a control's Picture property).
using Picture = QImage;
// A mouse event: button (vbLeftButton ...), shift (vbShiftMask ...), x and y in the control's pixels.
using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

// Font helper: a face name as the windows give it (the Japanese gothic faces map to the IPA
// gothic fonts) at a size in pixels.
QFont FontOf(std::string_view name, int pixel_size);

// What every control has: place, visibility, enabled state, mouse pointer, tool tip, index.
class Control {
 public:
  Control() = default;
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void Move(int left, int top, int width, int height);
  void Move(int left, int top);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetVisible(bool on);
  bool Visible() const { return visible_; }
  // A disabled control draws dimmed and takes no mouse or key input.
  void SetEnabled(bool on);
  bool Enabled() const;
  // The pointer shown over the control (the custom cursor); the arrow until set.
  void SetMouseIcon(const QCursor& cursor);
  void SetToolTip(std::string_view utf8);
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  QWidget* widget() const { return widget_.data(); }

 protected:
  enum Layer { kImageLayer = 0, kLabelLayer = 1, kWindowedLayer = 2 };
  // Puts the widget into its parent at its place in the stacking order.
  void Attach(QWidget* w, Layer layer);

 private:
  QPointer<QWidget> widget_;
  int index_ = 0;
  bool visible_ = true;
};

// Controls told apart by Index (Img_Group(0), Img_Group(1), ...): made one by one with Add, or
// at chosen indexes with Put, which may leave gaps that `has` tells apart.
template <class C>
class Indexed {
 public:
  template <class... Args>
  C& Add(Args&&... args) {
    return Put(size(), std::forward<Args>(args)...);
  }
  template <class... Args>
  C& Put(int i, Args&&... args) {
    const auto at = static_cast<size_t>(i);
    if (items_.size() <= at) items_.resize(at + 1);
    items_[at] = std::make_unique<C>(std::forward<Args>(args)...);
    items_[at]->SetIndex(i);
    return *items_[at];
  }
  C& operator()(int i) { return *items_.at(static_cast<size_t>(i)); }
  const C& operator()(int i) const { return *items_.at(static_cast<size_t>(i)); }
  // One past the highest index.
  int size() const { return static_cast<int>(items_.size()); }
  bool has(int i) const { return i >= 0 && i < size() && items_[static_cast<size_t>(i)] != nullptr; }

 private:
  std::vector<std::unique_ptr<C>> items_;
};

// A picture box inside a container, with the default single border (a 2-pixel sunken edge) or
// none; its children lie in the drawing area inside the border. Its persistent image is the
// picture box's (hDC, Refresh, DrawBorder ...).
class Panel : public Control {
 public:
  Panel(Form& form, Container parent, bool border);
  PictureBox& Box() { return box_; }
  // Outer place and size, border included; the drawing area is 4 pixels smaller with a border.
  void Move(int left, int top, int width, int height);
  // Shows what was drawn on the persistent image (no pacing: it is not an animation).
  void Update();
  bool Bordered() const { return frame_ != nullptr; }

 private:
  friend class Container;
  PictureBox box_;
  QFrame* frame_ = nullptr;
};

// An image control: shows its picture, stretched to its size or at the picture's own size.
class Image : public Control {
 public:
  explicit Image(Container parent);
  void SetPicture(const Picture& picture);
  const Picture& GetPicture() const { return picture_; }
  void SetStretch(bool on);

  MouseHandler OnMouseDown, OnMouseUp, OnMouseMove;

 private:
  friend class ImageWidget;
  Picture picture_;
  bool stretch_ = false;
};

// A label: a caption, transparent or on its back colour, optionally with a sunken border. Any
// mouse button presses it; the release comes to the label pressed, wherever the pointer is.
class TextLabel : public Control {
 public:
  enum class Align { Left, Center, Right };
  explicit TextLabel(Container parent);
  void SetCaption(std::string_view utf8);
  const std::string& Caption() const { return caption_; }
  void SetFont(std::string_view name, int pixel_size);
  void SetForeColor(gdi::COLORREF color);
  gdi::COLORREF ForeColor() const { return fore_color_; }
  void SetBackColor(gdi::COLORREF color);
  gdi::COLORREF BackColor() const { return back_color_; }
  void SetTransparent(bool on);
  void SetAlignment(Align align);
  void SetBorder(bool on);
  // With AutoSize the label takes its text's size whenever the caption or the font changes.
  void SetAutoSize(bool on);
  // Breaks the caption into lines at the label's width.
  void SetWordWrap(bool on);
  // Blank pixels before the text, inside the label's box: they take the mouse as the text does.
  void SetIndent(int px);
  // With AutoSize, room also for glyphs whose ink reaches past their advance (on by default);
  // off, the label is exactly as wide as the text's advance.
  void SetFitInk(bool on);
  QLabel* label() const;

  MouseHandler OnMouseDown, OnMouseUp, OnMouseMove;

 private:
  void Restyle();
  std::string caption_;
  gdi::COLORREF fore_color_ = 0, back_color_ = 0x00C0C0C0;
  bool transparent_ = true;
  bool auto_size_ = false;
  bool fit_ink_ = true;
};

// A list box: one selectable row at a time, in the order added. OnClick runs when the user
// changes the selected row (mouse or keys) and when the user clicks the row already selected.
// Each row keeps a tag of bytes beside its text (the stored form of the row, say).
class ListBox : public Control {
 public:
  explicit ListBox(Container parent);
  void AddItem(std::string_view utf8, std::string tag = {});
  // Removes the row; afterwards no row is selected.
  void RemoveItem(int index);
  void Clear();
  int ListCount() const;
  std::string List(int index) const;
  const std::string& ItemTag(int index) const;
  // The selected row, -1 for none; setting it raises no OnClick.
  int ListIndex() const;
  void SetListIndex(int index);
  void SetFont(std::string_view name, int pixel_size);
  // Every row exactly this many pixels high.
  void SetRowHeight(int px);
  // Rows scroll sideways over this width in pixels (a horizontal scroll bar shows when it is
  // wider than the list).
  void SetHorizontalExtent(int px);
  QListWidget* list() const;

  std::function<void()> OnClick;

 private:
  friend class ListWidget;
  void UserChanged();
  std::vector<std::string> tags_;
  int row_height_ = 0;
  int extent_ = 0;
};

// An editable drop-down combo box: its text is free, the items only fill it when chosen. Adding
// items keeps the text; typed text is never added as an item.
class ComboBox : public Control {
 public:
  explicit ComboBox(Container parent);
  void AddItem(std::string_view utf8);
  int ListCount() const;
  std::string Text() const;
  void SetText(std::string_view utf8);
  void SetFont(std::string_view name, int pixel_size);
  QComboBox* combo() const;
};

// A scroll bar from Min at the top (left) to Max at the bottom (right); Min may be greater than
// Max, and then the top arrow raises the value. OnChange runs when the user has changed the
// value, OnScroll while the user drags the thumb.
class ScrollBar : public Control {
 public:
  ScrollBar(Container parent, bool vertical);
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetLargeChange(int step);
  // False (and nothing changes) for a value outside Min..Max.
  bool SetValue(int value);
  int Value() const;

  std::function<void()> OnChange, OnScroll;

 private:
  int ToValue(int pos) const;
  int ToPos(int value) const;
  QScrollBar* bar() const;
  int min_ = 0, max_ = 32767;
};

// A mouse pointer from a picture (with transparency) and its hot spot.
QCursor MakeCursor(const Picture& picture, int hot_x, int hot_y);

}  // namespace mv::tk
