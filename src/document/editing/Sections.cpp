/*
 * Carries out changes to sections, headers and footers, notes, fields and document settings within
 * the operation the caller has open. A change is either made through a method of the document or
 * built as a sub-operation, executed and then added to the document. Several bodies finish by
 * filling in the post actions, which hold the caret and selection for afterwards. The registration
 * at the end ties operation types to these bodies and unpacks their parameters by slot.
 */
#include "document/editing/Sections.h"

#include <algorithm>
#include <array>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/HeaderFooterAreas.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/ReaderServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TSectionSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Copies the document's present caret into the post actions. Line is reset to 0, and the selection
// is either carried over or cleared.
void CaretOnItsPlace(TDoc& doc, bool keepSelection) {
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret.Par = doc.Caret().Par;
  actions.Caret.Offset = doc.Caret().Offset;
  actions.Caret.Line = 0;
  if (keepSelection) {
    actions.Selection->Assign(doc.Selection());
  } else {
    actions.Selection->Clear();
  }
}

// Compares addresses, not contents, so the section must be one of the document's own objects; a
// copy gives -1.
int32_t IndexOf(TDoc& doc, const TSection& section) {
  for (int32_t s = 0; s < doc.SectionCount(); ++s)
    if (&doc.Section(s) == &section) return s;
  return -1;
}

// The slot of the edited area among the section's areas or, when the section shows an
// inherited one, among those of the nearest section before it that has it; -1 when none does.
int32_t EditedSlot(TDoc& doc, int32_t sectionIndex, TField* area) {
  for (int32_t s = sectionIndex; s >= 0; --s) {
    const auto& areas = doc.Section(s).HeaderFooter;
    for (size_t i = 0; i < areas.size(); ++i)
      if (areas[i] == area) return int32_t(i);
  }
  return -1;
}

// Starts one section earlier, so the section's own area is never the answer. The nearest filled
// slot wins, and null means there is nothing to inherit.
TField* PreviousArea(TDoc& doc, int32_t sectionIndex, int32_t slot) {
  for (int32_t s = sectionIndex - 1; s >= 0; --s)
    if (TField* area = doc.Section(s).HeaderFooter[size_t(slot)]) return area;
  return nullptr;
}

// Goes by the page on which the header or footer is being edited, not by the caret's paragraph.
TSection& CaretPageSection(TDoc& doc) { return doc.SectionOfPage(doc.EditedHeaderFooterPage()); }

}  // namespace

void FormatSectionsBody(TDoc& doc, const TColumnSettings& format, const TDocRange& range) {
  doc.FormatSections(format, range);
  CaretOnItsPlace(doc, true);
}

void ChangeSectionBreakBody(TDoc& doc, int32_t par, uint8_t kind) {
  if (par < 0 || par >= doc.ParCount()) return;
  doc.ChangeSectionBreak(par, kind);
  CaretOnItsPlace(doc, false);
}

void SetNoteSeparator(TDoc& doc, uint8_t kind) {
  // An unchanged kind adds no sub-operation and leaves the post actions alone.
  if (doc.NoteSeparators() == kind) return;
  auto op = std::make_unique<TNoteSeparatorOperation>(doc, kind);
  op->Execute();
  doc.AddSubOperation(std::move(op));
  CaretOnItsPlace(doc, true);
}

