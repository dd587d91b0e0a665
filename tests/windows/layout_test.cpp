// Every caption of the two windows stands whole in the fonts the windows use: inside its own box,
// inside the panels that hold it, and clear of every control that lies over it.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/windows/windows_fixture.h"
#include "windows/schedule_window.h"
#include "windows/settings_window.h"

namespace mv::windows::testing {
namespace {

// Where a label's text stands, in the label's pixels: across, the advance of the text where the
// label puts it and any ink beyond it; down, the ink of its glyphs.
QRect TextRect(const QLabel* l) {
  const QFontMetrics fm(l->font());
  const QRect box = l->contentsRect();
  const QRect placed = l->style()->itemTextRect(fm, box, static_cast<int>(l->alignment()), true, l->text());
  const QRect ink = fm.tightBoundingRect(l->text()).translated(placed.left(), placed.top() + fm.ascent());
  const int left = std::min(placed.left(), ink.left()), right = std::max(placed.right(), ink.right());
  return {left, ink.top(), right - left + 1, ink.height()};
}

bool Opaque(const QWidget* w) {
  const auto* l = qobject_cast<const QLabel*>(w);
  return !l || l->autoFillBackground() || l->frameWidth() > 0;
}

std::string Name(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return "\"" + l->text().toStdString() + "\"";
  return std::string(w->metaObject()->className());
}

std::string Where(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Each visible caption of the window that is cut, and what cuts it.
std::vector<std::string> CutTexts(QWidget* window) {
  std::vector<std::string> cut;
  for (const QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(window) || l->text().isEmpty()) continue;
    const std::string text = Name(l);
    QRect r = TextRect(l);
    const size_t before = cut.size();
    if (!l->contentsRect().contains(r))
      cut.push_back(text + " needs " + Where(r) + ", its box is " + Where(l->contentsRect()));
    // Up through the parents: each clips its children, and what lies over the branch hides it.
    for (const QWidget *child = l, *parent = l->parentWidget(); parent && cut.size() == before;
         child = parent, parent = parent->parentWidget()) {
      r.translate(child->pos());
      if (child->isWindow()) break;
      if (!parent->rect().contains(r))
        cut.push_back(text + " at " + Where(r) + " leaves its panel " + Where(parent->rect()));
      const QObjectList& siblings = parent->children();
      for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(child)) + 1; i < siblings.size(); ++i) {
        const auto* over = qobject_cast<const QWidget*>(siblings[i]);
        if (!over || over->isWindow() || !over->isVisibleTo(window)) continue;
        QRect covers = over->geometry();
        if (!Opaque(over)) covers = TextRect(static_cast<const QLabel*>(over)).translated(over->pos());
        if (covers.intersects(r))
          cut.push_back(text + " at " + Where(r) + " is covered by " + Name(over) + " at " + Where(covers));
      }
    }
  }
  return cut;
}

class LayoutTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    ReadStored();
    for (int g : {0, 1}) PutList(g, {"C:\\a.bmp", "C:\\b.bmp"});
  }
};

TEST_F(LayoutTest, TheWindowsUseTheJapaneseGothicFaces) {
  SettingsWindow w(b);
  w.Load();
  EXPECT_EQ(QFontInfo(w.lbl_Cmd(9).label()->font()).family(), "IPAPGothic");
  EXPECT_EQ(QFontInfo(w.List_1->list()->font()).family(), "IPAPGothic");
  ScheduleWindow t(b);
  t.Load();
  EXPECT_EQ(QFontInfo(t.List_1->list()->font()).family(), "IPAGothic");
}

TEST_F(LayoutTest, NoCaptionIsCutOffInEitherWindow) {
  SettingsWindow w(b);
  ShowActive(w);
  // Everything the window can show at once: the remove button, and the widest values (the size
  // of a picture under 10000 pixels a side).
  ClickRow(*w.List_1, 0);
  w.lbl_Kensu->SetCaption("32767 件");
  w.F_Size->SetCaption("Size ： 9999 * 9999");
  w.lbl_Time->SetCaption("10");
  w.lbl_Kaiten->SetCaption("5");
  w.lbl_Trans->SetCaption("255");
  for (const std::string& c : CutTexts(w.widget())) ADD_FAILURE() << "settings: " << c;

  ScheduleWindow t(b);
  ShowActive(t);
  ClickAt(t.lbl_1(3).widget(), {4, 6});  // both lists
  ClickRow(*t.List_1, 0);
  for (const std::string& c : CutTexts(t.widget())) ADD_FAILURE() << "schedule: " << c;
  t.Unload();
  w.Unload();
}

}  // namespace
}  // namespace mv::windows::testing
