// IndexEntries.h — marking index entries: empty XE fields, placed at the selection or at the
// first whole-word occurrence of a word in each paragraph.
#pragma once
#include <string>
#include <vector>

namespace tessarin {

class TDoc;

// An entry with the instruction at the start of each selected range (or at the caret).
void InsertIndexEntry(TDoc& doc, const std::u16string& code);
// For each word, an entry with the instruction of the same index at its first whole-word
// occurrence in each paragraph of the text and the notes (of the area being edited, while a
// header or footer is), unless an entry of that instruction stands there already or the place
// lies in an index or a table of contents.
void AddIndexEntriesForWords(TDoc& doc, const std::vector<std::u16string>& words,
                             const std::vector<std::u16string>& entries);

// Installs the bodies: otInsertIndexEntry takes the instruction (std::u16string) in slot 0;
// otAddIndexEntriesForWords the instructions in slot 0 and the words in slot 1 (each a
// std::vector<std::u16string>).
void RegisterIndexEntryBodies();

}  // namespace tessarin
