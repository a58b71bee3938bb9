// AlphaIndex.h — the alphabetical index: the document's index entries (XE fields) sorted level by
// level, each with its pages, cross-references and sub-entries, written at the insertion point
// inside an INDEX field whose instruction holds the index's options; an index there is replaced.
#pragma once
#include <string>
#include <vector>

#include "document/model/TEditDispatcher.h"

namespace tessarin {

class TDoc;

extern const char16_t* const NoIndexEntriesText;
// The index of an English or French document writes this word of a cross-reference in italic.
extern const char16_t* const SeeWordEnglish;
extern const char16_t* const SeeWordFrench;

// Entries: the XE fields with the pages they were laid out on. Answers the paragraphs written.
int32_t BuildIndex(TDoc& doc, const std::u16string& instruction, const std::vector<TIndexEntryPage>& entries);

// Installs the body of otBuildIndex: slot 0 the INDEX instruction (std::u16string); the
// dispatcher puts the entries with their pages into slot 1.
void RegisterAlphaIndexBody();

}  // namespace tessarin
