// TDocSelection.h — the document's selection and the formats that follow it: ordering and
// normalising ranges (cells, blocks of cells, whole rows), the current paragraph and
// character formats, and the formats around the caret with which typed text is written.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"
#include "document/model/FormatRecords.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;

// Document state flags read or set by the selection and format code.
namespace SelectionState {
enum : uint8_t {
  NoRepaint = 17,
  FormatBeforeFromText = 34,  // at the caret the format before it is read from the text
  KeepCurrentFormat = 35,
  NoFieldEdgeCorrection = 90,
  KeepTypingFormat = 130,     // take the format at the paragraph end instead of at the caret
  SelectionMark = 131,
  KeepSelectionMark = 132,
  NoCellBlocks = 147,         // a range over several cells of a table takes whole rows
};
}  // namespace SelectionState

namespace SelectFlag {
enum : int32_t { NoRefresh = 1, ForgetOld = 2, AddToMulti = 4, NoFormatUpdate = 8 };
}  // namespace SelectFlag

// Clamps, swaps and moves the ends so that a start never stands behind a mark it could leave
// and an end never at the start of a text paragraph.
void OrderRangeEnds(const TDoc& doc, int32_t& startPar, int32_t& startOffset, int32_t& endPar, int32_t& endOffset);

// The one entry that changes the selection.
void SetSelection(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t flags, int32_t endOffset,
                  int32_t endPar);
void ClearSelection(TDoc& doc, int32_t flags);
// The story of the caret, or the header or footer being edited, from its start to behind its
// last mark.
void SelectAll(TDoc& doc);
// Ranges in tables become whole cells, rectangular blocks of cells or whole rows.
void NormalizeSelectionAtCells(TDoc& doc);

// The format of the character before the offset (the first character's at offset 0); with
// the field-edge correction unless state flag 90 is set.
TCharFormat GetCharFormatInPar(TDoc& doc, int32_t par, int32_t offset);
TCharFormat GetCharFormatAt(TDoc& doc, const TDocPos& pos);
int32_t GetLanguageAt(TDoc& doc, int32_t par, int32_t offset);
// Merged over the ranges (or the one range when fragment is nullptr); mixed values are
// UndefValue.
TParFormat GetParFormatOfRange(const TDoc& doc, const TCompoundFragment* fragment, const TDocRange& range);
TCharFormat GetCharFormatOfRange(const TDoc& doc, const TCompoundFragment* fragment, const TDocRange& range);

void UpdateCurrentFormat(TDoc& doc);
void UpdateTypingFormat(TDoc& doc, const TDocPos& pos, bool forced);
void StoreRangeEdgeFormats(TDoc& doc, const TDocRange& range);

bool RangeCutsTableRow(TDoc& doc, const TDocRange& range);
bool RangeHasNoteEnd(TDoc& doc, const TDocRange& range);
bool SelectionHasNoteEnd(TDoc& doc);
// Both ends stand at word separators (or paragraph edges) and the range is no lone object.
bool IsWholeWordRange(const TDoc& doc, const TDocRange& range);
// The header or footer being edited, else the story of the caret's paragraph, from offset 0
// of its first paragraph to behind its last mark.
TDocRange GetCurrentStoryRange(TDoc& doc);
// 255 when the ranges start in different stories.
int32_t GetSelectionStory(const TDoc& doc);

}  // namespace tessarin
