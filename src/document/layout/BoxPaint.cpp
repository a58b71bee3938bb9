/*
 * Paints a box of the page tree and, through it, the boxes below. Each box gets its own painter,
 * which decides whether the box is visible, narrows the clip, draws contents, then adds separators
 * and column lines; children are reached through their own Paint at offset positions. Some
 * contents exist only while they are painted, such as borrowed table header rows and header or
 * footer layouts, so scoped objects set them up and undo them on leaving. Given a text fragment,
 * the same walk repaints only nearby lines and reports the changed area to the window, or in
 * collect-only mode just reports it. The pixel rectangles must be computed beforehand, since sizes
 * and offsets come from them.
 */
#include "document/layout/BoxPaint.h"

#include <algorithm>
#include <vector>

#include "document/layout/BoxPaintState.h"
#include "document/layout/LinePaint.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/Errors.h"
#include "foundation/PictureRoutines.h"
#include "foundation/TColorManager.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

IBoxPaintHost* boxPaintHost = nullptr;

constexpr uint32_t SilverColor = 0xC0C0C0;
// How many lines on either side of a changed line a fragment repaint paints again.
constexpr int32_t FragmentContext = 3;

// Printing goes straight to the canvas. On screen the bitmap is used only once it is allocated,
// and its existence is tested before it is asked for.
bool ToServiceBitmap(bool printing) { return !printing && ServiceBitmapExists() && ServiceBitmap().Allocated(); }

TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// A label's line counts under the paragraph that owns the label, so a fragment naming the owner
// also finds it. A label without an owner falls back to its own index.
int32_t LineParIndex(const TLine& line) {
  const TPar* owner = line.Par->HasFlag(ParFlag::IsLabel) ? line.Par->Owner() : nullptr;
  return owner ? owner->Index() : line.Par->Index();
}

// The line is taken as a range inside one paragraph: offset 40 with 25 characters runs from 40 to
// 65. One intersecting range of the fragment is enough.
bool LineTouchesFragment(const TLine& line, const TCompoundFragment& fragment) {
  TDocRange range;
  const int32_t par = LineParIndex(line);
  MakeDocRange(par, line.PlainOffset, par, line.PlainOffset + line.CharCount, range);
  for (int32_t k = 0; k < fragment.Count(); ++k)
    if (IntersectRanges(range, fragment.GetRange(k))) return true;
  return false;
}

// The off-screen bitmap's clip rectangle for the length of a box's painting.
class TBitmapClip {
public:
  // The new clip is cut from the one in force, so a nested box cannot widen the clip of the box
  // around it.
  TBitmapClip(bool active, const TRect& clip) : FActive(active) {
    if (!FActive) return;
    FSaved = ServiceBitmap().ClipRect();
    ServiceBitmap().SetClipRect(Intersect(FSaved, clip));
  }
  TBitmapClip(const TBitmapClip&) = delete;
  TBitmapClip& operator=(const TBitmapClip&) = delete;
  // The bitmap's existence is tested again because it may have changed since construction. Guards
  // must end in reverse order of creation, as nested scopes do, or an outer clip would be lost.
  ~TBitmapClip() {
    if (FActive && ServiceBitmapExists()) ServiceBitmap().SetClipRect(FSaved);
  }

private:
  bool FActive;
  TRect FSaved;
};

