// The tessarin executable: the Qt application around the program's start-up and shutdown.
#include <QApplication>

#include <exception>
#include <string>
#include <vector>

#include "app/ProgramStartup.h"
#include "foundation/Errors.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of argc and argv
  QApplication::setApplicationName("Tessarin");
  QApplication::setOrganizationName("Tessarin Word Processor");
  try {
    const auto program = tessarin::StartProgram(std::vector<std::string>(argv + 1, argv + argc));
    // The main window and its event loop come here.
    program->Shutdown();
    return 0;
  } catch (const tessarin::TAbort&) {
    return 0;
  } catch (const std::exception& e) {
    tessarin::ShowException(e.what());
    return 1;
  }
}
