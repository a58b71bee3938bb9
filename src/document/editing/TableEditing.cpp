#include "document/editing/TableEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"

namespace tessarin {

TCellNavMemory& CellNavMemory() {
  static TCellNavMemory memory;
  return memory;
}

const char* const ColumnLimitText = "This operation would exceed the maximum number of columns in a table row.";

namespace {

// Edges this close count as the same column edge.
constexpr int32_t EdgeTolerance = 3;

int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

bool NearlySame(int32_t a, int32_t b) { return std::abs(a - b) <= EdgeTolerance; }

bool IsContinuation(const TCellRecord& cell) { return cell.VMerged != 0 && cell.VMergeFirst == 0; }

bool HasSelection(const TDoc& doc) { return !doc.Selection().IsSingleEmpty(); }

void ClearMergeFlags(TRowFormat& format) {
  for (int32_t i = 0; i < format.ValidCellCount(); ++i) {
    format.Cells[size_t(i)].VMerged = 0;
    format.Cells[size_t(i)].VMergeFirst = 0;
  }
}

int32_t CellLeftEdge(const TRowFormat& format, int32_t cell) {
  return cell == 0 ? format.LeftEdge : format.Cells[size_t(cell - 1)].RightEdge;
}

// The caret and the selection after the change, for the update that follows it.
void PlaceCaret(TDoc& doc, const TDocPos& pos) {
  doc.Selection().Clear();
  doc.Caret() = pos;
  doc.Caret().Line = 0;
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.Selection->Clear();
}

void SelectRange(TDoc& doc, const TDocRange& range) {
  PlaceCaret(doc, range.Start);
  if (SamePos(range.Start, range.Finish)) return;
  doc.Selection().SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
  doc.CurrentPostActions().Selection->SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par,
                                               range.Finish.Offset);
}

// Format tags that turn the default character format into the given one.
void AppendCharFormat(TMemory& content, const TCharFormat& format) {
  const TCharFormat& base = DefCharFormat();
  for (int32_t k = 0; k < CharValue::Count; ++k)
    if (format[k] != base[k]) AppendTag(content, uint8_t(k), format[k]);
}

TParFormat CellParFormat(TParFormat format) {
  format[ParValue::KeepWithNext] = 0;
  format[ParValue::KeepTogether] = 0;
  format[ParValue::PageBreakBefore] = 0;
  format[ParValue::Table] = 1;
  return format;
}

TParFormat RowEndParFormat() {
  TParFormat format = DefParFormat();
  format[ParValue::Table] = 1;
  return format;
}

// The content of one new row of empty cells; the row object goes to adopted.
struct TNewCell {
  TCharFormat CharFormat;
  TParFormat ParFormat;
};

int32_t AppendRowContent(TMemory& content, const TRowFormat& format, const std::vector<TNewCell>& cells,
                         const TNewCell& rowEnd, std::vector<std::unique_ptr<TTagObject>>& adopted) {
  for (const TNewCell& cell : cells) {
    AppendCharFormat(content, cell.CharFormat);
    AppendTag(content, TagKinds::CellEnd, 0);
    AppendFragmentSeparator(content, &cell.ParFormat);
  }
  auto row = std::make_unique<TTableRow>();
  row->Format = format;
  row->Format.CellCount = int32_t(cells.size());
  AppendCharFormat(content, rowEnd.CharFormat);
  AppendTag(content, TagKinds::RowEnd, row->TagRef());
  AppendFragmentSeparator(content, &rowEnd.ParFormat);
  adopted.push_back(std::move(row));
  return int32_t(cells.size()) + 1;
}

void InsertRowsContent(TDoc& doc, const TDocPos& pos, const TMemory& content, int32_t parBreaks,
                       std::vector<std::unique_ptr<TTagObject>> adopted) {
  InsertFragment(doc, content, pos, InsertFlag::EndsWithAttributes | InsertFlag::KeepBreaksInTables,
                 doc.StoryOfPar(pos.Par), parBreaks, std::move(adopted));
}

// Deletes whole paragraphs first..last.
void DeletePars(TDoc& doc, int32_t first, int32_t last) {
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
  DeleteRange(doc, TDocPos{first, 0, 0, 0}, TDocPos{last, ParLength(doc, last), 0, 0},
              DeleteFlag::NoFormatCarry | DeleteFlag::NoHeaderTransfer, nullptr);
}

void RecordRowFormats(TDoc& doc, std::vector<TTableRow*> rows, std::vector<TRowFormat> formats, int32_t par) {
  bool changed = false;
  for (size_t i = 0; i < rows.size() && !changed; ++i)
    changed = rows[i]->Format != formats[i];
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

// The recorded steps the normalisation of the table queries takes.
class TRecordedTableEditSteps final : public ITableEditSteps {
public:
  void DeleteRows(TDoc& doc, const TDocRange& rows) override { DeletePars(doc, rows.Start.Par, rows.Finish.Par); }
  void SetTableRowData(TDoc& doc, TTableRow& row, int32_t firstPar, const TRowFormat& format) override {
    RecordRowFormats(doc, {&row}, {format}, firstPar);
  }
  void ShowInformation(const std::string& text) override {
    if (IEditingServices* services = EditingServices()) services->ShowInformation(text);
  }
};

TRecordedTableEditSteps& RecordedSteps() {
  static TRecordedTableEditSteps steps;
  return steps;
}

int32_t RowIndexOf(const std::vector<TRowParSpan>& rows, int32_t par) {
  for (size_t r = 0; r < rows.size(); ++r)
    if (par >= rows[r].First && par <= rows[r].Last) return int32_t(r);
  return -1;
}

// The cell paragraphs of a new row copy the formats of the reference row's cells.
std::vector<TNewCell> NewCellsLike(const TDoc& doc, const TRowParSpan& reference, int32_t count) {
  const std::vector<int32_t> pars = GetRowCellPars(doc, reference);
  std::vector<TNewCell> cells;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t par = pars.empty() ? reference.Last : pars[size_t(std::min<size_t>(size_t(i), pars.size() - 1))];
    cells.push_back({CharFormatAtOffset(doc.Par(par), 0), doc.Par(par).Format()});
  }
  return cells;
}

// Inserts count rows copying the reference row before the paragraph, or behind the table
// when before is -1; answers the first new paragraph.
int32_t AddRows(TDoc& doc, const TRowParSpan& reference, int32_t before, int32_t tableLast, int32_t count) {
  if (!reference.Row) return -1;
  TRowFormat format = reference.Row->Format;
  if (before < 0) ClearMergeFlags(format);
  const std::vector<TNewCell> cells = NewCellsLike(doc, reference, format.ValidCellCount());
  const TNewCell rowEnd{CharFormatAtOffset(doc.Par(reference.Last), 0), doc.Par(reference.Last).Format()};
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t r = 0; r < count; ++r) parBreaks += AppendRowContent(content, format, cells, rowEnd, adopted);
  const int32_t at = before >= 0 ? before : tableLast + 1;
  if (at >= doc.ParCount() || doc.StoryOfPar(at) != doc.StoryOfPar(reference.Last)) return -1;
  InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, parBreaks, std::move(adopted));
  return at;
}

// Where Tab goes: the next cell's first paragraph, passing over the merge's continuation
// cells whose top cell is where the caret came from; -1 past the table's last cell.
TCellNavMemory& NavMemory() { return CellNavMemory(); }

struct TCellAddress {
  int32_t Row = -1;
  int32_t Cell = -1;  // the cell count for the row end
};

TCellAddress AddressOf(const TDoc& doc, const std::vector<TRowParSpan>& rows, int32_t par) {
  TCellAddress address;
  address.Row = RowIndexOf(rows, par);
  if (address.Row < 0) return address;
  const std::vector<int32_t> cells = GetRowCellPars(doc, rows[size_t(address.Row)]);
  address.Cell = int32_t(cells.size());
  for (size_t c = 0; c < cells.size(); ++c)
    if (cells[c] <= par) address.Cell = int32_t(c);
  if (par == rows[size_t(address.Row)].Last) address.Cell = int32_t(cells.size());
  return address;
}

int32_t CellPar(const TDoc& doc, const std::vector<TRowParSpan>& rows, const TCellAddress& at) {
  const std::vector<int32_t> cells = GetRowCellPars(doc, rows[size_t(at.Row)]);
  return at.Cell >= 0 && at.Cell < int32_t(cells.size()) ? cells[size_t(at.Cell)] : -1;
}

// Steps one cell forwards or backwards; false past either end of the table.
bool StepCell(const TDoc& doc, const std::vector<TRowParSpan>& rows, TCellAddress& at, bool forward) {
  if (forward) {
    const int32_t count = int32_t(GetRowCellPars(doc, rows[size_t(at.Row)]).size());
    if (at.Cell + 1 < count) {
      ++at.Cell;
      return true;
    }
    for (int32_t r = at.Row + 1; r < int32_t(rows.size()); ++r) {
      if (!GetRowCellPars(doc, rows[size_t(r)]).empty()) {
        at = {r, 0};
        return true;
      }
    }
    return false;
  }
  if (at.Cell > 0) {
    --at.Cell;
    return true;
  }
  for (int32_t r = at.Row - 1; r >= 0; --r) {
    const int32_t count = int32_t(GetRowCellPars(doc, rows[size_t(r)]).size());
    if (count > 0) {
      at = {r, count - 1};
      return true;
    }
  }
  return false;
}

void SelectCellContent(TDoc& doc, int32_t par) {
  TDocRange cell;
  GetCellRange(doc, par, cell);
  TDocRange content{cell.Start, cell.Finish};
  content.Finish.Offset = std::max(cell.Finish.Offset - 1, 0);
  if (content.Finish.Par == content.Start.Par && content.Finish.Offset <= content.Start.Offset)
    content.Finish = content.Start;
  SelectRange(doc, content);
}

// Moves to the cell before or after the caret's; false at either end of the table.
bool MoveToCell(TDoc& doc, bool forward) {
  int32_t from = doc.Caret().Par;
  if (HasSelection(doc)) from = doc.Selection().GetRange(0).Start.Par;
  if (from >= doc.ParCount() || !IsTablePar(doc, from)) return false;
  TCellNavMemory& memory = NavMemory();
  TDocRange own;
  GetCellRange(doc, from, own);
  if (memory.Doc == &doc && memory.TopPar == own.Start.Par && memory.ContinuationPar >= 0 &&
      memory.ContinuationPar < doc.ParCount() && IsTablePar(doc, memory.ContinuationPar))
    from = memory.ContinuationPar;
  memory = {};

  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, from);
  TCellAddress at = AddressOf(doc, rows, from);
  if (at.Row < 0) return false;
  const int32_t ownTop = IsVMergedCell(doc, own.Start.Par) ? GetVMergeStartPar(doc, own.Start.Par) : own.Start.Par;
  // On a row end, Tab goes on from the row's last cell and Shift+Tab from behind it.
  const int32_t rowCells = int32_t(GetRowCellPars(doc, rows[size_t(at.Row)]).size());
  if (forward && at.Cell >= rowCells) at.Cell = rowCells - 1;
  while (StepCell(doc, rows, at, forward)) {
    const int32_t target = CellPar(doc, rows, at);
    if (target < 0) continue;
    if (!IsVMergedCell(doc, target)) {
      SelectCellContent(doc, target);
      return true;
    }
    const int32_t top = GetVMergeStartPar(doc, target);
    // The merge the caret stands in is not entered again.
    if (top == ownTop) continue;
    SelectCellContent(doc, top);
    memory = {&doc, top, target};
    return true;
  }
  return false;
}

int32_t SelectionStartPar(const TDoc& doc) {
  return HasSelection(doc) ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par;
}

// The rows that hold selected cells, or the caret's row, as indexes into rows.
std::vector<int32_t> SelectedRowIndexes(TDoc& doc, const std::vector<TRowParSpan>& rows) {
  std::vector<int32_t> indexes;
  const auto add = [&](int32_t par) {
    const int32_t r = RowIndexOf(rows, par);
    if (r >= 0 && std::find(indexes.begin(), indexes.end(), r) == indexes.end()) indexes.push_back(r);
  };
  if (HasSelection(doc)) {
    const TCompoundFragment& selection = doc.Selection();
    for (int32_t i = 0; i < selection.Count(); ++i) {
      const TDocRange& range = selection.GetRange(i);
      int32_t last = range.Finish.Par;
      // A range that ends at the start of a paragraph does not reach into it.
      if (range.Finish.Offset == 0 && last > range.Start.Par) --last;
      for (int32_t p = range.Start.Par; p <= last; ++p) add(p);
    }
  } else {
    add(doc.Caret().Par);
  }
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

}  // namespace

std::vector<TRowParSpan> GetTableRowSpans(TDoc& doc, int32_t par) {
  std::vector<TRowParSpan> rows;
  if (doc.ParCount() == 0) return rows;
  par = std::clamp(par, 0, doc.ParCount() - 1);
  if (!IsTablePar(doc, par)) return rows;
  TDocRange table;
  GetTableRange(doc, par, table);
  int32_t first = table.Start.Par;
  for (int32_t p = table.Start.Par; p <= table.Finish.Par && p < doc.ParCount(); ++p) {
    if (!IsRowEndPar(doc, p)) continue;
    rows.push_back({first, p, GetTableRow(doc, p)});
    first = p + 1;
  }
  return rows;
}

