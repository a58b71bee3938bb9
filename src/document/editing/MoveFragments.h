// MoveFragments.h — moving and copying a fragment of a document to another position of it,
// as drag and drop inside a window does: the fragment travels as RTF through the paste.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;
class TMemory;

namespace MoveFlag {
enum : int32_t {
  SelectPasted = 0x2,
  NoFieldsOrBookmarks = 0x200,  // the RTF leaves fields and bookmarks out
  Move = 0x2000,
};
}  // namespace MoveFlag

// The ranges as one RTF text, as a copy travels: several ranges are gathered one after the other,
// and a single range copied as a cell selection (tableKind 0..3, a TableSelectionKind; other
// values none) records its kind for the paste. False when a range could not be written.
bool WriteFragmentRtf(TDoc& doc, const TCompoundFragment& ranges, uint8_t saveFlags, int32_t tableKind,
                      TMemory& rtf);
// Puts the table-selection kind (0..3) into the header of an RTF text.
void RecordTableSelection(TMemory& rtf, int32_t kind);

// Inside an open operation. Without a fragment the source is sourceStart..sourceEnd. A move
// onto a position inside the fragment (its ends included) does nothing.
void MoveOrCopyFragment(TDoc& doc, const TCompoundFragment* fragment, const TDocPos& sourceStart, int32_t flags,
                        const TDocPos& target, const TDocPos& sourceEnd);

}  // namespace tessarin
