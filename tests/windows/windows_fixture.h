// A private data folder, scripted dialogs and message boxes, and End that unwinds, for driving
// the settings and schedule windows offscreen; mouse and key input delivered as a user's is.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine/startup.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/toolkit.h"
#include "tests/support/pump_until.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wait.h"
#include "windows/settings_window.h"

namespace mv::windows::testing {

struct Ended {};

// A press and release of the left button at a point of a widget, sent to its window, which hands
// it to whatever lies under that point.
inline void ClickAt(QWidget* w, QPoint local) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, local));
}

inline void ClickCentre(tk::Control& c) {
  ClickAt(c.widget(), c.widget()->rect().center());
}

// A click on a row's text, near its left end: rows can be wider than the list.
inline void ClickRow(tk::ListBox& list, int row) {
  QListWidget* l = list.list();
  const QRect r = l->visualItemRect(l->item(row));
  ClickAt(l->viewport(), {r.left() + 20, r.center().y()});
}

// A key pressed and released in the window; it goes to the widget holding the focus.
inline void PressKey(tk::Form& form, Qt::Key key) {
  QTest::keyClick(form.widget()->windowHandle(), key);
}

// Waits until the settings window's thumbnail decode has ended and its outcome is drawn; false
// when it did not end in time.
inline bool ThumbnailSettled(SettingsWindow& w) {
  return mv::testing::PumpUntil([&] { return !w.ThumbnailDecoding(); });
}

// Shows the window and makes it the active one, as the user's click on it would.
inline void ShowActive(tk::Form& form) {
  form.Show();
  form.widget()->activateWindow();
  const int patience = static_cast<int>(mv::testing::kPatience.count());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget(), patience));
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget(), patience));
}

class WindowsTest : public mv::testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    b.opt.Data_Dir = std::string(kDataDir);
    files::MakeFolder(b.opt.Data_Dir);
    oldEnd_ = tk::SetEndHandler([this] {
      ++ended;
      throw Ended{};
    });
    oldMsg_ = tk::SetMsgBoxHandler([this](const tk::MsgBoxCall& c) {
      messages.push_back(c.text);
      return tk::vbOK;
    });
    oldOpen_ = tk::SetOpenFileHandler([this](const tk::OpenFileCall& c) {
      openCalls.push_back(c);
      auto next = openAnswers.empty() ? std::nullopt : openAnswers.front();
      if (!openAnswers.empty()) openAnswers.erase(openAnswers.begin());
      return next;
    });
    oldColor_ = tk::SetChooseColorHandler([this](const tk::ChooseColorCall& c) {
      colorCalls.push_back(c);
      return colorAnswer;
    });
    oldFolder_ = tk::SetBrowseFolderHandler([this](const tk::BrowseFolderCall& c) {
      folderTitles.push_back(c.title);
      return folderAnswer;
    });
  }
  void TearDown() override {
    tk::SetEndHandler(std::move(oldEnd_));
    tk::SetMsgBoxHandler(std::move(oldMsg_));
    tk::SetOpenFileHandler(std::move(oldOpen_));
    tk::SetChooseColorHandler(std::move(oldColor_));
    tk::SetBrowseFolderHandler(std::move(oldFolder_));
    DataFolderTest::TearDown();
  }

  // Reads the settings as the start-up does.
  void ReadStored() { ReadSettings(b.opt); }
  // A list file of CP932 paths, one 255-byte record each.
  void PutList(int g, const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& p : paths) bytes += ListRecord{p}.Encode();
    Put(Data("Marovinta_" + std::to_string(g) + ".rdm"), bytes);
  }
  std::string ListBytes(int g) { return Slurp(Data("Marovinta_" + std::to_string(g) + ".rdm")); }
  bool ListExists(int g) { return std::filesystem::exists(Data("Marovinta_" + std::to_string(g) + ".rdm")); }

  Program b;
  int ended = 0;
  std::vector<std::string> messages;
  std::vector<tk::OpenFileCall> openCalls;
  std::vector<std::optional<std::filesystem::path>> openAnswers;
  std::vector<tk::ChooseColorCall> colorCalls;
  std::optional<gdi::COLORREF> colorAnswer;
  std::vector<std::string> folderTitles;
  std::optional<std::filesystem::path> folderAnswer;

 private:
  tk::EndHandler oldEnd_;
  tk::MsgBoxHandler oldMsg_;
  tk::OpenFileHandler oldOpen_;
  tk::ChooseColorHandler oldColor_;
  tk::BrowseFolderHandler oldFolder_;
};

}  // namespace mv::windows::testing
