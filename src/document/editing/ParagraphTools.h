// ParagraphTools.h — bodies that restructure whole paragraphs (join, sort, move) and the two
// recording primitives the table and paste code share: moving a block of paragraphs and
// exchanging a paragraph's ending code. Each body runs inside the operation the dispatcher
// opened.
#pragma once
#include <cstdint>

namespace tessarin {

class ITextCollator;
class TDoc;

extern const char* const JoinNeedsParagraphsText;
extern const char* const MoveInNotesText;
extern const char* const MoveInTablesText;
extern const char* const MoveMultipleText;

// Blank characters: space and the special spaces of the plain stream.
bool IsBlankCode(uint8_t code);
// All characters before the final mark are blank (an empty paragraph is blank).
bool IsBlankPar(const TDoc& doc, int32_t par);

// With a selection, lines parted by a lone line break are run together first (a selection inside
// one paragraph takes its lines into a paragraph of their own); then neighbouring paragraphs
// that are both not blank are joined, so blank paragraphs stay as separators between the blocks.
void JoinParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar);
// Each paragraph of more than one line (as the current layout broke it) becomes one paragraph
// per line.
void SplitParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar);
// Options 1 sorts descending. True when any block of two or more paragraphs was sorted.
bool SortParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar, uint8_t options, const ITextCollator& collator);
// Negative moves the selected paragraphs (or table rows) up by one, positive down.
void MoveParagraphs(TDoc& doc, int32_t direction);

void MoveParagraphBlock(TDoc& doc, int32_t firstPar, int32_t lastPar, uint8_t repairFields, int32_t destination);
void ReplaceSpecialCode(TDoc& doc, int32_t par, int32_t offset, uint8_t code);

// The collator the sort body compares with; the application installs the user's locale.
void SetSortCollator(const ITextCollator* collator);
const ITextCollator* InstalledSortCollator();
// Installs the join, sort and move bodies with the edit-action dispatcher.
void RegisterParagraphToolBodies();

}  // namespace tessarin
