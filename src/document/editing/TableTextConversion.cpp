/*
 * Answers questions about the selected text or table cells and makes no edit itself. The text
 * questions reduce the selection to one outer range and cut its paragraphs to their selected
 * parts; the separator guess and the column count then compare those parts. The field test sets
 * the same outer range against the ranges of the field index, while the split test adds up cells
 * row by row. The parts are views into the paragraphs' text, so they must not be kept across an
 * edit.
 */
#include "document/editing/TableTextConversion.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"

namespace tessarin {

namespace {

bool CountsAs(uint8_t code, int32_t separator) {
  if (code == uint8_t(separator)) return true;
  return separator == TextSeparator::Hyphen &&
         (code == PlainCode::NonBreakingHyphen || code == PlainCode::EmDash || code == PlainCode::EnDash);
}

// The selected part of every paragraph of the outer range, in order.
std::vector<std::string_view> SelectedParts(const TDoc& doc) {
  const TDocRange outer = SelectionOuterRange(doc);
  std::vector<std::string_view> parts;
  const int32_t last = std::min(outer.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = std::max(outer.Start.Par, 0); p <= last; ++p) {
    const std::string_view plain = doc.Par(p).Plain().View();
    // An offset beyond the text is pulled back to its end, because substr throws when it starts
    // past the size.
    const size_t from = p == outer.Start.Par ? size_t(std::clamp<int32_t>(outer.Start.Offset, 0, int32_t(plain.size()))) : 0;
    const size_t to = p == outer.Finish.Par ? size_t(std::clamp<int32_t>(outer.Finish.Offset, 0, int32_t(plain.size())))
                                            : plain.size();
    parts.push_back(plain.substr(from, to > from ? to - from : 0));
  }
  return parts;
}

}  // namespace

TDocRange SelectionOuterRange(const TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() == 0) return TDocRange{doc.Caret(), doc.Caret()};
  return TDocRange{selection.GetRange(0).Start, selection.GetRange(selection.Count() - 1).Finish};
}

int32_t OuterRangeParCount(const TDoc& doc) {
  const TDocRange outer = SelectionOuterRange(doc);
  return std::max(outer.Finish.Par - outer.Start.Par + 1, 1);
}

int32_t CountSeparator(std::string_view plain, int32_t separator) {
  return int32_t(std::count_if(plain.begin(), plain.end(), [separator](char c) { return CountsAs(uint8_t(c), separator); }));
}

int32_t GuessCellSeparator(const TDoc& doc) {
  const std::vector<std::string_view> parts = SelectedParts(doc);
  for (const int32_t candidate : {int32_t(TextSeparator::Tab), int32_t(TextSeparator::Comma), int32_t(TextSeparator::Hyphen)}) {
    // Minus one stands for no paragraph counted yet. Two lines with 2 tabs each settle on the tab;
    // lines with 2 and 3 tabs move on to the comma. One empty paragraph rules out all three
    // candidates.
    int32_t common = -1;
    bool fits = !parts.empty();
    for (const std::string_view part : parts) {
      const int32_t count = CountSeparator(part, candidate);
      if (count == 0 || (common >= 0 && count != common)) {
        fits = false;
        break;
      }
      common = count;
    }
    if (fits) return candidate;
  }
  return TextSeparator::ParagraphMarks;
}

int32_t TextTableColumns(const TDoc& doc, int32_t separator) {
  if (separator == TextSeparator::ParagraphMarks) return 1;
  // Starting from the row limit caps the result. Parts with 3 and 1 separators give min(4, 2) = 2
  // columns.
  int32_t columns = MaxTableCells;
  for (const std::string_view part : SelectedParts(doc)) columns = std::min(columns, CountSeparator(part, separator) + 1);
  return columns;
}

int32_t TextTableRows(const TDoc& doc, int32_t separator, int32_t columns) {
  const int32_t pars = OuterRangeParCount(doc);
  if (separator != TextSeparator::ParagraphMarks || columns <= 1) return pars;
  // Rounds up, so the last row may be partly filled: 7 paragraphs in 3 columns give (7 + 2) / 3 =
  // 3 rows.
  return (pars + columns - 1) / columns;
}

bool SelectionCutsComplexField(TDoc& doc) {
  const TDocRange outer = SelectionOuterRange(doc);
  std::vector<TField*> candidates;
  doc.FieldIndex().GetFieldsInRange(outer, candidates);
  for (TField* field : candidates) {
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*field, range)) continue;
    if (range.Start.Par == range.Finish.Par) continue;
    // Both comparisons are strict, so a field that merely touches an end of the selection does not
    // overlap it.
    const bool overlaps = CompareDocPos(range.Start, outer.Finish) < 0 && CompareDocPos(outer.Start, range.Finish) < 0;
    if (!overlaps) continue;
    // A field that holds the whole selection with paragraphs to spare on both sides is not cut.
    if (range.Start.Par < outer.Start.Par && range.Finish.Par > outer.Finish.Par) continue;
    // With paragraphs 3 to 5 selected, a field over 2 to 6 was passed over above, while one over 3
    // to 6 arrives here.
    return true;
  }
  return false;
}

bool SplitExceedsColumnLimit(TDoc& doc, int32_t columns) {
  if (columns < 2) return false;
  const std::vector<int32_t> cells = GetSelectedCells(doc);
  std::map<const TTableRow*, int32_t> counts;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const TTableRow* row = GetTableRow(doc, *it);
    if (!row) continue;
    // A row enters the map with its present cell count, and each selected cell in it then adds
    // columns - 1. A row of 10 cells with 2 of them split into 3 ends at 10 + 2 * 2 = 14.
    auto [entry, added] = counts.try_emplace(row, row->Format.ValidCellCount());
    entry->second += columns - 1;
    if (entry->second > MaxTableCells) return true;
  }
  return false;
}

}  // namespace tessarin
