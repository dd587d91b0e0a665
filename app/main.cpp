// The screen saver's entry: builds the application and hands the command line over.
#include <QApplication>
#include <string>

#include "engine/startup.h"
#include "platform/toolkit/toolkit.h"

int main(int argc, char** argv) {
  // The arguments joined by one space, taken before Qt removes the options it knows.
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  QApplication app(argc, argv);
  mv::Program program;
  mv::MainHooks hooks;
  // hooks.ShowDisplayWindow: the display window Marovinta_S, shown modeless.
  // hooks.ShowSettingsWindow: the settings window Marovinta_P, shown modally.
  mv::Main(program, command, hooks);
  mv::tk::RunUntilNoForms();
  return 0;
}
