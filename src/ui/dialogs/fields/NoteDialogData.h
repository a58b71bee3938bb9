// NoteDialogData.h — what the Footnote & Endnote dialog edits: the note options of the two kinds,
// the formats of their marks, the custom mark and the kind of note, with the scope the options
// are applied to.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

namespace NoteDialogResult {
enum : int32_t { Insert = 0, Cancelled = 1, Apply = 2 };
}  // namespace NoteDialogResult

struct TNoteDialogData {
  TNoteOptions Footnotes;
  TNoteOptions Endnotes;
  TCharFormat FootnoteMark;
  TCharFormat EndnoteMark;
  std::u16string Mark;  // empty: automatic numbering
  std::string MarkFont;  // empty: the text's own font
  int32_t MarkLanguage = 0;
  uint8_t Kind = 1;  // 1 footnote, 2 endnote
  int32_t Scope = ApplyToScope::WholeDocument;
};

}  // namespace tessarin
