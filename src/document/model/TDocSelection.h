// TDocSelection.h — the document's selection and the formats that follow it: ordering and
// normalising ranges (cells, blocks of cells, whole rows), the current paragraph and
// character formats, and the formats around the caret with which typed text is written.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin {

class IObjectCharacter;
class TDoc;
class TField;

// Document state flags read or set by the selection and format code.
namespace SelectionState {
enum : uint8_t {
  NoRepaint = 17,
  FormatBeforeFromText = 34,  // at the caret the format before it is read from the text
  KeepCurrentFormat = 35,
  NoFieldEdgeCorrection = 90,
  KeepCaretMarks = 128,       // the marks a caret move clears stay
  KeepTypingFormat = 130,     // take the format at the paragraph end instead of at the caret
  SelectionMark = 131,
  KeepSelectionMark = 132,
  KeepWordCompletion = 140,
  NoCellBlocks = 147,         // a range over several cells of a table takes whole rows
  SpotlightRepaint = 164,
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
// The story holding the position, or the header or footer area holding it: the span whose final
// mark an edit there keeps.
TDocRange GetStoryRangeAt(TDoc& doc, const TDocPos& pos);
// 255 when the ranges start in different stories.
int32_t GetSelectionStory(const TDoc& doc);

// The main window's mouse modes that change what typed text looks like, and what those modes
// hold. The main window installs it; without it no mode is active (a document without a main
// window types plainly).
namespace MouseMode {
enum : int32_t { Normal = 0, FormatBrush = 2, Highlight = 4, FontColor = 5 };
}  // namespace MouseMode

class ITypingModes {
public:
  virtual ~ITypingModes() = default;
  virtual int32_t MouseMode() = 0;
  // The values the Format Brush picked up; UndefValue where it carries none.
  virtual TCharFormat FormatBrushFormat() = 0;
  // The colour of Highlight mode or of Font Color mode.
  virtual int32_t ModeColor() = 0;
};
ITypingModes* TypingModes();
void SetTypingModes(ITypingModes* modes);
// Applies the active mouse mode to the typing format.
void ApplyMouseModeToTypingFormat(TDoc& doc);

// Changing the selection as a whole.
// The selection becomes what it leaves out of the current story.
void InvertSelection(TDoc& doc);
// The selection becomes the base that Ctrl+click adds further ranges to, split at table cells.
void KeepSelectionForMultiSelect(TDoc& doc);
void PlaceCaretAtSelectionStart(TDoc& doc);
// An anchor inside a selected range moves to its nearer end, one outside every range to the
// start of the first.
void SnapAnchorToSelection(TDoc& doc);
// The same ranges once both lists are normalised.
bool FragmentsEqual(TDoc& doc, const TCompoundFragment& a, const TCompoundFragment& b);
// Replaces the ranges by the gaps they leave in the range.
void ComplementFragments(TDoc& doc, TCompoundFragment& fragment, const TDocRange& range);
// Every table cell a range passes becomes a range of its own.
void SplitRangesAtCells(TDoc& doc, TCompoundFragment& fragment);

// A copy of the selection, or the empty range at the start of the caret's paragraph.
TFragmentPtr GetSelectionFragment(const TDoc& doc);
int32_t GetSelectionStartPar(const TDoc& doc);

// Objects: the characters of pictures and other embedded objects.
IObjectCharacter* GetObjectAt(const TDoc& doc, const TDocPos& pos);
bool IsObjectRange(const TDoc& doc, const TDocRange& range);
bool IsObjectSelected(const TDoc& doc);
namespace SelectedObjects {
enum : int32_t { Objects = 1, HorizontalLines = 2 };
}  // namespace SelectedObjects
// Counts the selected objects of the kinds asked for, appending each to the list and its
// one-character range to the ranges when they are given.
int32_t GetSelectedObjects(TDoc& doc, std::vector<IObjectCharacter*>* list, TCompoundFragment* ranges,
                           int32_t flags);

// Notes.
bool IsInNotes(const TDoc& doc);
bool IsNoteEndAt(TDoc& doc, const TDocPos& pos);
// The note texts of the footnotes or endnotes story, in order.
void ListStoryNotes(TDoc& doc, std::vector<TField*>& list, int32_t story);

bool FragmentHasHeading(const TDoc& doc, const TCompoundFragment& fragment);
bool SelectionHasHeading(const TDoc& doc);
// A field or bookmark over several paragraphs overlaps the range without enclosing it by
// whole paragraphs on both sides.
bool RangeTouchesField(TDoc& doc, const TDocRange& range);
bool AreWholeWordRanges(const TDoc& doc, const TCompoundFragment& fragment);
bool RangeHasSpecialChars(const TDoc& doc, const TDocRange& range);
// After laying out the whole document: no range of the selection is visible.
bool IsSelectionOffScreen(TDoc& doc);

// Story ranges, from offset 0 of a first paragraph to behind the mark of a last.
TDocRange GetMainStoryRange(const TDoc& doc);
TDocRange GetAllStoriesRange(const TDoc& doc);
// The header or footer being edited; the null range when none is.
TDocRange GetHeaderFooterRange(const TDoc& doc);
TDocRange GetTextAndNotesRange(const TDoc& doc);
void GetStoryRanges(const TDoc& doc, TCompoundFragment& fragment);

// Repaints the range (when given) or the ranges; the whole window when table structure or a
// changed Spotlight asks for it.
void RepaintFragment(TDoc& doc, const TDocRange* range, const TCompoundFragment* fragment);
// Repaints what differs between the old outer range and the selection's.
void RepaintSelectionChange(TDoc& doc, const TDocRange& oldOuter);

}  // namespace tessarin
