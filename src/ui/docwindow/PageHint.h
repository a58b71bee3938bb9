// PageHint.h — the page and heading hint shown while the vertical thumb is dragged: which page
// lies under the middle of the view, and the outline of headings around it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tessarin {

class TDoc;

struct TPageHintInfo {
  int32_t Page = -1;  // page index, -1 when the document has no laid-out page
  std::u16string Levels[9];
};

// The page whose row is nearest the middle of the view (thumbPosition + half the text area
// height), pages without main text skipped backwards, and the headings for it.
TPageHintInfo ComputePageHint(TDoc& doc, int32_t thumbPosition, int32_t textAreaHeight);

// The heading level (1..9) of the paragraph's style, 0 for other paragraphs.
int32_t HeadingLevelOf(TDoc& doc, int32_t par);

}  // namespace tessarin
