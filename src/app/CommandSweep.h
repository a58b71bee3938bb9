// CommandSweep.h — the program's self-test for the sweep test: with TESSARIN_SWEEP set in the
// environment the running program, once started, runs every command of its menus, bars and hot
// keys at a caret and over a selection (every dialog and menu it opens is cancelled), then feeds
// its document window random keys, clicks and drags for a while, saves the document it was
// started with to the file TESSARIN_SWEEP_SAVE names and opens that again. Every exception the
// program's hook met is a failure; the program then ends with the sweep's result.
//
// TESSARIN_SWEEP holds the seed of the random pass; TESSARIN_SWEEP_SECONDS its length (60).
#pragma once

namespace tessarin {

class TMainForm;

bool SweepRequested();
// From the program's start on, every box, dialog and menu that opens is cancelled, and an
// exception box counts as the sweep's failure.
void StartSweepWatch();
// Starts the sweep on the main window once the start-up is complete; the event loop runs it.
void StartCommandSweep(TMainForm& form);
// Ends the watch; 0 when the sweep ran clean (or did not run), 1 when it met a fault.
int EndSweepWatch();

}  // namespace tessarin