// The header-row cells of a table's first part, lent to a later part of the same table for
// the length of its painting, shifted to that part's position.
class THeaderRowLoan {
public:
  // Finds the table's first part through the first line of its starting paragraph. If a step of
  // that search fails, no cells are borrowed and the destructor has nothing to undo.
  explicit THeaderRowLoan(TTableBox& table) : FTable(table) {
    if (table.HeaderRowCount <= 0 || table.HasFlag(BoxFlag::TableStarts)) return;
    TDoc& doc = *table.Doc;
    if (table.TableStartPar < 0 || table.TableStartPar >= doc.ParCount()) return;
    const TPar& first = doc.Par(table.TableStartPar);
    if (first.Lines().empty() || !first.Lines().front() || !first.Lines().front()->Box) return;
    TBox* owner = first.Lines().front()->Box->FindTableBox();
    // Borrowing from the table itself would put its own cells into its child list twice.
    if (!owner || owner == &table || owner->Kind != BoxKind::Table) return;
    // Only the horizontal position is adapted: with insets of 160 here and 100 in the first part,
    // cells move 60 to the right. Twips and pixels are shifted by separate differences, so undoing
    // the loan brings back the exact old values.
    FDx = table.InsetLeft - owner->InsetLeft;
    FPixelDx = table.PixelInsetLeft - owner->PixelInsetLeft;
    for (TBox* child : owner->Children) {
      if (child->Kind != BoxKind::Cell || child->HasFlag(BoxFlag::MergedContinuation)) continue;
      const auto* cell = static_cast<TCellBox*>(child);
      if (cell->CellRange.Start.Par > table.LastHeaderPar) continue;
      FCells.push_back(child);
    }
    for (TBox* cell : FCells) Shift(*cell, FDx, FPixelDx);
    // The cells go in front as one block, which the destructor removes by count; the child list
    // must therefore not be reordered while the loan lasts. Their Parent still names the first
    // part.
    table.Children.insert(table.Children.begin(), FCells.begin(), FCells.end());
  }
  THeaderRowLoan(const THeaderRowLoan&) = delete;
  THeaderRowLoan& operator=(const THeaderRowLoan&) = delete;
  ~THeaderRowLoan() {
    if (FCells.empty()) return;
    auto& children = FTable.Children;
    children.erase(children.begin(), children.begin() + std::ptrdiff_t(FCells.size()));
    for (TBox* cell : FCells) Shift(*cell, -FDx, -FPixelDx);
  }

private:
  static void Shift(TBox& box, int32_t dx, int32_t pixelDx) {
    box.Left += dx;
    box.Right += dx;
    box.PixelLeft += pixelDx;
    box.PixelRight += pixelDx;
  }

  TTableBox& FTable;
  std::vector<TBox*> FCells;
  int32_t FDx = 0;
  int32_t FPixelDx = 0;
};

// A header or footer area shows the object of its page laid out for that page while it is
// painted; afterwards the area is empty again and an object edited elsewhere gets its
// paragraphs back as they were.
class THeaderFooterPaintLayout {
public:
  // The paragraphs are saved before the relayout, which updates fields for this page and could
  // otherwise leave those values in the object being edited. Paragraphs 12 to 14 take three
  // snapshots.
  THeaderFooterPaintLayout(TBox& area, TField& object) : FArea(area), FDoc(*area.Doc) {
    TDocRange range;
    if (FDoc.FieldIndex().GetFieldRange(object, range)) {
      FFirst = range.Start.Par;
      FLast = range.Finish.Par;
    }
    if (&object == FDoc.EditedHeaderFooter() && FFirst >= 0) {
      FSaved.resize(size_t(FLast - FFirst + 1));
      for (int32_t p = FFirst; p <= FLast; ++p) FDoc.Par(p).SaveContent(FSaved[size_t(p - FFirst)]);
    }
    // Updates the area's fields for this page (page numbers and the like) and lays it out.
    area.Page->RelayoutHeaderFooter(object);
    // Painting places children by pixel rectangles, so these are derived anew from the fresh
    // layout.
    for (TBox* child : area.Children) CalcPixelRects(*child, FDoc.View());
  }
  THeaderFooterPaintLayout(const THeaderFooterPaintLayout&) = delete;
  THeaderFooterPaintLayout& operator=(const THeaderFooterPaintLayout&) = delete;
  // Drops the temporary boxes, puts saved paragraphs back and marks the field index dirty even
  // when nothing was saved, because the relayout touched the fields. Without a known paragraph
  // range only the boxes are dropped.
  ~THeaderFooterPaintLayout() {
    FArea.ClearChildren();
    if (FFirst < 0) return;
    for (size_t i = 0; i < FSaved.size(); ++i) FDoc.Par(FFirst + int32_t(i)).RestoreContent(FSaved[i]);
    FDoc.FieldIndex().MarkDirty(FFirst, FLast);
    // An exception that left a destructor would end the program.
    try {
      FDoc.FieldIndex().Refresh();
    } catch (...) {
      // The index stays dirty and refreshes on its next use.
    }
  }

private:
  TBox& FArea;
  TDoc& FDoc;
  // Stays -1 when the object has no range in the field index.
  int32_t FFirst = -1;
  int32_t FLast = -1;
  std::vector<TParSnapshot> FSaved;
};

}  // namespace