std::vector<int32_t> GetRowCellPars(const TDoc& doc, const TRowParSpan& row) {
  std::vector<int32_t> pars;
  int32_t start = row.First;
  for (int32_t p = row.First; p < row.Last; ++p) {
    if (ParEndCode(doc, p) != PlainCode::CellEnd) continue;
    pars.push_back(start);
    start = p + 1;
  }
  return pars;
}

void TabToNextCell(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const TCellAddress at = AddressOf(doc, rows, par);
  if (at.Row < 0) return;
  const TRowParSpan& row = rows[size_t(at.Row)];
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  const bool lastCell = at.Row + 1 == int32_t(rows.size()) && at.Cell + 1 >= int32_t(cells.size());
  if (!lastCell || !row.Row) {
    MoveToCell(doc, true);
    return;
  }
  // In the table's last cell a new row follows, in the formats of the caret's cell.
  const int32_t source = cells.empty() ? row.Last : cells[size_t(std::min<size_t>(size_t(at.Cell), cells.size() - 1))];
  TRowFormat format = row.Row->Format;
  ClearMergeFlags(format);
  const TNewCell cell{CharFormatAtOffset(doc.Par(source), 0), doc.Par(source).Format()};
  const std::vector<TNewCell> newCells(size_t(format.ValidCellCount()), cell);
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  const int32_t parBreaks = AppendRowContent(content, format, newCells, {cell.CharFormat, RowEndParFormat()}, adopted);
  const int32_t at2 = row.Last + 1;
  if (at2 >= doc.ParCount() || doc.StoryOfPar(at2) != doc.StoryOfPar(row.Last)) return;
  InsertRowsContent(doc, TDocPos{at2, 0, 0, 0}, content, parBreaks, std::move(adopted));
  PlaceCaret(doc, TDocPos{at2, 0, 0, 0});
}

void TabToPreviousCell(TDoc& doc) { MoveToCell(doc, false); }

int32_t AppendTableRows(TDoc& doc, int32_t par, int32_t count) {
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty() || count <= 0) return -1;
  return AddRows(doc, rows.back(), -1, rows.back().Last, count);
}

void InsertRows(TDoc& doc, bool above) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const std::vector<int32_t> selected = SelectedRowIndexes(doc, rows);
  if (selected.empty()) return;
  // Runs of consecutive rows, worked from the last so that earlier positions stay valid.
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t r : selected) {
    if (!runs.empty() && runs.back().second + 1 == r) {
      runs.back().second = r;
    } else {
      runs.push_back({r, r});
    }
  }
  const int32_t tableFirst = rows.front().First;
  int32_t caretPar = -1;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t i = runs.size(); i-- > 0;) {
      const auto [first, last] = runs[i];
      const int32_t count = last - first + 1;
      if (above) {
        caretPar = AddRows(doc, rows[size_t(first)], rows[size_t(first)].First, rows.back().Last, count);
      } else {
        const bool atEnd = last + 1 == int32_t(rows.size());
        caretPar = AddRows(doc, rows[size_t(last)], atEnd ? -1 : rows[size_t(last + 1)].First, rows.back().Last, count);
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  if (caretPar >= 0) PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

bool InsertColumns(TDoc& doc, bool left, const std::vector<int32_t>& cellPars, bool checkOnly) {
  const int32_t par = cellPars.empty() ? SelectionStartPar(doc) : cellPars.front();
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return false;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return false;

  // The target rows, and whether the cells go at the rows' ends.
  std::vector<int32_t> targets;
  if (!cellPars.empty()) {
    targets.push_back(RowIndexOf(rows, par));
  } else {
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) targets.push_back(r);
  }
  std::vector<int32_t> selectedCells = cellPars.empty() ? GetSelectedCells(doc) : cellPars;
  bool atRowEnd = !selectedCells.empty() && IsRowEndPar(doc, selectedCells.front());
  selectedCells.erase(std::remove_if(selectedCells.begin(), selectedCells.end(),
                                     [&](int32_t p) { return IsRowEndPar(doc, p); }),
                      selectedCells.end());
  if (selectedCells.empty()) atRowEnd = true;

  // How many columns, and at which edge.
  int32_t n = 1;
  bool haveEdge = false;
  int32_t x = 0;
  if (!atRowEnd) {
    const int32_t firstRow = RowIndexOf(rows, selectedCells.front());
    std::vector<int32_t> inFirstRow;
    for (int32_t p : selectedCells)
      if (RowIndexOf(rows, p) == firstRow) inFirstRow.push_back(p);
    const bool wholeCells = HasSelection(doc) || !cellPars.empty();
    n = wholeCells ? int32_t(inFirstRow.size()) : 1;
    int32_t l = 0, r = 0;
    GetCellEdges(doc, left ? inFirstRow.front() : inFirstRow.back(), l, r);
    x = left ? l : r;
    haveEdge = l != NoCellEdge;
    if (!haveEdge) atRowEnd = true;
  }

  // Width: the narrowest cell that starts (left) or ends (right) at the edge.
  int32_t width = 0;
  const auto edgeCell = [&](const TRowFormat& format) {
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      if (left ? CellLeftEdge(format, c) == x : format.Cells[size_t(c)].RightEdge == x) return c;
    }
    return -1;
  };
  if (!atRowEnd) {
    for (int32_t r : targets) {
      if (r < 0 || !rows[size_t(r)].Row) continue;
      const TRowFormat& format = rows[size_t(r)].Row->Format;
      const int32_t c = edgeCell(format);
      if (c < 0) continue;
      const int32_t w = format.Cells[size_t(c)].RightEdge - CellLeftEdge(format, c);
      if (width == 0 || w < width) width = w;
    }
  }
  if (width <= 0) {
    const TRowFormat& first = rows.front().Row ? rows.front().Row->Format : TRowFormat{};
    const int32_t count = first.ValidCellCount();
    width = count > 0 ? first.Cells[size_t(count - 1)].RightEdge - CellLeftEdge(first, count - 1) : 1440;
  }

  // The insertion index of each target row; a row without an edge at x gets nothing.
  std::vector<std::pair<int32_t, int32_t>> plan;  // row, index
  for (int32_t r : targets) {
    if (r < 0 || !rows[size_t(r)].Row) continue;
    const TRowFormat& format = rows[size_t(r)].Row->Format;
    int32_t index = format.ValidCellCount();
    if (!atRowEnd) {
      const int32_t c = edgeCell(format);
      if (c < 0) continue;
      index = left ? c : c + 1;
    }
    if (format.ValidCellCount() + n > MaxTableCells) {
      if (!checkOnly) TableEditSteps().ShowInformation(ColumnLimitText);
      return false;
    }
    plan.emplace_back(r, index);
  }
  if (checkOnly) return true;

  std::vector<TTableRow*> changedRows;
  std::vector<TRowFormat> formats;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t i = plan.size(); i-- > 0;) {
      const auto [r, index] = plan[i];
      const TRowParSpan& row = rows[size_t(r)];
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      const int32_t count = row.Row->Format.ValidCellCount();
      // The neighbouring cell whose formats the new ones take.
      const int32_t neighbour = std::clamp(left && !atRowEnd ? index : index - 1, 0, std::max(count - 1, 0));
      int32_t lastOfNeighbour = row.Last - 1;
      if (neighbour + 1 < int32_t(cells.size())) lastOfNeighbour = cells[size_t(neighbour + 1)] - 1;
      if (cells.empty()) lastOfNeighbour = row.Last;
      const TPar& source = doc.Par(std::max(lastOfNeighbour, row.First));
      const TNewCell cell{CharFormatAtOffset(source, std::max(source.Length() - 1, 0)), CellParFormat(source.Format())};
      TMemory content;
      for (int32_t k = 0; k < n; ++k) {
        AppendCharFormat(content, cell.CharFormat);
        AppendTag(content, TagKinds::CellEnd, 0);
        AppendFragmentSeparator(content, &cell.ParFormat);
      }
      const int32_t at = index < int32_t(cells.size()) ? cells[size_t(index)] : row.Last;
      InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, n, {});

      TRowFormat format = row.Row->Format;
      const int32_t edge = index == 0 ? format.LeftEdge : format.Cells[size_t(index - 1)].RightEdge;
      TCellRecord copy = count > 0 ? format.Cells[size_t(neighbour)] : TCellRecord{};
      copy.VMerged = 0;
      copy.VMergeFirst = 0;
      for (int32_t c = count - 1; c >= index; --c) {
        format.Cells[size_t(c + n)] = format.Cells[size_t(c)];
        format.Cells[size_t(c + n)].RightEdge += n * width;
      }
      for (int32_t k = 0; k < n; ++k) {
        format.Cells[size_t(index + k)] = copy;
        format.Cells[size_t(index + k)].RightEdge = edge + (k + 1) * width;
      }
      format.CellCount = count + n;
      changedRows.insert(changedRows.begin(), row.Row);
      formats.insert(formats.begin(), format);
    }
    RecordRowFormats(doc, changedRows, formats, rows.front().First);
  }
  NormalizeTable(doc, rows.front().First);
  doc.Selection().Clear();
  doc.CurrentPostActions().Selection->Clear();
  doc.CurrentPostActions().Caret = doc.Caret();
  return true;
}

