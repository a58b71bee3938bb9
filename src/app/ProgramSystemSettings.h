// ProgramSystemSettings.h — the engine's services that the program answers from the main window's
// state and the program's own readers: the mouse modes that typing follows and the reading of
// picture properties.
#pragma once

namespace tessarin {

// At start-up, before any document exists; the services read the main window while it exists
// and answer as without one otherwise.
void InstallProgramSystemSettings();
void UninstallProgramSystemSettings();

}  // namespace tessarin
