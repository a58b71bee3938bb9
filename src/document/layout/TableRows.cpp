// The table path of LayoutBox: one table part per call, placed row by row. Each row is tried
// under a layout mark and taken back when it must move whole to the next part; a row whose
// cells do not all end in this part continues in the next one, where the same cells go on
// after the lines they already placed.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "document/editing/TableQueries.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/layout/TLine.h"
#include "document/layout/TableLayout.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

bool IsContinuation(const TCellRecord* cell) { return cell && cell->VMerged != 0 && cell->VMergeFirst == 0; }

bool SameEdge(int32_t a, int32_t b) { return std::llabs(int64_t(a) - b) <= TableEdgeTolerance; }

bool IsPlainCell(const TBox* box) {
  return box->HasFlag(BoxFlag::Cell) &&
         !box->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation);
}

int32_t SpanOf(const std::vector<TTableRowSpan>& spans, int32_t par) {
  for (size_t i = 0; i < spans.size(); ++i)
    if (spans[i].First <= par && par <= spans[i].Last) return int32_t(i);
  return -1;
}

// The table box that holds a placed line of the paragraph, other than the one given.
TTableBox* PlacedTableBox(TDoc& doc, int32_t par, int32_t tableStart, const TTableBox* other) {
  const TPar& p = doc.Par(par);
  for (auto line = p.Lines().rbegin(); line != p.Lines().rend(); ++line) {
    if (!*line || !(*line)->Box) continue;
    TBox* found = (*line)->Box->FindTableBox();
    if (!found || found == other) continue;
    auto* table = static_cast<TTableBox*>(found);
    if (table->TableStartPar == tableStart) return table;
  }
  return nullptr;
}

// The latest earlier part of the table: the part on the latest page among those holding its
// paragraphs. A row-end paragraph stays in the part where its row began, so the last placed
// paragraph alone does not tell.
TTableBox* FindPreviousPart(TDoc& doc, const TDocRange& tableRange, const TTableBox* current) {
  TTableBox* latest = nullptr;
  const int32_t last = std::min(tableRange.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = last; p >= tableRange.Start.Par; --p) {
    TTableBox* table = PlacedTableBox(doc, p, tableRange.Start.Par, current);
    if (!table) continue;
    if (!latest || (table->Page && latest->Page && table->Page->PageIndex > latest->Page->PageIndex)) latest = table;
  }
  return latest;
}

// The cells of the last row of a part: the plain cells ending with its last plain cell, and
// the merges that reach down beside them.
std::vector<TCellBox*> LastRowOf(TTableBox& part) {
  std::vector<TCellBox*> cells;
  TCellBox* lastPlain = nullptr;
  for (TBox* child : part.Children)
    if (IsPlainCell(child)) lastPlain = static_cast<TCellBox*>(child);
  if (!lastPlain) return cells;
  for (TBox* child : part.Children) {
    if (!IsPlainCell(child)) continue;
    auto* cell = static_cast<TCellBox*>(child);
    if (cell->Bottom == lastPlain->Bottom || (cell->Top <= lastPlain->Top && cell->Bottom >= lastPlain->Bottom)) {
      cells.push_back(cell);
    }
  }
  return cells;
}

// The number of the last row a part reached: the largest row any of its cell boxes belongs to.
int32_t LastRowNumberOf(const TTableBox& part, const std::vector<TTableRowSpan>& spans) {
  int32_t number = -1;
  for (const TBox* child : part.Children) {
    if (!child->HasFlag(BoxFlag::Cell)) continue;
    number = std::max(number, SpanOf(spans, static_cast<const TCellBox*>(child)->RowRange.Start.Par));
  }
  return number;
}

// The last paragraph of the cell holds its last line inside the cell box.
bool HoldsCellEnd(TDoc& doc, const TCellBox& cell) {
  int32_t last = cell.CellRange.Finish.Par;
  if (cell.CellRange.Finish.Offset == 0 && last > cell.CellRange.Start.Par) --last;
  if (last < 0 || last >= doc.ParCount()) return false;
  const TPar& par = doc.Par(last);
  if (par.Lines().empty()) return false;
  const TLine* line = par.Lines().back();
  return line && line->Box && (line->Box == &cell || line->Box->HasAncestor(&cell));
}

