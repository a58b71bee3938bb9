#include "document/layout/HitTest.h"

#include <algorithm>
#include <cstdlib>

#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPage.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"

namespace tessarin {

namespace {

constexpr int32_t MarginDistance = 10;
constexpr int32_t ListMarginDistance = 5;
constexpr int32_t HandleSize = 6;

bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

TRect BoxRect(const TBox& box) {
  const TPoint origin = box.GetScreenOrigin({0, 0});
  return {origin.X, origin.Y, origin.X + box.PixelRight - box.PixelLeft, origin.Y + box.PixelBottom - box.PixelTop};
}

// The outermost box of the header and footer story above the box.
TBox* OutermostHeaderFooterBox(TBox* box) {
  while (box->Parent && box->Parent->Story == Story::HeadersFooters) box = box->Parent;
  return box;
}

bool IsAncestorOrSelf(const TBox* ancestor, const TBox* box) {
  for (; box; box = box->Parent)
    if (box == ancestor) return true;
  return false;
}

// A line's character boundaries in document pixels; a paragraph's last line ends before its
// paragraph mark, which no position goes behind.
std::vector<int32_t> Boundaries(TLine& line, int32_t left, const TDocView& view) {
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
  const int32_t width = labelLine.CharIndexToX(labelLine.CharCount) - labelLine.CharIndexToX(0);
  return left + view.ScaleByZoom(line.CharIndexToX(0) - width);
}

void FindTableParts(TDoc& doc, TPoint point, THitTestInfo& info) {
  TBox* cell = info.Box->FindCellBox();
  info.CellBox = cell;
  if (cell) {
    const TRect rect = BoxRect(*cell);
    if (cell->IsCellSelected() && Inside(rect, point)) info.InSelection = true;
    const TLine* first = cell->FindFirstLine(StorySet::TextAndNotes | StorySet::HeadersFooters);
    if (!first || !doc.IsParInactive(first->Par->Index())) {
      info.InCellSelZone = InCellSelectionZone(rect, point);
      info.InColumnSelZone = cell->HasFlag(BoxFlag::FirstRow) && InColumnSelectionZone(rect, point);
    }
  }
  if (info.Box->Kind == BoxKind::Table) {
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
  const auto visit = [&](auto& self, TBox& box) -> bool {
    for (auto child = box.Children.rbegin(); child != box.Children.rend(); ++child)
      if (self(self, **child)) return true;
    if (!box.HasFlag(BoxFlag::Cell) || box.HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) return false;
    int32_t dx = 0;
    int32_t dy = 0;
    const uint8_t border = CellBorderAt(BoxRect(box), box.HasFlag(BoxFlag::CellComplete), point, dx, dy);
    if (border == CellBorderKind::None) return false;
    const TLine* first = box.FindFirstLine(StorySet::TextAndNotes | StorySet::HeadersFooters);
    if (first && doc.IsParInactive(first->Par->Index())) return false;
    info.CellBorder = border;
    info.HandleDX = dx;
    info.HandleDY = dy;
    info.BorderCellBox = &box;
    return true;
  };
  visit(visit, *page);
  // The table whose handles the point may be on.
  if (TBox* table = info.Box->FindTableBox()) {
    const TRect rect = BoxRect(*table);
    if (point.X >= rect.Left - 30 && point.X < rect.Right + 30) info.TableBox = table;
  }
}

void FindObject(TDoc& doc, TLine& line, TPoint lineOrigin, int32_t charX, TPoint point, bool atCaret,
                THitTestInfo& info) {
  const uint8_t code = line.CharCode(info.CharPos.Offset - line.PlainOffset);
  if (code != PlainCode::Picture && code != PlainCode::Object) return;
  if (!atCaret && charX > point.X) return;
  auto* object = dynamic_cast<TDocObject*>(GetObjectAt(doc, info.CharPos));
  if (!object) return;
  info.OnObject = true;
  info.Obj = object;
  const TDocView& view = doc.View();
  const TPixelSize size = object->GetPixelSize();
  const int32_t width = view.ScaleByZoom(size.Width);
  const int32_t height = view.ScaleByZoom(size.Height);
  const int32_t top = view.ScaleByZoom(line.GetSpaceBefore() + line.Ascent - size.Height);
  info.ObjRect = {charX, lineOrigin.Y + top, charX + width, lineOrigin.Y + top + height};
  if (atCaret || !info.InSelection || object->IsHorizontalLine()) return;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() != 1) return;
  const TDocRange& range = selection.GetRange(0);
  if (range.Start.Par != info.CharPos.Par || range.Finish.Par != range.Start.Par ||
      range.Start.Offset != info.CharPos.Offset || range.Finish.Offset != range.Start.Offset + 1)
    return;
  info.ObjHandle = ObjectHandleAt(info.ObjRect, point, HandleSize);
}

}  // namespace

int32_t FindHitPage(const THitPages& pages, TPoint point, bool& inGap) {
  inGap = false;
  if (!pages.Rects || pages.Rects->empty()) return UndefValue;
  const auto& rects = *pages.Rects;
  const int32_t count = int32_t(rects.size());
  const int32_t first = std::max(0, pages.First);
  const int32_t last = std::min(count - 1, pages.Last);
  for (int32_t i = first; i <= last; ++i) {
    const TRect& r = rects[size_t(i)];
    if (pages.GapZone) {
      const int32_t zone = pages.WhiteSpaceShown && r.Top <= 10 ? 10 : 5;
      if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top - zone && point.Y < r.Top + 1) {
        inGap = true;
        return UndefValue;
      }
    }
    if (pages.Draft ? point.Y >= r.Top && point.Y < r.Bottom : Inside(r, point)) return i;
  }
  if (!pages.Draft) return UndefValue;
  return point.Y >= rects.back().Top ? count - 1 : 0;
}