namespace {

constexpr int32_t BorderEdgeSlack = 3;
bool NearEdge(int32_t a, int32_t b) { return std::abs(a - b) <= BorderEdgeSlack; }

// The index of the cell whose right edge lies at x, -1 for the row's left edge, and -2 for
// neither.
int32_t EdgeIndexAt(const TRowFormat& format, int32_t x) {
  if (NearEdge(format.LeftEdge, x)) return -1;
  for (int32_t c = 0; c < format.ValidCellCount(); ++c)
    if (NearEdge(format.Cells[size_t(c)].RightEdge, x)) return c;
  return -2;
}

// The group of a border drawn through whole selected columns: when the new column fits at a
// sensible width and x stands on an edge of the first row, the selected cells extended to that
// edge, provided every row has those cells with the same right edges.
struct TBorderGroup {
  bool Accepted = false;
  std::vector<int32_t> RightEdges;  // of the selected cells of the first row
  int32_t Width = 0;
};

TBorderGroup BorderGroup(TDoc& doc, const std::vector<TRowParSpan>& rows, int32_t x) {
  TBorderGroup group;
  const int32_t kind = GetTableSelectionKind(doc);
  if (kind != TableSelectionKind::WholeColumns && kind != TableSelectionKind::WholeTable) return group;
  if (!rows.front().Row) return group;
  const TRowFormat& first = rows.front().Row->Format;
  std::vector<int32_t> selected;
  for (int32_t p : GetSelectedCells(doc)) {
    if (IsRowEndPar(doc, p) || RowIndexOf(rows, p) != 0) continue;
    const int32_t index = GetCellIndex(doc, p);
    if (index >= 0 && index < first.ValidCellCount()) selected.push_back(index);
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  if (selected.empty()) return group;
  const int64_t n = int64_t(selected.size());
  int64_t narrowest = INT64_MAX, sum = 0;
  for (int32_t c : selected) {
    const int64_t w = int64_t(first.Cells[size_t(c)].RightEdge) - CellLeftEdge(first, c);
    narrowest = std::min(narrowest, w);
    sum += w;
  }
  if (n * narrowest / (n + 1) < 180) return group;
  const int32_t edge = EdgeIndexAt(first, x);
  if (edge == -2) return group;
  const int32_t last = std::max(selected.back(), edge);
  for (size_t r = 1; r < rows.size(); ++r) {
    if (!rows[r].Row) return group;
    const TRowFormat& format = rows[r].Row->Format;
    if (format.ValidCellCount() <= last) return group;
    for (int32_t c = std::min(selected.front(), std::max(edge, 0)); c <= last; ++c)
      if (format.Cells[size_t(c)].RightEdge != first.Cells[size_t(c)].RightEdge) return group;
  }
  group.Accepted = true;
  for (int32_t c : selected) group.RightEdges.push_back(first.Cells[size_t(c)].RightEdge);
  group.Width = int32_t(sum / (n + 1));
  return group;
}

// Adds a row copying the reference row before the following row, or after the table.
void ApplyAddRow(TDoc& doc, const TPendingTableEdit& edit, const std::vector<TRowParSpan>& rows) {
  const auto spanOf = [&](const TTableRow* row) {
    return std::find_if(rows.begin(), rows.end(), [&](const TRowParSpan& span) { return span.Row == row; });
  };
  const auto reference = spanOf(edit.ReferenceRow);
  if (!edit.ReferenceRow || reference == rows.end()) return;
  int32_t before = -1;
  if (edit.FollowingRow) {
    const auto following = spanOf(edit.FollowingRow);
    if (following == rows.end()) return;
    before = following->First;
  }
  int32_t caretPar = -1;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    caretPar = AddRows(doc, *reference, before, rows.back().Last, 1);
  }
  NormalizeTable(doc, rows.front().First);
  if (caretPar >= 0) PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

// Adds a column border at x through every row of the table.
void ApplyAddColumnBorder(TDoc& doc, int32_t x, const std::vector<TRowParSpan>& rows) {
  for (const TRowParSpan& row : rows)
    if (!row.Row) return;
  const TBorderGroup group = BorderGroup(doc, rows, x);

  int32_t width = group.Width;
  if (!group.Accepted) {
    for (const TRowParSpan& row : rows) {
      const TRowFormat& format = row.Row->Format;
      if (format.ValidCellCount() == 0) continue;
      const int32_t edge = EdgeIndexAt(format, x);
      if (edge == -2) continue;
      const int32_t c = std::max(edge, 0);
      const int32_t w = format.Cells[size_t(c)].RightEdge - CellLeftEdge(format, c);
      if (width == 0 || w < width) width = w;
    }
  }
  if (width <= 0) return;

  // The new formats, and where each row gets a new empty cell (-1: none).
  std::vector<TRowFormat> formats;
  std::vector<int32_t> inserts;
  for (const TRowParSpan& row : rows) {
    TRowFormat format = row.Row->Format;
    const int32_t count = format.ValidCellCount();
    const int32_t edge = EdgeIndexAt(format, x);
    int32_t insertAt = -1;
    if (edge != -2) {
      if (count + 1 > MaxTableCells) return;  // the window refuses such an edit before it comes here
      if (group.Accepted) {
        const TRowFormat& before = row.Row->Format;
        const int32_t parts = int32_t(group.RightEdges.size()) + 1;
        int32_t shift = 0;
        for (int32_t c = 0; c < count; ++c) {
          const int32_t right = before.Cells[size_t(c)].RightEdge;
          if (std::find(group.RightEdges.begin(), group.RightEdges.end(), right) != group.RightEdges.end())
            shift += (right - CellLeftEdge(before, c)) / parts;
          format.Cells[size_t(c)].RightEdge -= shift;
        }
      }
      insertAt = edge + 1;
      const int32_t start = CellLeftEdge(format, insertAt < count ? insertAt : count);
      const int32_t neighbour = std::max(insertAt - 1, 0);
      TCellRecord copy = count > 0 ? format.Cells[size_t(neighbour)] : TCellRecord{};
      copy.VMerged = 0;
      copy.VMergeFirst = 0;
      for (int32_t c = count - 1; c >= insertAt; --c) {
        format.Cells[size_t(c + 1)] = format.Cells[size_t(c)];
        format.Cells[size_t(c + 1)].RightEdge += width;
      }
      copy.RightEdge = start + width;
      format.Cells[size_t(insertAt)] = copy;
      format.CellCount = count + 1;
    } else if (x < format.LeftEdge) {
      format.LeftEdge += width;
      for (int32_t c = 0; c < count; ++c) format.Cells[size_t(c)].RightEdge += width;
    } else {
      for (int32_t c = 0; c < count; ++c) {
        if (CellLeftEdge(row.Row->Format, c) < x && x < row.Row->Format.Cells[size_t(c)].RightEdge) {
          for (int32_t k = c; k < count; ++k) format.Cells[size_t(k)].RightEdge += width;
          break;
        }
      }
    }
    formats.push_back(format);
    inserts.push_back(insertAt);
  }

  std::vector<TTableRow*> changedRows;
  for (const TRowParSpan& row : rows) changedRows.push_back(row.Row);
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t r = rows.size(); r-- > 0;) {
      if (inserts[r] < 0) continue;
      const std::vector<int32_t> cells = GetRowCellPars(doc, rows[r]);
      const int32_t neighbour = cells.empty() ? -1 : std::clamp(inserts[r] - 1, 0, int32_t(cells.size()) - 1);
      const TPar& source = doc.Par(neighbour < 0 ? rows[r].Last : cells[size_t(neighbour)]);
      const TNewCell cell{CharFormatAtOffset(source, 0), CellParFormat(source.Format())};
      TMemory content;
      AppendCharFormat(content, cell.CharFormat);
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &cell.ParFormat);
      const int32_t at = inserts[r] < int32_t(cells.size()) ? cells[size_t(inserts[r])] : rows[r].Last;
      InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, 1, {});
    }
    RecordRowFormats(doc, changedRows, formats, rows.front().First);
  }
  NormalizeTable(doc, rows.front().First);
  const TDocPos caret = doc.Caret();
  doc.Selection().Clear();
  doc.CurrentPostActions().Selection->Clear();
  doc.CurrentPostActions().Caret = caret;
}

}  // namespace

void ApplyTableBorderEdit(TDoc& doc) {
  const TPendingTableEdit edit = doc.PendingTableEdit();
  doc.PendingTableEdit() = {};
  if (edit.Kind != 1 && edit.Kind != 2) return;
  if (edit.TablePar < 0 || edit.TablePar >= doc.ParCount() || !IsTablePar(doc, edit.TablePar)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, edit.TablePar);
  if (rows.empty()) return;
  if (edit.Kind == 1) {
    ApplyAddRow(doc, edit, rows);
  } else {
    ApplyAddColumnBorder(doc, edit.X, rows);
  }
}

namespace {

// Deletes the selected cells; answers the paragraph the caret goes to.
int32_t DeleteCells(TDoc& doc, int32_t mode, int32_t par, const std::vector<TRowParSpan>& rows) {
  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  if (mode == DeleteCellsMode::Table) {
    DeletePars(doc, rows.front().First, rows.back().Last);
    return rows.front().First;
  }
  if (mode == DeleteCellsMode::Rows) {
    const std::vector<int32_t> selected = SelectedRowIndexes(doc, rows);
    for (size_t i = selected.size(); i-- > 0;) {
      const TRowParSpan& row = rows[size_t(selected[i])];
      DeletePars(doc, row.First, row.Last);
    }
    return selected.empty() ? par : rows[size_t(selected.front())].First;
  }

  // Cells, shifting the rest left or the cells below up; a whole row of cells goes as a row.
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
              cells.end());
  if (mode == DeleteCellsMode::ShiftLeft) {
    std::vector<int32_t> withMerges = cells;
    for (int32_t p : cells) {
      if (!IsVMergedCell(doc, p) || GetVMergeStartPar(doc, p) != p) continue;
      const int32_t r = RowIndexOf(rows, p);
      const int32_t index = GetCellIndex(doc, p);
      for (size_t k = 1; k <= GetVMergeContinuations(doc, p).size() && r + int32_t(k) < int32_t(rows.size()); ++k) {
        const std::vector<int32_t> below = GetRowCellPars(doc, rows[size_t(r) + k]);
        if (index < int32_t(below.size())) withMerges.push_back(below[size_t(index)]);
      }
    }
    cells = withMerges;
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());

  // Group per row; a row all of whose cells are selected goes as a row.
  std::vector<std::vector<int32_t>> perRow(rows.size());
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r >= 0) perRow[size_t(r)].push_back(p);
  }
  const int32_t caretPar = cells.empty() ? par : cells.front();
  for (size_t r = rows.size(); r-- > 0;) {
    const std::vector<int32_t>& selected = perRow[r];
    if (selected.empty()) continue;
    const TRowParSpan row = GetTableRowSpans(doc, rows[r].First)[r];
    const std::vector<int32_t> rowCells = GetRowCellPars(doc, row);
    if (selected.size() == rowCells.size()) {
      DeletePars(doc, row.First, row.Last);
      continue;
    }
    for (size_t s = selected.size(); s-- > 0;) {
      const TRowParSpan current = GetTableRowSpans(doc, row.First)[r];
      const std::vector<int32_t> now = GetRowCellPars(doc, current);
      const int32_t index = GetCellIndex(doc, selected[s]);
      if (index < 0 || index >= int32_t(now.size()) || !current.Row) continue;
      const int32_t first = now[size_t(index)];
      const int32_t last = (index + 1 < int32_t(now.size()) ? now[size_t(index + 1)] : current.Last) - 1;
      if (mode == DeleteCellsMode::ShiftLeft) {
        TRowFormat format = current.Row->Format;
        const int32_t count = format.ValidCellCount();
        if (index < count) {
          const int32_t width = format.Cells[size_t(index)].RightEdge - CellLeftEdge(format, index);
          for (int32_t c = index; c + 1 < count; ++c) {
            format.Cells[size_t(c)] = format.Cells[size_t(c + 1)];
            format.Cells[size_t(c)].RightEdge -= width;
          }
          format.Cells[size_t(count - 1)] = TCellRecord{};
          format.CellCount = count - 1;
          RecordRowFormats(doc, {current.Row}, {format}, current.First);
        }
        DeletePars(doc, first, last);
        continue;
      }
      // Shift up: the cells below with the same edges move up one row each.
      int32_t l = 0, rEdge = 0;
      GetCellEdges(doc, first, l, rEdge);
      std::vector<TDocRange> column{TDocRange{{first, 0, 0, 0}, {last, ParLength(doc, last), 0, 0}}};
      const std::vector<TRowParSpan> all = GetTableRowSpans(doc, first);
      for (size_t below = r + 1; below < all.size(); ++below) {
        if (!all[below].Row) continue;
        const TRowFormat& format = all[below].Row->Format;
        const std::vector<int32_t> belowCells = GetRowCellPars(doc, all[below]);
        int32_t found = -1;
        for (int32_t c = 0; c < format.ValidCellCount() && c < int32_t(belowCells.size()); ++c) {
          if (CellLeftEdge(format, c) == l && NearlySame(format.Cells[size_t(c)].RightEdge, rEdge) &&
              !IsContinuation(format.Cells[size_t(c)]))
            found = c;
        }
        if (found < 0) continue;
        const int32_t bFirst = belowCells[size_t(found)];
        const int32_t bLast = (found + 1 < int32_t(belowCells.size()) ? belowCells[size_t(found + 1)] : all[below].Last) - 1;
        column.push_back(TDocRange{{bFirst, 0, 0, 0}, {bLast, ParLength(doc, bLast), 0, 0}});
      }
      // Bottom up: the content of each cell replaces the one above; the lowest is emptied.
      // Paragraph contents are carried as fragments, so formats and tags go along.
      std::vector<std::pair<TMemory, int32_t>> contents;
      for (const TDocRange& cell : column) {
        TMemory content;
        int32_t breaks = 0;
        for (int32_t p = cell.Start.Par; p <= cell.Finish.Par; ++p) {
          content.AppendMemory(doc.Par(p).Content());
          AppendFragmentSeparator(content, &doc.Par(p).Format());
          ++breaks;
        }
        contents.emplace_back(std::move(content), breaks);
      }
      for (size_t k = column.size(); k-- > 0;) {
        const TDocRange& cell = column[k];
        const TParFormat format = doc.Par(cell.Start.Par).Format();
        const TCharFormat charFormat = CharFormatAtOffset(doc.Par(cell.Start.Par), 0);
        DeletePars(doc, cell.Start.Par, cell.Finish.Par);
        if (k + 1 < column.size()) {
          InsertRowsContent(doc, cell.Start, contents[k + 1].first, contents[k + 1].second, {});
        } else {
          TMemory empty;
          AppendCharFormat(empty, charFormat);
          AppendTag(empty, TagKinds::CellEnd, 0);
          AppendFragmentSeparator(empty, &format);
          InsertRowsContent(doc, cell.Start, empty, 1, {});
        }
      }
    }
  }
  return caretPar;
}

}  // namespace

void DeleteTableCells(TDoc& doc, int32_t mode) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return;
  const int32_t tableFirst = rows.front().First;
  const int32_t caretPar = std::min(DeleteCells(doc, mode, par, rows), doc.ParCount() - 1);
  if (mode != DeleteCellsMode::Table) {
    if (IsTablePar(doc, caretPar)) {
      NormalizeTable(doc, caretPar);
    } else if (tableFirst < doc.ParCount() && IsTablePar(doc, tableFirst)) {
      NormalizeTable(doc, tableFirst);
    }
  }
  PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

