// ProgramMain.h — the program's run from start to end: the start-up in its fixed order, the
// message loop, the shutdown and what follows the exit.
#pragma once
#include <string>
#include <vector>

namespace tessarin {

class IProgramParts;

// Runs the program with the command line's parameters (without the program name); answers the
// process's exit code: 0, or 1 after an error was shown.
int ProgramMain(const std::vector<std::string>& params, IProgramParts& parts);

// The text of the box that reports an error that ended the start-up or the shutdown.
std::u16string ExceptionMessage(const char* what);

}  // namespace tessarin
