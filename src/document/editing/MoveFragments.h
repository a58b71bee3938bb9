// MoveFragments.h — moving and copying a fragment of a document to another position of it,
// as drag and drop inside a window does: the fragment travels as RTF through the paste.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;

namespace MoveFlag {
enum : int32_t {
  SelectPasted = 0x2,
  NoFieldsOrBookmarks = 0x200,  // the RTF leaves fields and bookmarks out
  Move = 0x2000,
};
}  // namespace MoveFlag

// Inside an open operation. Without a fragment the source is sourceStart..sourceEnd. A move
// onto a position inside the fragment (its ends included) does nothing.
void MoveOrCopyFragment(TDoc& doc, const TCompoundFragment* fragment, const TDocPos& sourceStart, int32_t flags,
                        const TDocPos& target, const TDocPos& sourceEnd);

}  // namespace tessarin
