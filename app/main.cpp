// The screen saver's entry: builds the application and hands the command line over.
#include <QApplication>

#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  return 0;
}
