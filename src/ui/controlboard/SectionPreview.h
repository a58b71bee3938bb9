// SectionPreview.h — the document's pages in a window of their own, its last section given the
// settings of another section: what shows a header or footer that no page of the document uses.
#pragma once
#include <cstdint>

class QWidget;

namespace tessarin {

class TDoc;

// A copy of the document (through RTF) whose last section takes the section's settings, laid
// out and shown in the preview window. Nothing is shown when the copy cannot be made.
void PreviewSectionPages(TDoc& doc, int32_t section, QWidget* parent);

}  // namespace tessarin