IBoxPaintHost& BoxPaintHost() {
  if (!boxPaintHost) throw TNotAvailable("Box painting host");
  return *boxPaintHost;
}
void SetBoxPaintHost(IBoxPaintHost* host) { boxPaintHost = host; }

int32_t CellBackgroundColor(TBox& box) {
  TBox* found = box.FindCellBox();
  if (!found || found->Kind != BoxKind::Cell) return AutoColor;
  const auto& cell = static_cast<const TCellBox&>(*found);
  if (!cell.CellRecord || cell.CellRecord->Shading == NoShading) return AutoColor;
  uint32_t color = uint32_t(cell.CellRecord->Shading);
  // The cell's first paragraph decides for the whole cell whether it is inactive.
  const int32_t par = cell.CellRange.Start.Par;
  if (par >= 0 && par < box.Doc->ParCount() && box.Doc->IsParInactive(par)) color = LightenColor(color);
  return int32_t(color);
}

void TBox::Paint(ICanvas& dc, int32_t x, int32_t y, TCompoundFragment* fragment) {
  TBoxPainter painter(*this, dc, x, y, fragment);
  painter.Paint();
}

// An explicit stack walks the whole subtree, so tables nested in cells get their handle squares
// too.
void TBox::CalcPixelRects() {
  tessarin::CalcPixelRects(*this, Doc->View());
  std::vector<TBox*> pending{this};
  while (!pending.empty()) {
    TBox* box = pending.back();
    pending.pop_back();
    if (box->Kind == BoxKind::Table) CalcTableHandleSquares(static_cast<TTableBox&>(*box));
    pending.insert(pending.end(), box->Children.begin(), box->Children.end());
  }
}

void CollectBoxFragmentArea(TBox& box, ICanvas& dc, int32_t x, int32_t y, TCompoundFragment& fragment) {
  TBoxPainter painter(box, dc, x, y, &fragment, true);
  painter.Paint();
}

// Collect-only mode needs a fragment; without one the flag is dropped and the box paints normally.
TBoxPainter::TBoxPainter(TBox& box, ICanvas& dc, int32_t x, int32_t y, TCompoundFragment* fragment, bool collectOnly)
    : FBox(box),
      FDoc(*box.Doc),
      FView(box.Doc->View()),
      FDC(dc),
      FX(x),
      FY(y),
      FWidth(box.PixelRight - box.PixelLeft),
      FHeight(box.PixelBottom - box.PixelTop),
      FFragment(fragment),
      FPrinting(box.Doc->HasState(DocState::Printing)),
      FCollectOnly(collectOnly && fragment) {}

// A skipped box takes its whole subtree with it. Merged continuations are left out in print as
// well, while the remaining tests concern the screen only.
bool TBoxPainter::Skipped() const {
  if (FBox.Kind == BoxKind::Cell && FBox.HasFlag(BoxFlag::MergedContinuation)) return true;
  if (FPrinting) return false;
  if (!LinePaintHost().TouchesPaintRegion(FDoc, {FX, FY, FX + FWidth, FY + FHeight})) return true;
  // Only direct children of a page are tested: the page itself passes, its header and footer areas
  // pass, and the other children stop here with all they contain.
  if (FDoc.HasState(BoxPaintState::OnlyHeadersFooters) && FDoc.EditedHeaderFooter() && FBox.Parent &&
      FBox.Parent->Kind == BoxKind::Page) {
    const TPage& page = static_cast<const TPage&>(*FBox.Parent);
    if (&FBox != page.HeaderArea && &FBox != page.FooterArea) return true;
  }
  return false;
}

