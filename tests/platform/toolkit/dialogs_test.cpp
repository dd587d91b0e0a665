// The real dialogs, answered by a user's clicks: the colour dialog offers its colours and nothing
// to mix new ones; the file and folder dialogs open in the user's pictures folder, else the
// desktop, else home, and later where the user was last.
#include "platform/toolkit/dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/qt_app.h"

namespace mv::tk {
namespace {

namespace fs = std::filesystem;

// Runs `user` on the dialog once it is up (the dialog runs its own event loop meanwhile).
void WhenShown(std::function<void(QDialog&)> user) {
  QTimer::singleShot(0, [user = std::move(user)] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no dialog came up";
      return;
    }
    user(*dlg);
  });
}

QPushButton* DialogButton(QDialog& dlg, QDialogButtonBox::StandardButton which) {
  auto* box = dlg.findChild<QDialogButtonBox*>();
  return box ? box->button(which) : nullptr;
}

// The colour a well shows at its middle.
QRgb Shown(QAbstractButton* well) {
  const QImage img = well->grab().toImage();
  return img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF;
}

TEST(ColorDialog, OffersBasicAndSystemColoursAndNothingToMixNewOnes) {
  ChooseColorCall call;
  call.initial = gdi::RGB(1, 2, 3);  // on no basic or custom well
  for (int i = 0; i < 16; ++i) call.custom[static_cast<size_t>(i)] = GetSysColor(i);
  struct Case {
    const char* what;
    int well;  // 0..47 basic, 48..63 custom, -1 none
    bool ok;
    std::optional<gdi::COLORREF> answer;
  };
  const Case cases[] = {
      {"a custom colour", 48 + 15, true, GetSysColor(15)},
      {"the first custom colour", 48, true, GetSysColor(0)},
      {"a basic colour, then cancel", 3, false, std::nullopt},
      {"OK at once: the colour it opened with", -1, true, gdi::RGB(1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WhenShown([&](QDialog& dlg) {
      EXPECT_TRUE(dlg.findChildren<QLineEdit*>().isEmpty());
      EXPECT_TRUE(dlg.findChildren<QSpinBox*>().isEmpty());
      QList<QAbstractButton*> wells;
      for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
        if (b->isCheckable()) wells.push_back(b);
      ASSERT_EQ(wells.size(), 64);
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Shown(wells[48 + i]), gdi::ToPixel(GetSysColor(i)) & 0xFFFFFF) << i;
      EXPECT_EQ(dlg.findChildren<QPushButton*>().size(), 2);  // OK and cancel, nothing to add colours
      if (c.well >= 0) QTest::mouseClick(wells[c.well], Qt::LeftButton);
      QTest::mouseClick(DialogButton(dlg, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                        Qt::LeftButton);
    });
    EXPECT_EQ(ChooseColor(nullptr, call), c.answer);
  }
}

class DialogFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mv-dialogs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* old = getenv(v)) saved_.emplace_back(v, old);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    ForgetDialogFolders();
  }
  void TearDown() override {
    ForgetDialogFolders();
    for (const auto& [v, old] : saved_) setenv(v.c_str(), old.c_str(), 1);
    fs::remove_all(home_);
  }
  // Where the real dialog opens; the user then goes to `goTo` (if given) and cancels.
  std::string Opens(const std::function<void()>& open, const fs::path& goTo = {}) {
    std::string at;
    WhenShown([&](QDialog& dlg) {
      auto* files = qobject_cast<QFileDialog*>(&dlg);
      ASSERT_NE(files, nullptr);
      at = files->directory().absolutePath().toStdString();
      if (!goTo.empty()) files->setDirectory(QString::fromStdString(goTo.string()));
      files->reject();
    });
    open();
    return at;
  }
  fs::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DialogFolders, PicturesThenDesktopThenHomeTheFirstTimeThenWhereTheUserWas) {
  const auto pictures = [] {
    GetOpenFileName(nullptr, {"open", "pictures", "*.bmp", DialogPlace::Pictures});
  };
  const auto folder = [] { BrowseForFolder(nullptr, {"folder", DialogPlace::Pictures}); };
  const auto music = [] { GetOpenFileName(nullptr, {"open", "music", "*.MP3", DialogPlace::Music}); };
  // The first time, with and without the user's folders.
  struct First {
    const char* make;  // folders made before
    std::string pictures, folder, music;
  };
  const First firsts[] = {
      {"", "", "", ""},
      {"Schreibtisch", "Schreibtisch", "Schreibtisch", ""},
      {"Bilder", "Bilder", "Bilder", ""},
      {"Musik", "Bilder", "Bilder", "Musik"},
  };
  for (const First& f : firsts) {
    SCOPED_TRACE(f.make);
    if (*f.make) fs::create_directories(home_ / f.make);
    ForgetDialogFolders();
    const auto in = [&](const std::string& name) {
      return name.empty() ? home_.string() : (home_ / name).string();
    };
    EXPECT_EQ(Opens(pictures), in(f.pictures));
    ForgetDialogFolders();
    EXPECT_EQ(Opens(folder), in(f.folder));
    EXPECT_EQ(Opens(music), in(f.music));
  }

  // Afterwards where the user was last, for the pictures and the folder dialog alike.
  fs::create_directories(home_ / "Urlaub" / "2023");
  EXPECT_EQ(Opens(pictures, home_ / "Urlaub" / "2023"), (home_ / "Bilder").string());
  EXPECT_EQ(Opens(folder, home_ / "Urlaub"), (home_ / "Urlaub" / "2023").string());
  EXPECT_EQ(Opens(pictures), (home_ / "Urlaub").string());
  EXPECT_EQ(Opens(music), (home_ / "Musik").string());
  // A folder that has gone sends the dialog back to the first choice.
  fs::remove_all(home_ / "Urlaub");
  EXPECT_EQ(Opens(pictures), (home_ / "Bilder").string());
}

}  // namespace
}  // namespace mv::tk
