/*
 * Adds, copies and removes the header or footer areas that sections show in their slots. An area
 * is a field whose two marks enclose its paragraphs, and a section holds a pointer to it in its
 * slot array. The section-level functions check their arguments and then make all their edits
 * inside RunSectionsOperation, while the create and copy functions record into the operation
 * already open. A copied area travels as RTF into the hidden document, from there into a body
 * stream, and with that stream into the new field.
 */
#include "document/editing/HeaderFooterAreas.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/io/TDocLoader.h"
#include "document/io/DocWriters.h"
#include "document/model/ContentTags.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

// Only the style entry is replaced. When the document lacks the built-in style the format passes
// through as given, so a copied paragraph keeps the style it came with.
TParFormat AreaParFormat(TDoc& doc, int32_t slot, TParFormat format) {
  const int32_t style = doc.Styles().IndexOfBuiltIn(HeaderFooterStyleId(slot));
  if (style >= 0) format[ParValue::Style] = style;
  return format;
}

// The area's paragraphs as content of this document: the text goes out as RTF and comes back
// through a hidden document, so that its fields, pictures and lists become objects of their own.
bool CopyAreaContent(TDoc& doc, TDoc& owner, const TField& area, TDoc& hidden, THeaderFooterBody& body) {
  TDocRange range;
  if (!owner.FieldIndex().GetFieldRange(area, range)) return false;
  TDocSavingOptions saving;
  saving.ToMemory = 1;
  // The range is widened to whole paragraphs: an area from paragraph 4 to 6 is saved from offset 0
  // of 4 up to the full length of 6.
  saving.Range = TDocRange{TDocPos{range.Start.Par, 0, 0, 0},
                           TDocPos{range.Finish.Par, owner.Par(range.Finish.Par).Length(), 0, 0}};
  saving.Format = int32_t(TDocFormat::Rtf);
  saving.Flags = SaveFlag::Copy;
  if (owner.Write(saving) != 0) return false;
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = int32_t(TDocFormat::Rtf);
  // Points into the buffer that saving owns, so saving must stay alive and unchanged until
  // LoadDocument returns.
  opening.Data = saving.Output.Data();
  opening.DataSize = saving.Output.Count();
  if (!LoadDocument(hidden, opening)) return false;
  const int32_t first = hidden.StoryFirstPar(Story::Main);
  int32_t last = hidden.StoryLastPar(Story::Main);
  // A closing paragraph with nothing but its mark is left out when another stands before it:
  // lengths 8, 5, 1 copy as two paragraphs. A lone empty paragraph stays, so an empty area still
  // copies as one.
  if (last > first && hidden.Par(last).Length() <= 1) --last;
  if (last < first) return false;
  std::vector<TAutoList*> lists;
  // The last paragraph comes without its end: the area's closing mark goes before that end.
  CopySourcePars(doc, hidden, first, last, false, body.Content, lists);
  AppendTag(body.Content.Stream, TagKinds::SpecialChar, PlainCode::ParEnd);
  // Read after CopySourcePars, which has rewritten the style and list in the hidden paragraph to
  // those of this document.
  body.LastFormat = hidden.Par(last).Format();
  return true;
}

// The area that the section shows in the slot when it has none of its own.
const TField* InheritedArea(TDoc& doc, int32_t section, int32_t slot) {
  // The nearest section wins: for section 3 the order is 2, 1, 0. Section 0 has nothing before it
  // and gets nullptr.
  for (int32_t s = section - 1; s >= 0; --s)
    if (const TField* area = doc.Section(s).HeaderFooter[size_t(slot)]) return area;
  return nullptr;
}

// Runs the step as one operation of kind "format sections" that keeps caret and selection.
template <class TStep>
void RunSectionsOperation(TDoc& doc, TStep step) {
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okFormatSections);
  // The document works with a plain pointer while the unique_ptr here keeps ownership. If the step
  // throws, EndOperation runs before unwinding destroys the operation, which is then never
  // committed.
  doc.BeginOperation(operation.get());
  const TDocPos caret = doc.Caret();
  TFragmentPtr selection = NewCompoundFragment();
  // A copy, because the step's edits may change the document's own selection.
  selection->Assign(doc.Selection());
  try {
    step();
  } catch (...) {
    doc.EndOperation();
    throw;
  }
  doc.Caret() = caret;
  doc.Selection().Assign(*selection);
  // The post actions get the same caret and selection, and must get them before EndOperation,
  // while this operation is still the current one.
  doc.CurrentPostActions().Caret = caret;
  doc.CurrentPostActions().Selection->Assign(*selection);
  doc.EndOperation();
  CommitRecordedOperation(doc, std::move(operation), false);
}

}  // namespace

