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

  // The shared formatting managers, attached to the settings; freed at the latest by Shutdown.
  void CreateSharedObjects();
  void FreeSharedObjects();
  // From here on Shutdown saves the settings: they were loaded completely.
  void SettingsLoaded();
  // Saves the settings now, unless the program's drive has gone; Shutdown then saves no more.
  void SaveSettings();
  // Shutdown leaves the stored settings as they are.
  void KeepStoredSettings();

private:
  friend std::unique_ptr<TProgram> StartProgramUnits(const std::vector<std::string>& params);
  struct TParts;
  std::unique_ptr<TParts> FParts;
};

// What exists before the start-up proper: the platform services and every real implementation
// of the engine's services, the program's location, the options holder and the user
// interface's services, with the raw command line (params without the program name).
std::unique_ptr<TProgram> StartProgramUnits(const std::vector<std::string>& params);

// The units, the shared formatting managers and the settings, without a window: how tests and
// tools start the program's engine as the program does.
std::unique_ptr<TProgram> StartProgram(const std::vector<std::string>& params);

// What must reach the user while there are no message boxes goes to the error stream.
void ShowException(const char* what);

}  // namespace tessarin
