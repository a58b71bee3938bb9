/*
 * Places and removes the bookmarks the program uses as position markers. Each insertion or removal
 * is executed as a step, added to the document's open operation, and followed by marking the field
 * index dirty; code that needs a field's range refreshes the index first. The fast-navigation
 * slots are shared by all documents and hold bare pointers to fields the documents own, so a
 * stored mark has to pass IsLiveFastNavMark before it is used.
 */
#include "document/editing/NavigationMarks.h"

#include <array>
#include <set>
#include <string>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

constexpr char16_t MarkerLead = 1;
// The value 10 is the Hidden bit 0x02 plus 0x08, and the 6 of the multi-selection markers is
// Hidden plus Marker. IsLiveFastNavMark asks for both bits of 10, so it rejects such a marker: 6 &
// 10 is only 2.
constexpr uint8_t FastNavFlags = 10;
constexpr uint8_t MultiSelectionFlags = 6;
// Pushed while a fast-navigation mark is set: the selection and caret of the post actions stay.
constexpr uint8_t KeepSelectionState = 101;

std::array<TFastNavSlot, FastNavSlotCount>& Slots() {
  static std::array<TFastNavSlot, FastNavSlotCount> slots;
  return slots;
}

bool Holds(TDoc& doc, const TField& field) {
  for (int32_t f = 0; f < doc.FieldCount(); ++f)
    if (&doc.Field(f) == &field) return true;
  return false;
}

std::u16string FastNavName(TDoc& doc) {
  std::set<std::string> names;
  for (const TBookmarkName& name : doc.FieldIndex().BookmarkNames()) names.insert(name.Name);
  for (int32_t k = 1;; ++k) {
    const std::string name = "__fastnav" + std::to_string(k);
    if (!names.count(name)) return std::u16string(name.begin(), name.end());
  }
}

}  // namespace

TField& InsertMarkerBookmark(TDoc& doc, const std::u16string& name, uint8_t flags, const TDocPos& start,
                             const TDocPos& end) {
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Bookmark;
  field->Instruction = name;
  field->Flags = flags;
  return InsertFieldAround(doc, std::move(field), start, end);
}

TField& InsertFieldAround(TDoc& doc, std::unique_ptr<TField> field, const TDocPos& start, const TDocPos& end) {
  // The document takes ownership first, because the step refers to the placed field. The returned
  // reference is valid as long as the document keeps the field.
  TField& placed = doc.AddField(std::move(field));
  auto step = std::make_unique<TInsDelFieldOperation>(doc, false, placed);
  step->WhichMarks = 3;
  step->StartPar = start.Par;
  step->StartOffset = start.Offset;
  // The ranks order marks that share one offset: 0 puts the start mark in front of the others
  // there, LastMarkRank puts the end mark behind them.
  step->StartRank = 0;
  step->EndPar = end.Par;
  step->EndOffset = end.Offset;
  step->EndRank = LastMarkRank;
  step->Execute();
  doc.AddSubOperation(std::move(step));
  doc.FieldIndex().MarkDirty();
  return placed;
}

void RemoveFieldStep(TDoc& doc, TField& field) {
  if (!Holds(doc, field)) return;
  // An earlier step may have left the index dirty, as when MarkSelectionFragments removes several
  // markers in a row; the range must be that of the current text. A field without a range is left
  // in place.
  doc.FieldIndex().Refresh();
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  auto step = std::make_unique<TInsDelFieldOperation>(doc, true, field);
  step->WhichMarks = 3;
  step->StartPar = range.Start.Par;
  step->StartOffset = range.Start.Offset;
  step->EndPar = range.Finish.Par;
  step->EndOffset = range.Finish.Offset;
  step->Execute();
  doc.AddSubOperation(std::move(step));
  doc.FieldIndex().MarkDirty();
}

TFastNavSlot* FastNavSlot(int32_t slot) {
  if (slot < 0 || slot >= FastNavSlotCount) return nullptr;
  return &Slots()[size_t(slot)];
}

void ForgetFastNavDoc(TDoc& doc) {
  // Resetting the slot drops its marks along with the document pointer, as those fields belong to
  // the closing document.
  for (TFastNavSlot& slot : Slots())
    if (slot.Doc == &doc) slot = TFastNavSlot{};
}

