/*
 * Applies the Page Settings choices to a TPageParams block and judges its margins, with no
 * controls involved. Paper size and orientation edit the block in place; MarginProblem tests it
 * against the page, while the two printer functions test it against, or raise it to, the same
 * minimums.
 */
#include "ui/dialogs/format/PageFormatRules.h"

#include <algorithm>
#include <utility>

#include "foundation/Units.h"
#include "foundation/Utf8.h"

namespace tessarin {

void ChoosePaperSize(TPageParams& params, int32_t index) {
  const auto sizes = PredefinedPageSizes();
  // The custom item, a blank list (-1) and an index past the table leave the block as it is, so a
  // typed size survives.
  if (index < 0 || index >= CustomPaperSize || size_t(index) >= sizes.size()) return;
  params.PageWidth = sizes[size_t(index)].Width;
  params.PageHeight = sizes[size_t(index)].Height;
  // An entry of 11906 by 16838 becomes 16838 by 11906 when the orientation is 1.
  if (params.Orientation == 1) std::swap(params.PageWidth, params.PageHeight);
}

void ClickOrientation(TPageParams& params, int32_t orientation) {
  if (params.Orientation == orientation) return;
  const bool portraitSides = params.PageWidth < params.PageHeight;
  const bool landscapeSides = params.PageHeight < params.PageWidth;
  // A square page, or sides that already contradict the old orientation, stay as they are; only
  // the flag changes.
  if ((params.Orientation == 0 && portraitSides) || (params.Orientation == 1 && landscapeSides))
    std::swap(params.PageWidth, params.PageHeight);
  params.Orientation = orientation;
}

std::u16string MarginProblem(const TPageParams& params) {
  // Exactly MinTextExtent left over still passes: margins of 1417 and 1417 need a width of at
  // least 3014.
  if (params.PageWidth < params.LeftMargin + params.RightMargin + MinTextExtent)
    return u"The left/right margins are too large for the page width.";
  if (params.PageHeight < params.TopMargin + params.BottomMargin + MinTextExtent)
    return u"The top/bottom margins are too large for the page height.";
  return {};
}

bool OutsidePrintableArea(const TPageParams& params, const TRect& minimum, bool headersFooters) {
  if (params.LeftMargin < minimum.Left || params.TopMargin < minimum.Top || params.RightMargin < minimum.Right ||
      params.BottomMargin < minimum.Bottom)
    return true;
  return headersFooters && (params.HeaderDistance < minimum.Top || params.FooterDistance < minimum.Bottom);
}

// Values only grow here, so a block that passed MarginProblem may fail it afterwards.
void RaiseToPrintableArea(TPageParams& params, const TRect& minimum, bool headersFooters) {
  params.LeftMargin = std::max(params.LeftMargin, minimum.Left);
  params.TopMargin = std::max(params.TopMargin, minimum.Top);
  params.RightMargin = std::max(params.RightMargin, minimum.Right);
  params.BottomMargin = std::max(params.BottomMargin, minimum.Bottom);
  if (!headersFooters) return;
  params.HeaderDistance = std::max(params.HeaderDistance, minimum.Top);
  params.FooterDistance = std::max(params.FooterDistance, minimum.Bottom);
}

std::u16string PaperSizeLabel(int32_t index) {
  std::u16string label = Utf8ToWide(GetPaperSizeName(index, false));
  std::erase(label, u'^');
  return label;
}

}  // namespace tessarin
