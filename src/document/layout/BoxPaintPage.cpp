// What a page shows on screen besides its content: the page-margin borders, the labels of the
// header and footer areas while they are edited, and the handles and insert marker of the table
// under the mouse.
#include <algorithm>
#include <string>

#include "document/layout/BoxPaint.h"
#include "document/layout/BoxPaintState.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

// The resize square derives from the move square: 15 / 2 + 1 gives 8 pixels.
constexpr int32_t MoveHandleSize = 15;
constexpr int32_t ResizeHandleSize = MoveHandleSize / 2 + 1;
constexpr uint32_t MarkerRed = 0x0000FF;
constexpr int32_t LabelInset = 10;

bool IsPageDraft(const TDocView& view) {
  return view.ViewMode() == ViewModes::Draft || view.ViewMode() == ViewModes::DraftWrapped;
}

// The option counts in print layout alone; in the other view modes this is false even while the
// flag is set.
bool WhiteSpaceHidden(const TDocView& view) {
  return view.ViewMode() == ViewModes::PrintLayout && (Options().View.Flags & ViewFlag::HideWhiteSpace) != 0;
}

uint32_t PagePaletteColor(TColorItem item) { return uint32_t(ColorManager().ActivePalette().Color(item)); }

TRect PageOffsetRect(const TRect& r, int32_t dx, int32_t dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// Depth-first search for the part of a table that lies under the given box. Parts of one table on
// different pages share TableStartPar, so that number identifies them where a pointer could not.
// The caller passes found as nullptr; the first match fills it, and the test at the top then ends
// the remaining recursion.
void CollectTables(TBox& box, int32_t startPar, TTableBox*& found) {
  if (found) return;
  if (box.Kind == BoxKind::Table && static_cast<TTableBox&>(box).TableStartPar == startPar) {
    found = static_cast<TTableBox*>(&box);
    return;
  }
  for (TBox* child : box.Children) CollectTables(*child, startPar, found);
}

}  // namespace

// Places both squares at opposite corners of the table part, then shifts them so that they stay on
// the page. The results remain relative to the table box, so a painter has to add the table's
// origin. Without a page the unshifted squares stand.
void CalcTableHandleSquares(TTableBox& table) {
  const TRect& t = table.TableRectPx;
  // The move square touches the top-left corner from outside: for a table rectangle starting at 0,
  // 0 it runs from -15 to 0 in both directions.
  table.HandleSquarePx = {t.Left - MoveHandleSize, t.Top - MoveHandleSize, t.Left, t.Top};
  table.ResizeSquarePx = {t.Right, t.Bottom, t.Right + ResizeHandleSize, t.Bottom + ResizeHandleSize};
  TPage* page = table.Page;
  if (!page) return;
  // The origin is measured from the page's own corner, which lets the limits below be compared
  // with plain page coordinates.
  const TPoint origin = table.GetOriginWithin({0, 0}, page);
  const TDocView& view = table.Doc->View();
  // In the draft views and with hidden white space the upper limit is the page's top inset instead
  // of its edge.
  const int32_t minTop = IsPageDraft(view) || WhiteSpaceHidden(view) ? page->PixelInsetTop : 0;
  TRect& move = table.HandleSquarePx;
  // The square moves right or down only as far as it sticks out. With the table at x 5 and the
  // square's left at -15, the sum is -10, so dx is 10 and the square starts at page x 0.
  const int32_t dx = std::max(0, -(origin.X + move.Left));
  const int32_t dy = std::max(0, minTop - (origin.Y + move.Top));
  move = PageOffsetRect(move, dx, dy);
  TRect& resize = table.ResizeSquarePx;
  const int32_t pageWidth = page->PixelRight - page->PixelLeft;
  const int32_t pageHeight = page->PixelBottom - page->PixelTop;
  // The same limit at the far edges, with shifts that are zero or negative: a right edge at 805 on
  // a page 800 wide moves the square 5 pixels left.
  resize = PageOffsetRect(resize, std::min(0, pageWidth - (origin.X + resize.Right)),
                  std::min(0, pageHeight - (origin.Y + resize.Bottom)));
}

