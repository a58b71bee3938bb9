// ClipboardCopy.h — a copy of the document's selection on the clipboard in every form other
// programs and this one read: the HTML page (plain, and behind its offset header), RTF, the text
// or, for a lone picture, the picture itself, and the private marks a paste of this program
// reads (a column block, ranges that are not whole words, the kind of a cell selection).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/IClipboard.h"

namespace tessarin {

class TDoc;

// The forms of a copy of the selection, in the order they go on the clipboard. Several ranges
// are first gathered into a short-lived bank, each range a paragraph of its own, and the forms
// are written from there. A plain-text document's copy offers no HTML and no RTF. A cell
// selection's kind (tableKind 0..3, else none) travels in the RTF and in its mark. Throws
// std::runtime_error when the RTF or the text could not be written.
std::vector<TClipboardItem> CopyFormsOfSelection(TDoc& doc, int32_t tableKind);

// Replaces the clipboard's content with those forms; the clipboard is left as it was when a
// form could not be written (the exception passes on).
void CopySelectionToClipboard(TDoc& doc, IClipboard& clipboard, int32_t tableKind);

}  // namespace tessarin
