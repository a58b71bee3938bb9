// The paste modes that paste into table structure or into several places at once.
#include <algorithm>
#include <optional>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/InsertDocument.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/PasteRun.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/io/TDocLoader.h"
#include "document/layout/Pagination.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/TTableRow.h"

namespace tessarin {

namespace {

// Without installed editing services the paste stops without a message; the callers return right
// after this call either way.
void ShowColumnLimit() {
  if (IEditingServices* services = EditingServices()) services->ShowInformation(ColumnLimitText);
}

// The index of the first cell whose right edge lies beyond x; the cell count when none does.
int32_t FirstCellAtOrAfter(const TRowFormat& row, int32_t x) {
  const int32_t count = row.ValidCellCount();
  // The comparison is strict, so a cell that ends exactly at x is passed over: with right edges
  // 100, 200, 300 and x = 100 the result is 1, the cell that begins at x.
  for (int32_t c = 0; c < count; ++c)
    if (row.Cells[size_t(c)].RightEdge > x) return c;
  return count;
}

// A row stores right edges only, so a cell's left edge is its neighbour's right edge. The cell may
// equal the cell count, which gives the right end of the row; the callers use that for a caret
// behind the last cell.
int32_t LeftEdgeOf(const TRowFormat& row, int32_t cell) {
  return cell == 0 ? row.LeftEdge : row.Cells[size_t(cell - 1)].RightEdge;
}

// The widths of a row's cells, from their right edges.
std::vector<int32_t> CellWidths(const TRowFormat& row) {
  std::vector<int32_t> widths;
  for (int32_t c = 0; c < row.ValidCellCount(); ++c)
    widths.push_back(row.Cells[size_t(c)].RightEdge - LeftEdgeOf(row, c));
  return widths;
}

// Puts new formats on rows as one undoable sub-operation. Rows and formats run in parallel,
// formats[i] belonging to rows[i]. The callers edit copies, so the rows still hold their old
// formats here and the comparison can tell whether there is anything to record.
void RecordRows(TDoc& doc, std::vector<TTableRow*> rows, std::vector<TRowFormat> formats, int32_t par) {
  bool changed = false;
  for (size_t i = 0; i < rows.size() && !changed; ++i) changed = rows[i]->Format != formats[i];
  if (!changed) return;
  TFormatRowsParams params;
  params.Rows = std::move(rows);
  params.NewFormats = std::move(formats);
  params.Par = par;
  params.UndoScrollX = UndefValue;
  params.RedoScrollX = UndefValue;
  auto op = std::make_unique<TFormatRowsOperation>(doc, std::move(params));
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

// Deletes whole paragraphs first..last, cell and row marks included.
void DeleteWholePars(TDoc& doc, int32_t first, int32_t last) {
  if (first > last) return;
  // The end offset is the full length of the last paragraph, so its end mark goes too; stopping
  // one short would leave a cell mark behind.
  DeleteRange(doc, TDocPos{first, 0, 0, 0}, TDocPos{last, doc.Par(last).Length(), 0, 0},
              DeleteFlag::NoFormatCarry | DeleteFlag::NoHeaderTransfer, nullptr);
}

// Empties a cell: its paragraphs merge into one that holds only the cell end.
void EmptyCell(TDoc& doc, int32_t cellPar) {
  TDocRange cell;
  GetCellRange(doc, cellPar, cell);
  const int32_t last = cell.Finish.Par;
  // Length includes the end mark, so Length - 1 is the offset just before the cell end. A cell of
  // one paragraph with length 1 is already empty and is left alone; a longer one loses its text
  // and inner paragraph ends but keeps the mark that closes it.
  const int32_t end = doc.Par(last).Length() - 1;
  if (last == cell.Start.Par && end <= 0) return;
  DeleteRange(doc, TDocPos{cell.Start.Par, 0, 0, 0}, TDocPos{last, std::max(end, 0), 0, 0},
              DeleteFlag::NoFormatCarry | DeleteFlag::NoHeaderTransfer, nullptr);
}

// The cells of the ranges: the first paragraph of each, in order, each once.
std::vector<int32_t> TargetCells(TDoc& doc, const TCompoundFragment& selection, bool dropContinuations) {
  // Splitting by rows first and then by cells gives pieces that lie in one cell each, and
  // GetCellRange widens a piece to its whole cell.
  TFragmentPtr rows = SplitFragmentByRows(doc, selection);
  std::vector<int32_t> cells;
  if (rows->IsSingleEmpty()) return cells;
  SplitFragmentByCells(doc, *rows);
  for (int32_t r = 0; r < rows->Count(); ++r) {
    TDocRange cell;
    GetCellRange(doc, rows->GetRange(r).Start.Par, cell);
    // Pieces of the same cell follow one another, so comparing with the last entry is enough to
    // drop duplicates.
    if (!cells.empty() && cells.back() == cell.Start.Par) continue;
    if (dropContinuations && IsVMergedCell(doc, cell.Start.Par)) continue;
    cells.push_back(cell.Start.Par);
  }
  return cells;
}

// The range ends behind the end mark of its cell.
bool TakesCellEnd(TDoc& doc, const TDocRange& range) {
  TDocRange cell;
  GetCellRange(doc, range.Start.Par, cell);
  return range.Finish.Par == cell.Finish.Par && range.Finish.Offset >= doc.Par(range.Finish.Par).Length() &&
         ParEndCode(doc, range.Finish.Par) == PlainCode::CellEnd;
}

// The stream positions of the Tabs of a paragraph's content.
std::vector<int32_t> TabPositions(const TPar& par) {
  std::vector<int32_t> tabs;
  const uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  // In the content stream a non-zero byte is text and a zero byte opens a tag of TagSize bytes.
  // Tags must be stepped over whole, because their remaining bytes could otherwise be taken for
  // text or for another tag.
  for (int32_t i = 0; i < n;) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    // A tag cut off by the end of the content ends the scan, so TagKind and TagValue do not read
    // past the buffer.
    if (i + TagSize > n) break;
    if (TagKind(d + i) == TagKinds::SpecialChar && TagValue(d + i) == PlainCode::Tab) tabs.push_back(i);
    i += TagSize;
  }
  return tabs;
}

// Tab-separated values become one paragraph each, each keeping its formatting: the format in
// force where a value starts opens its paragraph.
void SplitValuesAtTabs(TDoc& temp) {
  const int32_t first = temp.StoryFirstPar(Story::Main);
  // Runs from the last paragraph to the first, because a split adds paragraphs and would shift the
  // indexes of those still to be visited.
  for (int32_t p = temp.StoryLastPar(Story::Main); p >= first; --p) {
    const std::vector<int32_t> tabs = TabPositions(temp.Par(p));
    if (tabs.empty()) continue;
    const TPar& par = temp.Par(p);
    const uint8_t* d = par.Content().Data();
    const int32_t n = par.Content().Count();
    std::vector<TParPtr> pieces;
    TCharFormat current = DefCharFormat();
    int32_t from = 0;
    // There is one piece more than there are Tabs. For "a Tab b" the Tab stands at 1: the first
    // piece takes bytes 0 to 1, the second starts at 1 + TagSize and runs to the end, which
    // includes the paragraph's original end.
    for (size_t k = 0; k <= tabs.size(); ++k) {
      const int32_t to = k < tabs.size() ? tabs[k] : n;
      TParPtr piece = NewPar(&temp);
      piece->Format() = par.Format();
      TMemory& content = piece->Content();
      // Format tags before this value went into earlier pieces, so the values that differ from the
      // default are written again at its start; otherwise a value after the first would lose its
      // formatting.
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (current[v] != DefCharFormat()[v]) AppendTag(content, uint8_t(v), current[v]);
      content.AppendBuffer(d + from, to - from);
      // The last piece already carries the original paragraph end; the pieces before it ended at a
      // Tab and need an end of their own.
      if (k < tabs.size()) AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
      // Follows the format tags of the piece just copied, so that current holds the format in
      // force where the next value starts.
      for (int32_t i = from; i < to;) {
        if (d[i] != 0) {
          ++i;
          continue;
        }
        if (i + TagSize > to) break;
        if (IsFormatKind(TagKind(d + i))) current[TagKind(d + i)] = TagValue(d + i);
        i += TagSize;
      }
      piece->Plain() = PlainOfContent(content.Data(), content.Count());
      piece->RebuildLines(false, 0);
      pieces.push_back(std::move(piece));
      from = to + TagSize;
    }
    // par and d point into the paragraph being replaced, so it is removed only after the pieces
    // are complete.
    temp.RemovePars(p, 1);
    temp.InsertPars(Story::Main, p, std::move(pieces));
  }
  temp.TableCache().Clear();
}

}  // namespace

void TPasteRun::CopySourceRange(const TDocRange& sourceRange, const TDocPos& target) {
  TDocRange range = sourceRange;
  // A range of table cells that reaches the row end is cut back to the end of the last cell.
  // Callers can therefore pass a row's whole span and get its cells with their cell ends, but
  // without the row mark, which the target row already has.
  if (IsTablePar(*Temp, range.Start.Par) && IsRowEndPar(*Temp, range.Finish.Par) && range.Finish.Par > range.Start.Par) {
    range.Finish.Par -= 1;
    range.Finish.Offset = Temp->Par(range.Finish.Par).Length();
  }
  // When the target is a row end, the typing format comes from the start of the cell before it,
  // the last cell of the row, rather than from the row mark.
  TDocPos reference = target;
  if (IsTablePar(Doc, target.Par) && IsRowEndPar(Doc, target.Par) && target.Par > 0) {
    TDocRange cell;
    GetCellRange(Doc, target.Par - 1, cell);
    reference = cell.Start;
  }
  const int32_t story = Doc.StoryOfPar(target.Par);
  if (TextOnly) {
    const TMemory text = RangeAsUtf16(*Temp, range);
    if (text.Count() == 0) return;
    UpdateTypingFormat(Doc, reference, true);
    // The pasting state is pushed for clipboard content alone and ends with this block, so it
    // covers just the insertion.
    std::optional<TPushedState> pasting;
    if (Data.Kind == PasteSource::Clipboard) pasting.emplace(Doc.State(), InputLanguageState::Pasting);
    InsertText(Doc, text, target, InsertFlag::Utf16);
    Inserted = true;
    return;
  }
  // The modes copy whole paragraphs; a range ending inside its last paragraph leaves that
  // paragraph's end behind.
  const bool withLastEnd = range.Finish.Offset >= Temp->Par(range.Finish.Par).Length();
  TDocumentContent content;
  CopySourcePars(Doc, *Temp, range.Start.Par, range.Finish.Par, withLastEnd, content, NewLists);
  UpdateTypingFormat(Doc, reference, true);
  // Both formats are read before the insertion, since AdjustPastedFormat needs those that were
  // current at the insertion point beforehand.
  const TParFormat savedParFormat = Doc.Par(reference.Par).Format();
  const TCharFormat savedCharFormat = Doc.TypingFormats().Typing;
  InsertFragment(Doc, content.Stream, target, 0, story, content.ParBreaks, std::move(content.Adopted));
  Inserted = true;
  if (AdoptsTargetFormat()) AdjustPastedFormat(target, savedParFormat, savedCharFormat);
}

void TPasteRun::PasteAsNewRows() {
  TDocumentContent content;
  InsertDocumentContent(Doc, *Temp, Info.ParCount, content, NewLists);
  if (content.Stream.Count() == 0) return;
  // The new rows go in front of the caret's row, at the start of its first paragraph. Content that
  // yields an empty stream leaves the document and Inserted untouched.
  TDocRange row;
  GetRowRange(Doc, Doc.Caret().Par, row);
  const TDocPos at{row.Start.Par, 0, 0, 0};
  UpdateTypingFormat(Doc, at, true);
  InsertFragment(Doc, content.Stream, at, 0, Doc.StoryOfPar(at.Par), content.ParBreaks, std::move(content.Adopted));
  Inserted = true;
}

void TPasteRun::PasteAsNewColumns() {
  const int32_t caretPar = Doc.Caret().Par;
  std::vector<TRowParSpan> target = GetTableRowSpans(Doc, caretPar);
  const std::vector<TRowParSpan> pasted = GetTableRowSpans(*Temp, Temp->StoryFirstPar(Story::Main));
  if (target.empty() || pasted.empty()) return;
  for (const auto& row : target)
    if (!row.Row) return;
  for (const auto& row : pasted)
    if (!row.Row) return;
  // The column limit is checked for the rows that exist on both sides before anything is changed,
  // so a refusal leaves the table as it was.
  for (size_t i = std::min(target.size(), pasted.size()); i-- > 0;) {
    if (target[i].Row->Format.ValidCellCount() + pasted[i].Row->Format.ValidCellCount() > MaxTableCells) {
      ShowColumnLimit();
      return;
    }
  }
  const TRowFormat& firstRow = target.front().Row->Format;
  // The caret's cell index is turned into an x position in the first row. The rows are then
  // matched by x and not by index, because their cells may have different widths.
  const int32_t caretCell = std::min(GetCellIndex(Doc, caretPar), firstRow.ValidCellCount());
  const int32_t x = LeftEdgeOf(firstRow, caretCell);
  if (target.size() < pasted.size()) {
    // Appending rows changes the table, so the row spans are read again; the old ones lack the new
    // rows.
    AppendTableRows(Doc, caretPar, int32_t(pasted.size() - target.size()));
    target = GetTableRowSpans(Doc, caretPar);
  }
  const size_t k = std::min(pasted.size(), target.size());
  std::vector<TTableRow*> rows;
  std::vector<TRowFormat> formats;
  for (size_t r = 0; r < k; ++r) {
    rows.push_back(target[r].Row);
    formats.push_back(target[r].Row->Format);
  }
  const int32_t tablePar = target.front().First;
  // Works from the bottom row up: inserting paragraphs in a row shifts those below it, while the
  // spans of the rows above stay valid.
  for (size_t r = k; r-- > 0;) {
    TRowFormat& format = formats[r];
    const TRowFormat& source = pasted[r].Row->Format;
    const int32_t count = format.ValidCellCount();
    const int32_t p = format.LeftEdge < x ? FirstCellAtOrAfter(format, x) : 0;
    const std::vector<int32_t> widths = CellWidths(source);
    const int32_t n = int32_t(widths.size());
    int32_t total = 0;
    for (const int32_t w : widths) total += w;
    // Moves the cells from p on by n places, starting at the right so that no cell is overwritten
    // before it was copied. Their right edges grow by the total pasted width, so they keep their
    // own widths.
    for (int32_t c = count - 1; c >= p; --c) {
      format.Cells.CopyElement(size_t(c + n), size_t(c));
      format.Cells[size_t(c + n)].RightEdge += total;
    }
    // Must run from left to right, because each right edge builds on the one before. With right
    // edges 100, 200, p = 1 and pasted widths 50 and 70, the old second cell has moved to 320 and
    // the new cells end at 150 and 220, leaving it its width of 100.
    for (int32_t i = 0; i < n; ++i) {
      format.Cells[size_t(p + i)] = source.Cells[size_t(i)];
      format.Cells[size_t(p + i)].RightEdge = LeftEdgeOf(format, p + i) + widths[size_t(i)];
    }
    format.CellCount = count + n;
    const std::vector<int32_t> cellPars = GetRowCellPars(Doc, target[r]);
    // When the new cells go behind the last one, p equals the number of cells and the target is
    // the row's last paragraph.
    const int32_t at = p < int32_t(cellPars.size()) ? cellPars[size_t(p)] : target[r].Last;
    CopySourceRange(TDocRange{TDocPos{pasted[r].First, 0, 0, 0}, TDocPos{pasted[r].Last, 0, 0, 0}},
                    TDocPos{at, 0, 0, 0});
  }
  // The cells' paragraphs are in place by now; the matching row formats follow as one step for the
  // table.
  RecordRows(Doc, rows, formats, tablePar);
}

void TPasteRun::PasteCells() {
  const int32_t caretPar = Doc.Caret().Par;
  std::vector<TRowParSpan> target = GetTableRowSpans(Doc, caretPar);
  const std::vector<TRowParSpan> pasted = GetTableRowSpans(*Temp, Temp->StoryFirstPar(Story::Main));
  int32_t r0 = -1;
  // Finds the row that holds the caret. The pasted block covers cells from there down and to the
  // right; r0 stays -1 when the caret lies in none of the rows, and nothing is pasted.
  for (size_t r = 0; r < target.size(); ++r)
    if (caretPar >= target[r].First && caretPar <= target[r].Last) r0 = int32_t(r);
  if (r0 < 0 || pasted.empty()) return;
  for (const auto& row : target)
    if (!row.Row) return;
  for (const auto& row : pasted)
    if (!row.Row) return;
  const TRowFormat& caretRow = target[size_t(r0)].Row->Format;
  const int32_t caretCell = std::min(GetCellIndex(Doc, caretPar), caretRow.ValidCellCount());
  const int32_t x = LeftEdgeOf(caretRow, caretCell);
  const int32_t pastedRows = int32_t(pasted.size());
  // Only rows that exist already are checked against the limit, again before the first change.
  const int32_t covered = std::min(int32_t(target.size()), r0 + pastedRows);
  for (int32_t r = covered - 1; r >= r0; --r) {
    const TRowFormat& format = target[size_t(r)].Row->Format;
    if (FirstCellAtOrAfter(format, x) + pasted[size_t(r - r0)].Row->Format.ValidCellCount() > MaxTableCells) {
      ShowColumnLimit();
      return;
    }
  }
  if (int32_t(target.size()) - r0 < pastedRows) {
    // With 4 rows, the caret in row 2 (counted from 0) and 3 pasted rows, two rows are there and 3
    // - (4 - 2) = 1 is appended.
    AppendTableRows(Doc, caretPar, pastedRows - (int32_t(target.size()) - r0));
    target = GetTableRowSpans(Doc, caretPar);
  }
  std::vector<TTableRow*> rows;
  std::vector<TRowFormat> formats;
  for (int32_t r = r0; r < r0 + pastedRows && r < int32_t(target.size()); ++r) {
    rows.push_back(target[size_t(r)].Row);
    formats.push_back(target[size_t(r)].Row->Format);
  }
  const int32_t tablePar = target.front().First;
  {
    // While whole cells are deleted and inserted, a row's paragraphs and its format disagree. Both
    // states cover this stretch and are popped before RecordRows brings the formats in line.
    TPushedState noNormalize(Doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(Doc.State(), TableState::FreeCellMarkDelete);
    for (int32_t i = int32_t(rows.size()) - 1; i >= 0; --i) {
      const TRowParSpan& span = target[size_t(r0 + i)];
      TRowFormat& format = formats[size_t(i)];
      const TRowFormat& source = pasted[size_t(i)].Row->Format;
      const int32_t e = FirstCellAtOrAfter(format, x);
      const int32_t f = format.ValidCellCount();
      const int32_t n = source.ValidCellCount();
      const std::vector<int32_t> widths = CellWidths(source);
      // Pasted cells that reach past the row's old end become new cells with their own widths.
      // With f = 3, e = 2 and n = 2, cell 3 is new and takes source cell 1, and the count becomes
      // max(3, 4) = 4.
      for (int32_t c = f; c < e + n; ++c) {
        format.Cells[size_t(c)] = source.Cells[size_t(c - e)];
        format.Cells[size_t(c)].RightEdge = LeftEdgeOf(format, c) + widths[size_t(c - e)];
      }
      format.CellCount = std::max(f, e + n);
      // Cells that are overlaid take the source cell's format but keep their right edge, so the
      // existing columns do not move. In the example above this is cell 2, with source cell 0.
      for (int32_t c = 0; c < n && e + c < f; ++c) {
        const int32_t right = format.Cells[size_t(e + c)].RightEdge;
        format.Cells[size_t(e + c)] = source.Cells[size_t(c)];
        format.Cells[size_t(e + c)].RightEdge = right;
      }
      const std::vector<int32_t> cellPars = GetRowCellPars(Doc, span);
      int32_t at = e < int32_t(cellPars.size()) ? cellPars[size_t(e)] : span.Last;
      // The overlaid cells are removed with their cell ends, because the copy brings its own. The
      // deletion stops before the next cell that stays, or before the row's last paragraph, and
      // the first deleted index then marks the place to insert.
      if (e < f && e < int32_t(cellPars.size())) {
        const int32_t lastCell = std::min(f, e + n) - 1;
        const int32_t lastPar =
            lastCell + 1 < int32_t(cellPars.size()) ? cellPars[size_t(lastCell + 1)] - 1 : span.Last - 1;
        DeleteWholePars(Doc, cellPars[size_t(e)], lastPar);
        at = cellPars[size_t(e)];
      }
      CopySourceRange(TDocRange{TDocPos{pasted[size_t(i)].First, 0, 0, 0}, TDocPos{pasted[size_t(i)].Last, 0, 0, 0}},
                      TDocPos{at, 0, 0, 0});
    }
  }
  RecordRows(Doc, rows, formats, tablePar);
}

void TPasteRun::PasteAsCellContents() {
  // Rows cannot go into a cell as rows here, so a source that has them is loaded again with
  // keepTables off.
  if (Info.HasTableRows && !PrepareSource(Doc.Caret().Par, false)) return;
  TDocPos caret = Doc.Caret();
  if (IsTablePar(Doc, caret.Par) && IsRowEndPar(Doc, caret.Par) && caret.Par > 0) {
    // A caret on the row end is moved into the last cell, just before its end mark, so the content
    // is typed inside the cell.
    Doc.Caret() = TDocPos{caret.Par - 1, std::max(Doc.Par(caret.Par - 1).Length() - 1, 0), 0, 0};
  }
  // Content typed into a table paragraph must carry the table value too, so it is set on the
  // source paragraphs before they are turned into a stream.
  if (Doc.Par(Doc.Caret().Par).Format()[ParValue::Table] == 1) {
    for (int32_t p = Temp->StoryFirstPar(Story::Main); p <= Temp->StoryLastPar(Story::Main); ++p)
      Temp->Par(p).Format()[ParValue::Table] = 1;
  }
  TDocumentContent content;
  InsertDocumentContent(Doc, *Temp, Info.ParCount, content, NewLists);
  if (content.Stream.Count() == 0) return;
  UpdateTypingFormat(Doc, Doc.Caret(), true);
  const TDocPos start = Doc.Caret();
  const TParFormat savedParFormat = Doc.CurParFormat();
  const TCharFormat savedCharFormat = Doc.CurCharFormat();
  // TypeFragment receives the stream and the breaks but not the adopted objects, so those are
  // handed to the document first.
  AdoptContentObjects(Doc, content);
  const bool select = PasteHost() && PasteHost()->SelectPasted();
  TypeFragment(Doc, content.Stream, content.ParBreaks, select ? InsertFlag::SelectInserted : 0);
  Inserted = true;
  if (AdoptsTargetFormat()) AdjustPastedFormat(start, savedParFormat, savedCharFormat);
}

void TPasteRun::PasteTableIntoCells() {
  // Continuations of vertically merged cells stay in the list, so they use up a source cell like
  // other cells do.
  const std::vector<int32_t> cells = TargetCells(Doc, *SavedSelection, false);
  if (cells.empty()) return;
  // The pasted table's cells in reading order, used again from the first when there are fewer.
  std::vector<TDocRange> sourceCells;
  for (const TRowParSpan& row : GetTableRowSpans(*Temp, Temp->StoryFirstPar(Story::Main))) {
    const std::vector<int32_t> pars = GetRowCellPars(*Temp, row);
    for (size_t c = 0; c < pars.size(); ++c) {
      TDocRange cell;
      GetCellRange(*Temp, pars[c], cell);
      sourceCells.push_back(cell);
    }
  }
  if (sourceCells.empty()) return;
  std::vector<TTableRow*> rows;
  std::vector<TRowFormat> formats;
  // Several target cells can share a row; it is listed once, so that their format changes gather
  // in a single copy.
  for (const int32_t cell : cells) {
    TTableRow* row = GetTableRow(Doc, cell);
    if (row && std::find(rows.begin(), rows.end(), row) == rows.end()) {
      rows.push_back(row);
      formats.push_back(row->Format);
    }
  }
  {
    TPushedState noNormalize(Doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(Doc.State(), TableState::FreeCellMarkDelete);
    for (size_t k = cells.size(); k-- > 0;) {
      // Five target cells and three source cells receive 0, 1, 2, 0, 1. The loop runs backwards,
      // as filling a cell can shift the paragraphs after it.
      const TDocRange& source = sourceCells[k % sourceCells.size()];
      const TTableRow* sourceRow = GetTableRow(*Temp, source.Start.Par);
      TTableRow* row = GetTableRow(Doc, cells[k]);
      const size_t r = size_t(std::find(rows.begin(), rows.end(), row) - rows.begin());
      const int32_t targetIndex = GetCellIndex(Doc, cells[k]);
      const int32_t sourceIndex = GetCellIndex(*Temp, source.Start.Par);
      if (row && sourceRow && r < formats.size() && targetIndex < formats[r].ValidCellCount() &&
          sourceIndex < sourceRow->Format.ValidCellCount()) {
        // The target cell takes over the source cell's format except for its right edge, which
        // keeps the column widths.
        const int32_t right = formats[r].Cells[size_t(targetIndex)].RightEdge;
        formats[r].Cells[size_t(targetIndex)] = sourceRow->Format.Cells[size_t(sourceIndex)];
        formats[r].Cells[size_t(targetIndex)].RightEdge = right;
      }
      EmptyCell(Doc, cells[k]);
      // The target cell keeps its own end: the source cell comes without its cell end.
      TDocRange content = source;
      // Stopping one short of the length also makes CopySourceRange leave the last paragraph's end
      // behind.
      content.Finish.Offset = std::max(Temp->Par(content.Finish.Par).Length() - 1, 0);
      CopySourceRange(content, TDocPos{cells[k], 0, 0, 0});
    }
  }
  RecordRows(Doc, rows, formats, cells.front());
}

void TPasteRun::PasteCyclicIntoCells() {
  // Both flags are set before the source is loaded, so they already hold during PrepareSource.
  RepairTrailing = true;
  KeepsClipFormat = true;
  if (!PrepareSource(SavedSelection->GetRange(0).Start.Par, false)) return;
  std::vector<int32_t> cells = TargetCells(Doc, *SavedSelection, true);
  if (cells.empty()) return;
  // Tab-separated values become one value each when every line holds a Tab.
  bool allTabs = true;
  // A single line without a Tab keeps the lines whole: "1 Tab 2" over "3 Tab 4" gives four values,
  // but "1 Tab 2" over "3" gives two, the first with its Tab inside.
  for (int32_t p = Temp->StoryFirstPar(Story::Main); p <= Temp->StoryLastPar(Story::Main) && allTabs; ++p)
    allTabs = !TabPositions(Temp->Par(p)).empty();
  if (allTabs) SplitValuesAtTabs(*Temp);
  const int32_t first = Temp->StoryFirstPar(Story::Main);
  // Counted after the split, which can raise the number of paragraphs; this is the length of the
  // cycle.
  const int32_t m = Temp->StoryCount(Story::Main);
  if (m == 0) return;
  TPushedState noNormalize(Doc.State(), TableState::NoTableNormalization);
  TPushedState freeMarks(Doc.State(), TableState::FreeCellMarkDelete);
  for (size_t k = cells.size(); k-- > 0;) {
    const int32_t par = first + int32_t(k % size_t(m));
    EmptyCell(Doc, cells[k]);
    const int32_t length = Temp->Par(par).Length();
    // The paragraph end is left out, or the target cell would gain an empty paragraph after its
    // value.
    const bool ended = length > 0 && ParEndCode(*Temp, par) == PlainCode::ParEnd;
    CopySourceRange(TDocRange{TDocPos{par, 0, 0, 0}, TDocPos{par, ended ? length - 1 : length, 0, 0}},
                    TDocPos{cells[k], 0, 0, 0});
  }
}

void TPasteRun::PasteIntoEachRange() {
  TPushedState noNormalize(Doc.State(), TableState::NoTableNormalization);
  TPushedState freeMarks(Doc.State(), TableState::FreeCellMarkDelete);
  // Goes from the last range to the first, so that a paste leaves the positions of the ranges
  // before it valid. SavedSelection is used because the document's selection is overwritten for
  // each piece.
  for (int32_t r = SavedSelection->Count() - 1; r >= 0; --r) {
    const TDocRange range = SavedSelection->GetRange(r);
    std::vector<TDocRange> pieces;
    const bool inOneTable = IsTablePar(Doc, range.Start.Par) && IsTablePar(Doc, range.Finish.Par);
    if (inOneTable) {
      TCompoundFragment one;
      one.SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
      TFragmentPtr rows = SplitFragmentByRows(Doc, one);
      TCompoundFragment& split = *rows;
      for (int32_t i = 0; i < split.Count(); ++i) {
        const TDocRange piece = split.GetRange(i);
        TDocRange startCell;
        GetCellRange(Doc, piece.Start.Par, startCell);
        // A piece reaching beyond its first cell is divided into cells, so each receives the
        // content; a piece within one cell keeps its exact bounds. Continuations of vertically
        // merged cells are skipped in both cases.
        if (piece.Finish.Par > startCell.Finish.Par) {
          TCompoundFragment cells;
          cells.SetRange(piece.Start.Par, piece.Start.Offset, piece.Finish.Par, piece.Finish.Offset);
          SplitFragmentByCells(Doc, cells);
          for (int32_t c = 0; c < cells.Count(); ++c)
            if (!IsVMergedCell(Doc, cells.GetRange(c).Start.Par)) pieces.push_back(cells.GetRange(c));
        } else if (!IsVMergedCell(Doc, piece.Start.Par)) {
          pieces.push_back(piece);
        }
      }
    } else {
      pieces.push_back(range);
    }
    for (size_t i = pieces.size(); i-- > 0;) {
      const TDocRange& piece = pieces[i];
      // The source is loaded afresh for each piece, without tables when it goes into cells. If a
      // load fails the loop ends, and pieces already pasted stay.
      if (!PrepareSource(piece.Start.Par, !inOneTable)) return;
      const bool takesCellEnd = inOneTable && TakesCellEnd(Doc, piece);
      // PastePlain takes no range, so selection, caret and current format are set up as if the
      // user had selected this piece.
      Doc.Selection().SetRange(piece.Start.Par, piece.Start.Offset, piece.Finish.Par, piece.Finish.Offset);
      Doc.Caret() = piece.Start;
      UpdateCurrentFormat(Doc);
      PastePlain();
      Doc.Selection().Clear();
      // Paragraphs pasted into a cell belong to the table, whatever the content said.
      if (inOneTable) {
        TParFormat inTable = UndefParFormat();
        inTable[ParValue::Table] = 1;
        for (int32_t p = piece.Start.Par; p <= Doc.Caret().Par && p < Doc.ParCount(); ++p)
          SetParFormat(Doc, p, inTable);
      }
      // The pasted text took the cell's end with it: the last pasted paragraph becomes the end
      // of the cell, or the rest of the row would run into this cell.
      if (takesCellEnd) {
        const TDocPos caret = Doc.Caret();
        // An offset above 0 means the pasted text ends inside a paragraph, which is closed with a
        // paragraph end first. At offset 0 the content already ended with one, and the paragraph
        // before the caret is the last pasted. Its end then becomes the cell end.
        if (caret.Offset > 0) {
          TMemory parEnd;
          parEnd.AppendByte(13);
          InsertText(Doc, parEnd, caret, 0);
        }
        const int32_t last = caret.Offset > 0 ? caret.Par : caret.Par - 1;
        if (last >= 0 && ParEndCode(Doc, last) == PlainCode::ParEnd)
          ReplaceSpecialCode(Doc, last, Doc.Par(last).Length() - 1, PlainCode::CellEnd);
      }
    }
  }
}

void TPasteRun::PasteColumnBlock() {
  const TDocPos start = Doc.Selection().IsSingleEmpty() ? Doc.Caret() : Doc.Selection().GetRange(0).Start;
  // The block is put in beside the existing text: the selection gives the start position and is
  // cleared, not deleted.
  Doc.Selection().Clear();
  const int32_t story = Doc.StoryOfPar(start.Par);
  const int32_t storyLast = Doc.StoryLastPar(story);
  // -1 means the start is not in a table; otherwise the block stays within the start's cell.
  int32_t cellLast = -1;
  if (IsTablePar(Doc, start.Par)) {
    TDocRange cell;
    GetCellRange(Doc, start.Par, cell);
    cellLast = cell.Finish.Par;
  }
  // The line of the start within its paragraph and the start's x there; without laid-out
  // lines every paragraph counts as one line and the column is the start's offset.
  PaginateToParagraph(Doc, start.Par);
  TPar& startPar = Doc.Par(start.Par);
  int32_t line = 0;
  int32_t x = 0;
  const bool laidOut = startPar.LineCount() > 0;
  if (laidOut) {
    line = std::clamp(startPar.FindLine(start.Offset, 0, false), 0, startPar.LineCount() - 1);
    TLine& at = *startPar.Lines()[size_t(line)];
    x = at.CharIndexToX(start.Offset - at.PlainOffset);
  }
  const int32_t first = Temp->StoryFirstPar(Story::Main);
  const int32_t count = Temp->StoryCount(Story::Main);
  std::vector<TDocPos> positions;
  int32_t lastUsed = start.Par;
  for (int32_t p = start.Par; int32_t(positions.size()) < count; ++p, line = 0) {
    if (p > storyLast || (cellLast >= 0 && p > cellLast)) break;
    if (IsTablePar(Doc, p) && (IsRowEndPar(Doc, p) || IsVMergedCell(Doc, p))) continue;
    lastUsed = p;
    TPar& par = Doc.Par(p);
    if (!laidOut) {
      positions.push_back(TDocPos{p, std::min(start.Offset, std::max(par.Length() - 1, 0)), 0, 0});
      continue;
    }
    PaginateToParagraph(Doc, p);
    for (; line < par.LineCount() && int32_t(positions.size()) < count; ++line) {
      TLine& at = *par.Lines()[size_t(line)];
      // The same x is looked up in each line, which keeps the block in a column even where
      // characters differ in width. The offset is capped at Length - 1, so text goes in before the
      // paragraph's end.
      const int32_t offset = at.PlainOffset + at.XToCharIndex(x);
      positions.push_back(TDocPos{p, std::min(offset, std::max(par.Length() - 1, 0)), 0, 0});
    }
  }
  // With 5 source paragraphs and 3 positions, two paragraph ends are inserted before the end of
  // the last used paragraph. The remaining positions are the starts of the two paragraphs after
  // it, and those found earlier lie at or before the insertion and stay valid.
  const int32_t missing = count - int32_t(positions.size());
  if (missing > 0) {
    const TDocPos end{lastUsed, std::max(Doc.Par(lastUsed).Length() - 1, 0), 0, 0};
    UpdateTypingFormat(Doc, end, true);
    TMemory breaks;
    for (int32_t k = 0; k < missing; ++k) breaks.AppendByte(13);
    InsertText(Doc, breaks, end, 0);
    for (int32_t k = 1; k <= missing; ++k) positions.push_back(TDocPos{lastUsed + k, 0, 0, 0});
  }
  // Fills from the last position back, because several positions can lie in one wrapped paragraph
  // and an earlier insertion would shift the later offsets.
  for (int32_t n = count - 1; n >= 0; --n) {
    const int32_t par = first + n;
    const int32_t length = Temp->Par(par).Length();
    const int32_t end = length > 0 && ParEndCode(*Temp, par) == PlainCode::ParEnd ? length - 1 : length;
    // An empty source line inserts nothing but has used up its position, so the lines after it
    // keep their place in the block.
    if (end == 0) continue;
    CopySourceRange(TDocRange{TDocPos{par, 0, 0, 0}, TDocPos{par, end, 0, 0}}, positions[size_t(n)]);
  }
}

}  // namespace tessarin
