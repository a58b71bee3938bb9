// BrowseObjects.h — where Previous and Next of the browse object lead in a document: the next
// heading, section, page, table, note, picture, field, hyperlink or bookmark from the caret,
// and what happens when there is none. Kinds that need the Find/Replace window or the writing
// analysis are the commands' business; everything here works on the document alone.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

namespace BrowseKind {
enum : uint8_t {
  Find = 0,
  Graphic = 1,
  Heading = 2,
  Section = 3,
  Page = 4,
  Field = 5,
  Hyperlink = 6,
  Bookmark = 7,
  Footnote = 8,
  Endnote = 9,
  Repetition = 10,
  OverlongSentence = 11,
  Table = 12,
  Count = 13,
};
}  // namespace BrowseKind

struct TBrowseTarget {
  enum class TOutcome : uint8_t {
    Found,     // go to Range: select it, or put the caret at its start when Select is false
    NotFound,  // nothing further: the view returns to the caret
    Nothing,   // a quiet miss: nothing moves
  };
  TOutcome Outcome = TOutcome::Nothing;
  TDocRange Range{};
  bool Select = false;
};

// Only the kinds that act on the document; Find, Repetition and Overlong sentence answer
// Nothing. The field index must be up to date; the page kind needs laid-out pages.
TBrowseTarget FindBrowseTarget(TDoc& doc, uint8_t kind, bool forwards);

// Leaves header/footer editing, finds the target and goes there (extending the selection for a
// page when extend is set), or brings the caret back into view. True when it moved.
bool BrowseDocument(TDoc& doc, uint8_t kind, bool forwards, bool extend);

}  // namespace tessarin
