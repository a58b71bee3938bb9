/*
 * Finds what lies under a document point, or at the caret, and gathers it in one THitTestInfo.
 * HitTestDoc goes from page to box to table parts to line to character, then looks for the
 * selection, a URL, an object and fields; the order matters because later steps read what earlier
 * ones stored. The functions outside the unnamed namespace that work on plain rectangles and
 * boundaries hold the distance rules, while the helpers inside it fetch those measures from the
 * layout. The value HitTestDoc returns tells only whether the point is outside the spotlight, not
 * whether something was hit.
 */
#include "document/layout/HitTest.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPage.h"
#include "document/layout/ViewMetrics.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTableRow.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// How many pixels left of its text a line can still be pointed at before the point counts as in
// the left margin; a line with a list label has the shorter distance.
constexpr int32_t MarginDistance = 10;
constexpr int32_t ListMarginDistance = 5;
// Half the side of an object's handle square, so each square is 12 pixels wide.
constexpr int32_t HandleSize = 6;
// How far beside a table its handles still answer.
constexpr int32_t TableReachX = 30;
constexpr int32_t CurrentTableReachY = 15;
// Compared strictly: a point 3 pixels from the edge hits, one 4 pixels away does not.
constexpr int32_t EdgeTolerance = 4;

// Right and bottom lie outside, so of two rectangles that share an edge only one holds a point on
// it.
bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

TRect BoxRect(const TBox& box) {
  // The box's own pixel edges serve only for its size; the place comes from GetScreenOrigin, in
  // the coordinates hit points are compared in.
  const TPoint origin = box.GetScreenOrigin({0, 0});
  return {origin.X, origin.Y, origin.X + box.PixelRight - box.PixelLeft, origin.Y + box.PixelBottom - box.PixelTop};
}

TRect Moved(const TRect& r, TPoint by) { return {r.Left + by.X, r.Top + by.Y, r.Right + by.X, r.Bottom + by.Y}; }

bool WithinReach(const TRect& r, TPoint p, int32_t dx, int32_t dy) {
  return p.X >= r.Left - dx && p.X < r.Right + dx && p.Y >= r.Top - dy && p.Y < r.Bottom + dy;
}

// The table part's rows as the markers measure them: the first cell of each row placed in the
// part, the last row's bottom when the part ends the table, and the column edges along its top
// when it starts the table.
TTableEdges MeasureTableEdges(TDoc& doc, TTableBox& table) {
  TTableEdges edges;
  const TPoint origin = table.GetScreenOrigin({0, 0});
  const TRect tableRect = Moved(table.TableRectPx, origin);
  const TCellBox* lastFirst = nullptr;
  for (TBox* child : table.Children) {
    if (!child->HasFlag(BoxFlag::Cell) || child->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) continue;
    auto* cell = static_cast<TCellBox*>(child);
    if (cell->CellIndex != 0 || !cell->Row) continue;
    // Only the row added last is compared, which relies on the boxes of a row following one
    // another among the children.
    if (!edges.Rows.empty() && edges.Rows.back().Row == cell->Row) continue;
    const TRect r = BoxRect(*cell);
    edges.Rows.push_back({cell->Row, r.Top, r.Left});
    lastFirst = cell;
  }
  // A table part that does not end the table offers no border for a row after the last one. The
  // row's width runs from its first cell to the furthest right edge among its cells.
  if (table.HasFlag(BoxFlag::TableEnds) && lastFirst) {
    const TRect first = BoxRect(*lastFirst);
    int32_t right = first.Right;
    for (TBox* child : table.Children) {
      if (!child->HasFlag(BoxFlag::Cell) || child->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) continue;
      if (static_cast<TCellBox*>(child)->Row == lastFirst->Row) right = std::max(right, BoxRect(*child).Right);
    }
    edges.HasLastRow = true;
    edges.LastRowBottom = first.Bottom;
    edges.LastRowLeft = first.Left;
    edges.LastRowWidth = right - first.Left;
  }
  if (table.HasFlag(BoxFlag::TableStarts)) {
    edges.HasTop = true;
    edges.Top = tableRect.Top;
    const TDocView& view = doc.View();
    // Inset and edge are added in twips and converted once, so there is a single rounding. The
    // edge in twips is kept beside its pixel place, as FindTableEdgeTarget answers with it.
    for (const int32_t edge : GetTableColumnEdges(doc, table.TableStartPar, true))
      edges.Columns.push_back({edge, origin.X + view.TwipsToPixelsX(table.InsetLeft + edge)});
  }
  return edges;
}

