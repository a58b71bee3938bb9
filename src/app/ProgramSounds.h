// ProgramSounds.h — the program's sound manager on the system's sound output.
#pragma once
#include <cstdint>

namespace tessarin {

// Makes and installs the manager with its settings (unless the command line says not to load
// them), puts the default scheme into the documents folder when it is missing there, and
// attaches the settings to the save-all step.
void CreateProgramSoundManager();
void FreeProgramSoundManager();
// A synchronous sound (the exit sound) is waited for, a few seconds at most.
void PlayProgramSound(int32_t event, bool synchronous);

}  // namespace tessarin
