// The Page Numbers command: a PAGE field at the start of the headers or footers of every
// section, aligned as the user chose, with the page parameters that the alignment needs.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/ContentTags.h"
#include "document/model/HeaderFooterMode.h"
#include "document/model/IEditingServices.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"

namespace tessarin {

// InsertPageNumbers shows this text when it refuses, which happens before it has changed anything.
const char* const NonEmptyHeadersText =
    "This document contains one or more nonempty headers or footers. Page numbers cannot be inserted "
    "automatically in the existing headers/footers because this might affect the current contents of these "
    "headers or footers badly.\r\rTo insert a page number, please\r\r a) activate the \"View | Header and "
    "Footer\" mode,\r b) place the caret within the target header or footer,\r c) use the \"Insert Page Number\" "
    "button from the \"Header/Footer\" toolbar.";

namespace {

// Shown until layout gives each page its own number.
constexpr char PageNumberPlaceholder = '1';
constexpr int32_t NoNumber = -1;

std::array<int32_t, 3> SideSlots(bool footers) {
  if (footers) return {HeaderFooterSlot::EvenFooter, HeaderFooterSlot::OddFooter, HeaderFooterSlot::FirstFooter};
  return {HeaderFooterSlot::EvenHeader, HeaderFooterSlot::OddHeader, HeaderFooterSlot::FirstHeader};
}

// Looked up only when a command has to be executed, so a document that is already editing an area
// on the wanted side gets by without a host.
IHeaderFooterHost& Host() {
  if (IHeaderFooterHost* host = HeaderFooterHost()) return *host;
  throw TNotAvailable("main window commands");
}

// A paragraph that holds more than its ending character must be one PAGE field from its start
// to its ending character, which is what this command leaves behind.
bool AreaHoldsOnlyPageNumbers(TDoc& doc, const TField& area) {
  TDocRange range;
  // An area that the index gives no range for does not block the command; EmptyArea and NumberArea
  // pass over such an area as well.
  if (!doc.FieldIndex().GetFieldRange(area, range)) return true;
  for (int32_t p = range.Start.Par; p <= std::min(range.Finish.Par, doc.ParCount() - 1); ++p) {
    const int32_t length = doc.Par(p).Length();
    // The length counts the ending character, so a paragraph of length 1 is empty and acceptable.
    if (length <= 1) continue;
    TDocPos start;
    MakeDocPos(p, 0, start);
    TDocRange field;
    if (!doc.FieldIndex().FindFieldAt(start, &field, TFieldTypeSet(), FieldTypeCode::Page, FieldClass::Field))
      return false;
    TDocPos ending;
    MakeDocPos(p, length - 1, ending);
    // The field must span offset 0 through the ending character at length - 1. A field followed by
    // further text finishes before that character and makes the area count as nonempty.
    if (CompareDocPos(field.Start, start) > 0 || CompareDocPos(field.Finish, ending) < 0) return false;
  }
  return true;
}

// The alignment of the number in the slot's area, or NoNumber.
int32_t NumberAlignment(const TPageNumberOptions& options, int32_t slot) {
  // Inside and Outside mirror the number between even and odd pages: Inside gives Right in an even
  // area and Left in an odd one, Outside the reverse. Both leave the first-page area without a
  // number whatever ShowOnFirstPage says; that option is consulted for the fixed alignments alone.
  const bool first = slot == HeaderFooterSlot::FirstHeader || slot == HeaderFooterSlot::FirstFooter;
  const bool even = slot == HeaderFooterSlot::EvenHeader || slot == HeaderFooterSlot::EvenFooter;
  switch (options.Alignment) {
    case PageNumberAlignment::Inside:
      if (first) return NoNumber;
      return even ? PageNumberAlignment::Right : PageNumberAlignment::Left;
    case PageNumberAlignment::Outside:
      if (first) return NoNumber;
      return even ? PageNumberAlignment::Left : PageNumberAlignment::Right;
    default:
      if (first && !options.ShowOnFirstPage) return NoNumber;
      // A value beyond the fixed alignments is pulled to the nearer end of Left to Right instead
      // of reaching the paragraph format.
      return std::clamp(options.Alignment, int32_t(PageNumberAlignment::Left), int32_t(PageNumberAlignment::Right));
  }
}

// Deletes the text of each paragraph but keeps its ending character. No paragraph is joined with
// the next, so the range read at the start still fits while the loop runs.
void EmptyArea(TDoc& doc, const TField& area) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(area, range)) return;
  for (int32_t p = range.Start.Par; p <= std::min(range.Finish.Par, doc.ParCount() - 1); ++p) {
    if (doc.Par(p).Length() <= 1) continue;
    TDocPos from;
    TDocPos to;
    MakeDocPos(p, 0, from);
    MakeDocPos(p, doc.Par(p).Length() - 1, to);
    DeleteFragments(doc, nullptr, from, 0, to);
  }
}

// Both tags refer to the same new field and enclose the placeholder digit. The tags must be
// written before the field is moved away, because InsertContentWithObject hands its ownership to
// the recorded step.
void InsertPageField(TDoc& doc, const TDocPos& pos) {
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = FieldTypeCode::Page;
  field->Instruction = u"PAGE";
  TMemory content;
  AppendTag(content, TagKinds::FieldStart, field->TagRef());
  content.AppendByte(uint8_t(PageNumberPlaceholder));
  AppendTag(content, TagKinds::FieldEnd, field->TagRef());
  InsertContentWithObject(doc, content, pos, 0, std::move(field));
}

