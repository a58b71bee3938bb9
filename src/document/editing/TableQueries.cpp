/*
 * Answers questions about tables that live in the document as flat runs of paragraphs: a cell ends
 * at a CellEnd code, a row at a RowEnd paragraph whose content carries the TTableRow, and a table
 * is an unbroken run of table paragraphs within one story. Cell, row and table ranges are found by
 * walking outwards from a paragraph to those codes, and the selection, column and vertical-merge
 * queries build on these walks. Table ranges and their row objects are kept in the document's
 * table cache, which must be cleared once rows are deleted. Two replaceable interfaces connect it
 * to the rest of the program: a placement that can answer merge questions, and the edit steps
 * through which NormalizeTable changes the document. Paragraph numbers are clamped into the
 * document in most queries, so the answer describes the nearest valid paragraph.
 */
#include "document/editing/TableQueries.h"

#include <algorithm>
#include <cstring>

#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Stands in until a placement is installed. Answering false sends IsVMergedCell and
// GetVMergeStartPar to the row records instead.
class TUnplacedTables : public ITablePlacement {
public:
  bool PlacedCell(const TDoc&, int32_t, bool&, int32_t&) override { return false; }
};

// Stands in until edit steps are installed. It throws rather than doing nothing, so a change that
// cannot be carried out is not mistaken for one that was.
class TNoTableEditSteps : public ITableEditSteps {
public:
  void DeleteRows(TDoc&, const TDocRange&) override { throw TNotAvailable("deleting table rows"); }
  void SetTableRowData(TDoc&, TTableRow&, int32_t, const TRowFormat&) override {
    throw TNotAvailable("formatting table rows");
  }
  void ShowInformation(const std::string&) override { throw TNotAvailable("message boxes"); }
};

// The pointer sits inside a function so that it is initialised on first use, whatever the order in
// which other static objects are set up. The object behind it is not owned here.
ITablePlacement*& InstalledPlacement() {
  static ITablePlacement* placement = nullptr;
  return placement;
}

ITableEditSteps*& InstalledEditSteps() {
  static ITableEditSteps* steps = nullptr;
  return steps;
}

// An empty document yields 0, which is no valid paragraph there, so callers that go on to read the
// paragraph test ParCount() first.
int32_t ClampPar(const TDoc& doc, int32_t par) { return std::clamp(par, 0, std::max(doc.ParCount() - 1, 0)); }

int32_t StoryFirst(const TDoc& doc, int32_t par) { return doc.StoryFirstPar(doc.StoryOfPar(par)); }
int32_t StoryLast(const TDoc& doc, int32_t par) {
  return std::min(doc.StoryLastPar(doc.StoryOfPar(par)), doc.ParCount() - 1);
}

// A row end counts as well, so a walk over cells stops at the previous row and treats the row-end
// paragraph as a range of its own.
bool EndsCell(const TDoc& doc, int32_t par) {
  const uint8_t code = ParEndCode(doc, par);
  return code == PlainCode::CellEnd || code == PlainCode::RowEnd;
}

// The range runs from offset 0 to the full length of the last paragraph, so it takes in the
// closing cell or row mark.
void TableWholePars(const TDoc& doc, int32_t first, int32_t last, TDocRange& range) {
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
}

// The top cell of a merge has both VMerged and VMergeFirst set; the cells below it have only
// VMerged.
bool IsTableContinuation(const TCellRecord& cell) { return cell.VMerged != 0 && cell.VMergeFirst == 0; }

// A row-end paragraph has an index equal to the number of cells before it, for example 3 after
// three cells, so it falls out of range here and gives nullptr.
const TCellRecord* CellOf(const TTableRow* row, int32_t index) {
  if (!row || index < 0 || index >= row->Format.ValidCellCount()) return nullptr;
  return &row->Format.Cells[size_t(index)];
}

// The cell of the row whose right edge matches, within the tolerance; -1 when none.
int32_t MatchingCell(const TRowFormat& row, int32_t rightEdge) {
  const int32_t count = row.ValidCellCount();
  for (int32_t i = 0; i < count; ++i) {
    if (SameWithinTolerance(row.Cells[size_t(i)].RightEdge, rightEdge)) return i;
  }
  return -1;
}

// One row of a table as it stands in the paragraphs.
struct TRowSpan {
  int32_t First = 0;
  int32_t Last = 0;  // the row-end paragraph, or the last paragraph of a damaged row
  // Null when the row has no RowEnd paragraph or that paragraph carries no row tag; users of the
  // spans must test it.
  TTableRow* Row = nullptr;
};

// Lists every row, including damaged ones without a row object, so positions in this list are true
// row numbers. The Rows kept in the table cache skip such rows and can be shorter.
std::vector<TRowSpan> RowSpans(TDoc& doc, int32_t par) {
  std::vector<TRowSpan> spans;
  TDocRange table;
  GetTableRange(doc, par, table);
  int32_t p = table.Start.Par;
  while (p <= table.Finish.Par) {
    TDocRange row;
    GetRowRange(doc, p, row);
    const int32_t last = std::min(row.Finish.Par, table.Finish.Par);
    spans.push_back({p, last, GetTableRow(doc, last)});
    // Taking the larger of the two makes each pass advance by at least one paragraph, so the loop
    // ends even if a row range comes back short.
    p = std::max(last, p) + 1;
  }
  return spans;
}

int32_t SpanIndexOf(const std::vector<TRowSpan>& spans, int32_t par) {
  for (size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].First <= par && par <= spans[i].Last) return int32_t(i);
  }
  return -1;
}

// The first paragraph of cell n of the row starting at rowFirst; -1 when the row has fewer.
int32_t CellFirstPar(const TDoc& doc, const TRowSpan& span, int32_t n) {
  // With single-paragraph cells at 10, 11 and 12 and the row end at 13, n = 2 gives 12, while n =
  // 3 reaches 13, which is the row end and no cell, and gives -1.
  int32_t p = span.First;
  for (int32_t i = 0; i < n; ++i) {
    TDocRange cell;
    GetCellRange(doc, p, cell);
    p = cell.Finish.Par + 1;
    if (p >= span.Last) return -1;
  }
  return p < span.Last ? p : -1;
}