TRect TBoxPainter::ClipRectOfBox() const {
  TRect clip{FX, FY, FX + FWidth, FY + FHeight};
  // The preview cuts the page to what the printer can reach. A right margin of 360 twips, a
  // quarter inch, takes 24 pixels off that side at 96 pixels per inch.
  if (FBox.Kind == BoxKind::Page && FView.PrintPreview() && !FPrinting) {
    const TPage& page = static_cast<const TPage&>(FBox);
    if (const TSection* section = page.Section) {
      const TRect margins = BoxPaintHost().PrinterMinMargins(FDoc, section->PageParams);
      clip.Left += FView.TwipsToPixelsX(margins.Left);
      clip.Top += FView.TwipsToPixelsY(margins.Top);
      clip.Right -= FView.TwipsToPixelsX(margins.Right);
      clip.Bottom -= FView.TwipsToPixelsY(margins.Bottom);
    }
  }
  return clip;
}

void TBoxPainter::Paint() {
  if (Skipped()) return;
  if (FCollectOnly) {
    // What a fragment paint reaches: the lines of text boxes, through tables with their
    // borrowed header rows, and nothing of headers and footers laid out for the page.
    if (FBox.HasFlag(BoxFlag::Text)) {
      PaintLines();
    } else if (FBox.Kind == BoxKind::Table) {
      THeaderRowLoan loan(static_cast<TTableBox&>(FBox));
      PaintChildren();
    } else {
      PaintChildren();
    }
    return;
  }
  const TRect clip = ClipRectOfBox();
  TCanvasStateGuard state(FDC);
  FDC.IntersectClipRect(clip);
  // Drawing may land in the bitmap instead of the canvas, so both need the same clip.
  TBitmapClip bitmapClip(ServiceBitmapExists() && ServiceBitmap().Allocated(), clip);

  TField* areaObject = nullptr;
  // Areas are laid out only for a full paint. The area being edited on its own page already has a
  // live layout and is painted as it stands; the same object on other pages still gets a temporary
  // one.
  if (FBox.Story == Story::HeadersFooters && FBox.Page && !FFragment) {
    TPage& page = *FBox.Page;
    if (&FBox == page.HeaderArea) areaObject = page.HeaderObject;
    if (&FBox == page.FooterArea) areaObject = page.FooterObject;
    if (areaObject && areaObject == FDoc.EditedHeaderFooter() && FDoc.EditedHeaderFooterPage() == page.PageIndex)
      areaObject = nullptr;
  }
  if (areaObject) {
    THeaderFooterPaintLayout layout(FBox, *areaObject);
    PaintContents();
  } else {
    PaintContents();
  }
  PaintNoteSeparator();
  PaintColumnLines();
  if (FBox.Parent == nullptr && !FPrinting) PaintPageExtras();
}

void TBoxPainter::PaintContents() {
  if (FBox.HasFlag(BoxFlag::Text)) {
    PaintLines();
    return;
  }
  if (FBox.Kind == BoxKind::Cell) PaintCellBackground();
  if (FBox.Kind == BoxKind::Table) {
    // The borders must be painted while the loan lasts, since they are collected from the table's
    // children and would otherwise miss the borrowed header cells. They follow the children so
    // that cell backgrounds do not cover them.
    THeaderRowLoan loan(static_cast<TTableBox&>(FBox));
    PaintChildren();
    PaintTableBorders();
    return;
  }
  PaintChildren();
}

void TBoxPainter::PaintChildren() {
  // Indexes, not iterators: painting a header or footer area may lay out its children.
  for (size_t i = 0; i < FBox.Children.size(); ++i) {
    TBox* child = FBox.Children[i];
    if (FCollectOnly) {
      // Builds the painter directly because TBox::Paint has no way to pass on collect-only mode.
      TBoxPainter painter(*child, FDC, FX + child->PixelLeft, FY + child->PixelTop, FFragment, true);
      painter.Paint();
      continue;
    }
    child->Paint(FDC, FX + child->PixelLeft, FY + child->PixelTop, FFragment);
  }
}