// Where the cell goes on after the lines its box of the previous part placed; false when that
// box placed none.
bool RangeAfterLastLine(TDoc& doc, const TCellBox& previous, TDocRange& range) {
  const TLine* line = previous.FindLastLine(0xFF);
  if (!line || !line->Par) return false;
  const int32_t first = std::max(previous.CellRange.Start.Par, 0);
  const int32_t last = std::min(previous.CellRange.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = first; p <= last; ++p) {
    if (&doc.Par(p) != line->Par) continue;
    TDocPos start{p, line->PlainOffset + line->CharCount, 0, 0};
    if (start.Offset >= doc.Par(p).Length()) start = {p + 1, 0, 0, 0};
    range.Start = start;
    range.Finish = previous.CellRange.Finish;
    if (CompareDocPos(range.Start, range.Finish) > 0) range.Start = range.Finish;
    return true;
  }
  return false;
}

// The rows below the first cell of a merge that continue it.
int32_t MergeLength(const std::vector<TTableRowSpan>& spans, int32_t rowNumber, int32_t rightEdge) {
  int32_t length = 0;
  for (size_t s = size_t(rowNumber) + 1; s < spans.size(); ++s) {
    const TRowFormat& f = spans[s].Row->Format;
    bool continues = false;
    for (int32_t i = 0; i < f.ValidCellCount() && !continues; ++i)
      continues = SameEdge(f.Cells[size_t(i)].RightEdge, rightEdge) && IsContinuation(&f.Cells[size_t(i)]);
    if (!continues) break;
    ++length;
  }
  return length;
}

// Makes the table box tall enough for a child reaching down to bottom (twips in the table).
void HoldInTable(TTableBox& table, int32_t bottom) {
  const int32_t d = bottom + table.Top + table.InsetTop + table.InsetBottom - table.Bottom;
  if (d <= 0) return;
  int32_t granted = 0;
  TBox::GrowBy(table.Parent, table, d, true, granted);
}

// Gives the plain cells of a row (not those whose merge goes on below it) one bottom, at least
// the row height below the row's top, and aligns their content. Returns that bottom.
int32_t SettleRow(TTableBox& table, const std::vector<TCellBox*>& cells, int32_t rowNumber, const TTableRow& row) {
  int32_t top = std::numeric_limits<int32_t>::max();
  int32_t bottom = std::numeric_limits<int32_t>::min();
  for (const TCellBox* cell : cells) {
    if (cell->LastMergedRow > rowNumber) continue;
    if (cell->Row == &row) top = std::min(top, cell->Top);
    bottom = std::max(bottom, cell->Bottom);
  }
  if (bottom == std::numeric_limits<int32_t>::min()) return 0;
  if (top != std::numeric_limits<int32_t>::max()) {
    const int64_t height = std::llabs(int64_t(row.Format.Height));
    bottom = int32_t(std::max<int64_t>(bottom, std::min<int64_t>(int64_t(top) + height, 0x3FFFFFFF)));
  }
  int32_t reach = bottom;
  for (TCellBox* cell : cells) {
    if (cell->LastMergedRow > rowNumber) continue;
    cell->Bottom = bottom;
    cell->AlignContent();
    if (cell->CellRecord) reach = std::max(reach, bottom + cell->CellRecord->CollapsedBottom / 2);
  }
  HoldInTable(table, reach);
  return bottom;
}

// One side's margin: the cell's own where it has one, else the row's. Files set the sides one
// by one, so a cell may carry a top margin and take the others from its row.
int32_t MarginOf(int32_t own, int32_t row) {
  const int32_t margin = own != UndefValue ? own : row != UndefValue ? row : 0;
  return std::max(margin, 0);
}

// The cell's insets: its own margins or the row's, with room for half the collapsed borders.
void SetCellInsets(TCellBox& cell) {
  const TCellRecord* record = cell.CellRecord;
  if (!record || !cell.Row) return;
  const TRowFormat& row = cell.Row->Format;
  cell.InsetLeft = std::max(MarginOf(record->MarginLeft, row.MarginLeft), record->CollapsedLeft / 2);
  cell.InsetRight = std::max(MarginOf(record->MarginRight, row.MarginRight), record->CollapsedRight / 2);
  cell.InsetTop = MarginOf(record->MarginTop, row.MarginTop) + record->CollapsedTop / 2;
  cell.InsetBottom = MarginOf(record->MarginBottom, row.MarginBottom) + record->CollapsedBottom / 2;
}

TCellBox* NewCellBox(TTableBox& table, uint16_t flags) {
  auto* cell = static_cast<TCellBox*>(CreateBox(&table, BoxKind::Cell));
  cell->Flags = flags;
  cell->Story = table.Story;
  table.Children.push_back(cell);
  return cell;
}

