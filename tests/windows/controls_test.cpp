// The toolkit's controls as the windows rely on them: only the user raises events, removal
// leaves no selection, the combo box keeps its text, bars run from Min to Max either way, and
// labels lie over images and under windowed controls.
#include "platform/toolkit/controls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <vector>

#include "tests/support/qt_app.h"
#include "tests/windows/windows_fixture.h"

namespace mv::tk {
namespace {

TEST(FormControlsTest, OnlyTheUserRaisesListClicks) {
  Form form("controls");
  ListBox list(form);
  int clicks = 0;
  list.OnClick = [&] { ++clicks; };
  for (const char* row : {"a", "b", "c"}) list.AddItem(row, std::string("tag-") + row);
  list.SetListIndex(1);
  EXPECT_EQ(list.ListIndex(), 1);
  list.RemoveItem(1);
  EXPECT_EQ(list.ListIndex(), -1);  // not the next row
  EXPECT_EQ(list.ItemTag(1), "tag-c");
  list.Clear();
  EXPECT_EQ(clicks, 0);

  list.AddItem("x");
  list.AddItem("y");
  list.list()->setCurrentRow(1);  // as a click or an arrow key does
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_EQ(list.List(1), "y");
}

// A mouse press makes the row current before it selects it; the click must see the row selected.
TEST(FormControlsTest, AClickOrAKeySeesTheRowItSelected) {
  Form form("controls");
  form.Move(0, 0, 200, 200);
  ListBox list(form);
  list.Move(10, 10, 120, 100);
  for (const char* row : {"a", "b", "c"}) list.AddItem(row);
  std::vector<int> seen;
  list.OnClick = [&] { seen.push_back(list.ListIndex()); };
  windows::testing::ShowActive(form);
  windows::testing::ClickRow(list, 1);
  windows::testing::ClickRow(list, 1);  // the row already selected
  windows::testing::ClickRow(list, 2);
  windows::testing::PressKey(form, Qt::Key_Up);
  windows::testing::PressKey(form, Qt::Key_Home);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 1, 0}));
  form.Unload();
}

TEST(FormControlsTest, TheComboBoxKeepsItsTextWhenFilled) {
  Form form("controls");
  ComboBox combo(form);
  combo.SetText("12");
  for (int i = 0; i <= 30; ++i) combo.AddItem(i == 0 ? "" : std::to_string(i));
  EXPECT_EQ(combo.Text(), "12");
  EXPECT_EQ(combo.ListCount(), 31);
  EXPECT_EQ(combo.combo()->insertPolicy(), QComboBox::NoInsert);
}

TEST(FormControlsTest, ScrollBarsRunFromMinToMaxAndRefuseOtherValues) {
  Form form("controls");
  ScrollBar bar(form, false);
  int changes = 0;
  bar.OnChange = [&] { ++changes; };
  bar.SetRange(1, 255);
  EXPECT_TRUE(bar.SetValue(200));
  EXPECT_FALSE(bar.SetValue(0));
  EXPECT_FALSE(bar.SetValue(256));
  EXPECT_EQ(bar.Value(), 200);
  EXPECT_EQ(changes, 0);
  auto* q = static_cast<QScrollBar*>(bar.widget());
  q->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the right arrow
  EXPECT_EQ(bar.Value(), 201);
  EXPECT_EQ(changes, 1);
}

TEST(FormControlsTest, LabelsLieOverImagesAndUnderWindowedControls) {
  Form form("controls");
  Panel panel(form, form, true);
  panel.Move(0, 0, 100, 50);
  TextLabel label(panel);
  Image image(panel);  // made later, still under the label
  ListBox list(panel);
  TextLabel late(panel);  // made after the list, still under it
  const QObjectList order = panel.Box().widget()->children();
  auto at = [&](QWidget* w) { return order.indexOf(w); };
  EXPECT_LT(at(image.widget()), at(label.widget()));
  EXPECT_LT(at(label.widget()), at(late.widget()));
  EXPECT_LT(at(late.widget()), at(list.widget()));
  // Children count from inside the border.
  EXPECT_EQ(panel.Box().Width(), 96);
  EXPECT_EQ(panel.Box().widget()->pos(), QPoint(2, 2));
}

TEST(FormControlsTest, IndexedControlsKeepTheirIndexesAndGaps) {
  Form form("indexed");
  Indexed<Image> images;
  images.Add(form);
  images.Put(3, form);
  images.Add(form);
  EXPECT_EQ(images.size(), 5);
  for (int i = -1; i <= 5; ++i) EXPECT_EQ(images.has(i), i == 0 || i == 3 || i == 4) << i;
  EXPECT_EQ(images(3).Index(), 3);
  EXPECT_EQ(images(4).Index(), 4);
}

}  // namespace
}  // namespace mv::tk