namespace {

// Splits the paragraph at the position with a paragraph mark; the first half keeps the
// paragraph's format.
void InsertParMark(TDoc& doc, const TDocPos& pos) {
  TMemory content;
  AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  AppendFragmentSeparator(content, &doc.Par(pos.Par).Format());
  InsertFragment(doc, content, pos, InsertFlag::EndsWithAttributes, doc.StoryOfPar(pos.Par), 1);
}

// Records the paragraphs' formats as cell paragraphs: in a table, with the keep and page-break
// values cleared.
void FormatAsCellPars(TDoc& doc, int32_t first, int32_t last, bool inTable, int32_t tabTable = UndefValue) {
  auto op = std::make_unique<TFormatParsOperation>(doc);
  TParFormat values = UndefParFormat();
  values[ParValue::Table] = inTable ? 1 : 0;
  values[ParValue::TabTable] = tabTable;
  if (inTable) {
    values[ParValue::KeepWithNext] = 0;
    values[ParValue::KeepTogether] = 0;
    values[ParValue::PageBreakBefore] = 0;
  }
  bool any = false;
  for (int32_t p = first; p <= last; ++p) any = op->AddPar(p, values) || any;
  if (!any) return;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

// A new row's format and cell formats when no template row applies.
TRowFormat DefaultRowFormat(int32_t columns) {
  TRowFormat format{};
  format.PreferredWidth = 5000;
  format.MarginLeft = 108;
  format.MarginRight = 108;
  format.CellCount = std::clamp(columns, 1, MaxTableCells);
  for (int32_t c = 0; c < format.CellCount; ++c) {
    TCellRecord& cell = format.Cells[size_t(c)];
    cell.RightEdge = UndefValue;
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    for (TBorderRecord& border : cell.Borders) border = {10, SingleBorder, AutoColor, {}};
  }
  return format;
}

int32_t TemplateIndex(int32_t index, int32_t count, int32_t size) {
  if (index == 0 || size <= 1) return 0;
  if (index == count - 1) return size - 1;
  return std::max(0, std::min(index, size - 2));
}

// Builds the format of row r of a new table of `columns` cells from the template rows (or the
// defaults), and the formats of its cell paragraphs.
struct TTemplate {
  std::vector<TRowFormat> Rows;
  std::vector<TDefaultCellFormat> Buffer;
};

TRowFormat TemplateRow(const TTemplate& tmpl, int32_t templateRow, int32_t columns, const TParFormat& parAt,
                       const TCharFormat& charAt, std::vector<TNewCell>& cells) {
  TRowFormat format = DefaultRowFormat(columns);
  cells.assign(size_t(format.CellCount), TNewCell{charAt, CellParFormat(parAt)});
  if (tmpl.Rows.empty()) return format;
  const TRowFormat& first = tmpl.Rows.front();
  const TRowFormat& own = tmpl.Rows[size_t(std::clamp(templateRow, 0, int32_t(tmpl.Rows.size()) - 1))];
  format.Alignment = first.Alignment;
  format.LeftEdge = first.LeftEdge;
  format.PreferredWidth = first.PreferredWidth;
  format.KeepTogether = own.KeepTogether;
  format.HeaderRow = own.HeaderRow;
  format.Height = own.Height;
  format.MarginLeft = own.MarginLeft;
  format.MarginTop = own.MarginTop;
  format.MarginRight = own.MarginRight;
  format.MarginBottom = own.MarginBottom;
  const int32_t templateCells = own.ValidCellCount();
  if (templateCells == 0) return format;
  for (int32_t c = 0; c < format.CellCount; ++c) {
    const TCellRecord& source = own.Cells[size_t(TemplateIndex(c, format.CellCount, templateCells))];
    TCellRecord& cell = format.Cells[size_t(c)];
    cell.MarginTop = source.MarginTop;
    cell.MarginLeft = source.MarginLeft;
    cell.MarginRight = source.MarginRight;
    cell.MarginBottom = source.MarginBottom;
    cell.VAlign = source.VAlign;
    cell.Borders = source.Borders;
    cell.Shading = source.Shading;
    if (source.DefaultParFormat) {
      TParFormat par = *source.DefaultParFormat;
      for (int32_t k : {int32_t(ParValue::PageBreakBefore), int32_t(ParValue::Style), int32_t(ParValue::OutlineLevel),
                        int32_t(ParValue::AutoList), int32_t(ParValue::ListLevel)})
        par[k] = parAt[k];
      cells[size_t(c)].ParFormat = CellParFormat(par);
    }
    if (source.DefaultCharFormat) {
      TCharFormat chars = *source.DefaultCharFormat;
      for (int32_t k : {int32_t(CharValue::Font), int32_t(CharValue::Size), int32_t(CharValue::CharStyle),
                        int32_t(CharValue::Language)})
        chars[k] = charAt[k];
      cells[size_t(c)].CharFormat = chars;
    }
  }
  return format;
}

TTemplate LoadTemplate() {
  TTemplate tmpl;
  try {
    tmpl.Rows = LoadDefaultTableFormats(&tmpl.Buffer);
  } catch (const std::exception&) {
    // An unreadable template leaves the defaults.
    tmpl.Rows.clear();
  }
  return tmpl;
}

}  // namespace

void InsertTable(TDoc& doc, int32_t rows, int32_t columns, bool noSeparatingPar,
                 const std::vector<TRowFormat>* rowFormats) {
  if (doc.ParCount() == 0 || rows <= 0 || columns <= 0) return;
  columns = std::min(columns, MaxTableCells);
  TDocPos pos = doc.Caret();
  if (HasSelection(doc)) pos = doc.Selection().LastRange().Finish;
  pos.Par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  // The story is the insertion point's own: moved behind a story's last paragraph it would
  // otherwise name the next story.
  const int32_t story = doc.StoryOfPar(pos.Par);
  if (pos.Offset > 0 && pos.Offset >= ParLength(doc, pos.Par) - 1) pos = TDocPos{pos.Par + 1, 0, 0, 0};
  const int32_t storyFirst = doc.StoryFirstPar(story);
  // The table is never glued to text or to a table before it.
  if (pos.Par <= doc.StoryLastPar(story) &&
      (pos.Offset > 0 ||
       (!noSeparatingPar && pos.Par > storyFirst && IsTablePar(doc, pos.Par - 1) && !IsTablePar(doc, pos.Par)))) {
    InsertParMark(doc, pos);
    pos = TDocPos{pos.Par + 1, 0, 0, 0};
  }
  // Nor the story's last paragraph.
  const int32_t storyLast = doc.StoryLastPar(story);
  if (pos.Par > storyLast) {
    InsertParMark(doc, TDocPos{storyLast, std::max(ParLength(doc, storyLast) - 1, 0), 0, 0});
    pos = TDocPos{storyLast + 1, 0, 0, 0};
  }

  const TParFormat parAt = doc.Par(pos.Par).Format();
  const TCharFormat charAt = CharFormatAtOffset(doc.Par(pos.Par), pos.Offset);
  const TTemplate tmpl = rowFormats ? TTemplate{} : LoadTemplate();
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t r = 0; r < rows; ++r) {
    std::vector<TNewCell> cells;
    TRowFormat format = TemplateRow(tmpl, TemplateIndex(r, rows, int32_t(tmpl.Rows.size())), columns, parAt, charAt, cells);
    if (rowFormats && !rowFormats->empty()) {
      format = (*rowFormats)[size_t(std::min<size_t>(size_t(r), rowFormats->size() - 1))];
      cells.assign(size_t(format.ValidCellCount()), TNewCell{charAt, CellParFormat(parAt)});
    }
    ClearMergeFlags(format);
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      format.Cells[size_t(c)].DefaultParFormat = nullptr;
      format.Cells[size_t(c)].DefaultCharFormat = nullptr;
    }
    parBreaks += AppendRowContent(content, format, cells, {charAt, RowEndParFormat()}, adopted);
  }
  InsertRowsContent(doc, pos, content, parBreaks, std::move(adopted));
  PlaceCaret(doc, pos);
}

namespace {

bool MatchesSeparator(uint8_t code, int32_t separator) {
  if (separator == '-' && (code == PlainCode::NonBreakingHyphen || code == PlainCode::EmDash || code == PlainCode::EnDash))
    return true;
  return code == separator;
}

// The row format a converted row copies: the last row of a table directly above, else the
// first row of a table directly below; nullptr when neither stands there.
const TTableRow* NeighbourRow(TDoc& doc, int32_t first, int32_t last) {
  const int32_t story = doc.StoryOfPar(first);
  if (first > doc.StoryFirstPar(story) && IsTablePar(doc, first - 1)) {
    if (const TTableRow* row = GetTableRow(doc, first - 1)) return row;
  }
  if (last + 1 <= doc.StoryLastPar(story) && IsTablePar(doc, last + 1)) {
    const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, last + 1);
    if (!rows.empty() && rows.front().Row) return rows.front().Row;
  }
  return nullptr;
}

TRowFormat SpreadCopy(const TRowFormat& source, int32_t columns) {
  TRowFormat format = source;
  const int32_t count = format.ValidCellCount();
  ClearMergeFlags(format);
  if (count == 0) return DefaultRowFormat(columns);
  const int32_t left = format.LeftEdge;
  const int32_t width = format.Cells[size_t(count - 1)].RightEdge - left;
  for (int32_t c = count; c < columns; ++c) format.Cells[size_t(c)] = format.Cells[size_t(count - 1)];
  format.CellCount = columns;
  for (int32_t c = 0; c < columns; ++c)
    format.Cells[size_t(c)].RightEdge = left + int32_t(int64_t(width) * (c + 1) / columns);
  return format;
}

}  // namespace

void ConvertTextToTable(TDoc& doc, int32_t columns, int32_t rows, int32_t separator) {
  if (doc.ParCount() == 0 || columns <= 0) return;
  columns = std::min(columns, MaxTableCells);
  TDocRange range = doc.Selection().GetRange(0);
  if (!HasSelection(doc)) {
    MakeDocRange(doc.Caret().Par, 0, doc.Caret().Par, ParLength(doc, doc.Caret().Par), range);
  }
  if (IsTablePar(doc, range.Start.Par) || IsTablePar(doc, range.Finish.Par)) return;
  // Whole paragraphs first..last.
  if (range.Start.Offset > 0) {
    InsertParMark(doc, range.Start);
    if (range.Finish.Par == range.Start.Par) range.Finish.Offset -= range.Start.Offset;
    range.Finish.Par += 1;
    range.Start = TDocPos{range.Start.Par + 1, 0, 0, 0};
  }
  int32_t first = range.Start.Par;
  int32_t last = range.Finish.Par;
  if (range.Finish.Offset == 0 && last > first) {
    --last;
  } else if (range.Finish.Offset > 0 && range.Finish.Offset < ParLength(doc, last) - 1) {
    InsertParMark(doc, range.Finish);
  }
  const int32_t story = doc.StoryOfPar(first);
  if (last == doc.StoryLastPar(story)) InsertParMark(doc, TDocPos{last, std::max(ParLength(doc, last) - 1, 0), 0, 0});

  // A table cannot hold a section break: the two sections around each break become one,
  // with the settings of the section the range starts in. Each merge leaves the paragraph
  // count as it was.
  for (int32_t p = last; p >= first; --p) {
    if (doc.Par(p).GetSectionBreak() == 0 || p + 1 >= doc.ParCount()) continue;
    doc.UpdateSections();
    TSection& before = doc.SectionOfPar(p);
    TSection& after = doc.SectionOfPar(p + 1);
    if (&before != &after) MergeSections(doc, after, before);
  }

  // Page and column breaks become line breaks.
  for (int32_t p = first; p <= last; ++p) {
    const TMemory& plain = doc.Par(p).Plain();
    for (int32_t i = 0; i < plain.Count(); ++i) {
      const uint8_t code = plain.Data()[i];
      if (code != PlainCode::PageBreak && code != PlainCode::ColumnBreak) continue;
      auto op = std::make_unique<TFastReplaceTextOperation2>(doc, p, i, PlainCode::LineBreak);
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
  }

  const TTableRow* neighbour = NeighbourRow(doc, first, last);
  const TTemplate tmpl = neighbour ? TTemplate{} : LoadTemplate();
  const TParFormat parAt = doc.Par(first).Format();
  const TCharFormat charAt = CharFormatAtOffset(doc.Par(first), 0);
  int32_t p = first;
  int32_t end = last;
  const auto toCellEnd = [&](int32_t par) {
    auto op = std::make_unique<TFastReplaceTextOperation2>(doc, par, std::max(ParLength(doc, par) - 1, 0),
                                                           PlainCode::CellEnd);
    op->Execute();
    doc.AddSubOperation(std::move(op));
  };
  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  for (int32_t r = 0; (rows <= 0 || r < rows) && p <= end; ++r) {
    int32_t pieces = 0;
    if (separator == CellSeparator::ParagraphMarks) {
      pieces = std::min(columns, end - p + 1);
    } else {
      // Separators from the start of the paragraph, at most one fewer than the columns.
      std::vector<int32_t> found;
      const TMemory& plain = doc.Par(p).Plain();
      for (int32_t i = 0; i + 1 < plain.Count() && int32_t(found.size()) < columns - 1; ++i)
        if (MatchesSeparator(plain.Data()[i], separator)) found.push_back(i);
      const TParFormat format = doc.Par(p).Format();
      for (size_t k = found.size(); k-- > 0;) {
        TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
        DeleteRange(doc, TDocPos{p, found[k], 0, 0}, TDocPos{p, found[k] + 1, 0, 0}, DeleteFlag::NoFormatCarry, nullptr);
        TMemory content;
        AppendTag(content, TagKinds::CellEnd, 0);
        AppendFragmentSeparator(content, &format);
        InsertFragment(doc, content, TDocPos{p, found[k], 0, 0}, InsertFlag::EndsWithAttributes, story, 1);
      }
      pieces = int32_t(found.size()) + 1;
      end += pieces - 1;
      if (separator == CellSeparator::Tab && pieces > 1) {
        const int32_t lastPiece = p + pieces - 1;
        int32_t tabs = 0;
        while (tabs + 1 < ParLength(doc, lastPiece) && doc.Par(lastPiece).Plain().Data()[tabs] == PlainCode::Tab) ++tabs;
        if (tabs > 0) DeleteRange(doc, TDocPos{lastPiece, 0, 0, 0}, TDocPos{lastPiece, tabs, 0, 0}, 0, nullptr);
      }
    }
    const int32_t lastPiece = p + pieces - 1;
    for (int32_t q = p; q < lastPiece; ++q)
      if (ParEndCode(doc, q) != PlainCode::CellEnd) toCellEnd(q);
    toCellEnd(lastPiece);

    std::vector<TNewCell> cells;
    TRowFormat format;
    if (neighbour) {
      format = SpreadCopy(neighbour->Format, columns);
    } else {
      const int32_t templateRow =
          r == 0 ? 0 : (rows > 0 && r == rows - 1 ? int32_t(tmpl.Rows.size()) - 1
                                                  : std::max(0, std::min(r, int32_t(tmpl.Rows.size()) - 2)));
      format = TemplateRow(tmpl, templateRow, columns, parAt, charAt, cells);
      for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
        format.Cells[size_t(c)].DefaultParFormat = nullptr;
        format.Cells[size_t(c)].DefaultCharFormat = nullptr;
      }
    }
    // The missing cells and the row end go behind the last piece.
    const TPar& lastPar = doc.Par(lastPiece);
    const TNewCell missing{CharFormatAtOffset(lastPar, std::max(lastPar.Length() - 1, 0)), CellParFormat(lastPar.Format())};
    TMemory content;
    std::vector<std::unique_ptr<TTagObject>> adopted;
    for (int32_t c = pieces; c < columns; ++c) {
      AppendCharFormat(content, missing.CharFormat);
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &missing.ParFormat);
    }
    auto row = std::make_unique<TTableRow>();
    row->Format = format;
    AppendCharFormat(content, missing.CharFormat);
    AppendTag(content, TagKinds::RowEnd, row->TagRef());
    const TParFormat rowEnd = RowEndParFormat();
    AppendFragmentSeparator(content, &rowEnd);
    adopted.push_back(std::move(row));
    const int32_t added = std::max(columns - pieces, 0) + 1;
    InsertRowsContent(doc, TDocPos{lastPiece + 1, 0, 0, 0}, content, added, std::move(adopted));
    FormatAsCellPars(doc, p, lastPiece, true);
    end += added;
    p = lastPiece + added + 1;
  }
  TDocRange table;
  MakeDocRange(first, 0, p - 1, ParLength(doc, p - 1), table);
  PlaceCaret(doc, table.Start);
  doc.CurrentPostActions().Selection->SetRange(table.Start.Par, 0, table.Finish.Par, table.Finish.Offset);
  doc.Selection().SetRange(table.Start.Par, 0, table.Finish.Par, table.Finish.Offset);
}

