/*
 * Applies the formatting held in one shared brush to the selection, or to the caret's place when
 * nothing is selected. A style name settles the whole job; without one, the character format,
 * paragraph format and table row formats follow in that order. The table part regroups the
 * target's cells by row, edits copies of the row formats and hands them over as a single record.
 * The registered operation body passes no parameters on, so the brush must be filled before the
 * operation runs.
 */
#include "document/editing/FormatBrush.h"

#include <algorithm>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"

namespace tessarin {

namespace {

bool IsRowsOrTableKind(int32_t kind) { return kind == 2 || kind == 3; }

// The target's VMergeFirst and VMerged flags stay as they are, so the table keeps its structure.
void CopyCellLook(TCellRecord& target, const TCellRecord& source) {
  target.MarginTop = source.MarginTop;
  target.MarginLeft = source.MarginLeft;
  target.MarginRight = source.MarginRight;
  target.MarginBottom = source.MarginBottom;
  target.VAlign = source.VAlign;
  target.Borders = source.Borders;
  target.Shading = source.Shading;
}

// The cell array is not touched here; cell looks go through CopyCellLook.
void CopyRowValues(TRowFormat& target, const TRowFormat& source) {
  target.KeepTogether = source.KeepTogether;
  target.HeaderRow = source.HeaderRow;
  target.Alignment = source.Alignment;
  target.LeftEdge = source.LeftEdge;
  target.MarginLeft = source.MarginLeft;
  target.MarginTop = source.MarginTop;
  target.MarginRight = source.MarginRight;
  target.MarginBottom = source.MarginBottom;
}

// Precondition: brush.Rows is not empty, because the row lookup below subtracts 1 from its
// unsigned size.
void ApplyRowFormats(TDoc& doc, const TCompoundFragment& target, const TFormatBrush& brush) {
  TCompoundFragment cells;
  cells.Assign(target);
  SplitFragmentByCells(doc, cells);
  TFormatTableRowsRecord record;
  std::vector<std::vector<int32_t>> rowCells;  // the cell numbers of each target row, in order
  for (int32_t i = 0; i < cells.Count(); ++i) {
    const int32_t par = cells.GetRange(i).Start.Par;
    TTableRow* row = GetTableRow(doc, par);
    if (!row) continue;
    auto found = std::find(record.Rows.begin(), record.Rows.end(), row);
    if (found == record.Rows.end()) {
      record.Rows.push_back(row);
      rowCells.emplace_back();
      // push_back may move the vector's storage, so the iterator is taken anew before it serves as
      // an index.
      found = record.Rows.end() - 1;
    }
    rowCells[size_t(found - record.Rows.begin())].push_back(GetCellIndex(doc, par));
  }
  if (record.Rows.empty()) return;
  const bool rowValues = IsRowsOrTableKind(brush.TableSelectionKind);
  for (size_t k = 0; k < record.Rows.size(); ++k) {
    // A copy: the row itself stays unchanged until FormatTableRows receives the record.
    TRowFormat block = record.Rows[k]->Format;
    // With 2 brush rows and 4 target rows, k = 0, 1, 2, 3 picks brush rows 0, 1, 1, 1.
    const TRowFormat& source = brush.Rows[std::min(k, brush.Rows.size() - 1)];
    if (rowValues) CopyRowValues(block, source);
    const int32_t sourceCells = source.ValidCellCount();
    int32_t j = 0;
    for (const int32_t cell : rowCells[k]) {
      if (sourceCells > 0 && cell >= 0 && cell < block.ValidCellCount()) {
        const TCellRecord& brushCell = source.Cells[size_t(j)];
        if (!brushCell.VMergeFirst && !brushCell.VMerged) CopyCellLook(block.Cells[size_t(cell)], brushCell);
      }
      // j moves on even when a merged brush cell was skipped, and stops at the last one: 2 brush
      // cells over target cells 3, 4, 5 give sources 0, 1, 1.
      if (j < sourceCells - 1) ++j;
    }
    record.Blocks.push_back(block);
  }
  record.TablePar = cells.GetRange(0).Start.Par;
  record.Pos = cells.GetRange(0).Start;
  FormatTableRows(doc, record);
}

}  // namespace

TFormatBrush& FormatBrush() {
  static TFormatBrush brush;
  return brush;
}

void ApplyFormatBrush(TDoc& doc, const TFormatBrush& brush) {
  TCompoundFragment target;
  target.Assign(doc.Selection());
  const bool selected = !doc.Selection().IsSingleEmpty() && doc.Selection().Count() > 0;
  if (!selected) {
    const int32_t par = doc.Caret().Par;
    target.SetRange(par, 0, par, doc.Par(par).Length());
  }
  // The caret case is widened to its whole paragraph above, so the style, paragraph and row steps
  // need no case of their own for it.
  std::vector<TDocRange> ranges;
  for (int32_t i = 0; i < target.Count(); ++i) ranges.push_back(target.GetRange(i));

  if (!brush.StyleName.empty()) {
    const int32_t style = doc.Styles().IndexOfDisplayName(brush.StyleName);
    if (style >= 0) ApplyStyle(doc, ranges, nullptr, nullptr, true, style);
    // Returns even when the style was not found, so the brush's other formats are not used as a
    // substitute.
    return;
  }
  if (selected) {
    for (int32_t i = 0; i < doc.Selection().Count(); ++i) {
      const TDocRange range = doc.Selection().GetRange(i);
      for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) {
        // A selection from paragraph 3, offset 5, to paragraph 5, offset 2, gives 5 to the end,
        // all of paragraph 4, then 0 to 2. Empty pieces are skipped.
        const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t end = p == range.Finish.Par ? range.Finish.Offset : doc.Par(p).Length();
        if (end > start) SetCharFormat(doc, p, start, end, brush.CharFormat);
      }
    }
  } else {
    // With only a caret the brush's character format becomes what is typed next there.
    FormatFont(doc, nullptr, nullptr, 0, brush.CharFormat);
  }
  if (!IsParFormatUnset(brush.ParFormat))
    for (const TDocRange& range : ranges)
      for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) SetParFormat(doc, p, brush.ParFormat);

  // A brush without whole rows or a whole table carries only cell looks, so a selection of nothing
  // but row ends is passed over.
  if (!brush.Rows.empty() && IsSelectionInOneTable(doc) &&
      (IsRowsOrTableKind(brush.TableSelectionKind) || !SelectionHasOnlyRowEnds(doc)))
    ApplyRowFormats(doc, target, brush);
}

void RegisterFormatBrushBody() {
  RegisterOperationBody(otApplyFormatBrush,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { ApplyFormatBrush(doc, FormatBrush()); });
}

}  // namespace tessarin