// Builds the label from the section's settings: the first-page wording takes precedence over odd
// and even, and a section number goes in front when the document has several sections. Without a
// section the plain word is returned and SameAsPrevious keeps its default.
THeaderFooterLabel GetHeaderFooterLabel(TDoc& doc, TPage& page, bool footer) {
  THeaderFooterLabel label;
  TSection* section = page.Section ? page.Section : page.GetSection();
  const char* kind = footer ? "Footer" : "Header";
  label.Text = kind;
  if (!section) return label;
  const TPageParams& params = section->PageParams;
  const TLine* first = page.FindFirstLine(StorySet::Main);
  const bool firstPage = params.DifferentFirstPage && first && first->Par &&
                         first->Par->Index() == section->FirstPar() && first->IndexInPar == 0;
  if (firstPage) {
    label.Text = std::string("First Page ") + kind;
  } else if (params.DifferentOddEven) {
    // PageIndex counts from 0, so index 1 is the second page and gets the even label.
    label.Text = std::string(page.PageIndex % 2 != 0 ? "Even Page " : "Odd Page ") + kind;
  }
  if (doc.SectionCount() > 1) label.Text = "Section " + std::to_string(section->Index() + 1) + " " + label.Text;
  const TField* object = footer ? page.FooterObject : page.HeaderObject;
  // An object that is not among the section's own headers and footers is taken over from
  // elsewhere, which the label reports.
  label.SameAsPrevious = std::find(section->HeaderFooter.begin(), section->HeaderFooter.end(), object) ==
                         section->HeaderFooter.end();
  return label;
}

// Runs on a page box, as the cast requires. Borders and labels are limited to print layout outside
// the preview and to pages with content; the table handles are tried in every view mode and
// checked further on their own.
void TBoxPainter::PaintPageExtras() {
  TPage& page = static_cast<TPage&>(FBox);
  if (FView.ViewMode() == ViewModes::PrintLayout && !FView.PrintPreview() && !page.IsEmpty()) {
    if (Options().View.Flags & ViewFlag::PageMarginBorders) PaintMarginBorders(page);
    if (FDoc.EditedHeaderFooter()) PaintHeaderFooterLabels(page);
  }
  PaintTableHandles(page);
}

// Draws dotted lines at the margins. The horizontal pair is left out while white space is hidden
// or a header or footer is edited; in the latter case the label painter draws lines around the
// areas instead. The left and right margins may change places from page to page, hence the lookup
// by page index.
void TBoxPainter::PaintMarginBorders(TPage& page) {
  if (!page.Section) return;
  const TPageParams& params = page.Section->PageParams;
  const uint32_t color = PagePaletteColor(TColorItem::PageMarginBorder);
  const TMirroredMargins margins = GetMirroredMargins(params, page.PageIndex);
  const int32_t right = FX + FWidth - 1;
  const int32_t bottom = FY + FHeight - 1;
  if (!WhiteSpaceHidden(FView) && !FDoc.EditedHeaderFooter()) {
    // A laid-out header area decides where the line stands, since it need not end at the nominal
    // margin; the top margin serves when there is no such area. The footer follows the same rule.
    const int32_t top = page.HeaderArea ? page.HeaderArea->PixelBottom - 1 : FView.TwipsToPixelsY(params.TopMargin) - 1;
    const int32_t foot =
        page.FooterArea ? page.FooterArea->PixelTop + 1 : FHeight - FView.TwipsToPixelsY(params.BottomMargin);
    DottedHorz(FX, right, FY + top, 3, color);
    DottedHorz(FX, right, FY + foot, 3, color);
  }
  DottedVert(FX + FView.TwipsToPixelsX(margins.Left) - 1, FY, bottom, 3, color);
  DottedVert(FX + FWidth - FView.TwipsToPixelsX(margins.Right), FY, bottom, 3, color);
}

