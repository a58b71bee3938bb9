// NavigationMarks.h — bookmarks the program places for itself: the fast-navigation marks, and
// the recorded insertion and removal of marker bookmarks that moving fragments and
// multi-selection overtyping use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;

namespace MarkerFlag {
enum : uint8_t {
  Hidden = 0x02,  // out of the bookmark-name list
  Marker = 0x04,  // a multi-selection marker
};
}  // namespace MarkerFlag

// The field joins the document with its marks around start..end, as an undoable step: its start
// mark goes in front of every field mark already at start, its end mark behind every one at end.
TField& InsertFieldAround(TDoc& doc, std::unique_ptr<TField> field, const TDocPos& start, const TDocPos& end);
// A new bookmark of the name and flags from start to end, placed as above.
TField& InsertMarkerBookmark(TDoc& doc, const std::u16string& name, uint8_t flags, const TDocPos& start,
                             const TDocPos& end);
// Takes the field out with its marks as an undoable step; nothing when the document does not
// hold it.
void RemoveFieldStep(TDoc& doc, TField& field);

// The fast-navigation slots: each remembers one document and the marks set last in it.
struct TFastNavSlot {
  TDoc* Doc = nullptr;
  std::vector<TField*> Marks;
};
// nullptr for a slot outside 0..FastNavSlotCount-1.
constexpr int32_t FastNavSlotCount = 10;
TFastNavSlot* FastNavSlot(int32_t slot);
// A document that closes leaves every slot that names it.
void ForgetFastNavDoc(TDoc& doc);
// Whether a slot's mark is still a navigation mark of the document. An undo or a deletion frees
// the bookmark behind the slot's back, so a mark is only followed after this says yes; the
// address is compared, never read, until then.
bool IsLiveFastNavMark(TDoc& doc, const TField* mark);

// Inside an open operation: a hidden bookmark "__fastnav" + number around every selected range
// (or at the caret) becomes the slot's marks; the caret and selection stay.
void SetFastNavMark(TDoc& doc, int32_t slot);

// Inside an open operation: an empty marker at the start of every selected range (every cell of
// a cell selection), named code 1 and the range's index, then the ranges are deleted, so that
// typed text can go in at each marker. The markers of an earlier marking go first.
void MarkSelectionFragments(TDoc& doc);
// Ends overtyping a multi-selection.
void EndFragmentMarking(TDoc& doc);

// Installs the bodies of marking a selection and setting a fast-navigation mark.
void RegisterMarkBodies();

}  // namespace tessarin