void ConvertTableToText(TDoc& doc) { ConvertTableToText(doc, Options().Internal.TableToText_CellSep); }

void ConvertTableToText(TDoc& doc, int32_t separator) {
  // Bytes below 32 are no text in a paragraph stream: apart from the tab, such separators end
  // paragraphs instead.
  if (separator < 32 && separator != CellSeparator::Tab) separator = CellSeparator::ParagraphMarks;
  if (separator > 255) separator = CellSeparator::ParagraphMarks;
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return;
  std::vector<int32_t> chosen;
  if (HasSelection(doc) && GetTableSelectionKind(doc) == TableSelectionKind::WholeRows) {
    chosen = SelectedRowIndexes(doc, rows);
  } else {
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) chosen.push_back(r);
  }
  if (chosen.empty()) return;
  const int32_t first = rows[size_t(chosen.front())].First;
  int32_t removed = 0;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
    for (size_t i = chosen.size(); i-- > 0;) {
      const TRowParSpan& row = rows[size_t(chosen[i])];
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      // With tabs between the cells, stops at the old cell edges keep the columns.
      int32_t tabTable = UndefValue;
      if (separator == CellSeparator::Tab && row.Row && TabManagerExists()) {
        TTabTable stops;
        for (int32_t c = 0; c < row.Row->Format.ValidCellCount(); ++c) {
          const int32_t x = row.Row->Format.Cells[size_t(c)].RightEdge;
          if (x >= MinTabPosition && x < NoNextTab) stops.AddTab(PackTabStop(x, int32_t(TTabKind::Left), 0));
        }
        stops.Sort();
        tabTable = TabManager().GetTableIndex(stops);
      }
      FormatAsCellPars(doc, row.First, row.Last - 1, false, tabTable);
      DeleteRange(doc, TDocPos{row.Last, 0, 0, 0}, TDocPos{row.Last, ParLength(doc, row.Last), 0, 0},
                  DeleteFlag::NoFormatCarry, nullptr);
      ++removed;
      for (size_t c = cells.size(); c-- > 0;) {
        const int32_t lastOfCell = (c + 1 < cells.size() ? cells[c + 1] : row.Last) - 1;
        const int32_t offset = std::max(ParLength(doc, lastOfCell) - 1, 0);
        if (c + 1 == cells.size() || separator == CellSeparator::ParagraphMarks) {
          auto op = std::make_unique<TFastReplaceTextOperation2>(doc, lastOfCell, offset, PlainCode::ParEnd);
          op->Execute();
          doc.AddSubOperation(std::move(op));
          continue;
        }
        // The mark joins the two cells' paragraphs and the separator stands in its place.
        DeleteRange(doc, TDocPos{lastOfCell, offset, 0, 0}, TDocPos{lastOfCell + 1, 0, 0, 0}, DeleteFlag::NoFormatCarry,
                    nullptr);
        TMemory text;
        if (separator == CellSeparator::Tab) {
          AppendTag(text, TagKinds::SpecialChar, PlainCode::Tab);
        } else {
          text.AppendByte(uint8_t(separator));
        }
        InsertFragment(doc, text, TDocPos{lastOfCell, offset, 0, 0}, InsertFlag::EndsWithAttributes,
                       doc.StoryOfPar(lastOfCell), 0);
        ++removed;
      }
    }
  }
  const int32_t lastPar = std::min(rows[size_t(chosen.back())].Last - removed, doc.ParCount() - 1);
  if (lastPar + 1 < doc.ParCount() && IsTablePar(doc, lastPar + 1)) NormalizeTable(doc, lastPar + 1);
  if (first > 0 && IsTablePar(doc, first - 1)) NormalizeTable(doc, first - 1);
  PlaceCaret(doc, TDocPos{first, 0, 0, 0});
  doc.CurrentPostActions().Selection->SetRange(first, 0, lastPar, ParLength(doc, lastPar));
  doc.Selection().SetRange(first, 0, lastPar, ParLength(doc, lastPar));
}

namespace {

bool CellHasOnlyItsMark(const TDoc& doc, int32_t first, int32_t last) {
  return first == last && ParLength(doc, first) <= 1;
}

// The paragraphs first..last as fragment content, each with its format.
TMemory ParsContent(const TDoc& doc, int32_t first, int32_t last) {
  TMemory content;
  for (int32_t p = first; p <= last; ++p) {
    content.AppendMemory(doc.Par(p).Content());
    AppendFragmentSeparator(content, &doc.Par(p).Format());
  }
  return content;
}

void ReplaceEndMark(TDoc& doc, int32_t par, uint8_t code) {
  auto op = std::make_unique<TFastReplaceTextOperation2>(doc, par, std::max(ParLength(doc, par) - 1, 0), code);
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void InsertEmptyCells(TDoc& doc, int32_t at, const TNewCell& cell, int32_t count) {
  if (count <= 0) return;
  TMemory content;
  for (int32_t k = 0; k < count; ++k) {
    AppendCharFormat(content, cell.CharFormat);
    AppendTag(content, TagKinds::CellEnd, 0);
    AppendFragmentSeparator(content, &cell.ParFormat);
  }
  InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, count, {});
}

// The last paragraph of cell c of the row.
int32_t CellLastPar(const TRowParSpan& row, const std::vector<int32_t>& cells, size_t c) {
  return (c + 1 < cells.size() ? cells[c + 1] : row.Last) - 1;
}

}  // namespace

void FormatTableRows(TDoc& doc, TFormatTableRowsRecord& record) {
  if (record.Alignment >= 0) {
    auto op = std::make_unique<TFormatParsOperation>(doc);
    TParFormat values = UndefParFormat();
    values[ParValue::Alignment] = record.Alignment;
    bool any = false;
    for (int32_t first : GetSelectedCells(doc)) {
      if (first >= doc.ParCount() || IsRowEndPar(doc, first)) continue;
      TDocRange cell;
      GetCellRange(doc, first, cell);
      for (int32_t p = cell.Start.Par; p <= cell.Finish.Par; ++p) any = op->AddPar(p, values) || any;
    }
    if (any) {
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
  }
  const size_t count = std::min(record.Rows.size(), record.Blocks.size());
  if (count == 0) return;
  // New edges snap to the table's column edges.
  if (record.TablePar < doc.ParCount() && IsTablePar(doc, record.TablePar)) {
    const std::vector<int32_t> edges = GetTableColumnEdges(doc, record.TablePar, true);
    const auto snap = [&](int32_t& x) {
      for (int32_t edge : edges) {
        if (NearlySame(edge, x)) {
          x = edge;
          return;
        }
      }
    };
    for (size_t r = 0; r < count; ++r) {
      TRowFormat& block = record.Blocks[r];
      snap(block.LeftEdge);
      for (int32_t c = 0; c < block.ValidCellCount(); ++c) snap(block.Cells[size_t(c)].RightEdge);
    }
  }
  TFormatRowsParams params;
  params.Rows.assign(record.Rows.begin(), record.Rows.begin() + ptrdiff_t(count));
  params.NewFormats.assign(record.Blocks.begin(), record.Blocks.begin() + ptrdiff_t(count));
  bool changed = false;
  for (size_t i = 0; i < count && !changed; ++i)
    changed = params.Rows[i]->Format != params.NewFormats[i];
  if (!changed) return;
  params.Par = record.TablePar;
  params.UndoScrollX = record.UndoX;
  params.UndoScrollY = record.UndoY;
  params.RedoScrollX = record.RedoX;
  params.RedoScrollY = record.RedoY;
  params.Pos = record.Pos;
  auto op = std::make_unique<TFormatRowsOperation>(doc, std::move(params));
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void DistributeColumnsEvenly(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  const auto spread = [&](TTableRow* row, int32_t firstCell, int32_t lastCell) {
    TRowFormat format = row->Format;
    const int32_t left = CellLeftEdge(format, firstCell);
    const int32_t right = format.Cells[size_t(lastCell)].RightEdge;
    const int32_t n = lastCell - firstCell + 1;
    for (int32_t j = firstCell; j <= lastCell; ++j)
      format.Cells[size_t(j)].RightEdge = left + int32_t(int64_t(right - left) * (j - firstCell + 1) / n);
    changed.push_back(row);
    blocks.push_back(format);
  };
  if (HasSelection(doc)) {
    TDocRange table;
    GetTableRange(doc, par, table);
    TFragmentPtr block = GetColumnSelectionCells(doc, table);
    // First and last selected cell per row.
    std::vector<std::pair<int32_t, int32_t>> span(rows.size(), {-1, -1});
    for (int32_t i = 0; i < block->Count(); ++i) {
      const TDocRange& range = block->GetRange(i);
      if (IsEmptyRange(range)) continue;
      const int32_t r = RowIndexOf(rows, range.Start.Par);
      if (r < 0) continue;
      const int32_t c = GetCellIndex(doc, range.Start.Par);
      auto& [lo, hi] = span[size_t(r)];
      lo = lo < 0 ? c : std::min(lo, c);
      hi = std::max(hi, c);
    }
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].Row && span[r].first >= 0 && span[r].second < rows[r].Row->Format.ValidCellCount())
        spread(rows[r].Row, span[r].first, span[r].second);
  } else {
    for (const TRowParSpan& row : rows)
      if (row.Row && row.Row->Format.ValidCellCount() > 0) spread(row.Row, 0, row.Row->Format.ValidCellCount() - 1);
  }
  RecordRowFormats(doc, changed, blocks, rows.empty() ? par : rows.front().First);
  if (!rows.empty()) NormalizeTable(doc, rows.front().First);
}

