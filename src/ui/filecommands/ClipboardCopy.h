// ClipboardCopy.h — a copy of the document's selection on the clipboard in the forms other
// programs and this one read: RTF, UTF-8 text, an HTML page with its fragment marks, and the
// private mark of a copy that does not consist of whole words (pasting it adds no smart spacing).
#pragma once
#include <cstdint>

namespace tessarin {

class IClipboard;
class TDoc;

// Replaces the clipboard's content with the selection; several ranges are copied one after the
// other. A cell selection's kind (tableKind 0..3, else none) travels in the RTF, so that whole
// rows and columns paste as rows and columns. Throws std::runtime_error when a form could not be
// written; the clipboard is then left as it was.
void CopySelectionToClipboard(TDoc& doc, IClipboard& clipboard, int32_t tableKind);

}  // namespace tessarin
