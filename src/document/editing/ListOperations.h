// ListOperations.h — the list edit actions run through TDoc::PerformOperation (removing list
// formatting, number sizes, changing a list's definition) and the list queries that commands,
// layout and the list dialogs ask.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TAutoList.h"

namespace tessarin {

class TDoc;

// Which stories GetListParagraphs looks at.
namespace ListSpan {
enum : int32_t { BeforeHeadersFooters = 0, HeadersFooters = 3, All = -1 };
}  // namespace ListSpan

// Number sizes in half-points.
constexpr int32_t MinListNumberSize = 8;
constexpr int32_t MaxListNumberSize = 144;

// Both indexes are valid and the two paragraphs belong to the same list.
bool ParsInSameList(const TDoc& doc, int32_t a, int32_t b);
// The paragraphs of the list, in document order, in the stories of the span.
std::vector<int32_t> GetListParagraphs(const TDoc& doc, const TAutoList& list, int32_t span);
// Every paragraph of the list (of the level, or any level for a simple list; UndefValue for all
// levels) lies between the first and last paragraph of one selected range. False for a list
// without paragraphs.
bool IsWholeListSelected(const TDoc& doc, const TAutoList& list, int32_t level);
// A style of the document carries the list.
bool IsStyleList(const TDoc& doc, const TAutoList& list);
// The paragraphs the selection touches, or the caret's paragraph.
std::vector<int32_t> SelectedParagraphs(const TDoc& doc);

// The formats the list's paragraphs share per level: the paragraph format (style, list and
// level unset) and the character values given to the paragraph marks alone, which the numbers
// show. Values that differ between paragraphs of a level are unset.
void GetListLevelFormats(const TDoc& doc, const TAutoList& list, std::array<TParFormat, ListLevelCount>& parFormats,
                         std::array<TCharFormat, ListLevelCount>& charFormats);

// The list near the ranges (none or one empty range: the selection) whose definition equals the
// given one and that no style carries, searched backwards from the ranges to the start of their
// story (in headers and footers: of the area being edited), then forwards to its end. A bulleted
// list (and any list in headers and footers) always matches; a numbered one only when its items
// are next to or near the ranges. Lists in excluded never match.
TAutoList* FindAdjacentMatchingList(TDoc& doc, const TAutoList& definition, std::vector<TDocRange> ranges,
                                    const std::vector<TAutoList*>& excluded = {});
// After a paste or insertion, inside its operation: the items of each list it created, in the
// area being edited, continue a matching list nearby (one not created by it). The lists are
// handled and newLists is emptied.
void JoinInsertedLists(TDoc& doc, std::vector<TAutoList*>& newLists);

// The next number size one step bigger or smaller: 15 % of the size, at least 4 half-points,
// kept within the limits.
int32_t SteppedListNumberSize(int32_t size, bool bigger);

// Bodies, inside an open operation.
// The selected paragraphs join the list in runs of one style (and level, for an outline list,
// whose new paragraphs take their levels from the order of their indents), with the indents
// the list's paragraphs of the story share or else the level's; numbers and bullets typed at
// their starts are removed.
void ApplyListFormat(TDoc& doc, TAutoList& list);
// A new list made from the definition joins the document and is applied to the selection; with
// a current list, the new list's paragraphs then take the formats that list's paragraphs shared
// per level (the character values on their paragraph marks only).
TAutoList& ApplyNewList(TDoc& doc, const TAutoList& definition, const TAutoList* current);
// The selected list paragraphs leave their lists and take the indents of a neighbour of their
// style outside lists, or the style's own; paragraphs whose style carries a list are left alone.
void RemoveListFormatting(TDoc& doc, bool keepIndents = false);
// Styles carrying the list lose it, and every paragraph of the list leaves it (keeping its
// indents when asked); the caret goes to the first of them.
void RemoveWholeList(TDoc& doc, TAutoList& list, bool keepIndents = false);
// Each list paragraph's label goes into its text, and the list is removed keeping the indents.
void ConvertListNumbersToText(TDoc& doc, TAutoList& list);
// Steps the number size of every level used by a selected list paragraph; true when a size
// would change. Without apply nothing is recorded.
bool ChangeListNumberSize(TDoc& doc, bool bigger, bool apply);
// The list takes the new definition; the paragraphs of every level whose kind or indents changed
// take the new level's paragraph format.
void FormatAutoList(TDoc& doc, TAutoList& list, const TAutoList& definition);

// Installs the bodies above with the edit-action dispatcher.
//   apply list: slot 0 the document's list (TAutoList)
//   apply new list: slot 0 the definition (TAutoList), slot 1 (optional) the current list
//   remove list formatting: no parameters
//   remove whole list, convert numbers to text: slot 0 the document's list (TAutoList)
//   number size: slot 0 the direction (uint8_t, 0 smaller, 1 bigger), slot 1 (optional) a bool
//     told whether a change was possible, slot 2 (optional) apply (uint8_t, default 1)
//   format list: slot 0 the document's list (TAutoList), slot 1 the new definition (TAutoList)
void RegisterListBodies();

}  // namespace tessarin