TLineHit HitLine(const std::vector<int32_t>& boundaries, int32_t x, int32_t labelLeft) {
  TLineHit hit;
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
    hit.InLeftMargin = start - x > (labelled ? ListMarginDistance : MarginDistance);
    hit.OnListLabel = labelled && x >= labelLeft;
  }
  const int32_t cx = hit.ClampedX;
  const int32_t count = int32_t(boundaries.size());
  int32_t i = 0;
  while (i < count - 1 && boundaries[size_t(i)] < cx) ++i;
  hit.Offset = i;
  // A tie goes to the boundary on the right.
  if (i > 0 && cx - boundaries[size_t(i - 1)] < boundaries[size_t(i)] - cx) hit.Offset = i - 1;
  hit.CharOffset = i > 0 && boundaries[size_t(i)] > x ? i - 1 : i;
  hit.CharLeftOffset = i > 0 ? i - 1 : 0;
  return hit;
}

uint8_t ObjectHandleAt(const TRect& r, TPoint p, int32_t h) {
  const int32_t mid = (r.Left + r.Right) / 2;
  const int32_t midY = (r.Top + r.Bottom) / 2;
  const TPoint corners[8] = {
      {r.Left - h, r.Top - h},         {mid - 3 * h / 2, r.Top - h},         {r.Right - 2 * h, r.Top - h},
      {r.Left - h, midY - 3 * h / 2},  {r.Right - 2 * h, midY - 3 * h / 2},  {r.Left - h, r.Bottom - h},
      {mid - 3 * h / 2, r.Bottom - h}, {r.Right - 2 * h, r.Bottom - h}};
  uint8_t best = ObjHandle::None;
  int32_t bestDistance = 0;
  for (int32_t k = 0; k < 8; ++k) {
    const TRect square{corners[k].X, corners[k].Y, corners[k].X + 2 * h, corners[k].Y + 2 * h};
    if (!Inside(square, p)) continue;
    const int32_t distance = std::abs(square.Left + h - p.X) + std::abs(square.Top + h - p.Y);
    if (best == ObjHandle::None || distance <= bestDistance) {
      best = uint8_t(k + 1);
      bestDistance = distance;
    }
  }
  return best;
}

bool InCellSelectionZone(const TRect& cell, TPoint p) {
  return p.X >= cell.Left + 2 && p.X < cell.Left + 6 && p.Y >= cell.Top + 1 && p.Y < cell.Bottom - 1;
}

bool InColumnSelectionZone(const TRect& cell, TPoint p) {
  return p.Y >= cell.Top + 1 && p.Y < cell.Top + 5 && p.X >= cell.Left + 1 && p.X < cell.Right - 1;
}

