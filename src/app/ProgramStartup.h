// ProgramStartup.h — the program's start-up and shutdown, apart from main() so that a test can
// start the program exactly as main does, without a window.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

// The running program: made by the start-up, it owns the platform services and undoes the
// start-up, newest step first, when it goes; an error half-way through the start-up frees
// exactly what was made.
class TProgram {
public:
  TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  ~TProgram();

  // Saves the settings, unless the removable drive that holds the program has gone, and
  // shuts the program down.
  void Shutdown();

private:
  friend std::unique_ptr<TProgram> StartProgram(const std::vector<std::string>& params);
  struct TParts;
  std::unique_ptr<TParts> FParts;
};

// Installs the platform services and every real implementation of the engine's services,
// reads the command line (params without the program name) and loads the settings.
std::unique_ptr<TProgram> StartProgram(const std::vector<std::string>& params);

// What must reach the user while there are no message boxes goes to the error stream.
void ShowException(const char* what);

}  // namespace tessarin