TMergePlan GetMergeCellsPlan(TDoc& doc) {
  TMergePlan plan;
  plan.Reason = MergeReason::NotMultipleCells;
  if (!HasSelection(doc)) return plan;
  const TDocRange outer = doc.Selection().GetRange(0);
  TDocRange last = doc.Selection().LastRange();
  if (!IsTablePar(doc, outer.Start.Par) || !IsTablePar(doc, last.Finish.Par)) return plan;
  TDocRange table;
  GetTableRange(doc, outer.Start.Par, table);
  if (last.Finish.Par > table.Finish.Par) return plan;
  TFragmentPtr byRows = SplitFragmentByRows(doc, doc.Selection());
  if (byRows->IsSingleEmpty()) {
    plan.Reason = MergeReason::OnlyRowEnds;
    return plan;
  }
  TDocRange firstCell;
  GetCellRange(doc, byRows->GetRange(0).Start.Par, firstCell);
  bool oneCell = true;
  for (int32_t i = 0; i < byRows->Count() && oneCell; ++i) {
    const TDocRange& range = byRows->GetRange(i);
    oneCell = range.Start.Par >= firstCell.Start.Par && range.Finish.Par <= firstCell.Finish.Par;
  }
  if (oneCell) return plan;
  plan.Reason = MergeReason::CannotMerge;

  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, outer.Start.Par);
  SplitFragmentByCells(doc, *byRows);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> perRow(rows.size());
  int32_t firstRow = -1, lastRow = -1;
  const auto add = [&](int32_t r, int32_t left, int32_t right) {
    if (r < 0 || r >= int32_t(rows.size())) return false;
    if (lastRow >= 0 && r > lastRow + 1) return false;
    auto& list = perRow[size_t(r)];
    list.emplace_back(left, right);
    std::sort(list.begin(), list.end());
    firstRow = firstRow < 0 ? r : std::min(firstRow, r);
    lastRow = std::max(lastRow, r);
    return true;
  };
  for (int32_t i = 0; i < byRows->Count(); ++i) {
    const int32_t p = byRows->GetRange(i).Start.Par;
    if (IsRowEndPar(doc, p)) continue;
    const int32_t r = RowIndexOf(rows, p);
    const TTableRow* row = r >= 0 ? rows[size_t(r)].Row : nullptr;
    const int32_t c = GetCellIndex(doc, p);
    if (!row || c >= row->Format.ValidCellCount() || IsContinuation(row->Format.Cells[size_t(c)])) continue;
    int32_t left = 0, right = 0;
    GetCellEdges(doc, p, left, right);
    if (!add(r, left, right)) return plan;
    const int32_t below = int32_t(GetVMergeContinuations(doc, p).size());
    for (int32_t k = 1; k <= below; ++k)
      if (!add(r + k, left, right)) return plan;
  }
  if (firstRow < 0) return plan;
  int32_t leftX = 0, rightX = 0;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const auto& list = perRow[size_t(r)];
    if (list.empty()) return plan;
    for (size_t k = 1; k < list.size(); ++k)
      if (list[k].first != list[k - 1].second) return plan;
    if (r == firstRow) {
      leftX = list.front().first;
      rightX = list.back().second;
    } else if (list.front().first != leftX || list.back().second != rightX) {
      return plan;
    }
  }
  plan.Ok = true;
  plan.LeftX = leftX;
  plan.RightX = rightX;
  plan.FirstRow = firstRow;
  plan.LastRow = lastRow;
  return plan;
}

namespace {

TRowGeometrySource& GeometrySource() {
  static TRowGeometrySource source;
  return source;
}

}  // namespace

void MergeCells(TDoc& doc) {
  const TMergePlan plan = GetMergeCellsPlan(doc);
  if (!plan.Ok) return;
  const int32_t tablePar = doc.Selection().GetRange(0).Start.Par;
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, tablePar);
  const int32_t tableFirst = rows.front().First;
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  std::vector<int32_t> spanFirst;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    // Rows from the bottom, so that the rows above keep their paragraphs.
    for (int32_t r = plan.LastRow; r >= plan.FirstRow; --r) {
      const TRowParSpan row = GetTableRowSpans(doc, tableFirst)[size_t(r)];
      if (!row.Row) continue;
      TRowFormat format = row.Row->Format;
      const int32_t count = format.ValidCellCount();
      int32_t first = -1, last = count - 1;
      for (int32_t c = 0; c < count; ++c) {
        if (first < 0 && format.Cells[size_t(c)].RightEdge > plan.LeftX) first = c;
        if (first >= 0 && format.Cells[size_t(c)].RightEdge == plan.RightX) {
          last = c;
          break;
        }
      }
      if (first < 0) continue;
      // A row whose other cells are all merged already would lose its height once this
      // merge is done: it keeps the height it is laid out with.
      if (plan.LastRow > plan.FirstRow && format.Height == 0 && GeometrySource()) {
        bool othersMerged = true, unmergedInSpan = false;
        for (int32_t c = 0; c < count; ++c) {
          const bool merged = format.Cells[size_t(c)].VMerged != 0;
          if (c < first || c > last) othersMerged = othersMerged && merged;
          else unmergedInSpan = unmergedInSpan || !merged;
        }
        TRowGeometry geometry;
        if (othersMerged && unmergedInSpan && GeometrySource()(doc, *row.Row, geometry) && geometry.Height > 0)
          format.Height = geometry.Height;
      }
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      if (last > first && last < int32_t(cells.size())) {
        bool keptAfter = false;
        bool lastKept = true;  // the kept cell nearest the span's end keeps its mark
        for (int32_t c = last; c >= first; --c) {
          const int32_t cFirst = cells[size_t(c)];
          const int32_t cLast = CellLastPar(row, cells, size_t(c));
          if (CellHasOnlyItsMark(doc, cFirst, cLast) && (c != first || keptAfter)) {
            DeletePars(doc, cFirst, cLast);
            continue;
          }
          if (!lastKept) ReplaceEndMark(doc, cLast, PlainCode::ParEnd);
          lastKept = false;
          keptAfter = true;
        }
        format.Cells[size_t(first)].RightEdge = format.Cells[size_t(last)].RightEdge;
        if (r == plan.FirstRow) format.Cells[size_t(first)].Borders[BorderSide::Right] =
            format.Cells[size_t(last)].Borders[BorderSide::Right];
        for (int32_t c = last + 1; c < count; ++c) format.Cells[size_t(c - (last - first))] = format.Cells[size_t(c)];
        format.CellCount = count - (last - first);
      }
      // A merge within one row is no vertical merge.
      const bool vertical = plan.LastRow > plan.FirstRow;
      format.Cells[size_t(first)].VMerged = vertical ? 1 : 0;
      format.Cells[size_t(first)].VMergeFirst = vertical && r == plan.FirstRow ? 1 : 0;
      changed.insert(changed.begin(), row.Row);
      blocks.insert(blocks.begin(), format);
      spanFirst.insert(spanFirst.begin(), first);
    }
    if (!blocks.empty()) {
      const TBorderRecord bottom = blocks.back().Cells[size_t(spanFirst.back())].Borders[BorderSide::Bottom];
      for (size_t i = 0; i < blocks.size(); ++i) blocks[i].Cells[size_t(spanFirst[i])].Borders[BorderSide::Bottom] = bottom;
    }
    RecordRowFormats(doc, changed, blocks, tableFirst);

    // The lower merged cells' content goes up into the top cell.
    for (size_t i = 1; i < changed.size(); ++i) {
      std::vector<TRowParSpan> now = GetTableRowSpans(doc, tableFirst);
      const TRowParSpan& top = now[size_t(plan.FirstRow)];
      const TRowParSpan& lower = now[size_t(plan.FirstRow) + i];
      const std::vector<int32_t> topCells = GetRowCellPars(doc, top);
      const std::vector<int32_t> lowCells = GetRowCellPars(doc, lower);
      const size_t tc = size_t(spanFirst.front()), lc = size_t(spanFirst[i]);
      if (tc >= topCells.size() || lc >= lowCells.size()) continue;
      const int32_t lFirst = lowCells[lc], lLast = CellLastPar(lower, lowCells, lc);
      if (CellHasOnlyItsMark(doc, lFirst, lLast)) continue;
      const int32_t tFirst = topCells[tc], tLast = CellLastPar(top, topCells, tc);
      const TMemory moved = ParsContent(doc, lFirst, lLast);
      const TNewCell empty{CharFormatAtOffset(doc.Par(lFirst), 0), doc.Par(lFirst).Format()};
      const bool topEmpty = CellHasOnlyItsMark(doc, tFirst, tLast);
      DeletePars(doc, lFirst, lLast);
      InsertEmptyCells(doc, lFirst, empty, 1);
      if (topEmpty) {
        DeletePars(doc, tFirst, tLast);
        InsertRowsContent(doc, TDocPos{tFirst, 0, 0, 0}, moved, lLast - lFirst + 1, {});
      } else {
        ReplaceEndMark(doc, tLast, PlainCode::ParEnd);
        InsertRowsContent(doc, TDocPos{tLast + 1, 0, 0, 0}, moved, lLast - lFirst + 1, {});
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  rows = GetTableRowSpans(doc, tableFirst);
  if (plan.FirstRow < int32_t(rows.size()) && !spanFirst.empty()) {
    const std::vector<int32_t> cells = GetRowCellPars(doc, rows[size_t(plan.FirstRow)]);
    if (size_t(spanFirst.front()) < cells.size()) {
      TDocRange cell;
      GetCellRange(doc, cells[size_t(spanFirst.front())], cell);
      PlaceCaret(doc, cell.Start);
      doc.Selection().SetRange(cell.Start.Par, cell.Start.Offset, cell.Finish.Par, cell.Finish.Offset);
      doc.CurrentPostActions().Selection->SetRange(cell.Start.Par, cell.Start.Offset, cell.Finish.Par,
                                                   cell.Finish.Offset);
    }
  }
}

namespace {

// The paragraphs of cell `index` of the row.
TDocRange CellParRange(const TDoc& doc, const TRowParSpan& row, int32_t index) {
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  const int32_t first = cells[size_t(index)];
  const int32_t last = (index + 1 < int32_t(cells.size()) ? cells[size_t(index + 1)] : row.Last) - 1;
  return TDocRange{{first, 0, 0, 0}, {last, ParLength(doc, last), 0, 0}};
}

// The content of paragraphs first..last as one cell: the last paragraph ends in a cell end.
TMemory CellContent(const TDoc& doc, int32_t first, int32_t last) {
  TMemory content;
  for (int32_t p = first; p <= last; ++p) {
    TMemory own = doc.Par(p).Content();
    if (p == last) {
      const int32_t n = own.Count();
      if (TagEndsAt(own.Data(), n) && !IsFormatKind(TagKind(own.Data() + n - TagSize))) own.SetCount(n - TagSize);
      AppendTag(own, TagKinds::CellEnd, 0);
    }
    content.AppendMemory(own);
    TParFormat format = doc.Par(p).Format();
    AppendFragmentSeparator(content, &format);
  }
  return content;
}

// The paragraphs of a cell divided among `count` pieces, the first ones taking the
// remainder; pieces past the cell's end are (-1, -1).
std::vector<std::pair<int32_t, int32_t>> CellPieces(int32_t first, int32_t last, int32_t count) {
  const int32_t pars = last - first + 1;
  std::vector<std::pair<int32_t, int32_t>> pieces;
  int32_t at = first;
  for (int32_t a = 0; a < count; ++a) {
    if (at > last) {
      pieces.emplace_back(-1, -1);
      continue;
    }
    const int32_t take = std::max(1, pars / count + (a < pars % count ? 1 : 0));
    pieces.emplace_back(at, std::min(at + take - 1, last));
    at += take;
  }
  return pieces;
}

// Splits the cell at first into `count` stacked cells: new rows below its row, in which every
// other cell continues the cell above. Only for a cell no merge continues below.
void SplitCellIntoRows(TDoc& doc, int32_t first, int32_t count) {
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, first);
  const int32_t r = RowIndexOf(rows, first);
  if (r < 0 || !rows[size_t(r)].Row) return;
  const TRowParSpan row = rows[size_t(r)];
  const int32_t index = GetCellIndex(doc, first);
  TDocRange cell;
  GetCellRange(doc, first, cell);
  const int32_t last = cell.Finish.Par;
  const std::vector<std::pair<int32_t, int32_t>> pieces = CellPieces(first, last, count);
  TRowFormat upper = row.Row->Format;
  TRowFormat lower = upper;
  for (int32_t c = 0; c < upper.ValidCellCount(); ++c) {
    TCellRecord& up = upper.Cells[size_t(c)];
    TCellRecord& down = lower.Cells[size_t(c)];
    down.VMerged = c == index ? 0 : 1;
    down.VMergeFirst = 0;
    if (c != index && up.VMerged == 0) {
      up.VMerged = 1;
      up.VMergeFirst = 1;
    }
  }
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  const TNewCell empty{CharFormatAtOffset(doc.Par(first), 0), doc.Par(first).Format()};
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t a = 1; a < count; ++a) {
    for (int32_t c = 0; c < int32_t(cells.size()); ++c) {
      if (c == index && pieces[size_t(a)].first >= 0) {
        content.AppendMemory(CellContent(doc, pieces[size_t(a)].first, pieces[size_t(a)].second));
        parBreaks += pieces[size_t(a)].second - pieces[size_t(a)].first + 1;
        continue;
      }
      const int32_t source = c == index ? first : cells[size_t(c)];
      AppendCharFormat(content, CharFormatAtOffset(doc.Par(source), 0));
      AppendTag(content, TagKinds::CellEnd, 0);
      const TParFormat format = c == index ? empty.ParFormat : doc.Par(source).Format();
      AppendFragmentSeparator(content, &format);
      ++parBreaks;
    }
    auto newRow = std::make_unique<TTableRow>();
    newRow->Format = lower;
    AppendCharFormat(content, CharFormatAtOffset(doc.Par(row.Last), 0));
    AppendTag(content, TagKinds::RowEnd, newRow->TagRef());
    AppendFragmentSeparator(content, &doc.Par(row.Last).Format());
    ++parBreaks;
    adopted.push_back(std::move(newRow));
  }
  InsertRowsContent(doc, TDocPos{row.Last + 1, 0, 0, 0}, content, parBreaks, std::move(adopted));
  if (pieces.size() > 1 && pieces[1].first >= 0) {
    DeletePars(doc, pieces[1].first, last);
    ReplaceEndMark(doc, pieces[0].second, PlainCode::CellEnd);
  }
  RecordRowFormats(doc, {row.Row}, {upper}, row.First);
}

