#include "document/editing/TableEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/TableEditingSupport.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"

namespace tessarin {

TCellNavMemory& CellNavMemory() {
  static TCellNavMemory memory;
  return memory;
}

const char* const ColumnLimitText = "This operation would exceed the maximum number of columns in a table row.";

namespace tableedit {

// Edges this close count as the same column edge.
constexpr int32_t EdgeTolerance = 3;

int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

bool NearlySame(int32_t a, int32_t b) { return std::abs(a - b) <= EdgeTolerance; }

bool IsContinuation(const TCellRecord& cell) { return cell.VMerged != 0 && cell.VMergeFirst == 0; }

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

void SelectRanges(TDoc& doc, const TDocPos& caret, const std::vector<TDocRange>& ranges) {
  PlaceCaret(doc, ranges.empty() ? caret : ranges.front().Start);
  if (ranges.empty()) return;
  for (TCompoundFragment* selection : {&doc.Selection(), doc.CurrentPostActions().Selection.get()}) {
    selection->SetCount(int32_t(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) selection->GetRange(int32_t(i)) = ranges[i];
  }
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

// Whole paragraphs end with an empty last part, which the insertion takes for a typed paragraph
// break: it would pin the format at the caret to the typing format recorded when text was last
// typed, wherever that was (in a new window, a record of zeros: no font, no size). These
// operations place the caret themselves, and its format follows the text it lands in.
void InsertTableFragment(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t flags, int32_t parBreaks,
                         std::vector<std::unique_ptr<TTagObject>> adopted) {
  const TCharFormat current = doc.CurCharFormat();
  TPushedState keepFormat(doc.State(), EditState::KeepCurrentFormat, doc.HasState(EditState::KeepCurrentFormat));
  TPushedState setAtCaret(doc.State(), EditState::FormatSetAtCaret, doc.HasState(EditState::FormatSetAtCaret));
  InsertFragment(doc, content, pos, flags, doc.StoryOfPar(pos.Par), parBreaks, std::move(adopted));
  doc.CurCharFormat() = current;
}

void InsertRowsContent(TDoc& doc, const TDocPos& pos, const TMemory& content, int32_t parBreaks,
                       std::vector<std::unique_ptr<TTagObject>> adopted) {
  InsertTableFragment(doc, content, pos, InsertFlag::EndsWithAttributes | InsertFlag::KeepBreaksInTables, parBreaks,
                      std::move(adopted));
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

// Inserts rows behind the table's last paragraph. A table that ends its story (a file may end in
// one) has no paragraph behind it to insert before: the rows then go in at the end of the
// paragraph list and move behind the table. False when there is no such place.
bool InsertRowsBehindTable(TDoc& doc, int32_t tableLast, const TMemory& content, int32_t parBreaks,
                           std::vector<std::unique_ptr<TTagObject>> adopted) {
  const int32_t at = tableLast + 1;
  const int32_t story = doc.StoryOfPar(tableLast);
  if (at < doc.ParCount() && doc.StoryOfPar(at) == story) {
    InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, parBreaks, std::move(adopted));
    return true;
  }
  if (tableLast != doc.StoryLastPar(story) || at > doc.ParCount()) return false;
  const int32_t end = doc.ParCount();
  const int32_t lastStory = doc.StoryOfPar(end - 1);
  {
    const TCharFormat current = doc.CurCharFormat();
    TPushedState keepFormat(doc.State(), EditState::KeepCurrentFormat, doc.HasState(EditState::KeepCurrentFormat));
    TPushedState setAtCaret(doc.State(), EditState::FormatSetAtCaret, doc.HasState(EditState::FormatSetAtCaret));
    InsertFragment(doc, content, TDocPos{end, 0, 0, 0},
                   InsertFlag::EndsWithAttributes | InsertFlag::KeepBreaksInTables, lastStory, parBreaks,
                   std::move(adopted));
    doc.CurCharFormat() = current;
  }
  if (end != at) {
    auto move = std::make_unique<TMoveParsOperation>(doc);
    move->First = end;
    move->Count = parBreaks;
    move->Dest = at;
    move->CrossStory = lastStory != story;
    move->FromStory = uint8_t(lastStory);
    move->ToStory = uint8_t(story);
    move->Execute();
    doc.AddSubOperation(std::move(move));
  }
  return true;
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
  if (before < 0) return InsertRowsBehindTable(doc, tableLast, content, parBreaks, std::move(adopted)) ? at : -1;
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


// Splits the paragraph at the position with a paragraph mark; the first half keeps the
// paragraph's format.
void InsertParMark(TDoc& doc, const TDocPos& pos) {
  TMemory content;
  AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  AppendFragmentSeparator(content, &doc.Par(pos.Par).Format());
  InsertTableFragment(doc, content, pos, InsertFlag::EndsWithAttributes, 1, {});
}

// Records the paragraphs' formats as cell paragraphs: in a table, with the keep and page-break
// values cleared.
void FormatAsCellPars(TDoc& doc, int32_t first, int32_t last, bool inTable, int32_t tabTable) {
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

// The paragraphs of cell `index` of the row.
TDocRange CellParRange(const TDoc& doc, const TRowParSpan& row, int32_t index) {
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  const int32_t first = cells[size_t(index)];
  const int32_t last = (index + 1 < int32_t(cells.size()) ? cells[size_t(index + 1)] : row.Last) - 1;
  return TDocRange{{first, 0, 0, 0}, {last, ParLength(doc, last), 0, 0}};
}

}  // namespace tableedit

using namespace tableedit;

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
  if (!InsertRowsBehindTable(doc, row.Last, content, parBreaks, std::move(adopted))) return;
  PlaceCaret(doc, TDocPos{at2, 0, 0, 0});
}

void TabToPreviousCell(TDoc& doc) { MoveToCell(doc, false); }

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