void FindTableHandles(TDoc& doc, TPoint point, const THitTestRequest& request, THitTestInfo& info) {
  TBox* table = nullptr;
  // The current table is tried first and with a wider reach, 30 pixels sideways and 15 up and
  // down, because its handles can be pointed at from outside its box.
  if (request.CurrentTable && request.CurrentTable->Doc == &doc &&
      WithinReach(BoxRect(*request.CurrentTable), point, TableReachX, CurrentTableReachY))
    table = request.CurrentTable;
  if (!table) {
    // Any other table must contain the hit box and answers only within its own height. The caller
    // makes sure that info.Box is set.
    table = info.Box->FindTableBox();
    if (table && !WithinReach(BoxRect(*table), point, TableReachX, 0)) table = nullptr;
  }
  info.TableBox = table;
  TTableBox* tableBox = table && table->Kind == BoxKind::Table ? static_cast<TTableBox*>(table) : nullptr;
  if (tableBox) {
    // The handle squares are otherwise placed only when the handles are painted.
    tableBox->CalcPixelRects();
    const TPoint origin = tableBox->GetScreenOrigin({0, 0});
    TTableHandles handles;
    handles.Table = Moved(tableBox->TableRectPx, origin);
    // The squares are kept relative to the table box and have to be moved by its origin before the
    // point is compared.
    handles.Move = Moved(tableBox->HandleSquarePx, origin);
    handles.Size = Moved(tableBox->ResizeSquarePx, origin);
    handles.ShowsMove = tableBox->HasFlag(BoxFlag::TableStarts);
    handles.ShowsSize = tableBox->HasFlag(BoxFlag::TableEnds);
    const TDocView& view = doc.View();
    // Only the move handle depends on this flag; the size handle answers in the other views too.
    HitTableHandles(handles, point, view.ViewMode() == ViewModes::PrintLayout && !view.PrintPreview(), info);
  }
  // A hit on the move handle rules out an insert marker; a hit on the size handle does not.
  if (info.OnTableMoveHandle) return;
  // The marker shown stays while the mouse is on it, though the row or edge it was found at
  // is no longer within reach there.
  const TTableEdgeTarget* kept = request.KeptEdgeTarget;
  if (kept && kept->Kind != TableEdgeKind::None && Inside(kept->Marker, point)) {
    info.TableEdgeTarget = *kept;
    return;
  }
  if (!tableBox) return;
  info.TableEdgeTarget = FindTableEdgeTarget(MeasureTableEdges(doc, *tableBox), point);
}

// The outermost box of the header and footer story above the box.
TBox* OutermostHeaderFooterBox(TBox* box) {
  while (box->Parent && box->Parent->Story == Story::HeadersFooters) box = box->Parent;
  return box;
}

// The header or footer box shows the area being edited, on the page it is edited on; the same
// area shown on other pages, or the other area of the page, is not edited there.
bool IsEditedArea(TDoc& doc, const TPage& page, int32_t pageIndex, const TBox* box) {
  if (pageIndex != doc.EditedHeaderFooterPage()) return false;
  const TField* area = doc.EditedHeaderFooter();
  return (box == page.HeaderArea && page.HeaderObject == area) || (box == page.FooterArea && page.FooterObject == area);
}

bool IsAncestorOrSelf(const TBox* ancestor, const TBox* box) {
  for (; box; box = box->Parent)
    if (box == ancestor) return true;
  return false;
}

// A line's character boundaries in document pixels; a paragraph's last line ends before its
// paragraph mark, which no position goes behind.
std::vector<int32_t> Boundaries(TLine& line, int32_t left, const TDocView& view) {
  // Gives one boundary more than there are characters. A last line of five characters, its mark
  // included, has five boundaries, and an empty one still has one, so HitLine can rely on a first
  // and a last.
  int32_t count = line.CharCount;
  if (line.IsLastInPar() && count > 0) --count;
  std::vector<int32_t> xs;
  xs.reserve(size_t(count) + 1);
  for (int32_t i = 0; i <= count; ++i) xs.push_back(left + view.ScaleByZoom(line.CharIndexToX(i)));
  return xs;
}

int32_t ListLabelLeft(TLine& line, int32_t left, const TDocView& view) {
  if (!line.HasListLabel()) return UndefValue;
  TPar& label = *line.Par->Label();
  if (label.LineCount() == 0) return UndefValue;
  TLine& labelLine = *label.Lines().front();
  // The label is a paragraph of its own, measured on its first line, and it ends where the line's
  // text starts. With left 100, text starting at 40, a label 15 wide and no zoom, it begins at
  // 125.
  const int32_t width = labelLine.CharIndexToX(labelLine.CharCount) - labelLine.CharIndexToX(0);
  return left + view.ScaleByZoom(line.CharIndexToX(0) - width);
}