// The index of the row's cell whose right edge matches, or -1.
int32_t CellAtRightEdge(const TRowFormat& format, int32_t right) {
  for (int32_t c = 0; c < format.ValidCellCount(); ++c)
    if (NearlySame(format.Cells[size_t(c)].RightEdge, right)) return c;
  return -1;
}

// Inserts `count` rows with empty cells below the row: copies of it in which every cell but
// the one at the right edge continues the cell above; cells of the row that were not merged
// yet start merges.
void InsertContinuingRows(TDoc& doc, const TRowParSpan& row, int32_t right, int32_t count) {
  if (!row.Row || count <= 0) return;
  TRowFormat upper = row.Row->Format;
  TRowFormat lower = upper;
  const int32_t keep = CellAtRightEdge(upper, right);
  for (int32_t c = 0; c < upper.ValidCellCount(); ++c) {
    TCellRecord& up = upper.Cells[size_t(c)];
    TCellRecord& down = lower.Cells[size_t(c)];
    down.VMerged = c == keep ? 0 : 1;
    down.VMergeFirst = 0;
    if (c != keep && up.VMerged == 0) {
      up.VMerged = 1;
      up.VMergeFirst = 1;
    }
  }
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t n = 0; n < count; ++n) {
    for (int32_t source : cells) {
      AppendCharFormat(content, CharFormatAtOffset(doc.Par(source), 0));
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &doc.Par(source).Format());
      ++parBreaks;
    }
    auto newRow = std::make_unique<TTableRow>();
    newRow->Format = lower;
    AppendCharFormat(content, CharFormatAtOffset(doc.Par(row.Last), 0));
    AppendTag(content, TagKinds::RowEnd, newRow->TagRef());
    AppendFragmentSeparator(content, &doc.Par(row.Last).Format());
    ++parBreaks;
    adopted.push_back(std::move(newRow));
  }
  InsertRowsContent(doc, TDocPos{row.Last + 1, 0, 0, 0}, content, parBreaks, std::move(adopted));
  RecordRowFormats(doc, {row.Row}, {upper}, row.First);
}

// Splits into `count` stacked cells a cell that a merge continues over `below` rows: missing
// rows go into the gaps of the merge, the first gaps taking the remainder; each piece moves
// into the merged cell of the row chosen for it, which starts a merge of its own. With more
// rows than pieces, the rows between the chosen ones go on continuing the piece above.
void SplitMergedCellIntoRows(TDoc& doc, int32_t first, int32_t count, int32_t below) {
  const int32_t tableFirst = GetTableRowSpans(doc, first).front().First;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, first);
  const int32_t r = RowIndexOf(rows, first);
  const int32_t index = GetCellIndex(doc, first);
  if (r < 0 || r + below >= int32_t(rows.size()) || !rows[size_t(r)].Row ||
      index >= rows[size_t(r)].Row->Format.ValidCellCount())
    return;
  const int32_t right = rows[size_t(r)].Row->Format.Cells[size_t(index)].RightEdge;
  // The row below the cell (counting from 1) that takes each piece.
  std::vector<int32_t> takes(size_t(count), 0);
  if (below <= count - 1) {
    for (int32_t j = 1; j < count; ++j) takes[size_t(j)] = j;
  } else {
    const double w = double(count) / double(below + 1);
    int32_t j = 1;
    for (int32_t i = 1; i <= below && j < count; ++i) {
      const double x = i * w;
      if (std::lround(x) != j) continue;
      const double y = (i + 1) * w;
      if (std::lround(y) <= j && std::abs(y - double(std::lround(y))) <= std::abs(x - double(std::lround(x)))) continue;
      takes[size_t(j++)] = i;
    }
    if (j < count) return;  // cannot happen with more rows than pieces; change nothing then
  }
  if (below < count - 1) {
    const int32_t extra = count - 1 - below;
    for (int32_t g = below; g >= 0; --g)
      InsertContinuingRows(doc, rows[size_t(r + g)], right,
                           extra / (below + 1) + (g < extra % (below + 1) ? 1 : 0));
    rows = GetTableRowSpans(doc, tableFirst);
  }
  // Every chosen row must have the merged cell; otherwise the pieces stay together.
  std::vector<int32_t> targets(size_t(count), -1);
  for (int32_t j = 1; j < count; ++j) {
    const size_t t = size_t(r + takes[size_t(j)]);
    if (t >= rows.size() || !rows[t].Row) return;
    targets[size_t(j)] = CellAtRightEdge(rows[t].Row->Format, right);
    if (targets[size_t(j)] < 0 || targets[size_t(j)] >= int32_t(GetRowCellPars(doc, rows[t]).size())) return;
  }
  TDocRange cell;
  GetCellRange(doc, first, cell);
  const std::vector<std::pair<int32_t, int32_t>> pieces = CellPieces(first, cell.Finish.Par, count);
  // A piece starts a merge only when rows below go on continuing it; one that stands alone is
  // a plain cell, so its row is not taken for a row of merged cells.
  const int32_t spanned = std::max(below, count - 1);
  const auto continued = [&](int32_t j) {
    const int32_t next = j + 1 < count ? takes[size_t(j + 1)] : spanned + 1;
    return next > takes[size_t(j)] + 1 ? 1 : 0;
  };
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> formats;
  if (!continued(0)) {
    TRowFormat format = rows[size_t(r)].Row->Format;
    format.Cells[size_t(index)].VMerged = 0;
    format.Cells[size_t(index)].VMergeFirst = 0;
    changed.push_back(rows[size_t(r)].Row);
    formats.push_back(format);
  }
  // Bottom up, so the paragraphs above keep their numbers.
  for (int32_t j = count - 1; j >= 1; --j) {
    const TRowParSpan& row = rows[size_t(r + takes[size_t(j)])];
    const int32_t c = targets[size_t(j)];
    TRowFormat format = row.Row->Format;
    format.Cells[size_t(c)].VMerged = uint8_t(continued(j));
    format.Cells[size_t(c)].VMergeFirst = uint8_t(continued(j));
    changed.push_back(row.Row);
    formats.push_back(format);
    const auto [pFirst, pLast] = pieces[size_t(j)];
    if (pFirst < 0) continue;
    const TDocRange target = CellParRange(doc, row, c);
    const bool empty = CellHasOnlyItsMark(doc, target.Start.Par, target.Finish.Par);
    const int32_t moved = pLast - pFirst + 1;
    InsertRowsContent(doc, target.Start, CellContent(doc, pFirst, pLast), moved, {});
    if (empty) {
      DeletePars(doc, target.Start.Par + moved, target.Start.Par + moved);
    } else {
      ReplaceEndMark(doc, target.Start.Par + moved - 1, PlainCode::ParEnd);
    }
  }
  if (pieces.size() > 1 && pieces[1].first >= 0) {
    DeletePars(doc, pieces[1].first, cell.Finish.Par);
    ReplaceEndMark(doc, pieces[0].second, PlainCode::CellEnd);
  }
  RecordRowFormats(doc, changed, formats, tableFirst);
}

}  // namespace

void SplitCells(TDoc& doc, int32_t columns) { SplitCells(doc, columns, 1); }

void SplitCells(TDoc& doc, int32_t columns, int32_t rowCount) {
  columns = std::clamp(columns, 1, MaxTableCells);
  rowCount = std::clamp(rowCount, 1, MaxTableCells);
  if (rowCount > 1) {
    const int32_t par = SelectionStartPar(doc);
    if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
    std::vector<int32_t> cells = GetSelectedCells(doc);
    cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
                cells.end());
    std::sort(cells.begin(), cells.end());
    // Continuation cells split with the cell that starts their merge.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](int32_t p) {
                                 const TTableRow* row = GetTableRow(doc, p);
                                 const int32_t index = GetCellIndex(doc, p);
                                 return row && index >= 0 && index < row->Format.ValidCellCount() &&
                                        IsContinuation(row->Format.Cells[size_t(index)]);
                               }),
                cells.end());
    const int32_t tableFirst = GetTableRowSpans(doc, par).front().First;
    {
      TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
      TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
      TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
      for (size_t i = cells.size(); i-- > 0;) {
        const int32_t below = int32_t(GetVMergeContinuations(doc, cells[i]).size());
        if (below > 0) {
          SplitMergedCellIntoRows(doc, cells[i], rowCount, below);
        } else {
          SplitCellIntoRows(doc, cells[i], rowCount);
        }
      }
    }
    NormalizeTable(doc, tableFirst);
    if (columns == 1) {
      PlaceCaret(doc, TDocPos{std::min(cells.empty() ? par : cells.front(), doc.ParCount() - 1), 0, 0, 0});
      return;
    }
  }
  if (columns == 1) return;
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](int32_t p) { return IsRowEndPar(doc, p) || (IsVMergedCell(doc, p) && GetVMergeStartPar(doc, p) != p); }),
              cells.end());
  std::sort(cells.begin(), cells.end());
  if (cells.empty()) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const int32_t tableFirst = rows.front().First;
  // Every row of the table must keep within the cell limit.
  std::vector<int32_t> added(rows.size(), 0);
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r >= 0) added[size_t(r)] += columns - 1;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].Row && rows[r].Row->Format.ValidCellCount() + added[r] > MaxTableCells) {
      TableEditSteps().ShowInformation(ColumnLimitText);
      return;
    }
  }
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    for (size_t i = cells.size(); i-- > 0;) {
      const int32_t first = cells[i];
      const int32_t r = RowIndexOf(rows, first);
      TTableRow* row = r >= 0 ? rows[size_t(r)].Row : nullptr;
      const int32_t index = GetCellIndex(doc, first);
      if (!row || index >= row->Format.ValidCellCount()) continue;
      TDocRange cell;
      GetCellRange(doc, first, cell);
      const int32_t last = cell.Finish.Par;
      // The cell's paragraphs divide among the new cells, the first ones taking the remainder.
      const int32_t pars = last - first + 1;
      int32_t at = first;
      int32_t pieces = 0;
      for (int32_t a = 0; a < columns && at <= last; ++a) {
        const int32_t take = std::max(1, pars / columns + (a < pars % columns ? 1 : 0));
        at += take;
        ++pieces;
        if (at <= last) ReplaceEndMark(doc, at - 1, PlainCode::CellEnd);
      }
      InsertEmptyCells(doc, last + 1, {CharFormatAtOffset(doc.Par(first), 0), doc.Par(first).Format()},
                       columns - pieces);

      TRowFormat format = row->Format;
      const int32_t count = format.ValidCellCount();
      const int32_t right = format.Cells[size_t(index)].RightEdge;
      const int32_t width = right - CellLeftEdge(format, index);
      const int32_t d = width / columns;
      for (int32_t c = count - 1; c > index; --c) format.Cells[size_t(c + columns - 1)] = format.Cells[size_t(c)];
      for (int32_t k = 1; k < columns; ++k) format.Cells[size_t(index + k)] = format.Cells[size_t(index)];
      for (int32_t k = 0; k < columns; ++k) format.Cells[size_t(index + k)].RightEdge = right - (columns - 1 - k) * d;
      format.CellCount = count + columns - 1;
      RecordRowFormats(doc, {row}, {format}, rows[size_t(r)].First);
    }
  }
  NormalizeTable(doc, tableFirst);
  PlaceCaret(doc, TDocPos{std::min(cells.front(), doc.ParCount() - 1), 0, 0, 0});
}

void SplitTable(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const int32_t r = RowIndexOf(rows, par);
  if (r < 0) return;
  const TRowParSpan row = rows[size_t(r)];
  if (row.Row && r > 0) {
    // Continuation cells start merges of their own, in the format of the top cells above.
    TRowFormat format = row.Row->Format;
    bool changed = false;
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      TCellRecord& cell = format.Cells[size_t(c)];
      if (!IsContinuation(cell)) continue;
      for (int32_t above = r - 1; above >= 0; --above) {
        const TTableRow* upper = rows[size_t(above)].Row;
        if (!upper) continue;
        const TRowFormat& up = upper->Format;
        int32_t match = -1;
        for (int32_t k = 0; k < up.ValidCellCount(); ++k)
          if (up.Cells[size_t(k)].RightEdge == cell.RightEdge) match = k;
        if (match >= 0 && up.Cells[size_t(match)].VMergeFirst) {
          cell = up.Cells[size_t(match)];
          changed = true;
          break;
        }
      }
      cell.VMerged = 1;
      cell.VMergeFirst = 1;
      changed = true;
    }
    if (changed) {
      RecordRowFormats(doc, {row.Row}, {format}, row.First);
      NormalizeTable(doc, row.First);
    }
  }
  if (r == 0) return;  // nothing stands above to split from
  InsertParMark(doc, TDocPos{row.First, 0, 0, 0});
  FormatAsCellPars(doc, row.First, row.First, false);
  PlaceCaret(doc, TDocPos{row.First, 0, 0, 0});
}