int32_t DraftTextWidth(TDoc& doc, int32_t par) {
  const TPageParams& params = doc.PageSectionOfPar(par).PageParams;
  return params.PageWidth - params.LeftMargin - params.RightMargin;
}

// The result of a LayoutBox call that stops here: the box is full, or nothing of this call
// stayed in it.
uint32_t BoxFull(uint32_t flags) { return (flags | LayoutResult::Remains) & ~uint32_t(LayoutResult::AllPlaced); }
uint32_t NothingMore(uint32_t flags) {
  flags &= ~uint32_t(LayoutResult::AllPlaced);
  return flags & LayoutResult::Remains ? flags : flags | LayoutResult::NothingPlaced;
}

// Gives the held keep-with-next chain back: what it placed leaves the box, and the range and
// flags return to its start.
uint32_t GiveBackKeepChain(TDocRange& range) {
  const TKeepChain chain = *HeldKeepChain();
  const uint32_t flags = RollBackToLayoutMark(LayoutMark::KeepChain);
  range.Start = chain.Start;
  return NothingMore(flags);
}

void MoveBehind(TDocRange& range, const TDocRange& tableRange) {
  const TDocPos behind{tableRange.Finish.Par + 1, 0, 0, 0};
  range.Start = CompareDocPos(behind, range.Finish) >= 0 ? range.Finish : behind;
}

}  // namespace