void FindTableParts(TDoc& doc, TPoint point, const THitTestRequest& request, THitTestInfo& info) {
  TBox* cell = info.Box->FindCellBox();
  info.CellBox = cell;
  if (cell) {
    const TRect rect = BoxRect(*cell);
    // In a selected cell the blank space counts as selected too, not just the text.
    if (cell->IsCellSelected() && Inside(rect, point)) info.InSelection = true;
    const TLine* first = cell->FindFirstLine(StorySet::TextAndNotes | StorySet::HeadersFooters);
    // A cell without a line has no paragraph that could be inactive, so its zones still answer.
    if (!first || !doc.IsParInactive(first->Par->Index())) {
      info.InCellSelZone = InCellSelectionZone(rect, point);
      info.InColumnSelZone = cell->HasFlag(BoxFlag::FirstRow) && InColumnSelectionZone(rect, point);
    }
  }
  const TLine* tableLine =
      info.Box->Kind == BoxKind::Table ? info.Box->FindFirstLine(StorySet::TextAndNotes | StorySet::HeadersFooters) : nullptr;
  // A table of a paragraph that cannot be edited offers no row to select.
  if (info.Box->Kind == BoxKind::Table && (!tableLine || !doc.IsParInactive(tableLine->Par->Index()))) {
    // A point between cells and more than 5 pixels left of one at its height selects that row. The
    // search runs from the end and takes the first match, so CellBox tells which row is meant
    // rather than which cell is nearest.
    for (auto child = info.Box->Children.rbegin(); child != info.Box->Children.rend(); ++child) {
      const TRect rect = BoxRect(**child);
      if (rect.Left > point.X + 5 && point.Y >= rect.Top && point.Y < rect.Bottom) {
        info.InRowSelZone = true;
        info.CellBox = *child;
        break;
      }
    }
  }
  // Cell borders, over the whole page, the later boxes first.
  TBox* page = info.Box;
  while (page->Parent) page = page->Parent;
  // Children are visited before their parent, so a cell of a nested table wins over the cell
  // around it. The lambda receives itself as an argument because it cannot name itself.
  const auto visit = [&](auto& self, TBox& box) -> bool {
    for (auto child = box.Children.rbegin(); child != box.Children.rend(); ++child)
      if (self(self, **child)) return true;
    if (!box.HasFlag(BoxFlag::Cell) || box.HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) return false;
    int32_t dx = 0;
    int32_t dy = 0;
    // The bottom border can be taken only on a box flagged CellComplete; the side borders need no
    // flag.
    const uint8_t border = CellBorderAt(BoxRect(box), box.HasFlag(BoxFlag::CellComplete), point, dx, dy);
    if (border == CellBorderKind::None) return false;
    const TLine* first = box.FindFirstLine(StorySet::TextAndNotes | StorySet::HeadersFooters);
    // An inactive cell does not end the search; another box may still claim the point.
    if (first && doc.IsParInactive(first->Par->Index())) return false;
    info.CellBorder = border;
    info.HandleDX = dx;
    info.HandleDY = dy;
    info.BorderCellBox = &box;
    return true;
  };
  visit(visit, *page);
  // Comes last because a table handle overwrites the HandleDX and HandleDY that a cell border left
  // behind.
  FindTableHandles(doc, point, request, info);
}

// Where the line painter draws the object: standing on the baseline, raised by the character's
// vertical offset.
TRect ObjectRect(TDoc& doc, TLine& line, TDocObject& object, int32_t lineTop, int32_t charX, const TDocPos& at) {
  const TDocView& view = doc.View();
  const TObjectScale scale = object.GetScale();
  const TPixelSize size = object.GetPixelSize();
  const int32_t height = MulDiv(size.Height, scale.Vert, 100);
  const TCharFormat format = CharFormatAtOffset(doc.Par(at.Par), at.Offset);
  const int32_t raise = view.TwipsToPixelsY(Pt100ToTwips(format[CharValue::VerticalOffset] * 100));
  // Space before plus ascent leads down to the baseline, and the object's scaled height leads up
  // again. With lineTop 200, space 4, ascent 60, height 50, no zoom and a raise of 3, the top is
  // 211.
  const int32_t top = lineTop + view.ScaleByZoom(line.GetSpaceBefore() + line.Ascent - height) - raise;
  return {charX, top, charX + view.ScaleByZoom(MulDiv(size.Width, scale.Horz, 100)), top + view.ScaleByZoom(height)};
}