// The rows below the span's cell that continue its merge, each with the continuation cell.
std::vector<std::pair<int32_t, int32_t>> ContinuationsBelow(const std::vector<TRowSpan>& spans, int32_t spanIndex,
                                                            int32_t rightEdge) {
  std::vector<std::pair<int32_t, int32_t>> below;
  // Cells are matched by right edge and not by index, because rows of one table may have different
  // numbers of cells. The first row without a matching continuation ends the merge, so the result
  // covers consecutive rows.
  for (size_t s = size_t(spanIndex) + 1; s < spans.size(); ++s) {
    if (!spans[s].Row) break;
    const int32_t cell = MatchingCell(spans[s].Row->Format, rightEdge);
    if (cell < 0 || !IsTableContinuation(spans[s].Row->Format.Cells[size_t(cell)])) break;
    below.emplace_back(int32_t(s), cell);
  }
  return below;
}

// The length includes the cell mark, so a length of 1 that ends in CellEnd means a cell with no
// content.
bool TableCellHasOnlyItsMark(const TDoc& doc, int32_t first) {
  const TPar& par = doc.Par(first);
  return par.Length() == 1 && ParEndCode(doc, first) == PlainCode::CellEnd;
}

}  // namespace

ITablePlacement& TablePlacement() {
  static TUnplacedTables unplaced;
  ITablePlacement* installed = InstalledPlacement();
  return installed ? *installed : unplaced;
}

void SetTablePlacement(ITablePlacement* placement) { InstalledPlacement() = placement; }

ITableEditSteps& TableEditSteps() {
  static TNoTableEditSteps none;
  ITableEditSteps* installed = InstalledEditSteps();
  return installed ? *installed : none;
}

void SetTableEditSteps(ITableEditSteps* steps) { InstalledEditSteps() = steps; }

const TTableCache::TEntry* TTableCache::Find(int32_t par) const {
  // Searches from the newest entry back, so if ranges overlap the one added last wins.
  for (size_t i = FEntries.size(); i-- > 0;) {
    const TEntry& entry = FEntries[i];
    if (entry.Range.Start.Par <= par && par <= entry.Range.Finish.Par) return &entry;
  }
  return nullptr;
}

const TTableCache::TEntry& TTableCache::Add(const TDocRange& range, std::vector<TTableRow*> rows) {
  FEntries.push_back({range, std::move(rows)});
  return FEntries.back();
}

// Out-of-range numbers answer false, which lets the walks probe a neighbour before checking that
// it exists.
bool IsTablePar(const TDoc& doc, int32_t par) {
  return par >= 0 && par < doc.ParCount() && doc.Par(par).Format()[ParValue::Table] != 0;
}

// Reads the last byte of the plain text; an empty paragraph or an invalid number gives 0.
uint8_t ParEndCode(const TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount()) return 0;
  const TMemory& plain = doc.Par(par).Plain();
  return plain.Count() > 0 ? plain.Data()[plain.Count() - 1] : 0;
}

bool IsRowEndPar(const TDoc& doc, int32_t par) {
  return IsTablePar(doc, par) && doc.Par(par).Length() == 1 && ParEndCode(doc, par) == PlainCode::RowEnd;
}

// Counts the cell ends between the paragraph and the previous row end. The paragraph's own mark is
// left out, so all paragraphs of one cell get the same index: in a row whose first cell holds
// paragraphs 4 and 5 and whose second holds 6, they give 0, 0 and 1.
int32_t GetCellIndex(const TDoc& doc, int32_t par) {
  par = ClampPar(doc, par);
  const int32_t first = StoryFirst(doc, par);
  int32_t index = 0;
  for (int32_t p = par - 1; p >= first && IsTablePar(doc, p); --p) {
    const uint8_t code = ParEndCode(doc, p);
    if (code == PlainCode::RowEnd) break;
    if (code == PlainCode::CellEnd) ++index;
  }
  return index;
}

// A cell stores only its right edge; the left one is the right edge of the cell before it, or the
// row's LeftEdge for the first. With LeftEdge 0 and right edges 100 and 250, cell 1 spans 100 to
// 250. A row-end paragraph or a missing row leaves both at NoCellEdge.
void GetCellEdges(const TDoc& doc, int32_t par, int32_t& left, int32_t& right) {
  left = right = NoCellEdge;
  const TTableRow* row = GetTableRow(doc, par);
  const int32_t index = GetCellIndex(doc, par);
  const TCellRecord* cell = CellOf(row, index);
  if (!cell) return;
  left = index == 0 ? row->Format.LeftEdge : row->Format.Cells[size_t(index - 1)].RightEdge;
  right = cell->RightEdge;
}

void GetCellRange(const TDoc& doc, int32_t par, TDocRange& range) {
  range = NullRange;
  if (doc.ParCount() == 0) return;
  par = ClampPar(doc, par);
  // Text outside a table is treated as a cell of one paragraph, so callers can step through mixed
  // content with the same loop.
  if (!IsTablePar(doc, par)) {
    TableWholePars(doc, par, par, range);
    return;
  }
  const int32_t first = StoryFirst(doc, par);
  const int32_t last = StoryLast(doc, par);
  // Going back, the walk stops behind the paragraph that closes the previous cell or row; going
  // forward, it stops on the one that closes this cell. Both stay inside the story and inside the
  // table.
  int32_t start = par;
  while (start - 1 >= first && IsTablePar(doc, start - 1) && !EndsCell(doc, start - 1)) --start;
  int32_t end = par;
  while (!EndsCell(doc, end) && end + 1 <= last && IsTablePar(doc, end + 1)) ++end;
  TableWholePars(doc, start, end, range);
}