// Frames the header and footer areas with dotted lines and writes their labels just outside them:
// above the header and below the footer, so the edited text stays uncovered.
void TBoxPainter::PaintHeaderFooterLabels(TPage& page) {
  const uint32_t lineColor = PagePaletteColor(TColorItem::SpecialSymbol);
  const int32_t points = FView.Zoom() <= 50 ? PercentOf(8, 85) : 8;
  TFontRequest font;
  font.FaceName = "Arial";
  font.CharSet = 0;
  // Points become pixels as a negative height: 8 points at 96 pixels per inch give 10.67, rounded
  // to -11. The fallback for a missing measurer turns the sign back.
  font.Height = -MulDiv(points, FView.ScreenPixelsPerInch(), 72);
  ITextMeasurer* measurer = LineBreakingServices().Measurer;
  const int32_t textHeight = measurer ? measurer->Metrics(font).Height() : -font.Height;
  const bool borders = (Options().View.Flags & ViewFlag::PageMarginBorders) != 0;
  int32_t left = 0;
  int32_t right = FWidth;
  // With margin borders shown the labels line up with the text margins, otherwise with the page
  // edges.
  if (borders && page.Section) {
    const TMirroredMargins margins = GetMirroredMargins(page.Section->PageParams, page.PageIndex);
    left = FView.TwipsToPixelsX(margins.Left);
    right = FWidth - FView.TwipsToPixelsX(margins.Right);
  }
  TCanvasStateGuard state(FDC);
  FDC.SetFont(font);
  FDC.SetTextColor(PagePaletteColor(TColorItem::AutoText));
  FDC.SetTextAlign(TTextAlign::Top);
  for (const bool footer : {false, true}) {
    const TBox* area = footer ? page.FooterArea : page.HeaderArea;
    if (!area) continue;
    DottedHorz(FX, FX + FWidth - 1, FY + area->PixelTop - 1, 3, lineColor);
    DottedHorz(FX, FX + FWidth - 1, FY + area->PixelBottom, 3, lineColor);
    const THeaderFooterLabel label = GetHeaderFooterLabel(FDoc, page, footer);
    // The header label ends 2 pixels above its area and the footer label starts 2 pixels below,
    // which leaves room for the dotted line between label and area.
    const int32_t top = footer ? area->PixelBottom + 2 : area->PixelTop - 2 - textHeight;
    FDC.TextOut(FX + left + LabelInset, FY + top, label.Text, 1252);
    if (label.SameAsPrevious) {
      static const char same[] = "Same as Previous";
      // Text is placed by its left end, so its measured width is subtracted to make it finish
      // LabelInset pixels before the right limit.
      const int32_t width = measurer ? measurer->TextExtent(font, u"Same as Previous") : 0;
      FDC.TextOut(FX + right - LabelInset - width, FY + top, same, 1252);
    }
  }
}

// Shows the handles of the table under the mouse on this page, or the insert marker in their
// place. Each page runs this for itself, so a table broken across pages gets its move handle from
// the page with its start and its resize handle from the page with its end.
void TBoxPainter::PaintTableHandles(TPage& page) {
  IBoxPaintHost& host = BoxPaintHost();
  TTableBox* mouse = host.TableUnderMouse(FDoc);
  if (!mouse || mouse->Doc != &FDoc) return;
  TTableBox* table = mouse->Page == &page ? mouse : nullptr;
  // The mouse may be over a part on another page; this page then looks for its own part of the
  // same table.
  if (!table) CollectTables(page, mouse->TableStartPar, table);
  if (!table) return;
  const TInsertMarker marker = host.InsertMarker(FDoc);
  if (marker.Mode != 0) {
    // An active marker suppresses the handles on every page, but the page holding the part under
    // the mouse is the one that paints it, so it appears once.
    if (mouse->Page == &page) PaintInsertMarker(page, *mouse);
    return;
  }
  // The squares must be recalculated before they are read below; they are relative to the table,
  // and origin then takes them to canvas coordinates.
  CalcTableHandleSquares(*table);
  const TPoint origin = table->GetOriginWithin({FX, FY}, &page);
  const uint32_t red = uint32_t(ResolveTextColor(int32_t(MarkerRed), AutoColor));
  const uint32_t background = PagePaletteColor(TColorItem::PageBackground);
  if (table->HasFlag(BoxFlag::TableStarts) && FView.ViewMode() == ViewModes::PrintLayout) {
    const TRect r = PageOffsetRect(table->HandleSquarePx, origin.X, origin.Y);
    Fill(r, background);
    // In a square of 15 pixels the bar lies in row 7, from column 2 to column 12, and a tick three
    // pixels high crosses it near each end.
    const int32_t middle = r.Top + r.Height() / 2;
    Fill({r.Left + 2, middle, r.Right - 2, middle + 1}, red);
    Fill({r.Left + 3, middle - 1, r.Left + 4, middle + 2}, red);
    Fill({r.Right - 5, middle - 1, r.Right - 4, middle + 2}, red);
    FDC.FrameRect(r, red);
  }
  if (table->HasFlag(BoxFlag::TableEnds)) {
    const TRect r = PageOffsetRect(table->ResizeSquarePx, origin.X, origin.Y);
    Fill(r, background);
    FDC.FrameRect(r, red);
  }
}

