// FontPreviewDocument.h — previews as the document itself would show them: the text in a hidden
// one-paragraph document on a very wide page, laid out, and its first line painted by the page
// painter. The Font dialog's sample line between the rules, and a style's sample (its name in the
// style's formats, list label included) for the Style box and the Styles page.
#pragma once
#include <cstdint>
#include <string>

#include <QImage>

#include "foundation/FormatRecords.h"

namespace tessarin {

// Paints the line (the sample between two rules, as FontPreviewLine makes it) into the image.
// Unset values keep the document's defaults. Throws TNotAvailable when the program's painting
// services are not installed.
void PaintFontPreviewDocument(QImage& image, const TCharFormat& format, const std::u16string& line);

class TDoc;

struct TStyleSampleRequest {
  std::u16string Text;
  // The character size is kept within these half points.
  int32_t MinHalfPoints = 1;
  int32_t MaxHalfPoints = 144;
  // Only the indents, the tab table and the list values come from the style; the rest of the
  // paragraph format is the program's default (a list of samples of even rows).
  bool IndentsOnly = false;
  uint32_t Background = 0xFFFFFF;  // COLORREF
};

struct TStyleSample {
  // The first line from the page's left edge (the paragraph's indents included) to the end of
  // its last character, on the background colour; null when there is nothing to show.
  QImage Image;
  int32_t TextStart = 0;   // x in the image where the text starts, after a list label
  int32_t LabelWidth = 0;  // of the list label in front of the text, 0 without one
  int32_t Indent = 0;      // pixels from the page's left edge to where the line's ink starts
};

// The sample of the document's style index. The document lends its style sheet and the list
// the style refers to; it is not changed. Throws TNotAvailable when the program's painting
// services are not installed.
TStyleSample PaintStyleSample(const TDoc& source, int32_t style, const TStyleSampleRequest& request);

}  // namespace tessarin
