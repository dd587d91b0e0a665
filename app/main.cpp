// The screen saver's entry: builds the application and hands the command line over.
#include <QApplication>
#include <memory>
#include <string>

#include "engine/display_window.h"
#include "engine/startup.h"
#include "platform/toolkit/screen_scale.h"
#include "platform/toolkit/toolkit.h"
#include "windows/settings_window.h"

int main(int argc, char** argv) {
  // The arguments joined by one space, taken before Qt removes the options it knows.
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  if (mv::DrawsAtScreenPixels(mv::ModeLetter(command))) mv::tk::UseScreenPixels();
  QApplication app(argc, argv);
  mv::Program program;
  std::unique_ptr<mv::DisplayWindow> show;
  mv::MainHooks hooks;
  hooks.ShowDisplayWindow = [&show](mv::Program& program) {
    show = std::make_unique<mv::DisplayWindow>(program);
    show->Show();
  };
  hooks.ShowSettingsWindow = mv::windows::ShowSettingsWindow;
  mv::Main(program, command, hooks);
  mv::tk::RunUntilNoForms();
  return 0;
}
