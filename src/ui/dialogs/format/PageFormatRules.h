// PageFormatRules.h — the plain rules of the Page Settings dialog: paper sizes and orientation,
// the margins the page can hold, and the printable area of the printer.
#pragma once
#include <cstdint>
#include <string>

#include "document/layout/TPageParams.h"
#include "platform/Geometry.h"

namespace tessarin {

// The smallest text area a page keeps between its margins, twips.
constexpr int32_t MinTextExtent = 180;

// A predefined paper size (below the custom item) as it is for the orientation of the block.
void ChoosePaperSize(TPageParams& params, int32_t index);
// The orientation button clicked: the sides are exchanged when they stood for the other
// orientation; nothing when the orientation is already that one.
void ClickOrientation(TPageParams& params, int32_t orientation);
// The message about margins that leave less than the smallest text area; empty when they fit.
std::u16string MarginProblem(const TPageParams& params);
// Some margin lies inside the printer's unprintable edges (left, top, right, bottom of the
// rectangle); the header and footer distances count only when the document has headers or
// footers.
bool OutsidePrintableArea(const TPageParams& params, const TRect& minimum, bool headersFooters);
// Each such value raised to its minimum.
void RaiseToPrintableArea(TPageParams& params, const TRect& minimum, bool headersFooters);
// The name of a paper size for the list, without the marks of its two numbers.
std::u16string PaperSizeLabel(int32_t index);

}  // namespace tessarin