uint32_t TTableLayout::LayoutTable(TBox& box, TDocRange& range, uint32_t flags) {
  TDoc& doc = *box.Doc;
  const bool draft = doc.View().ViewMode() != ViewModes::PrintLayout;
  TDocRange tableRange;
  const std::vector<TTableRowSpan> spans = GatherRows(doc, range.Start.Par, tableRange);
  std::vector<TTableRow*> rows;
  for (const TTableRowSpan& span : spans) rows.push_back(span.Row);
  const int32_t rowCount = int32_t(spans.size());

  TakeLayoutMark(box, LayoutMark::TableStarted, 0);
  const bool atTop = box.IsAtTop();
  auto* table = static_cast<TTableBox*>(CreateBox(&box, BoxKind::Table));
  table->Flags = BoxFlag::Table;
  table->TableStartPar = tableRange.Start.Par;
  table->Story = box.Story;
  int32_t y = box.InsetTop;
  for (const TBox* child : box.Children) y = std::max(y, child->Bottom);
  table->Left = 0;
  table->Right = box.Width();
  table->Top = table->Bottom = y;
  table->InsetLeft = box.InsetLeft;
  table->InsetRight = box.InsetRight;
  box.Children.push_back(table);

  // Header and footer areas lay their content out whole on every page, so a table there has no
  // earlier part, and what another page's area placed does not count here.
  const bool wholeArea = box.Story == Story::HeadersFooters;
  const auto placed = [&doc, wholeArea, table](int32_t par) {
    const TPar& p = doc.Par(par);
    if (!wholeArea) return p.IsPlaced();
    const TLine* line = p.Lines().empty() ? nullptr : p.Lines().front();
    return line && line->Box && line->Box->HasAncestor(table);
  };
  TTableBox* previousPart = wholeArea ? nullptr : FindPreviousPart(doc, tableRange, table);
  std::vector<TCellBox*> prevRow;
  int32_t cur = 0;
  bool continuing = false;  // the first row goes on with a row split at the end of the previous part
  if (!previousPart) {
    cur = std::max(SpanOf(spans, range.Start.Par), 0);
    if (cur == 0) table->Flags |= BoxFlag::TableStarts;
    FitTableRows(rows, draft ? DraftTextWidth(doc, tableRange.Start.Par) : table->InnerWidth(), false);
    if (!draft && cur == 0) {
      for (int32_t s = 0; s < rowCount && spans[size_t(s)].Row->Format.HeaderRow; ++s) {
        ++table->HeaderRowCount;
        table->LastHeaderPar = spans[size_t(s)].Last;
      }
    }
  } else {
    const int32_t fitted = rows.empty() ? 0 : rows.front()->Format.FittedWidth;
    FitTableRows(rows, fitted > 0 ? fitted : table->InnerWidth(), false);
    prevRow = LastRowOf(*previousPart);
    const int32_t prevNumber = std::max(LastRowNumberOf(*previousPart, spans), 0);
    bool complete = true;
    for (const TCellBox* cell : prevRow)
      if (cell->LastMergedRow <= prevNumber && !cell->HasFlag(BoxFlag::CellComplete)) complete = false;
    if (TTableBox* first = PlacedTableBox(doc, tableRange.Start.Par, tableRange.Start.Par, table);
        first && first->HeaderRowCount > 0) {
      table->HeaderRowCount = first->HeaderRowCount;
      table->HeaderBandHeight = first->HeaderBandHeight;
      table->LastHeaderPar = first->LastHeaderPar;
    }
    if (complete) {
      cur = prevNumber + 1;
      while (cur < rowCount && doc.Par(spans[size_t(cur)].Last).IsPlaced() &&
             PlacedTableBox(doc, spans[size_t(cur)].Last, tableRange.Start.Par, table)) {
        ++cur;
      }
    } else {
      cur = prevNumber;
      continuing = true;
    }
  }

  if (cur >= rowCount) {
    // Every row already stands on earlier pages.
    RollBackToLayoutMark(LayoutMark::TableStarted);
    MoveBehind(range, tableRange);
    return LayoutResult::AllPlaced;
  }
  const TDocRange rangeIn = range;
  std::optional<TStartedTableScope> started;
  if (table->HasFlag(BoxFlag::TableStarts)) started.emplace(doc, tableRange);

  bool firstOfPart = true;
  bool tableDone = false;
  int32_t rowsPlaced = 0;
  std::vector<TCellBox*> curRow;
  std::vector<TCellBox*> lastPlaced;
  int32_t lastPlacedNumber = cur;
  bool cut = false;  // a row was abandoned
  while (cur < rowCount) {
    const TTableRowSpan& span = spans[size_t(cur)];
    TTableRow& row = *span.Row;
    row.RowNumber = cur;
    row.Range = span.Range;
    if (!(continuing && firstOfPart)) {
      TDocRange rest = rangeIn;
      MakeDocPos(span.First, 0, rest.Start);
      StartKeepChain(box, rest, rowsPlaced > 0 ? BoxFull(flags) : flags & ~uint32_t(LayoutResult::AllPlaced));
    }
    TakeLayoutMark(box, LayoutMark::RowTried, 0);
    curRow.clear();

    // The top of a following row: the bottom of the last cell above that ends there.
    int32_t followTop = 0;
    if (!firstOfPart) {
      bool found = false;
      for (auto it = prevRow.rbegin(); it != prevRow.rend(); ++it) {
        if ((*it)->LastMergedRow < cur) {
          followTop = (*it)->Bottom;
          found = true;
          break;
        }
      }
      if (!found)
        for (const TCellBox* cell : prevRow) followTop = std::max(followTop, cell->Bottom);
    }
    const bool bandAbove = previousPart && table->HeaderRowCount > 0;

    struct TNewCell {
      TCellBox* Box;
      const TCellBox* From;  // the same cell's box in the previous part
    };
    std::vector<TNewCell> newCells;
    bool abandoned = false;
    int32_t prevRight = table->InsetLeft + row.Format.LeftEdge;
    for (int32_t i = 0; i < int32_t(span.Cells.size()); ++i) {
      TCellRecord* record = &row.Format.Cells[size_t(i)];
      const int32_t left = prevRight;
      const int32_t right = std::max(left, table->InsetLeft + record->RightEdge);
      const int32_t top = !firstOfPart ? followTop : bandAbove ? table->HeaderBandHeight : record->CollapsedTop / 2;
      TCellBox* above = nullptr;
      if (IsContinuation(record)) {
        for (TCellBox* cell : prevRow)
          if (cell->CellRecord && cell->CellIndex >= 0 && SameEdge(cell->CellRecord->RightEdge, record->RightEdge)) above = cell;
      }
      // The cell's own paragraphs of a merge stand under the merge's first cell without room
      // of their own.
      const auto placeOwnParagraphs = [&]() {
        const TDocRange& own = span.Cells[size_t(i)];
        if (placed(own.Start.Par)) return;
        TCellBox* continuation = NewCellBox(*table, BoxFlag::Area | BoxFlag::Cell | BoxFlag::MergedContinuation);
        continuation->HeightLimit = 0;
        continuation->CellIndex = i;
        continuation->CellRange = own;
        continuation->CellRecord = record;
        continuation->Row = &row;
        continuation->RowRange = span.Range;
        continuation->LastMergedRow = cur;
        continuation->Left = left;
        continuation->Right = right;
        continuation->Top = continuation->Bottom = top;
        TPushedState grow(doc.State(), DocState::GrowBoxes);
        TDocRange pending = own;
        LayoutBox(*continuation, pending);
      };
      if (above && above->Parent == table) {
        curRow.push_back(above);
        prevRight = right;
        placeOwnParagraphs();
        continue;
      }
      const TCellBox* from = nullptr;
      if (previousPart && firstOfPart) {
        if (above) {
          from = above;
        } else if (continuing) {
          for (const TCellBox* cell : prevRow)
            if (cell->CellIndex == i && cell->RowRange.Start.Par == span.First) from = cell;
        }
      }
      TCellBox* cell = NewCellBox(*table, uint16_t(BoxFlag::Area | BoxFlag::Cell | (firstOfPart ? BoxFlag::FirstRow : 0)));
      if (from) {
        cell->CellIndex = from->CellIndex;
        cell->CellRange = from->CellRange;
        cell->CellRecord = from->CellRecord;
        cell->Row = from->Row;
        cell->LastMergedRow = from->LastMergedRow;
        cell->RowRange = from->RowRange;
      } else {
        cell->CellIndex = i;
        cell->CellRange = span.Cells[size_t(i)];
        cell->CellRecord = record;
        cell->Row = &row;
        cell->RowRange = span.Range;
        cell->LastMergedRow = cur + (record->VMergeFirst ? MergeLength(spans, cur, record->RightEdge) : 0);
      }
      cell->Left = left;
      cell->Right = right;
      cell->Top = cell->Bottom = top;
      curRow.push_back(cell);
      newCells.push_back({cell, from});
      prevRight = right;
      if (above) placeOwnParagraphs();
    }

    TCellBox* rowEnd = nullptr;
    if (span.HasRowEnd && !placed(span.Last)) {
      rowEnd = NewCellBox(*table, BoxFlag::Area | BoxFlag::Cell | BoxFlag::RowEnd);
      rowEnd->CellIndex = -1;
      MakeDocRange(span.Last, 0, span.Last, doc.Par(span.Last).Length(), rowEnd->CellRange);
      rowEnd->Row = &row;
      rowEnd->RowRange = span.Range;
      rowEnd->LastMergedRow = cur;
      rowEnd->Left = rowEnd->Right = prevRight;
      const int32_t cells = int32_t(span.Cells.size());
      rowEnd->InsetLeft = (cells > 0 ? row.Format.Cells[size_t(cells - 1)].CollapsedRight / 2 : 0) + 20;
      int32_t top = std::numeric_limits<int32_t>::min();
      for (int32_t i = cells; i-- > 0;) {
        if (!IsContinuation(&row.Format.Cells[size_t(i)])) {
          top = curRow[size_t(i)]->Top;
          break;
        }
      }
      if (top == std::numeric_limits<int32_t>::min()) {
        for (const TCellBox* cell : curRow) top = std::max(top, cell->Top);
        if (curRow.empty()) top = firstOfPart ? (bandAbove ? table->HeaderBandHeight : 0) : followTop;
      }
      rowEnd->Top = rowEnd->Bottom = top;
    }

    for (const TNewCell& entry : newCells) {
      TCellBox& cell = *entry.Box;
      SetCellInsets(cell);
      TDocRange pending = cell.CellRange;
      if (entry.From) {
        if (!RangeAfterLastLine(doc, *entry.From, pending)) {
          if (entry.From->HasFlag(BoxFlag::CellComplete)) pending.Start = pending.Finish;
        }
        if (entry.From->HasFlag(BoxFlag::CellComplete)) cell.Flags |= BoxFlag::CellComplete;
      } else {
        cell.Flags |= BoxFlag::CellStarts;
      }
      if (IsEmptyRange(pending) || CompareDocPos(pending.Start, pending.Finish) > 0) continue;
          if (LayoutBox(cell, pending) & LayoutResult::NothingPlaced) {
        abandoned = true;
        break;
      }
    }

    bool complete = true;
    if (!abandoned) {
      for (TCellBox* cell : curRow) {
        const bool holds = cell->HasFlag(BoxFlag::CellComplete) || HoldsCellEnd(doc, *cell);
        if (cell->LastMergedRow > cur) continue;
        if (!holds) complete = false;
      }
      bool merged = false;
      for (int32_t i = 0; i < row.Format.ValidCellCount(); ++i)
        merged = merged || row.Format.Cells[size_t(i)].VMerged || row.Format.Cells[size_t(i)].VMergeFirst;
      const bool keepWhole = row.Format.KeepTogether != 0 || draft;
      if (keepWhole && !complete && !(firstOfPart && atTop) && !merged) abandoned = true;
    }

    if (abandoned) {
      RollBackToLayoutMark(LayoutMark::RowTried);
      curRow.clear();
      cut = true;
      break;
    }
    if (rowEnd) {
      rowEnd->HeightLimit = int32_t(std::min<int64_t>(std::llabs(int64_t(row.Format.Height)), FreeHeight));
      {
        TPushedState grow(doc.State(), DocState::GrowBoxes);
        TDocRange pending = rowEnd->CellRange;
        LayoutBox(*rowEnd, pending);
      }
      const TPar& par = doc.Par(span.Last);
      int32_t markWidth = 0;
      if (!par.Lines().empty() && par.Lines().front() && par.Lines().front()->Positions()) {
        const TLine& line = *par.Lines().front();
        // Layout units are eighths of a pixel: the conversion of eight times the pixels.
        const int64_t twips = doc.View().PixelsToTwipsUnzoomed(line.Position(line.CharCount));
        markWidth = int32_t((twips * 11 + 40) / 80);
      }
      rowEnd->Right = rowEnd->Left + rowEnd->InsetLeft + rowEnd->InsetRight + markWidth;
    }
    ++rowsPlaced;
    DropLayoutMark(LayoutMark::RowTried);
    // The first line of the paragraph after a chain now stands here: the chain has its company.
    if (const TKeepChain* chain = HeldKeepChain(); chain && chain->End < span.Last) DropLayoutMark(LayoutMark::KeepChain);

    for (TCellBox* cell : curRow)
      if (HoldsCellEnd(doc, *cell)) cell->Flags |= BoxFlag::CellComplete;
    lastPlaced = curRow;
    lastPlacedNumber = cur;
    if (!complete) break;
    if (cur == rowCount - 1) {
      tableDone = true;
      break;
    }
    const int32_t bottom = SettleRow(*table, curRow, cur, row);
    if (table->HasFlag(BoxFlag::TableStarts) && rowsPlaced == table->HeaderRowCount) table->HeaderBandHeight = bottom;
    prevRow = curRow;
    firstOfPart = false;
    ++cur;
  }
  // A chain still held when a row had to leave the part has not met the paragraph after it.
  if (const TKeepChain* chain = HeldKeepChain(); chain && cut) {
    if (chain->AtTop) {
      DropLayoutMark(LayoutMark::KeepChain);
    } else {
      const uint32_t restored = GiveBackKeepChain(range);
      if (!HasLayoutMark(LayoutMark::TableStarted)) return restored;  // the chain began before the table
      if (table->IsEmpty()) {
        RollBackToLayoutMark(LayoutMark::TableStarted);
        return restored;
      }
      // The rows before the chain were settled before it began.
      AlignTablePart(*table, rows);
      DropLayoutMark(LayoutMark::TableStarted);
      return BoxFull(flags);
    }
  }
  if (!lastPlaced.empty()) SettleRow(*table, lastPlaced, lastPlacedNumber, *spans[size_t(lastPlacedNumber)].Row);

  // Header rows keep with the row after them: a part of only header rows waits for a part
  // that can hold a body row too, unless it already stands at the top.
  const bool onlyHeaders = table->HasFlag(BoxFlag::TableStarts) && !tableDone && table->HeaderRowCount > 0 &&
                           rowsPlaced <= table->HeaderRowCount && !atTop;
  if (table->IsEmpty() || onlyHeaders) {
    RollBackToLayoutMark(LayoutMark::TableStarted);
    if (const TKeepChain* chain = HeldKeepChain()) {
      if (!chain->AtTop) return GiveBackKeepChain(range);
      DropLayoutMark(LayoutMark::KeepChain);
    }
    return NothingMore(flags);
  }

  // A finished table answers AllPlaced whether or not more follows: LayoutBox reads the range
  // to know whether to go on, and Remains from here means the box is full.
  uint32_t result = BoxFull(flags);
  if (tableDone) {
    table->Flags |= BoxFlag::TableEnds;
    MoveBehind(range, tableRange);
    result = LayoutResult::AllPlaced;
  }
  AlignTablePart(*table, rows);
  DropLayoutMark(LayoutMark::TableStarted);
  return result;
}

}  // namespace tessarin
