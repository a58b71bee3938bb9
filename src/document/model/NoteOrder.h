// NoteOrder.h — the note texts of the notes stories kept in the order of their references.
#pragma once

namespace tessarin {

class TDoc;

// Moves the note texts of the footnotes and the endnotes story into the order in which their
// references stand, each move a recorded sub-operation. Nothing happens while a field repair is
// open (its end sorts) or while the document asks for no sorting.
void SortNotesByReference(TDoc& doc);

}  // namespace tessarin