void TBoxPainter::PaintLines() {
  const auto lineTop = [&](const TLine& line) { return FBox.PixelInsetTop + FView.TwipsToPixelsY(line.Y); };
  const auto paintLine = [&](TLine& line) { line.Paint(FDC, FX, FY + lineTop(line)); };
  const int32_t count = int32_t(FBox.Lines.size());
  if (!FFragment) {
    for (TLine* line : FBox.Lines)
      if (line) paintLine(*line);
    return;
  }
  std::vector<int32_t> marked;
  std::vector<bool> taken(size_t(count), false);
  const auto lineAt = [&](int32_t i) { return i >= 0 && i < count ? FBox.Lines[size_t(i)] : nullptr; };
  for (int32_t i = 0; i < count; ++i) {
    TLine* line = lineAt(i);
    if (!line || !LineTouchesFragment(*line, *FFragment)) continue;
    for (int32_t k = std::max(0, i - FragmentContext); k <= std::min(count - 1, i + FragmentContext); ++k) {
      if (taken[size_t(k)] || !lineAt(k)) continue;
      taken[size_t(k)] = true;
      marked.push_back(k);
    }
    const TLine* previous = lineAt(i - 1);
    const TLine* next = lineAt(i + 1);
    const int32_t top = lineTop(previous ? *previous : *line);
    // The reported area runs from the previous line's top to the next line's bottom. With tops
    // 100, 120 and 140 and heights of 18, the line itself gives 141 and the next line raises it to
    // 158.
    int32_t bottom = std::min(lineTop(*line) + line->GetPixelHeight() + 3, FHeight - FBox.PixelInsetTop);
    if (next) bottom = std::max(bottom, lineTop(*next) + next->GetPixelHeight());
    BoxPaintHost().AddToFragmentRegion(FDoc, {FX, FY + top, FX + FWidth, FY + bottom});
  }
  // The area is already complete here, so collecting yields the same region as painting.
  if (FCollectOnly) return;
  for (const int32_t k : marked) paintLine(*FBox.Lines[size_t(k)]);
}

void TBoxPainter::PaintCellBackground() {
  auto& cell = static_cast<TCellBox&>(FBox);
  const TRect rect{FX, FY, FX + FWidth, FY + FHeight};
  if (!FPrinting) {
    const int32_t par = cell.CellRange.Start.Par;
    bool counts = true;
    if (cell.Story == Story::HeadersFooters) {
      const TField* edited = FDoc.EditedHeaderFooter();
      // An object's paragraphs can appear on many pages, so a header or footer cell shows
      // selection only inside the edited object and on the page where it is edited.
      counts = edited && cell.Page && FDoc.EditedHeaderFooterPage() == cell.Page->PageIndex &&
               par >= edited->Range.Start.Par && par <= edited->Range.Finish.Par;
    }
    if (counts) {
      ILinePaintHost& host = LinePaintHost();
      THighlighting& highlighting = FDoc.Highlighting();
      if (cell.IsCellSelected()) host.AddToSelectionRegion(FDoc, 0, rect);
      if (highlighting.HasLockedSelectionToShow()) {
        // The locked selection is swapped in just for the question and swapped back at once; the
        // two calls must stay paired. The same holds for the instances below.
        highlighting.SwapLockedSelection();
        const bool selected = cell.IsCellSelected();
        highlighting.SwapLockedSelection();
        if (selected) host.AddToSelectionRegion(FDoc, 1, rect);
      }
      if (highlighting.IsShowingInstances()) {
        highlighting.ToggleInstancesAsSelection();
        const bool selected = cell.IsCellSelected();
        highlighting.ToggleInstancesAsSelection();
        if (selected) host.AddToSelectionRegion(FDoc, 2, rect);
      }
    }
  }
  const int32_t color = CellBackgroundColor(cell);
  // A cell without shading leaves whatever lies beneath it visible.
  if (color != AutoColor) Fill(rect, uint32_t(color));
}