// Each step moves one cell range on, and a row-end paragraph counts as a step: from the first cell
// of a two-cell row, n = 2 lands on the row end and n = 3 on the next row's first cell. When the
// table or story ends early, the last range reached is kept.
void GetNthCellRange(const TDoc& doc, int32_t par, int32_t n, TDocRange& range) {
  GetCellRange(doc, par, range);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t next = range.Finish.Par + 1;
    if (next > StoryLast(doc, range.Finish.Par) || !IsTablePar(doc, next)) return;
    GetCellRange(doc, next, range);
  }
}

// Looks forward from the paragraph to the end of its row and takes the row object from the tag
// there, so any paragraph of the row gives the same answer. The result is nullptr if the table or
// story stops before a row end.
TTableRow* GetTableRow(const TDoc& doc, int32_t par) {
  if (doc.ParCount() == 0) return nullptr;
  par = ClampPar(doc, par);
  const int32_t last = StoryLast(doc, par);
  for (int32_t p = par; p <= last && IsTablePar(doc, p); ++p) {
    if (ParEndCode(doc, p) != PlainCode::RowEnd) continue;
    const TMemory& content = doc.Par(p).Content();
    const uint8_t* d = content.Data();
    TTableRow* row = nullptr;
    for (int32_t i = 0; i < content.Count();) {
      // Content mixes text with tags that begin with a zero byte. Text runs are skipped as a
      // whole, and tags are stepped over by TagSize, so that bytes inside a tag value are not read
      // as tag starts.
      if (d[i] != 0) {
        i = TextRunEnd(d, i, content.Count());
        continue;
      }
      // A tag cut short at the end of the content is not read, which keeps the access within the
      // buffer.
      if (i + TagSize > content.Count()) break;
      if (TagKind(d + i) == TagKinds::RowEnd) row = TagObject<TTableRow>(TagValue(d + i));
      i += TagSize;
    }
    return row;
  }
  return nullptr;
}

void GetRowRange(const TDoc& doc, int32_t par, TDocRange& range) {
  range = NullRange;
  if (doc.ParCount() == 0) return;
  par = ClampPar(doc, par);
  if (!IsTablePar(doc, par)) {
    TableWholePars(doc, par, par, range);
    return;
  }
  const int32_t first = StoryFirst(doc, par);
  const int32_t last = StoryLast(doc, par);
  int32_t start = par;
  // The row end of the row above is the border; cell ends inside the row are passed over, unlike
  // in GetCellRange.
  while (start - 1 >= first && IsTablePar(doc, start - 1) && ParEndCode(doc, start - 1) != PlainCode::RowEnd) {
    --start;
  }
  int32_t end = par;
  while (ParEndCode(doc, end) != PlainCode::RowEnd && end + 1 <= last && IsTablePar(doc, end + 1)) ++end;
  TableWholePars(doc, start, end, range);
}

void GetTableRange(TDoc& doc, int32_t par, TDocRange& range) {
  range = NullRange;
  if (doc.ParCount() == 0) return;
  par = ClampPar(doc, par);
  TTableCache& cache = doc.TableCache();
  // A cached entry is taken without looking at the paragraphs again, so it is right only while the
  // table keeps its place and rows.
  if (const TTableCache::TEntry* entry = cache.Find(par)) {
    range = entry->Range;
    return;
  }
  const int32_t first = StoryFirst(doc, par);
  const int32_t last = StoryLast(doc, par);
  int32_t start = par;
  while (start - 1 >= first && IsTablePar(doc, start - 1)) --start;
  int32_t end = par;
  while (end + 1 <= last && IsTablePar(doc, end + 1)) ++end;
  TableWholePars(doc, start, end, range);
  std::vector<TTableRow*> rows;
  // Each paragraph that ends in RowEnd adds its row object; a row end without one is left out.
  for (int32_t p = start; p <= end; ++p) {
    if (ParEndCode(doc, p) != PlainCode::RowEnd) continue;
    if (TTableRow* row = GetTableRow(doc, p)) rows.push_back(row);
  }
  cache.Add(range, std::move(rows));
}

// Calls GetTableRange first because that fills the cache entry read next. The vector is copied,
// but its pointers still name the document's own row objects.
void GetTableRows(TDoc& doc, int32_t par, std::vector<TTableRow*>& rows, TDocRange& range) {
  GetTableRange(doc, par, range);
  const TTableCache::TEntry* entry = doc.TableCache().Find(range.Start.Par);
  rows = entry ? entry->Rows : std::vector<TTableRow*>{};
}

void GetSelectionTableRows(TDoc& doc, std::vector<TTableRow*>& rows, TDocRange& range) {
  const int32_t par = HasSelection(doc) ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par;
  GetTableRows(doc, par, rows, range);
}

void ClearTableCache(TDoc& doc) { doc.TableCache().Clear(); }

TFragmentPtr GetColumnCells(TDoc& doc, const TDocRange& range, int32_t lowRow, int32_t highRow, int32_t x0,
                            int32_t x1) {
  TFragmentPtr result = NewCompoundFragment();
  result->SetCount(0);
  // Row numbers are counted here from the table's first row rather than read from layout,
  // so the answer does not wait for the table to be laid out.
  const std::vector<TRowSpan> spans = RowSpans(doc, range.Start.Par);
  for (size_t s = 0; s < spans.size(); ++s) {
    const TRowSpan& span = spans[s];
    // Two independent limits apply: the row must overlap the paragraphs of the range, and its
    // number, counted from the table's top, must lie between lowRow and highRow. UndefValue leaves
    // a bound open.
    if (span.Last < range.Start.Par || span.First > range.Finish.Par) continue;
    const int32_t index = int32_t(s);
    if ((lowRow != UndefValue && index < lowRow) || (highRow != UndefValue && index > highRow)) continue;
    int32_t p = span.First;
    while (p <= span.Last) {
      TDocRange cell;
      GetCellRange(doc, p, cell);
      int32_t left, right;
      GetCellEdges(doc, p, left, right);
      // Cells that merely touch the strip are left out. For x0 = 100 and x1 = 200, a cell from 50
      // to 100 or from 200 to 300 fails, one from 50 to 150 enters by its right edge, and one from
      // 0 to 300 enters because it spans the strip.
      const bool leftInside = ToleranceDiff(left, x0) >= 0 && ToleranceDiff(left, x1) < 0;
      const bool rightInside = ToleranceDiff(right, x0) > 0 && ToleranceDiff(right, x1) <= 0;
      const bool spansAll = ToleranceDiff(left, x0) < 0 && ToleranceDiff(right, x1) > 0;
      // Row-end paragraphs have no edges; passing NoCellEdge as x0 is the way to collect them.
      const bool rowEnds = x0 == NoCellEdge && left == NoCellEdge;
      if (leftInside || rightInside || spansAll || rowEnds) result->Insert(result->Count(), cell);
      p = std::max(cell.Finish.Par, p) + 1;
    }
  }
  if (result->Count() == 0) result->Clear();
  return result;
}