void FindObject(TDoc& doc, TLine& line, TPoint lineOrigin, int32_t charX, TPoint point, bool atCaret,
                THitTestInfo& info) {
  // CharPos counts from the start of the paragraph, so PlainOffset is taken off to index the line.
  // The character code settles most points before the object is looked up.
  const uint8_t code = line.CharCode(info.CharPos.Offset - line.PlainOffset);
  if (code != PlainCode::Picture && code != PlainCode::Object) return;
  // A point left of the line's first character still gets that character as CharPos, and an object
  // there is not under the mouse.
  if (!atCaret && charX > point.X) return;
  auto* object = dynamic_cast<TDocObject*>(GetObjectAt(doc, info.CharPos));
  if (!object) return;
  info.OnObject = true;
  info.Obj = object;
  info.ObjRect = ObjectRect(doc, line, *object, lineOrigin.Y, charX, info.CharPos);
  // Handles answer only for a point on a selected object, so InSelection must have been settled
  // before this call. A horizontal line has none.
  if (atCaret || !info.InSelection || object->IsHorizontalLine()) return;
  // An object scaled to fit the page has no size of its own to drag.
  if (object->FormatParams().ZoomToFitPage != 0) return;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() != 1) return;
  const TDocRange& range = selection.GetRange(0);
  // The selection has to be this one object and nothing more: one range, in one paragraph, exactly
  // one character long.
  if (range.Start.Par != info.CharPos.Par || range.Finish.Par != range.Start.Par ||
      range.Start.Offset != info.CharPos.Offset || range.Finish.Offset != range.Start.Offset + 1)
    return;
  info.ObjHandle = ObjectHandleAt(info.ObjRect, point, HandleSize);
}

// Counts a point on selected text as one on the selection, except in a selection of list
// labels, which the text under them is not part of.
bool SelectedOnLine(TDoc& doc, const TLine& line, const TDocPos& charPos) {
  if (doc.HasState(SelectionState::SelectionMark) || !IsInSelection(doc, charPos)) return false;
  // A range of the same paragraph counts only if it starts before the line ends. On a line over
  // offsets 20 to 39, a single range starting at 40 does not make the point selected.
  const int32_t lineEnd = line.PlainOffset + line.CharCount;
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const TDocPos& start = selection.GetRange(i).Start;
    if (start.Par != charPos.Par || start.Offset < lineEnd) return true;
  }
  return false;
}

// The line's boundaries and the point's x on them; no x at the caret.
struct TLineXs {
  // Both pointers refer to data of the caller and hold only while FindFields runs.
  const TLine* Line = nullptr;
  const std::vector<int32_t>* Xs = nullptr;
  std::optional<int32_t> PointX;
};

// The innermost field of the class and type at the position; one that starts exactly there is
// not under a point left of its first character.
TField* FindFieldAtPoint(TDoc& doc, const TLineXs& at, const TDocPos& pos, const TFieldTypeSet& skip, uint8_t type,
                         uint8_t fieldClass) {
  TField* field = doc.FieldIndex().FindFieldAt(pos, nullptr, skip, type, fieldClass);
  // At the caret there is no x to compare, and a field that starts earlier surely covers the
  // character, so both are taken as found.
  if (!field || !at.PointX || !SamePos(field->Range.Start, pos)) return field;
  const int32_t i = pos.Offset - at.Line->PlainOffset;
  if (i < 0 || i >= int32_t(at.Xs->size())) return field;
  // The nearest boundary can be a field's start while the mouse is still on the character before
  // it: with the field starting at x 100, a point at 98 gets no field.
  return *at.PointX < (*at.Xs)[size_t(i)] ? nullptr : field;
}

void FindFields(TDoc& doc, const TLineXs& at, THitTestInfo& info) {
  // Indexes, tables of contents and hyperlinks are passed over here, so an ordinary field can be
  // found where they overlap it; hyperlinks have their own search below.
  TFieldTypeSet ordinarySkip;
  ordinarySkip.set(FieldTypeCode::Index);
  ordinarySkip.set(FieldTypeCode::Toc);
  ordinarySkip.set(FieldTypeCode::Hyperlink);
  const TFieldTypeSet none;
  info.Field = FindFieldAtPoint(doc, at, info.Pos, ordinarySkip, AnyFieldType, FieldClass::Field);
  info.HyperlinkField = FindFieldAtPoint(doc, at, info.Pos, none, FieldTypeCode::Hyperlink, FieldClass::Field);
  info.NoteField = FindFieldAtPoint(doc, at, info.Pos, none, AnyFieldType, FieldClass::NoteText);
  // A note's mark is one character: the one left of the nearest boundary, unless that is a
  // blank.
  const TDocPos mark = info.CharLeftPos.Offset == NoCharLeftPos ? info.CharPos : info.CharLeftPos;
  info.NoteRefField = FindFieldAtPoint(doc, at, mark, none, AnyFieldType, FieldClass::NoteReference);
  const int32_t story = doc.StoryOfPar(mark.Par);
  // The mark inside a note's text is looked for only in the note stories; elsewhere NoteTextField
  // stays as it was reset.
  if (story == Story::Footnotes || story == Story::Endnotes)
    info.NoteTextField = FindFieldAtPoint(doc, at, mark, none, AnyFieldType, FieldClass::NoteMark);
}

}  // namespace

