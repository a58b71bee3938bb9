#include "document/layout/RulerModel.h"

#include <utility>

namespace tessarin {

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
  if (params.MirrorMargins && pageIndex % 2 != 0) {
    std::swap(result.LeftMargin, result.RightMargin);
    std::swap(result.LeftMarginPx, result.RightMarginPx);
    std::swap(result.LeftMarginZoomed, result.RightMarginZoomed);
  }
  return result;
}

TShownIndent ShownIndent(const TRulerModel& model, int32_t parValue) {
  const int32_t value = model.Format[parValue];
  if (value == UndefValue) return {model.FirstFormat[parValue], true};
  return {value, false};
}

}  // namespace tessarin