TField* CreateHeaderFooterArea(TDoc& doc, int32_t slot, THeaderFooterBody* body, bool atStoryStart) {
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  // The unique_ptr is moved into the insertion below, so the pointer needed afterwards for the
  // range lookup and the return value is taken here.
  TField* created = area.get();
  TMemory content;
  AppendTag(content, TagKinds::FieldStart, area->TagRef());
  // Counts the last paragraph, whose separator is appended below. A body's ParBreaks covers only
  // the paragraphs before it: three copied paragraphs bring 2 and make 3 here.
  int32_t parBreaks = 1;
  TParFormat lastFormat = DefParFormat();
  if (body) {
    content.AppendMemory(body->Content.Stream);
    parBreaks += body->Content.ParBreaks;
    lastFormat = body->LastFormat;
  } else {
    AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  }
  // The end mark goes behind the last paragraph-end mark but before the separator, so both field
  // marks lie inside the area's own paragraphs.
  AppendTag(content, TagKinds::FieldEnd, area->TagRef());
  const TParFormat format = AreaParFormat(doc, slot, lastFormat);
  AppendFragmentSeparator(content, &format);
  TDocPos at;
  // ParCount() is one past the last paragraph index, so this position appends.
  MakeDocPos(atStoryStart ? doc.StoryFirstPar(Story::HeadersFooters) : doc.ParCount(), 0, at);
  TPushedState creating(doc.State(), DocState::CreatingHeaderFooter);
  // The stream's tags refer to these objects, so they join the document before the stream is
  // inserted. This empties the body's object list; a body serves for one area only.
  if (body) AdoptContentObjects(doc, body->Content);
  InsertContentWithObject(doc, content, at, parBreaks, std::move(area));
  // The separator above carries the slot's style for the last paragraph only. The earlier ones
  // arrive with the styles they had and are restyled here.
  if (body && parBreaks > 1) {
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*created, range)) {
      // Starting from an all-undefined format limits the change to the style; alignment, indents
      // and the rest of each copied paragraph stay.
      TParFormat style = UndefParFormat();
      style[ParValue::Style] = format[ParValue::Style];
      if (style[ParValue::Style] != UndefValue) FormatParagraphValues(doc, range.Start.Par, range.Finish.Par, style);
    }
  }
  return created;
}

TField* CopyHeaderFooterArea(TDoc& doc, const TField& source, int32_t slot, TDoc& hidden) {
  return CopyHeaderFooterArea(doc, doc, source, slot, hidden);
}

TField* CopyHeaderFooterArea(TDoc& doc, TDoc& owner, const TField& source, int32_t slot, TDoc& hidden) {
  THeaderFooterBody body;
  const bool copied = CopyAreaContent(doc, owner, source, hidden, body);
  return CreateHeaderFooterArea(doc, slot, copied ? &body : nullptr);
}

TField* CreateSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot, bool copyPrevious) {
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount() || slot < 0 || slot >= HeaderFooterSlot::Count) return nullptr;
  if (doc.Section(section).HeaderFooter[size_t(slot)]) return nullptr;
  TField* created = nullptr;
  TDoc hidden(true);
  RunSectionsOperation(doc, [&] {
    // Must come before any area is made, since AreaParFormat looks the style up while the area is
    // being built.
    EnsureHeaderFooterStyles(doc);
    const TField* previous = copyPrevious ? InheritedArea(doc, section, slot) : nullptr;
    created = previous ? CopyHeaderFooterArea(doc, *previous, slot, hidden) : CreateHeaderFooterArea(doc, slot);
    TSection& target = doc.Section(section);
    // SetSectionHeaders takes the whole set of slots, so the current set is copied and one entry
    // changed; the other slots keep their areas.
    std::array<TField*, HeaderFooterSlot::Count> areas = target.HeaderFooter;
    areas[size_t(slot)] = created;
    SetSectionHeaders(doc, target, areas);
    // Header/footer editing expects the first section to have every area.
    TSection& first = doc.Section(0);
    // Read after the target has been set. When the target is the first section itself, its new
    // area is already in the array and is not made twice.
    std::array<TField*, HeaderFooterSlot::Count> firstAreas = first.HeaderFooter;
    bool missing = false;
    for (int32_t s = 0; s < HeaderFooterSlot::Count; ++s) {
      if (firstAreas[size_t(s)]) continue;
      firstAreas[size_t(s)] = CreateHeaderFooterArea(doc, s);
      missing = true;
    }
    if (missing) SetSectionHeaders(doc, first, firstAreas);
  });
  return created;
}

bool DeleteSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot) {
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount() || slot < 0 || slot >= HeaderFooterSlot::Count) return false;
  TField* area = doc.Section(section).HeaderFooter[size_t(slot)];
  if (!area) return false;
  RunSectionsOperation(doc, [&] {
    TDocRange range;
    const bool found = doc.FieldIndex().GetFieldRange(*area, range);
    TSection& target = doc.Section(section);
    std::array<TField*, HeaderFooterSlot::Count> areas = target.HeaderFooter;
    areas[size_t(slot)] = nullptr;
    // The section lets go of the area before the text is deleted, so it never points at a field
    // that is already gone. The range was fetched beforehand for that deletion; without one, only
    // the slot is cleared.
    SetSectionHeaders(doc, target, areas);
    if (found) DeleteFragments(doc, nullptr, range.Start, DeleteFlag::MayRemoveLastMark, range.Finish);
  });
  return true;
}

}  // namespace tessarin