int32_t FindHitPage(const THitPages& pages, TPoint point, bool& inGap) {
  inGap = false;
  if (!pages.Rects || pages.Rects->empty()) return UndefValue;
  const auto& rects = *pages.Rects;
  const int32_t count = int32_t(rects.size());
  // The caller may ask for one page too many at either end, so the window is cut to the pages
  // there are.
  const int32_t first = std::max(0, pages.First);
  const int32_t last = std::min(count - 1, pages.Last);
  for (int32_t i = first; i <= last; ++i) {
    const TRect& r = rects[size_t(i)];
    if (pages.GapZone) {
      // The gap is tested before the page and takes in the page's first pixel row: a page with Top
      // 300 has its gap at 295 to 300. With white space shown, a page starting at 10 or above has
      // a zone of 10 pixels.
      const int32_t zone = pages.WhiteSpaceShown && r.Top <= 10 ? 10 : 5;
      if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top - zone && point.Y < r.Top + 1) {
        inGap = true;
        return UndefValue;
      }
    }
    // In draft view pages are told apart by height alone, so a point beside the text still hits.
    if (pages.Draft ? point.Y >= r.Top && point.Y < r.Bottom : Inside(r, point)) return i;
  }
  if (!pages.Draft) return UndefValue;
  // Once there are pages, a draft point gets one even if none matched: the last page from its top
  // downwards, otherwise the first.
  return point.Y >= rects.back().Top ? count - 1 : 0;
}

TLineHit HitLine(const std::vector<int32_t>& boundaries, int32_t x, int32_t labelLeft) {
  TLineHit hit;
  // Needs at least one boundary, and the boundaries in ascending order.
  const int32_t start = boundaries.front();
  const int32_t end = boundaries.back();
  hit.ClampedX = x;
  hit.InLineText = true;
  if (x > end) {
    hit.InLineText = false;
    hit.ClampedX = end;
  } else if (x < start) {
    hit.InLineText = false;
    hit.ClampedX = start;
    const bool labelled = labelLeft != UndefValue;
    // Both answers can hold at once: with a label 15 pixels wide, a point 8 pixels left of the
    // text is on the label and also in the left margin.
    hit.InLeftMargin = start - x > (labelled ? ListMarginDistance : MarginDistance);
    hit.OnListLabel = labelled && x >= labelLeft;
  }
  const int32_t cx = hit.ClampedX;
  const int32_t count = int32_t(boundaries.size());
  // Finds the first boundary at or behind the clamped x. With boundaries 0, 10 and 20, x 13 stops
  // at index 2, and the nearer boundary makes Offset 1; x 15 is a tie and keeps 2.
  int32_t i = 0;
  while (i < count - 1 && boundaries[size_t(i)] < cx) ++i;
  hit.Offset = i;
  // A tie goes to the boundary on the right.
  if (i > 0 && cx - boundaries[size_t(i - 1)] < boundaries[size_t(i)] - cx) hit.Offset = i - 1;
  // The character under the point, not the nearest boundary: x 15 in that example has Offset 2 but
  // CharOffset 1. Behind the line's end it is the last boundary.
  hit.CharOffset = i > 0 && boundaries[size_t(i)] > x ? i - 1 : i;
  // On a boundary this is the character before it: x 10 gives 0 here while CharOffset gives 1.
  hit.CharLeftOffset = i > 0 ? i - 1 : 0;
  return hit;
}

uint8_t ObjectHandleAt(const TRect& r, TPoint p, int32_t h) {
  const int32_t mid = (r.Left + r.Right) / 2;
  const int32_t midY = (r.Top + r.Bottom) / 2;
  // The order of the squares is the numbering of the handles, as k + 1 becomes the answer; moving
  // an entry would make another edge follow the mouse.
  const TPoint corners[8] = {
      {r.Left - h, r.Top - h},         {mid - 3 * h / 2, r.Top - h},         {r.Right - 2 * h, r.Top - h},
      {r.Left - h, midY - 3 * h / 2},  {r.Right - 2 * h, midY - 3 * h / 2},  {r.Left - h, r.Bottom - h},
      {mid - 3 * h / 2, r.Bottom - h}, {r.Right - 2 * h, r.Bottom - h}};
  uint8_t best = ObjHandle::None;
  int32_t bestDistance = 0;
  for (int32_t k = 0; k < 8; ++k) {
    const TRect square{corners[k].X, corners[k].Y, corners[k].X + 2 * h, corners[k].Y + 2 * h};
    if (!Inside(square, p)) continue;
    // On a small object the squares overlap, so the nearest centre wins, measured as the sideways
    // plus the vertical distance. On a tie the later handle is taken.
    const int32_t distance = std::abs(square.Left + h - p.X) + std::abs(square.Top + h - p.Y);
    if (best == ObjHandle::None || distance <= bestDistance) {
      best = uint8_t(k + 1);
      bestDistance = distance;
    }
  }
  return best;
}

