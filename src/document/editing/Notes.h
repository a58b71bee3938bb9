// Notes.h — inserting a footnote or an endnote at the selection, and turning footnotes into
// endnotes and back. A note is a reference half (class 3) around its mark in the text and a note
// half (class 2) around its paragraphs in the notes story, each pointing at the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TField;

struct TInsertNoteRequest {
  std::u16string Mark;      // empty: automatic numbering
  std::string MarkFont;     // empty: the text's own font
  int32_t MarkCharset = 0;  // of the mark's font
  int32_t Story = 1;        // 1 footnotes, 2 endnotes
};

// The reference replaces the selection (or goes to the caret); the caret goes into the new
// note's text behind its mark.
void InsertNote(TDoc& doc, const TInsertNoteRequest& request);
// Each listed note half moves to the other notes story with that story's text style.
void ConvertNotes(TDoc& doc, const std::vector<TField*>& notes);

// Installs the bodies: otInsertNote takes a TInsertNoteRequest in slot 0, otConvertNotes a
// std::vector<TField*> of note halves.
void RegisterNoteBodies();

}  // namespace tessarin
