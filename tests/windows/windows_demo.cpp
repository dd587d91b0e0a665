// Shows the settings window, or the schedule window over it, on the current display for a
// screenshot: windows_demo settings|schedule. Once the window is up it prints
// "shown X Y LEFT TOP WIDTH HEIGHT": the screen point a user would click next (a row of the
// picture list; an hour of the schedule) and the screen rectangle that shows the click's effect
// (the thumbnail; group button 0). Then it runs until killed. The data folder is
// $MAROVINTA_C_DRIVE's.
#include <QApplication>
#include <QListWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "engine/settings_store.h"
#include "engine/startup.h"
#include "platform/files/folders.h"
#include "platform/toolkit/toolkit.h"
#include "tests/support/pump_until.h"
#include "windows/schedule_window.h"
#include "windows/settings_window.h"

namespace {

QPoint RowPoint(mv::tk::ListBox& list, int row) {
  QListWidget* l = list.list();
  const QRect r = l->visualItemRect(l->item(row));
  return l->viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
}

QRect ScreenRect(QWidget* w, const QRect& r) {
  return {w->mapToGlobal(r.topLeft()), r.size()};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  mv::Program b;
  b.opt.Data_Dir = std::string(mv::kDataDir);
  mv::files::MakeFolder(b.opt.Data_Dir);
  mv::ReadSettings(b.opt);
  mv::windows::SettingsWindow settings(b);
  settings.Show();
  std::unique_ptr<mv::windows::ScheduleWindow> schedule;
  QPoint click;
  QRect look;
  if (argc > 1 && std::strcmp(argv[1], "schedule") == 0) {
    schedule = std::make_unique<mv::windows::ScheduleWindow>(b);
    schedule->Show();
    // Days and hours, a day chosen, so the hour lists show; the hour is the user's to click.
    schedule->SetMode(3);
    schedule->List_1->list()->setCurrentRow(2);
    click = RowPoint(schedule->List_2(1), 5);
    QWidget* group = schedule->lbl_Group(0).widget();
    look = ScreenRect(group, group->rect());
  } else if (settings.List_1->ListCount() > 0) {
    click = RowPoint(*settings.List_1, 0);
    QWidget* thumb = settings.Pic_K->widget();
    look = ScreenRect(thumb, QRect(4, 4, 40, 40));
  }
  // Shown once on the server; what the windows draw next the tests wait for on the screen.
  mv::testing::PumpUntil([&] {
    const QWindow* window = (schedule ? schedule->widget() : settings.widget())->windowHandle();
    return window && window->isExposed();
  });
  std::printf("shown %d %d %d %d %d %d\n", click.x(), click.y(), look.x(), look.y(), look.width(),
              look.height());
  std::fflush(stdout);
  return app.exec();
}