// Paints the square with a plus sign and a striped line showing where a row or column would go in.
// The caller has excluded mode 0; mode 1 means a row and the other modes a column.
void TBoxPainter::PaintInsertMarker(TPage& page, TTableBox& table) {
  IBoxPaintHost& host = BoxPaintHost();
  const TInsertMarker marker = host.InsertMarker(FDoc);
  // The marker stands beside the page, outside every clip of the box.
  FDC.RemoveClip();
  // Solid fills can go to the off-screen bitmap, which has a clip of its own. It is opened to the
  // full bitmap here and put back at the end, so a return added in between would leave it open.
  const bool bitmap = ServiceBitmapExists() && ServiceBitmap().Allocated();
  TRect savedClip;
  if (bitmap) {
    savedClip = ServiceBitmap().ClipRect();
    ServiceBitmap().SetClipRect({0, 0, ServiceBitmap().Width(), ServiceBitmap().Height()});
  }
  const TPoint area = host.TextAreaOrigin(FDoc);
  const TPoint scroll = FView.ScrollOrigin();
  // The square is kept in scrolled document coordinates. With Left 500, a text area at 20 and a
  // scroll of 100 it lands at 420.
  const TRect sq = PageOffsetRect(marker.Square, area.X - scroll.X, area.Y - scroll.Y);
  const uint32_t red = uint32_t(ResolveTextColor(int32_t(MarkerRed), AutoColor));
  const uint32_t background = PagePaletteColor(TColorItem::PageBackground);
  Fill(sq, background);
  FDC.FrameRect(sq, red);
  // The second frame lies one pixel further in and makes the border two pixels thick.
  FDC.FrameRect({sq.Left + 1, sq.Top + 1, sq.Right - 1, sq.Bottom - 1}, red);
  const int32_t cx = sq.Left + sq.Width() / 2;
  const int32_t cy = sq.Top + sq.Height() / 2;
  Fill({cx - 5, cy - 1, cx + 5, cy + 1}, red);
  Fill({cx - 1, cy - 5, cx + 1, cy + 5}, red);
  const TPoint origin = table.GetOriginWithin({FX, FY}, &page);
  if (marker.Mode == 1 && marker.Row) {
    // Pieces along the row's cells; a cell that continues a merge has no boundary above it.
    const TRowFormat& row = marker.Row->Format;
    // Starts two pixels inside the square so that the line joins its frame.
    int32_t from = sq.Right - 2;
    int32_t edge = row.LeftEdge;
    const auto stripe = [&](int32_t x1, int32_t x2) {
      // Neighbouring merged cells, or a merged cell at the row's end, leave pieces of no width,
      // which are dropped here.
      if (x2 <= x1) return;
      Fill({x1, cy - 3, x2, cy - 1}, red);
      Fill({x1, cy - 1, x2, cy + 1}, background);
      Fill({x1, cy + 1, x2, cy + 3}, red);
    };
    // Collects one piece for as long as cells have a boundary and breaks it at a merge. With the
    // square ending at 90 and cells at 100, 200 and 300, each 100 wide, a merged middle cell gives
    // pieces 88 to 200 and 300 to 400.
    for (int32_t i = 0; i < row.ValidCellCount(); ++i) {
      const TCellRecord& cell = row.Cells[size_t(i)];
      const int32_t x1 = origin.X + marker.RowX + FView.TwipsToPixelsX(edge - row.LeftEdge);
      const int32_t x2 = origin.X + marker.RowX + FView.TwipsToPixelsX(cell.RightEdge - row.LeftEdge);
      edge = cell.RightEdge;
      if (cell.VMerged != 0 && cell.VMergeFirst == 0) {
        stripe(from, x1);
        from = x2;
        continue;
      }
      // A row that begins left of the square's edge pulls the start of the line back to the row.
      if (i == 0) from = std::min(from, x1);
    }
    stripe(from, origin.X + marker.RowX + FView.TwipsToPixelsX(edge - row.LeftEdge));
  } else if (marker.Mode != 1) {
    const int32_t x = sq.Left + InsertMarkerSize / 2;
    // The column line is put together from the heights of the cells whose left edge matches the
    // marker's, so it has gaps at rows without a boundary there.
    for (const TBox* child : table.Children) {
      if (child->Kind != BoxKind::Cell || child->HasFlag(BoxFlag::MergedContinuation | BoxFlag::RowEnd)) continue;
      const auto& cell = static_cast<const TCellBox&>(*child);
      int32_t left = 0;
      int32_t right = 0;
      cell.GetCellEdges(left, right);
      // The first cell of a row takes the row's own left edge in place of the one reported by
      // GetCellEdges.
      if (cell.CellIndex == 0 && cell.Row) left = cell.Row->Format.LeftEdge;
      if (!SameWithinTolerance(left, marker.ColumnEdge)) continue;
      const int32_t top = origin.Y + cell.PixelTop;
      const int32_t bottom = origin.Y + cell.PixelBottom;
      Fill({x - 3, top, x - 1, bottom}, red);
      Fill({x - 1, top, x + 1, bottom}, background);
      Fill({x + 1, top, x + 3, bottom}, red);
    }
  }
  if (bitmap) ServiceBitmap().SetClipRect(savedClip);
}

}  // namespace tessarin
