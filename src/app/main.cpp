// The tessarin executable: the Qt application around the program's run.

#include <exception>
#include <string>
#include <vector>

#include "app/CommandSweep.h"
#include "app/ProgramMain.h"
#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "app/TessarinApplication.h"

int main(int argc, char** argv) {
  tessarin::TTessarinApplication app(argc, argv);  // takes Qt's own options out of argc and argv
  QApplication::setApplicationName("Tessarin");
  QApplication::setOrganizationName("Tessarin Word Processor");
  try {
    tessarin::StartSweepWatch();
    tessarin::TProgramParts parts;
    const int code = tessarin::ProgramMain(std::vector<std::string>(argv + 1, argv + argc), parts);
    const int sweep = tessarin::EndSweepWatch();
    return code != 0 ? code : sweep;
  } catch (const std::exception& e) {
    // Only the program's units can fail before there is anything to show a box with.
    tessarin::ShowException(e.what());
    return 1;
  }
}
