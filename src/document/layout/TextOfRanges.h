// TextOfRanges.h — the characters and the 8-bit and UTF-16 text of pieces of paragraphs and of
// ranges, with special characters and marks mapped for display, the clipboard, find and
// replace and the status bar. None of these changes the document (a paragraph may be brought
// into canonical order, which changes nothing it holds).
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

namespace TextState {
enum : uint8_t {
  TabbedTables = 154,  // cells come out tab-separated and row ends give nothing
};
}  // namespace TextState

// Flag bits of the UTF-16 texts.
namespace TextFlags {
enum : uint32_t {
  Plain = 1,         // marks and breaks as spaces
  FindCodes = 2,     // marks and some special characters as find-and-replace codes ("^p")
  NoBreakSpace = 4,  // the no-break space as U+00A0 instead of a space
  MarkNames = 8,     // marks named in angle brackets ("<tab character>")
};
}  // namespace TextFlags

// The UTF-16 value of the character, converted from its byte with the code page of its font
// (symbol fonts as 1252); a Unicode character gives its own value. 0 outside the paragraph.
char16_t GetWideCharAt(TDoc& doc, int32_t par, int32_t offset);

// The plain bytes of a piece: breaks, tabs and the special spaces become blanks, the
// non-breaking hyphen "-", the dashes 151 and 150; every other code below 32 is left out.
std::string GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length);
std::u16string GetParTextW(TDoc& doc, int32_t par, int32_t offset, int32_t length, uint32_t flags);

// The text of the range's first paragraph: to the range's end when it lies in one paragraph,
// else to the position before that paragraph's mark.
std::string GetRangeText(TDoc& doc, const TDocRange& range);
std::u16string GetRangeTextW(TDoc& doc, const TDocRange& range, uint32_t flags);
// Every paragraph of the range: the first from the start with its mark, those between whole,
// the last up to the range's end.
std::u16string GetFullRangeTextW(TDoc& doc, const TDocRange& range, uint32_t flags);

// The whole paragraph as a reader sees it: its list label in front, upper case when the whole
// paragraph is in small or all capitals, symbol-font text and marks as blanks, no blanks at
// either end.
std::u16string GetParagraphTextW(TDoc& doc, int32_t par);

}  // namespace tessarin
