// TableTextConversion.h — what the table dialogs ask of the text before a conversion or a
// split: the separator the selected lines share, the columns and rows it gives, whether the
// selection cuts a field or bookmark that spans paragraphs, and whether a split would overflow
// a row.
#pragma once
#include <cstdint>
#include <string_view>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// The separator codes the conversions take: 2 paragraph marks, 9 tab, 44 comma, any other
// character code for itself.
namespace TextSeparator {
enum : int32_t { ParagraphMarks = 2, Tab = 9, Comma = 44, Hyphen = '-' };
}  // namespace TextSeparator

// From the first range's start to the last range's end; the caret when nothing is selected.
TDocRange SelectionOuterRange(const TDoc& doc);
int32_t OuterRangeParCount(const TDoc& doc);
// Occurrences of the separator in a paragraph's plain text; the hyphen also counts the
// non-breaking hyphen and both dashes.
int32_t CountSeparator(std::string_view plain, int32_t separator);
// Tab, comma, then hyphen: the first that every selected paragraph holds equally often and at
// least once; paragraph marks when none does.
int32_t GuessCellSeparator(const TDoc& doc);
// 1 for paragraph marks; else the fewest pieces the separator cuts a selected paragraph into,
// never more than a row holds.
int32_t TextTableColumns(const TDoc& doc, int32_t separator);
// Rows for the columns: with paragraph marks the paragraphs fill the rows column by column.
int32_t TextTableRows(const TDoc& doc, int32_t separator, int32_t columns);
// A field or bookmark spanning several paragraphs meets the outer range and starts or ends in
// it: converting the text would cut it.
bool SelectionCutsComplexField(TDoc& doc);
// Splitting every selected cell into `columns` would give some row more cells than it holds.
bool SplitExceedsColumnLimit(TDoc& doc, int32_t columns);

}  // namespace tessarin
