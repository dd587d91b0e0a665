// Shows the settings window, or the schedule window over it, on the current display for a
// screenshot: windows_demo settings|schedule. Prints "shown" once the window is up, then runs
// until killed. The data folder is $MAROVINTA_C_DRIVE's.
#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <cstring>

#include "engine/settings_store.h"
#include "engine/startup.h"
#include "platform/files/folders.h"
#include "platform/toolkit/toolkit.h"
#include "windows/schedule_window.h"
#include "windows/settings_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  mv::Program b;
  b.opt.Data_Dir = std::string(mv::kDataDir);
  mv::files::MakeFolder(b.opt.Data_Dir);
  mv::ReadSettings(b.opt);
  mv::windows::Marovinta_P settings(b);
  settings.Show();
  std::unique_ptr<mv::windows::Marovinta_T> schedule;
  // The first picture chosen, so its thumbnail shows.
  if (settings.List_1->ListCount() > 0) settings.List_1->list()->setCurrentRow(0);
  if (argc > 1 && std::strcmp(argv[1], "schedule") == 0) {
    schedule = std::make_unique<mv::windows::Marovinta_T>(b, settings);
    schedule->Show();
    // Days and hours, a day chosen, so the hour lists and the group buttons show.
    schedule->SetMode(3);
    schedule->List_1->list()->setCurrentRow(2);
    schedule->List_2(1).list()->setCurrentRow(5);
  }
  for (int i = 0; i < 20; ++i) mv::tk::DoEvents();
  std::printf("shown\n");
  std::fflush(stdout);
  return app.exec();
}