std::vector<int32_t> GetTableColumnEdges(const std::vector<TTableRow*>& rows, bool merge) {
  // Exact duplicates are counted rather than stored again, so that the merge below can tell a
  // common edge from a stray one.
  std::vector<std::pair<int32_t, int32_t>> counted;  // edge, occurrences
  const auto add = [&](int32_t edge) {
    for (auto& entry : counted) {
      if (entry.first == edge) {
        ++entry.second;
        return;
      }
    }
    counted.emplace_back(edge, 1);
  };
  for (const TTableRow* row : rows) {
    if (!row) continue;
    add(row->Format.LeftEdge);
    const int32_t count = row->Format.ValidCellCount();
    for (int32_t i = 0; i < count; ++i) add(row->Format.Cells[size_t(i)].RightEdge);
  }
  std::sort(counted.begin(), counted.end());
  if (merge) {
    // Works from right to left over neighbouring edges and keeps the more frequent of two that lie
    // within the tolerance, the left one on a tie. If 100 occurs once, 103 five times and 106
    // twice, all within the tolerance, 106 goes first and then 100, leaving 103.
    for (size_t i = counted.size(); i-- > 1;) {
      if (i >= counted.size()) continue;
      if (!SameWithinTolerance(counted[i - 1].first, counted[i].first)) continue;
      const size_t drop = counted[i - 1].second < counted[i].second ? i - 1 : i;
      counted.erase(counted.begin() + std::ptrdiff_t(drop));
    }
  }
  std::vector<int32_t> edges;
  edges.reserve(counted.size());
  for (const auto& entry : counted) edges.push_back(entry.first);
  return edges;
}

std::vector<int32_t> GetTableColumnEdges(TDoc& doc, int32_t par, bool merge) {
  std::vector<TTableRow*> rows;
  TDocRange range;
  GetTableRows(doc, par, rows, range);
  return GetTableColumnEdges(rows, merge);
}

TFragmentPtr SplitFragmentByRows(TDoc& doc, const TCompoundFragment& fragment) {
  TFragmentPtr result = NewCompoundFragment();
  if (doc.ParCount() == 0) return result;
  result->Assign(fragment);
  // Positions are brought into the document and a reversed range is collapsed to its start,
  // because the steps below read the paragraphs without further checks.
  for (int32_t r = 0; r < result->Count(); ++r) {
    TDocRange& range = result->GetRange(r);
    for (TDocPos* pos : {&range.Start, &range.Finish}) {
      pos->Par = ClampPar(doc, pos->Par);
      pos->Offset = std::clamp(pos->Offset, 0, doc.Par(pos->Par).Length());
    }
    if (CompareDocPos(range.Finish, range.Start) < 0) range.Finish = range.Start;
  }
  NormalizeFragment(doc, *result);
  const auto endOfPrevious = [&](int32_t par) {
    TDocPos pos;
    MakeDocPos(par - 1, doc.Par(par - 1).Length(), pos);
    return pos;
  };
  // Goes from the last range to the first, so that pieces inserted behind range r do not move the
  // ranges still to be handled.
  for (int32_t r = result->Count() - 1; r >= 0; --r) {
    TDocRange range = result->GetRange(r);
    int32_t insertAt = r + 1;
    // The row of the range's end; text outside tables counts as one row per run.
    const auto rowStart = [&](int32_t par) {
      par = ClampPar(doc, par);
      if (IsTablePar(doc, par)) {
        TDocRange row;
        GetRowRange(doc, par, row);
        return row.Start.Par;
      }
      const int32_t first = StoryFirst(doc, par);
      while (par - 1 >= first && !IsTablePar(doc, par - 1)) --par;
      return par;
    };
    std::vector<TDocRange> pieces;
    // Cuts the range from its end upwards, one row per pass, until the rest starts and ends in the
    // same row. With rows at paragraphs 0 to 3 and 4 to 7, a range from 1 to 5 gives the piece 4
    // to 5 and leaves 1 to 3, whose row end is then trimmed to give 1 to 2.
    for (int32_t start = rowStart(range.Finish.Par); range.Start.Par < start; start = rowStart(range.Finish.Par)) {
      TDocRange piece;
      MakeDocPos(start, 0, piece.Start);
      piece.Finish = range.Finish;
      // A row-end paragraph is not part of the selected cells, so the piece is drawn back to the
      // end of the last cell, or to an empty range if the row has nothing else.
      if (IsRowEndPar(doc, piece.Finish.Par)) {
        piece.Finish = piece.Finish.Par > start ? endOfPrevious(piece.Finish.Par) : piece.Start;
      }
      pieces.push_back(piece);
      range.Finish = endOfPrevious(start);
    }
    // The remaining part gets the same trimming. If it began inside the row-end paragraph there is
    // nothing before it to keep, and it collapses to an empty range at offset 0 of that paragraph.
    if (IsRowEndPar(doc, range.Finish.Par)) {
      TDocPos previous;
      if (range.Finish.Par > 0) previous = endOfPrevious(range.Finish.Par);
      if (range.Finish.Par > 0 && CompareDocPos(previous, range.Start) >= 0) {
        range.Finish = previous;
      } else {
        range.Finish.Offset = 0;
        if (CompareDocPos(range.Finish, range.Start) < 0) range.Start = range.Finish;
      }
    }
    result->GetRange(r) = range;
    // The pieces were collected from bottom to top, so they are inserted in reverse to restore
    // document order.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) result->Insert(insertAt++, *piece);
  }
  result->Normalize();
  return result;
}