void ChangeDocumentProperties(TDoc& doc, const TDocProps& props) {
  auto op = std::make_unique<TChangeDocPropsOperation>(doc, props);
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void MergeSections(TDoc& doc, TSection& target, TSection& source) {
  doc.UpdateSections();
  // The earlier of the two ends is the paragraph with the break between them, whichever section is
  // the target: ends at 4 and 9 give 4. If that paragraph has no section break, nothing is merged.
  const int32_t par = std::min(target.LastPar(), source.LastPar());
  if (par < 0 || par >= doc.ParCount() || doc.Par(par).GetSectionBreak() == 0) return;
  // The settings are assigned while the break still separates the two sections; only then is the
  // break taken out.
  auto assign = std::make_unique<TAssignSectOperation>(doc, target, source);
  assign->Execute();
  doc.AddSubOperation(std::move(assign));

  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  // The break is the paragraph's last character. With 20 characters before it the length is 21 and
  // the insertion goes in at offset 20, so the text keeps a paragraph end of its own when the
  // break is deleted.
  const TDocPos breakPos{par, doc.Par(par).Length() - 1, 0, 0};
  UpdateTypingFormat(doc, breakPos, false);
  TMemory parEnd;
  parEnd.AppendByte(13);
  InsertText(doc, parEnd, breakPos, 0);
  // The break now stands alone at the start of the next paragraph.
  DeleteFragments(doc, nullptr, TDocPos{par + 1, 0, 0, 0}, DeleteFlag::NoNestedDeletes, TDocPos{par + 1, 1, 0, 0});
}

bool EditedAreaIsOwn(TDoc& doc) {
  TField* area = doc.EditedHeaderFooter();
  if (!area) return false;
  const auto& own = CaretPageSection(doc).HeaderFooter;
  return std::find(own.begin(), own.end(), area) != own.end();
}

// Works as a switch. A section that shows an inherited area gets its own copy, and a section with
// its own area drops it and shows the nearest earlier one. Without an edited area, or when its
// slot cannot be found, nothing changes.
void SameAsPrevious(TDoc& doc) {
  TField* area = doc.EditedHeaderFooter();
  if (!area) return;
  TSection& section = CaretPageSection(doc);
  const int32_t sectionIndex = IndexOf(doc, section);
  const int32_t slot = EditedSlot(doc, sectionIndex, area);
  if (sectionIndex < 0 || slot < 0) return;
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Clear();
  // Makes the given area the edited one on the same page and puts the caret at the start of its
  // first paragraph. The caret stays put when the index has no range for the area.
  const auto editFromStart = [&](TField& shown) {
    doc.SetEditedHeaderFooter(&shown, doc.EditedHeaderFooterPage());
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(shown, range)) {
      actions.Caret = TDocPos{range.Start.Par, 0, 0, 0};
      doc.Caret() = actions.Caret;
    }
  };
  if (!EditedAreaIsOwn(doc)) {
    // The section shows an inherited area: it gets a copy of its own, styles and lists included.
    TDoc hidden(true);
    TField* copy = CopyHeaderFooterArea(doc, *area, slot, hidden);
    // The whole set of slots is handed over, so it starts as a copy of the present one and only
    // the edited slot differs.
    std::array<TField*, HeaderFooterSlot::Count> areas = section.HeaderFooter;
    areas[size_t(slot)] = copy;
    SetSectionHeaders(doc, section, areas);
    editFromStart(*copy);
    return;
  }
  TField* previous = PreviousArea(doc, sectionIndex, slot);
  // With no earlier area to show, the section keeps its own.
  if (!previous) return;

  std::array<TField*, HeaderFooterSlot::Count> areas = section.HeaderFooter;
  // The slot is emptied before the text is deleted, so the section no longer points at the area
  // when its paragraphs go.
  areas[size_t(slot)] = nullptr;
  SetSectionHeaders(doc, section, areas);
  TDocRange range;
  if (doc.FieldIndex().GetFieldRange(*area, range))
    DeleteFragments(doc, nullptr, range.Start, DeleteFlag::MayRemoveLastMark, range.Finish);
  // Comes after the deletion, because removing paragraphs can shift the range of the area now
  // shown.
  editFromStart(*previous);
}

