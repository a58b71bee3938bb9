// ClipFormats.h — what the clipboard holds, seen as the program reads it: the kind of content a
// paste finds, the form a plain paste takes, and the HTML block with its offset header that
// programs reading HTML fragments expect next to the page itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/IClipboard.h"

namespace tessarin {

namespace ClipboardMime {
// A copy of whole table cells: one byte, the kind of the cell selection (0 other cells, 1 whole
// columns, 2 whole rows, 3 whole table).
inline constexpr const char* TableSelection = "application/x-tessarin-table-selection";
}  // namespace ClipboardMime

namespace ClipContent {
enum : int32_t { Nothing = 0, Text = 1, Rtf = 2, Picture = 3, FileList = 4 };
}  // namespace ClipContent

// RTF decides first; otherwise the formats are walked in the owner's order: a picture or a file
// list decides at once, whichever comes first, and text (plain or HTML) counts only when
// nothing else was found.
int32_t GetContentKind(IClipboard& clipboard);
bool IsPictureMime(const std::string& mime);

// The form a plain paste reads, by content kind: text reads HTML when the program can read it
// and the clipboard offers it, else plain text; a picture reads PNG before JPEG. Empty when
// there is nothing to paste.
std::string GetPasteFormat(IClipboard& clipboard, bool readsHtml);

// Ten decimal digits, left-padded with zeros.
std::string FormatClipOffset(int64_t offset);
// The page behind its offset header. The fragment lies between the line "<!--StartFragment-->"
// and the CR LF in front of "<!--EndFragment-->"; a page without those marks is all fragment.
// Empty for an empty page.
std::string MakeHtmlFragmentBlock(std::string_view page);

}  // namespace tessarin
