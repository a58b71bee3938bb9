// HeaderFooterAreas.h — giving a section a header or footer of its own and taking one away, each
// as one undoable step, and the area-making step the header/footer editing mode shares.
#pragma once
#include <cstdint>

#include "document/editing/InsertDocument.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;
class TField;

// The paragraphs of a new area: all but the last terminated in the stream, the last one ending
// with its paragraph-end mark, whose paragraph format is LastFormat.
struct THeaderFooterBody {
  TDocumentContent Content;
  TParFormat LastFormat{};
};

// A new area of the slot's kind behind the last paragraph of the header/footer story, where no
// field can be cut, or in front of its first paragraph (atStoryStart), which is never inside an
// area: the body's paragraphs, or one empty paragraph without a body, all of them in the slot's
// built-in style when the document has it. Recorded in the open operation; the body's objects go
// with the recorded step.
TField* CreateHeaderFooterArea(TDoc& doc, int32_t slot, THeaderFooterBody* body = nullptr, bool atStoryStart = false);

// A new area of the slot's kind holding a copy of the source area's paragraphs (an empty one when
// they cannot be copied), recorded in the open operation; hidden is the document the copy passes
// through.
TField* CopyHeaderFooterArea(TDoc& doc, const TField& source, int32_t slot, TDoc& hidden);
// The same for an area of another document (owner), such as a pasted one.
TField* CopyHeaderFooterArea(TDoc& doc, TDoc& owner, const TField& source, int32_t slot, TDoc& hidden);

// Gives the section an area of its own in the empty slot, as one undoable operation: a copy of
// the nearest previous section's area of that slot (copyPrevious, when there is one), else an
// empty paragraph. The Header and Footer styles are added when missing, and the first section
// gets the empty areas it lacks, as entering header/footer editing would give it. Caret and
// selection stay. Answers the new area; nullptr when the slot is taken or the section unknown.
TField* CreateSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot, bool copyPrevious);

// Takes the slot's area from the section and deletes its text, as one undoable operation; caret
// and selection stay. False when the slot is empty.
bool DeleteSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot);

}  // namespace tessarin