bool IsLiveFastNavMark(TDoc& doc, const TField* mark) {
  for (int32_t f = 0; f < doc.FieldCount(); ++f) {
    const TField& field = doc.Field(f);
    if (&field == mark) return field.Class == FieldClass::Bookmark && (field.Flags & FastNavFlags) == FastNavFlags;
  }
  return false;
}

void SetFastNavMark(TDoc& doc, int32_t slotIndex) {
  TFastNavSlot* slot = FastNavSlot(slotIndex);
  if (!slot) return;
  TPushedState keep(doc.State(), KeepSelectionState);
  // Caret and selection are copied before the first bookmark goes in, then restored twice: in the
  // document and in the post actions that the operation applies at its end.
  const TDocPos caret = doc.Caret();
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(doc.Selection());
  slot->Doc = &doc;
  slot->Marks.clear();
  for (int32_t r = 0; r < selection->Count(); ++r) {
    TDocRange range = selection->GetRange(r);
    // A selection that is one empty range stands for no selection, so the bookmark goes to the
    // caret with both ends at the same position.
    if (selection->IsSingleEmpty()) range = TDocRange{caret, caret};
    doc.FieldIndex().Refresh();
    slot->Marks.push_back(&InsertMarkerBookmark(doc, FastNavName(doc), FastNavFlags, range.Start, range.Finish));
  }
  doc.Caret() = caret;
  doc.Selection().Assign(*selection);
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = caret;
  actions.Selection->Assign(*selection);
}

void MarkSelectionFragments(TDoc& doc) {
  TFragmentPtr ranges;
  const bool cells = IsCellSelection(doc, doc.Selection());
  if (cells) {
    // Splitting by rows and then by cells turns a cell selection into one range per cell, so each
    // cell gets its own marker.
    ranges = SplitFragmentByRows(doc, doc.Selection());
    SplitFragmentByCells(doc, *ranges);
  } else {
    ranges = NewCompoundFragment();
    ranges->Assign(doc.Selection());
  }
  TPushedState wholeCells(doc.State(), PrimitiveState::EmptyWholeCells, cells);
  // Leaves before any marker is touched: with nothing selected, the markers of an earlier marking
  // remain.
  if (ranges->IsSingleEmpty()) return;
  doc.FieldIndex().Refresh();
  // The old markers are gathered before the first is removed, so that the removals do not disturb
  // the walk over the document's fields.
  std::vector<TField*> old;
  for (int32_t f = 0; f < doc.FieldCount(); ++f)
    if (doc.Field(f).Class == FieldClass::Bookmark && (doc.Field(f).Flags & MarkerFlag::Marker)) old.push_back(&doc.Field(f));
  for (auto it = old.rbegin(); it != old.rend(); ++it) RemoveFieldStep(doc, **it);
  // Going from the last range to the first, a marker just placed lies behind the starts still to
  // be used. Range 12 gets the name made of code 1 followed by the digits 12.
  for (int32_t r = ranges->Count() - 1; r >= 0; --r) {
    const TDocPos start = ranges->GetRange(r).Start;
    std::u16string name(1, MarkerLead);
    for (const char c : std::to_string(r)) name += char16_t(c);
    InsertMarkerBookmark(doc, name, MultiSelectionFlags, start, start);
  }
  DeleteFragments(doc, ranges.get(), TDocPos{}, 0, TDocPos{});
  doc.AddSubOperation(std::make_unique<TDeactivate_OvertypeMulSelection_Operation>(doc));
}

void EndFragmentMarking(TDoc& doc) {
  // Without the state there is nothing to end, and the repaint is spared. The layout may be
  // absent, in which case only the state changes.
  if (!doc.HasState(FormatState::OvertypeMultiSelection)) return;
  doc.SetState(FormatState::OvertypeMultiSelection, false);
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
}

void RegisterMarkBodies() {
  RegisterOperationBody(otMarkSelectionFragments,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { MarkSelectionFragments(doc); });
  // Slot 0 the slot number (int32).
  RegisterOperationBody(otSetFastNavMark, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    SetFastNavMark(doc, params.Ref<int32_t>(0));
  });
}

}  // namespace tessarin
