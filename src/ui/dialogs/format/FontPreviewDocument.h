// FontPreviewDocument.h — the Font dialog's preview as the document itself would show it: the
// sample line typed into a hidden one-paragraph document on a very wide page, the format applied
// to the sample between the rules, and the laid-out first line painted into the picture.
#pragma once
#include <string>

#include "foundation/FormatRecords.h"

class QImage;

namespace tessarin {

// Paints the line (the sample between two rules, as FontPreviewLine makes it) into the image.
// Unset values keep the document's defaults. Throws TNotAvailable when the program's painting
// services are not installed.
void PaintFontPreviewDocument(QImage& image, const TCharFormat& format, const std::u16string& line);

}  // namespace tessarin