void SetRowGeometrySource(TRowGeometrySource source) { GeometrySource() = std::move(source); }

void DistributeRowsEvenly(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par) || !GeometrySource()) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<int32_t> chosen = HasSelection(doc) ? SelectedRowIndexes(doc, rows) : std::vector<int32_t>{};
  if (chosen.empty())
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) chosen.push_back(r);
  int64_t sum = 0;
  int32_t counted = 0;
  int32_t big = 0;
  for (int32_t r : chosen) {
    ++counted;
    const TTableRow* row = rows[size_t(r)].Row;
    TRowGeometry geometry;
    if (!row || !GeometrySource()(doc, *row, geometry)) continue;
    sum += geometry.Height;
    big = std::max(big, geometry.ContentHeight);
  }
  if (counted == 0) return;
  const int32_t avg = int32_t((sum + counted / 2) / counted);
  const int32_t height = std::max(avg, big);
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  for (int32_t r : chosen) {
    TTableRow* row = rows[size_t(r)].Row;
    if (!row) continue;
    TRowFormat format = row->Format;
    format.Height = format.Height < 0 ? -height : height;
    changed.push_back(row);
    blocks.push_back(format);
  }
  RecordRowFormats(doc, changed, blocks, rows.front().First);
}

namespace {

// The cells under (row, index) that share its column: in each lower row the first cell, not
// a continuation, whose edges match or that overlaps it; rows without one are passed over.
std::vector<std::pair<int32_t, int32_t>> ColumnBelow(const TDoc& doc, const std::vector<TRowParSpan>& rows,
                                                     int32_t row, int32_t index) {
  const TRowFormat& top = rows[size_t(row)].Row->Format;
  const int32_t left = CellLeftEdge(top, index);
  const int32_t right = top.Cells[size_t(index)].RightEdge;
  std::vector<std::pair<int32_t, int32_t>> column{{row, index}};
  for (int32_t r = row + 1; r < int32_t(rows.size()); ++r) {
    if (!rows[size_t(r)].Row) continue;
    const TRowFormat& format = rows[size_t(r)].Row->Format;
    const int32_t count = std::min(format.ValidCellCount(), int32_t(GetRowCellPars(doc, rows[size_t(r)]).size()));
    for (int32_t c = 0; c < count; ++c) {
      const int32_t l = CellLeftEdge(format, c);
      const int32_t rr = format.Cells[size_t(c)].RightEdge;
      if (IsContinuation(format.Cells[size_t(c)])) continue;
      if ((NearlySame(l, left) && NearlySame(rr, right)) || (l < right && rr > left)) {
        column.emplace_back(r, c);
        break;
      }
    }
  }
  return column;
}

// Pushes each selected cell's column down by as many rows as the selection spans: that many
// rows are appended to the table to take what is pushed out, and empty cells stand where the
// selected content was. A column that would push content past the table's end (its cell is
// missing in the appended rows) stays as it was, so nothing is lost.
void InsertCellsShiftDown(TDoc& doc, const std::vector<TRowParSpan>& rows, const std::vector<int32_t>& cells) {
  // Cells are addressed by row and index: moving contents renumbers the paragraphs only.
  std::vector<std::pair<int32_t, int32_t>> selected;
  std::vector<int32_t> selectedRows;
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    const int32_t index = GetCellIndex(doc, p);
    if (r < 0 || !rows[size_t(r)].Row || index < 0 || index >= rows[size_t(r)].Row->Format.ValidCellCount() ||
        IsContinuation(rows[size_t(r)].Row->Format.Cells[size_t(index)]))
      continue;
    selected.emplace_back(r, index);
    selectedRows.push_back(r);
  }
  std::sort(selected.begin(), selected.end());
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
  const int32_t k = int32_t(selectedRows.size());
  if (k == 0) return;
  const int32_t tableFirst = rows.front().First;
  const int32_t oldRows = int32_t(rows.size());
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    if (AddRows(doc, rows.back(), -1, rows.back().Last, k) < 0) return;
    std::vector<std::pair<int32_t, int32_t>> done;
    for (const auto& [row, index] : selected) {
      if (std::find(done.begin(), done.end(), std::make_pair(row, index)) != done.end()) continue;
      const std::vector<TRowParSpan> now = GetTableRowSpans(doc, tableFirst);
      const std::vector<std::pair<int32_t, int32_t>> column = ColumnBelow(doc, now, row, index);
      done.insert(done.end(), column.begin(), column.end());
      const int32_t n = int32_t(column.size());
      int32_t appended = 0;
      for (const auto& cell : column) appended += cell.first >= oldRows ? 1 : 0;
      if (appended < k) continue;
      std::vector<TDocRange> ranges;
      std::vector<std::pair<TMemory, int32_t>> contents;
      for (const auto& [r, c] : column) {
        ranges.push_back(CellParRange(doc, now[size_t(r)], c));
        TMemory content;
        int32_t breaks = 0;
        for (int32_t p = ranges.back().Start.Par; p <= ranges.back().Finish.Par; ++p) {
          content.AppendMemory(doc.Par(p).Content());
          AppendFragmentSeparator(content, &doc.Par(p).Format());
          ++breaks;
        }
        contents.emplace_back(std::move(content), breaks);
      }
      // Bottom up, so the paragraphs of the cells above keep their numbers.
      for (int32_t i = n; i-- > 0;) {
        const TDocRange& cell = ranges[size_t(i)];
        const TParFormat format = doc.Par(cell.Start.Par).Format();
        const TCharFormat charFormat = CharFormatAtOffset(doc.Par(cell.Start.Par), 0);
        DeletePars(doc, cell.Start.Par, cell.Finish.Par);
        if (i >= k) {
          InsertRowsContent(doc, cell.Start, contents[size_t(i - k)].first, contents[size_t(i - k)].second, {});
        } else {
          TMemory empty;
          AppendCharFormat(empty, charFormat);
          AppendTag(empty, TagKinds::CellEnd, 0);
          AppendFragmentSeparator(empty, &format);
          InsertRowsContent(doc, cell.Start, empty, 1, {});
        }
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  const std::vector<TRowParSpan> after = GetTableRowSpans(doc, tableFirst);
  const auto& [row, index] = selected.front();
  if (row < int32_t(after.size())) {
    const std::vector<int32_t> rowCells = GetRowCellPars(doc, after[size_t(row)]);
    if (index < int32_t(rowCells.size())) PlaceCaret(doc, TDocPos{rowCells[size_t(index)], 0, 0, 0});
  }
}

}  // namespace

void InsertCells(TDoc& doc, bool shiftDown) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
              cells.end());
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  if (shiftDown && !cells.empty()) {
    InsertCellsShiftDown(doc, rows, cells);
    return;
  }
  if (cells.empty()) {
    InsertColumns(doc, true, {}, false);
    return;
  }
  std::vector<std::vector<int32_t>> groups;
  int32_t lastRow = -2;
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r != lastRow) groups.emplace_back();
    groups.back().push_back(p);
    lastRow = r;
  }
  for (const std::vector<int32_t>& group : groups) {
    if (!InsertColumns(doc, true, group, true)) {
      TableEditSteps().ShowInformation(ColumnLimitText);
      return;
    }
  }
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t g = groups.size(); g-- > 0;) InsertColumns(doc, true, groups[g], false);
  }
  NormalizeTable(doc, rows.front().First);
}

void AlignTableToTableAbove(TDoc& doc, int32_t firstPar) {
  if (firstPar <= 0 || firstPar >= doc.ParCount() || !IsTablePar(doc, firstPar) || !IsRowEndPar(doc, firstPar - 1))
    return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, firstPar);
  const int32_t reference = RowIndexOf(rows, firstPar - 1);
  if (reference < 0 || !rows[size_t(reference)].Row) return;
  std::vector<TTableRow*> newRows;
  for (size_t r = size_t(reference) + 1; r < rows.size(); ++r) {
    if (!rows[r].Row) return;
    newRows.push_back(rows[r].Row);
  }
  if (newRows.empty()) return;
  const TRowFormat& first = newRows.front()->Format;
  const int32_t count = first.ValidCellCount();
  if (count == 0) return;
  for (const TTableRow* row : newRows) {
    const TRowFormat& f = row->Format;
    if (f.ValidCellCount() != count || f.LeftEdge != first.LeftEdge) return;
    for (int32_t c = 0; c < count; ++c)
      if (f.Cells[size_t(c)].RightEdge != first.Cells[size_t(c)].RightEdge) return;
  }
  const TRowFormat& ref = rows[size_t(reference)].Row->Format;
  const int32_t refCount = ref.ValidCellCount();
  if (refCount == 0) return;
  const int64_t a = ref.Cells[size_t(refCount - 1)].RightEdge - ref.LeftEdge;
  const int64_t b = first.Cells[size_t(count - 1)].RightEdge - first.LeftEdge;
  if (refCount != count && std::llabs(a - b) * 10 >= a) return;
  if (b <= 0) return;
  TFormatTableRowsRecord record;
  record.TablePar = firstPar;
  for (TTableRow* row : newRows) {
    TRowFormat format = row->Format;
    const int32_t oldRight = format.Cells[size_t(count - 1)].RightEdge;
    const int32_t newRight = ref.Cells[size_t(refCount - 1)].RightEdge;
    format.LeftEdge = ref.LeftEdge;
    for (int32_t c = 0; c < count; ++c) {
      TCellRecord& cell = format.Cells[size_t(c)];
      if (refCount == count) {
        cell.RightEdge = ref.Cells[size_t(c)].RightEdge;
      } else if (c == count - 1) {
        cell.RightEdge = newRight;
      } else {
        cell.RightEdge = newRight - int32_t(int64_t(oldRight - cell.RightEdge) * a / b);
      }
    }
    record.Rows.push_back(row);
    record.Blocks.push_back(format);
  }
  FormatTableRows(doc, record);
}

void RegisterTableEditingBodies() {
  SetTableEditSteps(&RecordedSteps());
  RegisterOperationBody(otTabToNextCell, [](TDoc& doc, const TOperationParams&, TBodyResult&) { TabToNextCell(doc); });
  RegisterOperationBody(otInsertRowsAbove, [](TDoc& doc, const TOperationParams&, TBodyResult&) { InsertRows(doc, true); });
  RegisterOperationBody(otInsertRowsBelow, [](TDoc& doc, const TOperationParams&, TBodyResult&) { InsertRows(doc, false); });
  RegisterOperationBody(otInsertColumnsLeft, [](TDoc& doc, const TOperationParams&, TBodyResult& result) {
    result.Done = InsertColumns(doc, true, {}, false);
  });
  RegisterOperationBody(otInsertColumnsRight, [](TDoc& doc, const TOperationParams&, TBodyResult& result) {
    result.Done = InsertColumns(doc, false, {}, false);
  });
  // Slots: rows, columns, the flag that leaves out the separating paragraph (byte), and an
  // optional list of row formats.
  RegisterOperationBody(otInsertTable, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const uint8_t* flag = params.Get<uint8_t>(2);
    InsertTable(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1), flag && *flag != 0,
                params.Get<std::vector<TRowFormat>>(3));
  });
  // Slots: columns, rows, separator.
  RegisterOperationBody(otConvertTextToTable, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ConvertTextToTable(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1), params.Ref<int32_t>(2));
  });
  RegisterOperationBody(otConvertTableToText, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    ConvertTableToText(doc);
  });
  // Slot 0: the row-format change record.
  RegisterOperationBody(otFormatTableRows, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatTableRows(doc, params.Ref<TFormatTableRowsRecord>(0));
  });
  RegisterOperationBody(otDistributeColumnsEvenly,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { DistributeColumnsEvenly(doc); });
  RegisterOperationBody(otDistributeRowsEvenly,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { DistributeRowsEvenly(doc); });
  // Slot 0: the shift-down flag (byte).
  RegisterOperationBody(otInsertCells, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const uint8_t* down = params.Get<uint8_t>(0);
    InsertCells(doc, down && *down != 0);
  });
  // Slot 0: the first paragraph of the new table.
  RegisterOperationBody(otAlignTableToTableAbove, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    AlignTableToTableAbove(doc, params.Ref<int32_t>(0));
  });
  RegisterOperationBody(otMergeCells, [](TDoc& doc, const TOperationParams&, TBodyResult&) { MergeCells(doc); });
  RegisterOperationBody(otSplitCells, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    SplitCells(doc, Options().Internal.SplitCellsCols, Options().Internal.SplitCellsRows);
  });
  RegisterOperationBody(otSplitTable, [](TDoc& doc, const TOperationParams&, TBodyResult&) { SplitTable(doc); });
  RegisterOperationBody(otApplyTableBorderEdit,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { ApplyTableBorderEdit(doc); });
  // Slot 0: the mode.
  RegisterOperationBody(otDeleteTableCells, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    DeleteTableCells(doc, params.Ref<int32_t>(0));
  });
}

}  // namespace tessarin