// Replaces the ranges by whole cells, one range per cell. Row-end paragraphs crossed on the way
// become ranges of their own.
void SplitFragmentByCells(TDoc& doc, TCompoundFragment& fragment) {
  std::vector<TDocRange> ranges;
  for (int32_t r = 0; r < fragment.Count(); ++r) ranges.push_back(fragment.GetRange(r));
  const auto cellStart = [&](const TDocPos& pos) {
    TDocRange cell;
    GetCellRange(doc, pos.Par, cell);
    return cell.Start.Par;
  };
  std::vector<TDocRange> result;
  for (size_t i = ranges.size(); i-- > 0;) {
    // Two ranges that start in the same cell would list it twice, so the later one is folded into
    // its predecessor. Only neighbours are compared, which relies on the ranges being in document
    // order.
    if (i > 0 && cellStart(ranges[i].Start) == cellStart(ranges[i - 1].Start)) {
      if (CompareDocPos(ranges[i].Finish, ranges[i - 1].Finish) > 0) ranges[i - 1].Finish = ranges[i].Finish;
      continue;
    }
    const TDocRange& range = ranges[i];
    std::vector<TDocRange> cells;
    TDocRange cell;
    GetCellRange(doc, range.Start.Par, cell);
    cells.push_back(cell);
    while (cell.Finish.Par < range.Finish.Par && cell.Finish.Par + 1 < doc.ParCount()) {
      const int32_t next = cell.Finish.Par + 1;
      // A range that stops at the very start of a cell does not touch it.
      if (next == range.Finish.Par && range.Finish.Offset == 0) break;
      GetCellRange(doc, next, cell);
      cells.push_back(cell);
    }
    // Ranges are handled from last to first, hence each group of cells goes in front of those
    // already found.
    result.insert(result.begin(), cells.begin(), cells.end());
  }
  fragment.SetCount(int32_t(result.size()));
  for (size_t i = 0; i < result.size(); ++i) fragment.GetRange(int32_t(i)) = result[i];
  if (result.empty()) fragment.Clear();
}

// Answers cell indexes and not paragraphs: entry k is the index of the continuation cell in the
// row k + 1 below. The list is empty unless the paragraph lies in the top cell of a merge.
std::vector<int32_t> GetVMergeContinuations(TDoc& doc, int32_t par) {
  std::vector<int32_t> cells;
  const TTableRow* row = GetTableRow(doc, par);
  const TCellRecord* cell = CellOf(row, GetCellIndex(doc, par));
  if (!cell || !cell->VMergeFirst) return cells;
  const std::vector<TRowSpan> spans = RowSpans(doc, par);
  const int32_t s = SpanIndexOf(spans, ClampPar(doc, par));
  if (s < 0) return cells;
  for (const auto& [span, index] : ContinuationsBelow(spans, s, cell->RightEdge)) cells.push_back(index);
  return cells;
}

bool IsVMergedCell(TDoc& doc, int32_t par) {
  if (!IsTablePar(doc, par)) return false;
  // The placement is asked only when no operation, undo or redo is running; otherwise, or if it
  // has no answer, the row records decide.
  if (!doc.HasState(TableState::OperationRunning) && !doc.HasState(TableState::UndoRedoRunning)) {
    bool merged = false;
    int32_t start = 0;
    if (TablePlacement().PlacedCell(doc, par, merged, start)) return merged;
  }
  const TCellRecord* cell = CellOf(GetTableRow(doc, par), GetCellIndex(doc, par));
  return cell && IsTableContinuation(*cell);
}

// A cell that is no continuation answers the given paragraph itself, not the first paragraph of
// its cell.
int32_t GetVMergeStartPar(TDoc& doc, int32_t par) {
  if (!IsTablePar(doc, par)) return par;
  if (!doc.HasState(TableState::OperationRunning) && !doc.HasState(TableState::UndoRedoRunning)) {
    bool merged = false;
    int32_t start = par;
    if (TablePlacement().PlacedCell(doc, par, merged, start)) return merged ? start : par;
  }
  const TCellRecord* cell = CellOf(GetTableRow(doc, par), GetCellIndex(doc, par));
  if (!cell || !IsTableContinuation(*cell)) return par;
  const std::vector<TRowSpan> spans = RowSpans(doc, par);
  const int32_t own = SpanIndexOf(spans, ClampPar(doc, par));
  TDocRange table;
  GetTableRange(doc, par, table);
  // Climbs row by row through cells with the same right edge until one is marked VMergeFirst. If
  // the chain breaks off before that, the first paragraph of the table is the answer.
  for (int32_t s = own - 1; s >= 0; --s) {
    if (!spans[size_t(s)].Row) break;
    const int32_t index = MatchingCell(spans[size_t(s)].Row->Format, cell->RightEdge);
    if (index < 0) break;
    const TCellRecord& above = spans[size_t(s)].Row->Format.Cells[size_t(index)];
    if (above.VMergeFirst) {
      const int32_t first = CellFirstPar(doc, spans[size_t(s)], index);
      return first >= 0 ? first : table.Start.Par;
    }
    if (!above.VMerged) break;
  }
  return table.Start.Par;
}