uint8_t CellBorderAt(const TRect& cell, bool rowEnd, TPoint p, int32_t& dx, int32_t& dy) {
  if (rowEnd && p.X >= cell.Left && p.X < cell.Right && p.Y >= cell.Bottom - 2 && p.Y < cell.Bottom + 2) {
    dx = 0;
    dy = cell.Bottom - p.Y;
    return CellBorderKind::Bottom;
  }
  const int32_t top = cell.Top + 2;
  const int32_t bottom = top + std::max(1, cell.Height() - 4);
  if (p.Y < top || p.Y >= bottom) return CellBorderKind::None;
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
  info = THitTestInfo{};
  info.Pos.Par = NoHitPar;
  info.Pos.Page = -1;
  const TDocView& view = doc.View();
  const TPoint point = request.DocPoint;
  TLine* line = nullptr;

  if (request.AtCaret) {
    TDocPos caret = doc.Caret();
    doc.LocatePosition(caret, false);
    if (caret.Par >= 0 && caret.Par < doc.ParCount() && caret.Line >= 0 && caret.Line < doc.Par(caret.Par).LineCount()) {
      line = doc.Par(caret.Par).Lines()[size_t(caret.Line)];
      info.Pos = caret;
      info.CharPos = caret;
      info.CharLeftPos = caret;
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
        const TDocPos anchor = doc.Selection().Count() > 0 ? doc.Selection().GetRange(0).Start : doc.Caret();
        if (anchor.Par >= 0 && anchor.Par < doc.ParCount()) stories = uint8_t(1u << doc.StoryOfPar(anchor.Par));
      }
      if (stories != 0) {
        info.Box = TBox::FindBoxAtPoint(page, px, py, stories, true, true);
        info.TextBox = TBox::FindBoxAtPoint(page, px, py, stories, true, false);
      } else if (doc.EditedHeaderFooter()) {
        info.Box = TBox::FindBoxAtPoint(page, px, py, 0, false, true);
        if (info.Box && info.Box->Story == Story::HeadersFooters && pageIndex == doc.EditedHeaderFooterPage()) {
          info.Box = OutermostHeaderFooterBox(info.Box);
          info.TextBox = TBox::FindBoxAtPoint(page, px, py, StorySet::HeadersFooters, true, false);
        }
      } else {
        info.Box = TBox::FindBoxAtPoint(page, px, py, 0, false, true);
        if (info.Box && info.Box->Story != Story::HeadersFooters)
          info.TextBox = TBox::FindBoxAtPoint(page, px, py, StorySet::TextAndNotes, true, false);
      }
      if (info.TextBox && info.Box && !IsAncestorOrSelf(info.TextBox, info.Box)) {
        const TPoint origin = info.Box->GetScreenOrigin({0, 0});
        const uint8_t filter = stories != 0 ? stories : StorySet::TextAndNotes | StorySet::HeadersFooters;
        if (TBox* inner = TBox::FindBoxAtPoint(*info.Box, point.X - origin.X, point.Y - origin.Y, filter, true, false))
          info.TextBox = inner;
      }
      if (info.Box) FindTableParts(doc, point, info);
      if (info.TextBox) {
        TBox& box = *info.TextBox;
        const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
        for (auto it = box.Lines.rbegin(); it != box.Lines.rend(); ++it) {
          if (!*it) continue;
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
      if (line->CharCode(hit.CharLeftOffset) == ' ') info.CharLeftPos.Offset = NoCharLeftPos;
      info.XInLine = point.X - origin.X;
      info.InLineText = hit.InLineText;
      info.InLeftMargin = hit.InLeftMargin;
      info.OnListLabel = hit.OnListLabel;
      info.InLineHeight = point.Y >= lineTop && point.Y < lineTop + line->GetPixelHeight();
      if (info.InLineHeight && info.InLineText && IsInSelection(doc, info.CharPos)) info.InSelection = true;
    }
    if (info.InLineHeight && (info.InLineText || request.AtCaret)) {
      const int32_t index = std::clamp(info.CharPos.Offset - line->PlainOffset, 0, int32_t(xs.size()) - 1);
      FindObject(doc, *line, lineOrigin, xs[size_t(index)], point, request.AtCaret, info);
    }
  }

  if (!view.IsSpotlightShown()) return info.OutsideSpotlight = false;
  bool lit = false;
  if (info.Pos.Par != NoHitPar && info.Pos.Page >= 0 && info.InLineHeight) {
    const TDocRange range = doc.Highlighting().GetSpotlightRange();
    lit = CompareDocPos(range.Start, info.Pos) <= 0 && CompareDocPos(info.Pos, range.Finish) <= 0;
  }
  info.OutsideSpotlight = !lit;
  return info.OutsideSpotlight;
}

}  // namespace tessarin