void NumberArea(TDoc& doc, const TField& area, int32_t alignment) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(area, range)) return;
  InsertPageField(doc, range.Start);
  // The insertion has changed the area's text, so its range is read again before the paragraphs
  // are formatted.
  if (!doc.FieldIndex().GetFieldRange(area, range)) return;
  // Every value but the alignment stays undefined, so FormatParagraphValues leaves the paragraphs'
  // other settings alone.
  TParFormat values = UndefParFormat();
  values[ParValue::Alignment] = alignment;
  FormatParagraphValues(doc, range.Start.Par, range.Finish.Par, values);
}

// The slot of the area among all sections' areas; -1 when no section has it.
int32_t SlotOf(const TDoc& doc, const TField* area) {
  for (int32_t s = 0; s < doc.SectionCount(); ++s)
    for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
      if (doc.Section(s).HeaderFooter[size_t(slot)] == area) return slot;
  return -1;
}

}  // namespace

// Checks first, then records up to three operations: entering header/footer mode, changing the
// page parameters, and replacing the numbers. The result tells whether the command went ahead; it
// is true even if the recorded operations turned out empty and were dropped.
bool TDoc::InsertPageNumbers(const TPageNumberOptions& options) {
  const bool footers = options.Side != 0;
  const std::array<int32_t, 3> slots = SideSlots(footers);
  // Every section is checked before the first change, so a refusal leaves the document and the
  // undo list untouched.
  for (const auto& section : FSections) {
    for (int32_t slot : slots) {
      const TField* area = section->HeaderFooter[size_t(slot)];
      if (area && !AreaHoldsOnlyPageNumbers(*this, *area)) {
        IEditingServices* services = EditingServices();
        if (!services) throw TNotAvailable("message boxes");
        services->ShowInformation(NonEmptyHeadersText);
        return false;
      }
    }
  }

  // The operations of the command are undone as one: each is grouped with the one before it.
  const int32_t serialBefore = GetLastOperationSerial();
  if (!FEditedArea) Host().ExecuteCommand(*this, PageCommand::HeaderFooter);
  bool chained = GetLastOperationSerial() != serialBefore;
  if (chained) FUndoList.Operation(FUndoList.UndoIndex()).Kind = okPageNumbers;
  // The first operation committed by the command must stay ungrouped, or undoing the command would
  // also undo whatever the user did before it. If entering the mode, the settings and the numbers
  // each commit one, the second and third are marked. An operation that was dropped as empty
  // leaves the chain as it was.
  const auto commit = [&](std::unique_ptr<TOperation> operation) {
    if (!CommitRecordedOperation(*this, std::move(operation), false)) return;
    if (chained) FUndoList.Operation(FUndoList.UndoIndex()).GroupedWithPrevious = true;
    chained = true;
  };

  TSensitiveOperation sensitive(*this);
  {
    auto operation = std::make_unique<TOperation>(*this, okPageNumbers);
    BeginOperation(operation.get());
    try {
      TSection& first = *FSections.front();
      TPageParams wanted = first.PageParams;
      // Mirrored alignments need separate even and odd areas, so the setting is switched on for
      // them; for a fixed alignment it keeps its present value and is not switched off.
      if (options.Alignment == PageNumberAlignment::Inside || options.Alignment == PageNumberAlignment::Outside)
        wanted.DifferentOddEven = 1;
      wanted.DifferentFirstPage = options.ShowOnFirstPage ? 0 : 1;
      UpdateSections();
      TDocRange range;
      MakeDocRange(first.FirstPar(), 0, first.LastPar(), std::max(Par(first.LastPar()).Length() - 1, 0), range);
      ChangePageSettings(wanted, range);
    } catch (...) {
      // The document was given a plain pointer to the operation, so recording has to end before
      // unwinding destroys it.
      EndOperation();
      throw;
    }
    CurrentPostActions().Caret = FCaret;
    CurrentPostActions().Selection->Assign(*FSelection);
    EndOperation();
    commit(std::move(operation));
  }

  // Moves editing to the side that gets the numbers. The test holds for a header slot when footers
  // are wanted and for a footer slot when headers are wanted; an area found in no section gives -1
  // and causes no switch.
  if (FEditedArea) {
    const int32_t slot = SlotOf(*this, FEditedArea);
    if (slot >= 0 && IsHeaderSlot(slot) == footers) Host().ExecuteCommand(*this, PageCommand::SwitchHeaderFooter);
  }

  // Each inserted field moves the document's caret, so the old position is kept for the case that
  // no area is being edited afterwards.
  const TDocPos caretBefore = FCaret;
  auto operation = std::make_unique<TOperation>(*this, okPageNumbers);
  BeginOperation(operation.get());
  try {
    // All three areas of the side are emptied, including those that get no new number. This is how
    // a number left on the first page by an earlier run disappears when ShowOnFirstPage is now
    // off.
    for (const auto& section : FSections)
      for (int32_t slot : slots)
        if (const TField* area = section->HeaderFooter[size_t(slot)]) EmptyArea(*this, *area);
    for (const auto& section : FSections) {
      for (int32_t slot : slots) {
        const TField* area = section->HeaderFooter[size_t(slot)];
        const int32_t alignment = NumberAlignment(options, slot);
        if (area && alignment != NoNumber) NumberArea(*this, *area, alignment);
      }
    }
  } catch (...) {
    EndOperation();
    throw;
  }
  // The caret stays in the area being edited, so that the edit does not end the mode.
  TDocRange edited;
  if (FEditedArea && FFieldIndex.GetFieldRange(*FEditedArea, edited)) {
    MakeDocPos(edited.Start.Par, edited.Start.Offset, FCaret);
  } else {
    FCaret = caretBefore;
  }
  // The caret and selection are handed over while the operation is still open, since commit
  // applies the post actions later.
  CurrentPostActions().Caret = FCaret;
  CurrentPostActions().Selection->Clear();
  EndOperation();
  commit(std::move(operation));
  return true;
}

}  // namespace tessarin