// Tests run from the widest answer to the narrowest: whole table or rows, then columns, then a
// selection inside a row that has just one cell. Other is what remains.
int32_t GetTableSelectionKind(TDoc& doc) {
  if (!IsSelectionInOneTable(doc)) return TableSelectionKind::Other;
  std::vector<TTableRow*> rows;
  TDocRange table;
  GetSelectionTableRows(doc, rows, table);
  // Counted from the spans, since the cached rows leave out rows that have no row object.
  const int32_t rowCount = int32_t(RowSpans(doc, table.Start.Par).size());
  // A bare caret counts as a row selection only when its row has a single cell.
  if (!HasSelection(doc)) {
    const TTableRow* row = GetTableRow(doc, doc.Caret().Par);
    if (!row || row->Format.ValidCellCount() != 1) return TableSelectionKind::Other;
    return rowCount == 1 ? TableSelectionKind::WholeTable : TableSelectionKind::WholeRows;
  }
  const TCompoundFragment& selection = doc.Selection();
  TFragmentPtr split = SplitFragmentByRows(doc, selection);
  if (split->IsSingleEmpty()) {
    return selection.Count() == rowCount ? TableSelectionKind::WholeTable : TableSelectionKind::WholeRows;
  }

  // Continuation cells beside a selected cell belong to the cells of the merge above, so a
  // selection that stops at them still counts as whole rows or columns.
  bool widened = false;
  for (int32_t r = 0; r < split->Count(); ++r) {
    TDocRange& range = split->GetRange(r);
    TDocRange cell, row;
    GetCellRange(doc, range.Finish.Par, cell);
    // Only a range that ends exactly at a cell's end is widened; a selection within the text of a
    // cell stays as it is.
    if (!SamePos(range.Finish, cell.Finish) || !IsTablePar(doc, range.Finish.Par)) continue;
    GetRowRange(doc, range.Finish.Par, row);
    TDocRange startCell;
    GetCellRange(doc, range.Start.Par, startCell);
    while (SamePos(range.Start, startCell.Start) && startCell.Start.Par - 1 >= row.Start.Par &&
           IsVMergedCell(doc, startCell.Start.Par - 1)) {
      GetCellRange(doc, startCell.Start.Par - 1, startCell);
      range.Start = startCell.Start;
      widened = true;
    }
    // Stops before the row-end paragraph, which the split ranges do not contain either.
    while (cell.Finish.Par + 1 < row.Finish.Par && IsVMergedCell(doc, cell.Finish.Par + 1)) {
      GetCellRange(doc, cell.Finish.Par + 1, cell);
      range.Finish = cell.Finish;
      widened = true;
    }
  }
  // Widening can make ranges of one row meet, so they are split and normalized again before being
  // compared.
  if (widened) split = SplitFragmentByRows(doc, *split);

  bool wholeRows = true;
  std::vector<int32_t> rowStarts;
  for (int32_t r = 0; r < split->Count() && wholeRows; ++r) {
    const TDocRange& range = split->GetRange(r);
    TDocRange row;
    GetRowRange(doc, range.Start.Par, row);
    // Each range must reach from the row's start to the end of its last cell. That is the
    // paragraph before the row end, because the split has trimmed the row end off.
    wholeRows = row.Finish.Par > row.Start.Par && SamePos(range.Start, row.Start) && range.Finish.Par == row.Finish.Par - 1 &&
                range.Finish.Offset == doc.Par(row.Finish.Par - 1).Length();
    // Several ranges can belong to one row, so distinct row starts are counted against the number
    // of rows.
    if (std::find(rowStarts.begin(), rowStarts.end(), row.Start.Par) == rowStarts.end()) {
      rowStarts.push_back(row.Start.Par);
    }
  }
  if (wholeRows) {
    return int32_t(rowStarts.size()) == rowCount ? TableSelectionKind::WholeTable : TableSelectionKind::WholeRows;
  }

  // The ranges in the first selected row set the horizontal limits. All cells of the table within
  // those limits are collected, and the selection is made of whole columns if it equals that set.
  TDocRange firstRow;
  GetRowRange(doc, split->GetRange(0).Start.Par, firstRow);
  TFragmentPtr columns = NewCompoundFragment();
  columns->SetCount(0);
  for (int32_t r = 0; r < split->Count(); ++r) {
    const TDocRange& range = split->GetRange(r);
    if (range.Start.Par > firstRow.Finish.Par) break;
    int32_t x0, ignored, x1;
    GetCellEdges(doc, range.Start.Par, x0, ignored);
    GetCellEdges(doc, range.Finish.Par, ignored, x1);
    TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, x0, x1);
    if (!cells->IsSingleEmpty()) columns->AddRanges(*cells);
  }
  if (columns->Count() > 0) {
    NormalizeFragment(doc, *columns);
    // Both sides are normalized on copies, so that a different division into ranges does not count
    // as a difference.
    TFragmentPtr normalizedSplit = NewCompoundFragment();
    normalizedSplit->Assign(*split);
    NormalizeFragment(doc, *normalizedSplit);
    if (columns->SameRanges(*normalizedSplit)) return TableSelectionKind::WholeColumns;
  }

  if (IsCellSelection(doc, selection)) {
    TDocRange outer, cell;
    selection.GetOuterRange(outer);
    GetCellRange(doc, outer.Start.Par, cell);
    const TTableRow* row = GetTableRow(doc, outer.Start.Par);
    if (outer.Finish.Par <= cell.Finish.Par && row && row->Format.ValidCellCount() == 1) {
      return TableSelectionKind::WholeRows;
    }
  }
  return TableSelectionKind::Other;
}

