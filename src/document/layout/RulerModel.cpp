/*
 * Gathers what both rulers show into one record and decides whether a newer record calls for a
 * redraw. RulerModelFromDoc reads formats, tabs, page, columns and view state from the document,
 * then adds the window's pixel state. The page is settled before the table cells, because a cell's
 * right shift is measured against a column width that depends on the page. The two comparison
 * functions each look at a subset of the fields, so a change that concerns one ruler need not
 * redraw the other.
 */
#include "document/layout/RulerModel.h"

#include <algorithm>
#include <utility>

#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"

namespace tessarin {

// Caret, ScrollY, ZoomedPpiY and HeaderFooter are not compared, so moving the caret between like
// paragraphs on a page causes no redraw. A field newly used by the horizontal ruler must be added
// here, or the ruler keeps showing its old value.
bool HorizontalRulerDiffers(const TRulerModel& a, const TRulerModel& b) {
  return !(a.Format == b.Format && a.FirstFormat == b.FirstFormat && a.Tabs == b.Tabs &&
           a.DefaultTabWidth == b.DefaultTabWidth && a.Page == b.Page && a.PageRect == b.PageRect &&
           a.PageIndex == b.PageIndex && a.ScrollX == b.ScrollX && a.TextOrigin == b.TextOrigin &&
           a.ZoomedPpiX == b.ZoomedPpiX && a.Unit == b.Unit && a.ViewMode == b.ViewMode &&
           a.DraftMargin == b.DraftMargin && a.DraftTextWidth == b.DraftTextWidth &&
           a.PrintPreview == b.PrintPreview && a.HideWhiteSpace == b.HideWhiteSpace && a.Columns == b.Columns &&
           a.CurrentColumn == b.CurrentColumn && a.OnlyRowEnds == b.OnlyRowEnds && a.CellEdges == b.CellEdges &&
           a.OriginShift == b.OriginShift && a.RightOriginShift == b.RightOriginShift &&
           a.SelectedTabKind == b.SelectedTabKind);
}

// Page is compared by single members, not as a whole, so that a change of a side margin leaves the
// vertical ruler alone. Paragraph formats, tabs and columns are left out likewise.
bool VerticalRulerDiffers(const TRulerModel& a, const TRulerModel& b) {
  const TPageParams& p = a.Page;
  const TPageParams& q = b.Page;
  return !(p.PageHeight == q.PageHeight && p.TopMargin == q.TopMargin && p.BottomMargin == q.BottomMargin &&
           p.HeaderDistance == q.HeaderDistance && p.FooterDistance == q.FooterDistance &&
           a.PageRect == b.PageRect && a.ScrollY == b.ScrollY && a.TextOrigin == b.TextOrigin &&
           a.ZoomedPpiY == b.ZoomedPpiY && a.Unit == b.Unit && a.HeaderFooter == b.HeaderFooter &&
           a.HideWhiteSpace == b.HideWhiteSpace && a.PrintPreview == b.PrintPreview);
}

TPageParams PageParamsForPage(const TPageParams& params, int32_t pageIndex) {
  TPageParams result = params;
  // Margins of 1440 left and 720 right become 720 and 1440 at index 1. The twips, Px and Zoomed
  // pairs must be exchanged together to stay consistent. A second call with the same index would
  // undo the exchange, so apply it once.
  if (params.MirrorMargins && pageIndex % 2 != 0) {
    std::swap(result.LeftMargin, result.RightMargin);
    std::swap(result.LeftMarginPx, result.RightMarginPx);
    std::swap(result.LeftMarginZoomed, result.RightMarginZoomed);
  }
  return result;
}

TShownIndent ShownIndent(const TRulerModel& model, int32_t parValue) {
  const int32_t value = model.Format[parValue];
  // UndefValue is the mark of differing paragraphs, so it must never reach the caller as a
  // measurement.
  if (value == UndefValue) return {model.FirstFormat[parValue], true};
  return {value, false};
}

}  // namespace tessarin