void TBoxPainter::PaintNoteSeparator() {
  const uint8_t story = FBox.Story;
  if (story != Story::Footnotes && story != Story::Endnotes) return;
  const uint8_t bit = story == Story::Footnotes ? 1 : 2;
  // Bit 1 switches the footnote separator and bit 2 the endnote one. The line is drawn inside the
  // top inset, so a box without one gets none.
  if ((FDoc.NoteSeparators() & bit) == 0 || !FBox.Parent || !FBox.Parent->HasFlag(BoxFlag::Column) ||
      FBox.InsetTop <= 0)
    return;
  const int32_t room = FWidth - FBox.PixelInsetLeft - FBox.PixelInsetRight;
  // Two inches, or less where the box is narrower. If the insets leave no room, Fill drops the
  // empty rectangle.
  const int32_t length = std::min(FView.TwipsToPixelsY(2880), room);
  const int32_t thickness = std::max(1, FView.TwipsToPixelsY(16));
  const int32_t left = FX + FBox.PixelInsetLeft;
  const int32_t top = FY + (FBox.PixelInsetTop - thickness) / 2;
  const uint32_t autoText = uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
  const uint32_t color = FPrinting || FView.PrintPreview() ? autoText : uint32_t(ResolveTextColor(SilverColor, AutoColor));
  Fill({left, top, left + length, top + thickness}, color);
}

void TBoxPainter::PaintColumnLines() {
  if (FBox.ColumnLineHeight <= 0) return;
  std::vector<TBox*> columns;
  for (TBox* child : FBox.Children)
    if (child->HasFlag(BoxFlag::Column)) columns.push_back(child);
  if (columns.size() < 2) return;
  const int32_t height = FView.TwipsToPixelsX(FBox.ColumnLineHeight);
  const uint32_t autoText = uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
  uint32_t color = autoText;
  if (!FPrinting && FDoc.EditedHeaderFooter() && !FView.PrintPreview())
    color = uint32_t(ResolveTextColor(SilverColor, AutoColor));
  // One line follows each column but the last. On screen it covers the column's last pixel, 299
  // for a right edge of 300; in print it straddles the edge, starting 8 of its 16 twips before it.
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    const TBox& column = *columns[i];
    const int32_t top = FY + column.PixelTop;
    int32_t left = FX + column.PixelRight - 1;
    int32_t width = 1;
    if (FPrinting) {
      width = std::max(1, FView.TwipsToPixelsX(16));
      left = FX + column.PixelRight - FView.TwipsToPixelsX(8);
    }
    Fill({left, top, left + width, top + height}, color);
  }
}

// Empty and inverted rectangles are ignored, so callers can pass computed ones without checking
// them.
void TBoxPainter::Fill(const TRect& rect, uint32_t color) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  if (ToServiceBitmap(FPrinting))
    ServiceBitmap().FillRect(rect, color);
  else
    FDC.FillRect(rect, color);
}

// Both ends are included: with a period of 2, a line from 10 to 14 sets 10, 12 and 14. Equal ends
// give one dot.
void TBoxPainter::DottedHorz(int32_t x1, int32_t x2, int32_t y, int32_t pattern, uint32_t color) {
  if (x2 < x1) return;
  if (ToServiceBitmap(FPrinting)) {
    ServiceBitmap().DrawDottedHorzLine(x1, x2, pattern, color, y);
    return;
  }
  const int32_t period = DottedPatternPeriod(pattern);
  for (int32_t x = x1; x <= x2; x += period) FDC.FillRect({x, y, x + 1, y + 1}, color);
}

void TBoxPainter::DottedVert(int32_t x, int32_t y1, int32_t y2, int32_t pattern, uint32_t color) {
  if (y2 < y1) return;
  if (ToServiceBitmap(FPrinting)) {
    // The bitmap takes the end coordinate last, after pattern and colour, unlike the horizontal
    // call, where both ends come first.
    ServiceBitmap().DrawDottedVertLine(x, y1, pattern, color, y2);
    return;
  }
  const int32_t period = DottedPatternPeriod(pattern);
  for (int32_t y = y1; y <= y2; y += period) FDC.FillRect({x, y, x + 1, y + 1}, color);
}

}  // namespace tessarin