void HitTableHandles(const TTableHandles& table, TPoint p, bool movable, THitTestInfo& info) {
  if (table.ShowsMove && movable && Inside(table.Move, p)) {
    info.OnTableMoveHandle = true;
    // The offset leads from the mouse to the table's corner: with the table at 100 and the mouse
    // at 92 it is 8, and added to a later mouse point it gives the new corner.
    info.HandleDX = table.Table.Left - p.X;
    info.HandleDY = table.Table.Top - p.Y;
  } else if (table.ShowsSize && Inside(table.Size, p)) {
    info.OnTableSizeHandle = true;
    info.HandleDX = p.X - table.Size.Left;
    info.HandleDY = p.Y - table.Size.Top;
  }
}

TTableEdgeTarget FindTableEdgeTarget(const TTableEdges& table, TPoint p) {
  constexpr int32_t m = TableMarkerSize;
  TTableEdgeTarget target;
  // A row marker stands left of the row's first cell, centred on the border it inserts at.
  const auto atBorder = [&](int32_t border, int32_t edge) {
    // With the edge at 100, x has to be 98 to 100, and y at most 3 pixels from the border.
    if (std::abs(p.Y - border) >= EdgeTolerance || p.X <= edge - 3 || p.X > edge) return false;
    target.Kind = TableEdgeKind::InsertRow;
    target.Marker = {edge - m, border - m / 2, edge, border - m / 2 + m};
    return true;
  };
  // Rows are tried before columns, so near the table's top left corner the row marker wins. Row
  // names the row whose upper border was hit.
  for (const TEdgeRow& row : table.Rows) {
    if (atBorder(row.Top, row.Left)) {
      target.Row = row.Row;
      return target;
    }
  }
  if (table.HasLastRow && atBorder(table.LastRowBottom, table.LastRowLeft)) {
    // Row stays unset here, which tells a place after the last row from one above a row.
    target.LastRowWidth = table.LastRowWidth + 2;
    return target;
  }
  if (!table.HasTop || std::abs(p.Y - table.Top) > 4) return target;
  const TEdgeColumn* found = nullptr;
  // The loop does not stop at a match, so of two edges within reach the later one in the list is
  // taken.
  for (const TEdgeColumn& column : table.Columns)
    if (std::abs(p.X - column.X) < EdgeTolerance) found = &column;
  if (found) {
    target.Kind = TableEdgeKind::InsertColumn;
    target.Marker = {found->X - m / 2, table.Top - m, found->X - m / 2 + m, table.Top};
    target.ColumnEdge = found->Edge;
  }
  return target;
}

bool InCellSelectionZone(const TRect& cell, TPoint p) {
  // Starts 2 pixels inside because CellBorderAt claims the points up to there: for a cell at 100
  // the border has x 98 to 101 and this zone 102 to 105.
  return p.X >= cell.Left + 2 && p.X < cell.Left + 6 && p.Y >= cell.Top + 1 && p.Y < cell.Bottom - 1;
}

bool InColumnSelectionZone(const TRect& cell, TPoint p) {
  // Takes y from 1 to 4 pixels below the top. Near the top left corner this zone and the cell zone
  // can both hold, and both are reported.
  return p.Y >= cell.Top + 1 && p.Y < cell.Top + 5 && p.X >= cell.Left + 1 && p.X < cell.Right - 1;
}

uint8_t CellBorderAt(const TRect& cell, bool rowEnd, TPoint p, int32_t& dx, int32_t& dy) {
  // The bottom is tested first and over the full width, so the lower corners belong to it. The
  // offsets lead from the point to the border and are written only on a hit.
  if (rowEnd && p.X >= cell.Left && p.X < cell.Right && p.Y >= cell.Bottom - 2 && p.Y < cell.Bottom + 2) {
    dx = 0;
    dy = cell.Bottom - p.Y;
    return CellBorderKind::Bottom;
  }
  const int32_t top = cell.Top + 2;
  // Keeps at least one pixel row for the side borders of a very low cell: a height of 3 leaves
  // just the row at Top + 2.
  const int32_t bottom = top + std::max(1, cell.Height() - 4);
  if (p.Y < top || p.Y >= bottom) return CellBorderKind::None;
  // In a cell narrower than 4 pixels both sides would match, and the right one wins.
  if (p.X >= cell.Right - 2 && p.X < cell.Right + 2) {
    dx = cell.Right - p.X;
    dy = 0;
    return CellBorderKind::Right;
  }
  if (p.X >= cell.Left - 2 && p.X < cell.Left + 2) {
    dx = cell.Left - p.X;
    dy = 0;
    return CellBorderKind::Left;
  }
  return CellBorderKind::None;
}

