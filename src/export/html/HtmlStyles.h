// HtmlStyles.h — paragraph and character formats as CSS and inline markup, and the automatic
// text colour turned into a real one.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;
class TDocObjFormatParams;

// CSS declarations of the set values, separated by ";" without a final one.
std::string ParFormatToHtmlCss(const TParFormat& format);

struct THtmlMarkup {
  std::string Open;
  std::string Close;
};
// CSS declarations of the set values (cssMode) or the markup that encloses a run; the default
// size is used for the smaller text of a raised or lowered run without a size of its own.
std::string CharFormatToCss(const TCharFormat& format, bool cssMode);
THtmlMarkup CharFormatToMarkup(const TCharFormat& format, int32_t defaultSize);

// Who decides the automatic colour: the page background, and inside a table the cell's or the
// row's shading.
struct THtmlColorContext {
  int32_t BackgroundColor = INT32_MIN;  // INT32_MIN none
};
// Only the automatic colour changes: to what reads on the shading of the paragraph's cell or
// row, else on the page background, else black.
int32_t HtmlAutoColour(const TDoc& doc, int32_t color, int32_t par, const THtmlColorContext& context);

// The parts of a horizontal line's CSS: the width (a percentage of the page, centred by
// margins, "...%;" ending with its own ";"; else an absolute length or "100%"), the height in
// points, and the alignment declarations (";text-align:...", empty for centred lines).
struct THorizontalLineCss {
  std::string Width;
  std::string Height;
  std::string Align;
};
THorizontalLineCss HorizontalLineCss(const TDocObjFormatParams& params);

// The CSS border name of a border kind; empty for a kind without one.
const char* CssBorderStyle(int32_t kind);

}  // namespace tessarin