// Answers the selected block with merge continuations added, or a cleared fragment if the
// selection is no block of whole cells. The document and its selection are only read.
TFragmentPtr GetColumnSelectionCells(TDoc& doc, const TDocRange& tableRange) {
  TFragmentPtr block = SplitFragmentByRows(doc, doc.Selection());
  if (block->IsSingleEmpty()) return block;
  const auto reject = [&]() {
    block->Clear();
    return std::move(block);
  };
  for (int32_t r = 0; r < block->Count(); ++r) {
    const TDocRange& range = block->GetRange(r);
    TDocRange startCell, endCell;
    GetCellRange(doc, range.Start.Par, startCell);
    GetCellRange(doc, range.Finish.Par, endCell);
    if (!SamePos(range.Start, startCell.Start) || !SamePos(range.Finish, endCell.Finish)) return reject();
  }
  // Continuation cells between two selected cells of a row join them.
  for (int32_t r = 1; r < block->Count(); ++r) {
    const TDocRange& previous = block->GetRange(r - 1);
    TDocRange& range = block->GetRange(r);
    int32_t p = range.Start.Par - 1;
    while (p > previous.Finish.Par && IsVMergedCell(doc, p) && !IsRowEndPar(doc, p)) --p;
    // Reaching the previous range's last paragraph means that nothing but continuation cells, or
    // nothing at all, lies between the two. Giving this range the earlier start makes them
    // overlap, and Normalize then joins them.
    if (p == previous.Finish.Par && previous.Finish.Offset >= doc.Par(p).Length()) range.Start = previous.Start;
  }
  block->Normalize();

  const std::vector<TRowSpan> spans = RowSpans(doc, tableRange.Start.Par);
  // A merge may reach below the selection; continuations past this row are not added.
  const int32_t lastSelectedRow = SpanIndexOf(spans, block->LastRange().Finish.Par);
  bool mergeStarts = false;
  TFragmentPtr added = NewCompoundFragment();
  added->SetCount(0);
  for (int32_t r = 0; r < block->Count(); ++r) {
    const TDocRange range = block->GetRange(r);
    const int32_t s = SpanIndexOf(spans, range.Start.Par);
    if (s < 0 || !spans[size_t(s)].Row) continue;
    for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount();) {
      TDocRange cell;
      GetCellRange(doc, p, cell);
      const TCellRecord* record = CellOf(spans[size_t(s)].Row, GetCellIndex(doc, p));
      if (record && record->VMergeFirst) {
        mergeStarts = true;
        for (const auto& [below, index] : ContinuationsBelow(spans, s, record->RightEdge)) {
          if (below > lastSelectedRow) break;
          const int32_t first = CellFirstPar(doc, spans[size_t(below)], index);
          if (first < 0) break;
          TDocRange continuation;
          GetCellRange(doc, first, continuation);
          // Gathered separately, because inserting into the block would disturb the loop that is
          // walking it.
          added->Insert(added->Count(), continuation);
        }
      }
      p = std::max(cell.Finish.Par, p) + 1;
    }
  }
  if (added->Count() > 0) {
    block->AddRanges(*added);
    block->Normalize();
  }

  // Accepted only as a rectangle: some range spans several cells, the rows follow each
  // other, the first row holds no continuation cell, and with merges every row's cells
  // line up with the first row's.
  bool severalCells = false;
  int32_t previousRow = -1;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rowEdges;
  for (int32_t r = 0; r < block->Count(); ++r) {
    const TDocRange& range = block->GetRange(r);
    TDocRange startCell;
    GetCellRange(doc, range.Start.Par, startCell);
    if (range.Finish.Par > startCell.Finish.Par) severalCells = true;
    const int32_t row = SpanIndexOf(spans, range.Start.Par);
    // Rows must follow without a gap: after row 2, another range in row 2 or one in row 3 is
    // accepted, but one in row 4 is rejected.
    if (row < 0 || (previousRow >= 0 && row != previousRow && row != previousRow + 1)) return reject();
    if (row != previousRow) rowEdges.emplace_back();
    previousRow = row;
    for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount();) {
      TDocRange cell;
      GetCellRange(doc, p, cell);
      // While only one edge list exists, the first row is being read. A continuation there would
      // mean that its merge starts above the block.
      if (rowEdges.size() == 1 && IsVMergedCell(doc, p)) return reject();
      int32_t left, right;
      GetCellEdges(doc, p, left, right);
      rowEdges.back().emplace_back(left, right);
      p = std::max(cell.Finish.Par, p) + 1;
    }
  }
  if (!severalCells) return reject();
  // Rows with differing cell edges are accepted as long as no merge starts in the block. With one,
  // each row needs the same number of cells, with edges equal within the tolerance.
  if (mergeStarts) {
    for (const auto& edges : rowEdges) {
      if (edges.size() != rowEdges.front().size()) return reject();
      for (size_t i = 0; i < edges.size(); ++i) {
        if (!SameWithinTolerance(edges[i].first, rowEdges.front()[i].first) ||
            !SameWithinTolerance(edges[i].second, rowEdges.front()[i].second)) {
          return reject();
        }
      }
    }
  }
  return block;
}

// Names each cell by its first paragraph. Without a selection the caret's cell is answered, which
// outside a table is just the caret's paragraph.
std::vector<int32_t> GetSelectedCells(TDoc& doc) {
  std::vector<int32_t> cells;
  if (!HasSelection(doc)) {
    TDocRange cell;
    GetCellRange(doc, doc.Caret().Par, cell);
    cells.push_back(cell.Start.Par);
    return cells;
  }
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    for (int32_t p = ClampPar(doc, range.Start.Par); p <= range.Finish.Par && p < doc.ParCount();) {
      TDocRange cell;
      GetCellRange(doc, p, cell);
      // A range that stops at offset 0 of a later cell does not touch it, while the cell where the
      // range begins counts even if the range is empty.
      const bool touched = !(p == range.Finish.Par && range.Finish.Offset == 0 && p > range.Start.Par);
      // Row ends are no cells, and the search keeps a cell reached by two ranges from being listed
      // twice.
      if (touched && IsTablePar(doc, p) && !IsRowEndPar(doc, cell.Start.Par) &&
          std::find(cells.begin(), cells.end(), cell.Start.Par) == cells.end()) {
        cells.push_back(cell.Start.Par);
      }
      p = std::max(cell.Finish.Par, p) + 1;
    }
  }
  return cells;
}

bool CheckTableColumnLimit(TDoc& doc, int32_t par) {
  std::vector<TTableRow*> rows;
  TDocRange table;
  GetTableRows(doc, par, rows, table);
  for (const TTableRow* row : rows) {
    // Tests whether there is room for one more cell, so a row that already holds exactly
    // MaxTableCells fails the check.
    if (row->Format.ValidCellCount() >= MaxTableCells) {
      TableEditSteps().ShowInformation("This operation would exceed the maximum number of columns in a table row.");
      return false;
    }
  }
  return true;
}