void FormatNotesBody(TDoc& doc, const TSectionSettings& settings, const TDocRange& range) {
  struct TKind {
    const TCharFormat& Current;
    const TCharFormat& Wanted;
    uint8_t NoteType;
    int32_t Story;
  };
  // One row for each kind of note: type 0 with the footnote story, type 1 with the endnote story.
  // The current formats are compared before FormatNotes receives the new settings.
  const TKind kinds[] = {{doc.FootnoteRefFormat(), settings.FootnoteRef, 0, Story::Footnotes},
                         {doc.EndnoteRefFormat(), settings.EndnoteRef, 1, Story::Endnotes}};
  TFieldIndex& index = doc.FieldIndex();
  for (const TKind& kind : kinds) {
    if (kind.Current == kind.Wanted) continue;
    // A copy of the list, so that formatting inside the loop cannot disturb the iteration.
    const std::vector<TField*> fields = index.FieldList();
    for (TField* field : fields) {
      TDocRange fieldRange;
      if (!index.GetFieldRange(*field, fieldRange)) continue;
      // A note's number appears twice: as a reference, matched by the type of its note text, and
      // as a mark inside the note, matched by the story it lies in.
      const bool reference = field->Class == FieldClass::NoteReference && field->NoteText &&
                             field->NoteText->NoteType == kind.NoteType;
      const bool mark = field->Class == FieldClass::NoteMark && doc.StoryOfPar(fieldRange.Start.Par) == kind.Story;
      if (reference || mark) FormatRangeFont(doc, fieldRange, kind.Wanted);
    }
  }
  // The post actions are touched only if the operation holds something, either from before this
  // call to FormatNotes or because of it. A call that changes nothing in an empty operation leaves
  // them as they were.
  const bool before = doc.CurrentOperation() && !doc.CurrentOperation()->IsEmpty();
  doc.FormatNotes(settings, range);
  if (before || (doc.CurrentOperation() && !doc.CurrentOperation()->IsEmpty())) CaretOnItsPlace(doc, true);
}

void ChangeFieldProperties(TDoc& doc, const std::vector<TField*>& fields, uint8_t typeCode,
                           const std::vector<std::u16string>& arguments) {
  IFieldUpdates* updates = FieldUpdates();
  // Checked before the first field is touched, so a missing service leaves all of them unchanged.
  if (!updates) throw TNotAvailable("updating fields");
  std::u16string keyword;
  // Going through unsigned char keeps a byte above 127 from turning into a large 16-bit value by
  // sign extension.
  for (char c : FieldKindName(typeCode)) keyword += char16_t(static_cast<unsigned char>(c));
  // Runs from last to first: when the list is in document order, a result that changes length does
  // not move the fields still to be done.
  for (size_t i = fields.size(); i-- > 0;) {
    TField& field = *fields[i];
    // The argument list may be shorter than the field list. With three fields and one argument,
    // the second and third get the bare keyword.
    const std::u16string argument = i < arguments.size() ? arguments[i] : std::u16string();
    auto op = std::make_unique<TChangeFieldPropsOperation>(doc, field, typeCode,
                                                           argument.empty() ? keyword : keyword + u" " + argument);
    op->Execute();
    doc.AddSubOperation(std::move(op));
    // Set before the range is asked for, since the field has just changed. A field without a range
    // keeps its new code but is not updated.
    doc.FieldIndex().MarkDirty();
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(field, range)) continue;
    TFieldTypeSet types;
    // A code outside the set's size is not added, which leaves the set as it was created.
    if (typeCode < types.size()) types.set(typeCode);
    updates->UpdateFields(doc, range, types);
  }
}

// Slot numbers and types must match what the caller packs, as each body reads its parameters by
// position.
void RegisterSectionBodies() {
  RegisterOperationBody(otFormatSections, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatSectionsBody(doc, params.Ref<TColumnSettings>(0), params.Ref<TDocRange>(1));
  });
  RegisterOperationBody(otChangeSectionBreak, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ChangeSectionBreakBody(doc, params.Ref<int32_t>(0), params.Ref<uint8_t>(1));
  });
  RegisterOperationBody(otSameAsPrevious, [](TDoc& doc, const TOperationParams&, TBodyResult&) { SameAsPrevious(doc); });
  RegisterOperationBody(otMergeSections, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    MergeSections(doc, params.Ref<TSection>(0), params.Ref<TSection>(1));
  });
  RegisterOperationBody(
      otChangeFieldProperties,
      [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
        ChangeFieldProperties(doc, params.Ref<std::vector<TField*>>(0), params.Ref<uint8_t>(1),
                              params.Ref<std::vector<std::u16string>>(2));
      },
      [] { return FieldUpdates() != nullptr; });
  RegisterOperationBody(otChangeDocumentProperties, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ChangeDocumentProperties(doc, params.Ref<TDocProps>(0));
  });
  RegisterOperationBody(otSetNoteSeparator, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    SetNoteSeparator(doc, params.Ref<uint8_t>(0));
  });
}

}  // namespace tessarin
