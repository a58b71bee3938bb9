// StatusSnapshot.h — reads what the status bar's panels show from a document: caret position,
// sections, view, formats and file. What other parts keep (counts, editing time, spellcheck
// state, pagination in the background) they add through the status bar's hooks.
#pragma once
#include "ui/statusbar/StatusPanelTexts.h"

namespace tessarin {

class TDoc;

// Everything but the page count text, which needs the count the panel showed before
// (ShownPageCount).
void FillStatusSnapshot(TDoc& doc, TStatusSnapshot& s);

}  // namespace tessarin