bool HitTestDoc(TDoc& doc, const THitTestRequest& request, THitTestInfo& info) {
  // Clears everything from an earlier call, so later steps can leave a field alone to mean not
  // found.
  info = THitTestInfo{};
  info.Pos.Par = NoHitPar;
  info.Pos.Page = -1;
  const TDocView& view = doc.View();
  const TPoint point = request.DocPoint;
  TLine* line = nullptr;

  if (request.AtCaret) {
    TDocPos caret = doc.Caret();
    doc.LocatePosition(caret, false);
    // The line is taken only after paragraph and line are both checked against the document; a
    // caret that fails leaves the result without a hit.
    if (caret.Par >= 0 && caret.Par < doc.ParCount() && caret.Line >= 0 && caret.Line < doc.Par(caret.Par).LineCount()) {
      line = doc.Par(caret.Par).Lines()[size_t(caret.Line)];
      info.Pos = caret;
      info.CharPos = caret;
      info.CharLeftPos = caret;
      // The caret counts as on the text, which lets the object and field searches below run
      // without a mouse point.
      info.InLineHeight = true;
      info.InLineText = true;
      info.InSelection = HasSelection(doc);
      info.TextBox = line ? line->Box : nullptr;
      info.Box = info.TextBox;
    }
  } else if (const TPageArrangement* arrangement = doc.PageArrangement()) {
    const uint8_t mode = view.ViewMode();
    const bool printLayout = mode == ViewModes::PrintLayout && !view.PrintPreview();
    THitPages pages;
    pages.Rects = &arrangement->PageRects;
    const TVisibleWindow visible{view.ScrollOrigin().Y, request.ViewHeight, arrangement->LeadingEmptySlot};
    // One page more on each side is searched, as a point can lie in the gap next to a visible
    // page.
    pages.First = GetFirstVisiblePage(*arrangement, visible) - 1;
    pages.Last = GetLastVisiblePage(*arrangement, visible) + 1;
    pages.Draft = mode != ViewModes::PrintLayout;
    pages.GapZone = printLayout;
    pages.WhiteSpaceShown = !request.WhiteSpaceHidden;
    bool inGap = false;
    const int32_t pageIndex = FindHitPage(pages, point, inGap);
    info.InPageGap = inGap;
    if (pageIndex != UndefValue && pageIndex < doc.PageCount()) {
      TPage& page = doc.Page(pageIndex);
      info.Pos.Page = pageIndex;
      const int32_t px = point.X - page.PixelLeft;
      const int32_t py = point.Y - page.PixelTop;
      uint8_t stories = request.StorySet;
      if (request.MouseSelecting) {
        // The selection grows from its anchor, which need not lie in its first range.
        const TDocPos anchor = doc.Anchor();
        // While selecting, only the story of the anchor can be hit, so a drag begun in the main
        // text does not run into a footnote.
        if (anchor.Par >= 0 && anchor.Par < doc.ParCount()) stories = uint8_t(1u << doc.StoryOfPar(anchor.Par));
      }
      // Given stories filter both searches. Otherwise the box is searched for in all stories, and
      // which of them may supply text depends on whether a header or footer is being edited.
      if (stories != 0) {
        info.Box = TBox::FindBoxAtPoint(page, px, py, stories, true, true);
        info.TextBox = TBox::FindBoxAtPoint(page, px, py, stories, true, false);
      } else if (doc.EditedHeaderFooter()) {
        info.Box = TBox::FindBoxAtPoint(page, px, py, 0, false, true);
        if (info.Box && info.Box->Story == Story::HeadersFooters) {
          info.Box = OutermostHeaderFooterBox(info.Box);
          if (IsEditedArea(doc, page, pageIndex, info.Box))
            info.TextBox = TBox::FindBoxAtPoint(page, px, py, StorySet::HeadersFooters, true, false);
        }
      } else {
        info.Box = TBox::FindBoxAtPoint(page, px, py, 0, false, true);
        // Outside header editing a header or footer gives a Box but no TextBox, so no line or
        // character is found in it.
        if (info.Box && info.Box->Story != Story::HeadersFooters)
          info.TextBox = TBox::FindBoxAtPoint(page, px, py, StorySet::TextAndNotes, true, false);
      }
      // The nearest text can lie outside the box that was hit, for example in another cell. The
      // search is repeated inside Box, and the first result stays if that finds nothing.
      if (info.TextBox && info.Box && !IsAncestorOrSelf(info.TextBox, info.Box)) {
        const TPoint origin = info.Box->GetScreenOrigin({0, 0});
        const uint8_t filter = stories != 0 ? stories : StorySet::TextAndNotes | StorySet::HeadersFooters;
        if (TBox* inner = TBox::FindBoxAtPoint(*info.Box, point.X - origin.X, point.Y - origin.Y, filter, true, false))
          info.TextBox = inner;
      }
      // Runs before the text steps because a selected cell sets InSelection, which FindObject
      // reads later.
      if (info.Box) FindTableParts(doc, point, request, info);
      if (info.TextBox) {
        TBox& box = *info.TextBox;
        const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
        for (auto it = box.Lines.rbegin(); it != box.Lines.rend(); ++it) {
          if (!*it) continue;
          // Set before the test, so a point above all lines ends with the first one. Going upwards
          // from the last line, the first whose top is not below the point is taken.
          line = *it;
          if (origin.Y + view.TwipsToPixelsY(line->Y) <= point.Y) break;
        }
      }
    }
  }

  if (line && line->Par && line->Box) {
    const TBox& box = *line->Box;
    const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
    const int32_t lineTop = origin.Y + view.TwipsToPixelsY(line->Y);
    const TPoint lineOrigin{origin.X, lineTop};
    const std::vector<int32_t> xs = Boundaries(*line, origin.X, view);
    if (!request.AtCaret) {
      const TLineHit hit = HitLine(xs, point.X, ListLabelLeft(*line, origin.X, view));
      info.Pos.Par = line->Par->Index();
      info.Pos.Line = line->IndexInPar;
      info.Pos.Offset = line->PlainOffset + hit.Offset;
      info.CharPos = info.Pos;
      info.CharPos.Offset = line->PlainOffset + hit.CharOffset;
      info.CharLeftPos = info.Pos;
      info.CharLeftPos.Offset = line->PlainOffset + hit.CharLeftOffset;
      // A blank on the left is marked as no character, which makes FindFields look for a note's
      // mark at CharPos instead.
      if (line->CharCode(hit.CharLeftOffset) == ' ') info.CharLeftPos.Offset = NoCharLeftPos;
      info.XInLine = point.X - origin.X;
      info.InLineText = hit.InLineText;
      info.InLeftMargin = hit.InLeftMargin;
      info.OnListLabel = hit.OnListLabel;
      info.InLineHeight = point.Y >= lineTop && point.Y < lineTop + line->GetPixelHeight();
      // Only ever adds to InSelection, so a selected cell found earlier stays selected.
      if (info.InLineHeight && info.InLineText && SelectedOnLine(doc, *line, info.CharPos)) info.InSelection = true;
    }
    const bool onText = info.InLineHeight && info.InLineText;
    info.UrlRange = GetUrlAt(doc, info.Pos);
    // Pos is the nearest boundary, so past the middle of a URL's last character it already equals
    // the end and no longer counts as on the URL.
    info.OnUrl = onText && info.UrlRange.Length > 0 &&
                 info.Pos.Offset < info.UrlRange.Pos.Offset + info.UrlRange.Length;
    if (info.InLineHeight && (info.InLineText || request.AtCaret)) {
      // The clamp keeps the index inside xs, which has no boundary behind the paragraph mark.
      const int32_t index = std::clamp(info.CharPos.Offset - line->PlainOffset, 0, int32_t(xs.size()) - 1);
      FindObject(doc, *line, lineOrigin, xs[size_t(index)], point, request.AtCaret, info);
    }
    if (onText) {
      // At the caret the x is left empty, which switches off the test against a field's first
      // character.
      const TLineXs lineXs{line, &xs, request.AtCaret ? std::optional<int32_t>() : std::optional<int32_t>(point.X)};
      FindFields(doc, lineXs, info);
    }
  }

  // Without a spotlight nothing is outside it.
  if (!view.IsSpotlightShown()) return info.OutsideSpotlight = false;
  bool lit = false;
  // A point that reached no line, or lies above or below the nearest one, counts as outside the
  // spotlight. Both ends of the range count as lit.
  if (info.Pos.Par != NoHitPar && info.Pos.Page >= 0 && info.InLineHeight) {
    const TDocRange range = doc.Highlighting().GetSpotlightRange();
    lit = CompareDocPos(range.Start, info.Pos) <= 0 && CompareDocPos(info.Pos, range.Finish) <= 0;
  }
  info.OutsideSpotlight = !lit;
  return info.OutsideSpotlight;
}

}  // namespace tessarin