// The answer tells whether rows were deleted; changes to row formats alone still give false.
bool NormalizeTable(TDoc& doc, int32_t par) {
  // The state is set before any edit step runs, so a call that comes back here from within a step
  // returns at once instead of recursing.
  if (doc.HasState(TableState::NoTableNormalization) || doc.ParCount() == 0) return false;
  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  par = ClampPar(doc, par);
  if (!IsTablePar(doc, par)) return false;

  // Taken before any row is deleted, so edges of rows removed below still take part in choosing
  // the common ones.
  const std::vector<int32_t> edges = GetTableColumnEdges(doc, par, true);
  std::vector<TRowSpan> spans = RowSpans(doc, par);
  const int32_t tableStart = spans.front().First;

  bool deleted = false;
  // Runs from the bottom up, because deleting a row shifts the paragraph numbers below it and
  // would make the later spans point to the wrong place.
  for (size_t s = spans.size(); s-- > 0;) {
    const TTableRow* row = spans[s].Row;
    if (!row) continue;
    const int32_t count = row->Format.ValidCellCount();
    // A row made up only of continuations has no cell of its own. The test also holds for a row
    // with no valid cells, so that is deleted too.
    bool allContinuations = true;
    for (int32_t i = 0; i < count && allContinuations; ++i) allContinuations = IsTableContinuation(row->Format.Cells[size_t(i)]);
    if (!allContinuations) continue;
    TDocRange rows;
    TableWholePars(doc, spans[s].First, spans[s].Last, rows);
    TableEditSteps().DeleteRows(doc, rows);
    // The cached range and row pointers describe the table before the deletion, and RowSpans reads
    // that cache again.
    ClearTableCache(doc);
    deleted = true;
  }
  if (deleted) {
    // If no table paragraph stands at the old start any more, the whole table is gone and there is
    // nothing left to adjust.
    if (!IsTablePar(doc, std::min(tableStart, doc.ParCount() - 1))) return true;
    spans = RowSpans(doc, tableStart);
  }
  if (spans.empty() || !spans.front().Row) return deleted;

  // Held by value, as the margins are needed for each later row while the row objects may be
  // rewritten on the way.
  const TRowFormat firstRow = spans.front().Row->Format;
  for (size_t s = 0; s < spans.size(); ++s) {
    TTableRow* row = spans[s].Row;
    if (!row) continue;
    // Compared below so that only rows whose values changed here are written back.
    TRowFormat copy = row->Format;
    const int32_t count = copy.ValidCellCount();
    // Edges that differ slightly between rows are drawn to the common list, so that columns line
    // up again.
    copy.LeftEdge = FindWithinTolerance(copy.LeftEdge, edges);
    for (int32_t i = 0; i < count; ++i) {
      copy.Cells[size_t(i)].RightEdge = FindWithinTolerance(copy.Cells[size_t(i)].RightEdge, edges);
    }
    copy.MarginLeft = firstRow.MarginLeft;
    copy.MarginTop = firstRow.MarginTop;
    copy.MarginRight = firstRow.MarginRight;
    copy.MarginBottom = firstRow.MarginBottom;
    bool allMerged = count > 0;
    for (int32_t i = 0; i < count && allMerged; ++i) allMerged = copy.Cells[size_t(i)].VMerged != 0;
    if (copy.Height == 0 && allMerged) copy.Height = 360;

    // Rows are handled from top to bottom, so the row above has been through its own pass when
    // this one looks at it.
    const TTableRow* above = s > 0 ? spans[s - 1].Row : nullptr;
    for (int32_t i = count; i-- > 0;) {
      TCellRecord& cell = copy.Cells[size_t(i)];
      // A continuation stays one only if the cell above with the same right edge is merged and
      // this cell holds nothing but its mark. Then it takes over the borders from above.
      if (IsTableContinuation(cell)) {
        const int32_t match = above ? MatchingCell(above->Format, cell.RightEdge) : -1;
        const bool mergedAbove = match >= 0 && above->Format.Cells[size_t(match)].VMerged != 0;
        const int32_t first = CellFirstPar(doc, spans[s], i);
        if (mergedAbove && first >= 0 && TableCellHasOnlyItsMark(doc, first)) {
          cell.Borders = above->Format.Cells[size_t(match)].Borders;
        } else {
          // Otherwise the cell is made the start of a merge, so that its text does not vanish into
          // the cell above. The next test turns it into a plain cell if nothing below continues
          // it.
          cell.VMergeFirst = 1;
          cell.VMerged = 1;
        }
      }
      // Must follow the continuation check, which may just have set VMergeFirst. A start with no
      // continuation below loses both flags.
      if (cell.VMergeFirst) {
        const auto below = ContinuationsBelow(spans, int32_t(s), cell.RightEdge);
        if (below.empty()) {
          cell.VMergeFirst = 0;
          cell.VMerged = 0;
        } else {
          const auto& [lastRow, lastCell] = below.back();
          // The merged cell ends visually at its lowest part, so its bottom border comes from the
          // last continuation.
          cell.Borders[BorderSide::Bottom] = spans[size_t(lastRow)].Row->Format.Cells[size_t(lastCell)].Borders[BorderSide::Bottom];
        }
      }
    }
    if (s > 0 && above) {
      // Header rows form an unbroken block from the top: a row below a non-header row loses the
      // mark, and one that continues a merge from a header row gains it, so the merge is not
      // divided.
      if (!above->Format.HeaderRow) {
        copy.HeaderRow = 0;
      } else {
        for (int32_t i = 0; i < count; ++i) {
          if (IsTableContinuation(copy.Cells[size_t(i)])) copy.HeaderRow = 1;
        }
      }
    }
    // An unchanged row causes no edit step, so a table already in order passes even while no edit
    // steps are installed.
    if (!(copy == row->Format)) {
      TableEditSteps().SetTableRowData(doc, *row, spans[s].First, copy);
    }
  }
  return deleted;
}

}  // namespace tessarin
