// CommandSweep.h — the program's self-test for the sweep test: with TESSARIN_SWEEP set in the
// environment the running program, once started, runs every command of its menus, bars and hot
// keys in each of a set of contexts (the caret in a plain paragraph, a bulleted and a numbered
// list item, a table cell, a footnote and a header being edited, a word and a picture selected,
// each in Page Layout view, and the caret in the text in both Draft views), undoing what each
// command changed; every dialog and menu it opens is cancelled. Then it feeds its document window
// random keys, clicks and drags for a while, saves the document it was started with to the file
// TESSARIN_SWEEP_SAVE names and opens that again. Every exception the program's hook met, an
// exception box, a document that a command closed and a window that does not close are failures;
// the program then ends with the sweep's result.
//
// TESSARIN_SWEEP holds the seed of the random pass; TESSARIN_SWEEP_SECONDS its length (60);
// TESSARIN_SWEEP_CONTEXTS the contexts by name, separated by commas (plain, bulleted, numbered,
// table, footnote, header, word, picture, draft, draft-wrap, and keys, keys-selection, keys-draft
// and keys-draft-wrap: the caret where keys from the document's start take it). Without it every
// context but the key ones runs, and one the document has no place for is left out; a named one
// must be there.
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
