/*
 * Turns pages laid out in twips into pixel positions in a window. ArrangeDocPages drives it: it
 * collects facts about the window, the options and the pages into one input, lets ArrangePageSlots
 * compute the slots, then writes the rectangles back into the pages and the extent and scroll
 * origin into the view. Box rectangles are converted before that, because the page widths in the
 * input come from them. The draft text area is cached in the view behind a document state, so
 * clearing that state is what makes it be measured again.
 */
#include "document/layout/PageArrangement.h"

#include <algorithm>

#include "document/layout/TBox.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"

namespace tessarin {
namespace {

// Set when the view width changed while the window's measures were kept.
constexpr int32_t ViewWidthChangedFlag = 15;

// Takes a row's width from its left edge to the right edge of its last valid cell, so a row from
// -100 to 9000 counts as 9100. Rows without valid cells are skipped, and a document without tables
// gives 0.
int32_t WidestTableRow(TDoc& doc) {
  int32_t widest = 0;
  for (int32_t i = 0; i < doc.TableRowCount(); ++i) {
    const TRowFormat& f = doc.TableRow(i).Format;
    const int32_t count = f.ValidCellCount();
    if (count > 0) widest = std::max(widest, f.Cells[size_t(count - 1)].RightEdge - f.LeftEdge);
  }
  return widest;
}

// Set when the Draft text area came out different from the one cached.
constexpr uint8_t DraftAreaChanged = 25;

// Needs the page's pixel edges already calculated. The content reaches from the first to the last
// child that is neither header nor footer, which relies on the children standing in order from top
// to bottom.
TArrangedPageInfo DescribePage(const TPage& page) {
  TArrangedPageInfo info;
  info.WidthPx = page.PixelRight - page.PixelLeft;
  info.HeightTwips = page.Height();
  const TBox* first = nullptr;
  const TBox* last = nullptr;
  for (const TBox* child : page.Children) {
    if (child == page.HeaderArea || child == page.FooterArea) continue;
    if (!first) first = child;
    last = child;
  }
  if (first) {
    info.HasContent = true;
    info.ContentTop = first->Top + first->InsetTop;
    info.ContentBottom = last->Bottom - last->InsetBottom;
  }
  return info;
}

// Goes through the addresses of the two pointers so that clearing them reaches the page;
// DescribePage compares children with these pointers afterwards and must not meet a freed box.
void DropHeaderFooterAreas(TPage& page) {
  for (TBox** area : {&page.HeaderArea, &page.FooterArea}) {
    if (!*area) continue;
    RemoveAndFreeBox(*area);
    *area = nullptr;
  }
}

}  // namespace

TDraftTextArea GetDraftTextArea(TDoc& doc) {
  TDocView& view = doc.View();
  if (doc.HasState(EditState::DraftAreaValid)) return {view.DraftLeft(), view.DraftWidth()};
  TDraftWidths widths;
  doc.UpdateSections();
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    const TSection& section = doc.Section(i);
    const TPageParams& p = doc.PageSectionOfPar(std::max(section.FirstPar(), 0)).PageParams;
    widths.TextWidth = std::max(widths.TextWidth, p.PageWidth - p.LeftMargin - p.RightMargin);
  }
  widths.TableWidth = WidestTableRow(doc);
  widths.ObjectWidth = WidestObjectWidth(doc.ObjectRegistry());
  const int32_t textAreaWidth = view.ViewMode() == ViewModes::DraftWrapped ? doc.ViewHost().ClientSize(false).Width : 0;
  const TDraftTextArea area = ComputeDraftTextArea(view, textAreaWidth, widths);
  // The comparison has to come before SetDraftTextArea, which overwrites the old values.
  if (area.Left != view.DraftLeft() || area.Width != view.DraftWidth()) doc.SetState(DraftAreaChanged, true);
  view.SetDraftTextArea(area.Left, area.Width);
  doc.SetState(EditState::DraftAreaValid, true);
  return area;
}

