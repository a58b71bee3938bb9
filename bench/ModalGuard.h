// ModalGuard.h — a benchmark never waits for a person: a modal window or message box that opens
// in a run is answered at once (cancelled) and fails the run, naming the window.
#pragma once

namespace tessarin::bench {

// Watches the application from now on; called once the application exists.
void GuardModalWindows();
// How many modal windows opened so far.
int ModalWindowsMet();

}  // namespace tessarin::bench