namespace tessarin {

namespace {

// Returns a copy of the stops. A negative, undefined or too large index, or a missing tab manager,
// gives an empty list.
std::vector<int32_t> TabsOfTable(int32_t index) {
  if (index < 0 || index == UndefValue || !TabManagerExists() || index >= TabManager().TableCount()) return {};
  return TabManager().Table(index).Tabs();
}

// Finds the edited field by pointer identity among the slots of every section; the slot's index
// then tells header from footer. A field found in no section counts as no editing.
TRulerHeaderFooter EditedArea(const TDoc& doc) {
  const TField* area = doc.EditedHeaderFooter();
  if (!area) return TRulerHeaderFooter::None;
  for (int32_t s = 0; s < doc.SectionCount(); ++s) {
    const auto& slots = doc.Section(s).HeaderFooter;
    for (size_t slot = 0; slot < slots.size(); ++slot)
      if (slots[slot] == area)
        return IsHeaderSlot(int32_t(slot)) ? TRulerHeaderFooter::Header : TRulerHeaderFooter::Footer;
  }
  return TRulerHeaderFooter::None;
}

// UndefValue means the cell inherits the row's margin; a cell value of 0 is a real setting and
// wins.
int32_t SideMargin(int32_t cellValue, int32_t rowValue) { return cellValue == UndefValue ? rowValue : cellValue; }

// The text edges of the row's cells (after the paddings) and the caret cell's two shifts.
void FillCellEdges(TDoc& doc, int32_t par, int32_t columnWidth, TRulerModel& model) {
  // Without a row the edges stay empty and both shifts stay 0.
  const TTableRow* row = GetTableRow(doc, par);
  if (!row) return;
  const TRowFormat& format = row->Format;
  // Cells past MaxRulerCells get no edges, and a caret in one of them leaves the shifts at 0.
  const int32_t count = std::min(format.ValidCellCount(), MaxRulerCells);
  const int32_t caretCell = GetCellIndex(doc, par);
  int32_t left = format.LeftEdge;
  for (int32_t i = 0; i < count; ++i) {
    const TCellRecord& cell = format.Cells[size_t(i)];
    const int32_t textLeft = left + SideMargin(cell.MarginLeft, format.MarginLeft);
    const int32_t textRight = cell.RightEdge - SideMargin(cell.MarginRight, format.MarginRight);
    model.CellEdges.emplace_back(textLeft, textRight);
    // With a left edge of -108, a right edge of 4000, paddings of 108 and a column 9000 wide, the
    // text runs from 0 to 3892, giving shifts of 0 and 5108.
    if (i == caretCell) {
      model.OriginShift = textLeft;
      model.RightOriginShift = columnWidth - textRight;
    }
    // The next cell starts at this cell's border, not at its text edge; otherwise the paddings
    // would add up along the row.
    left = cell.RightEdge;
  }
}

}  // namespace

TRulerModel RulerModelFromDoc(TDoc& doc, const TRulerWindowState& window) {
  TRulerModel model;
  model.Format = doc.CurParFormat();
  const int32_t firstPar = GetSelectionStartPar(doc);
  // An index outside the document leaves FirstFormat at its defaults.
  if (firstPar >= 0 && firstPar < doc.ParCount()) model.FirstFormat = doc.Par(firstPar).Format();
  const int32_t tabTable = model.Format[ParValue::TabTable];
  // A selection with differing tab tables shows the stops of its first paragraph.
  model.Tabs = TabsOfTable(tabTable == UndefValue ? model.FirstFormat[ParValue::TabTable] : tabTable);
  model.DefaultTabWidth = doc.DefaultTabWidth();

  model.Caret = doc.Caret();
  model.PageIndex = std::max(0, doc.Caret().Page);
  if (doc.ParCount() > 0) {
    // The clamp needs at least one paragraph, which the test above ensures.
    const int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
    model.Page = PageParamsForPage(doc.PageSectionOfPar(par).PageParams, model.PageIndex);
    // This must precede the table branch, which reads the text width directly or through
    // GetColumnBounds.
    if (model.Page.TextWidth == 0)
      model.Page.TextWidth = model.Page.PageWidth - model.Page.LeftMargin - model.Page.RightMargin;
    model.Columns = doc.SectionOfPar(par).Format;
    if (IsTablePar(doc, par)) {
      const int32_t columnWidth =
          window.CurrentColumn >= 0 ? GetColumnBounds(model.Columns, model.Page, window.CurrentColumn).Width
                                    : model.Page.TextWidth;
      FillCellEdges(doc, par, columnWidth, model);
    }
  }
  const TDocView& view = doc.View();
  model.ZoomedPpiX = view.ZoomedPixelsPerInchX();
  model.ZoomedPpiY = view.ZoomedPixelsPerInchY();
  model.ViewMode = view.ViewMode();
  model.PrintPreview = view.PrintPreview();
  model.Unit = OptionsExist() ? Options().General.Measurements : 0;
  model.HeaderFooter = EditedArea(doc);
  model.OnlyRowEnds = IsOnlyRowEndSelected(doc);

  model.PageRect = window.PageRect;
  model.TextOrigin = window.TextOrigin;
  model.ScrollX = window.Scroll.X;
  model.ScrollY = window.Scroll.Y;
  model.DraftMargin = window.DraftMargin;
  model.DraftTextWidth = window.DraftTextWidth;
  model.HideWhiteSpace = window.HideWhiteSpace;
  // HeaderFooter has to be set by now: during header or footer editing the ruler covers the whole
  // text width, whatever column the window reports.
  model.CurrentColumn = model.HeaderFooter == TRulerHeaderFooter::None ? window.CurrentColumn : -1;
  model.SelectedTabKind = window.SelectedTabKind;
  return model;
}

}  // namespace tessarin