// Works from the parent down, because the clamping reads the parent's finished pixel rectangle.
// Child coordinates are relative to the parent: a parent from 100 to 300 pixels allows its child a
// right edge of at most 200.
void CalcPixelRects(TBox& box, const TDocView& view) {
  box.PixelLeft = view.TwipsToPixelsX(box.Left);
  box.PixelRight = view.TwipsToPixelsX(box.Right);
  box.PixelTop = view.TwipsToPixelsY(box.Top);
  box.PixelBottom = view.TwipsToPixelsY(box.Bottom);
  if (box.Parent) {
    box.PixelRight = std::min(box.PixelRight, box.Parent->PixelRight - box.Parent->PixelLeft);
    box.PixelBottom = std::min(box.PixelBottom, box.Parent->PixelBottom - box.Parent->PixelTop);
  }
  box.PixelInsetLeft = view.TwipsToPixelsX(box.InsetLeft);
  box.PixelInsetRight = view.TwipsToPixelsX(box.InsetRight);
  box.PixelInsetTop = view.TwipsToPixelsY(box.InsetTop);
  box.PixelInsetBottom = view.TwipsToPixelsY(box.InsetBottom);
  if (box.Kind == BoxKind::Table) {
    auto& table = static_cast<TTableBox&>(box);
    table.TableRectPx = {view.TwipsToPixelsX(table.TableRect.Left), view.TwipsToPixelsY(table.TableRect.Top),
                         view.TwipsToPixelsX(table.TableRect.Right), view.TwipsToPixelsY(table.TableRect.Bottom)};
  }
  for (TBox* child : box.Children) CalcPixelRects(*child, view);
}

void ArrangeDocPages(TDoc& doc, IDocViewHost& host, const TArrangeOptions& options) {
  if (!host.StateFlag(DocState::KeepWindowMeasures)) host.AdjustRulersAndScrollBars();
  TDocView& view = doc.View();
  // Brings the sections and with them the metrics of the largest page up to date.
  doc.GetPageMetrics();
  const uint8_t mode = view.ViewMode();
  const bool draft = mode == ViewModes::Draft || mode == ViewModes::DraftWrapped;

  TArrangeInput in;
  in.TextArea = host.ClientSize(false);
  in.WhiteSpaceHidden = !draft && host.WhiteSpaceHidden();
  in.CenteredDraft = options.CenteredDraft;
  in.CenterSpotlight = options.CenterSpotlight;
  in.ScreenHeight = options.ScreenHeight;
  in.FirstParInTable = doc.ParCount() > 0 && doc.Par(0).Format()[ParValue::Table] != 0;
  in.PaginationComplete = doc.HasState(DocState::PaginationComplete);
  in.OldExtent = view.Extent();
  in.ScrollOrigin = view.ScrollOrigin();
  if (doc.SectionCount() > 0) in.FirstSectionPageHeightPx = doc.Section(0).PageParams.PageHeightZoomed;
  if (draft) {
    const TDraftTextArea area = GetDraftTextArea(doc);
    in.DraftLeft = area.Left;
    in.DraftWidth = area.Width;
  }
  // Print preview keeps the areas even when white space is hidden.
  const bool dropAreas = in.WhiteSpaceHidden && !view.PrintPreview();
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    TPage& page = doc.Page(i);
    if (dropAreas) DropHeaderFooterAreas(page);
    // Must run before DescribePage, which reads the pixel width.
    CalcPixelRects(page, view);
    in.Pages.push_back(DescribePage(page));
  }

  TPageArrangement out = ArrangePageSlots(view, in);
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    TPage& page = doc.Page(i);
    const TRect& rect = out.PageRects[size_t(i)];
    page.PixelLeft = rect.Left;
    page.PixelTop = rect.Top;
    page.PixelRight = rect.Right;
    page.PixelBottom = rect.Bottom;
    // Pixels cut off the top of the page. Direct children move up by that much, so with 40 hidden
    // a child at 60 to 200 lands at 20 to 160; deeper boxes follow because their positions are
    // relative to their parents.
    const int32_t hidden = out.HiddenTopPx[size_t(i)];
    if (hidden == 0) continue;
    for (TBox* child : page.Children) {
      child->PixelTop -= hidden;
      child->PixelBottom -= hidden;
    }
  }
  const int32_t oldWidth = view.Extent().Width;
  view.SetPagesPerRow(out.PagesPerRow);
  view.SetExtent(out.Extent);
  // Copied out first, since the arrangement is moved into the document on the next line.
  const TPoint origin = out.ScrollOrigin;
  doc.SetPageArrangement(std::move(out));

  if (host.StateFlag(DocState::KeepArrangement)) {
    view.SetScrollOriginDirect(origin);
  } else {
    if (origin != view.ScrollOrigin()) {
      // The pushed state must be popped on both ways out, or repaints would stay held after a
      // failed scroll.
      host.PushState(DocState::HoldRepaints);
      try {
        view.ScrollTo(host, origin);
      } catch (...) {
        host.PopState();
        throw;
      }
      host.PopState();
    }
    host.SetScrollBars(view.ScrollOrigin());
  }
  if (host.StateFlag(DocState::FollowChanges)) {
    ILayoutUpdate* layout = LayoutUpdate();
    if (!layout) throw TNotAvailable("caret");
    layout->RecalcCaret(doc);
  }
  if (view.Extent().Width != oldWidth && host.StateFlag(DocState::KeepWindowMeasures))
    host.SetStateFlag(ViewWidthChangedFlag, true);
}

}  // namespace tessarin
